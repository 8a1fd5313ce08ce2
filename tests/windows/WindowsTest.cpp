// The plug-in on 32-bit Windows (run under wine or on Windows itself):
// corvenda.dll as a host loads it, text-mode output with CR LF line ends,
// Windows paths with backslashes and with both separators, and the warning
// box, which must not hold up a run that has no desktop to show it on.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "generate/Platform.h"
#include "support/FakeHost.h"
#include "support/MessageBoxHook.h"

namespace {

using corvenda_test::Column;
using corvenda_test::Host;
using corvenda_test::MessageBoxCall;
using corvenda_test::MessageBoxHook;
using corvenda_test::Table;

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Asked of Win32 directly, not of the C runtime calls under test.
bool is_directory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Every line ends in CR LF: no LF without a CR before it, no CR elsewhere.
::testing::AssertionResult HasCrLfLineEnds(const std::string& text) {
    if (text.empty()) return ::testing::AssertionFailure() << "the file is empty";
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (i == 0 || text[i - 1] != '\r')
                return ::testing::AssertionFailure() << "a bare LF at byte " << i;
            ++lines;
        } else if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return ::testing::AssertionFailure() << "a CR without LF at byte " << i;
        }
    }
    if (text.back() != '\n') return ::testing::AssertionFailure() << "the last line has no line end";
    return ::testing::AssertionSuccess() << lines << " lines, all ending in CR LF";
}

Table small_table(const std::string& name, const std::string& folder) {
    Table table(name, "a small table",
                {Column("id", 10, "int", "the key").key(), Column("title", 8, "varchar(20)", "a title").len(20)});
    table.folder_ = folder;
    return table;
}

// A fresh directory under the Windows temporary folder for every test, as a
// drive path ending in a backslash, e.g. "C:\users\me\Temp\corvenda-12-Name\".
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH + 1] = {};
        ASSERT_NE(GetTempPathA(sizeof(temp), temp), 0u);
        root = temp;
        if (root.back() != '\\') root += '\\';
        root += "corvenda-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        ASSERT_EQ(root[1], ':') << root;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr)) << root;
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string root;
};

// corvenda.dll, loaded the way a host loads it, from beside this program.
class PluginTest : public WindowsTest {
protected:
    static void SetUpTestSuite() {
        library = LoadLibraryA("corvenda.dll");
        if (library != nullptr)
            regist = reinterpret_cast<RegistGenerateFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "registGenerate")));
    }

    void SetUp() override {
        ASSERT_NE(library, nullptr) << "LoadLibraryA(corvenda.dll) failed: " << GetLastError();
        ASSERT_NE(regist, nullptr) << "corvenda.dll has no export registGenerate";
        WindowsTest::SetUp();
    }

    int generate(Host& host, Table& table) { return regist(&host)->generate(&table); }

    static HMODULE library;
    static RegistGenerateFunction regist;
};

HMODULE PluginTest::library = nullptr;
RegistGenerateFunction PluginTest::regist = nullptr;

// ---------------------------------------------------------------------------
// The library

TEST_F(PluginTest, ExportsRegistGenerateUndecorated) {
    for (const char* decorated : {"_registGenerate", "registGenerate@4", "_registGenerate@4"}) {
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, decorated)), nullptr) << decorated;
    }
    Host host(root);
    tavrin::IGenerate* first = regist(&host);
    tavrin::IGenerate* second = regist(&host);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
}

// ---------------------------------------------------------------------------
// The platform layer

TEST_F(WindowsTest, TextFileGetsCrLfLineEnds) {
    const std::string path = root + "text.txt";
    std::FILE* file = tavrin::platform::open_text_file(path);
    ASSERT_NE(file, nullptr);
    std::fputs("first\nsecond\n\nlast\n", file);
    std::fclose(file);
    EXPECT_EQ(read_bytes(path), "first\r\nsecond\r\n\r\nlast\r\n");
}

