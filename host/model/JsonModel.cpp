// The JSON model: corvenda-gen's own format, one key per host operation.
#include "JsonModel.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "JsonScanner.h"

namespace corvenda {

namespace {

using nlohmann::json;

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string quoted(const char* what, const std::string& name) { return std::string(what) + " \"" + name + "\""; }

// What is wrong with the indexes and foreign keys of a table read whole:
// false, with where it is (`where`, after the table) and what (`message`),
// when one names a column the table does not have or has a name of another
// one (names compare without case, as the server compares them), when one
// has no columns or names one twice, a foreign key refers to another number of columns than it
// has, or the index PRIMARY is not the unique index of the key columns.
bool keys_hold(const Table& t, std::string& where, std::string& message) {
    std::set<std::string> columns, key_columns;
    for (const Column& c : t.columns) {
        columns.insert(c.name);
        if (c.is_key) key_columns.insert(c.name);
    }
    const auto names_columns = [&](const std::vector<std::string>& names) {
        if (names.empty()) {
            message = "key \"columns\" must not be empty";
            return false;
        }
        std::set<std::string> named;
        for (const std::string& n : names) {
            if (columns.count(n) == 0) {
                message = "key \"columns\" names column \"" + n + "\", which the table does not have";
                return false;
            }
            if (!named.insert(n).second) {
                message = "key \"columns\" names column \"" + n + "\" twice";
                return false;
            }
        }
        return true;
    };
    std::set<std::string> seen;
    for (const Index& i : t.indexes) {
        where = quoted("index", i.name);
        if (!seen.insert(lower_ascii(i.name)).second) return message = "appears twice", false;
        if (!names_columns(i.columns)) return false;
        if (lower_ascii(i.name) == "primary" &&
            (!i.is_unique || std::set<std::string>(i.columns.begin(), i.columns.end()) != key_columns ||
             i.columns.size() != key_columns.size()))
            return message = "the index PRIMARY must be unique and name the key columns, each once", false;
    }
    seen.clear();
    for (const ForeignKey& f : t.foreign_keys) {
        where = quoted("foreign key", f.name);
        if (!seen.insert(lower_ascii(f.name)).second) return message = "appears twice", false;
        if (!names_columns(f.columns)) return false;
        if (f.referenced_table.empty()) return message = "key \"referenced_table\" must not be empty", false;
        if (f.referenced_columns.size() != f.columns.size())
            return message = "key \"referenced_columns\" must name as many columns as key \"columns\"", false;
        for (const std::string& n : f.referenced_columns)
            if (n.empty()) return message = "key \"referenced_columns\" must not name an empty column", false;
    }
    return true;
}

// What a "columns" array gave before its table is read: the columns, and
// the first element that is no column (kept to be read again with the
// table's name, which its message carries and which may come after it),
// after which the array gives nothing more.
struct ColumnsRead {
    std::vector<Column> columns;
    bool failed = false;
    bool too_many = false;  // more than most_columns: nothing is bad
    json bad;
    std::size_t bad_index = 0;
};

// What a "tables" array gave: the tables, and the error of the first
// element that is no table, after which it gives nothing more.
struct TablesRead {
    Tables tables;
    std::unique_ptr<ReadError> fault;
};

// The checks of the model, a table and a column, each on its JSON object.
// An array of tables or columns is read from the object, or comes read
// already (TablesRead, ColumnsRead) where the reading goes with the parser.
class JsonReader {
public:
    explicit JsonReader(const std::string& file) : file_(file) {}

    Model read(const json& document, TablesRead* tables = nullptr) {
        Model model;
        if (!document.is_object()) fail("", "the model must be a JSON object");
        for (const auto& item : document.items()) {
            const std::string& key = item.key();
            if (key == "language") {
                model.language = text(item.value(), "", key);
                if (model.language != "English" && model.language != "Chinese" && !model.language.empty())
                    fail("", "key \"language\" must be \"English\" or \"Chinese\"");
            } else if (key == "tables") {
                if (!item.value().is_array()) fail("", "key \"tables\" must be an array");
                if (tables != nullptr) {
                    if (tables->fault) throw *tables->fault;
                    model.tables = std::move(tables->tables);
                } else {
                    std::size_t index = 0;
                    for (const json& t : item.value()) model.tables.push_back(table(t, ++index));
                }
            } else {
                fail("", "unknown key \"" + cut_name(key) + "\"");
            }
        }
        std::set<std::pair<std::string, std::string>> seen;
        for (std::size_t a = 0; a < model.tables.size(); ++a)
            if (!seen.emplace(model.tables[a].folder, model.tables[a].name).second)
                fail(label("table", model.tables[a].name, a + 1), "appears twice");
        return model;
    }

