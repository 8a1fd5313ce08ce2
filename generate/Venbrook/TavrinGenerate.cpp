#include "TavrinGenerate.h"

#include "../../interface/Plugin.h"

#if defined(_WIN32)
#include <windows.h>

// The library needs no work when it is loaded or unloaded.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

extern "C" CORVENDA_EXPORT tavrin::IGenerate* CORVENDA_CALL registGenerate(tavrin::IHost* host) {
    return new tavrin::TavrinGenerate(host);
}
