#include "TypeMap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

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

// Integer types: the display width the server shows by default, signed and
// unsigned, and the type code.
struct IntegerType {
    const char* name;
    const char* base;
    int signed_width;
    int unsigned_width;
    int code;
};
const IntegerType integer_types[] = {
    {"tinyint", "tinyint", 4, 3, type_code::tiny},        {"int1", "tinyint", 4, 3, type_code::tiny},
    {"smallint", "smallint", 6, 5, type_code::small},     {"int2", "smallint", 6, 5, type_code::small},
    {"mediumint", "mediumint", 9, 8, type_code::medium},  {"middleint", "mediumint", 9, 8, type_code::medium},
    {"int3", "mediumint", 9, 8, type_code::medium},       {"int", "int", 11, 10, type_code::integer},
    {"integer", "int", 11, 10, type_code::integer},       {"int4", "int", 11, 10, type_code::integer},
    {"bigint", "bigint", 20, 20, type_code::big},         {"int8", "bigint", 20, 20, type_code::big},
};

const char* const other_types[] = {
    "bool", "boolean", "serial", "float", "float4", "float8", "double", "real", "decimal", "dec",
    "numeric", "fixed", "bit", "char", "character", "nchar", "varchar", "nvarchar", "binary",
    "varbinary", "tinytext", "text", "mediumtext", "longtext", "long", "json", "tinyblob", "blob",
    "mediumblob", "longblob", "enum", "set", "date", "time", "datetime", "timestamp", "year",
    "geometry", "point", "linestring", "polygon", "multipoint", "multilinestring", "multipolygon",
    "geometrycollection", "inet4", "inet6", "uuid", "vector",
};

// name == word, quicker when they differ in the first byte, as most do.
bool same(const std::string& name, const char* word) { return name.c_str()[0] == word[0] && name == word; }

const IntegerType* find_integer(const std::string& name) {
    for (const IntegerType& t : integer_types)
        if (same(name, t.name)) return &t;
    return nullptr;
}

bool one_of(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (same(name, n)) return true;
    return false;
}

[[noreturn]] void refuse(const std::string& message) { throw std::invalid_argument(message); }

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void check_arguments(const SqlType& type, std::size_t most) {
    if (type.numbers.size() > most || !type.values.empty()) refuse("wrong arguments for " + upper(type.name));
}

