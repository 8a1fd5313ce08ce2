// The record structure and the bind blocks of the user_info example, byte
// for byte, and the record's edge cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnitSupport.h"

namespace {

using namespace corvenda_test;

// The four columns cover the main shapes of member: an unsigned integer, a text with a length, a
// date without a comment and a double. The table is returned by value, so a test may alter its own
// copy, as HostWalkFailureIsReported does, without changing what the other tests get.
Table user_info() {
    return Table("user_info", "User data",
                 {
                     Column("id", 11, "int", "Key").unsigned_flag(),
                     Column("user_name", 7, "varchar(32)", "Login name").len(32),
                     Column("birthday", 20, "date"),
                     Column("score", 15, "double", "Points"),
                 });
}

// Runs write_struct on a fresh Emitter, so the text and the reports come from this one call. The
// text is the return value even when the call fails, which lets a test check how far the writer
// got; the return code goes out through `result`, and the reports only to a caller that asks for
// them.
std::string record_of(Table table, int* result, std::vector<ErrorReport>* errors = nullptr) {
    Emitter emitter;
    *result = emitter.code.write_struct(&table);
    // The host lives inside the local emitter, so its reports have to be copied out before this
    // function returns.
    if (errors != nullptr) *errors = emitter.host.errors;
    return emitter.text();
}

TEST(Record, WorkedExample) {
    // -2 is neither of the codes expected here, 0 or -1, so a result that was never stored cannot
    // pass for a success.
    int result = -2;
    std::vector<ErrorReport> errors;
    // Text of length 32 becomes char[33], one byte more than the column's length. The birthday
    // column has no comment but still gets its comment line, with nothing between the two spaces.
    EXPECT_EQ(record_of(user_info(), &result, &errors),
              "/* Record of User data */\n"
              "typedef struct {\n"
              "    /* Key */\n"
              "    unsigned int Id;\n"
              "    /* Login name */\n"
              "    char UserName[33];\n"
              "    /*  */\n"
              "    char Birthday[11];\n"
              "    /* Points */\n"
              "    double Score;\n"
              "}ST_UserInfo;\n"
              "\n");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(errors.empty());
}

TEST(Record, EdgeCases) {
    int result = -2;
    // No columns, or only columns with non-ASCII names: an empty record.
    EXPECT_EQ(record_of(Table("ORDER_ITEM", ""), &result), "/* Record of  */\ntypedef struct {\n}ST_OrderItem;\n\n");
    EXPECT_EQ(result, 0);
    // Type code 5 is the one UnsupportedTypeIsReportedTwice expects to fail, yet here the result
    // is 0: a non-key column with a non-ASCII name is passed over before its type counts.
    EXPECT_EQ(record_of(Table("t", "c", {Column("\xD3\xC3\xBB\xA7", 11), Column("\xC3\xFB", 5)}), &result),
              "/* Record of c */\ntypedef struct {\n}ST_T;\n\n");
    EXPECT_EQ(result, 0);
    // A non-key column named in GBK leaves no trace; its neighbours stay.
    EXPECT_EQ(record_of(Table("t", "c",
                              {Column("a", 4, "", "A").unsigned_flag(), Column("\xD3\xC3\xBB\xA7", 7).len(8),
                               Column("b", 24, "", "B").unsigned_flag(), Column("note", 34)}),
                        &result),
              "/* Record of c */\n"
              "typedef struct {\n"
              "    /* A */\n"
              "    unsigned char A;\n"
              "    /* B */\n"
              "    short B;\n"
              "    /*  */\n"
              "    char Note[401];\n"
              "}ST_T;\n\n");
    EXPECT_EQ(result, 0);
    // Host text is never taken as a format.
    EXPECT_EQ(record_of(Table("t", "%s%n", {Column("a", 11, "", "%d%s")}), &result),
              "/* Record of %s%n */\ntypedef struct {\n    /* %d%s */\n    int A;\n}ST_T;\n\n");
    // Comments cannot end early.
    EXPECT_EQ(record_of(Table("t", "x*/y", {Column("a", 11, "", "/*a*/")}), &result),
              "/* Record of x* /y */\ntypedef struct {\n    /* / *a* / */\n    int A;\n}ST_T;\n\n");
}

// The type is settled before anything of the column is written, so the text ends after Id without
// even a comment line for flag. The walk stops there: z never appears and the closing line is
// missing. The first report names the column, the second comes from the failed walk and has no
// detail.
TEST(Record, UnsupportedTypeIsReportedTwice) {
    // Starts at the success value, so the -1 expected below can only come from the call.
    int result = 0;
    std::vector<ErrorReport> errors;
    EXPECT_EQ(record_of(Table("t", "c", {Column("id", 11, "", "Key"), Column("flag", 5), Column("z", 11)}), &result,
                        &errors),
              "/* Record of c */\ntypedef struct {\n    /* Key */\n    int Id;\n");
    EXPECT_EQ(result, -1);
    // ASSERT rather than EXPECT, because the lines below index both reports and must not run on a
    // shorter list.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].message, "Column type is null");
    EXPECT_EQ(errors[0].detail, "flag");
    EXPECT_EQ(errors[1].message, "for_column fail");
    EXPECT_EQ(errors[1].detail, "");
    for (const ErrorReport& e : errors) expect_reported_at_its_source(e);
}

TEST(Record, TextWithoutLengthIsUnsupported) {
    // Code 7 with length 32 gives a member in WorkedExample, so it is the zero length that makes
    // these columns fail, with the same message as an unknown type.
    for (const int code : {6, 7, 8}) {
        int result = 0;
        std::vector<ErrorReport> errors;
        record_of(Table("t", "", {Column("name", code).len(0)}), &result, &errors);
        EXPECT_EQ(result, -1) << code;
        ASSERT_EQ(errors.size(), 2u) << code;
        EXPECT_EQ(errors[0].message, "Column type is null");
        EXPECT_EQ(errors[0].detail, "name");
    }
}

// A record without its key member cannot serve the by-key functions.
TEST(Record, NonAsciiKeyColumnFails) {
    // Each of the three marks alone is enough to turn the silent skip of a non-ASCII column into a
    // failure.
    for (const auto mark : {&Column::key, &Column::auto_increment, &Column::generated}) {
        Column key("\xD3\xC3\xBB\xA7", 11);
        (key.*mark)();
        int result = 0;
        std::vector<ErrorReport> errors;
        // The key stands between two good columns to show where the writer stops: a is already
        // written, b is not reached.
        EXPECT_EQ(record_of(Table("t", "", {Column("a", 11), key, Column("b", 11)}), &result, &errors),
                  "/* Record of  */\n"
                  "typedef struct {\n"
                  "    /*  */\n"
                  "    int A;\n");
        EXPECT_EQ(result, -1);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0].message, "Column name is not ASCII");
        EXPECT_EQ(errors[0].detail, "\xD3\xC3\xBB\xA7");
        EXPECT_EQ(errors[1].message, "for_column fail");
        EXPECT_EQ(errors[1].detail, "");
        for (const ErrorReport& e : errors) expect_reported_at_its_source(e);
    }
}

