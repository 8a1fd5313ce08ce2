// Wine's stdio.h, and the names of the UCRT's that it lacks.
#pragma once

#include_next <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif
// The stream buffer of a FILE, which std::basic_filebuf works in directly.
_ACRTIMP errno_t __cdecl _get_stream_buffer_pointers(FILE*, char***, char***, int**);
// Declared so that <cstdio> can name them; not defined in this runtime.
_ACRTIMP int __cdecl vfscanf(FILE*, const char*, va_list);
_ACRTIMP int __cdecl vscanf(const char*, va_list);
_ACRTIMP int __cdecl vsscanf(const char*, const char*, va_list);
#ifdef __cplusplus
}
#endif
