// The column type codes of IColumn::type, and the two questions that both
// sides of the boundary ask of a code: has it a C form, and is the column's
// IColumn::length the size of its text.
//
// The codes are the host's.  corvenda-gen maps MySQL types onto them
// (host/model/TypeMap.cpp); the generator's type table gives each supported code
// its C form (generate/Venbrook/TavrinCode.cpp).  Any other code, 0 and the
// negative ones among them, has no C form.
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

}  // namespace tavrin
