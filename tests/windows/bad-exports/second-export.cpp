// registGenerate and one more export.
extern "C" __declspec(dllexport) void* __cdecl registGenerate(void* host) { return host; }
extern "C" __declspec(dllexport) int __cdecl corvendaVersion() { return 1; }
