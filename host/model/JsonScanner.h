// A quick reader of plain JSON for the JSON model: it hands the same events
// to the same handler as nlohmann-json's SAX parser (key, string,
// number_unsigned, number_integer, boolean, null, start_object, end_object,
// start_array, end_array), several times faster, and declines everything it
// does not take in the plain way, so that nlohmann-json reads that input
// again and tells what is wrong and where.
//
// Taken: objects, arrays, strings with the escapes \" \\ \/ \b \f \n \r \t
// and well-formed UTF-8, whole numbers of up to 18 digits, true, false and
// null, between the four blanks of JSON.  Declined: \u escapes, numbers with
// a fraction or an exponent, longer numbers, a byte order mark, nesting
// deeper than `deepest`, and anything that is no JSON.  Whatever it takes,
// nlohmann-json takes too, with the same events in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace corvenda {

// Where the scanner gets its bytes: [next, end) is the part of the input at
// hand; refill() brings the next part and is false at the end of the input.
class JsonSource {
public:
    virtual ~JsonSource() = default;
    virtual bool refill() = 0;

    const char* next = nullptr;
    const char* end = nullptr;
};

// The whole input in memory.
class JsonText : public JsonSource {
public:
    explicit JsonText(const std::string& text) {
        next = text.data();
        end = text.data() + text.size();
    }
    bool refill() override { return false; }
};

template <typename Handler>
class JsonScanner {
public:
    static constexpr int deepest = 32;

    JsonScanner(JsonSource& source, Handler& handler) : in_(source), handler_(handler) {}

    // True when the whole input was taken and every event accepted by the
    // handler; false when the scanner or the handler declined.
    bool scan() {
        if (!blanks() || !value(0)) return false;
        // Nothing but blanks may follow the value.
        return !blanks();
    }

private:
    // The byte at hand, refilling as needed; false at the end of the input.
    bool at_hand() { return in_.next != in_.end || (in_.refill() && in_.next != in_.end); }

    // Skips the blanks; false at the end of the input.
    bool blanks() {
        while (at_hand()) {
            const char c = *in_.next;
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return true;
            ++in_.next;
        }
        return false;
    }

    // Takes `c` after blanks.
    bool expect(char c) {
        if (!blanks() || *in_.next != c) return false;
        ++in_.next;
        return true;
    }

    bool value(int depth) {
        // blanks() has made a byte at hand.
        switch (*in_.next) {
            case '{': return object(depth + 1);
            case '[': return array(depth + 1);
            case '"':
                ++in_.next;
                return string(text_) && handler_.string(text_);
            case 't': return word("true") && handler_.boolean(true);
            case 'f': return word("false") && handler_.boolean(false);
            case 'n': return word("null") && handler_.null();
            default: return number();
        }
    }

    bool object(int depth) {
        ++in_.next;
        if (depth > deepest || !handler_.start_object(static_cast<std::size_t>(-1)) || !blanks()) return false;
        if (*in_.next == '}') {
            ++in_.next;
            return handler_.end_object();
        }
        for (;;) {
            if (!expect('"') || !string(text_) || !handler_.key(text_) || !expect(':') || !blanks() ||
                !value(depth) || !blanks())
                return false;
            const char c = *in_.next++;
            if (c == '}') return handler_.end_object();
            if (c != ',') return false;
        }
    }

    bool array(int depth) {
        ++in_.next;
        if (depth > deepest || !handler_.start_array(static_cast<std::size_t>(-1)) || !blanks()) return false;
        if (*in_.next == ']') {
            ++in_.next;
            return handler_.end_array();
        }
        for (;;) {
            if (!blanks() || !value(depth) || !blanks()) return false;
            const char c = *in_.next++;
            if (c == ']') return handler_.end_array();
            if (c != ',') return false;
        }
    }

