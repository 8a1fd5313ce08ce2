// Wine's time.h, and the UCRT's names that it lacks: struct timespec with
// timespec_get, and the secure conversions the plug-in calls (gmtime_s,
// localtime_s), as the UCRT's header maps them to the 64-bit functions.
#pragma once

#include_next <time.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TIME_UTC 1
struct timespec {
    time_t tv_sec;
    long tv_nsec;
};
struct _timespec64 {
    __time64_t tv_sec;
    long tv_nsec;
};
_ACRTIMP int __cdecl _timespec64_get(struct _timespec64*, int);
_ACRTIMP errno_t __cdecl _gmtime64_s(struct tm*, const __time64_t*);

static __inline int __cdecl timespec_get(struct timespec* when, int base) {
    return _timespec64_get((struct _timespec64*)when, base);
}
static __inline errno_t __cdecl gmtime_s(struct tm* result, const time_t* when) { return _gmtime64_s(result, when); }
static __inline errno_t __cdecl localtime_s(struct tm* result, const time_t* when) {
    return _localtime64_s(result, when);
}

#ifdef __cplusplus
}
#endif
