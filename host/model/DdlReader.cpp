// The DDL reader: the CREATE TABLE statements of a script as mysqldump
// --no-data writes it or as people write it by hand.  Every other statement
// (DROP TABLE aside, which forgets a table read before) is passed over.
//
// The reader works in two steps, both without recursion, so that no input
// can exhaust the stack: the lexer (DdlLexer.cpp) cuts the text into tokens
// one statement at a time, the parser here walks the tokens of each.
#include "DdlReader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DdlLexer.h"

namespace corvenda {

// Compared by length first, without strlen: "word"sv.
using namespace std::string_view_literals;

namespace {

using ddl::lower;
using ddl::Token;

std::string describe(const Token& t) {
    switch (t.kind) {
        case Token::End: return "the end of the file";
        case Token::Delimiter: return "the end of the statement";
        case Token::Quoted: return "`" + cut_name(t.text) + "`";
        case Token::String: return "a string";
        default: return "'" + cut_name(t.text) + "'";
    }
}

// What no server takes, and so no model holds: refused as soon as it is
// read, before it takes memory (and most_columns, of Model.h).
constexpr std::size_t most_enum_values = 65535;
constexpr std::size_t most_set_values = 64;
// More type arguments than any type takes are not kept (map_type refuses
// them all the same).
constexpr std::size_t most_type_numbers = 3;

// Where a token stood, for a message about it once it is gone.
struct Where {
    int line = 0;
    int column = 0;
};

// One column while its table is read.
struct PendingColumn {
    Column column;
    SqlType type;
    Token type_token;
    std::string charset;
    std::string collation;
    bool computed = false;
    bool not_null = false;
};

// A table told of to the listener is dropped: the text is read again.
struct StartOver {};

// The parser takes its tokens from the lexer as it looks at them, and
// forgets those it has passed at the places it holds none of them (its
// loops; see forget()), so that it holds the tokens of one column
// attribute or so at a time, whatever a statement holds: a statement it
// passes over costs no memory.
class Parser {
public:
    // `text_bytes`: what one character of a text takes in the generated
    // program's buffers (connection_char_bytes).  With `statements` false
    // the whole text is one piece (a column type), delimiters and all.
    Parser(ddl::Lexer& lexer, const std::string& file, int text_bytes, bool statements = true)
        : lexer_(lexer), file_(file), text_bytes_(text_bytes), statements_(statements) {}

    // Told of every table as soon as it is read.
    ModelListener* listener = nullptr;

    // The tables of the statements that the lexer cuts.  A fault of the
    // lexer anywhere in the text is the one reported, as if the whole text
    // had been cut first.
    Model read_model() {
        for (;;) {
            start_statement();
            try {
                while (!at_end(peek())) statement();
            } catch (const ReadError&) {
                lexer_.check_rest();
                throw;
            }
            if (peek().kind == Token::End) return std::move(model_);
        }
    }

    SqlType column_type_only() {
        PendingColumn c;
        type(c);
        while (peek().kind == Token::Word) {
            const std::string w = lower(peek().text);
            if (w == "unsigned"sv) c.type.is_unsigned = true;
            else if (w == "zerofill"sv) c.type.zerofill = true;
            else if (w != "signed"sv) break;
            ++i_;
        }
        if (peek().kind != Token::End) fail(peek(), "expected the end of the column type, found " + describe(peek()));
        return c.type;
    }

private:
    // The token `ahead` after the current one; the last of the statement
    // (its Delimiter or the End) for any beyond it.  A token it returns
    // stays where it is until the next forget().
    const Token& peek(std::size_t ahead = 0) {
        const std::size_t k = i_ + ahead;
        return k < taken_ ? token(k) : take(k);
    }
    const Token& next() {
        const Token& t = peek();
        if (!at_end(t)) ++i_;
        return t;
    }

    // The tokens of the statement are kept by their number in it, in blocks
    // that keep their place as more are taken and go whole once forgotten.
    static constexpr std::size_t block_size = 64;
    Token& token(std::size_t k) { return blocks_[k / block_size][k % block_size]; }

    // Takes tokens from the lexer up to number `k`, or up to the last one of
    // the statement; that token.
    const Token& take(std::size_t k) {
        while (taken_ <= k && !ended_) {
            if (taken_ % block_size == 0) {
                std::unique_ptr<Token[]> fresh(spare_ ? spare_.release() : new Token[block_size]);
                blocks_.push_back(std::move(fresh));
            }
            Token& t = token(taken_);
            lexer_.next(t);
            if (!statements_ && t.kind == Token::Delimiter) t.kind = Token::Punct;
            ended_ = t.kind == Token::Delimiter || t.kind == Token::End;
            ++taken_;
        }
        return token(std::min(k, taken_ - 1));
    }

