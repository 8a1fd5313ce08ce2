// Arbitrary bytes as a JSON model.  The reader either returns a model or
// throws ReadError; any other exception, a crash or a sanitizer report is a
// fault.  The reader that builds the model as the parser goes must agree
// with the reading through a whole document: the same model or the same
// message.  A model it returns must read back unchanged from its own JSON
// form.  The quick scanner in front of nlohmann-json takes only what
// nlohmann-json takes, with the same events, however the input is cut.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "JsonModel.h"
#include "support/JsonEvents.h"

namespace {

// The model of `text`, or the message of its ReadError in `error`.
corvenda::Model read(corvenda::Model (*reader)(const std::string&, const std::string&), const std::string& text,
                     std::string& error) {
    try {
        return reader(text, "fuzz.json");
    } catch (const corvenda::ReadError& e) {
        error = e.what();
        return corvenda::Model();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string scanned, pieces, expected;
    const bool taken = corvenda_test::scanner_events(text, text.size() + 1, scanned);
    if (taken != corvenda_test::scanner_events(text, 3, pieces) || (taken && pieces != scanned)) {
        std::fprintf(stderr, "the scanner reads the input in pieces otherwise\n");
        std::abort();
    }
    if (taken && (!corvenda_test::nlohmann_events(text, expected) || expected != scanned)) {
        std::fprintf(stderr, "the scanner takes what nlohmann-json reads otherwise\n");
        std::abort();
    }
    std::string error, document_error;
    const corvenda::Model model = read(corvenda::parse_json_model, text, error);
    const corvenda::Model document = read(corvenda::parse_json_document, text, document_error);
    if (error != document_error || model.language != document.language || model.tables != document.tables) {
        std::fprintf(stderr, "the two readings differ: \"%s\" against \"%s\"\n", error.c_str(),
                     document_error.c_str());
        std::abort();
    }
    if (!error.empty()) return 0;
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
