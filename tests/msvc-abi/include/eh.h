// Wine's eh.h, and the two handler queries of Visual C++'s that it lacks.
#pragma once

#include_next <eh.h>

_ACRTIMP terminate_handler __cdecl _get_terminate(void);
_ACRTIMP unexpected_handler __cdecl _get_unexpected(void);
