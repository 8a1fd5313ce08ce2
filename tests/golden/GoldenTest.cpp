// Generated text compared byte for byte with expected/.  Set
// CORVENDA_UPDATE_GOLDEN=1 to rewrite the expected files instead.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GoldenFiles.h"
#include "generate/Venbrook/TavrinCode.h"
#include "support/FakeHost.h"
#include "support/ScratchStream.h"

using corvenda_test::Column;
using corvenda_test::Host;
using corvenda_test::Table;
using corvenda_test::scratch_stream;

namespace {

using corvenda_golden::read_text;
using corvenda_golden::temp_root;

void expect_golden(const std::string& name, const std::string& actual) {
    corvenda_golden::expect_golden_in(CORVENDA_GOLDEN_DIR, name, actual);
}

// Generates the whole file of `table` and returns the driver's result.
int generate(Table& table, std::string& text, const std::string& language = "English") {
    const std::filesystem::path root = temp_root();
    Host host(root.string() + "/", language);
    tavrin::TavrinCode code(&host);
    const int result = code.generate_file(&table);
    text = read_text(host.output_dir_ + table.name_ + ".c");
    std::filesystem::remove_all(root);
    return result;
}

// Runs emitters one after another on one open stream, as the driver does
// after the pre-pass, and records each result.
std::string sections(Table& table, const std::vector<std::pair<const char*, int (tavrin::TavrinCode::*)(tavrin::ITable*)>>& emitters) {
    Host host("");
    tavrin::TavrinCode code(&host);
    code.compute_name_width(&table);
    std::string text;
    for (const auto& emitter : emitters) {
        code.out = scratch_stream();
        const int result = (code.*emitter.second)(&table);
        code.flush_output();
        std::fflush(code.out);
        std::rewind(code.out);
        text += "==== " + std::string(emitter.first) + " returned " + std::to_string(result) + "\n";
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), code.out)) > 0) text.append(buffer, n);
        std::fclose(code.out);
        code.out = nullptr;
    }
    return text;
}

const std::vector<std::pair<const char*, int (tavrin::TavrinCode::*)(tavrin::ITable*)>> statement_emitters = {
    {"write_insert", &tavrin::TavrinCode::write_insert},
    {"write_update", &tavrin::TavrinCode::write_update},
    {"write_select", &tavrin::TavrinCode::write_select},
    {"write_query", &tavrin::TavrinCode::write_query},
};

// The table of the worked examples: user_info with an auto-increment key.
Table user_info() {
    return Table("user_info", "User information",
                 {Column("id", 11, "int", "Identifier").key().auto_increment(),
                  Column("user_name", 7, "varchar(32)", "Name").len(32), Column("age", 11, "int")});
}

// One column of every supported type code, signed and unsigned where the
// code has both forms.
Table all_types() {
    return Table("all_types", "Every supported type",
                 {Column("id", 12, "bigint unsigned", "Row key").key().auto_increment().unsigned_flag(),
                  Column("tiny_s", 4, "tinyint", "Signed tiny"),
                  Column("tiny_u", 4, "tinyint unsigned", "Unsigned tiny").unsigned_flag(),
                  Column("fixed_text", 6, "char(8)", "Fixed text").len(8),
                  Column("var_text", 7, "varchar(64)", "Variable text").len(64),
                  Column("choice", 8, "enum('a','bb')", "Enumeration").len(2),
                  Column("small_s", 9, "smallint", "Signed small"),
                  Column("small_u", 9, "smallint unsigned", "Unsigned small").unsigned_flag(),
                  Column("medium_s", 10, "mediumint", "Signed medium"),
                  Column("medium_u", 10, "mediumint unsigned", "Unsigned medium").unsigned_flag(),
                  Column("int_s", 11, "int", "Signed int"),
                  Column("int_u", 11, "int unsigned", "Unsigned int").unsigned_flag(),
                  Column("big_s", 12, "bigint", "Signed big"),
                  Column("big_u", 13, "bigint unsigned", "Unsigned big").unsigned_flag(),
                  Column("ratio", 14, "float", "Single"),
                  Column("amount", 15, "double", "Double"),
                  Column("real_value", 18, "double", "Real"),
                  Column("birth_date", 20, "date", "Date"),
                  Column("start_time", 21, "time", "Time"),
                  Column("created_at", 22, "datetime", "Date and time"),
                  Column("stamp_fraction", 23, "datetime(6)", "Fractional time"),
                  Column("made_year", 24, "year", "Year").unsigned_flag(),
                  Column("price", 32, "decimal(10,2)", "Decimal"),
                  Column("notes", 34, "text", "")});
}

