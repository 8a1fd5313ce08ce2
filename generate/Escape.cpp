#include "Escape.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavrin {

namespace {

bool is_ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
char ascii_upper(unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

bool is_plain_identifier(const std::string& name) {
    if (name.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (!is_ascii_letter(first) && first != '_') return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return is_ascii_letter(c) || is_ascii_digit(c) || c == '_';
    });
}

// Orders a word (any letter case) against an upper-case table word, as
// strcmp orders two strings.
int compare_ignoring_case(const std::string& word, const char* reserved) {
    std::size_t i = 0;
    for (; i < word.size() && reserved[i] != '\0'; ++i) {
        const unsigned char a = static_cast<unsigned char>(ascii_upper(static_cast<unsigned char>(word[i])));
        const unsigned char b = static_cast<unsigned char>(reserved[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (i < word.size()) return 1;
    return reserved[i] == '\0' ? 0 : -1;
}

}  // namespace

std::string c_literal(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char previous = '\0';
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '"' || (ch == '?' && previous == '?')) {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F) {
            char octal[5];
            std::snprintf(octal, sizeof(octal), "\\%03o", c);
            out += octal;
        } else {
            out += ch;
        }
        previous = ch;
    }
    return out;
}

std::string sql_identifier(const std::string& name) {
    if (is_plain_identifier(name) && !is_reserved_word(name)) return name;
    std::string out = "`";
    for (const char ch : name) {
        if (ch == '`') out += '`';
        out += ch;
    }
    out += '`';
    return out;
}

std::string sql_name_literal(const std::string& name) { return c_literal(sql_identifier(name)); }

namespace {

bool is_trigraph_end(char c) { return std::strchr("=(/)'<!>-", c) != nullptr && c != '\0'; }

}  // namespace

std::string comment_text(const std::string& text) {
    // Most texts hold none of the three bytes that start a mark.
    std::size_t i = 0;
    while (i < text.size() && text[i] != '*' && text[i] != '/' && text[i] != '?') ++i;
    if (i + 1 >= text.size()) return text;
    std::string out;
    out.reserve(text.size() + 2);
    // Copies the text in runs, with a space after the first character of
    // every "*/", "/*" and trigraph.
    std::size_t run = 0;
    for (; i + 1 < text.size(); ++i) {
        const char c = text[i];
        const char next = text[i + 1];
        if ((c == '*' && next == '/') || (c == '/' && next == '*') ||
            (c == '?' && next == '?' && i + 2 < text.size() && is_trigraph_end(text[i + 2]))) {
            out.append(text, run, i + 1 - run);
            out += ' ';
            run = i + 1;
        }
    }
    out.append(text, run, std::string::npos);
    return out;
}

bool is_reserved_word(const std::string& word) {
    const char* const* end = reserved_words + reserved_word_count;
    const char* const* found = std::lower_bound(
        reserved_words, end, word,
        [](const char* reserved, const std::string& w) { return compare_ignoring_case(w, reserved) > 0; });
    return found != end && compare_ignoring_case(word, *found) == 0;
}

}  // namespace tavrin
