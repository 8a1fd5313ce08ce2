// Windows forms of the platform calls, through the C runtime and user32.
#include <direct.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "../Platform.h"

namespace tavrin {
namespace platform {

bool path_exists(const std::string& path) { return _access(path.c_str(), 0) == 0; }

bool make_directory(const std::string& path) { return _mkdir(path.c_str()) == 0; }

// Text mode: every "\n" written lands in the file as CR LF.
std::FILE* open_text_file(const std::string& path) {
    std::FILE* file = nullptr;
    if (fopen_s(&file, path.c_str(), "wt+") != 0) return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

bool utc_time(std::time_t when, std::tm& calendar) { return gmtime_s(&calendar, &when) == 0; }

bool local_time(std::time_t when, std::tm& calendar) { return localtime_s(&calendar, &when) == 0; }

void show_warning(const char* text) { MessageBoxA(nullptr, text, "Message", MB_OK | MB_ICONWARNING); }

}  // namespace platform
}  // namespace tavrin
