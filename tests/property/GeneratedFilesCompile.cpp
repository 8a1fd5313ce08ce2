// Random tables (a fixed seed, a few hundred tables): every file that
// generate completes, the plug-in's and the extended form's, must compile as
// C99 with warnings as errors against the Connector/C headers, and its
// comments must hold under the preprocessor.  With ASCII
// names through the generators alone; with names of any bytes through the
// host's check of names first, as corvenda-gen hands them over.
#include <gtest/gtest.h>

#include <ftw.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "NameChecks.h"
#include "generate/Extended/TavrinExtended.h"
#include "support/FakeHost.h"

using corvenda_test::Column;
using corvenda_test::Host;
using corvenda_test::Table;

namespace {

// A small generator of its own, so that the tables are the same with every
// standard library.
class Random {
public:
    explicit Random(unsigned long long seed) : state_(seed) {}
    unsigned next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(state_ >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& items) { return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))]; }

private:
    unsigned long long state_;
};

const std::vector<std::string> words = {
    "user", "ID", "order", "name", "2nd", "select", "key", "Value", "x", "int", "char", "default",
    "struct", "return", "par", "result", "row", "stmt", "sql", "ret", "a", "B", "mysql", "NULL", "main"};

// Bytes of an ASCII name: mostly words and underscores, now and then any
// other byte below 0x80.
std::string random_name(Random& random) {
    std::string name;
    const int pieces = 1 + random.below(3);
    for (int i = 0; i < pieces; ++i) {
        if (i > 0 || random.chance(10)) name += std::string(static_cast<std::size_t>(1 + random.below(2)), '_');
        name += random.pick(words);
        if (random.chance(8)) name += static_cast<char>(1 + random.below(127));
    }
    if (random.chance(5)) name += '_';
    return name;
}

// Pieces of names beyond ASCII: UTF-8 letters that C takes in identifiers,
// and what it does not take: a no-break space, bidirectional controls, a
// zero-width joiner, GBK and other bytes that are not UTF-8, controls.
const std::vector<std::string> foreign = {
    "\xc3\xa9", "\xe5\xae\xa2\xe6\x88\xb7", "gr\xc3\xb6\xc3\x9f", "\xce\xb1", "\xd0\xb4", "\xe3\x81\x82",
    "\xc2\xa0", "\xe2\x80\xae", "\xe2\x81\xa6", "\xe2\x80\x8d", "\xbf\xcd", "\xff", "\x01", "\n", "\xc3",
    "\xe0\x80\xaf"};

// An ASCII name with, now and then, one of the pieces above: table names
// more often than column names, since the plug-in leaves out a non-key
// column whose name is not ASCII.
std::string with_foreign_piece(Random& random, int percent) {
    std::string name = random_name(random);
    if (random.chance(percent))
        name.insert(static_cast<std::size_t>(random.below(static_cast<int>(name.size()) + 1)), random.pick(foreign));
    return name;
}
std::string random_foreign_table_name(Random& random) { return with_foreign_piece(random, 30); }
std::string random_foreign_column_name(Random& random) { return with_foreign_piece(random, 8); }

std::string random_text(Random& random, int max) {
    static const std::vector<std::string> tricky = {"*/", "/*", "\\", "\"", "?\?/", "?\?=", "%s", "%d", "'", "\n",
                                                    "\t", "`", "?", "//", "\\\n", "\r", "*\\\n/", "\\ \r\n", "*"};
    std::string text;
    const int length = random.below(max + 1);
    for (int i = 0; i < length; ++i) {
        if (random.chance(15)) {
            text += random.pick(tricky);
        } else {
            text += static_cast<char>(random.chance(3) ? 1 + random.below(31) : 32 + random.below(95));
        }
    }
    return text;
}

int random_length(Random& random) {
    static const std::vector<int> lengths = {1, 2, 8, 32, 255, 65535, 0, -1, 1 << 20, INT_MAX, INT_MIN};
    return random.chance(70) ? 1 + random.below(300) : random.pick(lengths);
}

using NameMaker = std::string (*)(Random&);