    Table table(const json& object, std::size_t index, ColumnsRead* columns = nullptr) {
        Table t;
        t.name = name_of(object, "table", index, "");
        const std::string where = label("table", t.name, index);
        for (const auto& item : object.items()) {
            const std::string& key = item.key();
            if (key == "name") {
            } else if (key == "comment") {
                t.comment = text(item.value(), where, key);
            } else if (key == "folder") {
                t.folder = text(item.value(), where, key);
            } else if (key == "columns") {
                if (!item.value().is_array()) fail(where, "key \"columns\" must be an array");
                if (columns != nullptr) {
                    t.columns = std::move(columns->columns);
                    if (columns->too_many) too_many_columns(where);
                    // Read again under the table's name, it fails as before.
                    if (columns->failed) column(columns->bad, columns->bad_index, where);
                } else {
                    std::size_t n = 0;
                    for (const json& c : item.value()) {
                        if (n == most_columns) too_many_columns(where);
                        t.columns.push_back(column(c, ++n, where));
                    }
                }
            } else if (key == "indexes") {
                if (!item.value().is_array()) fail(where, "key \"indexes\" must be an array");
                std::size_t n = 0;
                for (const json& i : item.value()) t.indexes.push_back(read_index(i, ++n, where));
            } else if (key == "foreign_keys") {
                if (!item.value().is_array()) fail(where, "key \"foreign_keys\" must be an array");
                std::size_t n = 0;
                for (const json& f : item.value()) t.foreign_keys.push_back(read_foreign_key(f, ++n, where));
            } else {
                fail(where, "unknown key \"" + cut_name(key) + "\"");
            }
        }
        std::set<std::string> seen;
        for (std::size_t a = 0; a < t.columns.size(); ++a)
            if (!seen.insert(t.columns[a].name).second)
                fail(where + ": " + label("column", t.columns[a].name, a + 1), "appears twice");
        std::string key_where, message;
        if (!keys_hold(t, key_where, message)) fail(where + ": " + key_where, message);
        sort_keys(t);
        return t;
    }

    // A list of column names.
    std::vector<std::string> names(const json& value, const std::string& where, const std::string& key) {
        if (!value.is_array()) fail(where, "key \"" + key + "\" must be an array of column names");
        std::vector<std::string> list;
        for (const json& n : value) {
            if (!n.is_string()) fail(where, "key \"" + key + "\" must be an array of column names");
            list.push_back(n.get<std::string>());
        }
        return list;
    }

    Index read_index(const json& object, std::size_t number, const std::string& table) {
        Index i;
        i.name = name_of(object, "index", number, table);
        const std::string where = table + ": " + label("index", i.name, number);
        bool has_columns = false;
        for (const auto& item : object.items()) {
            const std::string& key = item.key();
            if (key == "name") {
            } else if (key == "is_unique") {
                i.is_unique = flag(item.value(), where, key);
            } else if (key == "columns") {
                i.columns = names(item.value(), where, key);
                has_columns = true;
            } else {
                fail(where, "unknown key \"" + cut_name(key) + "\"");
            }
        }
        if (!has_columns) fail(where, "key \"columns\" is missing");
        return i;
    }

    ForeignKey read_foreign_key(const json& object, std::size_t number, const std::string& table) {
        ForeignKey f;
        f.name = name_of(object, "foreign key", number, table);
        const std::string where = table + ": " + label("foreign key", f.name, number);
        bool has[3] = {false, false, false};
        for (const auto& item : object.items()) {
            const std::string& key = item.key();
            if (key == "name") {
            } else if (key == "columns") {
                f.columns = names(item.value(), where, key);
                has[0] = true;
            } else if (key == "referenced_table") {
                f.referenced_table = text(item.value(), where, key);
                has[1] = true;
            } else if (key == "referenced_columns") {
                f.referenced_columns = names(item.value(), where, key);
                has[2] = true;
            } else {
                fail(where, "unknown key \"" + cut_name(key) + "\"");
            }
        }
        static const char* const keys[] = {"columns", "referenced_table", "referenced_columns"};
        for (int k = 0; k < 3; ++k)
            if (!has[k]) fail(where, std::string("key \"") + keys[k] + "\" is missing");
        return f;
    }

    Column column(const json& object, std::size_t index, const std::string& table) {
        Column c;
        c.name = name_of(object, "column", index, table);
        const std::string where = table + ": " + label("column", c.name, index);
        bool has_type = false;
        for (const auto& item : object.items()) {
            const std::string& key = item.key();
            const json& v = item.value();
            has_type = has_type || key == "type";
            if (key == "name") {  // name_of above
#define CORVENDA_READ_FIELD(type, field, shown) \
            } else if (key == #field) {         \
                read(v, where, key, c.field);
            CORVENDA_COLUMN_FIELDS(CORVENDA_READ_FIELD)
#undef CORVENDA_READ_FIELD
            } else {
                fail(where, "unknown key \"" + cut_name(key) + "\"");
            }
        }
        if (!has_type) fail(where, "key \"type\" is missing");
        return c;
    }

