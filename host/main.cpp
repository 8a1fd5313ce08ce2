// corvenda-gen: reads tables from a JSON model, a MySQL DDL file or a live
// server, loads the corvenda plug-in at run time and has it write one C file
// per table.
//
// Exit status: 0 every table generated, 1 some table failed, 2 bad usage,
// unreadable input or no plug-in.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "DdlReader.h"
#include "Host.h"
#include "JsonModel.h"
#include "Model.h"
#include "Names.h"
#include "Platform.h"
#include "generate/Extended/TavrinExtended.h"
#include "interface/TypeCodes.h"
#if CORVENDA_LIVE_SERVER
#include "LiveServer.h"
#endif

namespace {

using corvenda::Column;
using corvenda::Model;
using corvenda::Table;

constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
// What the steps below return when the program goes on; anything else is the
// exit status.
constexpr int go_on = -1;

struct Options {
    std::vector<std::string> positionals;
    bool server = false;
    std::string host, socket, user, defaults_file, database;
    unsigned port = 0;
    bool password_flag = false;
    bool password_given = false;
    std::string password;
    std::string output = "generated/";
    std::string language, folder, plugin;
    std::string charset = corvenda::default_text_charset;
    bool charset_given = false;
    std::vector<std::string> exclude;
    bool skip_unsupported = false;
    bool print_model = false;
    bool extended = false;
    bool version = false;
};

void error(const std::string& message) { std::fprintf(stderr, "error: %s\n", message.c_str()); }
void warning(const std::string& message) { std::fprintf(stderr, "warning: %s\n", message.c_str()); }

// -pSECRET and --password=SECRET carry the password; -p and --password alone
// ask for it, as with mysql.  The value is taken out of the command line
// before anything else sees it, and blotted out in the process's arguments.
std::vector<std::string> take_password(int argc, char** argv, Options& o) {
    std::vector<std::string> args;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        char* a = argv[i];
        std::string value;
        bool secret = false;
        if (!options_end && std::strcmp(a, "--") == 0) {
            options_end = true;
        } else if (!options_end && std::strncmp(a, "-p", 2) == 0 && a[2] != '\0') {
            value = a + 2;
            secret = true;
            for (char* p = a + 2; *p != '\0'; ++p) *p = 'x';
        } else if (!options_end && std::strncmp(a, "--password=", 11) == 0) {
            value = a + 11;
            secret = true;
            for (char* p = a + 11; *p != '\0'; ++p) *p = 'x';
        }
        if (secret) {
            o.password = std::move(value);
            o.password_given = true;
            args.emplace_back("--password");
        } else {
            args.emplace_back(a);
        }
    }
    return args;
}

bool ends_with(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i]) return false;
    }
    return true;
}