    void start_statement() {
        for (std::unique_ptr<Token[]>& b : blocks_)
            if (b && !spare_) spare_ = std::move(b);
        blocks_.clear();
        forgotten_ = taken_ = i_ = 0;
        ended_ = false;
    }

    // Lets go of the tokens before the current one (whole blocks of them).
    // Called where no reference to one of them is held, up the calls too:
    // a message about a token that has gone keeps its Where.
    void forget() {
        const std::size_t kept = std::min(i_, taken_ == 0 ? 0 : taken_ - 1) / block_size;
        for (; forgotten_ < kept; ++forgotten_)
            if (!spare_) spare_ = std::move(blocks_[forgotten_]);
            else blocks_[forgotten_].reset();
    }

    static Where where(const Token& t) { return Where{t.line, t.column}; }

    [[noreturn]] void fail(const Where& w, const std::string& message) {
        throw ReadError(file_, w.line, w.column, message);
    }
    [[noreturn]] void fail(const Token& t, const std::string& message) { fail(where(t), message); }

    static bool is_word(const Token& t, const char* word) { return t.kind == Token::Word && ddl::is_lower(t.text, word); }
    static bool is_punct(const Token& t, char c) { return t.kind == Token::Punct && t.text[0] == c; }
    static bool at_end(const Token& t) { return t.kind == Token::End || t.kind == Token::Delimiter; }

    bool accept_word(const char* word) {
        if (!is_word(peek(), word)) return false;
        ++i_;
        return true;
    }
    bool accept_punct(char c) {
        if (!is_punct(peek(), c)) return false;
        ++i_;
        return true;
    }
    void expect_word(const char* word) {
        if (!accept_word(word)) fail(peek(), std::string("expected ") + upper(word) + ", found " + describe(peek()));
    }
    void expect_punct(char c) {
        if (!accept_punct(c)) fail(peek(), std::string("expected '") + c + "', found " + describe(peek()));
    }
    static std::string upper(const char* word) {
        std::string u = word;
        for (char& c : u)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return u;
    }

    void skip_statement() {
        while (!at_end(peek())) {
            ++i_;
            forget();
        }
    }

    // A name: plain, in backticks, or in double quotes (ANSI_QUOTES).
    std::string name(const char* what) {
        const Token& t = peek();
        if (t.kind == Token::Word || t.kind == Token::Quoted || (t.kind == Token::String && t.quote == '"')) {
            ++i_;
            return t.text;
        }
        fail(t, std::string("expected ") + what + ", found " + describe(t));
    }

    // db.table: the last part.
    std::string qualified_name(const char* what) {
        std::string n = name(what);
        while (accept_punct('.')) n = name(what);
        return n;
    }

    // From an opening parenthesis to its partner.
    void skip_group() {
        const int open_line = peek().line;
        expect_punct('(');
        long depth = 1;
        while (depth > 0) {
            forget();
            const Token& t = peek();
            if (at_end(t)) fail(t, "expected ')' to close the '(' of line " + std::to_string(open_line) + ", found " +
                                       describe(t));
            if (is_punct(t, '(')) ++depth;
            else if (is_punct(t, ')')) --depth;
            ++i_;
        }
    }

    // The rest of a table element, up to the ',' or ')' that ends it.
    void skip_element() {
        long depth = 0;
        for (;;) {
            forget();
            const Token& t = peek();
            if (at_end(t)) fail(t, "expected ')', found " + describe(t));
            if (depth == 0 && (is_punct(t, ',') || is_punct(t, ')'))) return;
            if (is_punct(t, '(')) ++depth;
            else if (is_punct(t, ')')) --depth;
            ++i_;
        }
    }

    std::string string_value(const char* what) {
        if (peek().kind != Token::String) fail(peek(), std::string("expected ") + what + ", found " + describe(peek()));
        std::string value = next().text;
        while (peek().kind == Token::String) {
            value += next().text;
            forget();
        }
        return value;
    }

    long long whole_number() {
        const Token& t = peek();
        if (t.kind != Token::Number || t.text.find_first_not_of("0123456789") != std::string::npos)
            fail(t, "expected a whole number, found " + describe(t));
        if (t.text.size() > 12) fail(t, "number " + cut_name(t.text) + " is too large");
        ++i_;
        return std::stoll(t.text);
    }