    [[noreturn]] void too_many_columns(const std::string& where) {
        fail(where, "more than " + std::to_string(most_columns) + " columns, the most a server takes");
    }

private:
    [[noreturn]] void fail(const std::string& where, const std::string& message) {
        throw ReadError(file_, 0, 0, where.empty() ? message : where + ": " + message);
    }

    static std::string label(const char* what, const std::string& name, std::size_t index) {
        if (name.empty()) return std::string(what) + " " + std::to_string(index);
        return std::string(what) + " \"" + cut_name(name) + "\"";
    }

    // The name comes first in messages, wherever it stands in the object.
    std::string name_of(const json& object, const char* what, std::size_t index, const std::string& outer) {
        const std::string where = outer.empty() ? label(what, "", index) : outer + ": " + label(what, "", index);
        if (!object.is_object())
            fail(where, std::string(what[0] == 'i' ? "an " : "a ") + what + " must be a JSON object");
        const auto found = object.find("name");
        if (found == object.end()) fail(where, "key \"name\" is missing");
        const std::string n = text(*found, where, "name");
        if (n.empty()) fail(where, "key \"name\" must not be empty");
        return n;
    }

    // A value of a column's field, by the field's type.
    void read(const json& value, const std::string& where, const std::string& key, std::string& field) {
        field = text(value, where, key);
    }
    void read(const json& value, const std::string& where, const std::string& key, int& field) {
        field = integer(value, where, key);
    }
    void read(const json& value, const std::string& where, const std::string& key, bool& field) {
        field = flag(value, where, key);
    }

    std::string text(const json& value, const std::string& where, const std::string& key) {
        if (!value.is_string()) fail(where, "key \"" + key + "\" must be a string");
        return value.get<std::string>();
    }

    bool flag(const json& value, const std::string& where, const std::string& key) {
        if (!value.is_boolean()) fail(where, "key \"" + key + "\" must be true or false");
        return value.get<bool>();
    }

    int integer(const json& value, const std::string& where, const std::string& key) {
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() <= INT32_MAX) return static_cast<int>(value.get<std::uint64_t>());
        } else if (value.is_number_integer()) {
            const std::int64_t n = value.get<std::int64_t>();
            if (n >= INT32_MIN && n <= INT32_MAX) return static_cast<int>(n);
        } else {
            fail(where, "key \"" + key + "\" must be a whole number");
        }
        fail(where, "key \"" + key + "\" is out of range");
    }

    const std::string& file_;
};

// nlohmann-json tells the byte offset of a syntax error; people want a line
// and a column.
void position(const std::string& text, std::size_t byte, int& line, int& column) {
    line = 1;
    column = 1;
    if (byte > 0) --byte;  // the offset counts the byte read last, from 1
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// nlohmann-json's message with the token it quotes ("last read: '...'",
// "number overflow parsing '...'"), which may be a number of any length,
// cut as a long name is.
std::string cut_token(const std::string& told) {
    const std::size_t begin = told.find('\'');
    if (begin == std::string::npos) return told;
    std::size_t end = told.rfind("'; expected ");
    if (end == std::string::npos || end <= begin) end = told.rfind('\'');
    if (end <= begin) return told;
    return told.substr(0, begin + 1) + cut_name(told.substr(begin + 1, end - begin - 1)) + told.substr(end);
}

std::string reason(const json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    const std::string what = e.what();
    const std::size_t colon = what.find(": ");
    return cut_token(colon == std::string::npos ? what : what.substr(colon + 2));
}

// nlohmann-json's lexer keeps every byte it reads from one string or
// number to the next, for the message of an error, which shows them again
// (a line feed as "<U+000A>", eight bytes): a stretch of blanks, brackets,
// commas and literals longer than this, which no model holds, is refused
// rather than read.
constexpr std::size_t longest_stretch = std::size_t(1) << 20;

// Where nlohmann-json is to stop reading `text`, and why: at a zero byte
// outside a string, which it would take for the end of the input, where
// a stretch without a string or a number grows longer than
// longest_stretch, or at a number longer than that; text.size() and no reason when it may read it all.  The
// strings are found as the lexer finds them, up to the first fault.
std::size_t where_to_stop(const std::string& text, std::size_t& stretch_start, const char*& why) {
    const std::size_t n = text.size();
    std::size_t since = 0;  // the start of the stretch
    why = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            since = i + 1;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t first = i;
            while (i + 1 < n && std::strchr("0123456789.eE+-", text[i + 1]) != nullptr && text[i + 1] != '\0') ++i;
            if (i - first >= longest_stretch) {
                why = "a number of more than 1 MiB, which no model holds";
                stretch_start = first;
                return first;
            }
            since = i + 1;
        } else if (c == '\0') {
            why = "a zero byte, which is no JSON";
            stretch_start = i;
            return i;
        } else if (i - since >= longest_stretch) {
            why = "more than 1 MiB without a string or a number, which no model holds";
            stretch_start = since;
            return i;
        }
    }
    return n;
}

