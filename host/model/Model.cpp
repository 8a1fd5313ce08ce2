#include "Model.h"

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
    return name == o.name && comment == o.comment && type_name == o.type_name && type == o.type &&
           length == o.length && is_key == o.is_key && is_auto_increment == o.is_auto_increment &&
           is_generated == o.is_generated && is_unsigned == o.is_unsigned &&
           is_nullable == o.is_nullable && has_default == o.has_default && extended_type == o.extended_type;
}

bool Table::operator==(const Table& o) const {
    return name == o.name && comment == o.comment && folder == o.folder && columns == o.columns;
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
