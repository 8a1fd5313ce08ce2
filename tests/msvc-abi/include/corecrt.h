// Wine's corecrt.h, with two types as the UCRT has them.
#pragma once

// time_t is 64 bits wide on 32-bit Windows too; wine's headers, written for
// the older msvcrt.dll, make it 32 bits there.
typedef long long time_t;
#define _TIME_T_DEFINED

#include_next <corecrt.h>

// time.h then maps time(), gmtime(), ... to their 64-bit forms.
#undef _USE_32BIT_TIME_T

// The conversion state, a part of std::streampos (see wchar.h).
typedef struct _Mbstatet {
    unsigned long _Wchar;
    unsigned short _Byte, _State;
} _Mbstatet;

#ifdef __cplusplus
extern "C" {
#endif
// What the C++ library's checks call on a broken precondition: ends the
// program.
_ACRTIMP __declspec(noreturn) void __cdecl _invalid_parameter_noinfo_noreturn(void);
#ifdef __cplusplus
}
#endif
#define _CRT_SECURE_INVALID_PARAMETER(expression) _invalid_parameter_noinfo_noreturn()
