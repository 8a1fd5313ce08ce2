#include "Record.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "Files.h"
#include "Output.h"
#include "Platform.h"

namespace corvenda {

const char* const record_name = ".corvenda.files";

namespace {

const char* const record_heading =
    "# corvenda-gen: the files it generated in this directory, each after the input it was generated from.\n"
    "# A run from that input reports those that its tables and query files no longer write as stale (--check, --prune).\n";

bool has_control(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The path of a record line, "/" between folders, with the platform's
// separators; empty when it is no path inside the root, outside staging
// directories.
std::string listed_path(const std::string& line) {
    std::string path;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find('/', start);
        const std::string component = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component.empty() || component == "." || component == ".." || component.find('\\') != std::string::npos ||
            component.find(':') != std::string::npos || component.compare(0, std::strlen(staging_prefix), staging_prefix) == 0 ||
            has_control(component))
            return "";
        path += component;
        if (end == std::string::npos) return path;
        path += platform::path_separator();
        start = end + 1;
    }
}

// Whether the file at `output` + `relative` is a regular file reached
// through real directories only.
bool is_plain_file_in_tree(const std::string& output, const std::string& relative) {
    for (std::size_t i = 0; i < relative.size(); ++i)
        if (relative[i] == platform::path_separator() &&
            files::kind_of(output + relative.substr(0, i)) != files::Kind::directory)
            return false;
    return files::kind_of(output + relative) == files::Kind::regular;
}

}  // namespace

Record read_record(const std::string& output, std::string& text) {
    Record record;
    std::string why;
    text.clear();
    if (!files::read_regular_file(output + record_name, text, why)) return record;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos || tab == 0) continue;
        const std::string path = listed_path(line.substr(tab + 1));
        if (!path.empty()) record[path] = line.substr(0, tab);
    }
    return record;
}

std::string record_text(const Record& record) {
    std::string text = record_heading;
    for (const auto& entry : record) {
        if (has_control(entry.first) || has_control(entry.second)) continue;
        std::string path = entry.first;
        for (char& c : path)
            if (c == platform::path_separator()) c = '/';
        text += entry.second + "\t" + path + "\n";
    }
    return text;
}

bool looks_generated(const std::string& text) {
    static const std::string opening = "/********************************************************************";
    if (text.compare(0, opening.size(), opening) != 0) return false;
    const std::size_t end = opening.size();
    if (text.compare(end, 1, "\n") != 0 && text.compare(end, 2, "\r\n") != 0) return false;
    // Where same_apart_from_date looks for it.
    return text.substr(0, 1024).find("\n * Creation Date:") != std::string::npos;
}

RecordReview review_record(const std::string& output, const std::string& input,
                           const std::vector<std::string>& expected) {
    RecordReview review;
    std::string text;
    std::set<std::string> written;
    for (const std::string& file : expected) written.insert(same_file_key(file));
    for (const auto& entry : read_record(output, text)) {
        const std::string& path = entry.first;
        if (!is_plain_file_in_tree(output, path)) {
            review.dropped.push_back(path);
            continue;
        }
        if (entry.second != input || written.count(same_file_key(path)) != 0) continue;
        std::string bytes, why;
        if (files::read_regular_file(output + path, bytes, why) && looks_generated(bytes))
            review.stale.push_back(path);
        else
            review.dropped.push_back(path);
    }
    return review;
}

bool remove_stale(const std::string& output, const std::string& relative, std::string& why) {
    if (!files::remove_file(output + relative)) {
        why = files::last_reason();
        return false;
    }
    for (std::size_t i = relative.size(); i-- > 0;)
        if (relative[i] == platform::path_separator() && !files::remove_empty_directory(output + relative.substr(0, i)))
            break;
    return true;
}

bool write_record(const std::string& output, const std::string& staging, bool staging_becomes_root,
                  const std::string& text, std::string& why) {
    const std::string staged = staging + record_name;
    // Text mode: the line ends of the platform, as the generated files have.
    std::FILE* file = std::fopen(staged.c_str(), "w");
    if (file == nullptr) {
        why = files::last_reason();
        return false;
    }
    std::string failure;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) failure = files::last_reason();
    if (std::fclose(file) != 0 && failure.empty()) failure = files::last_reason();
    if (!failure.empty()) {
        why = failure;
        files::remove_file(staged);
        return false;
    }
    if (staging_becomes_root || files::replace(staged, output + record_name, why)) return true;
    files::remove_file(staged);
    return false;
}

}  // namespace corvenda
