// Wine's sal.h, and the source annotations Microsoft's C++ library uses that
// it lacks (they say nothing to this compiler).
#pragma once

#include_next <sal.h>

#define _Analysis_assume_(expression)
#define _Check_return_opt_
#define _Field_z_
#define _Guarded_by_(lock)
#define _Inout_bytecount_(size)
#define _Pre_satisfies_(condition)
