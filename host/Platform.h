// The few calls of corvenda-gen that differ between POSIX and Windows:
// platform/Posix.cpp and platform/Windows.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace corvenda {
namespace platform {

// The file name of the plug-in beside the executable.
const char* plugin_file_name();

// The separator that ends a directory path.
char path_separator();

// The directory of the running executable, with a trailing separator; empty
// when it cannot be found.
std::string executable_directory();

// Loads a shared library; null with `error` set when it cannot be loaded.
// A bare file name is the file in the current directory.
void* load_library(const std::string& path, std::string& error);

// Loads a library of the system by its file name, where the system keeps
// its libraries (never from the current directory); null with `error` set
// when it cannot be loaded.
void* load_system_library(const std::string& name, std::string& error);

// The address of an exported function; null when the library has none.
void* find_function(void* library, const char* name);

bool is_terminal(std::FILE* stream);

// Reads a password: after `prompt`, without echo, when standard input is a
// terminal; else the first line of standard input, without a prompt.  False
// at the end of the input.
bool read_password(const char* prompt, std::string& password);

// Overwrites memory in a way the compiler keeps.
void wipe(void* memory, std::size_t size);

// `utf8` in GB18030 (code page 54936 on Windows), which holds every
// character; false when `utf8` is not UTF-8 or the system cannot convert
// (a Windows without code page 54936, as wine, converts with 936, GBK, and
// cannot convert a character beyond GBK).
bool utf8_to_gb18030(const std::string& utf8, std::string& gb18030);

// Shows the warnings that the plug-in, and the extended form built in, show
// of their own ("Create <path> fail!": on standard error as "Message: ...",
// in a message box on Windows) with a path that begins with `written` as
// beginning with `shown`: the files are written into a staging directory,
// the user looks for them where they go.  For every warning from then on;
// the last call counts.
void show_warnings_under(const std::string& written, const std::string& shown);

// What a socket is waited for, and what came.
enum SocketEvent { socket_readable = 1, socket_writable = 2, socket_urgent = 4 };

// Waits at most `milliseconds` until the socket (a file descriptor, a
// SOCKET on Windows) is ready for one of `events`; those it is ready for,
// or 0 when the time has passed (or it cannot be waited on).
int wait_for_socket(std::uintptr_t socket, int events, int milliseconds);

}  // namespace platform
}  // namespace corvenda
