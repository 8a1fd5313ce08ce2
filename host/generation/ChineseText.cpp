#include "ChineseText.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "NameChecks.h"
#include "Platform.h"

namespace corvenda {

namespace {

// The bytes of one GB18030 character at `at`: one for ASCII, four when the
// second byte is a digit, else two.
std::size_t gb18030_size(const std::string& text, std::size_t at) {
    if (static_cast<unsigned char>(text[at]) < 0x80) return 1;
    if (at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9') return 4;
    return 2;
}

// Whether the end of `text` holds, from `from` on, bytes that the plug-in's
// comment escaping takes for a bidirectional control in UTF-8: D8 9C,
// E2 80 8E/8F/AA-AE or E2 81 A6-A9.
bool ends_in_control_bytes(const std::string& text, std::size_t from) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = from; i + 1 < text.size(); ++i) {
        if (byte(i) == 0xD8 && byte(i + 1) == 0x9C) return true;
        if (byte(i) != 0xE2 || i + 2 >= text.size()) continue;
        const unsigned second = byte(i + 1), third = byte(i + 2);
        if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) return true;
        if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return true;
    }
    return false;
}

// Whether only spaces, tabs, form feeds or vertical tabs stand in `text`
// from `at` up to a line end or the end: where the plug-in writes a
// backslash as its code point.
bool line_ends_after(const std::string& text, std::size_t at) {
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n' || c == '\r') return true;
        if (c != ' ' && c != '\t' && c != '\f' && c != '\v') return false;
    }
    return true;
}

std::string code_point(std::uint32_t code) {
    char name[12];
    std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(code));
    return name;
}

}  // namespace

bool gb18030_comment(const std::string& utf8, std::string& out) {
    // A bidirectional control is written as its code point before anything
    // else: GB18030 has it, but the plug-in would no longer know it there.
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t at = 0, size = 0; at < utf8.size(); at += size) {
        std::uint32_t code = 0;
        if (!decode_utf8(utf8, at, code, size)) return false;
        if (is_bidirectional_control(code)) text += code_point(code);
        else text.append(utf8, at, size);
    }
    std::string converted;
    if (!platform::utf8_to_gb18030(text, converted)) return false;
    out.clear();
    out.reserve(converted.size());
    // The UTF-8 text and its conversion side by side, a character at a time.
    std::size_t at = 0, gb = 0;
    while (at < text.size()) {
        std::uint32_t code = 0;
        std::size_t size = 0;
        if (!decode_utf8(text, at, code, size) || gb >= converted.size()) return false;
        const std::size_t gb_size = gb18030_size(converted, gb);
        if (gb + gb_size > converted.size()) return false;
        const std::string bytes = converted.substr(gb, gb_size);
        at += size;
        gb += gb_size;
        const std::size_t before = out.size();
        out += bytes;
        if (code < 0x80) continue;
        const bool backslash = bytes.find('\\') != std::string::npos && line_ends_after(text, at);
        if (backslash || ends_in_control_bytes(out, before >= 2 ? before - 2 : 0)) {
            out.resize(before);
            out += code_point(code);
        }
    }
    return gb == converted.size();
}

namespace {

// `text` in GB18030 (gb18030_comment), or as it is with a warning of `what`
// in `owner` when it is not UTF-8.
void convert_comment(std::string& text, const std::string& owner, const std::string& what, std::string& warnings) {
    std::string converted;
    if (gb18030_comment(text, converted)) {
        text.swap(converted);
        return;
    }
    warnings += "warning: " + owner + ": " + what +
                " is not UTF-8: written as it is, not in GB18030 as the rest of the file in Chinese\n";
}

}  // namespace

void to_chinese_text(tavrin::QueryFile& file, std::string& warnings) {
    for (tavrin::Query& q : file.queries) {
        const std::string owner = file.source + ": query " + q.name;
        convert_comment(q.doc, owner, "its comment", warnings);
        convert_comment(q.sql, owner, "its statement", warnings);
        for (tavrin::QueryValue& v : q.parameters) convert_comment(v.comment, owner, "a parameter's source", warnings);
        for (tavrin::QueryValue& v : q.results) convert_comment(v.comment, owner, "a result column's source", warnings);
    }
}

void to_chinese_text(Table& table, std::string& warnings) {
    const auto convert = [&](std::string& text, const std::string& what) {
        convert_comment(text, table.name, what, warnings);
    };
    for (const char c : table.name)
        if (static_cast<unsigned char>(c) >= 0x80) {
            warnings += "warning: " + table.name +
                        ": the name is not ASCII: it stays UTF-8 in the file in Chinese, whose comments are "
                        "GB18030, as it is the table's name in the SQL text and in the C identifiers\n";
            break;
        }
    convert(table.comment, "the table comment");
    for (Column& c : table.columns) {
        convert(c.comment, "the comment of column " + c.name);
        convert(c.type_name, "the type of column " + c.name);
    }
}

}  // namespace corvenda
