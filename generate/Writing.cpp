// The line writer of every emitter: fixed text, runs of fixed lines,
// formatted lines and the spaces that align them.
#include <cstdarg>
#include <cstring>

#include "Platform.h"
#include "TavrinBase.h"

namespace tavrin {

// Collects the generated text in one memory buffer and passes it to the output file in large
// pieces. The writers hand their bytes to put; put_past_end empties the buffer and then either
// starts it again with the new text or, when the text is as large as the buffer, writes it
// straight to the file. Bytes still in the buffer reach the file when flush_output runs, so it has
// to be called before the file is closed.
void TavrinBase::put_past_end(const char* text, std::size_t size) {
    if (!out_text) {
        out_text.reset(new char[platform::output_buffer_size]);
        out_text_size = platform::output_buffer_size;
    }
    // The older bytes must go first, or a large text written directly would overtake them.
    flush_output();
    if (size >= out_text_size) {
        std::fwrite(text, 1, size, out);
        return;
    }
    std::memcpy(out_text.get(), text, size);
    out_text_used = size;
}

void TavrinBase::flush_output() {
    // This also covers the time before the first allocation, when there is no buffer to write
    // from.
    if (out_text_used == 0) return;
    std::fwrite(out_text.get(), 1, out_text_used, out);
    out_text_used = 0;
}

void TavrinBase::write_spaces(int count) {
    static const char spaces[] = "                                ";
    while (count > 0) {
        // The terminator of the array is not counted. Longer runs take several rounds, and a count
        // of 0 or less writes nothing.
        const int chunk = count < static_cast<int>(sizeof(spaces) - 1) ? count : static_cast<int>(sizeof(spaces) - 1);
        put(spaces, static_cast<std::size_t>(chunk));
        count -= chunk;
    }
}

void TavrinBase::write(const char* text) { put(text, std::strlen(text)); }

void TavrinBase::write(const std::string& text) { put(text.data(), text.size()); }

// Drops one leading line end, so that a raw string can begin on its own source line; a second one
// stays as a blank line.
void TavrinBase::write_lines(const char* block) { write(*block == '\n' ? block + 1 : block); }

// Writes the bytes printf would for %s, %d and %%, the only conversions the
// emitters use (FormatStringsTest holds every format string of generate/ to
// them).  Any other "%" is written as it stands and takes no argument.
void TavrinBase::format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const char* p = format;
    while (*p != '\0') {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            put(p, std::strlen(p));
            break;
        }
        put(p, static_cast<std::size_t>(percent - p));
        p = percent + 1;
        switch (*p) {
            case 's': {
                const char* text = va_arg(arguments, const char*);
                // strlen may not be given a null pointer.
                if (text == nullptr) text = "(null)";
                put(text, std::strlen(text));
                ++p;
                break;
            }
            case 'd': {
                char digits[16];
                char* const end = digits + sizeof(digits);
                char* q = end;
                const int value = va_arg(arguments, int);
                // Negating in unsigned arithmetic keeps the smallest int defined: -2147483648
                // gives the magnitude 2147483648.
                unsigned int magnitude =
                    value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
                // Digits are stored from the end backwards, 305 as 5, 0, 3. The body runs at least
                // once, so 0 gives "0".
                do {
                    *--q = static_cast<char>('0' + magnitude % 10);
                    magnitude /= 10;
                } while (magnitude != 0);
                if (value < 0) *--q = '-';
                put(q, static_cast<std::size_t>(end - q));
                ++p;
                break;
            }
            case '%':
                put("%", 1);
                ++p;
                break;
            // p stays on the byte after the "%", which the next round writes as plain text; a "%"
            // at the very end meets the terminator and ends the loop.
            default:
                put("%", 1);
                break;
        }
    }
    va_end(arguments);
}

void TavrinBase::write_alignment(const std::string& name) {
    // Comparing before subtracting keeps the unsigned difference from wrapping for a name longer
    // than the column.
    if (name.size() < name_width) write_spaces(static_cast<int>(name_width - name.size()));
}

}  // namespace tavrin
