// Table patterns and the option meant by a mistyped one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "TablePatterns.h"

namespace {

TEST(MatchesPattern, GlobsOverWholeNames) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"orders", "orders", true},     {"orders", "order", false},      {"orders", "Orders", false},
        {"order*", "orders", true},     {"order*", "order", true},       {"order*", "my_orders", false},
        {"*s", "orders", true},         {"*s", "audit_log", false},      {"*", "", true},
        {"", "", true},                 {"", "a", false},                {"a?c", "abc", true},
        {"a?c", "ac", false},           {"*_*_*", "a_b_c", true},        {"*_*_*", "a_bc", false},
        {"*ab", "aab", true},           {"a*b*c", "axxbyybzc", true},    {"a*b*c", "axxbyybz", false},
        {"**x", "x", true},             {"?*", "", false},               {"gr\xc3\xb6*", "gr\xc3\xb6\xc3\x9f" "e", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(corvenda::matches_pattern(c.pattern, c.name), c.matches) << c.pattern << " on " << c.name;
    EXPECT_TRUE(corvenda::is_pattern("order*"));
    EXPECT_TRUE(corvenda::is_pattern("a?c"));
    EXPECT_FALSE(corvenda::is_pattern("orders"));
}

TEST(ClosestName, SuggestsOnlyNearNames) {
    const std::vector<std::string> known{"output", "host", "help", "plugin", "print-model", "skip-unsupported",
                                         "exclude", "folder"};
    struct Case {
        const char* typed;
        const char* meant;
    };
    const Case cases[] = {
        {"outptu", "output"},   {"ouput", "output"},  {"outputt", "output"}, {"hots", "host"},
        {"pluign", "plugin"},   {"exlude", "exclude"}, {"print-modle", "print-model"},
        {"skip-unsuported", "skip-unsupported"},       {"frobnicate", ""},  {"x", ""},
        {"hxxt", ""},           {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(corvenda::closest_name(c.typed, known), c.meant) << c.typed;
}

}  // namespace
