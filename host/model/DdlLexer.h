// The lexer of the DDL reader and of the query-file reader: cuts a script
// into tokens and statement delimiters, without recursion.  Blanks and
// comments are passed over (the query-file reader has the comments as
// tokens too); the text of the conditional comments "/*!40101 ... */" and
// "/*M!100100 ... */" is read as statements, as the server reads it; a
// DELIMITER line, a command of the mysql client, changes the delimiter.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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

// Cuts `text` into tokens one statement at a time, so that only the tokens
// of one statement are held at once.  The texts must outlive the lexer.
class Lexer {
public:
    // With `comments`, every comment is a token of kind Comment (the
    // conditional comments aside, whose text is read as statements).
    Lexer(const std::string& text, const std::string& file, bool comments = false);
    ~Lexer();
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // The tokens of the next statement into `tokens`, the last one its
    // Delimiter, or the End after the last statement (and after it).
    // ReadError as for tokenize().
    void next_statement(std::vector<Token>& tokens);
    // Cuts the rest of the text: ReadError when it makes no tokens.
    void check_rest();

private:
    std::unique_ptr<Cutter> cutter_;
};

// The tokens of `text`, the last one of kind End.  ReadError, naming `file`
// and the position, for text that makes no tokens: an unterminated string,
// quoted name or comment, a conditional comment inside another one, a
// DELIMITER line without a delimiter.
std::vector<Token> tokenize(const std::string& text, const std::string& file);

// ASCII lower case: SQL words are compared without case.
std::string lower(std::string text);
// Whether `text` in lower case is `word` (itself in lower case).
bool is_lower(const std::string& text, const char* word);

}  // namespace ddl
}  // namespace corvenda
