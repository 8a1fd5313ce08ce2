// The query files of corvenda-gen --queries: each read and typed against the
// whole model once it is read, then generated beside the tables
// (Generation::add_queries) into <name>.h and <name>.c of the output root.
#pragma once

#include <cstdint>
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

// Whether the input file or query file `path` may be read: a regular file
// of at most `max_input_size` bytes (--max-input-size).  go_on, or
// exit_usage when not (told on standard error).
int check_input_file(const std::string& path, std::uint64_t max_input_size);

// Reads and types every file of `o.generation.queries` into `files`, in
// their order: a problem of a file is one of its lines, and no file of it
// is written.  `prepare` (with --server) prepares every statement on the
// server.  go_on, or exit_usage when a file cannot be read (told on
// standard error).
int type_query_files(const Options& o, const Model& model, const PrepareStatement& prepare,
                     std::deque<TypedQueries>& files);

}  // namespace corvenda
