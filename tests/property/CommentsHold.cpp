// Every short text of the bytes that make comment marks, trigraphs and line
// splices, through comment_text, in the places where the emitters put host
// text: the comments must hold under the preprocessors of gcc and clang
// (tests/support/comments-hold).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "generate/Escape.h"

namespace {

// The bytes that begin or end a mark, a trigraph ("??/" is a backslash) or
// a line splice, white space that GCC and clang pass over between a
// backslash and its line end, the line ends, a NUL and a letter.
const char alphabet[] = {'*', '/', '\\', '?', '=', ' ', '\t', '\f', '\v', '\r', '\n', '\0', 'x'};

// Every text of up to `length` bytes of the alphabet.
std::vector<std::string> texts_up_to(std::size_t length) {
    std::vector<std::string> texts = {""};
    for (std::size_t from = 0, size = 1; size <= length; ++size) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i)
            for (const char c : alphabet) texts.push_back(texts[i] + c);
        from = to;
    }
    return texts;
}

// A text as the emitters write it: comment_text, and, as format's %s does,
// up to its first NUL.
std::string written(const std::string& text) { return tavrin::comment_text(text).c_str(); }

}  // namespace

TEST(CommentText, HoldsForEveryShortTextInEveryPlace) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvenda-comments-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string file = dir + "/comments.c";
    std::ofstream out(file, std::ios::binary);
    int token = 0;
    const auto next = [&] { return "int k" + std::to_string(token++) + ";\n"; };
    // One text: "/* %s */", "    /* %s */", "/* Record of %s */", ...
    for (const std::string& text : texts_up_to(4)) out << next() << "/* " << written(text) << " */\n";
    // Two texts side by side: "/* %s %s */" (a label and a type text), and
    // the generated-from lines of the banner, " * %s - %s." and the Chinese
    // one, whose GBK letters stand right against the texts.
    const std::vector<std::string> pairs = texts_up_to(2);
    for (const std::string& first : pairs) {
        for (const std::string& second : pairs) {
            out << next() << "/* " << written(first) << ' ' << written(second) << " */\n";
            out << next() << "/**\n * " << written(first) << " - " << written(second) << ".\n */\n";
            out << next() << "/**\n * \xD2\xD4\xCF\xC2\xB4\xFA\xC2\xEB\xD2\xC0\xBE\xDD" << written(first) << '-'
                << written(second) << "\xC9\xFA\xB3\xC9\n */\n";
        }
    }
    out << next();
    out.close();
    ASSERT_TRUE(out);
    const std::string command = "'" CORVENDA_COMMENTS_HOLD "' '" + file + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "a comment does not hold; the file is kept: " << file;
    if (status == 0) {
        std::remove(file.c_str());
        rmdir(dir.c_str());
    }
}
