// The line writer of every emitter: fixed text, runs of fixed lines,
// formatted lines and the spaces that align them.
#include <cstdarg>
#include <cstring>

#include "TavrinBase.h"

namespace tavrin {

namespace {

// Collects the text of one formatted line in a stack buffer, so that the
// stream gets one write per line instead of one per piece.
class LineBuffer {
public:
    explicit LineBuffer(std::FILE* out) : out_(out) {}
    ~LineBuffer() { flush(); }

    void put(const char* text, std::size_t size) {
        if (used_ + size > sizeof(buffer_)) {
            flush();
            if (size > sizeof(buffer_)) {
                std::fwrite(text, 1, size, out_);
                return;
            }
        }
        std::memcpy(buffer_ + used_, text, size);
        used_ += size;
    }

    void put_int(int value) {
        char digits[16];
        char* end = digits + sizeof(digits);
        char* p = end;
        unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) *--p = '-';
        put(p, static_cast<std::size_t>(end - p));
    }

private:
    void flush() {
        if (used_ != 0) std::fwrite(buffer_, 1, used_, out_);
        used_ = 0;
    }

    std::FILE* out_;
    std::size_t used_ = 0;
    char buffer_[512];
};

}  // namespace

void TavrinBase::write_spaces(int count) {
    static const char spaces[] = "                                ";
    while (count > 0) {
        const int chunk = count < static_cast<int>(sizeof(spaces) - 1) ? count : static_cast<int>(sizeof(spaces) - 1);
        std::fwrite(spaces, 1, static_cast<std::size_t>(chunk), out);
        count -= chunk;
    }
}

void TavrinBase::write(const char* text) { std::fputs(text, out); }

void TavrinBase::write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

void TavrinBase::write_lines(const char* block) { write(*block == '\n' ? block + 1 : block); }

// Writes the bytes printf would for %s, %d and %%, the only conversions the
// emitters use (FormatStringsTest holds every format string of generate/ to
// them).  Any other "%" is written as it stands and takes no argument.
void TavrinBase::format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LineBuffer line(out);
    const char* p = format;
    while (*p != '\0') {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            line.put(p, std::strlen(p));
            break;
        }
        line.put(p, static_cast<std::size_t>(percent - p));
        p = percent + 1;
        switch (*p) {
            case 's': {
                const char* text = va_arg(arguments, const char*);
                if (text == nullptr) text = "(null)";
                line.put(text, std::strlen(text));
                ++p;
                break;
            }
            case 'd':
                line.put_int(va_arg(arguments, int));
                ++p;
                break;
            case '%':
                line.put("%", 1);
                ++p;
                break;
            default:
                line.put("%", 1);
                break;
        }
    }
    va_end(arguments);
}

void TavrinBase::write_alignment(const std::string& name) {
    if (name.size() < name_width) write_spaces(static_cast<int>(name_width - name.size()));
}

}  // namespace tavrin
