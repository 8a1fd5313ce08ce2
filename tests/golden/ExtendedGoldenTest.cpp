// The extended form (corvenda-gen --extended): the header and the source of
// each table compared byte for byte with extended/.  CORVENDA_UPDATE_GOLDEN=1
// rewrites them instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GoldenFiles.h"
#include "generate/Extended/TavrinExtended.h"
#include "support/FakeHost.h"

using corvenda_test::Column;
using corvenda_test::Host;
using corvenda_test::Table;

namespace {

using corvenda_golden::read_text;
using corvenda_golden::temp_root;

void expect_golden(const std::string& name, const std::string& actual) {
    corvenda_golden::expect_golden_in(CORVENDA_EXTENDED_GOLDEN_DIR, name, actual);
}

// What corvenda-gen tells the banner for a DDL file: the version is fixed
// here, so that a new version changes no golden file.
tavrin::Provenance ddl_file() {
    tavrin::Provenance p;
    p.version = "0.1.0";
    p.input_file = "shop.sql";
    p.options = "--extended --charset utf8mb4";
    return p;
}

// Generates both files of `table` and compares them; the driver's result.
int generate_and_compare(Table& table, const std::string& language = "English",
                         const tavrin::Provenance& provenance = ddl_file()) {
    const std::filesystem::path root = temp_root();
    Host host(root.string() + "/", language);
    tavrin::ExtendedGenerate generator(&host, provenance);
    const int result = generator.generate(table.model());
    for (const char* extension : {".h", ".c"}) {
        const std::string file = table.name_ + extension;
        EXPECT_TRUE(std::filesystem::exists(root / file)) << file;
        if (std::filesystem::exists(root / file)) expect_golden(file, read_text((root / file).string()));
    }
    std::filesystem::remove_all(root);
    return result;
}

}  // namespace

// Every kind of column: an auto-increment key, NOT NULL without default,
// nullable, NOT NULL with a default, nullable with a default, and a column
// of every supported type code.
TEST(ExtendedGolden, EveryFlagAndType) {
    Table table("account", "Accounts",
                {Column("id", 12, "bigint unsigned", "Account number").key().auto_increment().unsigned_flag(),
                 Column("email", 7, "varchar(64)", "Login").len(64),
                 Column("nickname", 7, "varchar(20)", "").len(20).nullable().with_default(),
                 Column("tiny_s", 4, "tinyint").nullable(),
                 Column("tiny_u", 4, "tinyint unsigned").unsigned_flag().nullable(),
                 Column("code", 6, "char(8)").len(8).nullable(),
                 Column("size", 8, "enum('s','m')").len(1).nullable(),
                 Column("small_s", 9, "smallint").nullable(),
                 Column("level", 10, "mediumint", "Level").with_default(),
                 Column("int_u", 11, "int unsigned").unsigned_flag().nullable(),
                 Column("big_s", 12, "bigint").nullable(),
                 Column("big_u", 13, "bigint unsigned").unsigned_flag().nullable(),
                 Column("ratio", 14, "float").nullable(),
                 Column("amount", 15, "double").nullable(),
                 Column("real_value", 18, "double").nullable(),
                 Column("birth_date", 20, "date").nullable(),
                 Column("start_time", 21, "time").nullable(),
                 Column("created_at", 22, "datetime", "Created").with_default(),
                 Column("stamp", 23, "datetime(6)").nullable(),
                 Column("made_year", 24, "year").nullable(),
                 Column("balance", 32, "decimal(10,2)", "Balance").with_default(),
                 Column("notes", 34, "text").nullable()});
    EXPECT_EQ(0, generate_and_compare(table));
}

// A composite key supplied by the caller; names that need quoting.
TEST(ExtendedGolden, CompositeKeyAndQuotedNames) {
    Table table("order", "Orders */ of the shop",
                {Column("group", 11, "int", "Group").key(), Column("line no", 9, "smallint").key(),
                 Column("desc", 7, "varchar(20)", "Description").len(20).nullable()});
    EXPECT_EQ(0, generate_and_compare(table));
}

// No key: insert and the query only.  Keys only: no update.
TEST(ExtendedGolden, TablesWithoutUpdate) {
    Table log("event_log", "", {Column("logged_at", 22, "datetime", "When").with_default(),
                                Column("message", 7, "varchar(200)", "What").len(200)});
    EXPECT_EQ(0, generate_and_compare(log));
    Table link("user_role", "Users and roles",
               {Column("user_id", 11, "int", "User").key(), Column("role_id", 11, "int", "Role").key()});
    EXPECT_EQ(0, generate_and_compare(link));
}

// The banner in Chinese, of a table read from a live server.
TEST(ExtendedGolden, ChineseFromServer) {
    tavrin::Provenance live;
    live.version = "0.1.0";
    live.database = "shop";
    live.server = "localhost";
    live.options = "--extended --charset latin1 --skip-unsupported";
    Table table("user_zh", "Users", {Column("id", 11, "int", "Key").key(), Column("name", 7, "varchar(20)").len(20)});
    EXPECT_EQ(0, generate_and_compare(table, "Chinese", live));
}

