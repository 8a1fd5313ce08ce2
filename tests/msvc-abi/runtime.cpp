// The few pieces of Visual C++'s static runtime (vcruntime.lib, msvcrt.lib)
// that a program or DLL built in the Microsoft ABI needs besides the DLLs
// ucrtbase, vcruntime140 and msvcp140: the entry points that run the static
// constructors, atexit, operator new and delete, std::nothrow, _fltused and
// the vftable of type_info, and the few functions that Microsoft's C++
// library keeps in its import library instead of msvcp140.dll.  Linked into
// corvenda.dll and corvenda-gen.exe of the Microsoft-ABI build under wine
// (scripts/test-msvc-abi), which links with /nodefaultlib.
#include <corecrt_startup.h>
#include <stdlib.h>
#include <windows.h>

#include <new>
#include <locale>
#include <system_error>

extern "C" {

// Floating point is used: the linker needs to see the name.
int _fltused = 0x9875;

// The static constructors the compiler lists in .CRT$XCU, between the two
// markers (the linker sorts the sections by the name after the "$").
typedef void(__cdecl* Initializer)(void);
__declspec(dllimport) void __cdecl _initterm(Initializer* first, Initializer* last);
#pragma section(".CRT$XCA", long, read)
#pragma section(".CRT$XCZ", long, read)
__declspec(allocate(".CRT$XCA")) Initializer corvenda_first_initializer[] = {nullptr};
__declspec(allocate(".CRT$XCZ")) Initializer corvenda_last_initializer[] = {nullptr};

// Functions registered with atexit by this module (the destructors of its
// static objects), run when the program ends or the DLL is unloaded.
static _onexit_table_t module_exit_table;

// (The C runtime's headers declare atexit as a function of ucrtbase.dll; the
// compiler's calls go to this one, as with Visual C++.)
extern "C" int __cdecl module_atexit(void(__cdecl* function)(void)) __asm__("_atexit");
int __cdecl module_atexit(void(__cdecl* function)(void)) {
    return _register_onexit_function(&module_exit_table, reinterpret_cast<_onexit_t>(function)) == 0 ? 0 : -1;
}

static void start_module() {
    _initialize_onexit_table(&module_exit_table);
    _initterm(corvenda_first_initializer, corvenda_last_initializer);
}

static void __cdecl end_module() { _execute_onexit_table(&module_exit_table); }

// Compiled once for programs and once, with CORVENDA_RUNTIME_DLL, for DLLs:
// each entry calls a function that only the one kind of module has.
#ifndef CORVENDA_RUNTIME_DLL
int __cdecl main(int argc, char** argv);

// The entry of a console program.
int __cdecl mainCRTStartup() {
    _set_app_type(_crt_console_app);
    _configure_narrow_argv(_crt_argv_unexpanded_arguments);
    _initialize_narrow_environment();
    _crt_atexit(end_module);
    start_module();
    exit(main(*__p___argc(), *__p___argv()));
}
#else
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// The entry of a DLL.
BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) start_module();
    const BOOL result = DllMain(instance, reason, reserved);
    if (reason == DLL_PROCESS_DETACH) end_module();
    return result;
}
#endif

// The list of undecorated names that type_info::name() fills.
struct __type_info_node {
    alignas(8) void* head[2];
};
__type_info_node __type_info_root_node = {};

}  // extern "C"

// type_info objects are only made by the compiler, as constants, and never
// destroyed: the one slot of their vftable (the deleting destructor) is
// never called, and ends the program if it is.
static void __cdecl type_info_deleting_destructor() { abort(); }
extern "C" const void* const corvenda_type_info_vftable[1] __asm__("??_7type_info@@6B@") = {
    reinterpret_cast<const void*>(&type_info_deleting_destructor)};

namespace std {
const nothrow_t nothrow{};
}

void* __cdecl operator new(size_t size) {
    void* block = malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* __cdecl operator new[](size_t size) { return operator new(size); }
void* __cdecl operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size != 0 ? size : 1); }
void* __cdecl operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size != 0 ? size : 1); }
void __cdecl operator delete(void* block) noexcept { free(block); }
void __cdecl operator delete[](void* block) noexcept { free(block); }
void __cdecl operator delete(void* block, size_t) noexcept { free(block); }
void __cdecl operator delete[](void* block, size_t) noexcept { free(block); }
void __cdecl operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void __cdecl operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }

// The texts of std::system_category(), from the system's message table.
extern "C" size_t __stdcall __std_system_error_allocate_message(unsigned long message_id, char** text) noexcept {
    return FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                          nullptr, message_id, 0, reinterpret_cast<char*>(text), 0, nullptr);
}
extern "C" void __stdcall __std_system_error_deallocate_message(char* text) noexcept { LocalFree(text); }

// The library registers the locale facets it makes, to delete them when the
// program ends; they live until then here.
void __cdecl std::_Facet_Register(std::_Facet_base*) {}

// The forms for types aligned beyond what malloc gives.
void* __cdecl operator new(size_t size, std::align_val_t alignment) {
    void* block = _aligned_malloc(size != 0 ? size : 1, static_cast<size_t>(alignment));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void* __cdecl operator new[](size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* __cdecl operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return _aligned_malloc(size != 0 ? size : 1, static_cast<size_t>(alignment));
}
void* __cdecl operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return _aligned_malloc(size != 0 ? size : 1, static_cast<size_t>(alignment));
}
void __cdecl operator delete(void* block, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete[](void* block, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete(void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete[](void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { _aligned_free(block); }
void __cdecl operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { _aligned_free(block); }