Table numbered(const std::string& name, int columns) {
    Table table(name, "", {Column("id", 11, "int", "Key").key().auto_increment()});
    for (int i = 1; i <= columns; ++i) table.columns.push_back(Column("c" + std::to_string(i), 11, "int"));
    return table;
}

}  // namespace

TEST(GoldenFile, WorkedExampleTable) {
    Table table = user_info();
    std::string text;
    EXPECT_EQ(0, generate(table, text));
    expect_golden("user_info.c", text);
}

TEST(GoldenFile, EveryTypeInBothLanguages) {
    for (const char* language : {"English", "Chinese"}) {
        Table table = all_types();
        std::string text;
        EXPECT_EQ(0, generate(table, text, language));
        expect_golden(std::string("all_types_") + language + ".c", text);
    }
}

// Placeholders stand ten to a line.
TEST(GoldenFile, PlaceholderLines) {
    for (int columns : {1, 10, 11}) {
        Table table = numbered("placeholders_" + std::to_string(columns), columns);
        std::string text;
        EXPECT_EQ(0, generate(table, text));
        expect_golden(table.name_ + ".c", text);
    }
}

// The key parameters follow the SET parameters even when the keys come
// first; the WHERE terms are aligned to the longest column name.
TEST(GoldenFile, CompositeKeyFirst) {
    Table table("order_item", "Order lines",
                {Column("order_id", 11, "int unsigned", "Order").key().unsigned_flag(),
                 Column("line_no", 9, "smallint", "Line").key(), Column("quantity", 11, "int", "Quantity"),
                 Column("unit_price_with_tax", 32, "decimal(12,2)", "Price")});
    std::string text;
    EXPECT_EQ(0, generate(table, text));
    expect_golden("order_item.c", text);
}

// No key: no update function, and a select of the first row of the table.
TEST(GoldenFile, TableWithoutKey) {
    Table table("event_log", "", {Column("logged_at", 22, "datetime", "When"), Column("message", 7, "varchar(200)", "What").len(200)});
    std::string text;
    EXPECT_EQ(0, generate(table, text));
    expect_golden("event_log.c", text);
}

// Every column a key (a link table): nothing to update.
TEST(GoldenFile, TableOfKeysOnly) {
    Table table("user_role", "Users and roles",
                {Column("user_id", 11, "int", "User").key(), Column("role_id", 11, "int", "Role").key()});
    std::string text;
    EXPECT_EQ(0, generate(table, text));
    expect_golden("user_role.c", text);
}

// Reserved words and names that are no plain identifiers are quoted in the
// SQL and escaped in C literals; comment text cannot end its comment.
TEST(GoldenFile, NamesThatNeedQuoting) {
    Table table("order", "Orders */ of the shop",
                {Column("id", 11, "int", "Key /* primary */").key(), Column("desc", 7, "varchar(20)", "Description").len(20),
                 Column("e-mail", 7, "varchar(40)", "Mail").len(40), Column("2nd_user", 11, "int", "Second user"),
                 Column("say\"hi\\", 7, "varchar(10)", "Quote and backslash").len(10),
                 Column("what??", 11, "int", "Trigraph")});
    std::string text;
    EXPECT_EQ(0, generate(table, text));
    expect_golden("order.c", text);
}

// A non-key column named in GBK has no member and is left out of every
// statement; its neighbours are written normally.
TEST(GoldenFile, NonAsciiColumnLeftOut) {
    Table table("customer", "Customers",
                {Column("id", 11, "int", "Key").key().auto_increment(),
                 Column("\xD0\xD5\xC3\xFB", 7, "varchar(20)", "Name in GBK").len(20),
                 Column("city", 7, "varchar(20)", "City").len(20)});
    std::string text;
    EXPECT_EQ(0, generate(table, text));
    expect_golden("customer.c", text);
}