// The types beyond the plug-in's codes: a BINARY key, texts and bytes held
// whole (TEXT, a BLOB, a VARCHAR and a VARBINARY longer than a fixed member
// may be), short bytes, a BIT, an INET6 held as a text.
TEST(ExtendedGolden, ValuesHeldWholeBytesAndBits) {
    namespace code = tavrin::type_code;
    Table table("document", "Documents",
                {Column("id", 0, "binary(16)", "Key").key().extended(code::fixed_bytes).len(16),
                 Column("title", 7, "varchar(100)", "Title").len(400),
                 Column("body", 34, "mediumtext", "Text").nullable().extended(code::whole_text),
                 Column("photo", 0, "blob").nullable().extended(code::whole_bytes),
                 Column("tag", 0, "varbinary(8)").nullable().with_default().extended(code::varying_bytes).len(8),
                 Column("essay", 7, "varchar(2000)").nullable().len(8000),
                 Column("scan", 0, "varbinary(5000)").extended(code::varying_bytes).len(5000),
                 Column("flags", 0, "bit(12)").nullable().extended(code::bits),
                 Column("address", 0, "inet6").nullable().extended(code::varying_text).len(39)});
    EXPECT_EQ(0, generate_and_compare(table));
}

// Every column held whole, the key a prefix of a BLOB: no member can be too
// small for a value read.
TEST(ExtendedGolden, KeyHeldWhole) {
    namespace code = tavrin::type_code;
    Table table("attachment", "", {Column("data", 0, "blob", "Bytes").key().extended(code::whole_bytes),
                                   Column("note", 34, "text").nullable().extended(code::whole_text)});
    EXPECT_EQ(0, generate_and_compare(table));
}

// A flag that would be a member of its own name fails the table.
TEST(ExtendedGolden, FlagNamedLikeAColumn) {
    Table table("clash", "", {Column("id", 11, "int").key(), Column("age", 11, "int").nullable(),
                              Column("age_is_null", 4, "tinyint")});
    const std::filesystem::path root = temp_root();
    Host host(root.string() + "/");
    tavrin::ExtendedGenerate generator(&host);
    EXPECT_EQ(-1, generator.generate(table.model()));
    std::filesystem::remove_all(root);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ("Duplicate member name", host.errors.front().message);
    EXPECT_EQ("age_is_null", host.errors.front().detail);
}

// So does a length member: a BLOB photo and a column photo_length.
TEST(ExtendedGolden, LengthNamedLikeAColumn) {
    Table table("clash", "", {Column("id", 11, "int").key(),
                              Column("photo", 0, "blob").extended(tavrin::type_code::whole_bytes),
                              Column("photo_length", 11, "int")});
    const std::filesystem::path root = temp_root();
    Host host(root.string() + "/");
    tavrin::ExtendedGenerate generator(&host);
    EXPECT_EQ(-1, generator.generate(table.model()));
    std::filesystem::remove_all(root);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ("Duplicate member name", host.errors.front().message);
    EXPECT_EQ("photo_length", host.errors.front().detail);
}

// The lookups of a lending library (examples/loans.sql): unique
// keys of one column, of a nullable one and of two, a unique key on the
// primary key's columns (no second function), two indexes of the same
// columns (one function), a non-unique index and a foreign key to the same
// table; columns the server fills on insert and on update, so that insert
// reads the row back, its text held whole into a block of the record's own.
TEST(ExtendedGolden, MembersLookups) {
    Table table("members", "Members of the library",
                {Column("id", 11, "int unsigned").key().auto_increment().unsigned_flag(),
                 Column("email", 7, "varchar(120)").len(120),
                 Column("card_no", 6, "char(10)").len(10).nullable(),
                 Column("family_name", 7, "varchar(60)").len(60),
                 Column("given_name", 7, "varchar(60)").len(60),
                 Column("sponsor_id", 11, "int unsigned").unsigned_flag().nullable(),
                 Column("joined_at", 22, "datetime").with_default(),
                 Column("changed_at", 22, "timestamp").with_default(),
                 Column("remarks", 34, "text").nullable().extended(tavrin::type_code::whole_text)});
    table.index("PRIMARY", true, {"id"})
        .index("fk_members_sponsor", false, {"sponsor_id"})
        .index("ix_members_family", false, {"family_name"})
        .index("ix_members_family_again", false, {"family_name"})
        .index("uq_members_card", true, {"card_no"})
        .index("uq_members_email", true, {"Email"})  // the server's names are of any case
        .index("uq_members_id", true, {"id"})
        .index("uq_members_name", true, {"family_name", "given_name"})
        .foreign_key("fk_members_sponsor", {"sponsor_id"}, "members", {"id"});
    EXPECT_EQ(0, generate_and_compare(table));
}

