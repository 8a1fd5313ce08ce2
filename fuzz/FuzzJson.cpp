// Arbitrary bytes as a JSON model.  The reader either returns a model or
// throws ReadError; any other exception, a crash or a sanitizer report is a
// fault.  A model it returns must read back unchanged from its own JSON form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "JsonModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    corvenda::Model model;
    try {
        model = corvenda::parse_json_model(text, "fuzz.json");
    } catch (const corvenda::ReadError&) {
        return 0;
    }
    corvenda::Model again;
    try {
        again = corvenda::parse_json_model(corvenda::to_json(model), "again.json");
    } catch (const corvenda::ReadError& e) {
        std::fprintf(stderr, "a model read from JSON does not read back: %s\n", e.what());
        std::abort();
    }
    if (again.language != model.language || again.tables != model.tables) {
        std::fprintf(stderr, "the model changed on its way through JSON\n");
        std::abort();
    }
    return 0;
}
