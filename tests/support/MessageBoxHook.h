// Windows only: records the message boxes that a module shows instead of
// showing them, by pointing its import of user32's MessageBoxA elsewhere
// while a MessageBoxHook object lives.  The module is the test program
// itself (the plug-in's objects linked in) or a loaded corvenda.dll.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace corvenda_test {

struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

class MessageBoxHook {
public:
    explicit MessageBoxHook(HMODULE module = GetModuleHandleA(nullptr)) : module_(module) {
        previous_ = active_;
        active_ = this;
        original_ = replace_import(module_, "user32.dll", "MessageBoxA", reinterpret_cast<void*>(&record));
    }
    ~MessageBoxHook() {
        if (original_ != nullptr) replace_import(module_, "user32.dll", "MessageBoxA", original_);
        active_ = previous_;
    }
    MessageBoxHook(const MessageBoxHook&) = delete;
    MessageBoxHook& operator=(const MessageBoxHook&) = delete;

    // False when the module does not import MessageBoxA.
    bool installed() const { return original_ != nullptr; }

    std::vector<MessageBoxCall> calls;

private:
    static int WINAPI record(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
        if (active_ != nullptr)
            active_->calls.push_back({owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type});
        return IDOK;  // as if the user had clicked OK
    }

    // Writes `replacement` into the import address table slot of
    // dll!function in `module`; returns what was there, or null.
    static void* replace_import(HMODULE module, const char* dll, const char* function, void* replacement) {
        unsigned char* const base = reinterpret_cast<unsigned char*>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (imports.VirtualAddress == 0) return nullptr;
        for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             entry->Name != 0; ++entry) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
            const DWORD lookup = entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
            auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + lookup);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            for (; names->u1.AddressOfData != 0; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) != 0) continue;
                DWORD protection = 0;
                if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection))
                    return nullptr;
                void* const was = reinterpret_cast<void*>(slots->u1.Function);
                slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(replacement);
                VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
                return was;
            }
        }
        return nullptr;
    }

    HMODULE module_;
    void* original_ = nullptr;
    MessageBoxHook* previous_ = nullptr;
    static inline MessageBoxHook* active_ = nullptr;
};

}  // namespace corvenda_test
