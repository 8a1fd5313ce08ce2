// Arbitrary bytes as one table (names of any bytes, comments and type texts
// of any bytes or of the pieces of comment marks and line splices, any type
// code, extended code and length, any flags, a walk that fails at any
// column), generated
// through the plug-in's export, or in the extended form of corvenda-gen
// --extended, into a scratch directory.  After every input: generate
// returned 0 or -1, and nothing was written outside the output root.
//
// With CORVENDA_FUZZ_KEEP=<dir>, every file of a table that generate
// completed and whose names corvenda-gen's check of names takes is copied
// into <dir>/<hash>/, at its place below the output root, beside the input
// as <hash>.input, for scripts/test-fuzz to check them all at once: every
// such file must compile as C99 with warnings as errors, and every comment
// in it must hold under the preprocessor.  A table the host would refuse is
// still generated, for the checks above, but is not kept.  With
// CORVENDA_FUZZ_KEEP_NEW_PIECES=1 as well (while fuzzing), a table is kept
// only when a name, comment or type name holds a piece beyond ASCII (a lead
// byte with its continuation bytes), or a byte of a comment mark among
// neighbours, that no kept table held: the corpus keeps inputs for their
// paths through the code, not for their bytes, and a byte that a compiler
// refuses takes the same path as a letter it takes.
#include <fuzzer/FuzzedDataProvider.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "NameChecks.h"
#include "generate/Extended/TavrinExtended.h"
#include "support/FakeHost.h"

namespace {

// The output root lies eight directories below the scratch directory, so
// that a path climbing out of the root still lands inside the scratch
// directory, where the check below finds it.
constexpr int depth = 8;

std::string scratch;     // /tmp/corvenda-fuzz-XXXXXX
std::string sandbox;     // scratch/d/d/.../d (depth levels)
std::string output_root; // sandbox/out/
std::string keep_dir;    // CORVENDA_FUZZ_KEEP, with a slash; empty: keep nothing
bool keep_new_pieces = false;

[[noreturn]] void fail(const char* what, const char* path) {
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s: %s\n", what, path);
    std::abort();
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

void remove_tree(const std::string& path) { nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

// Every entry below `scratch` must be one of the sandbox's own directories
// or lie inside the output root.
int check_entry(const char* path, const struct stat*, int, struct FTW*) {
    const std::string p = path;
    if (p.compare(0, output_root.size(), output_root) == 0 || p + "/" == output_root) return 0;
    if (sandbox.compare(0, p.size(), p) == 0 && (p.size() == sandbox.size() || sandbox[p.size()] == '/')) return 0;
    fail("written outside the output root", path);
}

void setup() {
    const char* tmp = std::getenv("TMPDIR");
    scratch = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvenda-fuzz-XXXXXX";
    if (mkdtemp(scratch.data()) == nullptr) fail("mkdtemp", scratch.c_str());
    sandbox = scratch;
    for (int i = 0; i < depth; ++i) {
        sandbox += "/d";
        if (mkdir(sandbox.c_str(), 0700) != 0) fail("mkdir", sandbox.c_str());
    }
    output_root = sandbox + "/out/";
    std::atexit([] { remove_tree(scratch); });
    const char* keep = std::getenv("CORVENDA_FUZZ_KEEP");
    if (keep != nullptr && *keep != '\0') keep_dir = std::string(keep) + "/";
    const char* pieces = std::getenv("CORVENDA_FUZZ_KEEP_NEW_PIECES");
    keep_new_pieces = pieces != nullptr && std::strcmp(pieces, "1") == 0;
}

// Adds the pieces beyond ASCII of `text` to `pieces`.
void add_pieces(const std::string& text, std::set<std::string>& pieces) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        pieces.insert(text.substr(at, end - at));
        at = end;
    }
}

// The kind of a byte next to a possible comment mark: the byte itself when it
// can be part of a mark, a trigraph or a line splice, "s" for the white
// space a compiler passes over before a line end, "x" for any other.
char mark_kind(char c) {
    if (std::strchr("*/\\?=()'<!>-\r\n", c) != nullptr && c != '\0') return c;
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v') return 's';
    return c == '\0' ? '0' : 'x';
}

// Adds to `pieces` the surroundings of every byte of `text` that can begin
// or end a comment mark, a trigraph or a line splice (* / \ ?): the kinds of
// the two bytes before it and of the two after it, "^" beyond the text,
// whose neighbour in the file is the template or another text.
void add_mark_pieces(const std::string& text, std::set<std::string>& pieces) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (std::strchr("*/\\?", text[at]) == nullptr || text[at] == '\0') continue;
        std::string piece = "mark ";
        for (std::size_t i = at; i < at + 5; ++i)
            piece += i < 2 || i - 2 >= text.size() ? '^' : mark_kind(text[i - 2]);
        pieces.insert(piece);
    }
}

