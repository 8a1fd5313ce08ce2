// The generation of the tables: the plug-in (or the extended form) writes
// the files of the tables that passed the host's checks into a staging
// directory, with one generator per worker thread, and the files are placed
// into the output tree and reported in the order of the tables.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Host.h"
#include "Model.h"
#include "Options.h"
#include "Output.h"
#include "PluginLoader.h"
#include "Record.h"

namespace corvenda {

// One generator with the host context it was registered with: the
// plug-in's, or the extended form's, which takes the host's model of a table
// and the query files.
struct Worker {
    corvenda::HostContext* host;
    tavrin::IGenerate* plugin;           // null for the extended form
    tavrin::ExtendedGenerate* extended;  // null for the plug-in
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
    // The generators that `make_generator` makes write the files of a table,
    // one of each of `suffixes`, under `o.output`.
    Generation(GeneratorFactory make_generator, std::vector<std::string> suffixes, const GenerationOptions& o);

    // Stops the workers after their tables; the staging directory goes
    // with whatever is in it.
    ~Generation() { stop(); }

    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

    // Makes ready to generate the tables in `language` as they are added:
    // true when that may be, that is when no file goes into the tree before
    // finish().  Nothing is made when it may not be.
    bool start_early(const std::string& language);

    // The next table, with what the host's checks found wrong with it
    // (empty when nothing).  The table stays where it is until finish().
    void add(const Table& table, std::string problem);

    // A query file (after the tables): its files <name>.h and <name>.c go
    // into the output root, and it counts as a table in the report.  With
    // `problems` (lines "error: ...", each ending in a line end) it is
    // reported and not generated.  The file stays where it is until
    // finish().
    void add_queries(const tavrin::QueryFile& file, std::string problems);

    // The runtime of the extended form (finish() adds it after the tables
    // and the query files):
    // corvenda_runtime.h and corvenda_runtime.c go into the output root,
    // placed, checked and recorded as a table's files are, and it counts as
    // a table in the report.
    void add_runtime();

    // Generates the tables not yet generated, in `language`, and places and
    // reports them all; then reports the stale files of the tree (those its
    // record lists for this input that none of `input`, every table of the
    // input, chosen or not, writes), removes them with --prune, and writes
    // the record again (output/Record.h).  The exit status.
    int finish(const std::string& language, const Tables& input);

private:
    // An output root that does not exist yet is staged beside, in its
    // parent, to be renamed into place whole at the end; nothing goes into
    // the tree before.  True when the staging directory is made so; with
    // `parent_exists`, only when the parent is there already, so that a run
    // that ends before finish() leaves nothing behind.
    bool stage_beside_root(bool parent_exists = false);

    // One table, its file relative to the output root and what became of it.
    struct Entry {
        const Table* table = nullptr;
        // A query file: the table stands for it (its name, its files).
        const tavrin::QueryFile* queries = nullptr;
        // The runtime of the extended form: the table stands for it.
        bool runtime = false;
        std::unique_ptr<Table> stand_in;
        std::string problem;
        std::string relative;
        TableRun run;
        bool dispatched = false;  // handed to dispatch()
        bool done = false;        // generated and settled, or left out
    };

    // A table, or a query file with the table that stands for it.
    void add_entry(const Table& table, const tavrin::QueryFile* queries, std::unique_ptr<Table> stand_in,
                   std::string problem, bool runtime = false);

    std::string staging_path() const { return staging_ ? staging_->path() : ""; }
    // The input as the record of the tree names it: the file's name, or
    // "database shop" (whichever way the server was reached).
    std::string input_name() const { return o_.input_file.empty() ? "database " + o_.database : o_.input_file; }

    // The stale files of the tree: reported, or removed with --prune (their
    // number into `removed`); the entries to drop from the record go into
    // `dropped`.  The number of stale files.
    std::size_t settle_stale(const Tables& input, std::vector<std::string>& dropped, std::size_t& removed);
    // Writes the record of the tree again, as it is now (another run may
    // have written it meanwhile) without `dropped` and with the files of
    // this run, when that changes it.  Into the staging directory when it
    // becomes the root (before the move), else into the root.
    void write_tree_record(const std::vector<std::string>& dropped);

    // Keeps the first failure that ends the run before anything is reported.
    void fail(const std::string& message, int status);

    // Has `e` generated: by a worker thread when there may be more than one
    // generator, else by the one generator, at once when started early,
    // else in finish()'s loop.
    void dispatch(Entry& e, std::unique_lock<std::mutex>& hold);

    // Makes one more generator, with a thread of its own when there may be
    // more than one; false (the run failed) when the plug-in gives none.
    bool add_worker(std::unique_lock<std::mutex>& hold);

    // Whether another worker should be set going: tables wait that no awake
    // worker is about to take, that is when none is awake, when all tables
    // are handed over, or when `enough_waiting` of them wait; and no worker
    // woken is still on its way to them.
    bool wants_another() const;
    // Wakes a sleeping worker (which wakes the next one, if more wait) or
    // makes one more, when another is wanted.  A table costs the reading
    // thread a wake-up only when it is the first to wait or completes a
    // batch, not every time.
    void set_going(std::unique_lock<std::mutex>& hold);
    static constexpr std::size_t enough_waiting = 4;

    void work(Worker worker);

    // Lets the workers end after the tables they hold, and waits for them.
    void stop();

    GeneratorFactory make_generator_;
    std::vector<std::string> suffixes_;
    std::string output_;
    const GenerationOptions& o_;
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
    // The extended form's generators and their hosts, which the workers use
    // (the plug-in's live as long as the process)
    std::vector<std::unique_ptr<corvenda::HostContext>> owned_hosts_;
    std::vector<std::unique_ptr<tavrin::ExtendedGenerate>> owned_generators_;
    std::vector<std::thread> threads_;
    std::size_t awake_ = 0;     // worker threads not waiting for a table
    bool waking_ = false;       // a worker woken has not yet looked for a table
    bool handed_over_ = false;  // every table is handed over (finish())
    bool stopping_ = false;
    std::string failure_;
    int failure_status_ = 0;
};

// Generates the tables of a JSON model or a DDL file while it is read,
// when nothing about all of them has to be known first: no TABLE names
// (whose order is the order of the files), neither --print-model nor
// --check, the language known before the first table, and an output root
// that does not exist yet (Generation::start_early).  Should the reader
// start over (it reads a JSON model again, a DDL file drops a table it read
// before or adds a key to one), or should any of that not hold, the tables are generated after
// the reading, as usual.
class EarlyGeneration : public ModelListener {
public:
    // A DDL file tells no language: it is known before the first table.
    explicit EarlyGeneration(const Options& o);

    // Whether the options leave the tables to be generated while read: one
    // JSON model or DDL file and no TABLE names, neither --print-model nor
    // --check nor --queries.
    static bool may_try(const Options& o);

    void language_read(const std::string& language) override {
        language_ = language;
        language_read_ = true;
    }

    void table_read(Table& table) override;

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

    const GenerationOptions& o_;
    std::string language_;
    bool language_read_ = false;
    bool given_up_ = false;
    std::unique_ptr<Generation> generation_;
    std::string warnings_;
};

}  // namespace corvenda
