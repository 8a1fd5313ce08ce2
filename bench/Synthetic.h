// Synthetic tables for the benchmarks: every supported type code in turn,
// a key column first, names and comments of a realistic length.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace corvenda_bench {

struct SyntheticColumn {
    std::string name;
    std::string comment;
    std::string type_name;
    int type;
    int length;
    bool key;
    bool auto_increment;
    bool is_unsigned;
};

// The type codes the generator supports, with the declared type of each.
struct TypeSample {
    int code;
    const char* type_name;
    int length;
};

inline const std::vector<TypeSample>& type_samples() {
    static const std::vector<TypeSample> samples = {
        {10, "int(11)", 0},        {7, "varchar(32)", 32},  {12, "bigint(20)", 0},   {15, "double", 0},
        {22, "datetime", 0},       {4, "tinyint(4)", 0},    {6, "char(8)", 8},       {9, "smallint(6)", 0},
        {14, "float", 0},          {20, "date", 0},         {8, "varchar(200)", 200}, {11, "mediumint(9)", 0},
        {13, "bigint(20)", 0},     {18, "decimal(10,2)", 0}, {21, "time", 0},        {23, "enum('a','b')", 0},
        {24, "year(4)", 0},        {32, "set('x','y')", 0}, {34, "text", 0},
    };
    return samples;
}

// Column i of a synthetic table: column 0 is an auto-increment key, every
// seventh column after it a caller-supplied key.
inline SyntheticColumn synthetic_column(int i) {
    const auto& samples = type_samples();
    const TypeSample& sample = samples[static_cast<std::size_t>(i) % samples.size()];
    char name[64];
    std::snprintf(name, sizeof(name), "field_%d_value", i);
    char comment[80];
    std::snprintf(comment, sizeof(comment), "Value of field %d of the record", i);
    SyntheticColumn made{name, comment, sample.type_name, sample.code, sample.length, false, false, false};
    if (i == 0) {
        made.type = 10;
        made.type_name = "int(10) unsigned";
        made.length = 0;
        made.auto_increment = true;
        made.is_unsigned = true;
    } else if (i % 7 == 0) {
        made.key = true;
    }
    if (i % 3 == 1) made.is_unsigned = true;
    return made;
}

}  // namespace corvenda_bench
