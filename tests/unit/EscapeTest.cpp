// Host text made safe for C string literals, SQL identifiers and comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "generate/Escape.h"

namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

struct Case {
    std::string in;
    std::string out;
};

TEST(CLiteral, EscapesWhatALiteralCannotHold) {
    const Case cases[] = {
        {"", ""},
        {"plain text, 100%", "plain text, 100%"},
        {"a\\b", "a\\\\b"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"it's", "it's"},
        {"\n", "\\012"},
        {"\r\t", "\\015\\011"},
        {"\x01" "2", "\\0012"},  // three digits, so a following digit stays a digit
        {"\x1f", "\\037"},
        {"\x7f", "\\177"},
        {std::string("a\0b", 3), "a\\000b"},
        {" ~", " ~"},
        {"\x80\xD3\xC3\xFF", "\x80\xD3\xC3\xFF"},
        // No trigraph may form: two question marks and "=" would be "#".
        {"?\?=", "?\\?="},
        {"?\?\?", "?\\?\\?"},
        {"a?b?c", "a?b?c"},
        {"?\"?", "?\\\"?"},
    };
    for (const Case& c : cases) EXPECT_EQ(tavrin::c_literal(c.in), c.out) << "text \"" << c.in << '"';
}

// Whatever the bytes, the result holds no control byte, no bare quote or
// backslash and no "??".
TEST(CLiteral, EveryByteComesOutPrintable) {
    for (int b = 0; b < 256; ++b) {
        const std::string in = std::string(1, static_cast<char>(b)) + "?" + std::string(1, static_cast<char>(b));
        const std::string out = tavrin::c_literal(in);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(out[i]);
            EXPECT_TRUE(c >= 0x80 || (c >= 0x20 && c != 0x7F)) << "byte " << b;
            if (out[i] == '\\') {
                ++i;  // the escaped character
                ASSERT_LT(i, out.size());
                if (out[i] >= '0' && out[i] <= '7') i += 2;
            } else {
                EXPECT_NE(out[i], '"') << "byte " << b;
            }
        }
        EXPECT_EQ(out.find("??"), std::string::npos) << "byte " << b;
    }
}

TEST(SqlIdentifier, QuotesOnlyWhatMustBeQuoted) {
    const Case cases[] = {
        {"user_info", "user_info"},
        {"_x1", "_x1"},
        {"Orders", "Orders"},
        {"order", "`order`"},
        {"ORDER", "`ORDER`"},
        {"Desc", "`Desc`"},
        {"select", "`select`"},
        {"current_date", "`current_date`"},
        {"zerofill", "`zerofill`"},
        {"accessible", "`accessible`"},
        {"1abc", "`1abc`"},
        {"user name", "`user name`"},
        {"e-mail", "`e-mail`"},
        {"a`b", "`a``b`"},
        {"``", "``````"},
        {"", "``"},
        {"\xD3\xC3\xBB\xA7", "`\xD3\xC3\xBB\xA7`"},
    };
    for (const Case& c : cases) EXPECT_EQ(tavrin::sql_identifier(c.in), c.out) << "name \"" << c.in << '"';
}

