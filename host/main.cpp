// corvenda-gen: reads tables from a JSON model, a MySQL DDL file or a live
// server, loads the corvenda plug-in at run time and has it write one C file
// per table.
//
// Exit status: 0 every table generated, 1 some table failed, 2 bad usage,
// unreadable input, no plug-in or two tables for one file.  With --check:
// 0 when no file would change, 1 when one would.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <csignal>  // the test hook of a killed run; Windows has no SIGKILL
#endif

#include <CLI/CLI.hpp>

#include "DdlReader.h"
#include "Files.h"
#include "Host.h"
#include "Identifiers.h"
#include "JsonModel.h"
#include "Model.h"
#include "Names.h"
#include "Output.h"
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
    bool check = false;
    bool keep_partial = false;
    unsigned jobs = 0;  // 0: one per CPU
    std::uint64_t max_input_size = std::uint64_t(1) << 30;
    unsigned timeout = 30;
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

// What the warning about a column left out adds when the server needs a
// value for it in every insert.
std::string insert_failure(const Table& table, const Column& c) {
    if (c.is_nullable || c.has_default || c.is_auto_increment || c.is_generated) return "";
    return ", and as it is NOT NULL without a default, insert_" + corvenda::c_identifier(table.name) +
           " will fail on a server in strict SQL mode (the default)";
}

// The host's own checks before a table goes to the plug-in, so that a table
// that cannot be generated is refused with a reason.  Empty when the table
// may go.  The warnings about columns left out are added to `warnings`, one
// line each, to be shown in the order of the tables.
std::string prepare(Table& table, bool skip_unsupported, std::string& warnings) {
    const auto warning = [&warnings](const std::string& message) { warnings += "warning: " + message + "\n"; };
    // Names in messages, cut when long.
    const auto shown = [](const std::string& name) { return corvenda::cut_name(name); };
    std::string problem = corvenda::placement_problem(table);
    if (problem.empty()) {
        problem = corvenda::identifier_problem(table.name);
        if (!problem.empty()) problem = "the table name cannot be used: " + problem;
    }
    if (!problem.empty()) return problem;
    // The columns kept are moved up in place over those left out.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        Column& c = table.columns[i];
        problem = corvenda::identifier_problem(c.name);
        if (!problem.empty())
            return "the column name " + (c.name.empty() ? "" : corvenda::printable_name(c.name) + " ") +
                   "cannot be used: " + problem;
        // The plug-in leaves out a column whose name no C member can carry;
        // it stays in the table, where it still counts for the layout.  The
        // by-key functions cannot do without a key column's member.
        const bool plain = std::all_of(c.name.begin(), c.name.end(),
                                       [](char b) { return static_cast<unsigned char>(b) < 0x80; });
        if (!plain) {
            if (c.is_key || c.is_auto_increment || c.is_generated)
                return "key column " + shown(c.name) +
                       " has a name that is not plain ASCII, which no C member can carry";
            warning(shown(table.name) + ": column " + shown(c.name) +
                    " has a name that is not plain ASCII, which no C member can carry; left out" +
                    insert_failure(table, c));
            if (kept != i) table.columns[kept] = std::move(c);
            ++kept;
            continue;
        }
        // How a message names the column's type; made only for a message.
        const auto type_of = [&c, &shown] {
            return c.type_name.empty() ? "of code " + std::to_string(c.type)
                                       : shown(c.type_name) + " (code " + std::to_string(c.type) + ")";
        };
        if (!tavrin::is_supported_code(c.type)) {
            const std::string type = type_of();
            // Without a key column the functions by key would find every row
            // that shares the other key columns.
            if (c.is_key)
                return "column " + shown(c.name) + " of the primary key has the type " + type +
                       ", which has no C form; a key column cannot be left out";
            const std::string problem = "column " + shown(c.name) + " has the type " + type + ", which has no C form";
            if (!skip_unsupported) return problem + "; --skip-unsupported leaves such columns out";
            warning(shown(table.name) + ": " + problem + "; left out" + insert_failure(table, c));
            continue;
        }
        if (tavrin::is_declared_text_code(c.type) && c.length <= 0)
            return "column " + shown(c.name) + " has the text type " + type_of() + " but no positive length";
        if (kept != i) table.columns[kept] = std::move(c);
        ++kept;
    }
    table.columns.resize(kept);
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

