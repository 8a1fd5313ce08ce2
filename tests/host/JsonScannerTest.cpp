// The quick scanner of the JSON model against nlohmann-json: what it takes
// gives the same events, in pieces of any size; what it declines goes to
// nlohmann-json, which tells what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "support/JsonEvents.h"

namespace {

using corvenda_test::nlohmann_events;
using corvenda_test::scanner_events;

struct ScanCase {
    const char* what;
    std::string text;
    bool taken;  // by the scanner; nlohmann-json takes it too
};

std::ostream& operator<<(std::ostream& out, const ScanCase& c) { return out << c.what; }

class Scanner : public testing::TestWithParam<ScanCase> {};

TEST_P(Scanner, TakesWhatNlohmannTakesWithTheSameEventsInPiecesOfAnySize) {
    const ScanCase& c = GetParam();
    std::string expected, lines;
    const bool nlohmann = nlohmann_events(c.text, expected);
    for (const std::size_t piece : {c.text.size() + 1, std::size_t(1), std::size_t(2), std::size_t(7)}) {
        const bool taken = scanner_events(c.text, piece, lines);
        EXPECT_EQ(taken, c.taken) << "pieces of " << piece;
        if (taken) {
            EXPECT_TRUE(nlohmann);
            EXPECT_EQ(lines, expected) << "pieces of " << piece;
        }
    }
}

const std::string deep = std::string(40, '[') + std::string(40, ']');

INSTANTIATE_TEST_SUITE_P(
    Inputs, Scanner,
    testing::Values(
        ScanCase{"model", "{\"language\": \"English\", \"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"id\", "
                          "\"type\": 3, \"length\": 0, \"is_key\": true, \"is_nullable\": false}]}]}", true},
        ScanCase{"blanks everywhere", " \t\r\n{ \"a\" :\n[ 1 , -2 ,true,false , null ] ,\"b\":{ } , \"c\":[]}\n", true},
        ScanCase{"escapes", R"({"s": "q\" b\\ s\/ \b\f\n\r\t end"})", true},
        ScanCase{"UTF-8 of two, three and four bytes", "[\"\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\"]",
                 true},
        ScanCase{"numbers", "[0, -0, 7, -45, 123456789012345678, -123456789012345678]", true},
        ScanCase{"a single value", "\"x\"", true},
        ScanCase{"nesting to the deepest", std::string(32, '[') + std::string(32, ']'), true},
        ScanCase{"\\u escape", R"(["\u00e9"])", false},
        ScanCase{"fraction", "[1.5]", false},
        ScanCase{"exponent", "[1e3]", false},
        ScanCase{"nineteen digits", "[1234567890123456789]", false},
        ScanCase{"byte order mark", "\xef\xbb\xbf{}", false},
        ScanCase{"deeper nesting", deep, false},
        ScanCase{"overlong UTF-8", "[\"\xc0\x80\"]", false},
        ScanCase{"a surrogate in UTF-8", "[\"\xed\xa0\x80\"]", false},
        ScanCase{"beyond U+10FFFF", "[\"\xf4\x90\x80\x80\"]", false},
        ScanCase{"a cut sequence", "[\"\xe4\xb8\"]", false},
        ScanCase{"a lone continuation byte", "[\"\x80\"]", false},
        ScanCase{"a control character", "[\"a\tb\"]", false},
        ScanCase{"a leading zero", "[01]", false},
        ScanCase{"a sign alone", "[-]", false},
        ScanCase{"a trailing comma", "[1,]", false},
        ScanCase{"a trailing comma in an object", "{\"a\": 1,}", false},
        ScanCase{"a key that is no string", "{a: 1}", false},
        ScanCase{"no colon", "{\"a\" 1}", false},
        ScanCase{"more after the value", "{} {}", false},
        ScanCase{"a misspelt literal", "[tru]", false},
        ScanCase{"a literal run on", "[truex]", false},
        ScanCase{"an open string", "[\"abc", false},
        ScanCase{"an open array", "[1, 2", false},
        ScanCase{"nothing", "", false},
        ScanCase{"only blanks", "  \n", false}));

}  // namespace
