// Arbitrary bytes as a MySQL DDL script.  The reader either returns a model
// or throws ReadError; any other exception, a crash or a sanitizer report is
// a fault.  A model it returns must survive the trip through the JSON form
// whenever its texts are UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "DdlReader.h"
#include "JsonModel.h"

namespace {

// Whether the JSON form can hold `text` byte for byte.
bool is_utf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    corvenda::Model model;
    try {
        model = corvenda::read_ddl(text, "fuzz.sql");
    } catch (const corvenda::ReadError&) {
        return 0;
    }
    if (!is_utf8(text)) return 0;
    corvenda::Model again;
    try {
        again = corvenda::parse_json_model(corvenda::to_json(model), "fuzz.json");
    } catch (const corvenda::ReadError& e) {
        // The JSON reader asks more of a model than the DDL reader (names
        // that are unique, not empty); only a malformed document is a fault.
        if (e.line() != 0) {
            std::fprintf(stderr, "to_json wrote JSON that does not parse: %s\n", e.what());
            std::abort();
        }
        return 0;
    }
    if (again.tables != model.tables) {
        std::fprintf(stderr, "the model changed on its way through JSON\n");
        std::abort();
    }
    return 0;
}