TEST_F(WindowsTest, TextFileIsEmptiedWhenItExists) {
    const std::string path = root + "text.txt";
    write_bytes(path, "an older and much longer content\r\n");
    std::FILE* file = tavrin::platform::open_text_file(path);
    ASSERT_NE(file, nullptr);
    std::fputs("new\n", file);
    std::fclose(file);
    EXPECT_EQ(read_bytes(path), "new\r\n");
}

TEST_F(WindowsTest, TextFileCannotBeOpenedUnderAPlainFile) {
    write_bytes(root + "plain", "x");
    EXPECT_EQ(tavrin::platform::open_text_file(root + "plain\\t.c"), nullptr);
}

TEST_F(WindowsTest, PathExistsForDirectoriesAndPlainFiles) {
    write_bytes(root + "plain", "x");
    EXPECT_TRUE(tavrin::platform::path_exists(root + "plain"));
    EXPECT_TRUE(tavrin::platform::path_exists(root.substr(0, root.size() - 1)));
    EXPECT_TRUE(tavrin::platform::path_exists(root.substr(0, 2)));  // the drive, "C:"
    EXPECT_FALSE(tavrin::platform::path_exists(root + "missing"));
}

TEST_F(WindowsTest, MakeDirectoryTakesBothSeparators) {
    EXPECT_TRUE(tavrin::platform::make_directory(root + "a"));
    EXPECT_TRUE(tavrin::platform::make_directory(root + "a/b"));
    EXPECT_TRUE(is_directory(root + "a\\b"));
    EXPECT_FALSE(tavrin::platform::make_directory(root + "a"));  // exists already
    EXPECT_FALSE(tavrin::platform::make_directory(root + "missing\\c"));
}

// ---------------------------------------------------------------------------
// Placement of the generated file

struct PlacementCase {
    const char* what;
    std::string output_dir;  // after the test's root; "/" in it stays "/"
    std::string folder;
    std::string name;
    std::string file;  // where the file must land, after the test's root
};

TEST_F(PluginTest, FilesLandWhereWindowsPathsSay) {
    const std::vector<PlacementCase> cases = {
        {"backslash root and folder", "out\\", "db1", "user_info", "out\\db1\\user_info.c"},
        {"no separator after the root", "out", "gen", "t", "outgen\\t.c"},
        {"folder with a slash", "out\\", "a/b", "t", "out\\a\\b\\t.c"},
        {"both separators in root and folder", "x/y\\", "p\\q/r", "t", "x\\y\\p\\q\\r\\t.c"},
        {"doubled separator", "out\\\\", "db", "t", "out\\db\\t.c"},
        {"empty folder", "flat\\", "", "t", "flat\\t.c"},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        Host host(root + c.output_dir);
        Table table = small_table(c.name, c.folder);
        EXPECT_EQ(generate(host, table), 0);
        EXPECT_TRUE(is_file(root + c.file)) << root + c.file;
        EXPECT_TRUE(HasCrLfLineEnds(read_bytes(root + c.file)));
        EXPECT_TRUE(host.errors.empty());
    }
}

TEST_F(PluginTest, ForwardSlashRootWorks) {
    std::string slashed = root;
    for (char& c : slashed) {
        if (c == '\\') c = '/';
    }
    Host host(slashed + "out/");
    Table table = small_table("t", "db1");
    EXPECT_EQ(generate(host, table), 0);
    EXPECT_TRUE(is_file(root + "out\\db1\\t.c"));
}

