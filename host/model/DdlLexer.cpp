#include "DdlLexer.h"

#include "Model.h"

namespace corvenda {
namespace ddl {

namespace {

bool is_name_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c >= 0x80;
}

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

// One pass over the text, keeping the position for the tokens and messages.
class Cutter {
public:
    Cutter(const std::string& text, const std::string& file, bool comments)
        : s_(text), file_(file), comments_(comments) {
        // A byte order mark, which editors write before UTF-8 text and do
        // not count as a column.
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = line_start_ = 3;
    }

    // The next token into `t`, whose text keeps its buffer; a Delimiter
    // ends a statement, the End the text.
    void next(Token& t) {
        for (;;) {
            if (skip_blanks()) {
                t.kind = Token::Comment;
                t.line = comment_line_;
                t.column = comment_column_;
                t.quote = comment_kind_;
                t.offset = comment_start_;
                t.end = pos_;
                // The text between the marks.
                const std::size_t open = comment_kind_ == '#' ? 1 : 2;
                std::size_t text_end = comment_kind_ == '*' ? pos_ - 2 : pos_;
                if (comment_kind_ != '*' && text_end > comment_start_ + open && s_[text_end - 1] == '\r') --text_end;
                t.text.assign(s_, comment_start_ + open, text_end - comment_start_ - open);
                return;
            }
            t.line = line_;
            t.column = column();
            t.quote = 0;
            t.text.clear();
            t.offset = t.end = pos_;
            if (pos_ >= s_.size()) {
                if (in_conditional_) fail(conditional_line_, conditional_column_, "unterminated comment");
                t.kind = Token::End;
                return;
            }
            if (s_.compare(pos_, delimiter_.size(), delimiter_) == 0) {
                advance(delimiter_.size());
                t.kind = Token::Delimiter;
                t.end = pos_;
                statement_start_ = true;
                return;
            }
            if (statement_start_ && delimiter_command()) continue;
            statement_start_ = false;
            const unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (c == '`') {
                t.kind = Token::Quoted;
                quoted('`', false, t.text);
            } else if (c == '\'' || c == '"') {
                t.kind = Token::String;
                t.quote = static_cast<char>(c);
                quoted(static_cast<char>(c), true, t.text);
            } else if (is_digit(c) || (c == '.' && pos_ + 1 < s_.size() && is_digit(s_[pos_ + 1]))) {
                number(t);
            } else if (is_name_byte(c)) {
                t.kind = Token::Word;
                const std::size_t start = pos_;
                while (pos_ < s_.size() && is_name_byte(s_[pos_])) advance(1);
                t.text.assign(s_, start, pos_ - start);
            } else {
                t.kind = Token::Punct;
                t.text.assign(1, static_cast<char>(c));
                advance(1);
            }
            t.end = pos_;
            return;
        }
    }

private:
    [[noreturn]] void fail(int line, int column, const std::string& message) {
        throw ReadError(file_, line, column, message);
    }

    int column() const { return static_cast<int>(pos_ - line_start_) + 1; }

    void advance(std::size_t n) {
        for (std::size_t i = 0; i < n && pos_ < s_.size(); ++i) {
            if (s_[pos_] == '\n') {
                ++line_;
                line_start_ = pos_ + 1;
            }
            ++pos_;
        }
    }

    bool starts(const char* text) const { return s_.compare(pos_, std::char_traits<char>::length(text), text) == 0; }

    void skip_to_line_end() {
        while (pos_ < s_.size() && s_[pos_] != '\n') advance(1);
    }

    // Blanks, comments, and the markers of conditional comments: the text
    // of "/*!40101 ... */" and "/*M!100100 ... */" is read as statements,
    // like the server does.  "/*M!999999" (no server runs it) stays a comment.
    // When comments are tokens, it stops after a comment and returns true.
    bool skip_blanks() {
        for (;;) {
            if (pos_ >= s_.size()) return false;
            const unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (is_space(c)) {
                advance(1);
            } else if (c == '#') {
                if (comment_begins('#')) return true;
            } else if (c != '-' && c != '/' && c != '*') {
                return false;  // no comment begins or ends here
            } else if (starts("--") && (pos_ + 2 >= s_.size() || is_space(s_[pos_ + 2]) ||
                                        static_cast<unsigned char>(s_[pos_ + 2]) < 0x20)) {
                if (comment_begins('-')) return true;
            } else if (in_conditional_ && starts("*/")) {
                in_conditional_ = false;
                advance(2);
            } else if (starts("/*!") || starts("/*M!")) {
                const int line = line_, col = column();
                const std::size_t start = pos_;
                const bool mariadb = starts("/*M!");
                advance(mariadb ? 4 : 3);
                std::string version;
                while (pos_ < s_.size() && is_digit(s_[pos_])) {
                    version += s_[pos_];
                    advance(1);
                }
                if (mariadb && version.size() >= 6 && version >= "999999") {
                    block_comment_rest(line, col);
                    if (comments_) return kept(line, col, start);
                } else if (in_conditional_) {
                    fail(line, col, "conditional comment inside a conditional comment");
                } else {
                    in_conditional_ = true;
                    conditional_line_ = line;
                    conditional_column_ = col;
                }
            } else if (starts("/*")) {
                const int line = line_, col = column();
                const std::size_t start = pos_;
                advance(2);
                block_comment_rest(line, col);
                if (comments_) return kept(line, col, start);
            } else {
                return false;
            }
        }
    }

