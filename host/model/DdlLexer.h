// The lexer of the DDL reader and of the query-file reader: cuts a script
// into tokens and statement delimiters, one token at a time and without
// recursion.  Blanks and comments are passed over (the query-file reader has
// the comments as tokens too); the text of the conditional comments
// "/*!40101 ... */" and "/*M!100100 ... */" is read as statements, as the
// server reads it; a DELIMITER line, a command of the mysql client, changes
// the delimiter.  A byte order mark at the start of the text is passed over.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace corvenda {
namespace ddl {

struct Token {
    // Comment only when the lexer is asked for comments.
    enum Kind { Word, Quoted, String, Number, Punct, Delimiter, End, Comment };
    Kind kind = End;
    std::string text;  // the value: unescaped for quoted names and strings; a comment's text without its marks
    int line = 1;
    int column = 1;
    char quote = 0;  // ' or " for strings; '-' or '#' for a line comment, '*' for a block comment
    // The bytes of the token in the text: [offset, end).
    std::size_t offset = 0;
    std::size_t end = 0;
};

class Cutter;

// Cuts `text` into tokens as they are asked for, so that the reader holds
// only those it still needs.  The texts must outlive the lexer.
class Lexer {
public:
    // With `comments`, every comment is a token of kind Comment (the
    // conditional comments aside, whose text is read as statements).
    Lexer(const std::string& text, const std::string& file, bool comments = false);
    ~Lexer();
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // The next token into `token` (whose text keeps its buffer): a
    // Delimiter ends a statement, the End the text (and comes again after
    // it).  ReadError, naming the file and the position,
    // for text that makes no tokens: an unterminated string, quoted name or
    // comment (a conditional one too), a conditional comment inside
    // another one, a DELIMITER line without a delimiter.
    void next(Token& token);
    // Cuts the rest of the text, keeping nothing: ReadError when it makes
    // no tokens.
    void check_rest();

private:
    std::unique_ptr<Cutter> cutter_;
};

// ASCII lower case: SQL words are compared without case.
std::string lower(std::string text);
// Whether `text` in lower case is `word` (itself in lower case).
bool is_lower(const std::string& text, const char* word);

}  // namespace ddl
}  // namespace corvenda
