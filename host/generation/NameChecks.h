// The host's check of table and column names before they reach the plug-in:
// a name goes into the generated file as part of C identifiers, in comments
// and in string literals, so it must be made of bytes that a C99 compiler
// with warnings as errors takes there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Model.h"
#include "generate/Extended/Queries.h"

namespace corvenda {

// The code point of the UTF-8 sequence at `at` of `text`, with its length in
// `size`; false when the bytes there are no well-formed UTF-8 (overlong
// forms and surrogates included).
bool decode_utf8(const std::string& text, std::size_t at, std::uint32_t& code, std::size_t& size);

// U+061C, U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069: they can
// make text show in another order than it is read.
bool is_bidirectional_control(std::uint32_t code);

// Why `name` cannot be part of a C identifier and of C text: it is empty, it
// holds a control character, bytes that are not UTF-8, a character that is
// no letter a C99 compiler takes in an identifier (U+00A0), a bidirectional
// control (U+202E).
// Empty when the name is fit.
std::string identifier_problem(const std::string& name);

// `name` for a message: control characters, bytes that are not UTF-8 and
// characters outside printable ASCII and the letters above as \xNN or
// \uNNNN escapes; cut as cut_name() cuts.
std::string printable_name(const std::string& name);

// Why `name` cannot stand in `#include "<name>.h"`, where C has no escape: it
// holds a quote, a backslash or a control character, or a trigraph, which
// a C99 compiler replaces there too ("q??=.h" names "q#.h").  Empty when it
// can.
std::string include_problem(const std::string& name);

// A table (`queries` null) or a query file of a run, numbered from 0 in the
// order of the run.
struct CodeOwner {
    const Table* table;
    const tavrin::QueryFile* queries;
    std::size_t number;
};

// One message for every two tables or query files of a run whose C code
// would declare one name: two tables of one C name (user_info and
// user__info both UserInfo: ST_UserInfo, insert_UserInfo, ...), with
// `extended` also one include guard (CORVENDA_<name>_H) of a table and a
// query file or of two query files, and two queries of different files one
// of whose names is another's record (Get's GetParams and the query
// GetParams; <Name>, <Name>Params, <Name>Row, <Name>Cursor).  Two queries
// of one name are the query files' own problem (QueryFiles.h).
std::vector<std::string> find_name_collisions(const std::vector<CodeOwner>& owners, bool extended);

}  // namespace corvenda
