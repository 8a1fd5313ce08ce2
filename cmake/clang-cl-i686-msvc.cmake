# Cross build for 32-bit Windows in the Microsoft ABI, as Visual C++ builds,
# with clang-cl and lld-link (Debian's clang-tools-14 and lld-14) on Linux.
# It is the toolchain of the test leg scripts/test-msvc-abi, which prepares
# the headers and libraries (Microsoft's C++ library headers, wine's C
# runtime headers and import libraries, stand-ins for the vcruntime headers)
# and passes them in:
#
#   CORVENDA_MSVC_ABI_FLAGS      compile flags: include directories, defines
#   CORVENDA_MSVC_ABI_EXE_LINK   link flags and inputs of a program
#   CORVENDA_MSVC_ABI_DLL_LINK   link flags and inputs of a DLL
#
# Programs run under wine: CMAKE_CROSSCOMPILING_EMULATOR is not set, the leg
# runs them itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)

# The target also for the compiler checks, which take CFLAGS and CXXFLAGS
# instead of the flags below when those are set.
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
find_program(CMAKE_C_COMPILER NAMES clang-cl-14 clang-cl REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang-cl-14 clang-cl REQUIRED)
find_program(CMAKE_LINKER NAMES lld-link-14 lld-link REQUIRED)
find_program(CMAKE_AR NAMES llvm-lib-14 llvm-lib REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc-14 llvm-rc)
find_program(CMAKE_MT NAMES llvm-mt-14 llvm-mt)

# Every try_compile of the configure step gets the same flags; it builds a
# static library, since a program needs the leg's runtime to link.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
    CORVENDA_MSVC_ABI_FLAGS CORVENDA_MSVC_ABI_EXE_LINK CORVENDA_MSVC_ABI_DLL_LINK)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

string(JOIN " " abi_flags ${CORVENDA_MSVC_ABI_FLAGS})
set(CMAKE_C_FLAGS_INIT "${abi_flags}")
set(CMAKE_CXX_FLAGS_INIT "${abi_flags}")
string(JOIN " " CMAKE_EXE_LINKER_FLAGS_INIT ${CORVENDA_MSVC_ABI_EXE_LINK})
string(JOIN " " CMAKE_SHARED_LINKER_FLAGS_INIT ${CORVENDA_MSVC_ABI_DLL_LINK})
# The libraries are the leg's, in its link flags, not Visual C++'s defaults.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "Libraries of every C program and DLL")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "Libraries of every C++ program and DLL")

# Nothing of the Linux system's headers or packages: header-only libraries
# the build needs are copied in by the project.
set(CMAKE_FIND_ROOT_PATH ${CMAKE_CURRENT_LIST_DIR}/../no-such-root)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
