// What the golden tests share: reading a file, comparing generated text with
// a golden file (or rewriting it when CORVENDA_UPDATE_GOLDEN is set), and a
// fresh output root.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvenda_golden {

inline std::string read_text(const std::string& path) {
    std::ifstream in(path);  // text mode: CR LF reads as LF on Windows
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `actual` equals the golden file `name` of `directory`.
inline void expect_golden_in(const std::string& directory, const std::string& name, const std::string& actual) {
    const std::string path = directory + "/" + name;
    const char* update = std::getenv("CORVENDA_UPDATE_GOLDEN");
    if (update != nullptr && *update != '\0' && *update != '0') {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream probe(path);
    ASSERT_TRUE(probe.good()) << "missing golden file " << path << " (CORVENDA_UPDATE_GOLDEN=1 writes it)";
    const std::string expected = read_text(path);
    EXPECT_EQ(expected, actual) << "generated text differs from " << path;
}

// A fresh output root of its own: the tests run in parallel processes.
inline std::filesystem::path temp_root() {
    static int counter = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
        ("corvenda-golden-" + std::to_string(stamp) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(root);
    return root;
}

}  // namespace corvenda_golden
