// Windows forms of corvenda-gen's platform calls.
#include <winsock2.h>
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../Platform.h"
#include "WindowsImports.h"

namespace corvenda {
namespace platform {

const char* plugin_file_name() { return "corvenda.dll"; }

char path_separator() { return '\\'; }

std::string executable_directory() {
    char path[MAX_PATH + 1] = {0};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return "";
    std::string p(path, n);
    const std::size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? "" : p.substr(0, slash + 1);
}

namespace {

// What the system says of its last error, without the line end.
std::string last_error_text() {
    const DWORD code = GetLastError();
    char text[512] = {0};
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                       sizeof(text) - 1, nullptr) == 0)
        std::snprintf(text, sizeof(text), "error %lu", static_cast<unsigned long>(code));
    std::string error = text;
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r' || error.back() == ' ')) error.pop_back();
    return error;
}

}  // namespace

namespace {

std::mutex warnings_lock;
std::string written_prefix, shown_prefix;
bool warnings_mapped = false;
std::vector<HMODULE> loaded_libraries;  // by load_library, the plug-in among them

using MessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
MessageBoxFunction real_message_box = nullptr;

// The plug-in's warning box, with its path shown under shown_prefix.
int WINAPI show_mapped_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string shown = text != nullptr ? text : "";
    {
        static const std::string start = "Create ";
        std::lock_guard<std::mutex> hold(warnings_lock);
        if (!written_prefix.empty() && shown.compare(0, start.size(), start) == 0 &&
            shown.compare(start.size(), written_prefix.size(), written_prefix) == 0)
            shown.replace(start.size(), written_prefix.size(), shown_prefix);
    }
    return real_message_box(owner, shown.c_str(), caption, type);
}

// Points the module's import of MessageBoxA at show_mapped_box.
void map_boxes_of(HMODULE module) {
    replace_import(module, "user32.dll", "MessageBoxA", reinterpret_cast<void*>(&show_mapped_box));
}

}  // namespace

void show_warnings_under(const std::string& written, const std::string& shown) {
    std::lock_guard<std::mutex> hold(warnings_lock);
    written_prefix = written;
    shown_prefix = shown;
    if (warnings_mapped) return;
    warnings_mapped = true;
    FARPROC entry = GetProcAddress(GetModuleHandleA("user32.dll"), "MessageBoxA");
    static_assert(sizeof(real_message_box) == sizeof(entry), "function pointers differ in size");
    std::memcpy(&real_message_box, &entry, sizeof(real_message_box));
    if (real_message_box == nullptr) return;
    // The program itself, for the extended form built in, and the plug-in.
    map_boxes_of(GetModuleHandleA(nullptr));
    for (HMODULE library : loaded_libraries) map_boxes_of(library);
}

void* load_library(const std::string& path, std::string& error) {
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) {
        error = last_error_text();
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(warnings_lock);
    loaded_libraries.push_back(library);
    if (warnings_mapped && real_message_box != nullptr) map_boxes_of(library);
    return reinterpret_cast<void*>(library);
}

// The program's directory and the system's, never the current directory.
void* load_system_library(const std::string& name, std::string& error) {
    HMODULE library = LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (library == nullptr) error = last_error_text();
    return reinterpret_cast<void*>(library);
}

void* find_function(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

bool read_password(const char* prompt, std::string& password) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // A console on standard input: the prompt, the typed password not
    // echoed.  Otherwise the password is the first line of standard input,
    // read without a prompt.
    const bool console = GetConsoleMode(in, &mode) != 0;
    if (console) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
    }
    if (console) SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    password.clear();
    bool got = false;
    for (int c; (c = std::fgetc(stdin)) != EOF;) {
        got = true;
        if (c == '\n') break;
        if (c != '\r') password += static_cast<char>(c);
    }
    if (console) {
        SetConsoleMode(in, mode);
        std::fputs("\n", stderr);
    }
    return got;
}

void wipe(void* memory, std::size_t size) { SecureZeroMemory(memory, size); }

bool utf8_to_gb18030(const std::string& utf8, std::string& gb18030) {
    gb18030.clear();
    if (utf8.empty()) return true;
    const int size = static_cast<int>(utf8.size());
    const int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (wide_size <= 0) return false;
    // WCHAR: wchar_t with Microsoft's headers, char16_t with wine's.
    std::vector<WCHAR> wide(static_cast<std::size_t>(wide_size));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), wide_size);
    // Code page 54936 is GB18030; it takes neither flags nor a default
    // character.  A system without it (wine) has 936, GBK, the part of
    // GB18030 with two bytes a character: a text with a character beyond it
    // cannot be converted there.
    const bool gb18030_known = IsValidCodePage(54936) != 0;
    const UINT code_page = gb18030_known ? 54936 : 936;
    const DWORD flags = gb18030_known ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL* used_default = gb18030_known ? nullptr : &defaulted;
    const int out_size =
        WideCharToMultiByte(code_page, flags, wide.data(), wide_size, nullptr, 0, nullptr, used_default);
    if (out_size <= 0 || defaulted) return false;
    gb18030.assign(static_cast<std::size_t>(out_size), '\0');
    WideCharToMultiByte(code_page, flags, wide.data(), wide_size, &gb18030[0], out_size, nullptr, nullptr);
    return true;
}

int wait_for_socket(std::uintptr_t socket, int events, int milliseconds) {
    // WSAPoll from ws2_32.dll, loaded when a live server is read (as
    // Connector/C is), so that corvenda-gen needs it for nothing else.
    using Poll = int(WINAPI*)(WSAPOLLFD*, ULONG, INT);
    static Poll poll = [] {
        Poll found = nullptr;
        HMODULE winsock = LoadLibraryA("ws2_32.dll");
        FARPROC entry = winsock != nullptr ? GetProcAddress(winsock, "WSAPoll") : nullptr;
        static_assert(sizeof(found) == sizeof(entry), "function pointers differ in size");
        std::memcpy(&found, &entry, sizeof(found));
        return found;
    }();
    if (poll == nullptr) return 0;
    WSAPOLLFD watched{};
    watched.fd = static_cast<SOCKET>(socket);
    watched.events = static_cast<SHORT>(((events & socket_readable) != 0 ? POLLRDNORM : 0) |
                                        ((events & socket_writable) != 0 ? POLLWRNORM : 0));
    if (poll(&watched, 1, milliseconds) <= 0) return 0;
    return ((watched.revents & (POLLRDNORM | POLLHUP | POLLERR)) != 0 ? socket_readable : 0) |
           ((watched.revents & POLLWRNORM) != 0 ? socket_writable : 0);
}

}  // namespace platform
}  // namespace corvenda