    std::string charset_name() {
        const Token& t = peek();
        std::string cs = lower(name("a character set"));
        if (cs == "utf8"sv) cs = "utf8mb3";
        if (charset_max_bytes(cs) == 0) fail(t, "unknown character set " + cut_name(cs));
        return cs;
    }

    void statement() {
        if (accept_word("create")) {
            if (accept_word("or")) expect_word("replace");
            accept_word("temporary");
            if (accept_word("table")) {
                create_table();
                return;
            }
        } else if (accept_word("drop")) {
            accept_word("temporary");
            if (accept_word("table")) {
                drop_table();
                return;
            }
        }
        skip_statement();
    }

    void drop_table() {
        if (accept_word("if")) expect_word("exists");
        for (;;) {
            forget();
            const Token& t = peek();
            if (!(t.kind == Token::Word || t.kind == Token::Quoted || t.kind == Token::String)) break;
            const std::string n = qualified_name("a table name");
            if (table_names_.erase(n) != 0) {
                // The tables told of would move, and were changed by the
                // listener: they are withdrawn, and the text read again.
                if (listener != nullptr) {
                    listener->start_over();
                    throw StartOver();
                }
                for (std::size_t k = 0; k < model_.tables.size(); ++k)
                    if (model_.tables[k].name == n) {
                        model_.tables.erase(model_.tables.begin() + static_cast<long>(k));
                        break;
                    }
            }
            if (!accept_punct(',')) break;
        }
        skip_statement();
    }

    void create_table() {
        if (accept_word("if")) {
            expect_word("not");
            expect_word("exists");
        }
        const Where name_token = where(peek());
        Table table;
        table.name = qualified_name("a table name");
        if (table_names_.count(table.name) != 0) fail(name_token, "table " + cut_name(table.name) + " is defined twice");
        if (is_word(peek(), "like") || (is_punct(peek(), '(') && is_word(peek(1), "like")))
            fail(peek(), "CREATE TABLE ... LIKE is not understood; give the columns");
        if (is_word(peek(), "as") || is_word(peek(), "select"))
            fail(peek(), "CREATE TABLE ... SELECT is not understood; give the columns");
        expect_punct('(');

        std::vector<PendingColumn> columns;
        std::map<std::string, std::size_t> column_index;  // lower-case name -> position
        std::vector<std::pair<Where, std::string>> key_names;
        bool table_key = false;
        bool inline_key = false;
        for (;;) {
            forget();
            const Token& first = peek();
            const Where start = where(first);
            if (first.kind == Token::Word && (element_keyword(first) || (is_word(first, "period") && is_word(peek(1), "for")))) {
                if (constraint(key_names)) {
                    if (table_key || inline_key) fail(start, "table " + cut_name(table.name) + " has two primary keys");
                    table_key = true;
                }
            } else {
                if (columns.size() == most_columns)
                    fail(start, "table " + cut_name(table.name) + " has more than " + std::to_string(most_columns) +
                                    " columns, the most a server takes");
                PendingColumn c;
                column(c);
                if (!column_index.emplace(lower(c.column.name), columns.size()).second)
                    fail(start, "column " + cut_name(c.column.name) + " is defined twice");
                if (c.column.is_key) {
                    if (table_key || inline_key) fail(start, "table " + cut_name(table.name) + " has two primary keys");
                    inline_key = true;
                }
                columns.push_back(std::move(c));
            }
            if (accept_punct(',')) continue;
            if (accept_punct(')')) break;
            fail(peek(), "expected ',' or ')', found " + describe(peek()));
        }
        for (const auto& key : key_names) {
            const auto found = column_index.find(lower(key.second));
            if (found == column_index.end())
                fail(key.first, "PRIMARY KEY names column " + cut_name(key.second) + ", which the table does not have");
            columns[found->second].column.is_key = true;
        }

        std::string charset, collation;
        table_options(table, charset, collation);
        if (charset.empty()) charset = charset_of_collation(collation);
        if (charset.empty()) charset = "utf8mb4";

        for (PendingColumn& c : columns) {
            std::string cs = c.type.charset.empty() ? c.charset : c.type.charset;
            if (cs.empty()) cs = charset_of_collation(c.collation);
            if (cs.empty()) cs = charset;
            MappedType m;
            try {
                m = map_type(c.type, cs);
                if (tavrin::is_declared_text_code(m.code)) c.column.length = text_capacity(m.characters, text_bytes_);
                else if (m.bytes > 0) c.column.length = static_cast<int>(m.bytes);
            } catch (const std::invalid_argument& e) {
                fail(c.type_token, e.what());
            }
            c.column.type = m.code;
            c.column.type_name = m.type_name;
            c.column.is_unsigned = m.is_unsigned;
            c.column.extended_type = m.extended;
            if (c.type.name == "serial"sv) c.column.is_auto_increment = true;
            // Key and auto-increment columns are NOT NULL whatever they say.
            c.column.is_nullable = !c.not_null && !c.column.is_key && !c.column.is_auto_increment;
            if (c.computed) {
                if (!c.column.is_key) {
                    model_.warnings.push_back(table.name + ": column " + c.column.name +
                                              " is a generated column outside the primary key; left out");
                    continue;
                }
                c.column.is_generated = true;
            }
            table.columns.push_back(std::move(c.column));
        }
        table_names_.insert(table.name);
        model_.tables.push_back(std::move(table));
        if (listener != nullptr) listener->table_read(model_.tables.back());
    }