    // A comment to the line end ("--" or "#") begins here; true when it is
    // kept as a token.
    bool comment_begins(char kind) {
        const int line = line_, col = column();
        const std::size_t start = pos_;
        skip_to_line_end();
        if (!comments_) return false;
        comment_kind_ = kind;
        return kept(line, col, start);
    }

    // The block comment from `start` to here is the next token.
    bool kept(int line, int col, std::size_t start) {
        if (s_[start] == '/') comment_kind_ = '*';
        comment_line_ = line;
        comment_column_ = col;
        comment_start_ = start;
        return true;
    }

    void block_comment_rest(int line, int col) {
        while (pos_ < s_.size() && !starts("*/")) advance(1);
        if (pos_ >= s_.size()) fail(line, col, "unterminated comment");
        advance(2);
    }

    // "DELIMITER ;;" at the start of a statement, a command of the mysql client.
    bool delimiter_command() {
        static const char word[] = "delimiter";
        const std::size_t n = sizeof(word) - 1;
        if (s_.size() - pos_ <= n || lower(s_.substr(pos_, n)) != word || !is_space(s_[pos_ + n])) return false;
        const int line = line_, col = column();
        advance(n);
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) advance(1);
        const std::size_t start = pos_;
        while (pos_ < s_.size() && !is_space(s_[pos_])) advance(1);
        if (pos_ == start) fail(line, col, "DELIMITER needs a delimiter");
        delimiter_ = s_.substr(start, pos_ - start);
        skip_to_line_end();
        return true;
    }

    // The value of a quoted name or string, into `value` (empty).
    void quoted(char quote, bool escapes, std::string& value) {
        const int line = line_, col = column();
        advance(1);
        for (;;) {
            if (pos_ >= s_.size())
                fail(line, col, quote == '`' ? "unterminated quoted name" : "unterminated string");
            const char c = s_[pos_];
            if (c == quote) {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == quote) {
                    value += quote;
                    advance(2);
                    continue;
                }
                advance(1);
                return;
            }
            if (escapes && c == '\\' && pos_ + 1 < s_.size()) {
                const char e = s_[pos_ + 1];
                switch (e) {
                    case '0': value += '\0'; break;
                    case 'b': value += '\b'; break;
                    case 'n': value += '\n'; break;
                    case 'r': value += '\r'; break;
                    case 't': value += '\t'; break;
                    case 'Z': value += '\x1a'; break;
                    case '%': value += "\\%"; break;
                    case '_': value += "\\_"; break;
                    default: value += e; break;
                }
                advance(2);
                continue;
            }
            // The plain bytes up to the next quote, backslash or line end
            // at once.
            std::size_t end = pos_ + 1;
            while (end < s_.size() && s_[end] != quote && s_[end] != '\\' && s_[end] != '\n') ++end;
            value.append(s_, pos_, end - pos_);
            pos_ = end;  // no line ends on the way
        }
    }

    void number(Token& t) {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && is_digit(s_[pos_])) advance(1);
        if (pos_ < s_.size() && is_name_byte(s_[pos_]) && s_[pos_] != 'e' && s_[pos_] != 'E') {
            // 0x1F, 1abc: names and hexadecimal numbers that start with a digit
            while (pos_ < s_.size() && is_name_byte(s_[pos_])) advance(1);
            t.kind = Token::Word;
            t.text.assign(s_, start, pos_ - start);
            return;
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            advance(1);
            while (pos_ < s_.size() && is_digit(s_[pos_])) advance(1);
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            std::size_t p = pos_ + 1;
            if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
            if (p < s_.size() && is_digit(s_[p])) {
                advance(p - pos_);
                while (pos_ < s_.size() && is_digit(s_[pos_])) advance(1);
            }
        }
        t.kind = Token::Number;
        t.text.assign(s_, start, pos_ - start);
    }

    const std::string& s_;
    const std::string& file_;
    const bool comments_;
    // The comment that skip_blanks stopped after, when comments are tokens.
    char comment_kind_ = 0;
    int comment_line_ = 0, comment_column_ = 0;
    std::size_t comment_start_ = 0;
    std::size_t pos_ = 0;
    std::size_t line_start_ = 0;
    int line_ = 1;
    std::string delimiter_ = ";";
    bool in_conditional_ = false;
    int conditional_line_ = 0, conditional_column_ = 0;  // where the one open began
    bool statement_start_ = true;
};

Lexer::Lexer(const std::string& text, const std::string& file, bool comments)
    : cutter_(new Cutter(text, file, comments)) {}

Lexer::~Lexer() = default;

void Lexer::next(Token& token) { cutter_->next(token); }

void Lexer::check_rest() {
    Token token;
    do {
        cutter_->next(token);
    } while (token.kind != Token::End);
}

bool is_lower(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (word[i] == '\0' || word[i] != c) return false;
    }
    return word[i] == '\0';
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace ddl
}  // namespace corvenda