TEST_F(PluginTest, EmptyRootAndFolderWriteToTheCurrentDirectory) {
    char previous[MAX_PATH + 1] = {};
    ASSERT_NE(GetCurrentDirectoryA(sizeof(previous), previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(root.c_str()));
    Host host("");
    Table table = small_table("here", "");
    const int status = generate(host, table);
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(is_file(root + "here.c"));
}

TEST_F(PluginTest, EveryLineOfTheFileEndsInCrLf) {
    Host host(root);
    Table table = small_table("user_info", "");
    ASSERT_EQ(generate(host, table), 0);
    const std::string text = read_bytes(root + "user_info.c");
    EXPECT_TRUE(HasCrLfLineEnds(text));
    EXPECT_NE(text.find("ST_UserInfo"), std::string::npos);
}

TEST_F(PluginTest, SecondRunOverwritesTheFile) {
    Host host(root);
    Table table = small_table("t", "");
    ASSERT_EQ(generate(host, table), 0);
    const std::string first = read_bytes(root + "t.c");
    ASSERT_EQ(generate(host, table), 0);
    EXPECT_EQ(read_bytes(root + "t.c").size(), first.size());
}

// ---------------------------------------------------------------------------
// Failures: the warning box must return at once where no one can click it

TEST_F(PluginTest, FileThatCannotBeCreatedShowsTheWarningBox) {
    write_bytes(root + "plain", "x");
    Host host(root + "plain\\");  // exists, but as a plain file
    Table table = small_table("t", "");
    MessageBoxHook boxes(library);
    ASSERT_TRUE(boxes.installed()) << "corvenda.dll does not import MessageBoxA";
    EXPECT_EQ(generate(host, table), -1);
    ASSERT_EQ(boxes.calls.size(), 1u);
    const MessageBoxCall& box = boxes.calls[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.caption, "Message");
    EXPECT_EQ(box.text, "Create " + root + "plain\\t.c fail!");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(box.type, 0x30u);
    EXPECT_FALSE(is_file(root + "plain\\t.c"));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(PluginTest, DeviceNamesAndNamesWindowsDropsAreRefusedWithTheWarningBox) {
    // name | folder: each would open a device or another file than it says.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"nul", ""}, {"AUX", ""}, {"com1", ""}, {"CON", ""}, {"Lpt9", ""}, {"prn.x", ""},
        {"t.", ""}, {"t ", ""}, {"t", "nul"}, {"t", "a\\con.txt"}, {"t", "sub."}};
    for (const auto& name_folder : refused) {
        Host host(root);
        Table table = small_table(name_folder.first, name_folder.second);
        MessageBoxHook boxes(library);
        EXPECT_EQ(generate(host, table), -1) << name_folder.first << " in " << name_folder.second;
        ASSERT_EQ(boxes.calls.size(), 1u) << name_folder.first << " in " << name_folder.second;
        EXPECT_EQ(boxes.calls[0].caption, "Message");
        EXPECT_EQ(boxes.calls[0].text.compare(0, 7, "Create "), 0) << boxes.calls[0].text;
    }
    // Nothing was created, not even the folders on the way.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((root + "*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do {
        if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..") names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found) != 0);
    FindClose(search);
    EXPECT_TRUE(names.empty()) << names.front();
    // Names that only look alike are files like any other.
    for (const char* name : {"console", "com10", "nul_log", "auxiliary"}) {
        Host host(root);
        Table table = small_table(name, "");
        EXPECT_EQ(generate(host, table), 0) << name;
        EXPECT_TRUE(is_file(root + name + ".c")) << name;
    }
}

TEST_F(PluginTest, WarningBoxWithoutADesktopDoesNotHoldTheRun) {
    // The real MessageBoxA: under wine without a display it cannot show a
    // window and must return, so that generate returns -1.  (A box that
    // waited for a click would end this test by its time limit.)
    write_bytes(root + "plain", "x");
    Host host(root + "plain\\");
    Table table = small_table("t", "");
    EXPECT_EQ(generate(host, table), -1);
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(PluginTest, DirectoryThatCannotBeCreatedFailsSilently) {
    write_bytes(root + "plain", "x");
    Host host(root + "plain\\");
    Table table = small_table("t", "sub");
    MessageBoxHook boxes(library);
    EXPECT_EQ(generate(host, table), -1);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_FALSE(is_directory(root + "plain\\sub"));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(WindowsTest, WarningBoxReturns) {
    // Without a desktop the box cannot be shown; it must not wait for a
    // click that cannot come.
    tavrin::platform::show_warning("Create C:\\nowhere\\t.c fail!");
    SUCCEED();
}

}  // namespace
