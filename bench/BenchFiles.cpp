// The helpers of bench/run:
//
//   corvenda_bench_files model TABLES COLUMNS FILE
//       writes a JSON model of TABLES synthetic tables of COLUMNS columns
//   corvenda_bench_files ddl TABLES COLUMNS FILE
//       writes the same tables as the CREATE TABLE statements of a DDL file
//   corvenda_bench_files pack TREE FILE
//       packs every file under TREE (names relative to TREE) into FILE
//   corvenda_bench_files floor FILE TO
//       the floor: writes the files of a pack into the new directory TO,
//       each with one open, one write(2) and one close
//   corvenda_bench_files time COMMAND [ARGUMENT...]
//       runs COMMAND (its standard output thrown away) and prints its wall
//       time in seconds and its peak resident memory in KiB, and fails when
//       the command fails
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Synthetic.h"

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

int write_model(int tables, int columns, const char* path) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    std::fprintf(out, "{\n  \"language\": \"English\",\n  \"tables\": [");
    for (int t = 0; t < tables; ++t) {
        std::fprintf(out, "%s\n    {\"name\": \"bench_table_%04d\", \"comment\": \"Synthetic table %d\",\n"
                          "     \"columns\": [",
                     t == 0 ? "" : ",", t, t);
        for (int c = 0; c < columns; ++c) {
            const corvenda_bench::SyntheticColumn s = corvenda_bench::synthetic_column(c);
            std::fprintf(out,
                         "%s\n        {\"name\": %s, \"comment\": %s, \"type_name\": %s, \"type\": %d, "
                         "\"length\": %d, \"is_key\": %s, \"is_auto_increment\": %s, \"is_unsigned\": %s}",
                         c == 0 ? "" : ",", quoted(s.name).c_str(), quoted(s.comment).c_str(),
                         quoted(s.type_name).c_str(), s.type, s.length, s.key ? "true" : "false",
                         s.auto_increment ? "true" : "false", s.is_unsigned ? "true" : "false");
        }
        std::fprintf(out, "\n     ]}");
    }
    std::fprintf(out, "\n  ]\n}\n");
    return std::fclose(out) == 0 ? 0 : 1;
}

bool is_integer_type(const std::string& type_name) { return type_name.find("int") != std::string::npos; }

// The tables of write_model as mysqldump would write them.
int write_ddl(int tables, int columns, const char* path) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    for (int t = 0; t < tables; ++t) {
        std::fprintf(out, "DROP TABLE IF EXISTS `bench_table_%04d`;\nCREATE TABLE `bench_table_%04d` (\n", t, t);
        std::string key;
        for (int c = 0; c < columns; ++c) {
            const corvenda_bench::SyntheticColumn s = corvenda_bench::synthetic_column(c);
            std::string type = s.type_name;
            if (s.is_unsigned && is_integer_type(type) && type.find("unsigned") == std::string::npos)
                type += " unsigned";
            const bool in_key = s.key || s.auto_increment;
            std::fprintf(out, "  `%s` %s%s%s COMMENT '%s',\n", s.name.c_str(), type.c_str(),
                         in_key ? " NOT NULL" : " DEFAULT NULL", s.auto_increment ? " AUTO_INCREMENT" : "",
                         s.comment.c_str());
            if (in_key) key += (key.empty() ? "`" : ",`") + s.name + "`";
        }
        std::fprintf(out, "  PRIMARY KEY (%s)\n) ENGINE=InnoDB DEFAULT CHARSET=latin1 COMMENT='Synthetic table %d';\n\n",
                     key.c_str(), t);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

// A pack: for every directory "D", the name and a zero byte; for every file
// "F", the name, a zero byte, the size as 8 bytes and the content.
void pack_tree(const std::string& root, const std::string& relative, std::FILE* out, bool& ok) {
    DIR* dir = opendir((root + relative).c_str());
    if (dir == nullptr) {
        std::perror((root + relative).c_str());
        ok = false;
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        const std::string path = relative + name;
        struct stat info {};
        if (stat((root + path).c_str(), &info) != 0) {
            std::perror((root + path).c_str());
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            std::fprintf(out, "D%s%c", path.c_str(), '\0');
            pack_tree(root, path + "/", out, ok);
            continue;
        }
        std::FILE* in = std::fopen((root + path).c_str(), "rb");
        if (in == nullptr) {
            std::perror((root + path).c_str());
            ok = false;
            continue;
        }
        std::vector<char> content(static_cast<std::size_t>(info.st_size));
        const bool whole = std::fread(content.data(), 1, content.size(), in) == content.size();
        std::fclose(in);
        if (!whole) {
            std::fprintf(stderr, "%s: short read\n", (root + path).c_str());
            ok = false;
            continue;
        }
        const std::uint64_t size = content.size();
        std::fprintf(out, "F%s%c", path.c_str(), '\0');
        std::fwrite(&size, sizeof(size), 1, out);
        std::fwrite(content.data(), 1, content.size(), out);
    }
}

int pack(const std::string& tree, const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    bool ok = true;
    pack_tree(tree + "/", "", out, ok);
    return std::fclose(out) == 0 && ok ? 0 : 1;
}

// The least that writing the output can cost: the bytes are in memory (the
// pack mapped), every file is created and filled with one write(2).
int floor_write(const char* pack_path, const std::string& to) {
    const int pack_fd = open(pack_path, O_RDONLY);
    struct stat info {};
    if (pack_fd < 0 || fstat(pack_fd, &info) != 0) {
        std::perror(pack_path);
        return 1;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    void* mapped = size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, pack_fd, 0);
    if (mapped == MAP_FAILED) {
        std::perror(pack_path);
        return 1;
    }
    close(pack_fd);
    if (mkdir(to.c_str(), 0777) != 0) {
        std::perror(to.c_str());
        return 1;
    }
    const char* p = static_cast<const char*>(mapped);
    const char* const end = p + size;
    std::string path = to + "/";
    const std::size_t base = path.size();
    while (p < end) {
        const char kind = *p++;
        const std::size_t name_length = std::strlen(p);
        path.resize(base);
        path.append(p, name_length);
        p += name_length + 1;
        if (kind == 'D') {
            if (mkdir(path.c_str(), 0777) != 0) {
                std::perror(path.c_str());
                return 1;
            }
            continue;
        }
        std::uint64_t length = 0;
        std::memcpy(&length, p, sizeof(length));
        p += sizeof(length);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || write(fd, p, length) != static_cast<ssize_t>(length) || close(fd) != 0) {
            std::perror(path.c_str());
            return 1;
        }
        p += length;
    }
    return 0;
}

int time_command(char** command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Printed also for a command that fails (one refusing its input).
    std::printf("%.6f %ld\n", took.count(), usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", command[0]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "model" && argc == 5) return write_model(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "ddl" && argc == 5) return write_ddl(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "pack" && argc == 4) return pack(argv[2], argv[3]);
    if (mode == "floor" && argc == 4) return floor_write(argv[2], argv[3]);
    if (mode == "time" && argc >= 3) return time_command(argv + 2);
    std::fprintf(stderr,
                 "usage: %s model TABLES COLUMNS FILE | ddl TABLES COLUMNS FILE | pack TREE FILE | floor FILE TO |"
                 " time COMMAND [ARGUMENT...]\n",
                 argv[0]);
    return 2;
}
