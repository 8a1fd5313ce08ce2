// Wine's winnt.h.  For Microsoft's compiler on i386 it defines eight 64-bit
// interlocked operations as inline functions under the names of compiler
// intrinsics (_InterlockedAnd64, ...), which clang keeps as its own
// built-ins: they are defined under other names here, and the operations
// (InterlockedAnd64, ...) reach clang's built-ins.
#pragma once

#define _InterlockedAnd64 _WineInterlockedAnd64
#define _InterlockedCompareExchangePointer _WineInterlockedCompareExchangePointer
#define _InterlockedExchangeAdd64 _WineInterlockedExchangeAdd64
#define _InterlockedExchangePointer _WineInterlockedExchangePointer
#define _InterlockedIncrement64 _WineInterlockedIncrement64
#define _InterlockedDecrement64 _WineInterlockedDecrement64
#define _InterlockedOr64 _WineInterlockedOr64
#define _InterlockedXor64 _WineInterlockedXor64
#include_next <winnt.h>
#undef _InterlockedAnd64
#undef _InterlockedCompareExchangePointer
#undef _InterlockedExchangeAdd64
#undef _InterlockedExchangePointer
#undef _InterlockedIncrement64
#undef _InterlockedDecrement64
#undef _InterlockedOr64
#undef _InterlockedXor64