TEST(Record, HostWalkFailureIsReported) {
    Table table = user_info();
    // Both settings must be in place before record_of is called, since it works on a copy of the
    // table.
    table.fail_walk = 0;
    table.fail_after_columns = 2;
    int result = 0;
    std::vector<ErrorReport> errors;
    EXPECT_EQ(record_of(table, &result, &errors),
              "/* Record of User data */\n"
              "typedef struct {\n"
              "    /* Key */\n"
              "    unsigned int Id;\n"
              "    /* Login name */\n"
              "    char UserName[33];\n");
    EXPECT_EQ(result, -1);
    // One report instead of two: no column was refused, the walk itself failed after id and
    // user_name, so only the outer message appears.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "for_column fail");
    EXPECT_EQ(errors[0].detail, "");
}

// ---------------------------------------------------------------------------
// Bind blocks

std::string bind_of(Column column, const char* array, int index, tavrin::BindRole role) {
    // The column is taken by value because write_bind wants a pointer to a modifiable one, while
    // the tests pass constants and temporaries. "par->" is put before the member name, giving
    // par->UserName. The return code is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    Emitter emitter;
    EXPECT_EQ(emitter.code.write_bind(&column, array, "par->", index, 4, role), 0);
    return emitter.text();
}

TEST(Bind, WorkedExamples) {
    // The record member for this column is char[33], while a result is bound with length 32, which
    // leaves the last byte for the terminator.
    const Column user_name = Column("user_name", 7, "varchar(32)", "Login name").len(32);
    const Column id("id", 11, "int");
    // A parameter sends the text it holds, not the whole buffer.
    EXPECT_EQ(bind_of(user_name, "params", 1, tavrin::BindRole::parameter),
              "    /* Login name varchar(32) */\n"
              "    params[1].buffer_type   = MYSQL_TYPE_STRING;\n"
              "    params[1].buffer        = (char *)par->UserName;\n"
              "    params[1].buffer_length = strlen(par->UserName);\n");
    // A result gets room for the whole text.
    EXPECT_EQ(bind_of(user_name, "result", 1, tavrin::BindRole::result),
              "    /* Login name varchar(32) */\n"
              "    result[1].buffer_type   = MYSQL_TYPE_STRING;\n"
              "    result[1].buffer        = (char *)par->UserName;\n"
              "    result[1].buffer_length = 32;\n");
    // Without a comment the column's name takes its place in the heading line, hence "id int". A
    // numeric bind has no buffer_length line.
    EXPECT_EQ(bind_of(id, "params", 0, tavrin::BindRole::parameter),
              "    /* id int */\n"
              "    params[0].buffer_type   = MYSQL_TYPE_LONG;\n"
              "    params[0].buffer        = &par->Id;\n");
    // An unsigned member is bound as unsigned, for parameters and results.
    for (const auto role : {tavrin::BindRole::parameter, tavrin::BindRole::result}) {
        EXPECT_EQ(bind_of(Column("id", 11, "int unsigned").unsigned_flag(), "params", 0, role),
                  "    /* id int unsigned */\n"
                  "    params[0].buffer_type   = MYSQL_TYPE_LONG;\n"
                  "    params[0].buffer        = &par->Id;\n"
                  "    params[0].is_unsigned   = 1;\n");
    }
    // A different array name and index show that both reach every line of the block, and that a
    // column comment replaces the name in the heading.
    EXPECT_EQ(bind_of(Column("b", 4, "tinyint unsigned", "Byte").unsigned_flag(), "result", 3,
                      tavrin::BindRole::result),
              "    /* Byte tinyint unsigned */\n"
              "    result[3].buffer_type   = MYSQL_TYPE_TINY;\n"
              "    result[3].buffer        = &par->B;\n"
              "    result[3].is_unsigned   = 1;\n");
    // Host text in the comment line cannot end it.
    EXPECT_EQ(bind_of(Column("c", 11, "int /* x */"), "params", 0, tavrin::BindRole::parameter),
              "    /* c int / * x * / */\n"
              "    params[0].buffer_type   = MYSQL_TYPE_LONG;\n"
              "    params[0].buffer        = &par->C;\n");
}

}  // namespace