// Has nlohmann-json parse `text` with `parse` (on a range of it), its
// syntax errors turned into ReadErrors.  Where it is to stop early
// (where_to_stop), a fault before is told as usual, else the reason to stop.
template <typename Parse>
void parse_text(const std::string& text, const std::string& file_name, Parse parse) {
    std::size_t start = 0;
    const char* why = nullptr;
    const std::size_t stop = where_to_stop(text, start, why);
    try {
        parse(text.data(), text.data() + stop);
    } catch (const json::parse_error& e) {
        // Counted from 1: beyond `stop` is the end of what was read.
        if (why == nullptr || e.byte <= stop) {
            int line = 0, column = 0;
            position(text, e.byte, line, column);
            throw ReadError(file_name, line, column, reason(e));
        }
    } catch (const json::exception& e) {
        // A number beyond the range of a double (1e999) has no position.
        const std::string what = e.what();  // "[json.exception.out_of_range.406] number overflow ..."
        const std::size_t end = what.find("] ");
        throw ReadError(file_name, 0, 0, cut_token(end == std::string::npos ? what : what.substr(end + 2)));
    }
    if (why != nullptr) {
        int line = 0, column = 0;
        position(text, start + 1, line, column);
        throw ReadError(file_name, line, column, why);
    }
}

// Reads a document with JsonReader as the parser goes, without ever holding
// it whole: a column is read as soon as it ends, a table too, with the
// columns read before; of the rest only what JsonReader looks at is kept:
// the value of every key it knows, of the keys it does not know only the
// first in the order of their names (the one it names), and of an array or
// object where a model has none only its kind (it is kept empty).  After
// the first element of an array of tables or columns that cannot be read,
// the rest of the array is passed over: the first fault is the one told.
// The same model or the same ReadError as JsonReader on the whole document,
// in about the memory of the model, whatever the document holds and however
// deep it nests.
class DocumentReader {
public:
    explicit DocumentReader(JsonReader& reader) : reader_(reader) {}

    // After the parser has taken the whole text.
    Model model() { return reader_.read(root_, &tables_done_); }

    bool null() { return deliver(json(nullptr)); }
    bool boolean(bool value) { return deliver(json(value)); }
    bool number_integer(std::int64_t value) { return deliver(json(value)); }
    bool number_unsigned(std::uint64_t value) { return deliver(json(value)); }
    bool number_float(double value, const std::string&) { return deliver(json(value)); }
    bool string(std::string& value) { return deliver(json(std::move(value))); }
    bool binary(json::binary_t&) { return deliver(json(nullptr)); }  // not in a JSON text
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& name) {
        if (dropped_ > 0) return true;
        Frame& f = frames_.back();
        if (f.place == Place::other) return true;
        if (f.place == Place::whole) {
            f.key = std::move(name);
            return true;
        }
        const bool known = is_known(f.place, name);
        f.keep = known || !f.has_unknown || name <= f.least_unknown;
        f.unknown = !known;
        if (!known && f.keep && name != f.least_unknown) {
            if (f.has_unknown) f.value.erase(f.least_unknown);
            f.least_unknown = name;
            f.has_unknown = true;
        }
        f.key = std::move(name);
        return true;
    }

    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;
    }