    static bool element_keyword(const Token& t) {
        static const char* const words[] = {"constraint", "primary", "unique",  "key",  "index",
                                            "fulltext",   "spatial", "foreign", "check"};
        for (const char* k : words)
            if (ddl::is_lower(t.text, k)) return true;
        return false;
    }

    // A table constraint or index line; true for the PRIMARY KEY.
    bool constraint(std::vector<std::pair<Where, std::string>>& key_names) {
        if (accept_word("constraint")) {
            const Token& t = peek();
            if (!(is_word(t, "primary") || is_word(t, "unique") || is_word(t, "foreign") || is_word(t, "check")))
                name("a constraint name");
        }
        if (!accept_word("primary")) {
            if (is_word(peek(), "check") && !is_punct(peek(1), '(')) fail(peek(1), "expected '(' after CHECK");
            ++i_;
            skip_element();
            return false;
        }
        expect_word("key");
        while (peek().kind == Token::Word || peek().kind == Token::Quoted) {
            if (accept_word("using")) {
                name("an index type");
                continue;
            }
            name("an index name");
        }
        expect_punct('(');
        for (;;) {
            forget();
            if (is_punct(peek(), '(')) fail(peek(), "a PRIMARY KEY on an expression is not understood");
            const Where part = where(peek());
            if (key_names.size() == most_columns)
                fail(part, "the PRIMARY KEY names more than " + std::to_string(most_columns) + " columns");
            std::string named = name("a column name");
            key_names.emplace_back(part, std::move(named));
            if (is_punct(peek(), '(')) {
                ++i_;
                whole_number();
                expect_punct(')');
            }
            if (!accept_word("asc")) accept_word("desc");
            if (accept_punct(',')) continue;
            expect_punct(')');
            break;
        }
        skip_element();
        return true;
    }

    void type(PendingColumn& c) {
        const Token& t = peek();
        if (t.kind != Token::Word) fail(t, "expected a column type, found " + describe(t));
        c.type_token = t;
        ++i_;
        std::string n = lower(t.text);
        if (n == "double"sv) {
            accept_word("precision");
        } else if (n == "national"sv) {
            if (accept_word("char") || accept_word("character")) n = accept_word("varying") ? "nvarchar" : "nchar";
            else if (accept_word("varchar")) n = "nvarchar";
            else fail(peek(), "expected CHAR or VARCHAR after NATIONAL, found " + describe(peek()));
        } else if (n == "nchar"sv) {
            if (accept_word("varchar") || accept_word("varying")) n = "nvarchar";
        } else if (n == "char"sv || n == "character"sv) {
            if (accept_word("varying")) n = "varchar";
        } else if (n == "long"sv) {
            if (accept_word("varbinary")) n = "mediumblob";
            else accept_word("varchar");
        }
        if (!is_type_name(n)) fail(c.type_token, "unknown column type " + cut_name(c.type_token.text));
        if (n == "nchar"sv || n == "nvarchar"sv) c.type.charset = "utf8mb3";
        c.type.name = n;
        if (accept_punct('(')) {
            c.type.has_arguments = true;
            const bool values = n == "enum"sv || n == "set"sv;
            const std::size_t most_values = n == "enum"sv ? most_enum_values : most_set_values;
            if (!is_punct(peek(), ')')) {
                for (;;) {
                    forget();
                    if (values) {
                        if (peek().kind != Token::String)
                            fail(peek(), "expected a quoted value, found " + describe(peek()));
                        if (c.type.values.size() == most_values)
                            fail(peek(), upper(n.c_str()) + " takes at most " + std::to_string(most_values) +
                                             " values");
                        c.type.values.push_back(next().text);
                    } else {
                        const long long number = whole_number();
                        if (c.type.numbers.size() < most_type_numbers) c.type.numbers.push_back(number);
                    }
                    if (!accept_punct(',')) break;
                }
            }
            expect_punct(')');
        }
    }

