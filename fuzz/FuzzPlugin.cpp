// Arbitrary bytes as one table (names and comments of any bytes, any type
// code and length, any flags, a walk that fails at any column), generated
// through the plug-in's export into a scratch directory.  After every input:
// generate returned 0 or -1, and nothing was written outside the output
// root.
#include <fuzzer/FuzzedDataProvider.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/FakeHost.h"

namespace {

// The output root lies eight directories below the scratch directory, so
// that a path climbing out of the root still lands inside the scratch
// directory, where the check below finds it.
constexpr int depth = 8;

std::string scratch;     // /tmp/corvenda-fuzz-XXXXXX
std::string sandbox;     // scratch/d/d/.../d (depth levels)
std::string output_root; // sandbox/out/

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
}

std::string bytes(FuzzedDataProvider& data, std::size_t max) { return data.ConsumeRandomLengthString(max); }

int type_code(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: return data.ConsumeIntegral<int>();
        default: return data.ConsumeIntegralInRange<int>(-2, 40);
    }
}

int length(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return data.ConsumeIntegral<int>();
        default: return data.ConsumeIntegralInRange<int>(-2, 500);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    static bool ready = (setup(), true);
    (void)ready;
    static corvenda_test::Host host(output_root);
    // One generator for the whole run, as a host keeps it: it is never freed.
    static tavrin::IGenerate* generator = registGenerate(&host);

    FuzzedDataProvider data(input, size);
    switch (data.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: host.language_ = "Chinese"; break;
        case 1: host.language_ = bytes(data, 16); break;
        default: host.language_ = "English"; break;
    }
    host.errors.clear();

    corvenda_test::Table table;
    table.name_ = bytes(data, 48);
    table.comment_ = bytes(data, 64);
    table.folder_ = data.ConsumeBool() ? bytes(data, 32) : "";
    const int columns = data.ConsumeIntegralInRange<int>(0, 40);
    for (int i = 0; i < columns && data.remaining_bytes() > 0; ++i) {
        corvenda_test::Column column;
        column.name_ = bytes(data, 40);
        column.comment_ = bytes(data, 40);
        column.type_name_ = bytes(data, 24);
        column.type_ = type_code(data);
        column.length_ = length(data);
        const std::uint8_t flags = data.ConsumeIntegral<std::uint8_t>();
        column.key_ = (flags & 1) != 0;
        column.auto_increment_ = (flags & 2) != 0;
        column.generated_ = (flags & 4) != 0;
        column.unsigned_ = (flags & 8) != 0;
        table.columns.push_back(column);
    }
    if (data.ConsumeBool()) {
        table.fail_walk = data.ConsumeIntegralInRange<int>(0, 14);
        table.fail_after_columns = data.ConsumeIntegralInRange<std::size_t>(0, table.columns.size());
    }

    const int result = generator->generate(&table);
    if (result != 0 && result != -1) {
        std::fprintf(stderr, "FUZZ CHECK FAILED: generate returned %d\n", result);
        std::abort();
    }
    nftw(scratch.c_str(), check_entry, 16, FTW_PHYS);
    remove_tree(output_root);
    return 0;
}
