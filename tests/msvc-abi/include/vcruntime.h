// Stand-in for Visual C++'s vcruntime.h: the macros and basic types that
// Microsoft's C++ library headers take from it.  Only what they use is here.
#pragma once

#include <corecrt.h>
#include <vadefs.h>

#define _CRT_PACKING 8
#define _HAS_EXCEPTIONS 1

#define _CRT_STRINGIZE_(x) #x
#define _CRT_STRINGIZE(x) _CRT_STRINGIZE_(x)
#define _CRT_WIDE_(s) L##s
#define _CRT_WIDE(s) _CRT_WIDE_(s)

#ifdef __cplusplus
#define _CRT_BEGIN_C_HEADER extern "C" {
#define _CRT_END_C_HEADER }
#else
#define _CRT_BEGIN_C_HEADER
#define _CRT_END_C_HEADER
#endif

#define _VCRTIMP __declspec(dllimport)
#define __CRTDECL __cdecl
#define _VCRT_ALLOCATOR __declspec(allocator) __declspec(restrict)
#define _CRT_GUARDOVERFLOW
#define _CRT_INSECURE_DEPRECATE(replacement)
#define _UNALIGNED
#define _CONST_RETURN
#define _HAS_NODISCARD 1
#define _NODISCARD [[nodiscard]]
#define __CLR_OR_THIS_CALL
#define __CLRCALL_PURE_OR_CDECL __cdecl
#define __CLRCALL_OR_CDECL __cdecl
#define _CRTIMP2
#define _HAS_CXX17 (_MSVC_LANG > 201402L)
#define _HAS_CXX20 (_MSVC_LANG > 201703L)
#define _HAS_CXX23 (_MSVC_LANG > 202002L)
// Functions of msvcp140_1.dll and msvcp140_2.dll.
#define _CRT_SATELLITE_1 __declspec(dllimport)
#define _CRT_SATELLITE_2 __declspec(dllimport)
#define _MRTIMP2
#define _PGLOBAL
#define _CRT_SATELLITE_CODECVT_IDS_NOIMPORT
