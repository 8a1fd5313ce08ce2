#include "CommandLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "Messages.h"
#include "Platform.h"

namespace corvenda {

namespace {

// Edits that turn `a` into `b`: a byte added, dropped or changed, or two
// neighbours swapped.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    // d[i][j] is the number of edits between the first i bytes of a and the first j bytes of b.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    // Against an empty text the distance is the length of the other one: every byte is dropped or
    // added.
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    // Each cell takes the cheapest of dropping a byte, adding one, and changing or keeping one.
    // The last test counts crossed neighbours as one edit, so "hsot" is 1 away from "host" instead
    // of 2.
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// -pSECRET and --password=SECRET carry the password; -p and --password alone
// ask for it, as with mysql.  The value is taken out of the command line
// before anything else sees it, and blotted out in the process's arguments.
std::vector<std::string> take_password(int argc, char** argv, Options& o) {
    std::vector<std::string> args;
    // After "--" a word such as "-pfoo" is an operand and is passed on as it stands.
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        char* a = argv[i];
        std::string value;
        bool secret = false;
        if (!options_end && std::strcmp(a, "--") == 0) {
            options_end = true;
        } else if (!options_end && std::strncmp(a, "-p", 2) == 0 && a[2] != '\0') {
            // The copy has to be made before the loop overwrites the bytes. The comparison is
            // case-sensitive, so -P with a port does not match.
            value = a + 2;
            secret = true;
            for (char* p = a + 2; *p != '\0'; ++p) *p = 'x';
        } else if (!options_end && std::strncmp(a, "--password=", 11) == 0) {
            // 11 is the length of "--password=". With nothing after it the value is an empty
            // password that counts as given, unlike a bare --password.
            value = a + 11;
            secret = true;
            for (char* p = a + 11; *p != '\0'; ++p) *p = 'x';
        }
        if (secret) {
            // When the password is given more than once, the last one stays.
            o.password = std::move(value);
            o.password_given = true;
            // The bare flag keeps the option visible to the parser, so a password without --server
            // is still refused later.
            args.emplace_back("--password");
        } else {
            args.emplace_back(a);
        }
    }
    return args;
}


// The usage line tells the two ways to call the program.
class Usage : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override {
        return "Usage: corvenda-gen [OPTIONS] INPUT [TABLE...]\n"
               "       corvenda-gen [OPTIONS] --server [-D DATABASE] [TABLE...]\n";
    }
};

// For every unknown --option of the command line that is close to a known
// one: "did you mean --known?".
void suggest_option(const CLI::App& app) {
    std::vector<std::string> known;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) known.push_back(name);
    for (const std::string& extra : app.remaining()) {
        // Short options and plain words get no suggestion.
        if (extra.compare(0, 2, "--") != 0) continue;
        // Cuts off the dashes and a value: for "--ouput=dir" the "=" is at 7, so 5 bytes remain,
        // "ouput".
        const std::string typed = extra.substr(2, extra.find('=') == std::string::npos ? std::string::npos
                                                                                      : extra.find('=') - 2);
        const std::string meant = corvenda::closest_name(typed, known);
        if (!meant.empty()) std::fprintf(stderr, "%s: did you mean --%s?\n", extra.c_str(), meant.c_str());
    }
}

}  // namespace

// Gives the known name with the fewest edits, or an empty text when none is close enough. On a tie
// the earlier name in the list wins.
std::string closest_name(const std::string& typed, const std::vector<std::string>& known) {
    std::string best;
    std::size_t best_distance = 0;
    for (const std::string& k : known) {
        const std::size_t distance = edit_distance(typed, k);
        // A third of the known name's length may differ, but at least one edit is allowed: 1 for
        // "host", 2 for "output".
        const std::size_t allowed = std::max<std::size_t>(1, k.size() / 3);
        if (distance <= allowed && (best.empty() || distance < best_distance)) {
            best = k;
            best_distance = distance;
        }
    }
    return best;
}