// Chooses the tables named on the command line, in the order given (all
// when none is named): a name is its table, a pattern (* and ?) the tables
// it matches in the input's order, each table once; then leaves out those
// that --exclude matches.  Shows the warnings of the input about the tables
// chosen.  go_on, or exit_usage when a name or pattern finds no table or no
// table is left.
int choose_tables(const Options& o, Model& model, const std::string& source, std::vector<Table*>& chosen) {
    const std::vector<std::string> names(o.positionals.begin() + (o.server ? 0 : 1), o.positionals.end());
    if (model.tables.empty()) {
        error(source + ": no tables");
        return exit_usage;
    }
    std::vector<Table*> named;
    // Which tables are in `named` already, by their place in the input.
    std::vector<bool> picked(model.tables.size());
    for (const std::string& n : names) {
        bool found = false;
        for (std::size_t i = 0; i < model.tables.size(); ++i)
            if (corvenda::matches_pattern(n, model.tables[i].name)) {
                found = true;
                if (!picked[i]) named.push_back(&model.tables[i]);
                picked[i] = true;
            }
        if (!found) {
            error(source + (corvenda::is_pattern(n) ? ": no table matches " : ": no table named ") + n);
            return exit_usage;
        }
    }
    if (names.empty())
        for (Table& t : model.tables) named.push_back(&t);
    for (const std::string& x : o.exclude)
        if (std::none_of(model.tables.begin(), model.tables.end(),
                         [&](const Table& t) { return corvenda::matches_pattern(x, t.name); }))
            warning(source + ": --exclude " + x + " matches no table");
    chosen.clear();
    for (Table* t : named)
        if (is_chosen({}, o.exclude, t->name)) chosen.push_back(t);
    if (chosen.empty()) {
        error(source + ": no tables left after --exclude");
        return exit_usage;
    }
    for (const std::string& w : model.warnings) {
        const std::size_t colon = w.find(": ");
        if (colon == std::string::npos ? names.empty() : is_chosen(names, o.exclude, w.substr(0, colon))) warning(w);
    }
    return go_on;
}

// The plug-in named by --plugin; else the first that loads of the one beside
// the program and the one in ../lib/corvenda/ from there (where an installed
// corvenda keeps it).  Its registGenerate; null, with the places tried told,
// when none loads or it has no registGenerate, with what went wrong in
// `problem`.
RegistGenerateFunction load_plugin(const std::string& named, std::string& problem) {
    namespace platform = corvenda::platform;
    const auto error = [&problem](const std::string& message) { problem = message; };
    std::string why, plugin;
    void* library = nullptr;
    if (!named.empty()) {
        plugin = named;
        library = platform::load_library(plugin, why);
        if (library == nullptr) {
            error("cannot load the plug-in " + plugin + ": " + why);
            return nullptr;
        }
    } else {
        const char separator = platform::path_separator();
        const std::string beside = platform::executable_directory();
        std::string parent = beside.substr(0, beside.empty() ? 0 : beside.size() - 1);
        const std::size_t cut = parent.find_last_of(separator == '/' ? "/" : "/\\");
        parent = cut == std::string::npos ? beside + ".." + separator : parent.substr(0, cut + 1);
        const std::string file = platform::plugin_file_name();
        std::string tried;
        for (const std::string& dir : {beside, parent + "lib" + separator + "corvenda" + separator}) {
            plugin = dir + file;
            library = platform::load_library(plugin, why);
            if (library != nullptr) break;
            tried += "\n  " + plugin + ": " + why;
        }
        if (library == nullptr) {
            error("cannot load the plug-in " + file + ", looked for beside corvenda-gen and in ../lib/corvenda/:" +
                  tried + "\n--plugin PATH names the plug-in to load");
            return nullptr;
        }
    }
    void* entry = platform::find_function(library, "registGenerate");
    if (entry == nullptr) {
        error("the plug-in " + plugin + " has no function registGenerate");
        return nullptr;
    }
    RegistGenerateFunction regist = nullptr;
    static_assert(sizeof(regist) == sizeof(entry), "function and data pointers differ in size");
    std::memcpy(&regist, &entry, sizeof(regist));
    return regist;
}