// Two foreign keys (one of them the first column of a composite unique key),
// a computed column that is read and never written, a table without an
// auto-increment key: its upsert gives no key back.
TEST(ExtendedGolden, LoansLookups) {
    Table loans("loans", "Books lent",
                {Column("id", 11, "int unsigned").key().auto_increment().unsigned_flag(),
                 Column("member_id", 11, "int unsigned").unsigned_flag(), Column("day", 20, "date"),
                 Column("isbn", 6, "char(13)").len(13), Column("loaned_at", 22, "datetime").with_default(),
                 Column("due_on", 20, "date").nullable(), Column("returned_at", 22, "datetime").nullable(),
                 Column("days_lent", 11, "int").nullable().computed()});
    loans.index("PRIMARY", true, {"id"})
        .index("fk_loans_book", false, {"isbn"})
        .index("uq_loans_member_day", true, {"member_id", "day"})
        .foreign_key("fk_loans_book", {"isbn"}, "books", {"isbn"})
        .foreign_key("fk_loans_member", {"member_id"}, "members", {"id"});
    EXPECT_EQ(0, generate_and_compare(loans));
    Table books("books", "", {Column("isbn", 6, "char(13)").len(13).key(), Column("title", 7, "varchar(200)").len(200),
                              Column("copies", 9, "smallint unsigned").unsigned_flag()});
    books.index("PRIMARY", true, {"isbn"});
    EXPECT_EQ(0, generate_and_compare(books));
}

// A lookup named like another function fails the table: a unique key on a
// column `key` would be a second select_<T>_ByKey.
TEST(ExtendedGolden, LookupNamedLikeAnotherFunction) {
    Table table("clash", "", {Column("id", 11, "int").key(), Column("key", 11, "int")});
    table.index("uq_key", true, {"key"});
    const std::filesystem::path root = temp_root();
    Host host(root.string() + "/");
    tavrin::ExtendedGenerate generator(&host);
    EXPECT_EQ(-1, generator.generate(table.model()));
    EXPECT_FALSE(std::filesystem::exists(root / "clash.h"));
    std::filesystem::remove_all(root);
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ("Duplicate function name", host.errors.front().message);
    EXPECT_EQ("clash: select_Clash_ByKey", host.errors.front().detail);
}

// A table and columns without a comment: the record is named after the
// table, and no member has an empty comment over it.
TEST(ExtendedGolden, NoEmptyComments) {
    Table table("plain", "", {Column("id", 11, "int").key(), Column("note", 7, "varchar(20)").len(20).nullable(),
                              Column("name", 7, "varchar(20)").len(20)});
    const std::filesystem::path root = temp_root();
    Host host(root.string() + "/");
    tavrin::ExtendedGenerate generator(&host);
    ASSERT_EQ(0, generator.generate(table.model()));
    const std::string header = read_text((root / "plain.h").string());
    std::filesystem::remove_all(root);
    EXPECT_NE(std::string::npos, header.find("/* Record of plain */\n"));
    EXPECT_EQ(std::string::npos, header.find("/*  */"));
    EXPECT_EQ(std::string::npos, header.find("/* */"));
}

// update_<T>_Fields takes its columns as a flag member each, so that a
// table of more than 64 columns (more than the bits of any integer) can
// choose any of them.
TEST(ExtendedGolden, FieldsOfAWideTable) {
    std::vector<Column> columns = {Column("id", 11, "int").key()};
    for (int i = 1; i <= 70; ++i) columns.push_back(Column("c" + std::to_string(i), 11, "int").nullable());
    Table table("wide", "", columns);
    const std::filesystem::path root = temp_root();
    Host host(root.string() + "/");
    tavrin::ExtendedGenerate generator(&host);
    ASSERT_EQ(0, generator.generate(table.model()));
    const std::string header = read_text((root / "wide.h").string());
    const std::string source = read_text((root / "wide.c").string());
    std::filesystem::remove_all(root);
    EXPECT_NE(std::string::npos, header.find("typedef struct {\n    char C1;\n"));
    EXPECT_NE(std::string::npos, header.find("    char C70;\n} FIELDS_Wide;\n"));
    EXPECT_NE(std::string::npos, source.find("    if (fields->C70 && par->C70IsNull) {\n"));
}

// The runtime every output root gets: its two files, once, with the banner
// of the extended form; after the banner each is the runtime's source in
// generate/runtime/ as it is, whole (the build embeds it in pieces).
TEST(ExtendedGolden, Runtime) {
    const std::filesystem::path root = temp_root();
    Host host(root.string() + "/", "English");
    tavrin::ExtendedGenerate generator(&host, ddl_file());
    EXPECT_EQ(generator.generate_runtime(), 0);
    for (const char* extension : {".h", ".c"}) {
        const std::string file = std::string("corvenda_runtime") + extension;
        ASSERT_TRUE(std::filesystem::exists(root / file)) << file;
        const std::string text = read_text((root / file).string());
        expect_golden(file, text);
        const std::string banner_end = "********************************************************************/\n\n";
        const std::size_t body = text.find(banner_end);
        ASSERT_NE(body, std::string::npos) << file;
        EXPECT_EQ(text.substr(body + banner_end.size()), read_text(CORVENDA_RUNTIME_SOURCE_DIR "/" + file)) << file;
    }
    std::filesystem::remove_all(root);
}
