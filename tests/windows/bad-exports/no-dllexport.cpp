// No symbol marked for export: the linker then exports every global symbol.
extern "C" void* __cdecl registGenerate(void* host) { return host; }
extern "C" int __cdecl corvendaHelper(int value) { return value + 1; }
