// Making host text safe in the places the generated C puts it: inside C
// string literals, inside SQL text, inside C comments.
#pragma once

#include <cstddef>
#include <string>

namespace tavrin {

// Host text for the inside of a C string literal: backslash and double quote
// escaped, bytes below 0x20 and 0x7F as three-digit octal escapes, and a "?"
// that follows a "?" escaped so that no trigraph forms.  Bytes of 0x80 and
// above pass unchanged.
std::string c_literal(const std::string& text);

// A table or column name for SQL text: unchanged when it is a plain
// identifier ([A-Za-z_][A-Za-z0-9_]*) that is no reserved word, otherwise in
// backticks with every backtick inside doubled.
std::string sql_identifier(const std::string& name);

// A table or column name as it stands in SQL text inside a C string
// literal: sql_identifier, then c_literal.
std::string sql_name_literal(const std::string& name);

// Host text for the inside of a C comment.  Whatever its bytes, the text
// can neither end the comment, nor open a nested one, nor join a line to
// another, in any of the steps in which a C compiler finds comments
// (trigraphs, then line splices, then comments):
// - "*/" and "/*" get a space between their two characters, and so does the
//   "??" of a trigraph ("??/" is a backslash);
// - a backslash before a line end (LF, CR or CR LF, also after spaces,
//   tabs, form feeds or vertical tabs, which GCC and clang pass over), or at
//   the end of the text, is written as its code point, "U+005C";
// - a bidirectional control (U+202E and the like) is written as its code
//   point, "U+202E".
// Texts without any of these stay byte for byte, line ends included.  The
// text stays a comment wherever its neighbours put no "/", "*", "?" or
// backslash right against it: right before and after a text the emitters
// write a space, "-", ".", ",", ":" or a letter (of the Chinese banner).
std::string comment_text(std::string text);

// True when `text` holds a trigraph: "??" and one of = ( / ) ' < ! > -,
// which a C99 compiler replaces by another character before anything else.
bool has_trigraph(const std::string& text);

// True when `word` is a MySQL reserved word, compared without regard to case.
bool is_reserved_word(const std::string& word);

extern const char* const reserved_words[];
extern const std::size_t reserved_word_count;

}  // namespace tavrin
