// How corvenda-gen ends and what it tells on the way: its exit statuses, and
// the error and warning lines on standard error.
//
// Exit status: 0 every table generated, 1 some table failed, 2 bad usage,
// unreadable input, no plug-in, two tables for one file or an output
// directory that cannot be written.  With --check:
// 0 when no file would change, 1 when one would.
#pragma once

#include <cstdio>
#include <string>

namespace corvenda {

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
// What the steps of a run return when the program goes on; anything else is
// the exit status.
constexpr int go_on = -1;

inline void error(const std::string& message) { std::fprintf(stderr, "error: %s\n", message.c_str()); }
inline void warning(const std::string& message) { std::fprintf(stderr, "warning: %s\n", message.c_str()); }

}  // namespace corvenda