private:
    // Where an open array or object stands in a model; `other` for any
    // place where a model has none; `whole` for the indexes and foreign
    // keys of a table and what they hold, which are kept whole.
    enum class Place { model, tables, table, columns, column, whole, other };

    struct Frame {
        Place place = Place::other;
        json value;                // as far as it is kept
        std::string key;           // of the value that comes next, in an object
        bool keep = true;          // whether that value is kept
        bool unknown = false;      // and whether it is of a key JsonReader does not know
        bool has_unknown = false;  // the one unknown key kept
        std::string least_unknown;
        std::size_t count = 0;     // elements of an array so far
        bool failed = false;       // an element of the array could not be read
    };

    static bool is_known(Place place, const std::string& name) {
        static const std::set<std::string> model{"language", "tables"};
        static const std::set<std::string> table{"name", "comment", "folder", "columns", "indexes", "foreign_keys"};
#define CORVENDA_FIELD_NAME(type, field, shown) #field,
        static const std::set<std::string> column{CORVENDA_COLUMN_FIELDS(CORVENDA_FIELD_NAME)};
#undef CORVENDA_FIELD_NAME
        const std::set<std::string>& known = place == Place::model ? model : place == Place::table ? table : column;
        return known.count(name) != 0;
    }

    // Whether the open container keeps the value that comes next.
    bool keeps_next() const {
        const Frame& f = frames_.back();
        switch (f.place) {
            case Place::other: return false;
            case Place::whole: return true;
            case Place::tables:
            case Place::columns: return !f.failed;
            default: return f.keep;
        }
    }

    bool open(bool object) {
        if (dropped_ > 0 || (!frames_.empty() && !keeps_next())) {
            ++dropped_;
            return true;
        }
        Place place = Place::other;
        if (frames_.empty()) {
            if (object) place = Place::model;
        } else {
            const Frame& parent = frames_.back();
            if (parent.place == Place::model && !object && parent.key == "tables") place = Place::tables;
            else if (parent.place == Place::tables && object) place = Place::table;
            else if (parent.place == Place::table && !object && parent.key == "columns") place = Place::columns;
            else if (parent.place == Place::columns && object) place = Place::column;
            else if (parent.place == Place::whole ||
                     (parent.place == Place::table && (parent.key == "indexes" || parent.key == "foreign_keys")))
                place = Place::whole;
        }
        if (place == Place::tables) tables_open_ = TablesRead();
        if (place == Place::table) columns_done_ = ColumnsRead();
        if (place == Place::columns) columns_open_ = ColumnsRead();
        frames_.emplace_back();
        frames_.back().place = place;
        frames_.back().value = object ? json::object() : json::array();
        return true;
    }

    bool close() {
        if (dropped_ > 0) {
            --dropped_;
            return true;
        }
        Frame f = std::move(frames_.back());
        frames_.pop_back();
        switch (f.place) {
            case Place::table: {
                Frame& tables = frames_.back();
                ++tables.count;
                try {
                    tables_open_.tables.push_back(reader_.table(f.value, tables.count, &columns_done_));
                } catch (const ReadError& e) {
                    tables_open_.fault.reset(new ReadError(e));
                    tables.failed = true;
                }
                return true;
            }
            case Place::column: {
                Frame& columns = frames_.back();
                if (++columns.count > most_columns) {
                    columns_open_.failed = columns_open_.too_many = true;
                    columns_open_.bad = std::move(f.value);
                    columns_open_.bad_index = columns.count;
                    columns.failed = true;
                    return true;
                }
                try {
                    columns_open_.columns.push_back(reader_.column(f.value, columns.count, ""));
                } catch (const ReadError&) {
                    columns_open_.failed = true;
                    columns_open_.bad = std::move(f.value);
                    columns_open_.bad_index = columns.count;
                    columns.failed = true;
                }
                return true;
            }
            case Place::tables:
                tables_done_ = std::move(tables_open_);
                return deliver(json::array());
            case Place::columns:
                columns_done_ = std::move(columns_open_);
                return deliver(json::array());
            default:
                return deliver(std::move(f.value));
        }
    }

    // A value, whole, for the open container (a scalar, or a container at
    // its end, empty but for the model itself).
    bool deliver(json value) {
        if (dropped_ > 0) return true;
        if (frames_.empty()) {
            root_ = std::move(value);
            return true;
        }
        Frame& f = frames_.back();
        switch (f.place) {
            case Place::other:
                break;
            case Place::whole:
                if (f.value.is_array()) f.value.push_back(std::move(value));
                else f.value[f.key] = std::move(value);
                break;
            case Place::tables:
                // No table object: the element fails.
                if (f.failed) break;
                try {
                    reader_.table(value, ++f.count);
                } catch (const ReadError& e) {
                    tables_open_.fault.reset(new ReadError(e));
                }
                f.failed = true;
                break;
            case Place::columns:
                if (f.failed) break;
                columns_open_.failed = true;
                columns_open_.too_many = ++f.count > most_columns;
                columns_open_.bad = std::move(value);
                columns_open_.bad_index = f.count;
                f.failed = true;
                break;
            default:
                // JsonReader names an unknown key and looks no further.
                if (f.keep) f.value[f.key] = f.unknown ? json(nullptr) : std::move(value);
                break;
        }
        return true;
    }

    JsonReader& reader_;
    json root_;
    std::vector<Frame> frames_;  // the arrays and objects open and kept, at most six
    std::size_t dropped_ = 0;    // arrays and objects open inside one whose content is passed over
    TablesRead tables_open_, tables_done_;  // of the "tables" array open, and of the last one closed
    ColumnsRead columns_open_, columns_done_;  // of the "columns" array open, and of the open table's last one
};

// The reading as the parser goes (DocumentReader), for a text that the
// quick reading declined.
Model explain_json(const std::string& text, const std::string& file_name) {
    JsonReader reader(file_name);
    DocumentReader document(reader);
    parse_text(text, file_name, [&](const char* first, const char* last) { json::sax_parse(first, last, &document); });
    return document.model();
}

}  // namespace

Model parse_json_document(const std::string& text, const std::string& file_name) {
    json document;
    parse_text(text, file_name, [&](const char* first, const char* last) { document = json::parse(first, last); });
    return JsonReader(file_name).read(document);
}

