// corvenda-gen: reads tables from a JSON model, a MySQL DDL file or a live
// server, loads the corvenda plug-in at run time and has it write one C file
// per table.
//
// Exit status: 0 every table generated, 1 some table failed, 2 bad usage,
// unreadable input or no plug-in.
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
#include "Platform.h"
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
    bool skip_unsupported = false;
    bool print_model = false;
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
                            corvenda::c_identifier(table.name) + " will fail on a server in strict SQL mode (the default)";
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

// Keeps the tables named on the command line, in the order given (all when
// none is named), shows the warnings of the input about them, and puts them
// in the folder of --folder.  go_on, or exit_usage when a named table is
// missing or no table is left.
int choose_tables(const Options& o, Model& model, const std::string& source) {
    const std::vector<std::string> names(o.positionals.begin() + (o.server ? 0 : 1), o.positionals.end());
    if (!names.empty()) {
        std::vector<Table> chosen;
        for (const std::string& n : names) {
            bool found = false;
            for (const Table& t : model.tables)
                if (t.name == n) {
                    chosen.push_back(t);
                    found = true;
                    break;
                }
            if (!found) {
                error(source + ": no table named " + n);
                return exit_usage;
            }
        }
        model.tables = std::move(chosen);
    }
    if (model.tables.empty()) {
        error(source + ": no tables");
        return exit_usage;
    }
    for (const std::string& w : model.warnings) {
        const std::size_t colon = w.find(": ");
        bool wanted = names.empty();
        for (const std::string& n : names) wanted = wanted || (colon != std::string::npos && w.compare(0, colon, n) == 0);
        if (wanted) warning(w);
    }
    if (!o.folder.empty())
        for (Table& t : model.tables) t.folder = o.folder;
    return go_on;
}

// Loads the plug-in and registers `host` with it.  Null, with the error
// shown, when the plug-in cannot be loaded or gives no generator.  The
// plug-in offers no way to destroy its generator: it lives as long as the
// process.
tavrin::IGenerate* load_generator(const std::string& plugin, corvenda::HostContext& host) {
    std::string why;
    void* library = corvenda::platform::load_library(plugin, why);
    if (library == nullptr) {
        error("cannot load the plug-in " + plugin + ": " + why);
        return nullptr;
    }
    void* entry = corvenda::platform::find_function(library, "registGenerate");
    if (entry == nullptr) {
        error("the plug-in " + plugin + " has no function registGenerate");
        return nullptr;
    }
    RegistGenerateFunction regist = nullptr;
    static_assert(sizeof(regist) == sizeof(entry), "function and data pointers differ in size");
    std::memcpy(&regist, &entry, sizeof(regist));
    tavrin::IGenerate* generator = regist(&host);
    if (generator == nullptr) error("the plug-in " + plugin + " gave no generator");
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
                   "generate (all when none is named); with --server only the tables");
    app.add_flag("--server", o.server, "Read the tables from a live server (information_schema)");
    std::vector<CLI::Option*> connection;
    connection.push_back(app.add_option("-h,--host", o.host, "Server host"));
    connection.push_back(app.add_option("-P,--port", o.port, "Server TCP port")->check(CLI::Range(0, 65535)));
    connection.push_back(app.add_option("-S,--socket", o.socket, "Server Unix socket or named pipe"));
    connection.push_back(app.add_option("-u,--user", o.user, "User name"));
    connection.push_back(app.add_flag("-p,--password", o.password_flag,
                                      "Password: -pSECRET or --password=SECRET; asked on the terminal when "
                                      "given without a value"));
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
    app.add_option("--folder", o.folder, "Sub-directory of every table, instead of the model's");
    app.add_option("--plugin", o.plugin, std::string("The plug-in library (default: ") +
                                             corvenda::platform::plugin_file_name() + " beside corvenda-gen)");
    app.add_flag("--skip-unsupported", o.skip_unsupported,
                 "Leave out columns of types without a C form (BLOB, BIT, ...) instead of failing their table; "
                 "never a key column");
    app.add_flag("--print-model", o.print_model, "Print the tables as a JSON model instead of generating");
    app.footer("Exit status: 0 every table generated, 1 a table failed, 2 bad usage or unreadable input.");

    std::vector<const char*> cargs{"corvenda-gen"};
    for (const std::string& a : args) cargs.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(cargs.size()), cargs.data());
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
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

    const std::string plugin = o.plugin.empty()
                                   ? corvenda::platform::executable_directory() + corvenda::platform::plugin_file_name()
                                   : o.plugin;
    std::string output = o.output;
    const char separator = corvenda::platform::path_separator();
    if (!output.empty() && output.back() != '/' && output.back() != separator) output += separator;
    std::string language = !o.language.empty() ? o.language : model.language;
    if (language.empty()) language = "English";

    corvenda::HostContext host(output, language);
    tavrin::IGenerate* generator = load_generator(plugin, host);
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
