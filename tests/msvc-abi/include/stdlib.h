// Wine's stdlib.h, and the names of the UCRT's that it lacks.
#pragma once

// On i386 wine's header replaces div() and ldiv() by inline functions that
// re-declare them with another return type (for gcc's way of returning
// structures); Microsoft's compiler gets the structures back in registers
// from the plain functions.
#pragma push_macro("__i386__")
#undef __i386__
#include_next <stdlib.h>
#pragma pop_macro("__i386__")

// The UCRT's stdlib.h brings the errno values (ERANGE) along.
#include <errno.h>

#ifdef __cplusplus
extern "C" {
#endif
_ACRTIMP errno_t __cdecl _dupenv_s(char** value, size_t* size, const char* name);
// Declared so that <cstdlib> can name them; not defined in this runtime.
_ACRTIMP int __cdecl at_quick_exit(void(__cdecl*)(void));
_ACRTIMP __declspec(noreturn) void __cdecl quick_exit(int);
#ifdef __cplusplus
}
#endif
