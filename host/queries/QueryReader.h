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
// The problems of the file are listed with their line and column, never
// thrown (the first problem_limit, the others counted); no input makes the
// reader crash or loop, and no statement is held beyond
// statement_token_limit tokens.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "QueryParser.h"
#include "QuerySyntax.h"
#include "generate/Extended/Queries.h"

namespace corvenda {

// A problem of a query file, at a line and column counted from 1, or a
// warning.
struct QueryProblem {
    int line = 0;
    int column = 0;
    std::string message;
    bool warning = false;  // told, but the file is generated all the same
};

// "library.sql:12:5: message"; "library.sql: message" for a problem of the
// whole file (line 0).
std::string problem_text(const std::string& source, const QueryProblem& problem);

// The bytes of a statement's pieces joined, from `from` on, stand on one
// line of the file from `at` on (up to the next span).
struct PlaceSpan {
    std::size_t from = 0;
    queries::Position at;
};

// One query as the file has it, before typing.
struct ReadQuery {
    std::string name;
    tavrin::Query::Kind kind = tavrin::Query::Kind::exec;
    queries::Position at;       // of the "-- name:" line
    queries::Position statement_at;
    std::string doc;            // the comment lines after the "-- name:" line
    std::string sql;            // the statement as written, its comments left out, for the generated comment
    // The text sent to the server, cut at the slice markers (the markers
    // themselves left out); `places` tells the place in the file that every
    // byte of the pieces joined comes from (place_of).
    std::vector<std::string> pieces;
    std::vector<PlaceSpan> places;  // by `from`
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

// A statement of more tokens (words, numbers, strings, marks, comments) is
// refused and passed over without keeping them: no query needs as many, and
// a file of brackets or zero bytes would otherwise be held token by token.
constexpr std::size_t statement_token_limit = 100000;

// The problems of a file shown at most; the others are counted.
constexpr std::size_t problem_limit = 100;

// Adds `problem` to `problems` while they are fewer than problem_limit, else
// counts it in `left_off`.
void add_problem(std::vector<QueryProblem>& problems, std::size_t& left_off, QueryProblem problem);

struct ReadQueries {
    std::vector<ReadQuery> queries;
    std::vector<QueryProblem> problems;  // the first problem_limit
    std::size_t problems_left_off = 0;   // the problems beyond them
};

// The place in the file of byte `byte` of the pieces of `q` joined; the
// statement's beginning beyond them.
queries::Position place_of(const ReadQuery& q, std::size_t byte);

// The queries of `text`; `source` names the file in messages.
ReadQueries read_queries(const std::string& text, const std::string& source);

// The same, each query handed to `each` as soon as it is read (and then
// left), so that only one is held at a time; the problems go to `out`.
void read_queries(const std::string& text, const std::string& source, ReadQueries& out,
                  const std::function<void(ReadQuery&)>& each);

// Whether `name` may name a query: an ASCII letter in upper case, then
// letters and digits with one in lower case at least ("GetAuthor"), so that
// its functions and records meet no name of C, of the C library, of the
// MySQL C API or of the generated code.  Empty when it may; else why not.
std::string query_name_problem(const std::string& name);

}  // namespace corvenda