// Makes a generator registered with `host`: the plug-in's, or the built-in
// extended form's.
using GeneratorFactory = std::function<tavrin::IGenerate*(corvenda::HostContext* host)>;

// One generator with the host context it was registered with.
struct Worker {
    corvenda::HostContext* host;
    tavrin::IGenerate* generator;
};

// What became of one table, for the report in the order of the input.
struct TableRun {
    bool generated = false;
    int reports = 0;
    std::string reports_text;
    std::string exception;
    corvenda::Settled settled;
    // The files that would be created or would change (for --check), each
    // with what would become of it.
    std::vector<std::pair<std::string, corvenda::Settled::Kind>> changes;
    // The files left in a staging directory that becomes the output root.
    std::vector<std::string> left;
};

// Generates one table into the staging directory and settles its files:
// `relative` (ending in ".c") and, for every other of `suffixes`, the file
// of the same name with that suffix.  The table counts as what its ".c" file
// became, and as failed when any of its files failed.
void run_table(const Table& t, const Worker& worker, const std::string& staging, const std::string& output,
               const std::string& relative, const std::vector<std::string>& suffixes, const corvenda::Settling& how,
               TableRun& run) {
    using corvenda::Settled;
    worker.host->begin_table(t.name);
    corvenda::TableView view(t);
    // Nothing may escape a worker thread.
    try {
        try {
            run.generated = worker.generator->generate(&view) == 0;
        } catch (const std::exception& e) {
            run.exception = e.what();
        }
        run.reports = worker.host->reports();
        run.reports_text = worker.host->reports_text();
#if defined(SIGKILL)
        // The test of a killed run: killed with the file of this table staged.
        const char* kill_at = std::getenv("CORVENDA_TEST_KILL_AT");
        if (kill_at != nullptr && t.name == kill_at) std::raise(SIGKILL);
#endif
        const std::string stem = relative.substr(0, relative.size() - 2);
        bool any_failed = false;
        std::string first_error;
        for (const std::string& suffix : suffixes) {
            const Settled settled = corvenda::settle_file(staging, output, stem + suffix, run.generated, how);
            if (suffix == ".c") run.settled = settled;
            if (!settled.left.empty()) run.left.push_back(settled.left);
            any_failed = any_failed || settled.kind == Settled::failed;
            if (settled.kind == Settled::created || settled.kind == Settled::changed)
                run.changes.emplace_back(output + stem + suffix, settled.kind);
            if (first_error.empty()) first_error = settled.error;
        }
        if (any_failed) run.settled.kind = Settled::failed;
        // A header changed by hand beside an unchanged source: the table changes.
        else if (run.settled.kind == Settled::unchanged && !run.changes.empty()) run.settled.kind = Settled::changed;
        if (run.settled.error.empty()) run.settled.error = first_error;
    } catch (const std::exception& e) {
        run.settled.kind = Settled::failed;
        run.exception = e.what();
    }
}

// Counts of the summary.
struct Tally {
    std::size_t written = 0, unchanged = 0, failed = 0;
};

