// POSIX forms of the platform calls.  The host speaks in Windows paths, so
// every backslash is taken as a directory separator here.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "../Platform.h"

namespace tavrin {
namespace platform {

namespace {

std::string native(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

bool path_exists(const std::string& path) { return access(native(path).c_str(), F_OK) == 0; }

bool make_directory(const std::string& path) { return mkdir(native(path).c_str(), 0777) == 0; }

std::FILE* open_text_file(const std::string& path) {
    std::FILE* file = std::fopen(native(path).c_str(), "w+");
    if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

bool utc_time(std::time_t when, std::tm& calendar) { return gmtime_r(&when, &calendar) != nullptr; }

bool local_time(std::time_t when, std::tm& calendar) { return localtime_r(&when, &calendar) != nullptr; }

// No window system is assumed: the warning goes to standard error.
void show_warning(const char* text) { std::fprintf(stderr, "Message: %s\n", text); }

}  // namespace platform
}  // namespace tavrin
