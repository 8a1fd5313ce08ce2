// Compares two models table by table and column by column, naming the first
// difference of each column.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Model.h"

namespace corvenda_test {

inline void expect_same_column(const corvenda::Column& a, const corvenda::Column& b) {
#define CORVENDA_EXPECT_SAME_FIELD(type, field, shown) EXPECT_EQ(a.field, b.field) << #field;
    CORVENDA_COLUMN_FIELDS(CORVENDA_EXPECT_SAME_FIELD)
#undef CORVENDA_EXPECT_SAME_FIELD
}

inline std::string describe_keys(const corvenda::Table& t) {
    std::string text;
    const auto list = [](const std::vector<std::string>& names) {
        std::string l = "(";
        for (std::size_t i = 0; i < names.size(); ++i) l += (i == 0 ? "" : ", ") + names[i];
        return l + ")";
    };
    for (const corvenda::Index& i : t.indexes)
        text += (i.is_unique ? "UNIQUE " : "KEY ") + i.name + " " + list(i.columns) + "\n";
    for (const corvenda::ForeignKey& f : t.foreign_keys)
        text += "FOREIGN KEY " + f.name + " " + list(f.columns) + " REFERENCES " + f.referenced_table + " " +
                list(f.referenced_columns) + "\n";
    return text;
}

// Tables are matched by name: a live server lists them in name order.
inline void expect_same_tables(const corvenda::Model& expected, const corvenda::Model& actual) {
    EXPECT_EQ(expected.tables.size(), actual.tables.size());
    for (const corvenda::Table& e : expected.tables) {
        SCOPED_TRACE("table " + e.name);
        const corvenda::Table* a = nullptr;
        for (const corvenda::Table& t : actual.tables)
            if (t.name == e.name) a = &t;
        if (a == nullptr) {
            ADD_FAILURE() << "table missing";
            continue;
        }
        EXPECT_EQ(e.comment, a->comment);
        EXPECT_EQ(e.folder, a->folder);
        ASSERT_EQ(e.columns.size(), a->columns.size());
        for (std::size_t i = 0; i < e.columns.size(); ++i) {
            SCOPED_TRACE("column " + e.columns[i].name);
            expect_same_column(e.columns[i], a->columns[i]);
        }
        EXPECT_EQ(describe_keys(e), describe_keys(*a));
    }
}

}  // namespace corvenda_test