int parse_command_line(int argc, char** argv, Options& o) {
    std::vector<std::string> args = take_password(argc, argv, o);
    GenerationOptions& g = o.generation;

    CLI::App app("Generates one C source file per table, for the MySQL C API, with the corvenda plug-in.",
                 "corvenda-gen");
    app.formatter(std::make_shared<Usage>());
    app.set_help_flag("--help", "Show this help and exit");
    // "/out" is a path, not an option, on Windows too.
    app.allow_windows_style_options(false);
    app.add_flag("--version", o.version, "Show the version and exit");
    app.add_option("INPUT", o.positionals,
                   "INPUT [TABLE...]: a JSON model (*.json) or a MySQL DDL file (*.sql), then the tables to "
                   "generate, names or patterns with * and ? (all when none is named); with --server only the "
                   "tables");
    app.add_flag("--server", o.server, "Read the tables from a live server (information_schema)");
    std::vector<CLI::Option*> connection;
    connection.push_back(app.add_option("-h,--host", o.host, "Server host"));
    connection.push_back(app.add_option("-P,--port", o.port, "Server TCP port")->check(CLI::Range(0, 65535)));
    connection.push_back(app.add_option("-S,--socket", o.socket, "Server Unix socket or named pipe"));
    connection.push_back(app.add_option("-u,--user", o.user, "User name"));
    connection.push_back(app.add_flag("-p,--password", o.password_flag,
                                      "Password: -pSECRET or --password=SECRET; without a value asked on "
                                      "the terminal, else read from standard input"));
    connection.push_back(app.add_option("--defaults-file", o.defaults_file,
                                        "Option file read instead of the usual ones (~/.my.cnf, ...); their "
                                        "groups [client] and [corvenda-gen] give what the options above and "
                                        "below do not"));
    connection.push_back(app.add_option("-D,--database", o.database,
                                        "Database whose tables are read (default: database= of the option "
                                        "files)"));
    app.add_option("-o,--output", g.output, "Output directory (default generated/)");
    app.add_option("--language", g.language, "Language of the comments: English or Chinese (default: the "
                                             "model's, else English); a file in Chinese is GB18030, one in "
                                             "English UTF-8")
        ->check(CLI::IsMember({"English", "Chinese"}));
    app.add_option("--charset", o.charset,
                   std::string("Character set the generated programs connect with; sizes their texts (default ") +
                       corvenda::default_text_charset + ")")
        ->type_name("NAME")
        ->transform([](std::string name) {
            for (char& c : name)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (corvenda::connection_char_bytes(name) == 0)
                throw CLI::ValidationError(name + " is no character set of a connection; one of " +
                                           corvenda::connection_charset_names());
            return name;
        });
    app.add_option("--exclude", g.exclude,
                   "Leave out the tables that TABLE matches (a name, or a pattern with * and ?); repeatable")
        ->type_name("TABLE")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--folder", g.folder, "Sub-directory of every table, instead of the model's");
    app.add_option("--plugin", g.plugin, std::string("The plug-in library (default: ") +
                                             corvenda::platform::plugin_file_name() +
                                             " beside corvenda-gen, else in ../lib/corvenda/ from there)");
    app.add_flag("--skip-unsupported", g.skip_unsupported,
                 "Leave out columns of types without a C form (BINARY, BLOB, BIT, ...; with --extended only "
                 "the spatial types and VECTOR) instead of failing their table; never a key column");
    app.add_flag("--print-model", o.print_model, "Print the tables as a JSON model instead of generating");
    auto* extended = app.add_flag("--extended", g.extended,
                                  "Write the extended form, <table>.h and <table>.c (built in, no plug-in): NULL "
                                  "flags, defaults and the new key, delete by key, lookups by the indexes and "
                                  "foreign keys, count, upsert, batches (_Many, _ByKeys), paging and streaming, "
                                  "every failure in a DbError, statements kept prepared in a DbSession");
    extended->excludes(app.get_option("--plugin"));
    app.add_option("--queries", g.queries,
                   "With --extended: the queries of FILE.sql (-- name: Name :kind, then one statement) as typed C "
                   "functions in <FILE>.h and <FILE>.c; repeatable")
        ->type_name("FILE")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->needs(extended);
    app.add_flag("--check", g.check,
                 "Write nothing; list the files that would be created or would change, the tables that would "
                 "fail and the stale files; exit 1 when there is any");
    app.add_flag("--prune", g.prune,
                 "Remove the stale files: those that an earlier run generated from this input and that no "
                 "table of it, nor query file of this run, writes any more (as the tree's record, "
                 ".corvenda.files, lists them)");
    app.add_flag("--keep-partial", g.keep_partial,
                 "Keep what was written of a failed table beside its file, as <name>.c.partial");
    app.add_option("-j,--jobs", g.jobs, "Tables generated at once (default: the number of CPUs; 1: one after "
                                        "the other)")
        ->check(CLI::Range(1u, 1024u));
    app.add_option("--max-input-size", o.max_input_size,
                   "Largest input file read, in bytes, or with a unit such as 64MiB (default 1GiB)")
        // A sign, or more than 64 bits of digits, is no size: the conversion
        // would wrap it or clamp it to no limit at all.
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                const std::size_t start = text.find_first_not_of(" \t");
                std::size_t end = start;
                while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
                if (start == std::string::npos || end == start)
                    return text + " is no size: a number of bytes, with a unit or none (64MiB)";
                const std::size_t first = std::min(text.find_first_not_of('0', start), end);
                const std::string digits = text.substr(first, end - first);
                if (digits.size() > 20 || (digits.size() == 20 && digits > "18446744073709551615"))
                    return text + " is more bytes than a size can hold";
                return "";
            },
            "SIZE"))
        ->transform(CLI::AsSizeValue(false));
    connection.push_back(app.add_option("--timeout", o.timeout,
                                        "Seconds that connecting to the server, and each statement, may take "
                                        "at most (default 30)")
                             ->check(CLI::Range(1u, 86400u)));
    app.footer("Exit status: 0 every table generated, 1 a table or query file failed, 2 bad usage, unreadable "
               "input, two tables for one file, two tables or query files for one C name (--extended) or an "
               "output directory that cannot be written.  With --check: 0 nothing would change, 1 something "
               "would."
               "\n\n"
               "Examples:\n"
               "  corvenda-gen shop.sql -o generated/\n"
               "      every table of a DDL file, in the plug-in's form\n"
               "  corvenda-gen --extended shop.sql customers -o out/\n"
               "      out/customers.h and out/customers.c, the extended form of one table\n"
               "  corvenda-gen --extended shop.sql --queries reports.sql -o out/\n"
               "      every table, and the queries of reports.sql as out/reports.h and out/reports.c");

    std::vector<const char*> cargs{"corvenda-gen"};
    for (const std::string& a : args) cargs.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(cargs.size()), cargs.data());
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ExtrasError& e) {
        error(e.what());
        suggest_option(app);
        std::fputs("Run corvenda-gen --help for the options.\n", stderr);
        return exit_usage;
    } catch (const CLI::ParseError& e) {
        error(e.what());
        std::fputs("Run corvenda-gen --help for the options.\n", stderr);
        return exit_usage;
    }
    o.charset_given = app.count("--charset") > 0;
    g.version = CORVENDA_VERSION;
    if (o.version) {
        std::printf("corvenda-gen %s\n", CORVENDA_VERSION);
        return 0;
    }
    if (!o.server)
        for (CLI::Option* c : connection)
            if (c->count() > 0) {
                error(c->get_name() + " needs --server");
                return exit_usage;
            }
    const char separator = corvenda::platform::path_separator();
    if (!g.output.empty() && g.output.back() != '/' && g.output.back() != separator) g.output += separator;
    const std::size_t tables = o.server ? 0 : 1;
    if (o.positionals.size() > tables) g.tables.assign(o.positionals.begin() + tables, o.positionals.end());
    return go_on;
}

}  // namespace corvenda