TEST(ReservedWords, SortedUpperCaseAndFoundInAnyCase) {
    const char* const* begin = tavrin::reserved_words;
    const char* const* end = begin + tavrin::reserved_word_count;
    ASSERT_GT(tavrin::reserved_word_count, 200u);
    const auto before = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
    EXPECT_TRUE(std::is_sorted(begin, end, before));
    EXPECT_EQ(std::adjacent_find(begin, end, [](const char* a, const char* b) { return std::strcmp(a, b) == 0; }),
              end);
    for (const char* const* word = begin; word != end; ++word) {
        std::string lower = *word;
        for (char& c : lower) {
            EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << *word;
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::string mixed = lower;
        mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
        EXPECT_TRUE(tavrin::is_reserved_word(*word)) << *word;
        EXPECT_TRUE(tavrin::is_reserved_word(lower)) << lower;
        EXPECT_TRUE(tavrin::is_reserved_word(mixed)) << mixed;
        // One letter more or less is no reserved word (unless it is one too).
        for (const std::string& near : {lower + "x", lower.substr(0, lower.size() - 1), "x" + lower}) {
            const bool listed = std::any_of(begin, end, [&](const char* w) {
                return same_ignoring_case(w, near);
            });
            EXPECT_EQ(tavrin::is_reserved_word(near), listed) << near;
        }
    }
    for (const char* word : {"", "a", "orders", "user", "name", "id", "zzz", "ACCESSIBLEX", "_"})
        EXPECT_FALSE(tavrin::is_reserved_word(word)) << word;
}

TEST(CommentText, SpacesCommentMarks) {
    const Case cases[] = {
        {"", ""},
        {"plain / text * here", "plain / text * here"},
        {"*/", "* /"},
        {"/*", "/ *"},
        {"*/*", "* / *"},
        {"/*/", "/ * /"},
        {"**/", "** /"},
        {"a /* b */ c", "a / * b * / c"},
        {"//", "//"},
        // "??/" before the end of a line joined the next line to the comment
        // (found by the property test); every trigraph is broken up.
        {"a?\?/", "a? ?/"},
        {"?\?=?\?(?\?)?\?'?\?<?\?!?\?>?\?-", "? ?=? ?(? ?)? ?'? ?<? ?!? ?>? ?-"},
        {"?\?\?\?/", "?\?? ?/"},
        {"?\?x ?\? ?", "?\?x ?\? ?"},
        {"?\?", "?\?"},
        // Bidirectional controls (GCC refuses an unpaired one, and they can
        // make code read in another order than it compiles); other UTF-8
        // stays as it is.
        {"a\xE2\x80\xAE" "b", "aU+202Eb"},
        {"\xE2\x81\xA6x\xE2\x81\xA9", "U+2066xU+2069"},
        {"\xD8\x9C\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA", "U+061CU+200EU+200FU+202A"},
        {"*\xE2\x80\xAE/", "*U+202E/"},
        {"\xE2\x80\xAE*/", "U+202E* /"},
        {"\xE2\x80\x94 \xE2\x80 \xE2\x81\xA5 \xD8\x9B", "\xE2\x80\x94 \xE2\x80 \xE2\x81\xA5 \xD8\x9B"},
    };
    for (const Case& c : cases) EXPECT_EQ(tavrin::comment_text(c.in), c.out) << "text \"" << c.in << '"';
}

// C joins a line that ends in a backslash to the next before it looks for
// comments: "*\" + LF + "/" ends the comment, and what follows is code.  A
// backslash before a line end, or at the end of the text (the next text or
// the template may put one there), is written as its code point; every
// other backslash, and every line end, stays.
TEST(CommentText, JoinsNoLines) {
    const Case cases[] = {
        {"x *\\\n/\nint f;\n/\\\n* y", "x *U+005C\n/\nint f;\n/U+005C\n* y"},
        {"*\\\r\n/", "*U+005C\r\n/"},
        {"*\\\r/", "*U+005C\r/"},
        // GCC and clang also join across spaces, tabs, form feeds and
        // vertical tabs.
        {"*\\ \t\f\v\n/", "*U+005C \t\f\v\n/"},
        {"C:\\dir\\", "C:\\dirU+005C"},
        {"a\\  ", "aU+005C  "},
        {std::string("*\\\0/", 4), std::string("*U+005C\0/", 9)},
        {"\\\\\n", "\\U+005C\n"},
        {"*\\\n/*", "*U+005C\n/ *"},
        // The trigraph of a backslash is broken up like every trigraph.
        {"*?\?/\n/", "*? ?/\n/"},
        {"C:\\dir\\file.txt", "C:\\dir\\file.txt"},
        {"a\\b\nc\\ d", "a\\b\nc\\ d"},
        {"line one\nline two\r\nline three\r", "line one\nline two\r\nline three\r"},
        {"\n\\x", "\n\\x"},
    };
    for (const Case& c : cases) EXPECT_EQ(tavrin::comment_text(c.in), c.out) << "text \"" << c.in << '"';
}

TEST(Trigraphs, FoundWhereACompilerReplacesThem) {
    for (const char* text : {"tri?\?=graph", "?\?(", "a?\?/", "?\?)", "?\?'", "?\?<", "?\?!", "?\?>", "x?\?-"})
        EXPECT_TRUE(tavrin::has_trigraph(text)) << text;
    for (const char* text : {"", "?", "?\?", "a?\?", "?\?x", "? ?=", "?=?", "?\?\?"})
        EXPECT_FALSE(tavrin::has_trigraph(text)) << text;
}

}  // namespace