namespace {

// Builds the model from the parser's events as they come, without a
// document: the model is the only copy of the tables in memory.  It takes
// only a well-formed model with every key at most once and declines
// anything else, which parse_json_document then reads again and explains.
class ModelBuilder {
public:
    explicit ModelBuilder(ModelListener* listener = nullptr) : listener_(listener) {}

    Model model;

    bool null() { return false; }
    bool number_float(double, const std::string&) { return false; }
    bool binary(json::binary_t&) { return false; }
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

    bool boolean(bool value) {
        if (field_ == is_unique) {
            index().is_unique = value;
            return done();
        }
        return column_value(value);
    }

    bool number_integer(std::int64_t value) {
        return value >= INT32_MIN && value <= INT32_MAX && number(static_cast<int>(value));
    }
    bool number_unsigned(std::uint64_t value) { return value <= INT32_MAX && number(static_cast<int>(value)); }

    bool string(std::string& value) {
        if (level_ == in_names) {
            if (value.empty()) return false;
            names_->push_back(value);
            return true;
        }
        std::string* target = nullptr;
        switch (field_) {
            case language:
                if (value != "English" && value != "Chinese" && !value.empty()) return false;
                if (listener_ != nullptr) listener_->language_read(value);
                target = &model.language;
                break;
            case table_name:
            case index_name:
            case key_name:
            case referenced_table:
                if (value.empty()) return false;
                target = field_ == table_name    ? &table().name
                         : field_ == index_name  ? &index().name
                         : field_ == key_name    ? &foreign_key().name
                                                 : &foreign_key().referenced_table;
                break;
            case table_comment: target = &table().comment; break;
            case folder: target = &table().folder; break;
            case column_name:
                if (value.empty()) return false;
                return column_value(value);
            default: return column_value(value);
        }
        // A copy of the exact size; the parser's buffer serves the next string.
        target->assign(value);
        return done();
    }

    bool start_object(std::size_t) {
        if (field_ != element) return false;
        switch (level_) {
            case top: level_ = in_model; break;
            case in_tables:
                model.tables.emplace_back();
                level_ = in_table;
                seen_ &= ~bits(table_name, referenced_columns);
                break;
            case in_columns:
                if (table().columns.size() == most_columns) return false;
                table().columns.emplace_back();
                level_ = in_column;
                seen_ &= ~bits(column_first, column_last);
                break;
            case in_indexes:
                table().indexes.emplace_back();
                level_ = in_index;
                seen_ &= ~bits(index_name, index_columns);
                break;
            case in_foreign_keys:
                table().foreign_keys.emplace_back();
                level_ = in_foreign_key;
                seen_ &= ~bits(key_name, referenced_columns);
                break;
            default: return false;
        }
        field_ = none;
        return true;
    }

    bool key(std::string& name) {
#define CORVENDA_FIELD_NAME(type, field, shown) #field,
        static const std::string names[] = {"language", "tables",
                                            "name", "comment", "folder", "columns", "indexes", "foreign_keys",
                                            CORVENDA_COLUMN_FIELDS(CORVENDA_FIELD_NAME)
                                            "name", "is_unique", "columns",
                                            "name", "columns", "referenced_table", "referenced_columns"};
#undef CORVENDA_FIELD_NAME
        Field first, last;
        switch (level_) {
            case in_model: first = language, last = tables; break;
            case in_table: first = table_name, last = foreign_keys; break;
            case in_column: first = column_first, last = column_last; break;
            case in_index: first = index_name, last = index_columns; break;
            case in_foreign_key: first = key_name, last = referenced_columns; break;
            default: return false;
        }
        for (int f = first; f <= last; ++f) {
            if (name != names[f]) continue;
            const std::uint32_t bit = 1u << f;
            if ((seen_ & bit) != 0) return false;  // the document keeps the last one
            seen_ |= bit;
            field_ = static_cast<Field>(f);
            return true;
        }
        return false;
    }

    bool end_object() {
        if (level_ == in_column) {
            if (!seen(column_name) || !seen(column_type)) return false;
            level_ = in_columns;
        } else if (level_ == in_index) {
            if (!seen(index_name) || !seen(index_columns)) return false;
            level_ = in_indexes;
        } else if (level_ == in_foreign_key) {
            if (!seen(key_name) || !seen(key_columns) || !seen(referenced_table) || !seen(referenced_columns))
                return false;
            level_ = in_foreign_keys;
        } else if (level_ == in_table) {
            if (!seen(table_name) || !names_are_new()) return false;
            std::string where, message;
            if (!keys_hold(table(), where, message)) return false;
            sort_keys(table());
            level_ = in_tables;
            if (listener_ != nullptr) listener_->table_read(table());
        } else {
            level_ = finished;
        }
        field_ = level_ == finished ? none : element;
        return true;
    }

