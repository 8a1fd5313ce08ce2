// corvenda_read_model FILE: reads a JSON model (*.json) or a DDL file (*.sql)
// with corvenda-gen's readers and prints how many tables and columns it
// holds; bench/run times it to see the readers without the generation.
#include <cstdio>
#include <exception>
#include <string>

#include "DdlReader.h"
#include "JsonModel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODEL.json|DDL.sql\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    try {
        const bool json = path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0;
        const corvenda::Model model = json ? corvenda::read_json_model(path) : corvenda::read_ddl_file(path);
        std::size_t columns = 0;
        for (const corvenda::Table& t : model.tables) columns += t.columns.size();
        std::printf("%zu tables, %zu columns\n", model.tables.size(), columns);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
