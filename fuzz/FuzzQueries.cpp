// Arbitrary bytes as a query file (corvenda-gen --queries), typed against a
// few tables of every kind of column.  The reader and the typing list
// problems and never throw; a crash, a sanitizer report or an exception is
// a fault.  A file they find no problem in must be what the generator
// takes: every parameter and result column named and of a type with a C
// form, every marker bound to a parameter, the text cut once per slice.
// An input that begins with 0xFF is a pattern (expanded): a head, then a
// unit repeated many times, so that a few bytes reach the long chains
// (a + b + ..., JOINs, UNIONs) and the sizes (statements of more tokens,
// files of more problems than the reader takes) that few mutations make.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "DdlReader.h"
#include "QueryReader.h"
#include "QueryTyping.h"
#include "interface/TypeCodes.h"

namespace {

const corvenda::Model& tables() {
    static const corvenda::Model model = corvenda::read_ddl(R"sql(
CREATE TABLE members (id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, email VARCHAR(64) NOT NULL,
                      name VARCHAR(40), points INT, joined DATE, `group` TINYINT);
CREATE TABLE books (id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, title VARCHAR(200) NOT NULL,
                    price DECIMAL(10,2), pages SMALLINT UNSIGNED, summary TEXT, cover BLOB, size ENUM('s','l'));
CREATE TABLE loans (id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, member_id INT UNSIGNED NOT NULL,
                    book_id INT UNSIGNED NOT NULL, loaned_at DATETIME NOT NULL, returned_at DATETIME(3) NULL,
                    rate DOUBLE, made YEAR, took TIME);
)sql",
                                                            "tables.sql");
    return model;
}

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

void check_value(const tavrin::QueryValue& v, const std::string& query) {
    if (v.name.empty()) fault(query + ": a value without a name");
    const int code = tavrin::extended_code(v.type, v.extended_type);
    if (!tavrin::is_extended_supported_code(code)) fault(query + ": " + v.name + " has no C form");
    if (tavrin::is_sized_extended_code(code) && v.length <= 0) fault(query + ": " + v.name + " has no length");
}

// 0xFF, a count, the head, 0x01, the unit: the head and the unit repeated
// (count + 1) * 500 times, up to 128 KiB.
std::string expanded(const std::string& input) {
    if (input.size() < 2 || static_cast<unsigned char>(input[0]) != 0xFF) return input;
    const std::size_t split = input.find('\x01', 2);
    const std::string head = input.substr(2, split == std::string::npos ? std::string::npos : split - 2);
    const std::string unit = split == std::string::npos ? std::string() : input.substr(split + 1);
    std::string text = head;
    if (unit.empty()) return text;
    std::size_t times = (static_cast<unsigned char>(input[1]) + std::size_t(1)) * 500;
    if (times * unit.size() > (std::size_t(1) << 17)) times = (std::size_t(1) << 17) / unit.size();
    text.reserve(head.size() + times * unit.size());
    for (std::size_t k = 0; k < times; ++k) text += unit;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = expanded(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<corvenda::QueryProblem> problems;
    tavrin::QueryFile file;
    try {
        file = corvenda::type_query_text(text, "fuzz.sql", tables(), {}, problems);
    } catch (const std::exception& e) {
        fault(std::string("an exception: ") + e.what());
    }
    // At most problem_limit problems, each with its place, and then the
    // count of the others.
    bool errors = false;
    for (std::size_t k = 0; k < problems.size(); ++k) {
        const corvenda::QueryProblem& p = problems[k];
        const bool count = k + 1 == problems.size() && k == corvenda::problem_limit && p.line == 0;
        if (!count && (p.line <= 0 || p.column <= 0 || p.message.empty()))
            fault("a problem without a place: " + p.message);
        if (k > corvenda::problem_limit) fault("more problems than " + std::to_string(corvenda::problem_limit));
        errors = errors || !p.warning;
    }
    if (errors) return 0;
    for (const tavrin::Query& q : file.queries) {
        if (!corvenda::query_name_problem(q.name).empty()) fault("the query name " + q.name);
        std::size_t slices = 0;
        for (const tavrin::QueryValue& p : q.parameters) {
            check_value(p, q.name);
            if (p.is_slice) ++slices;
        }
        for (const tavrin::QueryValue& r : q.results) check_value(r, q.name);
        std::size_t slice_markers = 0;
        for (const std::size_t m : q.markers) {
            if (m >= q.parameters.size()) fault(q.name + ": a marker bound to no parameter");
            if (q.parameters[m].is_slice) ++slice_markers;
        }
        if (q.pieces.size() != slice_markers + 1 || (slices == 0) != (slice_markers == 0))
            fault(q.name + ": the text is not cut once per slice");
        const bool rows = q.kind == tavrin::Query::Kind::one || q.kind == tavrin::Query::Kind::many;
        if (rows == q.results.empty()) fault(q.name + ": the kind and the result columns disagree");
    }
    return 0;
}
