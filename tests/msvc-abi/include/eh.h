// Wine's eh.h, and the two handler queries of Visual C++'s that it lacks.
// Visual C++'s runtime (ucrtbase.dll) exports terminate, set_terminate and
// the others with C linkage; wine's header, written for msvcrt.dll, declares
// them as C++ functions, whose names ucrtbase.dll does not export.
#pragma once

#include <corecrt.h>

extern "C" {
#include_next <eh.h>

_ACRTIMP terminate_handler __cdecl _get_terminate(void);
_ACRTIMP unexpected_handler __cdecl _get_unexpected(void);
}
