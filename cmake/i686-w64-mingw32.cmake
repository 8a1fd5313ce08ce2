# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686).
#
#   cmake -S . -B build-windows --toolchain cmake/i686-w64-mingw32.cmake
#
# The posix thread model is the one whose libstdc++ has std::mutex, which
# GoogleTest needs.  Everything is linked statically (libgcc, libstdc++ and
# libwinpthread too), so corvenda.dll and the programs run on a bare Windows
# (or wine) with the system DLLs only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CORVENDA_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${CORVENDA_MINGW_PREFIX}-gcc-posix ${CORVENDA_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${CORVENDA_MINGW_PREFIX}-g++-posix ${CORVENDA_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${CORVENDA_MINGW_PREFIX}-windres)
find_program(CMAKE_OBJDUMP NAMES ${CORVENDA_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVENDA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine, headless, in a wine prefix of the build tree.
get_filename_component(CORVENDA_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CORVENDA_SOURCE_ROOT}/scripts/wine-run;${CMAKE_BINARY_DIR}/wine")