// Whether the table holds a piece beyond ASCII, or a comment mark among
// neighbours, that no table before it held; the table's pieces count as
// held from now on.
bool has_new_piece(const corvenda_test::Table& table) {
    static std::set<std::string> held;
    std::set<std::string> pieces;
    const auto add = [&pieces](const std::string& text) {
        add_pieces(text, pieces);
        add_mark_pieces(text, pieces);
    };
    add(table.name_);
    add(table.comment_);
    for (const corvenda_test::Column& column : table.columns) {
        add(column.name_);
        add(column.comment_);
        add(column.type_name_);
    }
    const std::size_t before = held.size();
    held.insert(pieces.begin(), pieces.end());
    return held.size() != before;
}

// What corvenda-gen checks of a table's names before it hands the table
// over: a table it refuses never reaches the plug-in there.
bool host_takes_names(const corvenda_test::Table& table) {
    if (!corvenda::identifier_problem(table.name_).empty()) return false;
    for (const corvenda_test::Column& column : table.columns)
        if (!corvenda::identifier_problem(column.name_).empty()) return false;
    return true;
}

std::vector<std::string> written_files;

int collect_file(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_F) written_files.emplace_back(path);
    return 0;
}

void copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    if (!out.flush()) fail("cannot keep the file", to.c_str());
}

// Creates the directories of `path` below `top` (which exists).
void make_parents(const std::string& top, const std::string& path) {
    for (std::size_t at = path.find('/', top.size()); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0700);
}

// The files under the output root, at their places below <hash>/, and the
// input as <hash>.input, named by a hash of the input (FNV-1a), so that a
// file that does not compile leads to its input; the extended form's
// source finds its header beside it.
void keep_files(const std::uint8_t* input, std::size_t size) {
    written_files.clear();
    nftw(output_root.c_str(), collect_file, 16, FTW_PHYS);
    if (written_files.empty()) return;
    unsigned long long hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ input[i]) * 1099511628211ULL;
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx", hash);
    std::ofstream(keep_dir + name + ".input", std::ios::binary).write(reinterpret_cast<const char*>(input),
                                                                     static_cast<std::streamsize>(size));
    const std::string top = keep_dir + name + "/";
    mkdir(top.c_str(), 0700);
    for (const std::string& file : written_files) {
        const std::string kept = top + file.substr(output_root.size());
        make_parents(top, kept);
        copy_file(file, kept);
    }
}

std::string bytes(FuzzedDataProvider& data, std::size_t max) { return data.ConsumeRandomLengthString(max); }

// A text of any bytes, or one made of the pieces of comment marks, trigraphs
// and line splices, one piece a byte, so that they meet in every order far
// more often than in bytes drawn at random.
std::string text(FuzzedDataProvider& data, std::size_t max) {
    if (data.ConsumeBool()) return bytes(data, max);
    static const char* const pieces[] = {"*", "/", "\\", "?", "=", " ", "\t", "\f", "\v", "\r", "\n", "x", "int x;"};
    constexpr int count = static_cast<int>(sizeof(pieces) / sizeof(pieces[0]));
    std::string made;
    const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(0, max / 2);
    for (std::size_t i = 0; i < length && data.remaining_bytes() > 0; ++i)
        made += pieces[data.ConsumeIntegralInRange<int>(0, count - 1)];
    return made;
}