long long argument(const SqlType& type, std::size_t index, long long fallback, long long low, long long high) {
    if (index >= type.numbers.size()) return fallback;
    const long long value = type.numbers[index];
    if (value < low || value > high)
        refuse(upper(type.name) + " argument " + std::to_string(value) + " is out of range (" +
               std::to_string(low) + " to " + std::to_string(high) + ")");
    return value;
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

bool is_type_name(const std::string& name) {
    if (find_integer(name) != nullptr) return true;
    for (const char* t : other_types)
        if (same(name, t)) return true;
    return false;
}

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

MappedType map_type(const SqlType& type, const std::string& charset) {
    MappedType m;
    const std::string& name = type.name;
    const bool binary = charset == "binary"sv;
    const int max_bytes = std::max(charset_max_bytes(charset), 1);
    const bool numeric = find_integer(name) != nullptr ||
                         one_of(name, {"bool", "boolean", "serial", "float", "float4", "float8", "double", "real",
                                       "decimal", "dec", "numeric", "fixed"});
    if ((type.is_unsigned || type.zerofill) && !numeric) refuse("UNSIGNED and ZEROFILL apply to numbers only");
    m.is_unsigned = type.is_unsigned || type.zerofill;

    if (const IntegerType* t = find_integer(name)) {
        check_arguments(type, 1);
        const long long width =
            argument(type, 0, m.is_unsigned ? t->unsigned_width : t->signed_width, 0, 255);
        m.code = t->code;
        m.type_name = std::string(t->base) + "(" + std::to_string(width) + ")" + sign_suffix(type);
    } else if (one_of(name, {"bool", "boolean"})) {
        check_arguments(type, 0);
        m.code = type_code::tiny;
        m.type_name = "tinyint(1)" + sign_suffix(type);
    } else if (name == "serial"sv) {
        check_arguments(type, 0);
        m.code = type_code::big;
        m.is_unsigned = true;
        m.type_name = "bigint(20) unsigned";
    } else if (one_of(name, {"float", "float4"})) {
        check_arguments(type, 2);
        if (type.numbers.size() == 1) {
            const long long precision = argument(type, 0, 0, 0, 53);
            m.code = precision <= 24 ? type_code::single : type_code::real;
            m.type_name = (precision <= 24 ? "float" : "double") + sign_suffix(type);
        } else if (type.numbers.size() == 2) {
            const long long digits = argument(type, 0, 0, 1, 255);
            const long long scale = argument(type, 1, 0, 0, std::min(30LL, digits));
            m.code = type_code::single;
            m.type_name = "float(" + std::to_string(digits) + "," + std::to_string(scale) + ")" + sign_suffix(type);
        } else {
            m.code = type_code::single;
            m.type_name = "float" + sign_suffix(type);
        }
    } else if (one_of(name, {"double", "real", "float8"})) {
        check_arguments(type, 2);
        if (type.numbers.size() == 1) refuse(upper(name) + " takes no or two arguments");
        m.code = type_code::real;
        m.type_name = "double";
        if (type.numbers.size() == 2) {
            const long long digits = argument(type, 0, 0, 1, 255);
            const long long scale = argument(type, 1, 0, 0, std::min(30LL, digits));
            m.type_name += "(" + std::to_string(digits) + "," + std::to_string(scale) + ")";
        }
        m.type_name += sign_suffix(type);
    } else if (one_of(name, {"decimal", "dec", "numeric", "fixed"})) {
        check_arguments(type, 2);
        const long long precision = argument(type, 0, 10, 1, 65);
        const long long scale = argument(type, 1, 0, 0, std::min(38LL, precision));
        m.code = precision <= 18 ? type_code::decimal : type_code::long_text;
        m.type_name =
            "decimal(" + std::to_string(precision) + "," + std::to_string(scale) + ")" + sign_suffix(type);
    } else if (name == "bit"sv) {
        check_arguments(type, 1);
        m.type_name = "bit(" + std::to_string(argument(type, 0, 1, 1, 64)) + ")";
    } else if (one_of(name, {"char", "character", "nchar"})) {
        check_arguments(type, 1);
        const long long n = argument(type, 0, 1, 0, 255);
        if (binary) {
            m.type_name = "binary(" + std::to_string(n) + ")";
        } else {
            m.code = type_code::fixed_text;
            m.characters = n;
            m.type_name = "char(" + std::to_string(n) + ")";
        }
    } else if (one_of(name, {"varchar", "nvarchar"})) {
        check_arguments(type, 1);
        if (type.numbers.empty()) refuse("VARCHAR needs a length");
        const long long n = argument(type, 0, 0, 0, 65535);
        if (binary) {
            m.type_name = "varbinary(" + std::to_string(n) + ")";
        } else {
            m.code = type_code::varying_text;
            m.characters = n;
            m.type_name = "varchar(" + std::to_string(n) + ")";
        }
    } else if (one_of(name, {"binary", "varbinary"})) {
        check_arguments(type, 1);
        if (name == "varbinary"sv && type.numbers.empty()) refuse("VARBINARY needs a length");
        m.type_name = name + "(" + std::to_string(argument(type, 0, 1, 0, 65535)) + ")";
    } else if (one_of(name, {"tinytext", "text", "mediumtext", "longtext", "long", "json"})) {
        check_arguments(type, name == "text"sv ? 1 : 0);
        m.code = binary ? type_code::no_c_form : type_code::long_text;
        if (name == "text"sv && !type.numbers.empty())
            m.type_name = sized_text(argument(type, 0, 0, 0, 4294967295LL) * max_bytes, binary);
        else if (name == "tinytext"sv) m.type_name = binary ? "tinyblob" : "tinytext";
        else if (name == "text"sv) m.type_name = binary ? "blob" : "text";
        else if (name == "mediumtext"sv || name == "long"sv) m.type_name = binary ? "mediumblob" : "mediumtext";
        else m.type_name = binary ? "longblob" : "longtext";
    } else if (one_of(name, {"tinyblob", "blob", "mediumblob", "longblob"})) {
        check_arguments(type, name == "blob"sv ? 1 : 0);
        m.type_name = type.numbers.empty() ? name : sized_text(argument(type, 0, 0, 0, 4294967295LL), true);
    } else if (one_of(name, {"enum", "set"})) {
        if (!type.numbers.empty() || type.values.empty()) refuse(upper(name) + " needs a list of quoted values");
        m.code = type_code::value_text;
        m.type_name = name + "(";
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
        m.characters = name == "enum"sv ? longest : joined;
    } else if (name == "date"sv) {
        check_arguments(type, 0);
        m.code = type_code::date;
        m.type_name = "date";
    } else if (one_of(name, {"time", "datetime", "timestamp"})) {
        check_arguments(type, 1);
        const long long digits = argument(type, 0, 0, 0, 6);
        if (digits > 0) {
            m.code = type_code::fraction_time;
            m.type_name = name + "(" + std::to_string(digits) + ")";
        } else {
            m.code = name == "time"sv ? type_code::time_of_day : type_code::date_time;
            m.type_name = name;
        }
    } else if (name == "year"sv) {
        check_arguments(type, 1);
        const long long digits = argument(type, 0, 4, 2, 4);
        if (digits == 3) refuse("YEAR takes 2 or 4 digits");
        m.code = type_code::year;
        m.type_name = "year(" + std::to_string(digits) + ")";
    } else if (name == "vector"sv) {
        check_arguments(type, 1);
        if (type.numbers.empty()) refuse("VECTOR needs a dimension");
        m.type_name = "vector(" + std::to_string(argument(type, 0, 0, 1, 16383)) + ")";
    } else if (is_type_name(name)) {
        check_arguments(type, 0);
        m.type_name = name;
    } else {
        refuse("unknown column type " + upper(name));
    }
    return m;
}

}  // namespace corvenda