    bool start_array(std::size_t) {
        switch (field_) {
            case tables: level_ = in_tables; break;
            case columns: level_ = in_columns; break;
            case indexes: level_ = in_indexes; break;
            case foreign_keys: level_ = in_foreign_keys; break;
            case index_columns:
            case key_columns:
            case referenced_columns:
                names_ = field_ == index_columns ? &index().columns
                         : field_ == key_columns ? &foreign_key().columns
                                                 : &foreign_key().referenced_columns;
                names_of_ = level_;
                level_ = in_names;
                break;
            default: return false;
        }
        field_ = element;
        return true;
    }

    bool end_array() {
        if (field_ != element) return false;
        level_ = level_ == in_tables ? in_model : level_ == in_names ? names_of_ : in_table;
        return done();
    }

private:
    // True when the table just read has a name of its own in its folder,
    // and its columns too.
    bool names_are_new() {
        const Table& t = table();
        if (!tables_seen_.emplace(t.folder, t.name).second) return false;
        std::set<std::string> names;
        for (const Column& c : t.columns)
            if (!names.insert(c.name).second) return false;
        return true;
    }

    // What the next value is: one of the keys, in the order of the names in
    // key(), or an element of the tables, the columns, the indexes, the
    // foreign keys or a list of column names.
    enum Field {
        language, tables,
        table_name, table_comment, folder, columns, indexes, foreign_keys,
#define CORVENDA_FIELD_ENUM(type, field, shown) column_##field,
        CORVENDA_COLUMN_FIELDS(CORVENDA_FIELD_ENUM)
#undef CORVENDA_FIELD_ENUM
        index_name, is_unique, index_columns,
        key_name, key_columns, referenced_table, referenced_columns,
        none, element
    };
    enum Level {
        top, in_model, in_tables, in_table, in_columns, in_column, in_indexes, in_index, in_foreign_keys,
        in_foreign_key, in_names, finished
    };

    // The keys from `first` to `last` as bits of seen_.
    static std::uint32_t bits(Field first, Field last) { return (2u << last) - (1u << first); }
    bool seen(Field f) const { return (seen_ & bits(f, f)) != 0; }

    Table& table() { return model.tables.back(); }
    Column& column() { return model.tables.back().columns.back(); }
    Index& index() { return model.tables.back().indexes.back(); }
    ForeignKey& foreign_key() { return model.tables.back().foreign_keys.back(); }

    // The columns' fields among them, first to last
    static constexpr Field column_first = column_name;
#define CORVENDA_FIELD_LAST(type, field, shown) column_##field,
    static constexpr Field column_fields[] = {CORVENDA_COLUMN_FIELDS(CORVENDA_FIELD_LAST)};
#undef CORVENDA_FIELD_LAST
    static constexpr Field column_last = column_fields[sizeof(column_fields) / sizeof(column_fields[0]) - 1];
    static_assert(element < 32, "every key is a bit of seen_");

    bool number(int value) { return column_value(value); }

    // A value of the column's field that comes next: only of the field's
    // type.
    template <class Value>
    bool column_value(Value& value) {
        switch (field_) {
#define CORVENDA_SET_FIELD(type, field, shown) \
            case column_##field: return assign(column().field, value);
            CORVENDA_COLUMN_FIELDS(CORVENDA_SET_FIELD)
#undef CORVENDA_SET_FIELD
            default: return false;
        }
    }
    template <class Target, class Value>
    bool assign(Target&, const Value&) { return false; }
    bool assign(std::string& field, const std::string& value) { return field.assign(value), done(); }
    bool assign(int& field, const int& value) { return field = value, done(); }
    bool assign(bool& field, const bool& value) { return field = value, done(); }

    // After a value (every value is one of a key): a key comes next.
    bool done() {
        field_ = none;
        return true;
    }

    ModelListener* listener_;
    // The folder and name of every table read.
    std::set<std::pair<std::string, std::string>> tables_seen_;
    Level level_ = top;
    Field field_ = element;
    // The keys of the objects open now (the model, a table, a column, an
    // index or a foreign key).
    std::uint32_t seen_ = 0;
    // The list of column names being read, and the level it belongs to.
    std::vector<std::string>* names_ = nullptr;
    Level names_of_ = top;
};

// A file read in pieces.
class JsonFile : public JsonSource {
public:
    explicit JsonFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")), buffer_(1 << 16) {}
    ~JsonFile() override {
        if (file_ != nullptr) std::fclose(file_);
    }
    JsonFile(const JsonFile&) = delete;
    JsonFile& operator=(const JsonFile&) = delete;

    bool is_open() const { return file_ != nullptr; }

