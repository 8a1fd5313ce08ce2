// Wine's wchar.h, with the UCRT's mbstate_t, and the names of the UCRT's that
// it lacks.
#pragma once

#include <corecrt.h>

// Wine's header makes mbstate_t an int; the C functions it declares with it
// keep that int (nothing here calls them).
#define mbstate_t __wine_mbstate_t
#include_next <wchar.h>
#undef mbstate_t
typedef _Mbstatet mbstate_t;

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif
// Declared so that <cwchar> can name them; not defined in this runtime.
_ACRTIMP int __cdecl fwide(FILE*, int);
_ACRTIMP int __cdecl mbsinit(const mbstate_t*);
_ACRTIMP int __cdecl vfwscanf(FILE*, const wchar_t*, va_list);
_ACRTIMP int __cdecl vswscanf(const wchar_t*, const wchar_t*, va_list);
_ACRTIMP int __cdecl vwscanf(const wchar_t*, va_list);
_ACRTIMP long double __cdecl wcstold(const wchar_t*, wchar_t**);
#ifdef __cplusplus
}
#endif
