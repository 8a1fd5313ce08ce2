// The base of every generator: the name-width pre-pass, the placement of the
// output file, and the C identifiers of raw names.  The line writer is in
// Writing.cpp.
#include "TavrinBase.h"

#include <cctype>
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

// Only letters, digits and "_" make a C identifier: every other byte below
// 0x80 becomes "_".  Bytes of 0x80 and above are the host's code page and
// pass unchanged.
char identifier_byte(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return c < 0x80 && !kept ? '_' : ch;
}

// No identifier starts with a digit: it gets a "_" before it.  A new string
// rather than an insert into this one: gcc 12 at -O3 takes the insert into
// a moved-to string for a read of uninitialized bytes (-Wmaybe-uninitialized).
std::string without_leading_digit(std::string identifier) {
    if (!identifier.empty() && identifier[0] >= '0' && identifier[0] <= '9') return '_' + identifier;
    return identifier;
}

// The C runtime's tolower, called only for the bytes it may change: an ASCII
// byte other than A to Z has no other case.
char lower_byte(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80 && !(c >= 'A' && c <= 'Z')) return ch;
    return static_cast<char>(std::tolower(c));
}

// Whether the directory before the last separator of `path`, when it
// exists, shows that every directory before it exists as well.  Resolving a
// path finds every directory on its way, except one that a ".." after it
// passes over: Windows takes "missing\..\out" by its text, as "out".  A
// path with a component that begins with two dots is walked.
bool shows_its_directories(const std::string& path) {
    bool component_start = true;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (component_start && path[i] == '.' && i + 1 < path.size() && path[i + 1] == '.') return false;
        component_start = is_separator(path[i]);
    }
    return true;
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

int TavrinBase::open_output_file(ITable* table) { return open_output_file(table, ".c"); }

int TavrinBase::open_output_file(ITable* table, const char* extension) {
    const std::string folder = table->folder();
    return open_output_file(table->name(), folder, extension);
}

int TavrinBase::open_output_file(const std::string& name, const std::string& folder, const char* extension) {
    std::string path = host->output_dir();
    if (!folder.empty()) {
        path += folder;
        path += '\\';
    }
    const bool inside_root = is_file_name(name) && !climbs_out(folder) &&
                             folder.find('\0') == std::string::npos && is_kept_by_platform(folder, name);
    if (inside_root && make_directories(path) != 0) return -1;

    path += name;
    path += extension;
    if (out != nullptr) {
        flush_output();
        std::fclose(out);
        out = nullptr;
    }
    if (inside_root) {
        out = platform::open_text_file(path);
    }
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
    // From the second table of a run on, the directories are there: one
    // test of the deepest stands for the walk, which runs when it fails.
    std::size_t last = path.size();
    while (last > 0 && !is_separator(path[last - 1])) --last;
    if (last > 1 && !is_separator(path[last - 2]) && shows_its_directories(path) &&
        platform::path_exists(path.substr(0, last - 1)))
        return 0;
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
    flush_output();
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

// The pieces of split(name, "_"), each through capitalize and joined, or
// capitalize(name) when there are none; in one pass, without the pieces.
std::string TavrinBase::member_name(const std::string& name) {
    const bool has_pieces =
        name.find('_') != std::string::npos && name.find_first_not_of('_') != std::string::npos;
    if (!has_pieces) {
        std::string identifier = capitalize(name);
        for (char& c : identifier) c = identifier_byte(c);
        return without_leading_digit(std::move(identifier));
    }
    std::string joined;
    joined.reserve(name.size());
    bool piece_start = true;
    for (const char ch : name) {
        if (ch == '_') {
            piece_start = true;
            continue;
        }
        char c = lower_byte(ch);
        if (piece_start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        piece_start = false;
        joined += identifier_byte(c);
    }
    return without_leading_digit(std::move(joined));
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

}  // namespace tavrin
