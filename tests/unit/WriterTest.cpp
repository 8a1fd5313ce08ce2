// The line writer: formatted lines as printf would write them, and runs of
// fixed lines given as raw strings.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "UnitSupport.h"

namespace {

using namespace corvenda_test;

// The buffer must hold the longest case, 1500 characters plus the number, or snprintf would cut
// the expected text short.
std::string printf_text(const char* format, const char* text, int number) {
    char buffer[2048];
    std::snprintf(buffer, sizeof(buffer), format, text, number);
    return buffer;
}

TEST(Format, WritesTheBytesOfPrintf) {
    const std::string long_text(1500, 'x');  // longer than one line buffer
    struct Case {
        const char* text;
        int number;
    };
    const Case cases[] = {
        {"", 0}, {"name", 7}, {"a b", -1}, {"c", INT_MAX}, {"d", INT_MIN}, {long_text.c_str(), 42},
    };
    for (const Case& c : cases) {
        // A new emitter for each case, because text() returns everything written since the emitter
        // was made.
        Emitter e;
        e.code.format("[%s] %d%% of %d;\n", c.text, c.number, c.number);
        char expected[2048];
        std::snprintf(expected, sizeof(expected), "[%s] %d%% of %d;\n", c.text, c.number, c.number);
        EXPECT_EQ(e.text(), expected) << c.number;
    }
    Emitter e;
    // No line break at the end, so the pending text must still come out when text() flushes.
    e.code.format("%s|%d", long_text.c_str(), 5);
    EXPECT_EQ(e.text(), printf_text("%s|%d", long_text.c_str(), 5));
}

// The percent signs and the backslash in the block must come through unformatted. Of the two
// breaks opening the second block one survives, which gives three in a row before "second".
TEST(WriteLines, DropsOnlyTheLineBreakAfterTheOpening) {
    Emitter e;
    e.code.write_lines(R"c(
    if (ret) {
        printf("stmt[%d]:%s\n", ret, "x");
    }

)c");
    e.code.write_lines(R"c(

second)c");
    // Without a leading break nothing is dropped, and the text joins straight on as "secondthird".
    e.code.write_lines("third\n");
    EXPECT_EQ(e.text(),
              "    if (ret) {\n        printf(\"stmt[%d]:%s\\n\", ret, \"x\");\n    }\n\n\nsecond"
              "third\n");
}

}  // namespace
