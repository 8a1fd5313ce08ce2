// What the golden tests share: reading a file, comparing generated text with
// a golden file (or rewriting it when CORVENDA_UPDATE_GOLDEN is set), and a
// fresh output root.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace corvenda_golden {

inline std::string read_text(const std::string& path) {
    std::ifstream in(path);  // text mode: CR LF reads as LF on Windows
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size() - 1;
        lines.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

// Where `actual` differs from `expected`, as diff -u shows it: hunks of the
// lines that differ, "-" those of the golden file, "+" those generated,
// each after "@@ -<line>,<count> +<line>,<count> @@" and between three
// lines of context (" ").  A last line without its line end is followed by
// "\ No newline at end of file".  Empty when both are the same.
inline std::string line_diff(const std::string& expected, const std::string& actual) {
    if (expected == actual) return "";
    const std::vector<std::string> a = lines_of(expected), b = lines_of(actual);
    // The lines both keep, by the longest common subsequence of the part
    // between the common first and last lines (one block when that part
    // is too large to compare line by line).
    std::size_t first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
    std::size_t end_a = a.size(), end_b = b.size();
    while (end_a > first && end_b > first && a[end_a - 1] == b[end_b - 1]) --end_a, --end_b;
    const std::size_t n = end_a - first, m = end_b - first;
    // ops: ' ' kept, '-' only in a, '+' only in b, in order
    std::string ops(first, ' ');
    if (n * m <= 16u * 1024 * 1024) {
        std::vector<std::vector<unsigned>> common(n + 1, std::vector<unsigned>(m + 1, 0));
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                common[i][j] = a[first + i] == b[first + j] ? common[i + 1][j + 1] + 1
                                                            : std::max(common[i + 1][j], common[i][j + 1]);
        std::size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[first + i] == b[first + j]) ops += ' ', ++i, ++j;
            else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) ops += '-', ++i;
            else ops += '+', ++j;
        }
    } else {
        ops += std::string(n, '-') + std::string(m, '+');
    }
    ops += std::string(a.size() - end_a, ' ');

    const auto shown = [](char mark, const std::string& line) {
        std::string text = mark + line;
        if (text.back() != '\n') text += "\n\\ No newline at end of file\n";
        return text;
    };
    const std::size_t context = 3;
    std::string out;
    std::size_t k = 0, line_a = 0, line_b = 0;  // ops[k] is at line_a of a, line_b of b
    while (k < ops.size()) {
        if (ops[k] == ' ') {
            ++k, ++line_a, ++line_b;
            continue;
        }
        // A hunk: from `context` lines before this change to `context`
        // after the last change that is no further than 2 * context from
        // the one before it.
        const std::size_t back = std::min(context, line_a);
        std::size_t start = k - back, end = k;
        for (std::size_t kept = 0; end < ops.size() && kept <= 2 * context; ++end)
            kept = ops[end] == ' ' ? kept + 1 : 0;
        // `end` is past 2 * context + 1 kept lines, or at the end
        std::size_t last = end;
        while (last > k && ops[last - 1] == ' ') --last;
        end = std::min(ops.size(), last + context);
        std::size_t count_a = 0, count_b = 0;
        std::string body;
        std::size_t i = line_a - back, j = line_b - back;
        for (std::size_t h = start; h < end; ++h) {
            if (ops[h] != '+') body += shown(ops[h], a[i++]), ++count_a;
            else body += shown('+', b[j]), ++count_b;
            if (ops[h] == '+') ++j;
            else if (ops[h] == ' ') ++j, ++count_b;
        }
        out += "@@ -" + std::to_string(line_a - back + 1) + "," + std::to_string(count_a) + " +" +
               std::to_string(line_b - back + 1) + "," + std::to_string(count_b) + " @@\n" + body;
        line_a = i, line_b = j, k = end;
    }
    return out;
}

// `actual` equals the golden file `name` of `directory`; where it does not,
// the lines that differ are shown, not the whole file.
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
    EXPECT_TRUE(expected == actual) << "generated text differs from " << path << " (- golden, + generated):\n"
                                    << line_diff(expected, actual);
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
