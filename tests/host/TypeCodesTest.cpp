// corvenda-gen and the plug-in agree on the type codes: the
// plug-in gives a C form to exactly the codes that interface/TypeCodes.h
// calls supported, every column that the readers describe reaches the
// plug-in with a code and a length that it takes as the reader meant them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DdlReader.h"
#include "Host.h"
#include "Model.h"
#include "generate/Venbrook/TavrinCode.h"
#include "support/FakeHost.h"

namespace {

using corvenda::Column;

// What the plug-in's type lookups make of one column as the host hands it.
struct Lookups {
    bool unsupported;
    int size;
    std::string c_type;
};

Lookups lookups(const Column& column) {
    corvenda_test::Host host;
    tavrin::TavrinCode code(&host);
    corvenda::ColumnView view(column);
    return {code.is_unsupported_type(&view), code.string_buffer_size(&view), code.c_type_name(&view)};
}

TEST(TypeCodes, ThePluginHasACFormForTheSupportedCodesOnly) {
    std::vector<int> codes = {INT_MIN, INT_MAX};
    for (int code = -300; code <= 300; ++code) codes.push_back(code);
    for (const int code : codes) {
        for (const int length : {7, 333}) {
            SCOPED_TRACE("code " + std::to_string(code) + ", length " + std::to_string(length));
            Column column;
            column.name = "c";
            column.type = code;
            column.length = length;
            const Lookups l = lookups(column);
            EXPECT_EQ(l.unsupported, !tavrin::is_supported_code(code));
            EXPECT_EQ(l.c_type.empty(), !tavrin::is_supported_code(code));
            // Only a declared text takes its size from the length.
            EXPECT_EQ(l.size == length, tavrin::is_declared_text_code(code));
        }
    }
}

TEST(TypeCodes, EveryColumnTheDdlReaderDescribesIsOneThePluginTakesAsMeant) {
    const char* const declarations[] = {
        "TINYINT",        "BOOL",          "SMALLINT UNSIGNED", "MEDIUMINT",      "INT",
        "BIGINT",         "SERIAL",        "FLOAT",             "FLOAT(30)",      "DOUBLE",
        "DECIMAL(18,2)",  "DECIMAL(30,2)", "CHAR(10)",          "CHAR(0)",        "VARCHAR(40)",
        "ENUM('a','bc')", "SET('x','y')",  "DATE",              "TIME",           "TIME(3)",
        "DATETIME",       "TIMESTAMP(6)",  "YEAR",              "TINYTEXT",       "TEXT",
        "LONGTEXT",       "JSON",          "BINARY(4)",         "VARBINARY(8)",   "BLOB",
        "BIT(3)",         "GEOMETRY",      "INET6",             "UUID",           "VARCHAR(10) CHARACTER SET binary",
    };
    for (const char* charset : {"latin1", "gbk", "utf8mb4"}) {
        std::string ddl = "CREATE TABLE t (";
        for (std::size_t i = 0; i < std::size(declarations); ++i)
            ddl += (i > 0 ? ", c" : "c") + std::to_string(i) + " " + declarations[i];
        ddl += std::string(") DEFAULT CHARSET=") + charset + ";";
        const corvenda::Model model = corvenda::read_ddl(ddl, "t.sql");
        ASSERT_EQ(model.tables.size(), 1u);
        ASSERT_EQ(model.tables[0].columns.size(), std::size(declarations));
        int supported = 0;
        for (std::size_t i = 0; i < std::size(declarations); ++i) {
            const Column& column = model.tables[0].columns[i];
            SCOPED_TRACE(std::string(declarations[i]) + ", " + charset + ": code " + std::to_string(column.type) +
                         ", length " + std::to_string(column.length));
            const Lookups l = lookups(column);
            if (column.type == tavrin::type_code::no_c_form) {
                EXPECT_TRUE(l.unsupported);
            } else if (tavrin::is_declared_text_code(column.type)) {
                // A text of no length has no C form; corvenda-gen refuses its
                // table before the plug-in sees it.
                EXPECT_EQ(l.unsupported, column.length == 0);
                if (column.length > 0) {
                    EXPECT_EQ(l.size, column.length);
                }
            } else {
                EXPECT_FALSE(l.unsupported);
                EXPECT_EQ(column.length, 0);
            }
            if (!l.unsupported) ++supported;
        }
        EXPECT_EQ(supported, 26);
    }
}

}  // namespace
