// Member identifiers, the string helpers under them, and the spaces writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnitSupport.h"

namespace {

using namespace corvenda_test;

struct NameCase {
    const char* raw;
    const char* identifier;
};

TEST(MemberName, TurnsRawNamesIntoCIdentifiers) {
    const NameCase cases[] = {
        {"user_name", "UserName"},
        {"USER_ID", "UserId"},
        {"name", "Name"},
        {"UserName", "Username"},
        {"ID", "Id"},
        {"_x", "X"},
        {"a__b", "AB"},
        {"x_", "X"},
        {"order_ID_no", "OrderIdNo"},
        {"user_2nd", "User2nd"},
        {"_", "_"},
        {"__", "__"},
        {"", ""},
        {"user_info", "UserInfo"},
        {"ORDER_ITEM", "OrderItem"},
        // Names that differ in case or underscores only collide.
        {"USER_NAME", "UserName"},
        {"User__Name", "UserName"},
        {"_user_name_", "UserName"},
        // Only letters, digits and "_" remain; no identifier starts with a digit.
        {"2nd_user", "_2ndUser"},
        {"2nd", "_2nd"},
        {"e-mail", "E_mail"},
        {"first name", "First_name"},
        {"price_$", "Price_"},
        {"a.b_c", "A_bC"},
        {"_9_lives", "_9Lives"},
        // Bytes of 0x80 and above are the host's code page and pass unchanged.
        {"\xD3\xC3\xBB\xA7_id", "\xD3\xC3\xBB\xA7Id"},
        {"x_\xC3\x84pfel", "X\xC3\x84pfel"},
    };
    Host host;
    tavrin::TavrinBase base(&host);
    for (const NameCase& c : cases) EXPECT_EQ(base.member_name(c.raw), c.identifier) << "raw name \"" << c.raw << '"';
}

// member_name is built in one pass; it must give what its definition from
// split and capitalize gives, for every name of up to five bytes drawn from
// the bytes that matter.
TEST(MemberName, AgreesWithSplitAndCapitalize) {
    Host host;
    tavrin::TavrinBase base(&host);
    const std::string bytes = "aZ_1-\xC3";
    const auto defined = [&base](const std::string& name) {
        const std::vector<std::string> pieces = base.split(name, "_");
        std::string joined = pieces.empty() ? base.capitalize(name) : "";
        for (const std::string& piece : pieces) joined += base.capitalize(piece);
        for (char& c : joined)
            if (c == '-') c = '_';
        if (!joined.empty() && joined[0] == '1') joined.insert(0, 1, '_');
        return joined;
    };
    std::vector<std::string> names = {""};
    for (std::size_t start = 0, length = 0; length < 5; ++length) {
        const std::size_t end = names.size();
        for (std::size_t i = start; i < end; ++i)
            for (const char b : bytes) names.push_back(names[i] + b);
        start = end;
    }
    for (const std::string& name : names) ASSERT_EQ(base.member_name(name), defined(name)) << '"' << name << '"';
}

struct SplitCase {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
};

TEST(Split, KeepsOnlyNonEmptyPiecesBetweenSeparators) {
    const SplitCase cases[] = {
        {"user_name", "_", {"user", "name"}},
        {"a__b__", "_", {"a", "b"}},
        {"__a", "_", {"a"}},
        {"ab", "_", {}},  // no separator: no pieces at all, not the whole text
        {"ab", "", {}},
        {"", "_", {}},
        {"", "", {}},
        {"___", "_", {}},
        {"a::b::c", "::", {"a", "b", "c"}},
        {"a:b", "::", {}},
        {"aaa", "aa", {"a"}},  // occurrences never overlap
        {"aaaa", "aa", {}},
        {"a", "abc", {}},  // a separator longer than the text never fits
        {"xab", "ab", {"x"}},
    };
    Host host;
    tavrin::TavrinBase base(&host);
    for (const SplitCase& c : cases) {
        EXPECT_EQ(base.split(c.text, c.separator), c.pieces) << "split \"" << c.text << "\" at \"" << c.separator << '"';
    }
}

TEST(Capitalize, LowersEverythingButAFirstLetter) {
    const NameCase cases[] = {
        {"hELLO", "Hello"}, {"ID", "Id"},   {"", ""},         {"2ND", "2nd"},
        {"_X", "_x"},       {"a", "A"},     {"Z", "Z"},       {"\xC4\xE3OK", "\xC4\xE3ok"},
        {"@Ab", "@ab"},     {"zZ", "Zz"},
    };
    Host host;
    tavrin::TavrinBase base(&host);
    for (const NameCase& c : cases) EXPECT_EQ(base.capitalize(c.raw), c.identifier) << "word \"" << c.raw << '"';
}

TEST(WriteSpaces, WritesExactlyCountSpaces) {
    const struct {
        int count;
        std::size_t written;
    } cases[] = {{0, 0}, {-3, 0}, {1, 1}, {4, 4}, {32, 32}, {33, 33}, {100, 100}};
    for (const auto& c : cases) {
        Emitter emitter;
        emitter.code.write_spaces(c.count);
        EXPECT_EQ(emitter.text(), std::string(c.written, ' ')) << "count " << c.count;
    }
}

}  // namespace