    // DEFAULT and ON UPDATE values; true for the bare word NULL.
    bool value() {
        const Token& t = peek();
        if (t.kind == Token::Word && lower(t.text) == "null"sv) {
            ++i_;
            return true;
        }
        if (is_punct(t, '(')) {
            skip_group();
        } else if (is_punct(t, '-') || is_punct(t, '+')) {
            ++i_;
            if (peek().kind != Token::Number && peek().kind != Token::Word)
                fail(peek(), "expected a number, found " + describe(peek()));
            ++i_;
        } else if (t.kind == Token::String) {
            string_value("a value");
        } else if (t.kind == Token::Number) {
            ++i_;
        } else if (t.kind == Token::Word) {
            const std::string w = lower(t.text);
            ++i_;
            const bool introducer = w[0] == '_' || w == "n"sv || w == "x"sv || w == "b"sv || w == "date"sv || w == "time"sv ||
                                    w == "timestamp"sv;
            if (introducer && peek().kind == Token::String) string_value("a value");
            else if (is_punct(peek(), '(')) skip_group();
        } else {
            fail(t, "expected a value, found " + describe(t));
        }
        return false;
    }

    void column(PendingColumn& c) {
        c.column.name = name("a column name");
        type(c);
        for (;;) {
            forget();
            const Token& t = peek();
            if (is_punct(t, ',') || is_punct(t, ')')) return;
            if (t.kind != Token::Word) fail(t, "expected a column attribute, found " + describe(t));
            const std::string w = lower(t.text);
            ++i_;
            if (w == "not"sv) {
                expect_word("null");
                c.not_null = true;
            } else if (w == "null"sv || w == "invisible"sv || w == "visible"sv || w == "virtual"sv || w == "stored"sv ||
                       w == "persistent"sv || w == "signed"sv || w == "binary"sv) {
            } else if (w == "unsigned"sv) {
                c.type.is_unsigned = true;
            } else if (w == "zerofill"sv) {
                c.type.zerofill = true;
            } else if (w == "default"sv) {
                c.column.has_default = !value();
            } else if (w == "auto_increment"sv) {
                c.column.is_auto_increment = true;
            } else if (w == "unique"sv) {
                accept_word("key");
            } else if (w == "primary"sv) {
                expect_word("key");
                c.column.is_key = true;
            } else if (w == "key"sv) {
                c.column.is_key = true;
            } else if (w == "comment"sv) {
                c.column.comment = string_value("a comment");
            } else if (w == "collate"sv) {
                accept_punct('=');
                c.collation = lower(name("a collation"));
            } else if (w == "character"sv) {
                expect_word("set");
                c.charset = charset_name();
            } else if (w == "charset"sv) {
                c.charset = charset_name();
            } else if (w == "ascii"sv) {
                c.charset = "latin1";
            } else if (w == "unicode"sv) {
                c.charset = "ucs2";
            } else if (w == "byte"sv) {
                c.charset = "binary";
            } else if (w == "column_format"sv || w == "storage"sv) {
                name("a value");
            } else if (w == "on"sv) {
                expect_word("update");
                value();
            } else if (w == "generated"sv) {
                expect_word("always");
                expect_word("as");
                if (accept_word("row")) {
                    // the period columns of a system-versioned table
                    if (!accept_word("start")) expect_word("end");
                } else {
                    skip_group();
                }
                c.computed = true;
            } else if (w == "as"sv) {
                skip_group();
                c.computed = true;
            } else if (w == "references"sv) {
                references();
            } else if (w == "constraint"sv) {
                if (!is_word(peek(), "check")) name("a constraint name");
                expect_word("check");
                skip_group();
            } else if (w == "check"sv) {
                skip_group();
            } else if (w == "srid"sv) {
                whole_number();
            } else if (w == "with"sv || w == "without"sv) {
                expect_word("system");
                expect_word("versioning");
            } else if (w == "compressed"sv) {
                if (accept_punct('=')) name("a compression method");
            } else if (w == "serial"sv) {
                expect_word("default");
                expect_word("value");
                c.column.is_auto_increment = true;
            } else if (is_punct(peek(), '=')) {
                // engine-defined attributes: ENCRYPTED=YES, ENGINE_ATTRIBUTE='...'
                ++i_;
                if (peek().kind == Token::String) string_value("a value");
                else if (peek().kind == Token::Word || peek().kind == Token::Number || peek().kind == Token::Quoted) ++i_;
                else fail(peek(), "expected a value, found " + describe(peek()));
            } else {
                fail(t, "expected a column attribute, found " + describe(t));
            }
        }
    }

