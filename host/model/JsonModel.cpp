// The JSON model: corvenda-gen's own format, one key per host operation.
#include "JsonModel.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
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

class JsonReader {
public:
    explicit JsonReader(const std::string& file) : file_(file) {}

    Model read(const json& document) {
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
                std::size_t index = 0;
                for (const json& t : item.value()) model.tables.push_back(table(t, ++index));
            } else {
                fail("", "unknown key \"" + key + "\"");
            }
        }
        std::set<std::pair<std::string, std::string>> seen;
        for (std::size_t a = 0; a < model.tables.size(); ++a)
            if (!seen.emplace(model.tables[a].folder, model.tables[a].name).second)
                fail(label("table", model.tables[a].name, a + 1), "appears twice");
        return model;
    }

private:
    [[noreturn]] void fail(const std::string& where, const std::string& message) {
        throw ReadError(file_, 0, 0, where.empty() ? message : where + ": " + message);
    }

    static std::string label(const char* what, const std::string& name, std::size_t index) {
        if (name.empty()) return std::string(what) + " " + std::to_string(index);
        return std::string(what) + " \"" + name + "\"";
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

    Table table(const json& object, std::size_t index) {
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
                std::size_t n = 0;
                for (const json& c : item.value()) t.columns.push_back(column(c, ++n, where));
            } else if (key == "indexes") {
                if (!item.value().is_array()) fail(where, "key \"indexes\" must be an array");
                std::size_t n = 0;
                for (const json& i : item.value()) t.indexes.push_back(read_index(i, ++n, where));
            } else if (key == "foreign_keys") {
                if (!item.value().is_array()) fail(where, "key \"foreign_keys\" must be an array");
                std::size_t n = 0;
                for (const json& f : item.value()) t.foreign_keys.push_back(read_foreign_key(f, ++n, where));
            } else {
                fail(where, "unknown key \"" + key + "\"");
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
                fail(where, "unknown key \"" + key + "\"");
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
                fail(where, "unknown key \"" + key + "\"");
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
            if (key == "name") {
            } else if (key == "comment") {
                c.comment = text(v, where, key);
            } else if (key == "type_name") {
                c.type_name = text(v, where, key);
            } else if (key == "type") {
                c.type = integer(v, where, key);
                has_type = true;
            } else if (key == "length") {
                c.length = integer(v, where, key);
            } else if (key == "is_key") {
                c.is_key = flag(v, where, key);
            } else if (key == "is_auto_increment") {
                c.is_auto_increment = flag(v, where, key);
            } else if (key == "is_generated") {
                c.is_generated = flag(v, where, key);
            } else if (key == "is_unsigned") {
                c.is_unsigned = flag(v, where, key);
            } else if (key == "is_nullable") {
                c.is_nullable = flag(v, where, key);
            } else if (key == "has_default") {
                c.has_default = flag(v, where, key);
            } else {
                fail(where, "unknown key \"" + key + "\"");
            }
        }
        if (!has_type) fail(where, "key \"type\" is missing");
        return c;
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

std::string reason(const json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    const std::string what = e.what();
    const std::size_t colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

Model parse_json_document(const std::string& text, const std::string& file_name) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& e) {
        int line = 0, column = 0;
        position(text, e.byte, line, column);
        throw ReadError(file_name, line, column, reason(e));
    } catch (const json::exception& e) {
        // A number beyond the range of a double (1e999) has no position.
        const std::string what = e.what();  // "[json.exception.out_of_range.406] number overflow ..."
        const std::size_t end = what.find("] ");
        throw ReadError(file_name, 0, 0, end == std::string::npos ? what : what.substr(end + 2));
    }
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
        if (field_ < is_key || field_ > has_default) return false;
        Column& c = column();
        bool* const flags[] = {&c.is_key,      &c.is_auto_increment, &c.is_generated,
                               &c.is_unsigned, &c.is_nullable,       &c.has_default};
        *flags[field_ - is_key] = value;
        return done();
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
            case column_name:
            case index_name:
            case key_name:
            case referenced_table:
                if (value.empty()) return false;
                target = field_ == table_name    ? &table().name
                         : field_ == column_name ? &column().name
                         : field_ == index_name  ? &index().name
                         : field_ == key_name    ? &foreign_key().name
                                                 : &foreign_key().referenced_table;
                break;
            case table_comment: target = &table().comment; break;
            case folder: target = &table().folder; break;
            case column_comment: target = &column().comment; break;
            case type_name: target = &column().type_name; break;
            default: return false;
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
                table().columns.emplace_back();
                level_ = in_column;
                seen_ &= ~bits(column_name, has_default);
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
        static const std::string names[] = {"language", "tables",
                                            "name", "comment", "folder", "columns", "indexes", "foreign_keys",
                                            "name", "comment", "type_name", "type", "length", "is_key",
                                            "is_auto_increment", "is_generated", "is_unsigned", "is_nullable",
                                            "has_default",
                                            "name", "is_unique", "columns",
                                            "name", "columns", "referenced_table", "referenced_columns"};
        Field first, last;
        switch (level_) {
            case in_model: first = language, last = tables; break;
            case in_table: first = table_name, last = foreign_keys; break;
            case in_column: first = column_name, last = has_default; break;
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
            if (!seen(column_name) || !seen(type)) return false;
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
        column_name, column_comment, type_name, type, length,
        is_key, is_auto_increment, is_generated, is_unsigned, is_nullable, has_default,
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

    bool number(int value) {
        if (field_ == type) {
            column().type = value;
        } else if (field_ == length) {
            column().length = value;
        } else {
            return false;
        }
        return done();
    }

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
// well-formed after all (a \u escape, a fraction); the rest is read as a
// document, which tells what is wrong and where.
Model read_declined(const std::string& text, const std::string& file_name) {
    ModelBuilder builder;
    if (json::sax_parse(text, &builder)) return std::move(builder.model);
    return parse_json_document(text, file_name);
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
            const auto b = [](bool v) { return std::string(v ? "true" : "false"); };
            const std::string spaced =
                "{\"name\": " + quote(col.name) + ", \"comment\": " + quote(col.comment) +
                ", \"type_name\": " + quote(col.type_name) + ", \"type\": " + std::to_string(col.type) +
                ", \"length\": " + std::to_string(col.length) + ", \"is_key\": " + b(col.is_key) +
                ", \"is_auto_increment\": " + b(col.is_auto_increment) + ", \"is_generated\": " +
                b(col.is_generated) + ", \"is_unsigned\": " + b(col.is_unsigned) +
                ", \"is_nullable\": " + b(col.is_nullable) + ", \"has_default\": " + b(col.has_default) + "}";
            out += (c == 0 ? "\n        " : ",\n        ") + spaced;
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
