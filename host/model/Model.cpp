#include "host/model/Model.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace corvenda {

namespace {

std::string where(const std::string& file, int line, int column) {
    if (line <= 0) return file;
    return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace

bool Column::operator==(const Column& o) const {
#define CORVENDA_SAME_FIELD(type, field, shown) &&field == o.field
    return true CORVENDA_COLUMN_FIELDS(CORVENDA_SAME_FIELD);
#undef CORVENDA_SAME_FIELD
}

bool Index::operator==(const Index& o) const {
    return name == o.name && is_unique == o.is_unique && columns == o.columns;
}

bool ForeignKey::operator==(const ForeignKey& o) const {
    return name == o.name && columns == o.columns && referenced_table == o.referenced_table &&
           referenced_columns == o.referenced_columns;
}

bool Table::operator==(const Table& o) const {
    return name == o.name && comment == o.comment && folder == o.folder && columns == o.columns &&
           indexes == o.indexes && foreign_keys == o.foreign_keys;
}

void sort_keys(Table& table) {
    std::stable_sort(table.indexes.begin(), table.indexes.end(), [](const Index& a, const Index& b) {
        const bool a_primary = a.name == "PRIMARY", b_primary = b.name == "PRIMARY";
        if (a_primary != b_primary) return a_primary;
        return a.name < b.name;
    });
    std::stable_sort(table.foreign_keys.begin(), table.foreign_keys.end(),
                     [](const ForeignKey& a, const ForeignKey& b) { return a.name < b.name; });
}

ReadError::ReadError(std::string file, int line, int column, const std::string& message)
    : std::runtime_error(where(file, line, column) + ": " + message),
      file_(std::move(file)),
      line_(line),
      column_(column),
      message_(message) {}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReadError(path, 0, 0, std::string("cannot be read: ") + std::strerror(errno));
    // One string of the file's size where the size is known (not for a pipe).
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > 0) text.reserve(static_cast<std::size_t>(size));
    in.clear();
    in.seekg(0, std::ios::beg);
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw ReadError(path, 0, 0, "cannot be read");
    return text;
}

std::string cut_shown(std::string shown, std::size_t bytes) {
    if (shown.size() <= 80) return shown;
    std::size_t end = 64;
    while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) --end;
    shown.resize(end);
    return shown + "... (" + std::to_string(bytes) + " bytes)";
}

std::string cut_name(const std::string& name) { return name.size() <= 80 ? name : cut_shown(name, name.size()); }

}  // namespace corvenda
