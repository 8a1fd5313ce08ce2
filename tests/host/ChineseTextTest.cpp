// Comments for a file in Chinese: GB18030 that the plug-in's comment
// escaping leaves whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ChineseText.h"
#include "Platform.h"
#include "generate/Escape.h"

namespace {

// The UTF-8 form of a code point of the Basic Multilingual Plane.
std::string utf8(std::uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

TEST(Gb18030Comment, ConvertsWhatThePluginKeepsAndNamesTheRest) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"\xE5\xAE\xA2\xE6\x88\xB7 \xE8\xA1\xA8", "\xBF\xCD\xBB\xA7 \xB1\xED"},  // 客户 表
        {"x */ y ?\?/", "x */ y ?\?/"},  // ASCII: the plug-in's escaping does its work
        // 販 is D8 9C, which the plug-in takes for U+061C in UTF-8.
        {"\xE8\xB2\xA9", "U+8CA9"},
        // 淺 is 9C 5C: its 0x5C is a backslash before a line end, or at the
        // end, for the plug-in and for a C compiler; elsewhere it stays.
        {"\xE6\xB7\xBA\xE8\x89\xB2", "\x9C\x5C\xC9\xAB"},     // 淺色
        {"\xE6\xB7\xBA", "U+6DFA"},                            // 淺
        {"\xE6\xB7\xBA \t\n\xE6\xAC\xA1", "U+6DFA \t\n\xB4\xCE"},  // 淺, spaces, LF, 次
        {"\xE6\xB7\xBA\r", "U+6DFA\r"},
        // 仑 ends in D8, 淍 begins with 9C: side by side they make D8 9C.
        {"\xE4\xBB\x91\xE6\xB7\x8D", "\xC2\xD8U+6DCD"},
        // A bidirectional control, which the plug-in knows only in UTF-8.
        {"a\xE2\x80\xAE" "b", "aU+202Eb"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(corvenda::gb18030_comment(c.text, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
    std::string out;
    EXPECT_FALSE(corvenda::gb18030_comment("caf\xE9", out));  // latin1, not UTF-8
}

// Every character of the CJK block alone, before a line end, and beside the
// characters that end in D8 or begin with 9C: the result is the character's
// GB18030 bytes or its code point, and the plug-in's comment escaping leaves
// it as it is.
TEST(Gb18030Comment, ThePluginsEscapingLeavesEveryCjkCharacterWhole) {
    const std::string ends_in_d8 = "\xE5\x85\xB3";     // 关, B9 D8
    const std::string begins_9c = "\xE6\xB7\x8D";      // 淍, 9C 40
    for (std::uint32_t c = 0x4E00; c <= 0x9FA5; ++c) {
        const std::string character = utf8(c);
        std::string bytes;
        ASSERT_TRUE(corvenda::platform::utf8_to_gb18030(character, bytes));
        char name[8];
        std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(c));
        for (const std::string& text :
             {character, character + " \n", ends_in_d8 + character, character + begins_9c}) {
            std::string out;
            ASSERT_TRUE(corvenda::gb18030_comment(text, out)) << name;
            EXPECT_EQ(tavrin::comment_text(out), out) << name << " in " << text;
            EXPECT_TRUE(out.find(bytes) != std::string::npos || out.find(name) != std::string::npos) << name;
        }
    }
}

}  // namespace
