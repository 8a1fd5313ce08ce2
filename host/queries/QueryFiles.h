// The query files of corvenda-gen --queries: each read and typed against the
// whole model once it is read, then generated beside the tables
// (Generation::add_queries) into <name>.h and <name>.c of the output root.
#pragma once

#include <deque>
#include <string>

#include "Model.h"
#include "Options.h"
#include "QueryTyping.h"
#include "generate/Extended/Queries.h"

namespace corvenda {

// One query file, typed.
struct TypedQueries {
    tavrin::QueryFile file;
    // Its problems, each a line "error: file:line:column: message"; empty
    // when it may be generated.
    std::string problems;
};

// Reads and types every file of `o.generation.queries` into `files`, in
// their order: a problem of a file is one of its lines, and no file of it
// is written.  `prepare` (with --server) prepares every statement on the
// server.  go_on, or exit_usage when a file cannot be read (told on
// standard error).
int type_query_files(const Options& o, const Model& model, const PrepareStatement& prepare,
                     std::deque<TypedQueries>& files);

}  // namespace corvenda
