// Where the C file of a table goes, which directories are made on the way,
// and the warning when the file cannot be created.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "UnitSupport.h"
#include "generate/Platform.h"

namespace {

using namespace corvenda_test;
namespace fs = std::filesystem;

// Opens the file of a table through the plug-in's own placement and closes
// it again with one line in it.
struct Placement {
    Host host;
    tavrin::TavrinBase base{&host};
    Table table;
    std::string warning;  // what the warning showed

    int open(const std::string& output_dir, const std::string& folder, const std::string& name) {
        host.output_dir_ = output_dir;
        table.name_ = name;
        table.folder_ = folder;
        WarningCapture capture;
        const int result = base.open_output_file(&table);
        warning = capture.text();
        if (base.out != nullptr) {
            std::fputs("new\n", base.out);
            std::fclose(base.out);
            base.out = nullptr;
        }
        return result;
    }
};

bool is_directory(const std::string& path) { return fs::is_directory(path); }

struct PathCase {
    const char* output_dir;  // after the scratch directory
    const char* folder;
    const char* name;
    const char* file;                      // expected file, under the scratch directory
    std::vector<std::string> directories;  // expected to exist afterwards
};

TEST(OutputFile, PathForms) {
    const PathCase cases[] = {
        {"/", "", "t", "t.c", {}},
        {"/", "gen", "t", "gen/t.c", {"gen"}},
        {"/", "a/b", "t", "a/b/t.c", {"a", "a/b"}},
        {"/", "a\\b", "t", "a/b/t.c", {"a", "a/b"}},
        {"/", "a//b", "t", "a/b/t.c", {"a", "a/b"}},
        {"\\x\\", "db1", "user_info", "x/db1/user_info.c", {"x", "x/db1"}},
        {"/deep/er/", "", "t", "deep/er/t.c", {"deep", "deep/er"}},
        // The root is used as it is: no separator is put after it.
        {"/out", "gen", "t", "outgen/t.c", {"outgen"}},
        {"/out", "", "t", "outt.c", {}},
        // ".." inside a component is a name like any other.
        {"/", "a..b", "x..c", "a..b/x..c.c", {"a..b"}},
        // The directory before a ".." is made even where the path resolves
        // without it (Windows takes "missing\.." by its text: the root).
        {"/missing/../", "", "t", "t.c", {"missing"}},
    };
    for (const PathCase& c : cases) {
        TempDir dir;
        Placement placement;
        SCOPED_TRACE(std::string("output_dir \"") + c.output_dir + "\", folder \"" + c.folder + "\"");
        ASSERT_EQ(placement.open(dir.path + c.output_dir, c.folder, c.name), 0);
        EXPECT_EQ(placement.warning, "");
        EXPECT_EQ(read_output(dir / c.file), "new\n");
        for (const std::string& d : c.directories) EXPECT_TRUE(is_directory(dir / d)) << d;
        EXPECT_EQ(placement.base.out_path.empty(), false);
    }
}

TEST(OutputFile, EmptyRootAndFolderOpenInTheCurrentDirectory) {
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path);
    Placement placement;
    const int result = placement.open("", "", "t");
    fs::current_path(before);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.c"});
}

TEST(OutputFile, ExistingFileIsTruncated) {
    TempDir dir;
    write_file(dir / "t.c", "an older and much longer content\n");
    Placement placement;
    ASSERT_EQ(placement.open(dir.path + "/", "", "t"), 0);
    EXPECT_EQ(read_output(dir / "t.c"), "new\n");
}

// The stream holds a file of up to its buffer's size until it is closed, so
// that such a file reaches the system in one write; the buffer serves every
// later file too.
TEST(OutputFile, StreamBufferHoldsAWholeFile) {
    TempDir dir;
    Placement placement;
    placement.host.output_dir_ = dir.path + "/";
    const std::string text(tavrin::platform::output_buffer_size - 1, 'x');
    for (const char* name : {"first", "second"}) {
        placement.table.name_ = name;
        ASSERT_EQ(placement.base.open_output_file(&placement.table), 0);
        placement.base.write(text);
        EXPECT_EQ(fs::file_size(dir / (std::string(name) + ".c")), 0u) << name;
        EXPECT_EQ(placement.base.close_output_file(), 0);
        EXPECT_EQ(read_file(dir / (std::string(name) + ".c")), text);
    }
}

