// The driver: the order of its steps, its failure paths and what it leaves
// on disk, seen through whole generate calls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "UnitSupport.h"
#include "generate/Venbrook/TavrinGenerate.h"
#include "interface/Plugin.h"

namespace {

using namespace corvenda_test;

// A generator over a scratch output root.
struct Driver {
    TempDir dir;
    Host host;
    tavrin::TavrinCode code{&host};

    Driver() { host.output_dir_ = dir.path + "/"; }
    int generate(Table& table) { return code.generate_file(&table); }
    std::string file(const std::string& name) { return read_output(dir / name); }
};

const char* const record_of_t = "/* Record of  */\ntypedef struct {\n";

// Where the record starts, or the whole file when there is none.
std::string from_record(const std::string& file) {
    const std::size_t at = file.find("/* Record of ");
    return at == std::string::npos ? file : file.substr(at);
}

TEST(Driver, UnsupportedTypeEndsTheFileInsideTheRecord) {
    Driver d;
    Table table("t", "", {Column("id", 11).key(), Column("flag", 5), Column("b", 11)});
    EXPECT_EQ(d.generate(table), -1);
    ASSERT_EQ(d.host.errors.size(), 2u);
    EXPECT_EQ(d.host.errors[0].message, "Column type is null");
    EXPECT_EQ(d.host.errors[0].detail, "flag");
    EXPECT_EQ(d.host.errors[1].message, "for_column fail");
    EXPECT_EQ(d.host.errors[1].detail, "");
    EXPECT_EQ(from_record(d.file("t.c")), std::string(record_of_t) + "    /*  */\n    int Id;\n");
    EXPECT_EQ(d.code.out, nullptr);
}

TEST(Driver, HostWalkFailureInTheRecord) {
    Driver d;
    Table table("t", "", {Column("id", 11).key(), Column("b", 11)});
    table.fail_walk = 1;  // walk 0 is the name-width pre-pass
    table.fail_after_columns = 1;
    EXPECT_EQ(d.generate(table), -1);
    ASSERT_EQ(d.host.errors.size(), 1u);
    EXPECT_EQ(d.host.errors[0].message, "for_column fail");
    EXPECT_EQ(from_record(d.file("t.c")), std::string(record_of_t) + "    /*  */\n    int Id;\n");
    EXPECT_EQ(d.code.out, nullptr);
}

// A failed pre-pass is ignored: the file is written, with the names aligned
// to the width the walk reached before it failed.
TEST(Driver, PrePassFailureIsIgnored) {
    Driver d;
    Table table("t", "", {Column("name_x", 11), Column("id", 11).key(), Column("a_much_longer_name", 11)});
    table.fail_walk = 0;
    table.fail_after_columns = 1;
    EXPECT_EQ(d.generate(table), 0);
    EXPECT_EQ(d.code.name_width, 6u);
    EXPECT_TRUE(d.host.errors.empty());
    const std::string file = d.file("t.c");
    EXPECT_NE(file.find("    int AMuchLongerName;\n}ST_T;\n\n"), std::string::npos);
    EXPECT_NE(file.find("\" Where id     = ?\""), std::string::npos) << file;
}

TEST(Driver, NameWidthCountsBytesOfEveryColumn) {
    Driver d;
    // A GBK name counts its bytes, also when the record leaves it out; so
    // does a column of an unsupported type.
    Table gbk("t", "", {Column("id", 11).key(), Column("\xD3\xC3\xBB\xA7\xC3\xFB\xB3\xC6", 7).len(4)});
    d.generate(gbk);
    EXPECT_EQ(d.code.name_width, 8u);
    Table unsupported("u", "", {Column("id", 11).key(), Column("a_long_name", 5)});
    d.generate(unsupported);
    EXPECT_EQ(d.code.name_width, 11u);
    Table empty("e");
    d.generate(empty);
    EXPECT_EQ(d.code.name_width, 0u);
}

// Without columns the record is written empty, and the insert function,
// which finds no column to insert, ends the file.
TEST(Driver, TableWithoutColumns) {
    Driver d;
    Table table("empty_table", "Nothing");
    EXPECT_EQ(d.generate(table), -1);
    EXPECT_EQ(d.code.name_width, 0u);
    EXPECT_EQ(d.code.out, nullptr);
    EXPECT_TRUE(d.host.errors.empty());
    const std::string file = from_record(d.file("empty_table.c"));
    EXPECT_EQ(file.rfind("/* Record of Nothing */\ntypedef struct {\n}ST_EmptyTable;\n\n", 0), 0u);
    EXPECT_TRUE(ends_with(file, "    char *sql = \"Insert Into empty_table(\"\n")) << file;
}

TEST(Driver, FileThatCannotBeOpenedWritesNothing) {
    Driver d;
    write_file(d.dir / "db1", "a plain file\n");
    Table table("t", "", {Column("id", 11).key()});
    table.folder_ = "db1";
    WarningCapture warning;
    EXPECT_EQ(d.generate(table), -1);
    EXPECT_EQ(warning.text(), "Message: Create " + d.dir.path + "/db1\\t.c fail!\n");
    EXPECT_TRUE(d.host.errors.empty());
    EXPECT_EQ(d.code.out, nullptr);
    EXPECT_EQ(table.walks, 1);  // the pre-pass only
}

TEST(Driver, TwoCallsInARow) {
    Driver d;
    Table first("first", "One", {Column("id", 11).key(), Column("v", 11)});
    Table second("second", "Two", {Column("id", 11).key(), Column("name", 7).len(8)});
    second.folder_ = "db1";
    EXPECT_EQ(d.generate(first), 0);
    EXPECT_EQ(d.code.out, nullptr);
    EXPECT_EQ(d.generate(second), 0);
    EXPECT_EQ(d.code.out, nullptr);
    EXPECT_TRUE(d.host.errors.empty());
    EXPECT_NE(d.file("first.c").find("}ST_First;"), std::string::npos);
    EXPECT_NE(d.file("db1/second.c").find("    char Name[9];\n}ST_Second;"), std::string::npos);
    EXPECT_EQ(d.file("db1/second.c").find("ST_First"), std::string::npos);
    // The same table again overwrites its file with the same text.
    const std::string before = d.file("first.c");
    const ScopedEnv epoch("SOURCE_DATE_EPOCH", "0");
    d.generate(first);
    const std::string again = d.file("first.c");
    EXPECT_NE(again.find("<2004-1970>"), std::string::npos);
    EXPECT_EQ(from_record(again), from_record(before));
}

#if !defined(_WIN32)
// A write that does not reach the disk is a failure, reported with the path.
TEST(Driver, WriteErrorIsReported) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    enum { small, large, failing_record };
    for (const int kind : {small, large, failing_record}) {
        SCOPED_TRACE(kind);
        Driver d;
        ASSERT_EQ(symlink("/dev/full", (d.dir / "t.c").c_str()), 0);
        Table table("t", "", {Column("id", 11).key(), Column("v", 11)});
        // More than a stream buffer: the stream fails while it is written to,
        // not only when it is closed.
        if (kind == large) {
            for (int i = 0; i < 300; ++i) table.columns.push_back(Column("c" + std::to_string(i), 11, "", "Column"));
        }
        if (kind == failing_record) table.columns.push_back(Column("flag", 5));
        EXPECT_EQ(d.generate(table), -1);
        ASSERT_FALSE(d.host.errors.empty());
        EXPECT_EQ(d.host.errors.back().message, "write fail");
        EXPECT_EQ(d.host.errors.back().detail, d.dir.path + "/t.c");
        expect_reported_at_its_source(d.host.errors.back());
        EXPECT_EQ(d.host.errors.size(), kind == failing_record ? 3u : 1u);
        EXPECT_EQ(d.code.out, nullptr);
    }
}
#endif

// The plug-in never destroys its generators, and offers no way to: like a
// host, the test keeps them for the life of the process.
tavrin::IGenerate* registered[2];

// Through the plug-in's export: every registration is an object of its own.
TEST(Driver, EachRegistrationIsItsOwnGenerator) {
    TempDir one, two;
    Host first_host(one.path + "/"), second_host(two.path + "/");
    tavrin::IGenerate* first = registered[0] = registGenerate(&first_host);
    tavrin::IGenerate* second = registered[1] = registGenerate(&second_host);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    Table a("a", "", {Column("id", 11).key(), Column("v", 11)}), b("b", "", {Column("id", 11).key(), Column("v", 11)});
    EXPECT_EQ(first->generate(&a), 0);
    EXPECT_EQ(second->generate(&b), 0);
    EXPECT_EQ(one.entries(), std::vector<std::string>{"a.c"});
    EXPECT_EQ(two.entries(), std::vector<std::string>{"b.c"});
}

}  // namespace
