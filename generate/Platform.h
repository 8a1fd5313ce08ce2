// The few file-system, clock and user-interface calls the plug-in makes, in
// one form per platform: platform/Windows.cpp and platform/Posix.cpp.
//
// Paths are narrow byte strings in the host's code page.  Both the
// backslash and the forward slash separate directories; the POSIX form takes
// every backslash as "/".
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>

namespace tavrin {
namespace platform {

// True when anything (a directory, a plain file) exists at `path`.
bool path_exists(const std::string& path);

// Creates one directory; true on success.
bool make_directory(const std::string& path);

// What the line writer collects before it hands the text of an output file
// to its stream: a whole file of a few hundred columns reaches the system
// in a handful of writes.
constexpr std::size_t output_buffer_size = 64 * 1024;

// Opens `path` for writing and reading in text mode, created if missing and
// truncated if present ("wt+"), without a stream buffer of its own: the
// line writer hands it the text in pieces of output_buffer_size bytes.
// Null when the file cannot be opened.
std::FILE* open_text_file(const std::string& path);

// The calendar time of `when` as UTC, or in the local time zone, into
// `calendar`; false when it has none.
bool utc_time(std::time_t when, std::tm& calendar);
bool local_time(std::time_t when, std::tm& calendar);

// Shows the warning box of the plug-in (caption "Message", an OK button and
// the warning icon) and returns when it has been dismissed.
void show_warning(const char* text);

}  // namespace platform
}  // namespace tavrin
