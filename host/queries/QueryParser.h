// The parser of one statement of a query file: SELECT (with joins,
// subqueries and UNION), INSERT and REPLACE, UPDATE and DELETE, into the
// syntax of QuerySyntax.h.  What it takes and what it refuses is told in
// README.md ("Your own queries"); a statement it cannot read is one
// ParseError at the place where it stops.  Its recursion, and that of
// every walk of the tree it builds, is bounded: a statement nested more
// deeply than nesting_limit is refused (a level is an expression in
// parentheses, a subquery, a join in parentheses, a NOT or a sign, and
// every operator, JOIN, comma of FROM or UNION that follows another in a
// chain, which makes the tree one level deeper).
#pragma once

#include <string>
#include <vector>

#include "DdlLexer.h"
#include "QuerySyntax.h"

namespace corvenda {
namespace queries {

constexpr int nesting_limit = 250;

// Where a statement cannot be read, and why.
struct ParseError {
    Position at;
    std::string message;
};

// The tokens of one statement, without its comments and its delimiter (the
// last token is of kind End), with the comments that concern the parser:
// a comment whose text begins with ':' right after a token (the name and
// type of a marker, the type of a result column), and `/*slice*/` right
// before a marker.
struct StatementTokens {
    std::vector<ddl::Token> tokens;
    std::vector<int> note_after;     // per token: the index in `notes` of the ':' comment after it, or -1
    std::vector<ddl::Token> notes;   // the ':' comments, in order
    std::vector<bool> slice_before;  // per token: `/*slice*/` stands right before it
};

struct ParsedStatement {
    Statement statement;
    std::vector<MarkerNote> markers;  // one per marker, in the order of the text
    std::vector<bool> notes_used;     // per note: the parser took it
};

// Parses `tokens`, cut from `text` (which the positions and offsets of the
// tokens refer to), into `parsed`.  Throws ParseError.
void parse_statement(const StatementTokens& tokens, const std::string& text, ParsedStatement& parsed);

// What an annotation comment ':...' says: the words after the ':', split at
// blanks outside parentheses ("name varchar(10) not null" gives three).
std::vector<std::string> annotation_words(const std::string& comment);

}  // namespace queries
}  // namespace corvenda
