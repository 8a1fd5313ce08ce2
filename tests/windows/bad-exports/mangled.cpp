// registGenerate without extern "C": exported under its C++ name.
__declspec(dllexport) void* __cdecl registGenerate(void* host) { return host; }
