// registGenerate as __stdcall, linked without --kill-at: exported as
// registGenerate@4.
extern "C" __declspec(dllexport) void* __stdcall registGenerate(void* host) { return host; }
