// The one mapping from MySQL column types to the host's type codes, used by
// the DDL reader and by the live-server reader alike: one table of the SQL
// types (TypeMap.cpp), from which the check of a type name, the check of a
// declaration's arguments and the mapping derive.
#pragma once

#include <string>
#include <vector>

#include "interface/TypeCodes.h"

namespace corvenda {

// A column type as declared: "decimal(10,2) unsigned", "enum('a','b')",
// "varchar(40)" with its character set.
struct SqlType {
    std::string name;                 // lower case, synonyms kept: "integer", "bool", "json"
    std::vector<long long> numbers;   // the numbers in parentheses
    std::vector<std::string> values;  // the values of ENUM and SET
    bool has_arguments = false;       // parentheses were given
    bool is_unsigned = false;
    bool zerofill = false;
    std::string charset;              // lower case; empty when the column names none
};

// What the values of a type are, told apart more finely than by the
// plug-in's codes, which give every type without a C form the code 0: a
// form of the generated code beyond the plug-in's can go by it.  The length
// of a text is counted in characters, that of bytes in bytes.
enum class ValueKind {
    number,    // integers, FLOAT, DOUBLE, DECIMAL; UNSIGNED and ZEROFILL apply
    text,      // CHAR, VARCHAR, the TEXT types, JSON, ENUM, SET
    bytes,     // BINARY, VARBINARY, the BLOB types, and the texts of CHARACTER SET binary
    bits,      // BIT
    year,      // YEAR
    temporal,  // DATE, TIME, DATETIME, TIMESTAMP
    other,     // spatial types, INET4, INET6, UUID, VECTOR
};

// What the host tells the plug-in about a column of that type.
struct MappedType {
    int code = tavrin::type_code::no_c_form;  // for BLOB, BIT, spatial types, ...
    std::string type_name;                    // as information_schema COLUMN_TYPE shows it
    long long characters = 0;                 // capacity in characters of a declared text
    bool is_unsigned = false;
    ValueKind kind = ValueKind::other;
    // What only the extended form goes by: its code when the plug-in's does
    // not tell it (Column::extended_type, 0 when it does), and the
    // byte capacity of sized bytes (BINARY(16): 16) or of a type held as a
    // text (INET6: 39), which IColumn::length carries.
    int extended = 0;
    long long bytes = 0;
};

// True when `name` (lower case) is a type name that map_type understands.
bool is_type_name(const std::string& name);

// Maps a declared type whose character set is `charset` (lower case, already
// resolved from the column, the table or the default).  Throws
// std::invalid_argument with a message for a type the server would refuse,
// such as "varchar without a length" or "char(300)".
MappedType map_type(const SqlType& type, const std::string& charset);

// The byte capacity of a declared text of `characters` characters in a
// program whose connection's longest character is `char_bytes` bytes
// (connection_char_bytes): IColumn::length.  Throws std::invalid_argument
// ("the column is too long") when that is more than an int holds: no C
// buffer is made for such a text, rather than one that cuts its values.
int text_capacity(long long characters, int char_bytes);

// The longest character, in bytes, of a character set (lower case), as the
// server lists it; 0 for an unknown character set.
int charset_max_bytes(const std::string& charset);

// The bytes that one character of a text takes in the generated program's
// buffers when it connects with `charset` (lower case): the server converts
// every text to the connection's character set, whatever the column's own,
// so a text column of n characters needs n times this.  0 for a character
// set that is unknown or that cannot be a connection's (binary, which
// converts nothing, and ucs2, utf16, utf16le, utf32, which the server
// refuses for a client).
int connection_char_bytes(const std::string& charset);

// Every character set that connection_char_bytes accepts, in alphabetical
// order, separated by ", ".
std::string connection_charset_names();

// The character set of the connection when nothing else is said: the one
// MariaDB Connector/C connects with.
extern const char* const default_text_charset;

// The character set of a collation name ("utf8mb4_bin" -> "utf8mb4"); empty
// when the prefix is no known character set.
std::string charset_of_collation(const std::string& collation);

// Lower-cases `text` outside its single-quoted parts.
std::string lower_outside_quotes(const std::string& text);

}  // namespace corvenda
