// Every format string of the generators holds only the conversions the line
// writer knows (%s, %d and %%): a %u, %x or %ld would pass the compiler's
// printf check and come out of the writer as it stands.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct FormatCall {
    int line;
    std::string text;  // the string literals of the call, concatenated
};

bool is_identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads the literal starting at `i` (an ordinary "..." or a raw R"d(...)d"),
// appends its text to `text` (escapes kept as written) and returns the index
// after it.
std::size_t read_literal(const std::string& source, std::size_t i, std::string& text) {
    if (source[i] == 'R') {
        const std::size_t open = source.find('(', i + 2);
        const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
        const std::size_t end = source.find(close, open);
        text += source.substr(open + 1, end - open - 1);
        return end + close.size();
    }
    std::size_t j = i + 1;
    while (j < source.size() && source[j] != '"') {
        if (source[j] == '\\') text += source[j++];
        text += source[j++];
    }
    return j + 1;
}

// The calls of format(...) in a C++ source, with their string literals.
// Comments and character literals are passed over.
std::vector<FormatCall> format_calls(const std::string& source) {
    std::vector<FormatCall> calls;
    int line = 1;
    int depth = 0;  // parentheses open inside the current call; 0: none
    FormatCall current;
    std::size_t i = 0;
    while (i < source.size()) {
        const char c = source[i];
        if (c == '\n') ++line;
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            for (std::size_t k = i; k < end; ++k) line += source[k] == '\n';
            i = end + 2;
            continue;
        }
        if (c == '\'') {
            i += source[i + 1] == '\\' ? 4 : 3;
            continue;
        }
        const bool raw = source.compare(i, 2, "R\"") == 0 && (i == 0 || !is_identifier_char(source[i - 1]));
        if (c == '"' || raw) {
            std::string text;
            const std::size_t end = read_literal(source, i, text);
            for (std::size_t k = i; k < end; ++k) line += source[k] == '\n';
            if (depth > 0) current.text += text;
            i = end;
            continue;
        }
        if (source.compare(i, 7, "format(") == 0 && (i == 0 || !is_identifier_char(source[i - 1])) && depth == 0) {
            current = FormatCall{line, ""};
            depth = 1;
            i += 7;
            continue;
        }
        if (depth > 0 && c == '(') ++depth;
        if (depth > 0 && c == ')' && --depth == 0) calls.push_back(current);
        ++i;
    }
    return calls;
}

// The conversions of `text` other than %s, %d and %%.
std::vector<std::string> unknown_conversions(const std::string& text) {
    std::vector<std::string> unknown;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2)) {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next != 's' && next != 'd' && next != '%') unknown.push_back(text.substr(at, 2));
    }
    return unknown;
}

TEST(FormatStrings, TheScannerFindsEveryKindOfLiteral) {
    const std::string source = R"src(
// format("%u in a comment");
/* format("%x") */
void f() {
    format("    %s = %d;\n", a, b);
    format(R"c(    "%s" %ld)c" "\n", a, b);
    format(count == 0 ? "%s\"%%\"" : "%x", 'x', g(1, "%q"));
    write("%u");
    snprintf(buffer, size, "%u", 1);
    reformat("%u");
}
)src";
    const std::vector<FormatCall> calls = format_calls(source);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].line, 5);
    EXPECT_TRUE(unknown_conversions(calls[0].text).empty()) << calls[0].text;
    EXPECT_EQ(calls[1].line, 6);
    EXPECT_EQ(unknown_conversions(calls[1].text), std::vector<std::string>{"%l"});
    EXPECT_EQ(calls[2].line, 7);
    EXPECT_EQ(unknown_conversions(calls[2].text), (std::vector<std::string>{"%x", "%q"}));
}

TEST(FormatStrings, TheGeneratorsUseOnlyPercentSPercentDAndPercentPercent) {
    const std::filesystem::path root = CORVENDA_SOURCE_DIR "/generate";
    int calls = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const FormatCall& call : format_calls(source)) {
            ++calls;
            for (const std::string& conversion : unknown_conversions(call.text))
                ADD_FAILURE() << entry.path().string() << ":" << call.line << ": format conversion " << conversion;
        }
    }
    EXPECT_GT(calls, 0) << "no format call found under " << root;
}

}  // namespace
