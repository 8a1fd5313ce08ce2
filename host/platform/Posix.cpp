// POSIX forms of corvenda-gen's platform calls.
#include <dlfcn.h>
#include <iconv.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "../Platform.h"

namespace corvenda {
namespace platform {

const char* plugin_file_name() { return "libcorvenda.so"; }

char path_separator() { return '/'; }

std::string executable_directory() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "";
    path.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

namespace {

// dlopen of `file`, with dlerror's reason in `error` when it fails.
void* open_library(const std::string& file, std::string& error) {
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "unknown error";
        // dlerror names the file first; the caller names it already.
        if (error.compare(0, file.size() + 2, file + ": ") == 0) error.erase(0, file.size() + 2);
    }
    return library;
}

}  // namespace

void* load_library(const std::string& path, std::string& error) {
    // A bare file name means the file in the current directory, not a search
    // of the library path.
    return open_library(path.find('/') == std::string::npos ? "./" + path : path, error);
}

// A bare file name is looked for where the dynamic loader looks.
void* load_system_library(const std::string& name, std::string& error) { return open_library(name, error); }

void* find_function(void* library, const char* name) { return dlsym(library, name); }

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

bool read_password(const char* prompt, std::string& password) {
    // A terminal on standard input: the prompt on the terminal, the typed
    // password not echoed.  Otherwise the password is the first line of
    // standard input, read without a prompt.
    const bool terminal = isatty(fileno(stdin)) == 1;
    std::FILE* tty = terminal ? std::fopen("/dev/tty", "w") : nullptr;
    std::FILE* echo = tty != nullptr ? tty : stderr;
    termios saved{};
    const bool quiet = terminal && tcgetattr(fileno(stdin), &saved) == 0;
    if (terminal) {
        std::fputs(prompt, echo);
        std::fflush(echo);
    }
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(fileno(stdin), TCSAFLUSH, &silent);
    }
    password.clear();
    bool got = false;
    for (int c; (c = std::fgetc(stdin)) != EOF;) {
        got = true;
        if (c == '\n') break;
        if (c != '\r') password += static_cast<char>(c);
    }
    if (quiet) {
        tcsetattr(fileno(stdin), TCSAFLUSH, &saved);
        std::fputs("\n", echo);
    }
    if (tty != nullptr) std::fclose(tty);
    return got;
}

void wipe(void* memory, std::size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(memory);
    while (size-- > 0) *p++ = 0;
}

bool utf8_to_gb18030(const std::string& utf8, std::string& gb18030) {
    iconv_t convert = iconv_open("GB18030", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    // A character takes at most four bytes in GB18030, and at least two in
    // UTF-8 unless it is ASCII, which takes one in both.
    gb18030.assign(2 * utf8.size() + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char* out = &gb18030[0];
    std::size_t out_left = gb18030.size();
    const bool converted = iconv(convert, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) &&
                           in_left == 0;
    iconv_close(convert);
    gb18030.resize(converted ? gb18030.size() - out_left : 0);
    return converted;
}

namespace {

std::mutex warnings_lock;
std::string written_prefix, shown_prefix;

// The plug-in's warning, as its show_warning prints it.
const char warning_start[] = "Message: Create ";

// What the standard error stream writes, to file descriptor 2: a warning of
// the plug-in with its path shown under shown_prefix.  The stream is
// unbuffered, so that every fprintf comes whole, and at once.
ssize_t write_standard_error(void*, const char* data, std::size_t size) {
    std::string text(data, size);
    {
        const std::size_t start = sizeof(warning_start) - 1;
        std::lock_guard<std::mutex> hold(warnings_lock);
        if (!written_prefix.empty() && text.compare(0, start, warning_start) == 0 &&
            text.compare(start, written_prefix.size(), written_prefix) == 0)
            text.replace(start, written_prefix.size(), shown_prefix);
    }
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(2, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

void show_warnings_under(const std::string& written, const std::string& shown) {
    {
        std::lock_guard<std::mutex> hold(warnings_lock);
        written_prefix = written;
        shown_prefix = shown;
    }
    // The plug-in prints through the C library's standard error stream,
    // which glibc lets a program replace: by one of our own, once, before
    // any generator runs.
    static const bool replaced = [] {
        cookie_io_functions_t io{};
        io.write = write_standard_error;
        std::FILE* mapped = fopencookie(nullptr, "w", io);
        if (mapped == nullptr) return false;
        std::setvbuf(mapped, nullptr, _IONBF, 0);
        std::fflush(stderr);
        stderr = mapped;
        return true;
    }();
    static_cast<void>(replaced);
}

int wait_for_socket(std::uintptr_t socket, int events, int milliseconds) {
    pollfd watched{};
    watched.fd = static_cast<int>(socket);
    watched.events = static_cast<short>(((events & socket_readable) != 0 ? POLLIN : 0) |
                                        ((events & socket_writable) != 0 ? POLLOUT : 0) |
                                        ((events & socket_urgent) != 0 ? POLLPRI : 0));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        const int n = poll(&watched, 1, left > 0 ? left : 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        // A socket closed or in error counts as readable: the read tells.
        return ((watched.revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? socket_readable : 0) |
               ((watched.revents & POLLOUT) != 0 ? socket_writable : 0) |
               ((watched.revents & POLLPRI) != 0 ? socket_urgent : 0);
    }
}

}  // namespace platform
}  // namespace corvenda
