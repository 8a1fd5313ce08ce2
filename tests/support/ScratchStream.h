// An anonymous scratch stream for emitter output, read back by the tests:
// std::tmpfile, except on Windows, where the C runtime's tmpfile picks
// names that collide between test programs running in parallel.
#pragma once

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace corvenda_test {

// Binary mode, removed when closed; null on failure.
inline std::FILE* scratch_stream() {
#if defined(_WIN32)
    char folder[MAX_PATH + 1] = {};
    char name[MAX_PATH + 1] = {};
    // GetTempFileNameA creates the file under a name no other process holds.
    if (GetTempPathA(sizeof(folder), folder) == 0 || GetTempFileNameA(folder, "cvs", 0, name) == 0) return nullptr;
    return std::fopen(name, "w+bD");  // D: deleted when closed
#else
    return std::tmpfile();
#endif
}

}  // namespace corvenda_test
