// corvenda-gen: reads tables from a JSON model, a MySQL DDL file or a live
// server, loads the corvenda plug-in at run time and has it write one C file
// per table.  The jobs of a run, each in its file: the command line
// (CommandLine.h, into Options.h), reading the model (model/), the checks
// of the tables (generation/TableChecks.h), the generation and its workers
// (generation/Generation.h), loading the plug-in
// (generation/PluginLoader.h) and placing the files (output/Output.h).
//
// Exit status: see Messages.h.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "ChineseText.h"
#include "CommandLine.h"
#include "DdlReader.h"
#include "Files.h"
#include "Generation.h"
#include "JsonModel.h"
#include "Messages.h"
#include "Model.h"
#include "Options.h"
#include "Platform.h"
#include "PluginLoader.h"
#include "QueryFiles.h"
#include "TableChecks.h"
#if CORVENDA_LIVE_SERVER
#include "LiveServer.h"
#endif

namespace corvenda {
namespace {

// The server's connection, kept open after its tables are read when the
// statements of query files are to be prepared on it.
#if CORVENDA_LIVE_SERVER
using Session = std::unique_ptr<corvenda::ServerSession>;
#else
using Session = std::unique_ptr<int>;
#endif

// Reads the tables from the input the options name: a live server, a JSON
// model or a DDL file.  `source` names the input in messages.  go_on, or
// exit_usage when the input cannot be read.  `listener` (when not null) is
// told of a JSON model's tables as they are read.  With --server and
// --queries, `session` keeps the connection.
int read_input(Options& o, Model& model, std::string& source, corvenda::ModelListener* listener, Session& session) {
    try {
        if (o.server) {
            // The client library passes over an option file it cannot open.
            std::string why;
            if (!o.defaults_file.empty() && !corvenda::files::can_read_file(o.defaults_file, why)) {
                error("--defaults-file " + o.defaults_file + ": cannot be read: " + why);
                return exit_usage;
            }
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
            s.timeout = o.timeout;
            s.has_password = o.password_given;
            s.password.swap(o.password);
            s.text_charset = o.charset;
            session.reset(new corvenda::ServerSession(s));
            model = session->read_model();
            if (o.generation.queries.empty()) session.reset();
            o.database = s.database;
            source = "database " + o.database;
            o.generation.database = s.database;
            o.generation.server = s.connected_host;
            o.generation.text_charset = o.charset;
#else
            (void)session;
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
            const std::size_t directories = source.find_last_of(
                corvenda::platform::path_separator() == '/' ? "/" : "/\\");
            o.generation.input_file = directories == std::string::npos ? source : source.substr(directories + 1);
            if (check_input_file(source, o.max_input_size) != go_on) return exit_usage;
            if (ends_with(source, ".json")) {
                model = corvenda::read_json_model(source, listener);
                if (o.charset_given)
                    warning("--charset does not change a JSON model: its text lengths are used as they are");
            } else if (ends_with(source, ".sql")) {
                o.generation.text_charset = o.charset;
                model = corvenda::read_ddl_file(source, o.charset, listener);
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
    std::unique_ptr<EarlyGeneration> early;
    if (EarlyGeneration::may_try(o)) early.reset(new EarlyGeneration(o));
    Session session;
    status = read_input(o, model, source, early.get(), session);
    if (status != go_on) return status;
    // The query files, typed against the whole model (with --server,
    // prepared there too) before the host's checks change its tables.
    std::deque<TypedQueries> query_files;
    PrepareStatement prepare_on_server;
#if CORVENDA_LIVE_SERVER
    if (session)
        prepare_on_server = [&session](const std::string& sql, unsigned& markers, std::vector<PreparedColumn>& columns,
                             std::string& message) { return session->prepare(sql, markers, columns, message); };
#endif
    try {
        status = type_query_files(o, model, prepare_on_server, query_files);
    } catch (const std::exception& e) {
        error(e.what());
        return exit_usage;
    }
    session.reset();
    if (status != go_on) return status;
    std::vector<Table*> chosen;
    status = choose_tables(o.generation, model, source, chosen);
    if (status != go_on) return status;
    const std::string language = language_of(o.generation, model.language);

    if (early && early->begun() != nullptr) {
        corvenda::put_messages(early->warnings());
        return early->begun()->finish(language, model.tables);
    }
    early.reset();
    // The tables of a generation begun while reading went into the folder as
    // they were read, and may be generated still; these go now.
    if (!o.generation.folder.empty())
        for (Table* t : chosen) t->folder = o.generation.folder;

    if (o.print_model) {
        Model printed;
        printed.language = model.language;
        for (Table* t : chosen) printed.tables.push_back(std::move(*t));
        std::fputs(corvenda::to_json(printed).c_str(), stdout);
        return 0;
    }

    std::vector<std::string> problems;
    std::string warnings;
    for (Table* t : chosen) problems.push_back(prepare(*t, o.generation, language, warnings));
    if (language == "Chinese")
        for (TypedQueries& q : query_files)
            if (q.problems.empty()) to_chinese_text(q.file, warnings);
    corvenda::put_messages(warnings);

    std::vector<std::string> suffixes;
    std::string problem;
    const GeneratorFactory factory = generator_factory(o.generation, suffixes, problem);
    if (!factory) {
        error(problem);
        return exit_usage;
    }
    Generation generation(factory, suffixes, o.generation);
    for (std::size_t i = 0; i < chosen.size(); ++i) generation.add(*chosen[i], problems[i]);
    for (TypedQueries& q : query_files) generation.add_queries(q.file, std::move(q.problems));
    return generation.finish(language, model.tables);
}

}  // namespace
}  // namespace corvenda

int main(int argc, char** argv) {
    try {
        return corvenda::generate_from_command_line(argc, argv);
    } catch (const std::exception& e) {
        corvenda::error(e.what());
        return corvenda::exit_usage;
    }
}
