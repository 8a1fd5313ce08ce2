// Random tables (a fixed seed, a few hundred tables): every file that
// generate completes must compile as C99 with warnings as errors against the
// Connector/C headers.  With ASCII names through the plug-in alone; with
// names of any bytes through the host's check of names first, as
// corvenda-gen hands them over.
#include <gtest/gtest.h>

#include <ftw.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Identifiers.h"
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
                                                    "\t", "`", "?", "//", "\\\n"};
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

// Hands `tables` random tables to the plug-in, those that `accept` takes,
// and compiles every file that generate completes.  The number of files.
int generate_and_compile(Random& random, NameMaker make_table_name, NameMaker make_column_name, bool (*accept)(Table&),
                         int tables) {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvenda-property-XXXXXX";
    EXPECT_NE(mkdtemp(root.data()), nullptr);
    const std::string dir = root + "/";

    // The generators live until the process ends, as with any host; being
    // static, they stay reachable for the leak checker.
    static Host english("", "English");
    static Host chinese("", "Chinese");
    english.output_dir_ = dir;
    chinese.output_dir_ = dir;
    static tavrin::IGenerate* const generators[] = {registGenerate(&english), registGenerate(&chinese)};
    int completed = 0;
    std::vector<std::string> files;
    for (int i = 0; i < tables; ++i) {
        Table table = random_table(random, i, make_table_name, make_column_name);
        if (!accept(table)) continue;
        const int result = generators[i % 2]->generate(&table);
        EXPECT_TRUE(result == 0 || result == -1) << "generate returned " << result;
        const std::string file = table.name_ + ".c";
        if (result == 0) {
            ++completed;
            files.push_back(file);
        } else {
            std::remove((dir + file).c_str());
        }
    }
    std::printf("%d of %d tables generated in full\n", completed, tables);

    // Many files per compiler run, several runs at once.
    std::ofstream list(dir + "files.list", std::ios::binary);
    for (const std::string& file : files) list << file << '\0';
    list.close();
    // Against MariaDB Connector/C, then against the MySQL 8 client headers
    // when they are there.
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
    if (status == 0 && !::testing::Test::HasFailure()) nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    return completed;
}

bool any_table(Table&) { return true; }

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

}  // namespace

TEST(GeneratedFiles, CompileAsC99ForRandomAsciiTables) {
    Random random(20261222);
    const int tables = 400;
    // The tables must exercise the whole file, not only the failure paths.
    EXPECT_GE(generate_and_compile(random, random_name, random_name, any_table, tables), tables / 4)
        << "too few tables were generated in full";
}

TEST(GeneratedFiles, CompileAsC99ForRandomNamesTheHostAccepts) {
    Random random(20261223);
    const int tables = 600;
    EXPECT_GE(generate_and_compile(random, random_foreign_table_name, random_foreign_column_name, names_fit_for_c,
                                   tables),
              tables / 10)
        << "too few tables were generated in full";
    // Letters beyond ASCII must get through, not only plain names.
    EXPECT_GE(foreign_accepted, 20);
}
