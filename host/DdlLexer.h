// The lexer of the DDL reader: cuts a whole script into tokens and
// statement delimiters, without recursion.  Blanks and comments are passed
// over; the text of the conditional comments "/*!40101 ... */" and
// "/*M!100100 ... */" is read as statements, as the server reads it; a
// DELIMITER line, a command of the mysql client, changes the delimiter.
#pragma once

#include <string>
#include <vector>

namespace corvenda {
namespace ddl {

struct Token {
    enum Kind { Word, Quoted, String, Number, Punct, Delimiter, End };
    Kind kind = End;
    std::string text;  // the value: unescaped for quoted names and strings
    int line = 1;
    int column = 1;
    char quote = 0;  // ' or " for strings
};

// The tokens of `text`, the last one of kind End.  ReadError, naming `file`
// and the position, for text that makes no tokens: an unterminated string,
// quoted name or comment, a conditional comment inside another one, a
// DELIMITER line without a delimiter.
std::vector<Token> tokenize(const std::string& text, const std::string& file);

// ASCII lower case: SQL words are compared without case.
std::string lower(std::string text);

}  // namespace ddl
}  // namespace corvenda