    void references() {
        qualified_name("a table name");
        if (is_punct(peek(), '(')) skip_group();
        for (;;) {
            forget();
            if (accept_word("match")) {
                name("FULL, PARTIAL or SIMPLE");
            } else if (accept_word("on")) {
                if (!accept_word("delete")) expect_word("update");
                if (accept_word("set")) {
                    if (!accept_word("null")) expect_word("default");
                } else if (accept_word("no")) {
                    expect_word("action");
                } else if (!accept_word("restrict") && !accept_word("cascade")) {
                    fail(peek(), "expected a referential action, found " + describe(peek()));
                }
            } else {
                return;
            }
        }
    }

    void table_options(Table& table, std::string& charset, std::string& collation) {
        long depth = 0;
        while (!at_end(peek())) {
            forget();
            const Token& t = peek();
            if (is_punct(t, '(')) ++depth;
            else if (is_punct(t, ')')) --depth;
            if (depth != 0 || t.kind != Token::Word) {
                ++i_;
                continue;
            }
            const Where at = where(t);
            const std::string w = lower(t.text);
            ++i_;
            if (w == "character"sv && is_word(peek(), "set")) {
                ++i_;
                accept_punct('=');
                charset = charset_name();
            } else if (w == "charset"sv) {
                accept_punct('=');
                charset = charset_name();
            } else if (w == "collate"sv) {
                accept_punct('=');
                collation = lower(name("a collation"));
            } else if (w == "comment"sv) {
                accept_punct('=');
                table.comment = string_value("a comment");
            } else if (w == "partition"sv) {
                skip_statement();
            } else if (w == "select"sv || w == "as"sv || w == "ignore"sv || w == "replace"sv) {
                fail(at, "CREATE TABLE ... SELECT is not understood; give the columns only");
            }
        }
    }

    ddl::Lexer& lexer_;
    const std::string& file_;
    const int text_bytes_;
    const bool statements_;
    std::vector<std::unique_ptr<Token[]>> blocks_;  // those before forgotten_ are gone
    std::unique_ptr<Token[]> spare_;                 // a block to use again
    std::size_t forgotten_ = 0;
    std::size_t taken_ = 0;  // tokens taken from the lexer
    std::size_t i_ = 0;      // the number of the current token in the statement
    bool ended_ = false;     // the statement's last token is taken
    Model model_;
    std::set<std::string> table_names_;
};

}  // namespace

Model read_ddl(const std::string& text, const std::string& file_name, const std::string& text_charset,
               ModelListener* listener) {
    const int text_bytes = connection_char_bytes(text_charset);
    if (text_bytes == 0) throw std::invalid_argument(text_charset + " is no character set of a connection");
    if (listener != nullptr) {
        ddl::Lexer lexer(text, file_name);
        Parser parser(lexer, file_name, text_bytes);
        parser.listener = listener;
        try {
            return parser.read_model();
        } catch (const StartOver&) {
            // Read again below, without the listener.
        } catch (...) {
            // The tables told of go with the parser.
            listener->start_over();
            throw;
        }
    }
    ddl::Lexer lexer(text, file_name);
    return Parser(lexer, file_name, text_bytes).read_model();
}

Model read_ddl_file(const std::string& path, const std::string& text_charset, ModelListener* listener) {
    return read_ddl(read_file(path), path, text_charset, listener);
}

SqlType parse_column_type(const std::string& text) {
    static const std::string file = "column type";
    ddl::Lexer lexer(text, file);
    // Sizes no text; a delimiter is no end.
    Parser parser(lexer, file, 0, false);
    return parser.column_type_only();
}

}  // namespace corvenda
