#include "NameChecks.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>

#include "generate/Escape.h"
#include "generate/TavrinBase.h"

namespace corvenda {

namespace {

// Letters that C99 allows in identifiers (its annex D) and that GCC takes
// from UTF-8 source: Latin, Greek, Cyrillic, Hebrew, Arabic, Hiragana,
// Katakana, Bopomofo, CJK ideographs and Hangul.  A careful subset: what is
// not here is refused, never miscompiled.
bool is_identifier_letter(std::uint32_t c) {
    static const std::uint32_t ranges[][2] = {
        {0x00AA, 0x00AA}, {0x00BA, 0x00BA}, {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x01F5},
        {0x01FA, 0x0217}, {0x0250, 0x02A8}, {0x1E00, 0x1E9B}, {0x1EA0, 0x1EF9}, {0x0386, 0x0386},
        {0x0388, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03CE}, {0x03D0, 0x03D6},
        {0x0401, 0x040C}, {0x040E, 0x044F}, {0x0451, 0x045C}, {0x045E, 0x0481}, {0x0490, 0x04C4},
        {0x05D0, 0x05EA}, {0x0621, 0x063A}, {0x3041, 0x3093}, {0x30A1, 0x30F6}, {0x3105, 0x312C},
        {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3}};
    for (const auto& range : ranges)
        if (c >= range[0] && c <= range[1]) return true;
    return false;
}


std::string hex(const char* format, std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), format, static_cast<unsigned>(value));
    return text;
}

}  // namespace

bool decode_utf8(const std::string& text, std::size_t at, std::uint32_t& code, std::size_t& size) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::uint32_t least;
    if (lead < 0x80) {
        code = lead;
        size = 1;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        code = lead & 0x1Fu, size = 2, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        code = lead & 0x0Fu, size = 3, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        code = lead & 0x07u, size = 4, least = 0x10000;
    } else {
        return false;
    }
    if (at + size > text.size()) return false;
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3Fu);
    }
    return code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

bool is_bidirectional_control(std::uint32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string identifier_problem(const std::string& name) {
    if (name.empty()) return "it is empty";
    for (std::size_t at = 0, size = 0; at < name.size(); at += size) {
        std::uint32_t c = 0;
        if (!decode_utf8(name, at, c, size))
            return "the byte " + hex("0x%02X", static_cast<unsigned char>(name[at])) + " at byte " +
                   std::to_string(at + 1) + " is not UTF-8";
        if (c < 0x20 || c == 0x7F) return "it holds the control character " + hex("0x%02X", c);
        if (c < 0x80) continue;
        if (is_bidirectional_control(c))
            return "it holds " + hex("U+%04X", c) + ", a bidirectional control character";
        if (!is_identifier_letter(c))
            return "it holds " + hex("U+%04X", c) + ", which is no letter a C compiler takes in an identifier";
    }
    return "";
}

std::string printable_name(const std::string& name) {
    std::string shown;
    for (std::size_t at = 0, size = 0; at < name.size(); at += size) {
        std::uint32_t c = 0;
        if (!decode_utf8(name, at, c, size)) {
            size = 1;
            shown += hex("\\x%02X", static_cast<unsigned char>(name[at]));
        } else if ((c >= 0x20 && c < 0x7F) || (c >= 0x80 && is_identifier_letter(c))) {
            shown.append(name, at, size);
        } else {
            shown += hex(c < 0x80 ? "\\x%02X" : "\\u%04X", c);
        }
        // What would be cut anyway is not made.
        if (shown.size() > 80) break;
    }
    return cut_shown(std::move(shown), name.size());
}

std::string include_problem(const std::string& name) {
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return "it holds a control character, which cannot stand in an #include line";
        if (ch == '"' || ch == '\'' || ch == '\\')
            return std::string("it holds ") + ch + ", which cannot stand in an #include line";
    }
    if (tavrin::has_trigraph(name))
        return "it holds a trigraph (?\?= and the like), which C99 replaces in an #include line too";
    return "";
}

std::vector<std::string> find_name_collisions(const std::vector<CodeOwner>& owners, bool extended) {
    // Who declares each name so far, and the query it is of (empty for a
    // table or a guard).
    struct Claim {
        std::string who, query;
    };
    std::map<std::string, Claim> claims;
    std::vector<std::string> messages;
    // The earlier claim of `name`, or null when `who` claims it now.
    const auto claim = [&claims](const std::string& name, const std::string& who,
                                 const std::string& query) -> const Claim* {
        const auto taken = claims.emplace(name, Claim{who, query});
        return taken.second ? nullptr : &taken.first->second;
    };
    for (const CodeOwner& o : owners) {
        const std::string number = " (number " + std::to_string(o.number + 1) + ")";
        if (o.queries == nullptr) {
            const std::string id = tavrin::TavrinBase::member_name(o.table->name);
            const std::string who = "table " + printable_name(o.table->name) + number;
            // One name of a table stands for all of them: they are all made
            // of its C name.
            if (const Claim* other = claim("ST_" + id, who, ""))
                messages.push_back(other->who + " and " + who + " would both be " + id + " in C: ST_" + id +
                                   ", insert_" + id + " and the other names of their code" +
                                   (extended ? ", and the include guard CORVENDA_" + id + "_H" : ""));
            else if (extended)
                claim("CORVENDA_" + id + "_H", who, "");
            continue;
        }
        const tavrin::QueryFile& file = *o.queries;
        const std::string who = "query file " + printable_name(file.source) + number;
        const std::string guard = "CORVENDA_" + tavrin::TavrinBase::member_name(file.name) + "_H";
        if (const Claim* other = claim(guard, who, ""))
            messages.push_back(other->who + " and " + who + " would both have the include guard " + guard);
        for (const tavrin::Query& q : file.queries)
            for (const char* suffix : {"", "Params", "Row", "Cursor"}) {
                const std::string name = q.name + suffix;
                const std::string query = "the query " + q.name + " of " + printable_name(file.source);
                const Claim* other = claim(name, query, q.name);
                if (other != nullptr && other->query != q.name)
                    messages.push_back(other->who + " and " + query + " would both declare " + name + " in C");
            }
    }
    return messages;
}

}  // namespace corvenda
