#include "host/model/TypeMap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace corvenda {

// Compared by length first, without strlen: "word"sv.
using namespace std::string_view_literals;

namespace type_code = tavrin::type_code;

namespace {

// SHOW CHARACTER SET of MariaDB 10.11: the Maxlen column.
struct Charset {
    const char* name;
    int max_bytes;
};
const Charset charsets[] = {
    {"armscii8", 1}, {"ascii", 1},   {"big5", 2},    {"binary", 1},  {"cp1250", 1},   {"cp1251", 1},
    {"cp1256", 1},   {"cp1257", 1},  {"cp850", 1},   {"cp852", 1},   {"cp866", 1},    {"cp932", 2},
    {"dec8", 1},     {"eucjpms", 3}, {"euckr", 2},   {"gb2312", 2},  {"gbk", 2},      {"geostd8", 1},
    {"greek", 1},    {"hebrew", 1},  {"hp8", 1},     {"keybcs2", 1}, {"koi8r", 1},    {"koi8u", 1},
    {"latin1", 1},   {"latin2", 1},  {"latin5", 1},  {"latin7", 1},  {"macce", 1},    {"macroman", 1},
    {"sjis", 2},     {"swe7", 1},    {"tis620", 1},  {"ucs2", 2},    {"ujis", 3},     {"utf16", 4},
    {"utf16le", 4},  {"utf32", 4},   {"utf8", 3},    {"utf8mb3", 3}, {"utf8mb4", 4},
};

// How the numbers in a type's parentheses show in COLUMN_TYPE, and what
// they change.
enum class Form {
    plain,      // the name alone: date, tinytext, geometry
    width,      // name(width), the display width: int(11); UNSIGNED has a width of its own by default
    serial,     // SERIAL: bigint(20) unsigned, auto-increment (which the DDL reader marks)
    length,     // name(n): char(10), varchar(40), bit(3), year(4), vector(3)
    real,       // float, double: the name, or name(digits,scale); FLOAT(p), a precision, is FLOAT or DOUBLE by p
    decimal,    // decimal(precision,scale), both always shown
    fraction,   // time, datetime, timestamp: the name, or name(digits) with fractional seconds
    sized,      // TEXT(n), BLOB(n): the smallest of the TINY, plain, MEDIUM and LONG types that holds n bytes
    one_value,  // ENUM: the longest of its values is the length
    values,     // SET: all its values joined with commas are the length
};

// The numbers a type takes at one place in its parentheses: their range, and
// the number when it is left out.
struct Range {
    long long low, high, fallback;
};

// Another code for the larger values of the first number: DECIMAL(19) is a
// long text, TIME(3) has fractional seconds, FLOAT(25) is a DOUBLE.
struct Wide {
    long long above;  // the largest first number of the row's own code
    int code;         // the code above it; no_c_form: the row's code for every number
};

// One SQL type (and its synonyms): what COLUMN_TYPE shows, what it maps to
// and which arguments it takes.
struct TypeRow {
    const char* names;   // lower case, separated by spaces: the type and its synonyms
    const char* shown;   // the name COLUMN_TYPE shows; null: each of `names` is shown as it is
    Form form;
    int code;            // the plug-in's type code
    ValueKind kind;
    const char* binary;  // the type it is in CHARACTER SET binary (CHAR(4) is BINARY(4)); null: itself
    int most;            // numbers in parentheses taken at most (none for ENUM and SET, which take values)
    const char* needs;   // what the first number is when it must be given ("a length"); null: it may be left out
    Range first, second;
    int unsigned_width;  // Form::width: the display width of UNSIGNED when none is given
    Wide wide;
    // The code in the extended form when the plug-in's does not tell it
    // (Column::extended_type); 0: the plug-in's code says it all.
    int extended;
    // The bytes of a type that the extended form holds as a text of the
    // plug-in's codes although it has none of them itself (INET6); 0: none.
    int bytes;
};

namespace code = tavrin::type_code;
using F = Form;
using K = ValueKind;
constexpr int none = type_code::no_c_form;
constexpr long long lob = 4294967295LL;  // the most bytes of a LONGTEXT or LONGBLOB

// The column types of MariaDB and MySQL, each on two lines: what it
// is, then the numbers it takes and its code in the extended form.
constexpr TypeRow type_rows[] = {
    // names                      shown         form          code                kind         binary
    //   most needs           first          second      unsigned_width and wide  extended             bytes
    {"tinyint int1",              "tinyint",    F::width,     code::tiny,         K::number,   nullptr,
         1, nullptr,       {0, 255, 4},   {},         3,  {},                    0,                   0},
    {"smallint int2",             "smallint",   F::width,     code::small,        K::number,   nullptr,
         1, nullptr,       {0, 255, 6},   {},         5,  {},                    0,                   0},
    {"mediumint middleint int3",  "mediumint",  F::width,     code::medium,       K::number,   nullptr,
         1, nullptr,       {0, 255, 9},   {},         8,  {},                    0,                   0},
    {"int integer int4",          "int",        F::width,     code::integer,      K::number,   nullptr,
         1, nullptr,       {0, 255, 11},  {},         10, {},                    0,                   0},
    {"bigint int8",               "bigint",     F::width,     code::big,          K::number,   nullptr,
         1, nullptr,       {0, 255, 20},  {},         20, {},                    0,                   0},
    {"bool boolean",              "tinyint",    F::width,     code::tiny,         K::number,   nullptr,
         0, nullptr,       {0, 0, 1},     {},         1,  {},                    0,                   0},
    {"serial",                    "bigint",     F::serial,    code::big,          K::number,   nullptr,
         0, nullptr,       {0, 0, 20},    {},         20, {},                    0,                   0},
    {"float float4",              "float",      F::real,      code::single,       K::number,   nullptr,
         2, nullptr,       {1, 255, 0},   {0, 30, 0}, 0,  {24, code::real},      0,                   0},
    {"double real float8",        "double",     F::real,      code::real,         K::number,   nullptr,
         2, nullptr,       {1, 255, 0},   {0, 30, 0}, 0,  {},                    0,                   0},
    {"decimal dec numeric fixed", "decimal",    F::decimal,   code::decimal,      K::number,   nullptr,
         2, nullptr,       {1, 65, 10},   {0, 38, 0}, 0,  {18, code::long_text}, 0,                   0},
    {"bit",                       "bit",        F::length,    none,               K::bits,     nullptr,
         1, nullptr,       {1, 64, 1},    {},         0,  {},                    code::bits,          0},
    {"char character nchar",      "char",       F::length,    code::fixed_text,   K::text,     "binary",
         1, nullptr,       {0, 255, 1},   {},         0,  {},                    0,                   0},
    {"varchar nvarchar",          "varchar",    F::length,    code::varying_text, K::text,     "varbinary",
         1, "a length",    {0, 65535, 0}, {},         0,  {},                    0,                   0},
    {"binary",                    "binary",     F::length,    none,               K::bytes,    nullptr,
         1, nullptr,       {0, 65535, 1}, {},         0,  {},                    code::fixed_bytes,   0},
    {"varbinary",                 "varbinary",  F::length,    none,               K::bytes,    nullptr,
         1, "a length",    {0, 65535, 0}, {},         0,  {},                    code::varying_bytes, 0},
    {"tinytext",                  "tinytext",   F::plain,     code::long_text,    K::text,     "tinyblob",
         0, nullptr,       {},            {},         0,  {},                    code::whole_text,    0},
    {"text",                      "text",       F::sized,     code::long_text,    K::text,     "blob",
         1, nullptr,       {0, lob, 0},   {},         0,  {},                    code::whole_text,    0},
    {"mediumtext long",           "mediumtext", F::plain,     code::long_text,    K::text,     "mediumblob",
         0, nullptr,       {},            {},         0,  {},                    code::whole_text,    0},
    {"longtext",                  "longtext",   F::plain,     code::long_text,    K::text,     "longblob",
         0, nullptr,       {},            {},         0,  {},                    code::whole_text,    0},
    {"json",                      "longtext",   F::plain,     code::long_text,    K::text,     "longblob",
         0, nullptr,       {},            {},         0,  {},                    code::whole_text,    0},
    {"tinyblob",                  "tinyblob",   F::plain,     none,               K::bytes,    nullptr,
         0, nullptr,       {},            {},         0,  {},                    code::whole_bytes,   0},
    {"blob",                      "blob",       F::sized,     none,               K::bytes,    nullptr,
         1, nullptr,       {0, lob, 0},   {},         0,  {},                    code::whole_bytes,   0},
    {"mediumblob",                "mediumblob", F::plain,     none,               K::bytes,    nullptr,
         0, nullptr,       {},            {},         0,  {},                    code::whole_bytes,   0},
    {"longblob",                  "longblob",   F::plain,     none,               K::bytes,    nullptr,
         0, nullptr,       {},            {},         0,  {},                    code::whole_bytes,   0},
    {"enum",                      "enum",       F::one_value, code::value_text,   K::text,     nullptr,
         0, nullptr,       {},            {},         0,  {},                    0,                   0},
    {"set",                       "set",        F::values,    code::value_text,   K::text,     nullptr,
         0, nullptr,       {},            {},         0,  {},                    0,                   0},
    {"date",                      "date",       F::plain,     code::date,         K::temporal, nullptr,
         0, nullptr,       {},            {},         0,  {},                    0,                   0},
    {"time",                      "time",       F::fraction,  code::time_of_day,  K::temporal, nullptr,
         1, nullptr,       {0, 6, 0},     {},         0,  {0, code::fraction_time}, 0,                0},
    {"datetime",                  "datetime",   F::fraction,  code::date_time,    K::temporal, nullptr,
         1, nullptr,       {0, 6, 0},     {},         0,  {0, code::fraction_time}, 0,                0},
    {"timestamp",                 "timestamp",  F::fraction,  code::date_time,    K::temporal, nullptr,
         1, nullptr,       {0, 6, 0},     {},         0,  {0, code::fraction_time}, 0,                0},
    {"year",                      "year",       F::length,    code::year,         K::year,     nullptr,
         1, nullptr,       {2, 4, 4},     {},         0,  {},                    0,                   0},
    {"geometry point linestring polygon multipoint multilinestring multipolygon geometrycollection",
                                  nullptr,      F::plain,     none,               K::other,    nullptr,
         0, nullptr,       {},            {},         0,  {},                    0,                   0},
    // MariaDB's address and UUID types: the server hands them over as texts
    // of at most these bytes (INET6 as "ffff:...:ffff", 39 characters).
    {"inet4",                     nullptr,      F::plain,     none,               K::other,    nullptr,
         0, nullptr,       {},            {},         0,  {},                    code::varying_text,  15},
    {"inet6",                     nullptr,      F::plain,     none,               K::other,    nullptr,
         0, nullptr,       {},            {},         0,  {},                    code::varying_text,  39},
    {"uuid",                      nullptr,      F::plain,     none,               K::other,    nullptr,
         0, nullptr,       {},            {},         0,  {},                    code::varying_text,  36},
    {"vector",                    "vector",     F::length,    none,               K::other,    nullptr,
         1, "a dimension", {1, 16383, 0}, {},         0,  {},                    0,                   0},
};

// What the table holds together, checked when it is compiled.

// Whether `name` is the first of the row's names.
constexpr bool is_named(const TypeRow& row, const char* name) {
    const char* n = row.names;
    while (*name != '\0' && *n == *name) ++n, ++name;
    return *name == '\0' && (*n == '\0' || *n == ' ');
}

constexpr const TypeRow* row_named(const char* name) {
    for (const TypeRow& row : type_rows)
        if (is_named(row, name)) return &row;
    return nullptr;
}

constexpr bool is_number_form(Form form) {
    return form == F::width || form == F::serial || form == F::real || form == F::decimal;
}

constexpr bool type_table_holds_together() {
    for (const TypeRow& row : type_rows) {
        if (row.code != none && !tavrin::is_supported_code(row.code)) return false;
        // UNSIGNED applies to the numbers, which have forms of their own.
        if (is_number_form(row.form) != (row.kind == K::number)) return false;
        // A declared text has its length in characters: CHAR(n), VARCHAR(n),
        // ENUM and SET.
        if (tavrin::is_declared_text_code(row.code) &&
            (row.kind != K::text || (row.form != F::length && row.form != F::one_value && row.form != F::values)))
            return false;
        if (row.needs != nullptr && (row.most < 1 || row.form != F::length)) return false;
        if (row.most < 2 && (row.second.low != 0 || row.second.high != 0)) return false;
        if (row.wide.code != none && !tavrin::is_supported_code(row.wide.code)) return false;
        if (row.shown == nullptr && row.form != F::plain) return false;
        // The extended form has a C form for the code it gives; a type it
        // holds as a text of the plug-in's codes has a size of its own, and
        // only such a type has one.
        if (row.extended != 0 && (row.extended == row.code || !tavrin::is_extended_supported_code(row.extended)))
            return false;
        if ((row.bytes > 0) != (tavrin::is_declared_text_code(row.extended) && row.code == none)) return false;
        // The extended form holds every type of bytes and bits.
        if ((row.kind == K::bytes || row.kind == K::bits) && row.extended == 0) return false;
        // Under CHARACTER SET binary a text is the bytes type of the same form.
        if (row.binary != nullptr) {
            const TypeRow* bytes = row_named(row.binary);
            if (bytes == nullptr || bytes->kind != K::bytes || bytes->form != row.form || row.kind != K::text ||
                bytes->most != row.most)
                return false;
        }
    }
    return true;
}
static_assert(type_table_holds_together(), "the SQL type table does not hold together");

// The row of a type name (lower case), or null.
const TypeRow* find_row(const std::string& name) {
    static const std::unordered_map<std::string_view, const TypeRow*> by_name = [] {
        std::unordered_map<std::string_view, const TypeRow*> rows;
        for (const TypeRow& row : type_rows) {
            const std::string_view names = row.names;
            for (std::size_t at = 0; at < names.size();) {
                const std::size_t end = std::min(names.find(' ', at), names.size());
                rows.emplace(names.substr(at, end - at), &row);
                at = end + 1;
            }
        }
        return rows;
    }();
    const auto found = by_name.find(name);
    return found == by_name.end() ? nullptr : found->second;
}

[[noreturn]] void refuse(const std::string& message) { throw std::invalid_argument(message); }

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

long long argument(const SqlType& type, std::size_t index, long long fallback, long long low, long long high) {
    if (index >= type.numbers.size()) return fallback;
    const long long value = type.numbers[index];
    if (value < low || value > high)
        refuse(upper(type.name) + " argument " + std::to_string(value) + " is out of range (" +
               std::to_string(low) + " to " + std::to_string(high) + ")");
    return value;
}

long long argument(const SqlType& type, std::size_t index, const Range& range) {
    return argument(type, index, range.fallback, range.low, range.high);
}

// The code of a row for the first number `first`.
int code_for(const TypeRow& row, long long first) {
    return row.wide.code != none && first > row.wide.above ? row.wide.code : row.code;
}

std::string sign_suffix(const SqlType& type) {
    if (type.zerofill) return " unsigned zerofill";
    if (type.is_unsigned) return " unsigned";
    return "";
}

// Characters of a UTF-8 text: every byte that does not continue a sequence.
long long characters_of(const std::string& text) {
    long long n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string quoted_value(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += "''";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out + "'";
}

// TEXT(n) and BLOB(n) become the smallest type that holds n bytes.
const char* sized_text(long long bytes, bool binary) {
    if (bytes <= 255) return binary ? "tinyblob" : "tinytext";
    if (bytes <= 65535) return binary ? "blob" : "text";
    if (bytes <= 16777215) return binary ? "mediumblob" : "mediumtext";
    return binary ? "longblob" : "longtext";
}

}  // namespace

bool is_type_name(const std::string& name) { return find_row(name) != nullptr; }

int charset_max_bytes(const std::string& charset) {
    for (const Charset& c : charsets)
        if (charset == c.name) return c.max_bytes;
    return 0;
}

namespace {

bool is_connection_charset(const Charset& c) {
    for (const char* refused : {"binary", "ucs2", "utf16", "utf16le", "utf32"})
        if (std::strcmp(c.name, refused) == 0) return false;
    return true;
}

}  // namespace

int connection_char_bytes(const std::string& charset) {
    for (const Charset& c : charsets)
        if (charset == c.name) return is_connection_charset(c) ? c.max_bytes : 0;
    return 0;
}

std::string connection_charset_names() {
    std::string names;
    for (const Charset& c : charsets)
        if (is_connection_charset(c)) names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

const char* const default_text_charset = "utf8mb4";

std::string charset_of_collation(const std::string& collation) {
    if (collation == "binary"sv) return "binary";
    const std::string prefix = collation.substr(0, collation.find('_'));
    if (prefix == collation || charset_max_bytes(prefix) == 0) return "";
    return prefix == "utf8"sv ? "utf8mb3" : prefix;
}

std::string lower_outside_quotes(const std::string& text) {
    std::string out = text;
    bool quoted = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (quoted) {
            if (c == '\\' && i + 1 < out.size()) ++i;
            else if (c == '\'') quoted = false;
        } else if (c == '\'') {
            quoted = true;
        } else if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

int text_capacity(long long characters, int char_bytes) {
    if (characters < 0 || char_bytes <= 0 || characters > INT_MAX / char_bytes)
        refuse("the column is too long");
    return static_cast<int>(characters * char_bytes);
}

MappedType map_type(const SqlType& type, const std::string& charset) {
    const TypeRow* found = find_row(type.name);
    if ((type.is_unsigned || type.zerofill) && (found == nullptr || found->kind != K::number))
        refuse("UNSIGNED and ZEROFILL apply to numbers only");
    if (found == nullptr) refuse("unknown column type " + upper(type.name));
    const TypeRow& row = *found;
    if (row.form == F::one_value || row.form == F::values) {
        if (!type.numbers.empty() || type.values.empty())
            refuse(upper(type.name) + " needs a list of quoted values");
    } else if (type.numbers.size() > static_cast<std::size_t>(row.most) || !type.values.empty()) {
        refuse("wrong arguments for " + upper(type.name));
    }
    // The arguments are those of the type declared; what it becomes is the
    // row of its binary twin in CHARACTER SET binary.
    const TypeRow& as = row.binary != nullptr && charset == "binary"sv ? *find_row(row.binary) : row;
    const std::string shown = as.shown != nullptr ? as.shown : type.name;
    MappedType m;
    m.code = as.code;
    m.kind = as.kind;
    m.is_unsigned = type.is_unsigned || type.zerofill;
    m.extended = as.extended;
    m.bytes = as.bytes;

    switch (row.form) {
        case F::plain:
            m.type_name = shown;
            break;
        case F::width: {
            const long long fallback = m.is_unsigned ? row.unsigned_width : row.first.fallback;
            const long long width = argument(type, 0, fallback, row.first.low, row.first.high);
            m.type_name = shown + "(" + std::to_string(width) + ")" + sign_suffix(type);
            break;
        }
        case F::serial:
            m.is_unsigned = true;
            m.type_name = shown + "(" + std::to_string(row.first.fallback) + ") unsigned";
            break;
        case F::length: {
            if (type.numbers.empty() && row.needs != nullptr) refuse(upper(row.shown) + " needs " + row.needs);
            const long long n = argument(type, 0, row.first);
            if (row.kind == K::year && n == 3) refuse("YEAR takes 2 or 4 digits");
            m.type_name = shown + "(" + std::to_string(n) + ")";
            if (as.kind == K::text) m.characters = n;
            if (as.kind == K::bytes) m.bytes = n;
            break;
        }
        case F::real:
            if (type.numbers.size() == 1) {
                if (row.wide.code == none) refuse(upper(type.name) + " takes no or two arguments");
                // A precision in bits: up to 24 a FLOAT, above a DOUBLE.
                const long long precision = argument(type, 0, 0, 0, 53);
                m.code = code_for(row, precision);
                m.type_name = (m.code == row.code ? shown : "double") + sign_suffix(type);
            } else {
                m.type_name = shown;
                if (type.numbers.size() == 2) {
                    const long long digits = argument(type, 0, row.first);
                    const long long scale =
                        argument(type, 1, row.second.fallback, row.second.low, std::min(row.second.high, digits));
                    m.type_name += "(" + std::to_string(digits) + "," + std::to_string(scale) + ")";
                }
                m.type_name += sign_suffix(type);
            }
            break;
        case F::decimal: {
            const long long precision = argument(type, 0, row.first);
            const long long scale =
                argument(type, 1, row.second.fallback, row.second.low, std::min(row.second.high, precision));
            m.code = code_for(row, precision);
            m.type_name =
                shown + "(" + std::to_string(precision) + "," + std::to_string(scale) + ")" + sign_suffix(type);
            break;
        }
        case F::fraction: {
            const long long digits = argument(type, 0, row.first);
            m.code = code_for(row, digits);
            m.type_name = m.code == row.code ? shown : shown + "(" + std::to_string(digits) + ")";
            break;
        }
        case F::sized:
            if (type.numbers.empty()) {
                m.type_name = shown;
            } else {
                // A text's number counts characters of its own set.
                const long long n = argument(type, 0, row.first);
                const long long bytes = row.kind == K::text ? n * std::max(charset_max_bytes(charset), 1) : n;
                m.type_name = sized_text(bytes, as.kind == K::bytes);
            }
            break;
        case F::one_value:
        case F::values: {
            m.type_name = shown + "(";
            long long longest = 0, joined = 0;
            for (std::size_t i = 0; i < type.values.size(); ++i) {
                std::string value = type.values[i];
                // The server keeps no trailing spaces of ENUM and SET values.
                while (!value.empty() && value.back() == ' ') value.pop_back();
                const long long n = characters_of(value);
                longest = std::max(longest, n);
                joined += n + (i > 0 ? 1 : 0);
                if (i > 0) m.type_name += ",";
                m.type_name += quoted_value(value);
            }
            m.type_name += ")";
            m.characters = row.form == F::one_value ? longest : joined;
            break;
        }
    }
    return m;
}

}  // namespace corvenda