Table random_table(Random& random, int index, NameMaker make_table_name, NameMaker make_column_name) {
    Table table;
    // The index keeps the file names apart: a later table of the same name
    // would overwrite the file of an earlier one.
    table.name_ = make_table_name(random) + "_" + std::to_string(index);
    table.comment_ = random.chance(30) ? "" : random_text(random, 30);
    const int columns = random.below(26);
    for (int c = 0; c < columns; ++c) {
        Column column;
        column.name_ = make_column_name(random);
        column.comment_ = random.chance(20) ? "" : random_text(random, 24);
        column.type_name_ = random_text(random, 12);
        // Mostly supported codes: one unsupported column ends most files.
        static const std::vector<int> supported = {4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 20, 21, 22, 23, 24, 32, 34};
        if (random.chance(97)) {
            column.type_ = random.pick(supported);
        } else {
            column.type_ = random.chance(80) ? random.below(38) - 1 : static_cast<int>(random.next());
        }
        column.length_ = random_length(random);
        column.key_ = random.chance(15);
        column.auto_increment_ = random.chance(5);
        column.generated_ = random.chance(5);
        column.unsigned_ = random.chance(30);
        table.columns.push_back(column);
    }
    return table;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

// A fresh directory for the files of one test.
std::string make_root() {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvenda-property-XXXXXX";
    if (mkdtemp(root.data()) == nullptr) return "";
    return root;
}

// What random tables a test hands to its generators.
struct TableSource {
    unsigned long long seed = 20261222;
    int tables = 400;
    NameMaker table_names = nullptr;
    NameMaker column_names = nullptr;
    // Whether a table goes to the generators (corvenda-gen's own checks).
    bool (*accept)(Table&) = nullptr;
    // Has its say on each table before it goes.
    void (*adjust)(Table&, Random&) = nullptr;
};

// Generates the tables of `source` into `dir`, the i-th with generate(i,
// table).  The C files of the tables that were generated in full; the files
// (with `extensions`) of the others are removed.
std::vector<std::string> generate_tables(const std::string& dir, const std::function<int(int, Table&)>& generate,
                                         const TableSource& source, const std::vector<const char*>& extensions) {
    Random random(source.seed);
    Random flags(4242);
    std::vector<std::string> files;
    for (int i = 0; i < source.tables; ++i) {
        Table table = random_table(random, i, source.table_names, source.column_names);
        if (source.accept != nullptr && !source.accept(table)) continue;
        if (source.adjust != nullptr) source.adjust(table, flags);
        const int result = generate(i, table);
        EXPECT_TRUE(result == 0 || result == -1) << "generate returned " << result;
        if (result == 0) {
            files.push_back(table.name_ + ".c");
        } else {
            for (const char* extension : extensions) std::remove((dir + table.name_ + extension).c_str());
        }
    }
    std::printf("%zu of %d tables generated in full\n", files.size(), source.tables);
    return files;
}

// Every file compiles as C99 with warnings as errors against Connector/C
// and, when they are there, the MySQL 8 client headers, and keeps its
// comments; the directory is removed when they all do.
void expect_compiles(const std::string& root, const std::vector<std::string>& files) {
    const std::string dir = root + "/";
    // Many files per compiler run, several runs at once.
    std::ofstream list(dir + "files.list", std::ios::binary);
    for (const std::string& file : files) list << file << '\0';
    list.close();
    const auto compile = [&](const std::string& cflags) {
        const std::string command = "cd '" + dir + "' && xargs -0 -n 40 -P 6 " CORVENDA_C_COMPILER
                                    " -std=c99 -Wall -Wextra -Werror " + cflags + " -c < files.list";
        return std::system(command.c_str());
    };
    int status = compile("$(" CORVENDA_MARIADB_CONFIG " --cflags)");
    EXPECT_EQ(status, 0) << "a generated file does not compile against Connector/C; kept in " << dir;
    const char* mysql8 = std::getenv("CORVENDA_MYSQL8_INCLUDE");
    const std::string headers = mysql8 != nullptr && *mysql8 != '\0' ? mysql8 : CORVENDA_MYSQL8_INCLUDE;
    if (std::ifstream(headers + "/mysql.h").good()) {
        const int mysql8_status = compile("-I'" + headers + "'");
        EXPECT_EQ(mysql8_status, 0) << "a generated file does not compile against " << headers << "; kept in " << dir;
        if (status == 0) status = mysql8_status;
    } else {
        std::printf("not compiled against MySQL 8: no mysql.h in '%s' (set CORVENDA_MYSQL8_INCLUDE)\n", headers.c_str());
    }
    // Every comment holds: no text of the table ends one, opens one or joins
    // a line to it (tests/support/comments-hold), in sources and headers.
    const std::string comments = "cd '" + dir + "' && find . -name '*.[ch]' -print0 | xargs -0 -n 40 -P 6 '"
                                 CORVENDA_COMMENTS_HOLD "'";
    const int comments_status = std::system(comments.c_str());
    EXPECT_EQ(comments_status, 0) << "a comment of a generated file does not hold; kept in " << dir;
    if (status == 0) status = comments_status;
    if (status == 0 && !::testing::Test::HasFailure()) nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Columns nullable, with a default, both or neither; now and then of a type
// the extended form has beyond the plug-in's codes (TEXT held whole, bytes
// of any length, BIT, INET6 as a text), keys among them.
void random_flags(Table& table, Random& random) {
    namespace code = tavrin::type_code;
    for (Column& column : table.columns) {
        column.nullable_ = !column.key_ && random.chance(50);
        column.default_ = random.chance(30);
        if (!random.chance(30)) continue;
        static const std::vector<std::pair<int, int>> extended = {
            {code::long_text, code::whole_text}, {code::no_c_form, code::fixed_bytes},
            {code::no_c_form, code::varying_bytes}, {code::no_c_form, code::whole_bytes},
            {code::no_c_form, code::bits}, {code::no_c_form, code::varying_text}};
        const std::pair<int, int>& pick = random.pick(extended);
        column.type_ = pick.first;
        column.extended_ = pick.second;
        column.length_ = random.chance(50) ? random_length(random) : 4000 + random.below(200);
    }
}

bool has_foreign_byte(const std::string& name) {
    for (const unsigned char c : name)
        if (c >= 0x80) return true;
    return false;
}

// corvenda-gen's check: every name of the table must be fit for C.  Counts
// the tables it takes whose name is not ASCII.
int foreign_accepted = 0;
bool names_fit_for_c(Table& table) {
    if (!corvenda::identifier_problem(table.name_).empty()) return false;
    for (const Column& column : table.columns)
        if (!corvenda::identifier_problem(column.name_).empty()) return false;
    if (has_foreign_byte(table.name_)) ++foreign_accepted;
    return true;
}

// The plug-in's generators, English and Chinese, writing into `dir`.  They
// live until the process ends, as with any host; being static, they stay
// reachable for the leak checker.
tavrin::IGenerate* const* plugin_generators(const std::string& dir) {
    static Host english("", "English");
    static Host chinese("", "Chinese");
    static tavrin::IGenerate* const generators[] = {registGenerate(&english), registGenerate(&chinese)};
    english.output_dir_ = dir;
    chinese.output_dir_ = dir;
    return generators;
}

// The tables of `source` through the plug-in: at least `at_least` of them
// generated in full (the tables must exercise the whole file, not only the
// failure paths), and every file compiles.
void expect_plugin_files_compile(const TableSource& source, int at_least) {
    const std::string root = make_root();
    ASSERT_FALSE(root.empty());
    tavrin::IGenerate* const* const generators = plugin_generators(root + "/");
    const std::vector<std::string> files = generate_tables(
        root + "/", [&](int i, Table& table) { return generators[i % 2]->generate(&table); }, source, {".c"});
    EXPECT_GE(static_cast<int>(files.size()), at_least) << "too few tables were generated in full";
    expect_compiles(root, files);
}

}  // namespace

TEST(GeneratedFiles, CompileAsC99ForRandomAsciiTables) {
    TableSource source;
    source.table_names = source.column_names = random_name;
    expect_plugin_files_compile(source, source.tables / 4);
}

// The extended form (corvenda-gen --extended): each source, which includes
// its header and the runtime's, on its own, and the runtime; with columns of the types beyond the plug-in's
// codes among the others.
TEST(GeneratedFiles, ExtendedFormCompilesAsC99ForRandomAsciiTables) {
    const std::string root = make_root();
    ASSERT_FALSE(root.empty());
    Host host(root + "/");
    tavrin::ExtendedGenerate extended(&host);
    TableSource source;
    source.table_names = source.column_names = random_name;
    source.adjust = random_flags;
    const std::vector<std::string> files = generate_tables(
        root + "/", [&](int, Table& table) { return extended.generate(table.model()); }, source, {".h", ".c"});
    EXPECT_GE(static_cast<int>(files.size()), source.tables / 4) << "too few tables were generated in full";
    // The types beyond the plug-in's codes must get through, not only the others.
    int beyond = 0;
    for (const std::string& file : files) {
        std::ifstream in(root + "/" + file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("bind_whole(&") != std::string::npos || text.find("bind_bytes(&") != std::string::npos ||
            text.find("bits_value(") != std::string::npos)
            ++beyond;
    }
    std::printf("%d of them with a column of a type beyond the plug-in's codes\n", beyond);
    EXPECT_GE(beyond, 50);
    // The runtime the sources include and call, once.
    std::vector<std::string> with_runtime = files;
    EXPECT_EQ(extended.generate_runtime(), 0);
    with_runtime.push_back("corvenda_runtime.c");
    expect_compiles(root, with_runtime);
}

TEST(GeneratedFiles, CompileAsC99ForRandomNamesTheHostAccepts) {
    TableSource source;
    source.seed = 20261223;
    source.tables = 600;
    source.table_names = random_foreign_table_name;
    source.column_names = random_foreign_column_name;
    source.accept = names_fit_for_c;
    expect_plugin_files_compile(source, source.tables / 10);
    // Letters beyond ASCII must get through, not only plain names.
    EXPECT_GE(foreign_accepted, 20);
}
