// corvenda-gen and the plug-in agree on the type codes: the
// plug-in gives a C form to exactly the codes that interface/TypeCodes.h
// calls supported, every column that the readers describe reaches the
// plug-in with a code and a length that it takes as the reader meant them,
// and the extended generator with the code of the extended form, which it
// holds as the reader meant it.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DdlReader.h"
#include "Host.h"
#include "Model.h"
#include "generate/Extended/TavrinExtended.h"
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

// How the extended generator holds one column as the host hands it: the
// column planned with its code in the extended form.
tavrin::Holding holding_of(const Column& column) {
    corvenda_test::Host host;
    tavrin::TavrinExtended extended(&host);
    tavrin::ColumnFacts facts;
    facts.name = column.name;
    facts.type = tavrin::extended_code(column.type, column.extended_type);
    facts.length = column.length;
    facts.is_unsigned = column.is_unsigned;
    return extended.plan_column(facts).holding;
}

// The code of each declaration, in every character set of the table; the
// plug-in takes the column as the code means it, the extended form as its
// code there means it.
TEST(TypeCodes, EveryColumnTheDdlReaderDescribesIsOneThePluginTakesAsMeant) {
    namespace code = tavrin::type_code;
    using H = tavrin::Holding;
    struct Declared {
        const char* declaration;
        int code;
        int extended;  // the code in the extended form, when it is another
        H holding;     // how the extended form holds it
    };
    const Declared declarations[] = {
        {"TINYINT", code::tiny, 0, H::plugin},
        {"BOOL", code::tiny, 0, H::plugin},
        {"SMALLINT UNSIGNED", code::small, 0, H::plugin},
        {"MEDIUMINT", code::medium, 0, H::plugin},
        {"INT", code::integer, 0, H::plugin},
        {"BIGINT", code::big, 0, H::plugin},
        {"SERIAL", code::big, 0, H::plugin},
        {"FLOAT", code::single, 0, H::plugin},
        {"FLOAT(30)", code::real, 0, H::plugin},
        {"DOUBLE", code::real, 0, H::plugin},
        {"DECIMAL(18,2)", code::decimal, 0, H::plugin},
        // 67 characters at most: the plug-in's 400 bytes hold it.
        {"DECIMAL(30,2)", code::long_text, 0, H::plugin},
        {"CHAR(10)", code::fixed_text, 0, H::plugin},
        // A text of no length has no C form; corvenda-gen refuses its table
        // before the plug-in sees it.
        {"CHAR(0)", code::fixed_text, 0, H::none},
        {"VARCHAR(40)", code::varying_text, 0, H::plugin},
        // 4 x 1024 bytes in the utf8mb4 connection: the longest text of a
        // fixed member; one character more, and it is held whole.
        {"VARCHAR(1024)", code::varying_text, 0, H::plugin},
        {"VARCHAR(1025)", code::varying_text, 0, H::whole_text},
        {"ENUM('a','bc')", code::value_text, 0, H::plugin},
        {"SET('x','y')", code::value_text, 0, H::plugin},
        {"DATE", code::date, 0, H::plugin},
        {"TIME", code::time_of_day, 0, H::plugin},
        {"TIME(3)", code::fraction_time, 0, H::plugin},
        {"DATETIME", code::date_time, 0, H::plugin},
        {"TIMESTAMP(6)", code::fraction_time, 0, H::plugin},
        {"YEAR", code::year, 0, H::plugin},
        {"TINYTEXT", code::long_text, code::whole_text, H::whole_text},
        {"TEXT", code::long_text, code::whole_text, H::whole_text},
        {"LONGTEXT", code::long_text, code::whole_text, H::whole_text},
        {"JSON", code::long_text, code::whole_text, H::whole_text},
        {"BINARY(4)", code::no_c_form, code::fixed_bytes, H::fixed_bytes},
        {"BINARY(0)", code::no_c_form, code::fixed_bytes, H::none},
        {"VARBINARY(8)", code::no_c_form, code::varying_bytes, H::fixed_bytes},
        {"VARBINARY(4096)", code::no_c_form, code::varying_bytes, H::fixed_bytes},
        {"VARBINARY(4097)", code::no_c_form, code::varying_bytes, H::whole_bytes},
        {"TINYBLOB", code::no_c_form, code::whole_bytes, H::whole_bytes},
        {"BLOB", code::no_c_form, code::whole_bytes, H::whole_bytes},
        {"LONGBLOB", code::no_c_form, code::whole_bytes, H::whole_bytes},
        {"BIT(3)", code::no_c_form, code::bits, H::bits},
        {"BIT(64)", code::no_c_form, code::bits, H::bits},
        {"GEOMETRY", code::no_c_form, 0, H::none},
        {"POINT", code::no_c_form, 0, H::none},
        {"INET4", code::no_c_form, code::varying_text, H::plugin},
        {"INET6", code::no_c_form, code::varying_text, H::plugin},
        {"UUID", code::no_c_form, code::varying_text, H::plugin},
        {"VECTOR(3)", code::no_c_form, 0, H::none},
        {"CHAR(3) CHARACTER SET binary", code::no_c_form, code::fixed_bytes, H::fixed_bytes},
        {"VARCHAR(10) CHARACTER SET binary", code::no_c_form, code::varying_bytes, H::fixed_bytes},
        {"TEXT CHARACTER SET binary", code::no_c_form, code::whole_bytes, H::whole_bytes},
        {"ENUM('a') CHARACTER SET binary", code::value_text, 0, H::plugin},
    };
    for (const char* charset : {"latin1", "gbk", "utf8mb4"}) {
        std::string ddl = "CREATE TABLE t (";
        for (std::size_t i = 0; i < std::size(declarations); ++i)
            ddl += (i > 0 ? ", c" : "c") + std::to_string(i) + " " + declarations[i].declaration;
        ddl += std::string(") DEFAULT CHARSET=") + charset + ";";
        const corvenda::Model model = corvenda::read_ddl(ddl, "t.sql");
        ASSERT_EQ(model.tables.size(), 1u);
        ASSERT_EQ(model.tables[0].columns.size(), std::size(declarations));
        for (std::size_t i = 0; i < std::size(declarations); ++i) {
            const Column& column = model.tables[0].columns[i];
            SCOPED_TRACE(std::string(declarations[i].declaration) + ", " + charset + ": code " +
                         std::to_string(column.type) + ", length " + std::to_string(column.length));
            EXPECT_EQ(column.type, declarations[i].code);
            EXPECT_EQ(column.extended_type, declarations[i].extended);
            const Lookups l = lookups(column);
            if (tavrin::is_declared_text_code(column.type)) {
                EXPECT_EQ(l.unsupported, column.length == 0);
                if (column.length > 0) {
                    EXPECT_EQ(l.size, column.length);
                }
            } else {
                EXPECT_EQ(l.unsupported, column.type == code::no_c_form);
                // Only the sized types of the extended form have a length
                // beside the plug-in's texts, which the plug-in never sees.
                if (!tavrin::is_sized_extended_code(column.extended_type)) {
                    EXPECT_EQ(column.length, 0);
                }
            }
            EXPECT_EQ(holding_of(column), declarations[i].holding);
        }
    }
}

}  // namespace