    // The rest of a literal whose first byte is at hand.
    bool word(const char* literal) {
        for (const char* l = literal; *l != '\0'; ++l) {
            if (!at_hand() || *in_.next != *l) return false;
            ++in_.next;
        }
        return true;
    }

    // -?(0|[1-9][0-9]*), at most 18 digits, not followed by a fraction or
    // an exponent.
    bool number() {
        const bool negative = *in_.next == '-';
        if (negative) ++in_.next;
        std::uint64_t n = 0;
        int digits = 0;
        bool leading_zero = false;
        while (at_hand()) {
            const char c = *in_.next;
            if (c < '0' || c > '9') break;
            if (digits == 0) leading_zero = c == '0';
            else if (leading_zero || digits == 18) return false;
            n = n * 10 + static_cast<unsigned>(c - '0');
            ++digits;
            ++in_.next;
        }
        if (digits == 0) return false;
        if (at_hand() && (*in_.next == '.' || *in_.next == 'e' || *in_.next == 'E')) return false;
        return negative ? handler_.number_integer(-static_cast<std::int64_t>(n)) : handler_.number_unsigned(n);
    }

    // Whether one of the eight bytes at `p` ends a run of plain string
    // bytes: a quote, a backslash, a control character or a byte of a
    // multi-byte UTF-8 sequence.
    static bool special_among_eight(const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        const std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        const std::uint64_t quote = v ^ (ones * '"'), backslash = v ^ (ones * '\\');
        // A byte below 0x20, a zero byte of `quote` or `backslash` (each
        // sets its high bit here), or a byte with its high bit set.
        return (((v - ones * 0x20) | (quote - ones) | (backslash - ones)) & ~v & highs) != 0 || (v & highs) != 0;
    }

    // The rest of a string after its opening quote, into `out`.
    bool string(std::string& out) {
        out.clear();
        for (;;) {
            if (!at_hand()) return false;
            // The plain bytes at once.
            const char* start = in_.next;
            const char* p = start;
            // Eight bytes at a time while none of them is special.
            while (in_.end - p >= 8 && !special_among_eight(p)) p += 8;
            while (p != in_.end) {
                const unsigned char b = static_cast<unsigned char>(*p);
                if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
                ++p;
            }
            out.append(start, static_cast<std::size_t>(p - start));
            in_.next = p;
            if (p == in_.end) continue;
            const unsigned char b = static_cast<unsigned char>(*in_.next++);
            if (b == '"') return true;
            if (b == '\\') {
                if (!escape(out)) return false;
            } else if (b >= 0x80) {
                if (!utf8(b, out)) return false;
            } else {
                return false;  // a control character
            }
        }
    }

    bool escape(std::string& out) {
        if (!at_hand()) return false;
        const char c = *in_.next++;
        switch (c) {
            case '"':
            case '\\':
            case '/': out += c; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            default: return false;  // \u and what is no escape
        }
    }

    // A well-formed UTF-8 sequence whose first byte `first` was taken.
    bool utf8(unsigned char first, std::string& out) {
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (first >= 0xC2 && first <= 0xDF) {
            more = 1;
        } else if (first >= 0xE0 && first <= 0xEF) {
            more = 2;
            if (first == 0xE0) low = 0xA0;
            if (first == 0xED) high = 0x9F;  // no surrogates
        } else if (first >= 0xF0 && first <= 0xF4) {
            more = 3;
            if (first == 0xF0) low = 0x90;
            if (first == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
        } else {
            return false;
        }
        out += static_cast<char>(first);
        for (int i = 0; i < more; ++i) {
            if (!at_hand()) return false;
            const unsigned char b = static_cast<unsigned char>(*in_.next);
            if (b < low || b > high) return false;
            out += static_cast<char>(b);
            ++in_.next;
            low = 0x80;
            high = 0xBF;
        }
        return true;
    }

    JsonSource& in_;
    Handler& handler_;
    // The string being read; its buffer serves every string.
    std::string text_;
};

}  // namespace corvenda