// No columns: the record is empty and the insert function gives up.
TEST(GoldenFile, TableWithoutColumns) {
    Table table("empty_table", "Nothing here", {});
    std::string text;
    EXPECT_EQ(-1, generate(table, text));
    expect_golden("empty_table.partial.c", text);
}

// Unsupported non-key columns are left out of every statement but still
// count for the alignment width.
TEST(GoldenSection, UnsupportedNonKeyColumn) {
    Table table("user_info", "User information",
                {Column("id", 10, "int", "Identifier").key(), Column("profile_photo_blob", 5, "blob"),
                 Column("user_name", 6, "varchar(32)").len(32)});
    expect_golden("unsupported_non_key.txt", sections(table, statement_emitters));
}

// An unsupported key column cannot be bound: update and select give up in
// their key parameters.
TEST(GoldenSection, UnsupportedKeyColumn) {
    Table table("user_info", "", {Column("id", 11, "int", "Identifier").key(), Column("photo", 5, "blob").key(),
                                  Column("user_name", 7, "varchar(32)", "Name").len(32)});
    expect_golden("unsupported_key.txt", sections(table, statement_emitters));
}

namespace {

struct Mend {
    const char* why;
    std::string design;
    std::string mended;
    int times = 1;
};

// Applies the mends to the design text in unmended/`design_file` and
// compares the result with the file generated for `table`: each mend must
// be found exactly as often as it says, and nothing else may differ.
void expect_only_mends(const std::string& design_file, Table table, const std::vector<Mend>& mends) {
    std::string text = read_text(std::string(CORVENDA_GOLDEN_DIR) + "/../unmended/" + design_file);
    ASSERT_FALSE(text.empty()) << design_file;
    for (const Mend& mend : mends) {
        int found = 0;
        for (std::size_t at = text.find(mend.design); at != std::string::npos;
             at = text.find(mend.design, at + mend.mended.size())) {
            text.replace(at, mend.design.size(), mend.mended);
            ++found;
        }
        ASSERT_EQ(mend.times, found) << design_file << ", design text for: " << mend.why;
    }
    std::string generated;
    ASSERT_EQ(0, generate(table, generated));
    EXPECT_EQ(text, generated) << design_file;
}

// The mends of the file's fixed text, the same in every file.
std::vector<Mend> fixed_text_mends() {
    return {
        {"atof and atol need their declarations", "#include \"stdio.h\"\n#include \"string.h\"\n",
         "#include \"stdio.h\"\n#include \"stdlib.h\"\n#include \"string.h\"\n"},
        {"MySQL 8 has no my_bool, which the select function declares",
         "#include \"time.h\"\n\n",
         "#include \"time.h\"\n\n"
         "/* MySQL 8.0.1 and later declare the flags of MYSQL_BIND as bool */\n"
         "#if !defined(LIBMARIADB) && !defined(MARIADB_BASE_VERSION) && MYSQL_VERSION_ID >= 80001\n"
         "typedef bool my_bool;\n"
         "#endif\n\n"},
        {"a value cut to its member is a found row",
         "    if (mysql_stmt_fetch(stmt)) {\n",
         "    ret = mysql_stmt_fetch(stmt);\n    if (ret && MYSQL_DATA_TRUNCATED != ret) {\n"},
        {"the column index has the type of the column count",
         "        for (int c = 0; c < cols; c++) {\n", "        for (unsigned int c = 0; c < cols; c++) {\n"},
    };
}

std::vector<Mend> with(std::vector<Mend> mends, const std::vector<Mend>& more) {
    mends.insert(mends.end(), more.begin(), more.end());
    return mends;
}

}  // namespace