std::string plural(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The host's own checks before a table goes to the plug-in, so that a table
// that cannot be generated leaves no half-written file.  Empty when the table
// may go.
std::string prepare(Table& table, bool skip_unsupported) {
    std::vector<Column> kept;
    for (Column& c : table.columns) {
        // The plug-in leaves out a column whose name no C member can carry;
        // it stays in the table, where it still counts for the layout.  The
        // by-key functions cannot do without a key column's member.
        const bool plain = std::all_of(c.name.begin(), c.name.end(),
                                       [](char b) { return static_cast<unsigned char>(b) < 0x80; });
        if (!plain) {
            if (c.is_key || c.is_auto_increment || c.is_generated)
                return "key column " + c.name + " has a name that is not plain ASCII, which no C member can carry";
            warning(table.name + ": column " + c.name +
                    " has a name that is not plain ASCII, which no C member can carry; left out");
            kept.push_back(std::move(c));
            continue;
        }
        const std::string type = c.type_name.empty() ? "of code " + std::to_string(c.type)
                                                     : c.type_name + " (code " + std::to_string(c.type) + ")";
        if (!tavrin::is_supported_code(c.type)) {
            // Without a key column the functions by key would find every row
            // that shares the other key columns.
            if (c.is_key)
                return "column " + c.name + " of the primary key has the type " + type +
                       ", which has no C form; a key column cannot be left out";
            const std::string problem = "column " + c.name + " has the type " + type + ", which has no C form";
            if (!skip_unsupported) return problem + "; --skip-unsupported leaves such columns out";
            std::string left_out = table.name + ": " + problem + "; left out";
            if (!c.is_nullable && !c.has_default && !c.is_auto_increment && !c.is_generated)
                left_out += ", and as it is NOT NULL without a default, insert_" +
                            corvenda::c_identifier(table.name) + " will fail on the server";
            warning(left_out);
            continue;
        }
        if (tavrin::is_declared_text_code(c.type) && c.length <= 0)
            return "column " + c.name + " has the text type " + type + " but no positive length";
        kept.push_back(std::move(c));
    }
    table.columns = std::move(kept);
    if (table.columns.empty()) return "no columns to generate";
    return "";
}

// Whether the table `name` is chosen: it matches a TABLE pattern (or none is
// given) and no --exclude pattern.
bool is_chosen(const std::vector<std::string>& include, const std::vector<std::string>& exclude,
               const std::string& name) {
    bool chosen = include.empty();
    for (const std::string& p : include) chosen = chosen || corvenda::matches_pattern(p, name);
    for (const std::string& p : exclude) chosen = chosen && !corvenda::matches_pattern(p, name);
    return chosen;
}

// Keeps the tables named on the command line, in the order given (all when
// none is named): a name is its table, a pattern (* and ?) the tables it
// matches in the input's order, each table once; then takes out those that
// --exclude matches.  Shows the warnings of the input about the tables kept
// and puts them in the folder of --folder.  go_on, or exit_usage when a name
// or pattern finds no table or no table is left.
int choose_tables(const Options& o, Model& model, const std::string& source) {
    const std::vector<std::string> names(o.positionals.begin() + (o.server ? 0 : 1), o.positionals.end());
    if (model.tables.empty()) {
        error(source + ": no tables");
        return exit_usage;
    }
    std::vector<const Table*> chosen;
    for (const std::string& n : names) {
        bool found = false;
        for (const Table& t : model.tables)
            if (corvenda::matches_pattern(n, t.name)) {
                found = true;
                if (std::find(chosen.begin(), chosen.end(), &t) == chosen.end()) chosen.push_back(&t);
            }
        if (!found) {
            error(source + (corvenda::is_pattern(n) ? ": no table matches " : ": no table named ") + n);
            return exit_usage;
        }
    }
    if (names.empty())
        for (const Table& t : model.tables) chosen.push_back(&t);
    for (const std::string& x : o.exclude)
        if (std::none_of(model.tables.begin(), model.tables.end(),
                         [&](const Table& t) { return corvenda::matches_pattern(x, t.name); }))
            warning(source + ": --exclude " + x + " matches no table");
    std::vector<Table> kept;
    for (const Table* t : chosen)
        if (is_chosen({}, o.exclude, t->name)) kept.push_back(*t);
    if (kept.empty()) {
        error(source + ": no tables left after --exclude");
        return exit_usage;
    }
    model.tables = std::move(kept);
    for (const std::string& w : model.warnings) {
        const std::size_t colon = w.find(": ");
        if (colon == std::string::npos ? names.empty() : is_chosen(names, o.exclude, w.substr(0, colon))) warning(w);
    }
    if (!o.folder.empty())
        for (Table& t : model.tables) t.folder = o.folder;
    return go_on;
}

// The plug-in named by --plugin; else the first that loads of the one beside
// the program and the one in ../lib/corvenda/ from there (where an installed
// corvenda keeps it).  Null, with the places tried told, when none loads.
void* load_plugin(const std::string& named, std::string& plugin) {
    namespace platform = corvenda::platform;
    std::string why;
    if (!named.empty()) {
        plugin = named;
        void* library = platform::load_library(plugin, why);
        if (library == nullptr) error("cannot load the plug-in " + plugin + ": " + why);
        return library;
    }
    const char separator = platform::path_separator();
    const std::string beside = platform::executable_directory();
    std::string parent = beside.substr(0, beside.empty() ? 0 : beside.size() - 1);
    const std::size_t cut = parent.find_last_of(separator == '/' ? "/" : "/\\");
    parent = cut == std::string::npos ? beside + ".." + separator : parent.substr(0, cut + 1);
    const std::string file = platform::plugin_file_name();
    std::string tried;
    for (const std::string& dir : {beside, parent + "lib" + separator + "corvenda" + separator}) {
        plugin = dir + file;
        void* library = platform::load_library(plugin, why);
        if (library != nullptr) return library;
        tried += "\n  " + plugin + ": " + why;
    }
    error("cannot load the plug-in " + file + ", looked for beside corvenda-gen and in ../lib/corvenda/:" + tried +
          "\n--plugin PATH names the plug-in to load");
    return nullptr;
}

// Loads the plug-in (`named` by --plugin, else found as load_plugin tells)
// and registers `host` with it.  Null, with the error shown, when the
// plug-in cannot be loaded or gives no generator.  The plug-in offers no way
// to destroy its generator: it lives as long as the process, held in
// `generators` so that leak checkers see it kept on purpose.
tavrin::IGenerate* load_generator(const std::string& named, corvenda::HostContext& host) {
    std::string plugin;
    void* library = load_plugin(named, plugin);
    if (library == nullptr) return nullptr;
    void* entry = corvenda::platform::find_function(library, "registGenerate");
    if (entry == nullptr) {
        error("the plug-in " + plugin + " has no function registGenerate");
        return nullptr;
    }
    RegistGenerateFunction regist = nullptr;
    static_assert(sizeof(regist) == sizeof(entry), "function and data pointers differ in size");
    std::memcpy(&regist, &entry, sizeof(regist));
    tavrin::IGenerate* generator = regist(&host);
    if (generator == nullptr) {
        error("the plug-in " + plugin + " gave no generator");
        return nullptr;
    }
    static std::vector<tavrin::IGenerate*>& generators = *new std::vector<tavrin::IGenerate*>;
    generators.push_back(generator);
    return generator;
}

// Has the generator write the file of every table that passed the host's
// checks (`problems` holds what was wrong with each table, empty when
// nothing), with a progress line per table on a terminal and a summary.
// The exit status.
int generate_tables(tavrin::IGenerate& generator, corvenda::HostContext& host, const Model& model,
                    const std::vector<std::string>& problems, const std::string& output) {
    const char separator = corvenda::platform::path_separator();
    const bool terminal = corvenda::platform::is_terminal(stdout);
    std::size_t written = 0, failed = 0;
    const std::size_t total = model.tables.size();
    for (std::size_t i = 0; i < total; ++i) {
        const Table& t = model.tables[i];
        const std::string file = output + (t.folder.empty() ? "" : t.folder + separator) + t.name + ".c";
        bool ok = false;
        if (!problems[i].empty()) {
            error(t.name + ": " + problems[i]);
        } else {
            host.begin_table(t.name);
            corvenda::TableView view(t);
            try {
                ok = generator.generate(&view) == 0;
            } catch (const std::exception& e) {
                error(t.name + ": " + e.what());
            }
            if (!ok && host.reports() == 0) error(t.name + ": " + file + " was not generated completely");
        }
        if (ok) ++written;
        else ++failed;
        if (terminal)
            std::printf("[%zu/%zu] %s %s\n", i + 1, total, t.name.c_str(), ok ? ("-> " + file).c_str() : "failed");
        std::fflush(stdout);
    }
    std::printf("%s written to %s, %s failed\n", plural(written, "file").c_str(),
                output.empty() ? "the current directory" : output.c_str(), plural(failed, "table").c_str());
    return failed == 0 ? 0 : exit_failed;
}

// The usage line tells the two ways to call the program.
class Usage : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App*, std::string) const override {
        return "Usage: corvenda-gen [OPTIONS] INPUT [TABLE...]\n"
               "       corvenda-gen [OPTIONS] --server -D DATABASE [TABLE...]\n";
    }
};