// Shows what became of one table: the errors, the lines of --check, the
// progress line on a terminal.
void report_table(const Table& t, std::size_t i, std::size_t total, const std::string& problem, const TableRun& run,
                  const std::string& file, const Options& o, bool terminal, Tally& tally) {
    const std::string name = corvenda::printable_name(t.name);
    using corvenda::Settled;
    Settled::Kind kind = Settled::failed;
    if (!problem.empty()) {
        error(name + ": " + problem);
    } else {
        std::fputs(run.reports_text.c_str(), stderr);
        if (!run.exception.empty()) error(name + ": " + run.exception);
        kind = run.settled.kind;
        if (!run.settled.error.empty()) error(name + ": " + run.settled.error);
        if (kind == Settled::failed && run.reports == 0 && run.exception.empty() &&
            (run.settled.error.empty() || run.settled.note))
            error(name + ": " + file + " was not generated completely");
    }
    if (kind == Settled::failed) ++tally.failed;
    else if (kind == Settled::unchanged) ++tally.unchanged;
    else ++tally.written;
    if (o.check) {
        for (const auto& change : run.changes)
            if (kind != Settled::failed)
                std::printf(change.second == Settled::created ? "%s would be created\n" : "%s would change\n",
                            change.first.c_str());
        if (kind == Settled::failed) std::printf("%s would fail\n", name.c_str());
    } else if (terminal) {
        std::printf("[%zu/%zu] %s %s\n", i + 1, total, name.c_str(),
                    kind == Settled::failed      ? "failed"
                    : kind == Settled::unchanged ? ("-> " + file + " (unchanged)").c_str()
                                                 : ("-> " + file).c_str());
    }
    std::fflush(stdout);
}

// When the staging directory could not become the output root (another run
// made the root meanwhile): moves every file left in it into place one by
// one, as into a root that exists.  A table whose file cannot be placed
// fails.
void place_left_files(const std::vector<std::pair<const Table*, const TableRun*>>& runs, const std::string& staging,
                      const std::string& output, const std::string& root, Tally& tally) {
    namespace files = corvenda::files;
    std::string why;
    const files::Kind kind = files::kind_of(root);
    if (kind != files::Kind::directory && kind != files::Kind::link && !files::make_directory(root, why)) {
        error("cannot create the directory " + root + ": " + why);
        tally.failed += tally.written;
        tally.written = 0;
        return;
    }
    for (const auto& table_run : runs) {
        const TableRun& run = *table_run.second;
        bool failed = false;
        for (const std::string& file : run.left) {
            if (corvenda::place_file(staging + file, output, file, why)) continue;
            error(corvenda::printable_name(table_run.first->name) + ": " + why);
            failed = true;
        }
        if (failed && run.settled.kind != corvenda::Settled::failed) {
            --tally.written;
            ++tally.failed;
        }
    }
}

