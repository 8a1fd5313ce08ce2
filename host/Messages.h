// How corvenda-gen ends and what it tells on the way: its exit statuses, and
// the error and warning lines on standard error.
//
// Exit status: 0 every table generated, 1 some table failed, 2 bad usage,
// unreadable input, no plug-in, two tables for one file or an output
// directory that cannot be written.  With --check:
// 0 when no file would change, 1 when one would.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace corvenda {

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
// What the steps of a run return when the program goes on; anything else is
// the exit status.
constexpr int go_on = -1;

// `text` as a terminal may show it, whatever reader or check made it: the
// control characters but the line end and the tab (ESC, which would start a
// terminal's command, a zero byte, which would cut the line, U+0080 to
// U+009F) as \xNN and \uNNNN, as printable_name() shows them in a name.
inline std::string shown_text(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 0xF];
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            shown += "\\u00";
            shown += digits[next >> 4];
            shown += digits[next & 0xF];
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

// Lines of messages, each ended by its line end, onto standard error.
inline void put_messages(const std::string& lines) { std::fputs(shown_text(lines).c_str(), stderr); }

inline void error(const std::string& message) { put_messages("error: " + message + "\n"); }
inline void warning(const std::string& message) { put_messages("warning: " + message + "\n"); }

}  // namespace corvenda
