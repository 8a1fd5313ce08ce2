// The events of a JSON reader as text, one line each, to hold the quick
// scanner of the JSON model against nlohmann-json: the same input must give
// the same lines.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "JsonScanner.h"

namespace corvenda_test {

class JsonEvents {
public:
    std::string lines;

    bool null() { return add("null"); }
    bool boolean(bool v) { return add(v ? "true" : "false"); }
    bool number_integer(std::int64_t v) { return add("integer " + std::to_string(v)); }
    bool number_unsigned(std::uint64_t v) { return add("unsigned " + std::to_string(v)); }
    bool number_float(double, const std::string& text) { return add("float " + text); }
    bool string(std::string& v) { return add("string " + v); }
    bool binary(nlohmann::json::binary_t&) { return add("binary"); }
    bool start_object(std::size_t) { return add("{"); }
    bool key(std::string& v) { return add("key " + v); }
    bool end_object() { return add("}"); }
    bool start_array(std::size_t) { return add("["); }
    bool end_array() { return add("]"); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) { return false; }

private:
    bool add(const std::string& line) {
        lines += line;
        lines += '\n';
        return true;
    }
};

// The input in pieces of `size` bytes, as a file read in pieces.
class JsonPieces : public corvenda::JsonSource {
public:
    JsonPieces(const std::string& text, std::size_t size) : text_(text), size_(size) {}
    bool refill() override {
        if (at_ >= text_.size()) return false;
        next = text_.data() + at_;
        at_ = at_ + size_ < text_.size() ? at_ + size_ : text_.size();
        end = text_.data() + at_;
        return true;
    }

private:
    const std::string& text_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Whether nlohmann-json reads `text`, with its events in `lines`.
inline bool nlohmann_events(const std::string& text, std::string& lines) {
    JsonEvents events;
    const bool read = nlohmann::json::sax_parse(text, &events);
    lines = events.lines;
    return read;
}

// Whether the scanner takes `text`, handed over in pieces of `size` bytes,
// with its events in `lines`.
inline bool scanner_events(const std::string& text, std::size_t size, std::string& lines) {
    JsonEvents events;
    JsonPieces source(text, size);
    const bool read = corvenda::JsonScanner<JsonEvents>(source, events).scan();
    lines = events.lines;
    return read;
}

}  // namespace corvenda_test
