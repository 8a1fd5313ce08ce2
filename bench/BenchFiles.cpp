// The helpers of bench/run:
//
//   corvenda_bench_files model TABLES COLUMNS FILE
//       writes a JSON model of TABLES synthetic tables of COLUMNS columns
//   corvenda_bench_files baseline FROM TO [RUNS]
//       writes every file of FROM again into TO with one plain buffered loop
//       per file (open, line by line through the stream, close) and prints
//       the best wall time of RUNS runs in seconds
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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

struct File {
    std::string name;
    std::vector<std::string> lines;
};

int baseline(const std::string& from, const std::string& to, int runs) {
    std::vector<File> files;
    DIR* dir = opendir(from.c_str());
    if (dir == nullptr) {
        std::perror(from.c_str());
        return 1;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::ifstream in(from + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string content = text.str();
        File file{name, {}};
        for (std::size_t start = 0; start < content.size();) {
            std::size_t end = content.find('\n', start);
            end = end == std::string::npos ? content.size() : end + 1;
            file.lines.push_back(content.substr(start, end - start));
            start = end;
        }
        files.push_back(file);
    }
    closedir(dir);
    mkdir(to.c_str(), 0777);

    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (const File& file : files) {
            std::FILE* out = std::fopen((to + "/" + file.name).c_str(), "w");
            if (out == nullptr) {
                std::perror(file.name.c_str());
                return 1;
            }
            for (const std::string& line : file.lines) std::fwrite(line.data(), 1, line.size(), out);
            std::fclose(out);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::printf("%.6f\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "model" && argc == 5) return write_model(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (mode == "baseline" && (argc == 4 || argc == 5)) return baseline(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 3);
    std::fprintf(stderr, "usage: %s model TABLES COLUMNS FILE | baseline FROM TO [RUNS]\n", argv[0]);
    return 2;
}
