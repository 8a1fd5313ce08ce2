// Names as users type them on corvenda-gen's command line: table patterns
// and the option meant by a mistyped one.
#pragma once

#include <string>
#include <vector>

namespace corvenda {

// Whether `name` matches the glob `pattern`: `*` stands for any run of
// bytes (also none), `?` for any one byte, every other byte for itself, with
// letter case told apart (table names are compared as the server keeps
// them).
bool matches_pattern(const std::string& pattern, const std::string& name);

// Whether `pattern` holds `*` or `?`.
bool is_pattern(const std::string& pattern);

// The one of `known` closest to `typed` when it is near enough to be what was
// meant (a letter too many, too few, wrong or two letters swapped, per three
// letters of the name); empty when none is.
std::string closest_name(const std::string& typed, const std::vector<std::string>& known);

}  // namespace corvenda
