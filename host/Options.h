// corvenda-gen's options: what its command line says (CommandLine.h reads
// it), and the part of it that the checks of the tables and the generation
// take whole.  A new option is a field here and a line in CommandLine.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TypeMap.h"

namespace corvenda {

// What the host's checks of the tables (generation/TableChecks.h) and the
// generation (generation/Generation.h) go by: which tables, where their files
// go, and the form they are written in.
struct GenerationOptions {
    std::vector<std::string> tables;    // the TABLE names and patterns in the order given; none: every table
    std::vector<std::string> exclude;   // --exclude
    std::string output = "generated/";  // -o, ending in a separator
    std::string language;               // --language; empty: the model's, else English
    std::string folder;                 // --folder; empty: the model's
    std::string plugin;                 // --plugin; empty: the one beside corvenda-gen, else ../lib/corvenda/
    bool skip_unsupported = false;
    bool extended = false;
    bool check = false;
    bool prune = false;
    bool keep_partial = false;
    unsigned jobs = 0;                  // -j; 0: one per CPU
    std::vector<std::string> queries;   // --queries, in the order given
    // Not options of their own: corvenda-gen's version and what the command
    // line tells of the input, for the banner of the extended form and the
    // record of the output tree.
    std::string version;        // "0.1.0"
    std::string input_file;     // INPUT's file name without its directories; empty with --server
    std::string database;       // with --server: the database read, and the host it is on
    std::string server;
    std::string text_charset;   // --charset (or its default) where it sizes the texts: not for a JSON model
};

// The command line: where the tables are read from, and how they are
// generated.
struct Options {
    std::vector<std::string> positionals;  // INPUT (not with --server), then the TABLE names
    bool server = false;
    std::string host, socket, user, defaults_file, database;
    unsigned port = 0;
    bool password_flag = false;
    bool password_given = false;
    std::string password;
    std::string charset = corvenda::default_text_charset;
    bool charset_given = false;
    bool print_model = false;
    bool version = false;
    std::uint64_t max_input_size = std::uint64_t(1) << 30;
    unsigned timeout = 30;
    GenerationOptions generation;
};

// The language of the comments: --language, else the model's, else English.
inline std::string language_of(const GenerationOptions& o, const std::string& model_language) {
    if (!o.language.empty()) return o.language;
    return model_language.empty() ? "English" : model_language;
}

// Whether `text` ends in `end` (lower case), in any case: how the INPUT's
// kind is told, "shop.SQL" a DDL file too.
inline bool ends_with(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i]) return false;
    }
    return true;
}

}  // namespace corvenda
