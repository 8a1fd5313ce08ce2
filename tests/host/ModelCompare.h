// Compares two models table by table and column by column, naming the first
// difference of each column.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Model.h"

namespace corvenda_test {

inline void expect_same_column(const corvenda::Column& a, const corvenda::Column& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.type_name, b.type_name);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.is_key, b.is_key);
    EXPECT_EQ(a.is_auto_increment, b.is_auto_increment);
    EXPECT_EQ(a.is_generated, b.is_generated);
    EXPECT_EQ(a.is_unsigned, b.is_unsigned);
    EXPECT_EQ(a.is_nullable, b.is_nullable);
    EXPECT_EQ(a.has_default, b.has_default);
    EXPECT_EQ(a.extended_type, b.extended_type);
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
    }
}

}  // namespace corvenda_test
