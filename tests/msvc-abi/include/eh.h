// Wine's eh.h, with C linkage for its functions as the UCRT declares them
// (ucrtbase.dll exports terminate, set_terminate, ... under their C names),
// and the two handler queries of Visual C++'s that it lacks.
#pragma once

#include <corecrt.h>

extern "C" {
#include_next <eh.h>

_ACRTIMP terminate_handler __cdecl _get_terminate(void);
_ACRTIMP unexpected_handler __cdecl _get_unexpected(void);
}
