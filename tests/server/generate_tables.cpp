// Generates the C file of every table of a host model through the plug-in
// library itself: loads it with dlopen, registers like a host does and calls
// generate once per table.
//
//   corvenda_server_generate PLUGIN MODEL.json OUTPUT_DIR
//
// The model is the host's description of the tables:
//   {"language": "English", "tables": [{"name": .., "comment": .., "folder": ..,
//     "columns": [{"name": .., "comment": .., "type_name": .., "type": 11,
//                  "length": 0, "is_key": true, "is_auto_increment": true,
//                  "is_generated": false, "is_unsigned": true}]}]}
// Exits 0 when every table gave 0 and no error report; otherwise names the
// tables that failed.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/FakeHost.h"

namespace {

corvenda_test::Column column_of(const nlohmann::json& c) {
    corvenda_test::Column column(c.at("name").get<std::string>(), c.at("type").get<int>(),
                                 c.at("type_name").get<std::string>(), c.value("comment", std::string()));
    column.length_ = c.value("length", 0);
    column.key_ = c.value("is_key", false);
    column.auto_increment_ = c.value("is_auto_increment", false);
    column.generated_ = c.value("is_generated", false);
    column.unsigned_ = c.value("is_unsigned", false);
    return column;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PLUGIN MODEL.json OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    nlohmann::json model;
    try {
        std::ifstream in(argv[2]);
        if (!in) {
            std::fprintf(stderr, "cannot read the model %s\n", argv[2]);
            return 1;
        }
        model = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bad model %s: %s\n", argv[2], e.what());
        return 1;
    }

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load the plug-in %s: %s\n", argv[1], dlerror());
        return 1;
    }
    auto regist = reinterpret_cast<RegistGenerateFunction>(dlsym(library, "registGenerate"));
    if (regist == nullptr) {
        std::fprintf(stderr, "%s exports no registGenerate: %s\n", argv[1], dlerror());
        return 1;
    }

    std::string root = argv[3];
    if (root.empty() || root.back() != '/') root += '/';
    // The host and its generator live as long as the process, as with any host.
    static corvenda_test::Host host;
    host = corvenda_test::Host(root, model.value("language", std::string("English")));
    static tavrin::IGenerate* generator = nullptr;
    generator = regist(&host);
    if (generator == nullptr) {
        std::fprintf(stderr, "registGenerate gave no generator\n");
        return 1;
    }

    int failures = 0;
    for (const auto& t : model.at("tables")) {
        corvenda_test::Table table(t.at("name").get<std::string>(), t.value("comment", std::string()));
        table.folder_ = t.value("folder", std::string());
        for (const auto& c : t.at("columns")) table.columns.push_back(column_of(c));

        const std::size_t reports = host.errors.size();
        const int result = generator->generate(&table);
        if (result != 0 || host.errors.size() != reports) {
            ++failures;
            std::fprintf(stderr, "table %s: generate gave %d\n", table.name_.c_str(), result);
            for (std::size_t i = reports; i < host.errors.size(); ++i) {
                const auto& e = host.errors[i];
                std::fprintf(stderr, "  report: %s [%s] at %s:%d\n", e.message.c_str(), e.detail.c_str(),
                             e.source_file.c_str(), e.line);
            }
        } else {
            std::printf("%s%s%s%s.c\n", root.c_str(), table.folder_.c_str(), table.folder_.empty() ? "" : "/",
                        table.name_.c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}
