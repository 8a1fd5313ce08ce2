// The host's checks of the tables before the plug-in sees them: which tables
// the command line chooses, and whether a table can be generated at all.
#pragma once

#include <string>
#include <vector>

#include "Model.h"
#include "Options.h"

namespace corvenda {

// Whether the table `name` is chosen: it matches a TABLE pattern (or none is
// given) and no --exclude pattern.
bool is_chosen(const std::vector<std::string>& include, const std::vector<std::string>& exclude,
               const std::string& name);

// Chooses the tables named on the command line, in the order given (all
// when none is named): a name is its table, a pattern (* and ?) the tables
// it matches in the input's order, each table once; then leaves out those
// that --exclude matches.  Shows the warnings of the input about the tables
// chosen.  go_on, or exit_usage when a name or pattern finds no table or no
// table is left.
int choose_tables(const GenerationOptions& o, Model& model, const std::string& source, std::vector<Table*>& chosen);

// The host's own checks before a table goes to the plug-in, so that a table
// that cannot be generated is refused with a reason.  Empty when the table
// may go; its comments are then in GB18030 when `language` is Chinese
// (ChineseText.h).  The warnings about columns left out are added to
// `warnings`, one line each, to be shown in the order of the tables.
std::string prepare(Table& table, const GenerationOptions& o, const std::string& language, std::string& warnings);

}  // namespace corvenda