// For every unknown --option of the command line that is close to a known
// one: "did you mean --known?".
void suggest_option(const CLI::App& app) {
    std::vector<std::string> known;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) known.push_back(name);
    for (const std::string& extra : app.remaining()) {
        if (extra.compare(0, 2, "--") != 0) continue;
        const std::string typed = extra.substr(2, extra.find('=') == std::string::npos ? std::string::npos
                                                                                      : extra.find('=') - 2);
        const std::string meant = corvenda::closest_name(typed, known);
        if (!meant.empty()) std::fprintf(stderr, "%s: did you mean --%s?\n", extra.c_str(), meant.c_str());
    }
}

// Reads the command line into `o`.  go_on, or the exit status when help or
// the version was asked for or the usage is wrong.
int parse_command_line(int argc, char** argv, Options& o) {
    std::vector<std::string> args = take_password(argc, argv, o);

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
                                        "Option file read instead of the usual ones ([client] group)"));
    connection.push_back(app.add_option("-D,--database", o.database, "Database whose tables are read"));
    app.add_option("-o,--output", o.output, "Output directory (default generated/)");
    app.add_option("--language", o.language, "Language of the comments: English or Chinese (default: the "
                                             "model's, else English)")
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
    app.add_option("--exclude", o.exclude,
                   "Leave out the tables that TABLE matches (a name, or a pattern with * and ?); repeatable")
        ->type_name("TABLE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--folder", o.folder, "Sub-directory of every table, instead of the model's");
    app.add_option("--plugin", o.plugin, std::string("The plug-in library (default: ") +
                                             corvenda::platform::plugin_file_name() +
                                             " beside corvenda-gen, else in ../lib/corvenda/ from there)");
    app.add_flag("--skip-unsupported", o.skip_unsupported,
                 "Leave out columns of types without a C form (BLOB, BIT, ...) instead of failing their table; "
                 "never a key column");
    app.add_flag("--print-model", o.print_model, "Print the tables as a JSON model instead of generating");
    auto* extended = app.add_flag("--extended", o.extended,
                                  "Write the extended form, <table>.h and <table>.c: NULL flags, defaults, the "
                                  "new key, delete by key, error records, linear paging (built in, no plug-in)");
    extended->excludes(app.get_option("--plugin"));
    app.footer("Exit status: 0 every table generated, 1 a table failed, 2 bad usage or unreadable input.");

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
    return go_on;
}

