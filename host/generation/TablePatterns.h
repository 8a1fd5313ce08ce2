// The TABLE names of corvenda-gen's command line, and of --exclude: a name
// or a pattern.
#pragma once

#include <string>

namespace corvenda {

// Whether `name` matches the glob `pattern`: `*` stands for any run of
// bytes (also none), `?` for any one byte, every other byte for itself, with
// letter case told apart (table names are compared as the server keeps
// them).
bool matches_pattern(const std::string& pattern, const std::string& name);

// Whether `pattern` holds `*` or `?`.
bool is_pattern(const std::string& pattern);

}  // namespace corvenda