// The generation of the tables, as they are handed over one by one: the
// plug-in writes the file of every table that passed the host's checks into
// a staging directory, with `o.jobs` generators at once; finish() checks
// that no two tables share a file, moves the files into place and reports
// everything in the order of the tables, as one generator would.
//
// Nothing goes into the tree before that check.  Generation begins in
// finish(), when all tables are known, or at once with start_early() when
// placing the files waits for the end anyway: then the tables are generated
// while the input is still being read.
class Generation {
public:
    Generation(GeneratorFactory make_generator, std::vector<std::string> suffixes, std::string output,
               const Options& o)
        : make_generator_(std::move(make_generator)), suffixes_(std::move(suffixes)), output_(std::move(output)),
          o_(o), most_(o.jobs != 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency())),
          collisions_(output_, suffixes_) {}

    // Stops the workers after their tables; the staging directory goes
    // with whatever is in it.
    ~Generation() { stop(); }

    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

    // Makes ready to generate the tables in `language` as they are added:
    // true when that may be, that is when no file goes into the tree before
    // finish().  Nothing is made when it may not be.
    bool start_early(const std::string& language) {
        if (!stage_beside_root(true)) return false;
        language_ = language;
        started_ = true;
        early_ = true;
        return true;
    }

    // The next table, with what the host's checks found wrong with it
    // (empty when nothing).  The table stays where it is until finish().
    void add(const Table& table, std::string problem) {
        std::unique_lock<std::mutex> hold(lock_);
        entries_.emplace_back();
        Entry& e = entries_.back();
        e.table = &table;
        e.problem = std::move(problem);
        e.relative = corvenda::relative_file(table);
        if (!e.problem.empty()) {
            e.done = true;
            return;
        }
        ++staged_;
        if (!started_) return;
        // A file that another's is in the way of is left for finish() to
        // tell, ungenerated.
        if (!collisions_.add(table, e.relative, entries_.size() - 1).empty()) {
            e.done = true;
            return;
        }
        hold.unlock();
        std::string why;
        if (!staging_->make_folders({e.relative}, why)) return fail(why, exit_failed);
        hold.lock();
        dispatch(e, hold);
    }

    // Generates the tables not yet generated, in `language`, and places and
    // reports them all.  The exit status.
    int finish(const std::string& language) {
        std::vector<const Table*> tables;
        std::vector<std::string> relative;
        std::vector<bool> left_out;
        std::vector<std::string> staged_files;
        for (const Entry& e : entries_) {
            tables.push_back(e.table);
            relative.push_back(e.relative);
            left_out.push_back(!e.problem.empty());
            if (e.problem.empty()) staged_files.push_back(e.relative);
        }
        const std::vector<std::string> collisions =
            corvenda::find_collisions(tables, relative, left_out, output_, suffixes_);
        for (const std::string& c : collisions) error(c);
        if (!collisions.empty()) return exit_usage;

        if (!started_ && !staged_files.empty()) {
            try {
                if (!stage_beside_root()) {
                    staging_.reset(
                        new corvenda::StagingRoot(o_.check ? corvenda::files::temp_directory() : output_));
                    // What a run killed while it made the root left beside it.
                    if (beside_) corvenda::remove_abandoned_staging(parent_);
                    // What this run places is one run's: the root is locked
                    // from the first file compared with it to the last placed.
                    if (!o_.check) staging_->hold_tree(output_.empty() ? "." : output_);
                }
            } catch (const corvenda::OutputError& e) {
                error(e.what());
                return exit_failed;
            }
            std::string why;
            if (!staging_->make_folders(staged_files, why)) {
                error(why);
                return exit_failed;
            }
            language_ = language;
            std::unique_lock<std::mutex> hold(lock_);
            started_ = true;
            for (Entry& e : entries_)
                if (!e.done) dispatch(e, hold);
        }
        if (!failure_.empty()) {
            stop();
            error(failure_);
            return failure_status_;
        }

        const bool terminal = corvenda::platform::is_terminal(stdout);
        const std::size_t total = entries_.size();
        Tally tally;
        for (std::size_t i = 0; i < total; ++i) {
            Entry& e = entries_[i];
            if (threads_.empty()) {
                if (!e.done) run_table(*e.table, workers_[0], staging_path(), output_, e.relative, suffixes_, how_, e.run);
            } else {
                std::unique_lock<std::mutex> hold(lock_);
                finished_.wait(hold, [&] { return e.done; });
            }
            report_table(*e.table, i, total, e.problem, e.run, output_ + e.relative, o_, terminal, tally);
        }
        stop();
        // A root is made when a table was to be written into it.
        if (how_.becomes_root && staged_ > 0 && !staging_->become_root(root_)) {
            std::vector<std::pair<const Table*, const TableRun*>> runs;
            for (const Entry& e : entries_) runs.emplace_back(e.table, &e.run);
            place_left_files(runs, staging_path(), output_, root_, tally);
        }

        const std::string where = output_.empty() ? "the current directory" : output_;
        if (o_.check) {
            std::printf("%s would be written to %s, %zu unchanged, %s would fail\n",
                        plural(tally.written, "file").c_str(), where.c_str(), tally.unchanged,
                        plural(tally.failed, "table").c_str());
            return tally.written == 0 && tally.failed == 0 ? 0 : exit_failed;
        }
        std::printf("%s written to %s, %zu unchanged, %s failed\n", plural(tally.written, "file").c_str(),
                    where.c_str(), tally.unchanged, plural(tally.failed, "table").c_str());
        return tally.failed == 0 ? 0 : exit_failed;
    }

