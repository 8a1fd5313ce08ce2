// Helpers of the unit tests: an emitter whose output is kept in a temporary
// stream, a scratch directory, and file reading.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generate/Venbrook/TavrinCode.h"
#include "support/FakeHost.h"

namespace corvenda_test {

// A TavrinCode writing into an anonymous temporary file, for the emitters
// that are called on their own.
struct Emitter {
    Host host;
    tavrin::TavrinCode code{&host};

    Emitter() { code.out = std::tmpfile(); }
    explicit Emitter(const std::string& language) : Emitter() { host.language_ = language; }
    ~Emitter() {
        if (code.out != nullptr) std::fclose(code.out);
    }
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    // Everything written so far.
    std::string text() {
        std::fflush(code.out);
        std::rewind(code.out);
        std::string all;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), code.out)) > 0) all.append(buffer, n);
        return all;
    }
};

// A fresh directory under /tmp, removed with everything in it.
struct TempDir {
    std::string path;  // without a trailing separator

    TempDir() {
        char name[] = "/tmp/corvenda-unit-XXXXXX";
        if (mkdtemp(name) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path = name;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& relative) const { return path + "/" + relative; }

    // Every entry below the directory, relative and sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            all.push_back(std::filesystem::relative(entry.path(), path).string());
        std::sort(all.begin(), all.end());
        return all;
    }
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Sets an environment variable for the lifetime of the object, then puts
// back what was there before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace corvenda_test
