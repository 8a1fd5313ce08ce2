// corvenda-gen's command line, read into its options.
#pragma once

#include <string>
#include <vector>

#include "Options.h"

namespace corvenda {

// Reads the command line into `o`: the output root gets its separator, the
// names after INPUT become the TABLE names.  go_on, or the exit status when
// help or the version was asked for or the usage is wrong (told on standard
// output and error).
int parse_command_line(int argc, char** argv, Options& o);

// The one of `known` closest to `typed` when it is near enough to be what was
// meant (a letter too many, too few, wrong or two letters swapped, per three
// letters of the name); empty when none is.  A mistyped --option gets it as
// a suggestion.
std::string closest_name(const std::string& typed, const std::vector<std::string>& known);

}  // namespace corvenda
