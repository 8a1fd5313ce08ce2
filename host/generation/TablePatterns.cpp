#include "TablePatterns.h"

#include <cstddef>

namespace corvenda {

bool matches_pattern(const std::string& pattern, const std::string& name) {
    // Greedy with one point of return: the last `*` seen and where in the
    // name it began, enough for patterns without character classes.
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool is_pattern(const std::string& pattern) { return pattern.find_first_of("*?") != std::string::npos; }

}  // namespace corvenda
