// The typing of the queries of a query file against the tables of the
// model: every table, alias and column named, every marker given a type
// and a name, every result column a type and a name, or a problem with
// its line and column and what to write instead.
//
// A marker takes the type of what it is compared with (=, <>, <, >=, <=>,
// BETWEEN, IN, LIKE), set to (SET c = ?) or inserted into (VALUES by
// position), and the name of that column; LIMIT and OFFSET take unsigned
// integers.  `? /*:name TYPE*/` names and types it where nothing does; a
// name used at several markers is one parameter.  A result column takes
// its column's type, NULL flagged where the column may be NULL or its
// table is the inner side of an outer join; an expression takes the type of
// the functions the typing knows (COUNT, SUM, MIN, COALESCE, NOW, ...),
// of a CAST, or of `expr AS name /*:TYPE*/`.  With a server to prepare the
// statements on (--server), the server's description of the result columns
// is their type.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "LiveServer.h"
#include "Model.h"
#include "QueryReader.h"
#include "generate/Extended/Queries.h"

namespace corvenda {

// Prepares a statement on the server: true with the number of its markers
// and its result columns, false with the server's message.
using PrepareStatement =
    std::function<bool(const std::string& sql, unsigned& markers, std::vector<PreparedColumn>& columns,
                       std::string& message)>;

struct TypingOptions {
    // The bytes of one character in the generated program's buffers, as
    // --charset gives them (connection_char_bytes).
    int text_bytes = 4;
    // Set with --server: every statement is prepared there.
    PrepareStatement prepare;
};

// Types the queries that `read` holds (read from the file `source`)
// against `model`, taking their texts.  The problems go to `problems` in the
// order of their places, the first problem_limit of them and then one of
// line 0 that counts the others; the file is fit for generating only when
// every one is a warning.
tavrin::QueryFile type_queries(ReadQueries read, const std::string& source, const Model& model,
                               const TypingOptions& options, std::vector<QueryProblem>& problems);

// The same for the text of a query file, each query typed as soon as it is
// read, so that what the reader holds of a statement (its syntax, its
// places) is held for one query at a time.
tavrin::QueryFile type_query_text(const std::string& text, const std::string& source, const Model& model,
                                  const TypingOptions& options, std::vector<QueryProblem>& problems);

// Reads the query file `path` and types its queries: its problems, each as
// "file:line:column: message", go to `problems`.  ReadError when the file
// cannot be read.
tavrin::QueryFile read_query_file(const std::string& path, const Model& model, const TypingOptions& options,
                                  std::vector<std::string>& problems);

}  // namespace corvenda
