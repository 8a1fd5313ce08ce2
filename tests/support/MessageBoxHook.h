// Windows only: records the message boxes that a module shows instead of
// showing them, by pointing its import of user32's MessageBoxA elsewhere
// while a MessageBoxHook object lives.  The module is the test program
// itself (the plug-in's objects linked in) or a loaded corvenda.dll.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/platform/WindowsImports.h"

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

    static void* replace_import(HMODULE module, const char* dll, const char* function, void* replacement) {
        return corvenda::platform::replace_import(module, dll, function, replacement);
    }

    HMODULE module_;
    void* original_ = nullptr;
    MessageBoxHook* previous_ = nullptr;
    static inline MessageBoxHook* active_ = nullptr;
};

}  // namespace corvenda_test