private:
    // An output root that does not exist yet is staged beside, in its
    // parent, to be renamed into place whole at the end; nothing goes into
    // the tree before.  True when the staging directory is made so; with
    // `parent_exists`, only when the parent is there already, so that a run
    // that ends before finish() leaves nothing behind.
    bool stage_beside_root(bool parent_exists = false) {
        how_.check = o_.check;
        how_.keep_partial = o_.keep_partial;
        beside_ = !o_.check && corvenda::files::can_move_locked_directory() &&
                  corvenda::split_root(output_, root_, parent_);
        if (!beside_ || !corvenda::files::is_absent(root_)) return false;
        if (parent_exists && !parent_.empty() &&
            corvenda::files::kind_of(parent_.substr(0, parent_.size() - 1)) != corvenda::files::Kind::directory)
            return false;
        try {
            staging_.reset(new corvenda::StagingRoot(parent_));
        } catch (const corvenda::OutputError&) {
            return false;  // made in the root instead, which says what is wrong
        }
        how_.becomes_root = true;
        return true;
    }

    // One table, its file relative to the output root and what became of it.
    struct Entry {
        const Table* table = nullptr;
        std::string problem;
        std::string relative;
        TableRun run;
        bool done = false;  // generated and settled, or left out
    };

    std::string staging_path() const { return staging_ ? staging_->path() : ""; }

    // Keeps the first failure that ends the run before anything is reported.
    void fail(const std::string& message, int status) {
        std::lock_guard<std::mutex> hold(lock_);
        if (failure_.empty()) {
            failure_ = message;
            failure_status_ = status;
        }
    }

    // Has `e` generated: by a worker thread when there may be more than one
    // generator (one more is made while there are fewer than may be), else
    // by the one generator, at once when started early, else in finish()'s
    // loop.
    void dispatch(Entry& e, std::unique_lock<std::mutex>& hold) {
        if (workers_.size() < most_ && workers_.size() < staged_) {
            std::unique_ptr<corvenda::HostContext> host(new corvenda::HostContext(staging_path(), language_, output_));
            tavrin::IGenerate* generator = make_generator_(host.get());
            if (generator == nullptr) {
                hold.unlock();
                fail("the plug-in gave no generator", exit_usage);
                hold.lock();
                return;
            }
            // The plug-in offers no way to destroy a generator: it lives as
            // long as the process, and so does its host (held here, where
            // leak checkers see them held on purpose).
            static std::vector<Worker>& kept = *new std::vector<Worker>;
            workers_.push_back(Worker{host.release(), generator});
            kept.push_back(workers_.back());
            if (most_ > 1) threads_.emplace_back(&Generation::work, this, workers_.back());
        }
        if (!threads_.empty()) {
            pending_.push_back(&e);
            work_to_do_.notify_one();
        } else if (early_ && !workers_.empty()) {
            hold.unlock();
            run_table(*e.table, workers_[0], staging_path(), output_, e.relative, suffixes_, how_, e.run);
            hold.lock();
            e.done = true;
        }
    }

    void work(Worker worker) {
        for (;;) {
            Entry* e;
            {
                std::unique_lock<std::mutex> hold(lock_);
                work_to_do_.wait(hold, [&] { return stopping_ || next_ < pending_.size(); });
                if (next_ >= pending_.size()) return;
                e = pending_[next_++];
            }
            run_table(*e->table, worker, staging_path(), output_, e->relative, suffixes_, how_, e->run);
            std::lock_guard<std::mutex> hold(lock_);
            e->done = true;
            finished_.notify_all();
        }
    }

    // Lets the workers end after the tables they hold, and waits for them.
    void stop() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
            work_to_do_.notify_all();
        }
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    GeneratorFactory make_generator_;
    std::vector<std::string> suffixes_;
    std::string output_;
    const Options& o_;
    const unsigned most_;  // generators at once (the number of CPUs is read once: it costs a file)
    corvenda::Collisions collisions_;  // of the tables generated before finish()
    std::string language_;
    std::unique_ptr<corvenda::StagingRoot> staging_;
    corvenda::Settling how_;
    bool beside_ = false;       // the root's parent is known, and may hold its staging directory
    std::string root_, parent_;  // the output root without its separator, and its parent
    bool started_ = false;
    bool early_ = false;

    std::mutex lock_;
    std::condition_variable work_to_do_, finished_;
    std::deque<Entry> entries_;  // kept in place while more are added
    std::size_t staged_ = 0;     // entries to generate
    std::vector<Entry*> pending_;  // entries handed to the worker threads, in order
    std::size_t next_ = 0;         // the first of pending_ no worker has taken
    std::vector<Worker> workers_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    std::string failure_;
    int failure_status_ = 0;
};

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
    app.add_flag("--check", o.check,
                 "Write nothing; list the files that would be created or would change, and the tables that "
                 "would fail; exit 1 when there is any");
    app.add_flag("--keep-partial", o.keep_partial,
                 "Keep what was written of a failed table beside its file, as <name>.c.partial");
    app.add_option("-j,--jobs", o.jobs, "Tables generated at once (default: the number of CPUs; 1: one after "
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
    app.footer("Exit status: 0 every table generated, 1 a table failed, 2 bad usage, unreadable input or two "
               "tables for one file.  With --check: 0 nothing would change, 1 something would.");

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
// exit_usage when the input cannot be read.  `listener` (when not null) is
// told of a JSON model's tables as they are read.
int read_input(Options& o, Model& model, std::string& source, corvenda::ModelListener* listener) {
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
            s.timeout = o.timeout;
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
            std::uint64_t size = 0;
            std::string why;
            if (!corvenda::files::regular_file_size(source, size, why)) {
                error(source + ": cannot be read: " + why);
                return exit_usage;
            }
            if (size > o.max_input_size) {
                error(source + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(o.max_input_size) +
                      " of --max-input-size");
                return exit_usage;
            }
            if (ends_with(source, ".json")) {
                model = corvenda::read_json_model(source, listener);
                if (o.charset_given)
                    warning("--charset does not change a JSON model: its text lengths are used as they are");
            } else if (ends_with(source, ".sql")) {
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

// What makes the generators of the form the options ask for, with the
// suffixes of the files of a table; null, with `problem`, when the plug-in
// cannot be loaded.
GeneratorFactory generator_factory(const Options& o, std::vector<std::string>& suffixes, std::string& problem) {
    // The extended form is built in: it needs the columns' NULL and default
    // flags, which only corvenda-gen hands out.  It writes <table>.h beside
    // <table>.c.
    if (o.extended) {
        suffixes = {".h", ".c"};
        return [](corvenda::HostContext* host) -> tavrin::IGenerate* { return new tavrin::ExtendedGenerate(host); };
    }
    suffixes = {".c"};
    RegistGenerateFunction regist = load_plugin(o.plugin, problem);
    if (regist == nullptr) return nullptr;
    return [regist](corvenda::HostContext* host) { return regist(host); };
}

// The language of the comments: --language, else the model's, else English.
std::string language_of(const Options& o, const std::string& model_language) {
    if (!o.language.empty()) return o.language;
    return model_language.empty() ? "English" : model_language;
}

// Generates the tables of a JSON model or a DDL file while it is read,
// when nothing about all of them has to be known first: no TABLE names
// (whose order is the order of the files), neither --print-model nor
// --check, the language known before the first table, and an output root
// that does not exist yet (Generation::start_early).  Should the reader
// start over (it reads a JSON model again, a DDL file drops a table it read
// before), or should any of that not hold, the tables are generated after
// the reading, as usual.
class EarlyGeneration : public corvenda::ModelListener {
public:
    // A DDL file tells no language: it is known before the first table.
    EarlyGeneration(const Options& o, std::string output)
        : o_(o), output_(std::move(output)), language_read_(ends_with(o.positionals[0], ".sql")) {}

    static bool may_try(const Options& o) {
        return !o.server && o.positionals.size() == 1 &&
               (ends_with(o.positionals[0], ".json") || ends_with(o.positionals[0], ".sql")) && !o.print_model &&
               !o.check;
    }

    void language_read(const std::string& language) override {
        language_ = language;
        language_read_ = true;
    }

    void table_read(Table& table) override {
        if (given_up_) return;
        if (!generation_) {
            if (o_.language.empty() && !language_read_) return give_up();
            std::vector<std::string> suffixes;
            std::string problem;
            GeneratorFactory factory = generator_factory(o_, suffixes, problem);
            if (!factory) return give_up();
            generation_.reset(new Generation(factory, suffixes, output_, o_));
            if (!generation_->start_early(language_of(o_, language_))) return give_up();
        }
        if (!is_chosen({}, o_.exclude, table.name)) return;
        if (!o_.folder.empty()) table.folder = o_.folder;
        generation_->add(table, prepare(table, o_.skip_unsupported, warnings_));
    }

    void start_over() override { give_up(); }

    // The generation begun while reading, or null.  It holds the tables
    // that choose_tables chooses, in the same order: no TABLE names, and the
    // same --exclude.
    Generation* begun() { return given_up_ ? nullptr : generation_.get(); }
    // The warnings of the host's checks of those tables.
    const std::string& warnings() const { return warnings_; }

private:
    void give_up() {
        given_up_ = true;
        generation_.reset();
    }

    const Options& o_;
    std::string output_;
    std::string language_;
    bool language_read_ = false;
    bool given_up_ = false;
    std::unique_ptr<Generation> generation_;
    std::string warnings_;
};

// corvenda-gen from its command line to its exit status: reads the input,
// chooses the tables, then prints them as a model or loads the plug-in and
// generates them.
int generate_from_command_line(int argc, char** argv) {
    Options o;
    int status = parse_command_line(argc, argv, o);
    if (status != go_on) return status;
    std::string output = o.output;
    const char separator = corvenda::platform::path_separator();
    if (!output.empty() && output.back() != '/' && output.back() != separator) output += separator;

    Model model;
    std::string source;
    std::unique_ptr<EarlyGeneration> early;
    if (EarlyGeneration::may_try(o)) early.reset(new EarlyGeneration(o, output));
    status = read_input(o, model, source, early.get());
    if (status != go_on) return status;
    std::vector<Table*> chosen;
    status = choose_tables(o, model, source, chosen);
    if (status != go_on) return status;
    const std::string language = language_of(o, model.language);

    if (early && early->begun() != nullptr) {
        std::fputs(early->warnings().c_str(), stderr);
        return early->begun()->finish(language);
    }
    early.reset();
    // The tables of a generation begun while reading went into the folder as
    // they were read, and may be generated still; these go now.
    if (!o.folder.empty())
        for (Table* t : chosen) t->folder = o.folder;

    if (o.print_model) {
        Model printed;
        printed.language = model.language;
        for (Table* t : chosen) printed.tables.push_back(std::move(*t));
        std::fputs(corvenda::to_json(printed).c_str(), stdout);
        return 0;
    }

    std::vector<std::string> problems;
    std::string warnings;
    for (Table* t : chosen) problems.push_back(prepare(*t, o.skip_unsupported, warnings));
    std::fputs(warnings.c_str(), stderr);

    std::vector<std::string> suffixes;
    std::string problem;
    const GeneratorFactory factory = generator_factory(o, suffixes, problem);
    if (!factory) {
        error(problem);
        return exit_usage;
    }
    Generation generation(factory, suffixes, output, o);
    for (std::size_t i = 0; i < chosen.size(); ++i) generation.add(*chosen[i], problems[i]);
    return generation.finish(language);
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
