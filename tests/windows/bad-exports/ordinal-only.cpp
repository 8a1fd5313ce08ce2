// registGenerate by name and a second function by ordinal only (see
// ordinal-only.def).
extern "C" void* __cdecl registGenerate(void* host) { return host; }
extern "C" int __cdecl corvendaHidden() { return 2; }