int type_code(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: return data.ConsumeIntegral<int>();
        default: return data.ConsumeIntegralInRange<int>(-2, 40);
    }
}

// The code of a column in the extended form beyond its type: mostly one of
// the extended form's own (TEXT held whole, bytes, BIT), now and then any.
int extended_type(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: return data.ConsumeIntegral<int>();
        case 1: return data.ConsumeIntegralInRange<int>(-2, 40);
        default: return data.ConsumeIntegralInRange<int>(tavrin::type_code::whole_text, tavrin::type_code::bits);
    }
}

int length(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return data.ConsumeIntegral<int>();
        default: return data.ConsumeIntegralInRange<int>(-2, 500);
    }
}

// The runtime the kept files of the extended form include and call, once,
// at the top of the kept files (scripts/test-fuzz compiles them with -I
// there).
bool keep_runtime(corvenda_test::Host& host, tavrin::ExtendedGenerate& extended) {
    host.language_ = "English";
    if (extended.generate_runtime() != 0) fail("cannot generate the runtime", output_root.c_str());
    for (const char* file : {"corvenda_runtime.h", "corvenda_runtime.c"}) copy_file(output_root + file, keep_dir + file);
    remove_tree(output_root);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    static bool ready = (setup(), true);
    (void)ready;
    static corvenda_test::Host host(output_root);
    // One generator of each form for the whole run, as a host keeps it: they
    // are never freed.
    static tavrin::IGenerate* plugin = registGenerate(&host);
    static tavrin::ExtendedGenerate extended(&host);
    static bool runtime_kept = keep_dir.empty() || keep_runtime(host, extended);
    (void)runtime_kept;

    FuzzedDataProvider data(input, size);
    switch (data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: host.language_ = "Chinese"; break;
        case 1: host.language_ = bytes(data, 16); break;
        default: host.language_ = "English"; break;
    }
    const bool extended_form = data.ConsumeBool();
    host.errors.clear();

    corvenda_test::Table table;
    table.name_ = bytes(data, 48);
    table.comment_ = text(data, 64);
    table.folder_ = data.ConsumeBool() ? bytes(data, 32) : "";
    const int columns = data.ConsumeIntegralInRange<int>(0, 40);
    for (int i = 0; i < columns && data.remaining_bytes() > 0; ++i) {
        corvenda_test::Column column;
        column.name_ = bytes(data, 40);
        column.comment_ = text(data, 40);
        column.type_name_ = text(data, 24);
        column.type_ = type_code(data);
        column.length_ = length(data);
        const std::uint8_t flags = data.ConsumeIntegral<std::uint8_t>();
        column.key_ = (flags & 1) != 0;
        column.auto_increment_ = (flags & 2) != 0;
        column.generated_ = (flags & 4) != 0;
        column.unsigned_ = (flags & 8) != 0;
        column.nullable_ = (flags & 16) != 0;
        column.default_ = (flags & 32) != 0;
        if ((flags & 64) != 0) column.extended_ = extended_type(data);
        table.columns.push_back(column);
    }
    if (data.ConsumeBool()) {
        table.fail_walk = data.ConsumeIntegralInRange<int>(0, 14);
        table.fail_after_columns = data.ConsumeIntegralInRange<std::size_t>(0, table.columns.size());
    }

    const int result = extended_form ? extended.generate(table.model()) : plugin->generate(&table);
    if (result != 0 && result != -1) {
        std::fprintf(stderr, "FUZZ CHECK FAILED: generate returned %d\n", result);
        std::abort();
    }
    nftw(scratch.c_str(), check_entry, 16, FTW_PHYS);
    if (result == 0 && !keep_dir.empty() && host_takes_names(table) && (!keep_new_pieces || has_new_piece(table)))
        keep_files(input, size);
    remove_tree(output_root);
    return 0;
}
