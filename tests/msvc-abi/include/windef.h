// Wine's windef.h, which makes inline a macro for Microsoft's C compiler;
// C++ has the keyword (and Microsoft's C++ library refuses the macro).
#pragma once

#include_next <windef.h>

#ifdef __cplusplus
#undef inline
#endif
