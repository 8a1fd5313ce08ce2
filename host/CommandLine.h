// corvenda-gen's command line, read into its options.
#pragma once

#include "Options.h"

namespace corvenda {

// Reads the command line into `o`: the output root gets its separator, the
// names after INPUT become the TABLE names.  go_on, or the exit status when
// help or the version was asked for or the usage is wrong (told on standard
// output and error).
int parse_command_line(int argc, char** argv, Options& o);

}  // namespace corvenda
