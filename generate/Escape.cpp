#include "Escape.h"

#include <algorithm>
#include <cstdint>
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

// The size of the bidirectional control in UTF-8 at `at` (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069), 0 when there is none.
std::size_t bidirectional_control_at(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    if (byte(0) == 0xD8 && byte(1) == 0x9C) return 2;
    if (byte(0) != 0xE2) return 0;
    const unsigned second = byte(1), third = byte(2);
    if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) return 3;
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return 3;
    return 0;
}

// `text` with every bidirectional control written as its code point
// ("U+202E"): in a comment it could make the code read in another order
// than it compiles, and GCC refuses an unpaired one.
std::string without_bidirectional_controls(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = bidirectional_control_at(text, at);
        if (size == 0) {
            out += text[at++];
            continue;
        }
        const std::uint32_t code = size == 2 ? 0x061Cu
                                             : 0x2000u | ((static_cast<unsigned char>(text[at + 1]) & 0x3Fu) << 6) |
                                                   (static_cast<unsigned char>(text[at + 2]) & 0x3Fu);
        char name[8];
        std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(code));
        out += name;
        at += size;
    }
    return out;
}

std::string comment_marks_broken(const std::string& text) {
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

// Whether the backslash at `at` would join the next line to its own, which
// C does before it looks for comments: a line end (LF, CR or CR LF) follows
// it, maybe after spaces, tabs, form feeds or vertical tabs (GCC and clang
// pass over those with a warning).  So does the end of the text, or a NUL,
// where the writer's %s ends it: what comes next there, the template's line
// end or the next text's, is not known here.
bool is_line_splice(const std::string& text, std::size_t at) {
    std::size_t i = at + 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\f' || text[i] == '\v')) ++i;
    return i == text.size() || text[i] == '\n' || text[i] == '\r' || text[i] == '\0';
}

// `text` with every backslash that would join two lines written as its code
// point, "U+005C", the line end after it kept: "x *\" + LF + "/" would
// otherwise end the comment and make the line after it code.
std::string without_line_splices(const std::string& text) {
    std::string out;
    std::size_t run = 0;
    for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1)) {
        if (!is_line_splice(text, at)) continue;
        out.append(text, run, at - run);
        out += "U+005C";
        run = at + 1;
    }
    if (run == 0) return text;
    out.append(text, run, std::string::npos);
    return out;
}

}  // namespace

std::string comment_text(std::string text) {
    // Most texts hold none of the bytes that begin a mark ("*/", "/*", a
    // trigraph), a line splice or a bidirectional control: they stay as they
    // are.
    const auto may_begin = [](char c) {
        const unsigned char b = static_cast<unsigned char>(c);
        return b == '*' || b == '/' || b == '?' || b == '\\' || b == 0xD8 || b == 0xE2;
    };
    if (std::none_of(text.begin(), text.end(), may_begin)) return text;
    if (text.find('\\') != std::string::npos) text = without_line_splices(text);
    if (text.find_first_of("\xD8\xE2") == std::string::npos) return comment_marks_broken(text);
    return comment_marks_broken(without_bidirectional_controls(text));
}

bool has_trigraph(const std::string& text) {
    for (std::size_t at = text.find("??"); at != std::string::npos; at = text.find("??", at + 1)) {
        if (at + 2 < text.size() && is_trigraph_end(text[at + 2])) return true;
    }
    return false;
}

bool is_reserved_word(const std::string& word) {
    const char* const* end = reserved_words + reserved_word_count;
    const char* const* found = std::lower_bound(
        reserved_words, end, word,
        [](const char* reserved, const std::string& w) { return compare_ignoring_case(w, reserved) > 0; });
    return found != end && compare_ignoring_case(word, *found) == 0;
}

}  // namespace tavrin
