// The DDL reader: the CREATE TABLE statements of a script as mysqldump
// --no-data writes it or as people write it by hand, and the keys that ALTER
// TABLE and CREATE INDEX add to them.  Every other statement (DROP TABLE
// aside, which forgets a table read before) is passed over.
//
// The reader works in two steps, both without recursion, so that no input
// can exhaust the stack: the lexer (DdlLexer.cpp) cuts the text into tokens
// one statement at a time, the parser here walks the tokens of each.
#include "DdlReader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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
// The most columns a key of MariaDB has, and the most keys a table has (a
// key the server makes for a foreign key, and leaves out again where
// another key begins with its columns, is counted until it is left out).
constexpr std::size_t most_key_parts = 32;
constexpr std::size_t most_keys = 64;

// Where a token stood, for a message about it once it is gone.
struct Where {
    int line = 0;
    int column = 0;
};

// One part of a key while its statement is read: a column, or the prefix
// of one (`prefix` bytes or characters; 0 for the whole column).
struct KeyPart {
    std::string column;
    long long prefix = 0;
    Where at;  // for the messages
};

// A key as the server makes it from CREATE TABLE, ALTER TABLE and CREATE
// INDEX.  Its name is empty until the server's rule names it; a key the
// server makes for a foreign key (`generated`) is left out again when
// another key starts with its columns.
struct PendingKey {
    enum Kind { primary, unique, multiple, fulltext, spatial };
    Kind kind = multiple;
    std::string name;
    std::vector<KeyPart> parts;
    bool expression = false;  // a part is an expression: the key is not kept in the model
    bool generated = false;
    bool if_not_exists = false;
    Where at;  // where it was declared, for the messages
};

// A foreign key while its statement is read: the constraint's name (empty
// until named), the key's own name, its columns and what they refer to.
struct PendingForeignKey {
    std::string constraint;
    std::string index;
    std::vector<std::string> columns;
    std::string table;
    std::vector<std::string> referenced;
    Where at;
};

// What a table's model does not show of its keys and that a later ALTER
// TABLE or CREATE INDEX needs: the keys made for foreign keys and the keys
// kept out of the model (FULLTEXT, SPATIAL, on expressions), and whether the
// table's engine keeps foreign keys (only InnoDB does; the others pass them
// over).  Only tables that have any of these have one.
struct HiddenKeys {
    std::vector<PendingKey> keys;
    bool drops_foreign_keys = false;
};

// The keys and foreign keys of one statement, in the order the server
// makes them: a column's PRIMARY KEY or UNIQUE where the column stands, a
// foreign key's own key right after it.
struct KeyList {
    std::vector<PendingKey> keys;
    std::vector<PendingForeignKey> foreign_keys;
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
    bool unique = false;  // UNIQUE among its attributes, or SERIAL
    bool references = false;  // REFERENCES among them: the last of column_references_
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

