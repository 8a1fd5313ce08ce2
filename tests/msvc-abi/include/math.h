// Wine's math.h, completed to what the UCRT's math.h gives C++: the long
// double forms (long double is double here, so each calls the double form),
// the few float forms wine leaves out, float_t and double_t, and the
// classification macros as overloaded functions.
#pragma once

#include_next <math.h>

#ifdef __cplusplus
extern "C" {
#endif
typedef float float_t;
typedef double double_t;
_ACRTIMP double __cdecl erfc(double);
_ACRTIMP float __cdecl erfcf(float);
_ACRTIMP double __cdecl fma(double, double, double);
_ACRTIMP float __cdecl fmaf(float, float, float);
_ACRTIMP double __cdecl nexttoward(double, long double);
_ACRTIMP float __cdecl nexttowardf(float, long double);
_ACRTIMP double __cdecl nan(const char*);
_ACRTIMP float __cdecl nanf(const char*);
#ifdef __cplusplus
}
#endif

#define _CORVENDA_LD(name) \
    static __inline long double __cdecl name##l(long double x) { return name((double)x); }
#define _CORVENDA_LD2(name) \
    static __inline long double __cdecl name##l(long double x, long double y) { return name((double)x, (double)y); }
#define _CORVENDA_LDX(result, name, parameters, arguments) \
    static __inline result __cdecl name##l parameters { return name arguments; }

_CORVENDA_LD(acos) _CORVENDA_LD(acosh) _CORVENDA_LD(asin) _CORVENDA_LD(asinh) _CORVENDA_LD(atan)
_CORVENDA_LD(atanh) _CORVENDA_LD(cbrt) _CORVENDA_LD(ceil) _CORVENDA_LD(cos) _CORVENDA_LD(cosh)
_CORVENDA_LD(erf) _CORVENDA_LD(erfc) _CORVENDA_LD(exp) _CORVENDA_LD(exp2) _CORVENDA_LD(expm1)
_CORVENDA_LD(floor) _CORVENDA_LD(lgamma) _CORVENDA_LD(log) _CORVENDA_LD(log10) _CORVENDA_LD(log1p)
_CORVENDA_LD(log2) _CORVENDA_LD(logb) _CORVENDA_LD(nearbyint) _CORVENDA_LD(rint) _CORVENDA_LD(round)
_CORVENDA_LD(sin) _CORVENDA_LD(sinh) _CORVENDA_LD(sqrt) _CORVENDA_LD(tan) _CORVENDA_LD(tanh)
_CORVENDA_LD(tgamma) _CORVENDA_LD(trunc) _CORVENDA_LD(fabs)
_CORVENDA_LD2(atan2) _CORVENDA_LD2(copysign) _CORVENDA_LD2(fdim) _CORVENDA_LD2(fmax) _CORVENDA_LD2(fmin)
_CORVENDA_LD2(fmod) _CORVENDA_LD2(hypot) _CORVENDA_LD2(nextafter) _CORVENDA_LD2(pow) _CORVENDA_LD2(remainder)
_CORVENDA_LDX(long double, fma, (long double x, long double y, long double z), ((double)x, (double)y, (double)z))
_CORVENDA_LDX(long double, frexp, (long double x, int* e), ((double)x, e))
_CORVENDA_LDX(long double, ldexp, (long double x, int e), ((double)x, e))
_CORVENDA_LDX(long double, scalbn, (long double x, int e), ((double)x, e))
_CORVENDA_LDX(long double, scalbln, (long double x, long e), ((double)x, e))
_CORVENDA_LDX(long double, remquo, (long double x, long double y, int* q), ((double)x, (double)y, q))
_CORVENDA_LDX(long double, nexttoward, (long double x, long double y), ((double)x, (double)y))
_CORVENDA_LDX(long double, nan, (const char* tag), (tag))
_CORVENDA_LDX(int, ilogb, (long double x), ((double)x))
_CORVENDA_LDX(long, lrint, (long double x), ((double)x))
_CORVENDA_LDX(long, lround, (long double x), ((double)x))
_CORVENDA_LDX(long long, llrint, (long double x), ((double)x))
_CORVENDA_LDX(long long, llround, (long double x), ((double)x))
static __inline long double __cdecl modfl(long double x, long double* whole) {
    double w;
    const double fraction = modf((double)x, &w);
    *whole = w;
    return fraction;
}

#undef _CORVENDA_LD
#undef _CORVENDA_LD2
#undef _CORVENDA_LDX

#ifdef __cplusplus
#undef fpclassify
#undef isfinite
#undef isinf
#undef isnan
#undef isnormal
#undef signbit
#undef isgreater
#undef isgreaterequal
#undef isless
#undef islessequal
#undef islessgreater
#undef isunordered
#define _CORVENDA_CLASSIFY(T)                                                                              \
    inline int fpclassify(T x) noexcept {                                                                  \
        return __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, x);             \
    }                                                                                                      \
    inline bool isfinite(T x) noexcept { return __builtin_isfinite(x); }                                   \
    inline bool isinf(T x) noexcept { return __builtin_isinf(x); }                                         \
    inline bool isnan(T x) noexcept { return __builtin_isnan(x); }                                         \
    inline bool isnormal(T x) noexcept { return __builtin_isnormal(x); }                                   \
    inline bool signbit(T x) noexcept { return __builtin_signbit(x); }                                     \
    inline bool isgreater(T x, T y) noexcept { return __builtin_isgreater(x, y); }                         \
    inline bool isgreaterequal(T x, T y) noexcept { return __builtin_isgreaterequal(x, y); }               \
    inline bool isless(T x, T y) noexcept { return __builtin_isless(x, y); }                               \
    inline bool islessequal(T x, T y) noexcept { return __builtin_islessequal(x, y); }                     \
    inline bool islessgreater(T x, T y) noexcept { return __builtin_islessgreater(x, y); }                 \
    inline bool isunordered(T x, T y) noexcept { return __builtin_isunordered(x, y); }
extern "C++" {
_CORVENDA_CLASSIFY(float)
_CORVENDA_CLASSIFY(double)
_CORVENDA_CLASSIFY(long double)
}
#undef _CORVENDA_CLASSIFY
#endif
