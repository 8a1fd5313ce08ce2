// The query-file reader (corvenda-gen --queries FILE.sql): cuts the file
// into its queries, each a "-- name: Name :kind" line, comment lines that
// tell what it does, and one statement ended by ";", and parses every
// statement (QueryParser.h).  The typing (QueryTyping.h) takes what it
// reads.
//
//     -- name: LoansOfMember :many
//     -- The loans of one member since a day, oldest first.
//     SELECT l.id, l.loaned_at, b.title
//     FROM loans l JOIN books b ON b.id = l.book_id
//     WHERE l.member_id = ? AND l.loaned_at >= ? /*:since*/;
//
// Every problem of the file is listed with its line and column, never
// thrown; no input makes the reader crash or loop.
#pragma once

#include <string>
#include <vector>

#include "QueryParser.h"
#include "QuerySyntax.h"
#include "generate/Extended/Queries.h"

namespace corvenda {

// A problem of a query file, at a line and column counted from 1.
struct QueryProblem {
    int line = 0;
    int column = 0;
    std::string message;
};

// "library.sql:12:5: message"
std::string problem_text(const std::string& source, const QueryProblem& problem);

// One query as the file has it, before typing.
struct ReadQuery {
    std::string name;
    tavrin::Query::Kind kind = tavrin::Query::Kind::exec;
    queries::Position at;       // of the "-- name:" line
    queries::Position statement_at;
    std::string doc;            // the comment lines after the "-- name:" line
    std::string sql;            // the statement as written, its comments left out, for the generated comment
    // The text sent to the server, cut at the slice markers (the markers
    // themselves left out); `places` holds, for every byte of the pieces
    // joined, the place in the file it comes from.
    std::vector<std::string> pieces;
    std::vector<queries::Position> places;  // per byte of the pieces joined
    // Where each token of the statement stands in the pieces: the piece and
    // its bytes [begin, end); a slice's marker in none (begin == end).
    struct Span {
        std::size_t piece = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<Span> spans;
    bool parsed = false;  // the statement was read without a problem
    queries::ParsedStatement syntax;
};

struct ReadQueries {
    std::vector<ReadQuery> queries;
    std::vector<QueryProblem> problems;
};

// The queries of `text`; `source` names the file in messages.
ReadQueries read_queries(const std::string& text, const std::string& source);

// Whether `name` may name a query: an ASCII letter in upper case, then
// letters and digits with one in lower case at least ("GetAuthor"), so that
// its functions and records meet no name of C, of the C library, of the
// MySQL C API or of the generated code.  Empty when it may; else why not.
std::string query_name_problem(const std::string& name);

}  // namespace corvenda
