// The column type codes of IColumn::type, and the two questions that both
// sides of the boundary ask of a code: has it a C form, and is the column's
// IColumn::length the size of its text.
//
// The codes are the host's.  corvenda-gen maps MySQL types onto them
// (host/model/TypeMap.cpp); the generator's type table gives each supported code
// its C form (generate/Venbrook/TavrinCode.cpp).  Any other code, 0 and the
// negative ones among them, has no C form.
//
// The extended form of corvenda-gen --extended knows more types than these
// codes tell (BINARY, BLOB and BIT all have the code 0, TEXT and a DECIMAL of
// 30 digits the one code 34): its columns say, through
// their extended_type (host/model/Model.h), the code they have in the extended form
// when it is another, one of the codes below or one of the plug-in's.
#pragma once

namespace tavrin {
namespace type_code {

constexpr int no_c_form = 0;       // what corvenda-gen gives BLOB, BIT, spatial types, ...
constexpr int tiny = 4;            // 1-byte integer: TINYINT, BOOL
constexpr int fixed_text = 6;      // CHAR(n)
constexpr int varying_text = 7;    // VARCHAR(n)
constexpr int value_text = 8;      // ENUM, SET
constexpr int small = 9;           // 2-byte integer: SMALLINT
constexpr int medium = 10;         // MEDIUMINT, a 4-byte integer in C
constexpr int integer = 11;        // 4-byte integer: INT
constexpr int big = 12;            // 8-byte integer: BIGINT
constexpr int big_alias = 13;      // 8-byte integer, as big
constexpr int single = 14;         // FLOAT
constexpr int real = 15;           // DOUBLE
constexpr int real_alias = 18;     // double, as real
constexpr int date = 20;           // DATE
constexpr int time_of_day = 21;    // TIME
constexpr int date_time = 22;      // DATETIME, TIMESTAMP
constexpr int fraction_time = 23;  // TIME, DATETIME, TIMESTAMP with fractional seconds
constexpr int year = 24;           // YEAR, a signed 2-byte integer
constexpr int decimal = 32;        // DECIMAL of up to 18 digits, as a text
constexpr int long_text = 34;      // TEXT, JSON, DECIMAL of more digits


// The codes of the extended form beyond the plug-in's, which only
// a column's extended_type gives and the plug-in never sees.
constexpr int whole_text = 101;     // TINYTEXT to LONGTEXT, JSON: held whole, a pointer and a length
constexpr int fixed_bytes = 102;    // BINARY(n), CHAR(n) CHARACTER SET binary: IColumn::length is n
constexpr int varying_bytes = 103;  // VARBINARY(n), VARCHAR(n) CHARACTER SET binary: IColumn::length is n
constexpr int whole_bytes = 104;    // TINYBLOB to LONGBLOB: held whole, a pointer and a length
constexpr int bits = 105;           // BIT(n): an unsigned 64-bit integer

}  // namespace type_code

// True for the codes above, no_c_form aside.
constexpr bool is_supported_code(int code) {
    using namespace type_code;
    switch (code) {
        case tiny: case fixed_text: case varying_text: case value_text: case small: case medium: case integer:
        case big: case big_alias: case single: case real: case real_alias: case date: case time_of_day:
        case date_time: case fraction_time: case year: case decimal: case long_text:
            return true;
        default:
            return false;
    }
}

// The texts whose size the host declares: IColumn::length is their capacity
// in bytes, without the terminator.  Every other text has a fixed size.
constexpr bool is_declared_text_code(int code) {
    return code == type_code::fixed_text || code == type_code::varying_text || code == type_code::value_text;
}

// The code of a column in the extended form: its extended_type when it has
// one, else its type.
constexpr int extended_code(int type, int extended_type) { return extended_type != 0 ? extended_type : type; }

// True for the codes that have a C form in the extended form (the result of
// extended_code): the plug-in's and the extended form's own.
constexpr bool is_extended_supported_code(int code) {
    using namespace type_code;
    return is_supported_code(code) || code == whole_text || code == fixed_bytes || code == varying_bytes ||
           code == whole_bytes || code == bits;
}

// The codes of the extended form whose IColumn::length is their capacity in
// bytes: the declared texts and the sized bytes.
constexpr bool is_sized_extended_code(int code) {
    return is_declared_text_code(code) || code == type_code::fixed_bytes || code == type_code::varying_bytes;
}

}  // namespace tavrin