// Reads the tables from the input the options name: a live server, a JSON
// model or a DDL file.  `source` names the input in messages.  go_on, or
// exit_usage when the input cannot be read.
int read_input(Options& o, Model& model, std::string& source) {
    try {
        if (o.server) {
            if (o.database.empty()) {
                error("--server needs -D/--database");
                return exit_usage;
            }
            source = "database " + o.database;
            if (o.password_flag && !o.password_given) {
                if (!corvenda::platform::read_password("Enter password: ", o.password)) {
                    error("no password given");
                    return exit_usage;
                }
                o.password_given = true;
            }
#if CORVENDA_LIVE_SERVER
            corvenda::ServerOptions s;
            s.host = o.host;
            s.user = o.user;
            s.socket = o.socket;
            s.defaults_file = o.defaults_file;
            s.database = o.database;
            s.port = o.port;
            s.has_password = o.password_given;
            s.password.swap(o.password);
            s.text_charset = o.charset;
            model = corvenda::read_server(s);
#else
            corvenda::platform::wipe(&o.password[0], o.password.size());
            error("this corvenda-gen was built without the live-server source; use a DDL file or a JSON model");
            return exit_usage;
#endif
        } else {
            if (o.positionals.empty()) {
                error("no INPUT given (a *.json or *.sql file, or --server)");
                std::fputs("Run corvenda-gen --help for the options.\n", stderr);
                return exit_usage;
            }
            source = o.positionals[0];
            if (ends_with(source, ".json")) {
                model = corvenda::read_json_model(source);
                if (o.charset_given)
                    warning("--charset does not change a JSON model: its text lengths are used as they are");
            } else if (ends_with(source, ".sql")) {
                model = corvenda::read_ddl_file(source, o.charset);
            } else {
                error(source + ": INPUT must be a JSON model (*.json) or a DDL file (*.sql)");
                return exit_usage;
            }
        }
    } catch (const std::exception& e) {
        if (!o.password.empty()) corvenda::platform::wipe(&o.password[0], o.password.size());
        error(e.what());
        return exit_usage;
    }
    return go_on;
}

// corvenda-gen from its command line to its exit status: reads the input,
// chooses the tables, then prints them as a model or loads the plug-in and
// generates them.
int generate_from_command_line(int argc, char** argv) {
    Options o;
    int status = parse_command_line(argc, argv, o);
    if (status != go_on) return status;
    Model model;
    std::string source;
    status = read_input(o, model, source);
    if (status != go_on) return status;
    status = choose_tables(o, model, source);
    if (status != go_on) return status;

    if (o.print_model) {
        std::fputs(corvenda::to_json(model).c_str(), stdout);
        return 0;
    }

    std::vector<std::string> problems;
    for (Table& t : model.tables) problems.push_back(prepare(t, o.skip_unsupported));

    std::string output = o.output;
    const char separator = corvenda::platform::path_separator();
    if (!output.empty() && output.back() != '/' && output.back() != separator) output += separator;
    std::string language = !o.language.empty() ? o.language : model.language;
    if (language.empty()) language = "English";

    corvenda::HostContext host(output, language);
    // The extended form is built in: it needs the columns' NULL and default
    // flags, which only corvenda-gen hands out.
    std::unique_ptr<tavrin::ExtendedGenerate> extended;
    tavrin::IGenerate* generator = nullptr;
    if (o.extended) {
        extended = std::make_unique<tavrin::ExtendedGenerate>(&host);
        generator = extended.get();
    } else {
        generator = load_generator(o.plugin, host);
    }
    if (generator == nullptr) return exit_usage;
    return generate_tables(*generator, host, model, problems, output);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return generate_from_command_line(argc, argv);
    } catch (const std::exception& e) {
        error(e.what());
        return exit_usage;
    }
}