    // The rest of a table element, up to the ',' or ')' that ends it (in
    // ALTER TABLE, up to the ',' or the end of the statement).
    void skip_element() {
        long depth = 0;
        for (;;) {
            forget();
            const Token& t = peek();
            if (at_end(t) && altering_ && depth == 0) return;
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
        const Where at = where(peek());
        if (accept_word("create")) {
            if (accept_word("or")) expect_word("replace");
            accept_word("temporary");
            if (accept_word("table")) {
                create_table();
                return;
            }
            if (!accept_word("online")) accept_word("offline");
            PendingKey::Kind kind = PendingKey::multiple;
            if (accept_word("unique")) kind = PendingKey::unique;
            else if (accept_word("fulltext")) kind = PendingKey::fulltext;
            else if (accept_word("spatial")) kind = PendingKey::spatial;
            if (accept_word("index")) {
                create_index(kind, at);
                return;
            }
        } else if (accept_word("alter")) {
            if (!accept_word("online")) accept_word("offline");
            accept_word("ignore");
            if (accept_word("table")) {
                alter_table();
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
            hidden_.erase(n);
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
                // The tables after it have moved.
                tables_by_name_.clear();
                for (Table& t : model_.tables) tables_by_name_[t.name] = &t;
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
        KeyList keys;
        for (;;) {
            forget();
            const Token& first = peek();
            const Where start = where(first);
            if (first.kind == Token::Word && (element_keyword(first) || (is_word(first, "period") && is_word(peek(1), "for")))) {
                key_element(keys, table.name);
            } else {
                if (columns.size() == most_columns)
                    fail(start, "table " + cut_name(table.name) + " has more than " + std::to_string(most_columns) +
                                    " columns, the most a server takes");
                PendingColumn c;
                column(c);
                if (!column_index.emplace(lower(c.column.name), columns.size()).second)
                    fail(start, "column " + cut_name(c.column.name) + " is defined twice");
                column_keys(c, start, keys, table.name);
                columns.push_back(std::move(c));
            }
            if (accept_punct(',')) continue;
            if (accept_punct(')')) break;
            fail(peek(), "expected ',' or ')', found " + describe(peek()));
        }

        std::string charset, collation, engine;
        table_options(table, charset, collation, engine);
        if (charset.empty()) charset = charset_of_collation(collation);
        if (charset.empty()) charset = "utf8mb4";

        HiddenKeys hidden;
        hidden.drops_foreign_keys = !engine.empty() && engine != "innodb"sv;
        const Declared declared = [&](const std::string& n) -> const std::string* {
            const auto found = column_index.find(lower(n));
            return found == column_index.end() ? nullptr : &columns[found->second].column.name;
        };
        std::vector<PendingKey> made = make_keys(table, hidden, keys, declared);
        for (const PendingKey& k : made)
            if (k.kind == PendingKey::primary)
                for (const KeyPart& part : k.parts) columns[column_index[lower(part.column)]].column.is_key = true;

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
            c.column.is_generated = c.computed;
            table.columns.push_back(std::move(c.column));
        }
        keep_keys(table, hidden, made, keys.foreign_keys);
        table_names_.insert(table.name);
        model_.tables.push_back(std::move(table));
        tables_by_name_[model_.tables.back().name] = &model_.tables.back();
        if (listener != nullptr) listener->table_read(model_.tables.back());
    }

    // The table of that name read before, or null.
    Table* table_named(const std::string& n) {
        const auto found = tables_by_name_.find(n);
        return found == tables_by_name_.end() ? nullptr : found->second;
    }

    // The keys `keys` added to a table read before.  Its model was told to
    // the listener already: it is withdrawn, and the text read again.
    void add_keys(Table& table, KeyList& keys) {
        if (listener != nullptr) {
            listener->start_over();
            throw StartOver();
        }
        const auto found = hidden_.find(table.name);
        HiddenKeys hidden = found != hidden_.end() ? found->second : HiddenKeys();
        const Declared declared = [&](const std::string& n) -> const std::string* {
            const std::string l = lower(n);
            for (const Column& c : table.columns)
                if (lower(c.name) == l) return &c.name;
            return nullptr;
        };
        std::vector<PendingKey> made = make_keys(table, hidden, keys, declared);
        for (const PendingKey& k : made) {
            if (k.kind != PendingKey::primary) continue;
            for (const KeyPart& part : k.parts)
                for (Column& c : table.columns)
                    if (c.name == part.column) {
                        // The server makes the columns of a primary key NOT NULL.
                        c.is_key = true;
                        c.is_nullable = false;
                    }
        }
        keep_keys(table, hidden, made, keys.foreign_keys);
    }

    // ALTER TABLE t ADD ... [, ADD ...]: the keys, indexes and foreign keys
    // it adds to a table read before.  What else it does (ADD COLUMN,
    // MODIFY, DROP, RENAME, ...) is passed over with a warning; DISABLE
    // KEYS and ENABLE KEYS, which mysqldump writes around its data, change
    // nothing.  An ALTER TABLE of a table not read is passed over.
    void alter_table() {
        if (accept_word("if")) expect_word("exists");
        const std::string n = qualified_name("a table name");
        Table* table = table_named(n);
        if (table == nullptr) return skip_statement();
        if (accept_word("wait")) whole_number();
        else accept_word("nowait");
        KeyList keys;
        altering_ = true;
        while (!at_end(peek())) {
            forget();
            const Token& first = peek();
            const Where start = where(first);
            if (is_word(first, "add") && (element_keyword(peek(1)) || is_word(peek(1), "period"))) {
                ++i_;
                key_element(keys, n);
            } else if ((is_word(first, "disable") || is_word(first, "enable")) && is_word(peek(1), "keys")) {
                i_ += 2;
            } else {
                model_.warnings.push_back(n + ": ALTER TABLE " + cut_name(first.text) + " on line " +
                                          std::to_string(start.line) +
                                          " is passed over; of ALTER TABLE only ADD of keys, indexes and foreign "
                                          "keys is read");
                skip_element();
            }
            if (!accept_punct(',') && !at_end(peek()))
                fail(peek(), "expected ',' or the end of the statement, found " + describe(peek()));
        }
        altering_ = false;
        if (!keys.keys.empty() || !keys.foreign_keys.empty()) add_keys(*table, keys);
    }

    // CREATE [UNIQUE|FULLTEXT|SPATIAL] INDEX name [USING type] ON t (...),
    // `at` the CREATE.
    void create_index(PendingKey::Kind kind, const Where& at) {
        PendingKey key;
        key.kind = kind;
        key.at = at;
        key.if_not_exists = if_not_exists();
        key.name = name("an index name");
        if (accept_word("using")) name("an index type");
        expect_word("on");
        const std::string n = qualified_name("a table name");
        Table* table = table_named(n);
        if (table == nullptr) return skip_statement();
        key_parts(key);
        skip_statement();
        KeyList keys;
        keys.keys.push_back(std::move(key));
        add_keys(*table, keys);
    }

    static bool element_keyword(const Token& t) {
        static const char* const words[] = {"constraint", "primary", "unique",  "key",  "index",
                                            "fulltext",   "spatial", "foreign", "check"};
        for (const char* k : words)
            if (ddl::is_lower(t.text, k)) return true;
        return false;
    }

    // ---------------------------------------------------------------------
    // Keys, indexes and foreign keys

    // A key more for the table `table` of the statement: refused beyond
    // what a server takes, before it takes memory.
    void add_key(KeyList& keys, PendingKey key, const std::string& table) {
        if (keys.keys.size() == 2 * most_keys)
            fail(key.at, "table " + cut_name(table) + " has more keys than the " + std::to_string(most_keys) +
                             " a server takes");
        keys.keys.push_back(std::move(key));
    }

    // The keys that a column's attributes make, `start` the column's place.
    // SERIAL, and SERIAL DEFAULT VALUE, make a UNIQUE key unless the column
    // is the primary key.
    void column_keys(PendingColumn& c, const Where& start, KeyList& keys, const std::string& table) {
        if (c.column.is_key || c.unique) {
            PendingKey key;
            key.kind = c.column.is_key ? PendingKey::primary : PendingKey::unique;
            key.parts.push_back({c.column.name, 0, start});
            key.at = start;
            add_key(keys, std::move(key), table);
            c.column.is_key = false;  // set again from the primary key the table gets
        }
        if (c.references) {
            PendingForeignKey& f = column_references_.back();
            f.columns.push_back(c.column.name);
            f.at = start;
            add_foreign_key(keys, std::move(f), table);
            column_references_.clear();
        }
    }

    // [IF NOT EXISTS], as MariaDB takes it after ADD and in CREATE INDEX.
    bool if_not_exists() {
        if (!is_word(peek(), "if") || !is_word(peek(1), "not")) return false;
        i_ += 2;
        expect_word("exists");
        return true;
    }

    // The names before a key's columns: its own name and USING <type>, in
    // any order; the key's name, or "".
    std::string key_name() {
        std::string n;
        while (peek().kind == Token::Word || peek().kind == Token::Quoted) {
            forget();
            if (accept_word("using")) {
                name("an index type");
                continue;
            }
            n = name("an index name");
        }
        return n;
    }

    // ( part [, part ...] ): a column, a column's prefix (name(10)) or, but
    // for a primary key, an expression; ASC or DESC after each.
    void key_parts(PendingKey& key) {
        expect_punct('(');
        for (;;) {
            forget();
            const Where at = where(peek());
            if (key.parts.size() == most_key_parts)
                fail(at, "a key names more than " + std::to_string(most_key_parts) + " columns, the most a server takes");
            if (is_punct(peek(), '(')) {
                if (key.kind == PendingKey::primary) fail(at, "a PRIMARY KEY on an expression is not understood");
                skip_group();
                key.expression = true;
            } else {
                KeyPart part;
                part.at = at;
                part.column = name("a column name");
                if (is_punct(peek(), '(')) {
                    ++i_;
                    part.prefix = whole_number();
                    expect_punct(')');
                }
                key.parts.push_back(std::move(part));
            }
            if (!accept_word("asc")) accept_word("desc");
            if (accept_punct(',')) continue;
            expect_punct(')');
            break;
        }
    }

    // A key, index, foreign key, CHECK or PERIOD line of the table `table`,
    // as CREATE TABLE has it and ALTER TABLE ... ADD adds it.
    void key_element(KeyList& keys, const std::string& table) {
        const Where start = where(peek());
        std::string symbol;
        if (accept_word("constraint")) {
            const Token& t = peek();
            if (!(is_word(t, "primary") || is_word(t, "unique") || is_word(t, "foreign") || is_word(t, "check")))
                symbol = name("a constraint name");
        }
        PendingKey key;
        key.at = start;
        if (accept_word("primary")) {
            expect_word("key");
            key.kind = PendingKey::primary;
        } else if (accept_word("unique")) {
            if (!accept_word("key")) accept_word("index");
            key.kind = PendingKey::unique;
        } else if (accept_word("key") || accept_word("index")) {
            key.kind = PendingKey::multiple;
        } else if (is_word(peek(), "fulltext") || is_word(peek(), "spatial")) {
            key.kind = is_word(next(), "fulltext") ? PendingKey::fulltext : PendingKey::spatial;
            if (!accept_word("key")) accept_word("index");
        } else if (accept_word("foreign")) {
            expect_word("key");
            foreign_key_element(keys, symbol, start, table);
            return;
        } else {
            if (is_word(peek(), "check") && !is_punct(peek(1), '(')) fail(peek(1), "expected '(' after CHECK");
            ++i_;
            skip_element();
            return;
        }
        key.if_not_exists = if_not_exists();
        key.name = key_name();
        // CONSTRAINT c UNIQUE (...) is the key c.
        if (key.name.empty() && key.kind == PendingKey::unique) key.name = symbol;
        if (key.kind == PendingKey::primary) key.name.clear();
        key_parts(key);
        skip_element();
        add_key(keys, std::move(key), table);
    }

    // FOREIGN KEY [IF NOT EXISTS] [name] (columns) REFERENCES ...
    void foreign_key_element(KeyList& keys, const std::string& symbol, const Where& start, const std::string& table) {
        PendingForeignKey f;
        f.constraint = symbol;
        f.at = start;
        if_not_exists();
        f.index = key_name();
        PendingKey parts;
        key_parts(parts);
        for (KeyPart& part : parts.parts) f.columns.push_back(std::move(part.column));
        expect_word("references");
        references(&f);
        skip_element();
        add_foreign_key(keys, std::move(f), table);
    }

    // A foreign key, and the key the server makes for it: named as the
    // constraint, else as the foreign key's own name.
    void add_foreign_key(KeyList& keys, PendingForeignKey f, const std::string& table) {
        PendingKey key;
        key.generated = true;
        key.name = !f.constraint.empty() ? f.constraint : f.index;
        key.at = f.at;
        for (const std::string& c : f.columns) key.parts.push_back({c, 0, f.at});
        add_key(keys, std::move(key), table);
        keys.foreign_keys.push_back(std::move(f));
    }

    static const char* key_words(const PendingKey& key) {
        if (key.generated) return "FOREIGN KEY";
        switch (key.kind) {
            case PendingKey::primary: return "PRIMARY KEY";
            case PendingKey::unique: return "UNIQUE KEY";
            case PendingKey::fulltext: return "FULLTEXT KEY";
            case PendingKey::spatial: return "SPATIAL KEY";
            default: return "KEY";
        }
    }

    // Whether the key the server made for a foreign key, `a` or `b`, is
    // needed no more: its columns begin the other key.  (MariaDB's
    // foreign_key_prefix, true where that is 0.)
    static bool makes_redundant(const PendingKey& a0, const PendingKey& b0) {
        const PendingKey* a = &a0;
        const PendingKey* b = &b0;
        if (a->generated) {
            if (b->generated && a->parts.size() > b->parts.size()) std::swap(a, b);
        } else {
            if (!b->generated) return false;
            std::swap(a, b);
        }
        if (a->parts.size() > b->parts.size()) return false;
        for (std::size_t k = 0; k < a->parts.size(); ++k)
            if (lower(a->parts[k].column) != lower(b->parts[k].column) || a->parts[k].prefix != b->parts[k].prefix)
                return false;
        return true;
    }

    // Finds a column of the table by its name in any case: the name as the
    // table declares it, or null.
    using Declared = std::function<const std::string*(const std::string&)>;

    // The keys of `table` after the statement that adds `keys` (CREATE
    // TABLE, ALTER TABLE, CREATE INDEX), as the server makes them: the
    // column names as the table declares them, the keys made for foreign
    // keys left out where another key starts with their columns, every key
    // but the primary key without a name named after its first column (a_2,
    // a_3, ... when taken), and the foreign keys named (the constraint,
    // else the foreign key's own name, else <table>_ibfk_<n>).  ReadError
    // for a column the table does not have or a key names twice, a second
    // primary key or key name, more keys than a server takes.
    std::vector<PendingKey> make_keys(const Table& table, const HiddenKeys& hidden, KeyList& keys,
                                      const Declared& declared) {
        for (PendingKey& key : keys.keys)
            for (std::size_t p = 0; p < key.parts.size(); ++p) {
                KeyPart& part = key.parts[p];
                const std::string* found = declared(part.column);
                if (found == nullptr)
                    fail(part.at, std::string(key_words(key)) + " names column " + cut_name(part.column) +
                                      ", which the table does not have");
                part.column = *found;
                for (std::size_t q = 0; q < p; ++q)
                    if (key.parts[q].column == part.column)
                        fail(part.at, std::string(key_words(key)) + " names column " + cut_name(part.column) + " twice");
            }
        // The keys the table has: those of the model, and those it does not show.
        std::vector<PendingKey> all;
        for (const Index& index : table.indexes) {
            bool shown_hidden = false;
            for (const PendingKey& h : hidden.keys) shown_hidden = shown_hidden || lower(h.name) == lower(index.name);
            if (shown_hidden) continue;
            PendingKey key;
            key.name = index.name;
            key.kind = index.name == "PRIMARY"sv ? PendingKey::primary
                       : index.is_unique          ? PendingKey::unique
                                                  : PendingKey::multiple;
            for (const std::string& c : index.columns) key.parts.push_back({c, 0, Where()});
            all.push_back(std::move(key));
        }
        for (const PendingKey& key : hidden.keys) all.push_back(key);
        const std::size_t old_keys = all.size();
        for (PendingKey& key : keys.keys) all.push_back(std::move(key));
        keys.keys.clear();

        std::vector<bool> gone(all.size(), false);
        for (std::size_t j = old_keys; j < all.size(); ++j)
            for (std::size_t k = 0; k < j; ++k) {
                if (gone[k] || gone[j] || !makes_redundant(all[j], all[k])) continue;
                if (!all[k].generated || (all[j].generated && all[j].parts.size() < all[k].parts.size()))
                    gone[j] = true;
                else
                    gone[k] = true;
                break;
            }

        std::vector<PendingKey> made;
        const auto taken = [&made](const std::string& n) {
            for (const PendingKey& k : made)
                if (lower(k.name) == lower(n)) return true;
            return false;
        };
        bool has_primary = false;
        for (std::size_t j = 0; j < all.size(); ++j) {
            if (gone[j]) continue;
            PendingKey& key = all[j];
            if (made.size() == most_keys)
                fail(key.at, "table " + cut_name(table.name) + " has more keys than the " + std::to_string(most_keys) +
                                 " a server takes");
            if (key.kind == PendingKey::primary) {
                if (has_primary) fail(key.at, "table " + cut_name(table.name) + " has two primary keys");
                has_primary = true;
                key.name = "PRIMARY";
            } else if (j >= old_keys && key.name.empty() && !key.parts.empty()) {
                const std::string& first = key.parts[0].column;
                key.name = first;
                for (int n = 2; taken(key.name) || lower(key.name) == "primary"sv; ++n)
                    key.name = first + "_" + std::to_string(n);
            } else if (j >= old_keys && !key.name.empty() && taken(key.name)) {
                if (key.if_not_exists) continue;
                fail(key.at, "table " + cut_name(table.name) + " has two keys named " + cut_name(key.name));
            }
            made.push_back(std::move(key));
        }

        if (keys.foreign_keys.empty()) return made;
        int highest = 0;
        const std::string prefix = lower(table.name) + "_ibfk_";
        const auto number_of = [&prefix](const std::string& n) {
            const std::string l = lower(n);
            if (l.compare(0, prefix.size(), prefix) != 0 || l.size() == prefix.size() || l.size() > prefix.size() + 9 ||
                l.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
                return 0;
            return std::stoi(l.substr(prefix.size()));
        };
        for (const ForeignKey& f : table.foreign_keys) highest = std::max(highest, number_of(f.name));
        for (PendingForeignKey& f : keys.foreign_keys) {
            for (std::string& c : f.columns) {
                const std::string* found = declared(c);
                if (found == nullptr)
                    fail(f.at, "FOREIGN KEY names column " + cut_name(c) + ", which the table does not have");
                c = *found;
            }
            if (!f.referenced.empty() && f.referenced.size() != f.columns.size())
                fail(f.at, "FOREIGN KEY has " + std::to_string(f.columns.size()) + " columns but refers to " +
                               std::to_string(f.referenced.size()));
            if (f.constraint.empty()) f.constraint = f.index;
            if (f.constraint.empty()) f.constraint = table.name + "_ibfk_" + std::to_string(++highest);
            highest = std::max(highest, number_of(f.constraint));
        }
        return made;
    }

    // The keys `made` and the foreign keys `added` into the model of
    // `table`, and what the model does not show of them into `hidden`,
    // which is kept for the statements that follow.  A key is shown unless
    // it is FULLTEXT or SPATIAL or on an expression; a foreign key unless it
    // refers to no columns (which the server refuses) or the engine is not
    // InnoDB.
    void keep_keys(Table& table, HiddenKeys& hidden, std::vector<PendingKey>& made,
                   std::vector<PendingForeignKey>& added) {
        table.indexes.clear();
        hidden.keys.clear();
        for (PendingKey& key : made) {
            const bool shown = key.kind != PendingKey::fulltext && key.kind != PendingKey::spatial && !key.expression;
            if (shown) {
                Index index;
                index.name = key.name;
                index.is_unique = key.kind == PendingKey::primary || key.kind == PendingKey::unique;
                for (const KeyPart& part : key.parts) index.columns.push_back(part.column);
                table.indexes.push_back(std::move(index));
            }
            if (!shown || key.generated) hidden.keys.push_back(std::move(key));
        }
        if (!hidden.drops_foreign_keys)
            for (PendingForeignKey& f : added) {
                if (f.referenced.empty()) continue;
                table.foreign_keys.push_back({std::move(f.constraint), std::move(f.columns), std::move(f.table),
                                              std::move(f.referenced)});
            }
        sort_keys(table);
        if (hidden.keys.empty() && !hidden.drops_foreign_keys) {
            if (!hidden_.empty()) hidden_.erase(table.name);
        } else {
            hidden_[table.name] = std::move(hidden);
        }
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
        if (c.type.name == "serial"sv) c.unique = true;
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
                c.unique = true;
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
                    // the period columns of a system-versioned table, NOT NULL
                    if (!accept_word("start")) expect_word("end");
                    c.not_null = true;
                } else {
                    skip_group();
                }
                c.computed = true;
            } else if (w == "as"sv) {
                skip_group();
                c.computed = true;
            } else if (w == "references"sv) {
                column_references_.clear();
                column_references_.emplace_back();
                references(&column_references_.back());
                c.references = true;
            } else if (w == "constraint"sv) {
                std::string symbol;
                if (!is_word(peek(), "check") && !is_word(peek(), "references")) symbol = name("a constraint name");
                if (accept_word("references")) {
                    column_references_.clear();
                    column_references_.emplace_back();
                    references(&column_references_.back());
                    column_references_.back().constraint = symbol;
                    c.references = true;
                } else {
                    expect_word("check");
                    skip_group();
                }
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
                c.unique = true;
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

    // REFERENCES t [(columns)] [MATCH ...] [ON DELETE ...] [ON UPDATE ...]
    void references(PendingForeignKey* f) {
        f->table = qualified_name("a table name");
        if (accept_punct('(')) {
            for (;;) {
                forget();
                if (f->referenced.size() == most_key_parts)
                    fail(peek(), "a foreign key refers to more than " + std::to_string(most_key_parts) +
                                     " columns, the most a server takes");
                f->referenced.push_back(name("a column name"));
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
        }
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

    void table_options(Table& table, std::string& charset, std::string& collation, std::string& engine) {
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
            } else if (w == "engine"sv) {
                accept_punct('=');
                engine = lower(name("an engine"));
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
    bool altering_ = false;  // in ALTER TABLE
    Model model_;
    std::set<std::string> table_names_;
    // What the models of the tables read do not show of their keys, by
    // table name.
    std::map<std::string, HiddenKeys> hidden_;
    // The REFERENCES of the column being read, kept apart so that the
    // columns stay small.
    std::vector<PendingForeignKey> column_references_;
    // The tables read, by name (those of model_.tables).
    std::map<std::string, Table*> tables_by_name_;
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
