#include "Names.h"

#include <algorithm>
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

namespace {

// Edits that turn `a` into `b`: a byte added, dropped or changed, or two
// neighbours swapped.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::string closest_name(const std::string& typed, const std::vector<std::string>& known) {
    std::string best;
    std::size_t best_distance = 0;
    for (const std::string& k : known) {
        const std::size_t distance = edit_distance(typed, k);
        const std::size_t allowed = std::max<std::size_t>(1, k.size() / 3);
        if (distance <= allowed && (best.empty() || distance < best_distance)) {
            best = k;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace corvenda