// A stream still held from before is closed, not lost: what was buffered in
// it reaches its file.
TEST(OutputFile, StreamStillHeldIsClosedFirst) {
    TempDir dir;
    Placement placement;
    placement.base.out = std::fopen((dir / "old.txt").c_str(), "w");
    ASSERT_NE(placement.base.out, nullptr);
    std::fputs("buffered", placement.base.out);
    placement.host.output_dir_ = dir.path + "/";
    placement.table.name_ = "t";
    ASSERT_EQ(placement.base.open_output_file(&placement.table), 0);
    EXPECT_EQ(read_file(dir / "old.txt"), "buffered");
    std::fclose(placement.base.out);
}

#if !defined(_WIN32)
// A network root \\server\share\ has two prefixes that are no directories.
// On POSIX "//tmp/<dir>" is "/tmp/<dir>", so the scratch directory can play
// the share.
TEST(OutputFile, NetworkRootPassesOverServerAndShare) {
    TempDir dir;
    ASSERT_EQ(dir.path.rfind("/tmp/", 0), 0u);
    const std::string share = dir.path.substr(5);
    Placement placement;
    const std::string missing_share = share + "-share";
    EXPECT_EQ(placement.base.make_directories("\\\\tmp\\" + missing_share + "\\"), 0);
    EXPECT_FALSE(fs::exists("/tmp/" + missing_share)) << "the share was taken as a directory";

    ASSERT_EQ(placement.open("\\\\tmp\\" + share + "\\", "out", "t"), 0);
    EXPECT_EQ(read_output(dir / "out/t.c"), "new\n");
}
#endif

TEST(OutputFile, DirectoryThatCannotBeMadeFailsSilently) {
    TempDir dir;
    write_file(dir / "f", "a plain file\n");
    Placement placement;
    placement.base.out = nullptr;
    EXPECT_EQ(placement.open(dir.path + "/", "f/sub", "t"), -1);
    EXPECT_EQ(placement.warning, "");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"f"});
    EXPECT_EQ(placement.base.out, nullptr);
}

TEST(OutputFile, FileThatCannotBeOpenedShowsTheWarning) {
    TempDir dir;
    // The folder exists, but as a plain file.
    write_file(dir / "f", "a plain file\n");
    Placement placement;
    EXPECT_EQ(placement.open(dir.path + "/", "f", "t"), -1);
    EXPECT_EQ(placement.warning, "Message: Create " + dir.path + "/f\\t.c fail!\n");
    EXPECT_EQ(placement.base.out, nullptr);

    // A directory stands where the file should be.
    fs::create_directory(dir / "t.c");
    EXPECT_EQ(placement.open(dir.path + "/", "", "t"), -1);
    EXPECT_EQ(placement.warning, "Message: Create " + dir.path + "/t.c fail!\n");
}

TEST(OutputFile, LongWarningIsCutTo299Bytes) {
    TempDir dir;
    const std::string name(280, 'n');  // longer than any file name may be
    Placement placement;
    EXPECT_EQ(placement.open(dir.path + "/", "", name), -1);
    const std::string full = "Create " + dir.path + "/" + name + ".c fail!";
    ASSERT_GT(full.size(), 299u);
    EXPECT_EQ(placement.warning, "Message: " + full.substr(0, 299) + "\n");
}

// Nothing may land outside the output root: such a table gets the warning
// with the would-be path, and nothing is created.
TEST(OutputFile, NamesThatLeaveTheRootAreRefused) {
    const struct {
        const char* folder;
        const char* name;
        const char* would_be;  // after the root
    } cases[] = {
        {"", "", ".c"},
        {"", ".", "..c"},
        {"", "..", "...c"},
        {"", "a/b", "a/b.c"},
        {"", "a\\b", "a\\b.c"},
        {"", "../t", "../t.c"},
        {"sub", "..", "sub\\...c"},
        {"..", "t", "..\\t.c"},
        {"../x", "t", "../x\\t.c"},
        {"a/../b", "t", "a/../b\\t.c"},
        {"a\\..\\b", "t", "a\\..\\b\\t.c"},
        {"a/..", "t", "a/..\\t.c"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directory(dir / "inner");
        const std::string root = dir.path + "/inner/";
        Placement placement;
        SCOPED_TRACE(std::string("folder \"") + c.folder + "\", name \"" + c.name + "\"");
        EXPECT_EQ(placement.open(root, c.folder, c.name), -1);
        EXPECT_EQ(placement.warning, "Message: Create " + root + c.would_be + " fail!\n");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"inner"});
    }
}

}  // namespace
