#include "TavrinBase.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "../interface/FileNames.h"
#include "Platform.h"

namespace tavrin {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_drive(const std::string& prefix) {
    if (prefix.size() != 2 || prefix[1] != ':') return false;
    const unsigned char letter = static_cast<unsigned char>(prefix[0]);
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

// True when `test` holds for one of the components of `folder` (the pieces
// between separators, empty ones too).
template <class Test>
bool any_component(const std::string& folder, Test test) {
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t end = start;
        while (end < folder.size() && !is_separator(folder[end])) ++end;
        if (test(folder.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

// A component ".." would lead out of the output root.
bool climbs_out(const std::string& folder) {
    return any_component(folder, [](const std::string& component) { return component == ".."; });
}

// A table name must name a file inside its folder.
bool is_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (is_separator(c) || c == '\0') return false;
    }
    return true;
}

// On Windows a device name (nul, CON, com1.txt) or a name ending in a dot or
// a space names no file of its own: refused like the other unsafe names.
bool is_kept_by_platform(const std::string& folder, const std::string& name) {
#if defined(_WIN32)
    return !is_unkept_on_windows(name) && !any_component(folder, is_unkept_on_windows);
#else
    (void)folder;
    (void)name;
    return true;
#endif
}

}  // namespace

// ---------------------------------------------------------------------------
// Name-width pre-pass

int TavrinBase::compute_name_width(ITable* table) {
    name_width = 0;
    return table->for_column(ColumnVisitor(this, &TavrinBase::track_name_width)) ? -1 : 0;
}

int TavrinBase::track_name_width(IColumn* column) {
    const std::uint32_t length = static_cast<std::uint32_t>(column->name().size());
    if (length > name_width) name_width = length;
    return 0;
}

// ---------------------------------------------------------------------------
// Output file placement

int TavrinBase::open_output_file(ITable* table) {
    std::string path = host->output_dir();
    const std::string folder = table->folder();
    if (!folder.empty()) {
        path += folder;
        path += '\\';
    }
    const std::string name = table->name();
    const bool inside_root = is_file_name(name) && !climbs_out(folder) &&
                             folder.find('\0') == std::string::npos && is_kept_by_platform(folder, name);
    if (inside_root && make_directories(path) != 0) return -1;

    path += name;
    path += ".c";
    if (out != nullptr) {
        std::fclose(out);
        out = nullptr;
    }
    if (inside_root) out = platform::open_text_file(path);
    if (out == nullptr) {
        char message[300];
        std::memset(message, 0, sizeof(message));
        std::snprintf(message, sizeof(message), "Create %s fail!", path.c_str());
        platform::show_warning(message);
        return -1;
    }
    out_path = path;
    return 0;
}

int TavrinBase::make_directories(const std::string& path) {
    const bool network = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
    int separators = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!is_separator(path[i])) continue;
        ++separators;
        const std::string prefix = path.substr(0, i);
        // "\\server\share" is the fourth separator's prefix of a network path.
        if (prefix.empty() || is_drive(prefix) || (network && separators <= 4)) continue;
        if (platform::path_exists(prefix)) continue;
        // Another generator may have made it in the meantime.
        if (!platform::make_directory(prefix) && !platform::path_exists(prefix)) return -1;
    }
    return 0;
}

int TavrinBase::close_output_file() {
    bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0) failed = true;
    out = nullptr;
    if (failed) {
        host->report_error("write fail", out_path.c_str(), __FILE__, __LINE__);
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Identifiers

std::string TavrinBase::member_name(const std::string& name) {
    const std::vector<std::string> pieces = split(name, "_");
    std::string identifier;
    if (pieces.empty()) {
        identifier = capitalize(name);
    } else {
        for (const std::string& piece : pieces) identifier += capitalize(piece);
    }
    // Only letters, digits and "_" make a C identifier; bytes of 0x80 and
    // above are the host's code page and pass unchanged.
    for (char& ch : identifier) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80 && !std::isalnum(c) && c != '_') ch = '_';
    }
    if (!identifier.empty() && identifier[0] >= '0' && identifier[0] <= '9') identifier.insert(0, 1, '_');
    return identifier;
}

std::vector<std::string> TavrinBase::split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) return pieces;
    bool found = false;
    std::size_t start = 0;
    std::size_t at = text.find(separator);
    while (at != std::string::npos) {
        found = true;
        if (at > start) pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
        at = text.find(separator, start);
    }
    if (found && start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

std::string TavrinBase::capitalize(const std::string& word) {
    std::string copy = word;
    for (char& c : copy) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!copy.empty() && copy[0] >= 'a' && copy[0] <= 'z') copy[0] = static_cast<char>(copy[0] - 'a' + 'A');
    return copy;
}

// ---------------------------------------------------------------------------
// Writing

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

namespace {

// True when every conversion in `format` is %s, %d or %%: the ones that
// format_simple() writes itself.
bool is_simple_format(const char* format) {
    for (const char* p = std::strchr(format, '%'); p != nullptr; p = std::strchr(p + 2, '%')) {
        if (p[1] != 's' && p[1] != 'd' && p[1] != '%') return false;
    }
    return true;
}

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

void TavrinBase::format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    if (!is_simple_format(format)) {
        std::vfprintf(out, format, arguments);
        va_end(arguments);
        return;
    }
    // The same bytes as vfprintf, without its cost per call.
    LineBuffer line(out);
    const char* p = format;
    while (*p != '\0') {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            line.put(p, std::strlen(p));
            break;
        }
        line.put(p, static_cast<std::size_t>(percent - p));
        switch (percent[1]) {
            case 's': {
                const char* text = va_arg(arguments, const char*);
                if (text == nullptr) text = "(null)";
                line.put(text, std::strlen(text));
                break;
            }
            case 'd':
                line.put_int(va_arg(arguments, int));
                break;
            default:
                line.put("%", 1);
                break;
        }
        p = percent + 2;
    }
    va_end(arguments);
}

void TavrinBase::write_alignment(const std::string& name) {
    if (name.size() < name_width) write_spaces(static_cast<int>(name_width - name.size()));
}

}  // namespace tavrin