    bool refill() override {
        const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        next = buffer_.data();
        end = next + got;
        return got != 0;
    }

private:
    std::FILE* file_;
    std::vector<char> buffer_;
};

// The model of the input that `source` gives, read by the quick scanner;
// false when it declines the input.
bool scan_model(JsonSource& source, Model& model, ModelListener* listener = nullptr) {
    ModelBuilder builder(listener);
    bool taken = false;
    try {
        taken = JsonScanner<ModelBuilder>(source, builder).scan();
    } catch (...) {
        if (listener != nullptr) listener->start_over();
        throw;
    }
    if (!taken) {
        // Before the tables told of go.
        if (listener != nullptr) listener->start_over();
        return false;
    }
    model = std::move(builder.model);
    return true;
}

// What the scanner declines: nlohmann-json's SAX parser takes what is
// well-formed after all (a \u escape, a fraction); the rest is read again,
// which tells what is wrong and where.
Model read_declined(const std::string& text, const std::string& file_name) {
    ModelBuilder builder;
    std::size_t start = 0;
    const char* why = nullptr;
    if (where_to_stop(text, start, why) == text.size() && json::sax_parse(text, &builder))
        return std::move(builder.model);
    return explain_json(text, file_name);
}

}  // namespace

Model parse_json_model(const std::string& text, const std::string& file_name) {
    Model model;
    JsonText source(text);
    if (scan_model(source, model)) return model;
    return read_declined(text, file_name);
}

Model read_json_model(const std::string& path, ModelListener* listener) {
    {
        JsonFile source(path);
        Model model;
        if (source.is_open() && scan_model(source, model, listener)) return model;
    }
    // Whatever the scanner declines is read whole, by nlohmann-json.
    return read_declined(read_file(path), path);
}

namespace {

// Bytes that are no UTF-8 (a latin1 comment of a DDL file) become U+FFFD.
std::string quote(const std::string& text) {
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// How a field of a column is printed: its value as JSON, and whether it is
// (CORVENDA_COLUMN_FIELDS' `shown`).
enum class Shown { always, when_set };
template <class Value>
bool shown_field(Shown shown, const Value& value) {
    return shown == Shown::always || value != Value();
}
std::string json_value(const std::string& value) { return quote(value); }
std::string json_value(int value) { return std::to_string(value); }
std::string json_value(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string to_json(const Model& model) {
    std::string out = "{\n";
    if (!model.language.empty()) out += "  \"language\": " + quote(model.language) + ",\n";
    out += "  \"tables\": [";
    for (std::size_t t = 0; t < model.tables.size(); ++t) {
        const Table& table = model.tables[t];
        out += t == 0 ? "\n" : ",\n";
        out += "    {\"name\": " + quote(table.name) + ", \"comment\": " + quote(table.comment) +
               ", \"folder\": " + quote(table.folder) + ",\n     \"columns\": [";
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            const Column& col = table.columns[c];
            std::string spaced;
            // A field shown when_set only where it is (the extended form's
            // code of its own): every other column reads as before.
#define CORVENDA_PRINT_FIELD(type, field, shown)                                             \
            if (shown_field(Shown::shown, col.field))                                        \
                spaced += (spaced.empty() ? "{\"" : ", \"") + std::string(#field) + "\": " + \
                          json_value(col.field);
            CORVENDA_COLUMN_FIELDS(CORVENDA_PRINT_FIELD)
#undef CORVENDA_PRINT_FIELD
            out += (c == 0 ? "\n        " : ",\n        ") + spaced + "}";
        }
        out += "\n     ]";
        // A model without indexes or foreign keys reads as it did before them.
        const auto list = [](const std::vector<std::string>& names) {
            std::string text = "[";
            for (std::size_t n = 0; n < names.size(); ++n) text += (n == 0 ? "" : ", ") + quote(names[n]);
            return text + "]";
        };
        if (!table.indexes.empty()) {
            out += ",\n     \"indexes\": [";
            for (std::size_t i = 0; i < table.indexes.size(); ++i) {
                const Index& index = table.indexes[i];
                out += (i == 0 ? "\n        " : ",\n        ") + ("{\"name\": " + quote(index.name)) +
                       ", \"is_unique\": " + (index.is_unique ? "true" : "false") + ", \"columns\": " +
                       list(index.columns) + "}";
            }
            out += "\n     ]";
        }
        if (!table.foreign_keys.empty()) {
            out += ",\n     \"foreign_keys\": [";
            for (std::size_t i = 0; i < table.foreign_keys.size(); ++i) {
                const ForeignKey& key = table.foreign_keys[i];
                out += (i == 0 ? "\n        " : ",\n        ") + ("{\"name\": " + quote(key.name)) +
                       ", \"columns\": " + list(key.columns) +
                       ", \"referenced_table\": " + quote(key.referenced_table) +
                       ", \"referenced_columns\": " + list(key.referenced_columns) + "}";
            }
            out += "\n     ]";
        }
        out += "}";
    }
    out += "\n  ]\n}\n";
    return out;
}

}  // namespace corvenda