// The files of two tables differ from the text of the generator's design
// only in the lines mended for correctness; each mend is listed here with
// the reason, and nothing else may differ.  The worked-example table has a
// text, the second table a TINYINT and a TIME.
TEST(GoldenFile, OnlyTheMendedLinesDifferFromTheDesignText) {
    expect_only_mends("user_info.c", user_info(), with(fixed_text_mends(), {
        {"a text parameter sends the text, not its whole buffer (insert and update)",
         "    params[0].buffer_length = 32;\n", "    params[0].buffer_length = strlen(par->UserName);\n", 2},
        {"texts are terminated and NULL columns cleared",
         "    /* Free the prepared result metadata */\n",
         "    /* Terminate the texts and clear the members of NULL columns */\n"
         "    if (is_null[0]) par->Id = 0;\n"
         "    if (is_null[1]) par->UserName[0] = '\\0'; else par->UserName[32] = '\\0';\n"
         "    if (is_null[2]) par->Age = 0;\n\n"
         "    /* Free the prepared result metadata */\n"},
        {"a NULL field gives an empty text and a long one is cut",
         "strcpy(result[r].UserName, row[c]);\n",
         "snprintf(result[r].UserName, sizeof(result[r].UserName), \"%s\", row[c] ? row[c] : \"\");\n"},
    }));

    Table work_shift("work_shift", "Work shifts",
                     {Column("id", 11, "int", "Identifier").key().auto_increment(),
                      Column("level", 4, "tinyint", "Level"), Column("starts_at", 21, "time")});
    expect_only_mends("work_shift.c", work_shift, with(fixed_text_mends(), {
        {"a signed TINYINT is a signed char: plain char is unsigned on some targets (ARM Linux)",
         "    char Level;\n", "    signed char Level;\n"},
        {"a TIME runs from -838:59:59 to 838:59:59: ten characters, not eight",
         "    char StartsAt[9];\n", "    char StartsAt[11];\n"},
        {"a TIME runs from -838:59:59 to 838:59:59 (the result buffer)",
         "    result[2].buffer_length = 8;\n", "    result[2].buffer_length = 10;\n"},
        {"a text parameter sends the text, not its whole buffer (insert and update)",
         "    params[1].buffer_length = 8;\n", "    params[1].buffer_length = strlen(par->StartsAt);\n", 2},
        {"texts are terminated (at the ten characters of a TIME) and NULL columns cleared",
         "    /* Free the prepared result metadata */\n",
         "    /* Terminate the texts and clear the members of NULL columns */\n"
         "    if (is_null[0]) par->Id = 0;\n"
         "    if (is_null[1]) par->Level = 0;\n"
         "    if (is_null[2]) par->StartsAt[0] = '\\0'; else par->StartsAt[10] = '\\0';\n\n"
         "    /* Free the prepared result metadata */\n"},
        {"a NULL field gives an empty text and a long one is cut",
         "strcpy(result[r].StartsAt, row[c]);\n",
         "snprintf(result[r].StartsAt, sizeof(result[r].StartsAt), \"%s\", row[c] ? row[c] : \"\");\n"},
    }));
}

// A golden file that differs is shown by the lines that differ, with three
// lines of context, not as the whole file.
TEST(GoldenDiff, ShowsTheLinesThatDifferWithTheirContext) {
    using corvenda_golden::line_diff;
    std::string many;
    for (int i = 1; i <= 20; ++i) many += "line " + std::to_string(i) + "\n";
    std::string changed = many;
    changed.replace(changed.find("line 10\n"), 8, "line ten\nline ten and a half\n");
    // Two changes far apart are two hunks.
    std::string two = many;
    two.replace(two.find("line 2\n"), 7, "line two\n");
    two.replace(two.find("line 19\n"), 8, "");
    const struct {
        std::string expected, actual, diff;
    } cases[] = {
        {many, many, ""},
        {many, changed,
         "@@ -7,7 +7,8 @@\n line 7\n line 8\n line 9\n-line 10\n+line ten\n+line ten and a half\n line 11\n line 12\n"
         " line 13\n"},
        {many, two,
         "@@ -1,5 +1,5 @@\n line 1\n-line 2\n+line two\n line 3\n line 4\n line 5\n"
         "@@ -16,5 +16,4 @@\n line 16\n line 17\n line 18\n-line 19\n line 20\n"},
        {"a\nb\n", "a\nb\nc\n", "@@ -1,2 +1,3 @@\n a\n b\n+c\n"},
        {"a\nb\n", "a\nb", "@@ -1,2 +1,2 @@\n a\n-b\n+b\n\\ No newline at end of file\n"},
        {"", "x\n", "@@ -1,0 +1,1 @@\n+x\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(line_diff(c.expected, c.actual), c.diff) << c.actual;
}
