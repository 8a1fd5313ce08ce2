#include "Generation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#if !defined(_WIN32)
#include <csignal>  // the test hook of a killed run; Windows has no SIGKILL
#endif

#include "Files.h"
#include "Messages.h"
#include "NameChecks.h"
#include "Platform.h"
#include "TableChecks.h"
#include "generate/Extended/TavrinExtended.h"

namespace corvenda {

namespace {

std::string plural(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Generates one table (or the query file `queries`, or with `runtime` the
// runtime of the extended form, which `t` stands for) into the staging
// directory and settles its files: `relative` (ending in
// ".c") and, for every other of `suffixes`, the file of the same name with
// that suffix.  The table counts as what its ".c" file became, and as failed
// when any of its files failed.
void run_table(const Table& t, const tavrin::QueryFile* queries, bool runtime, const Worker& worker,
               const std::string& staging,
               const std::string& output, const std::string& relative, const std::vector<std::string>& suffixes,
               const corvenda::Settling& how, TableRun& run) {
    using corvenda::Settled;
    worker.host->begin_table(t.name);
    // Nothing may escape a worker thread.
    try {
        try {
            if (runtime) {
                run.generated = worker.extended != nullptr && worker.extended->generate_runtime() == 0;
            } else if (queries != nullptr) {
                run.generated = worker.extended != nullptr && worker.extended->generate_queries(*queries) == 0;
            } else if (worker.extended != nullptr) {
                run.generated = worker.extended->generate(t) == 0;
            } else {
                corvenda::TableView view(t);
                run.generated = worker.plugin->generate(&view) == 0;
            }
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

// Counts of the summary: files written and unchanged (every file of a
// table or query file that did not fail), and the tables and the query
// files that failed.
struct Tally {
    std::size_t written = 0, unchanged = 0, failed_tables = 0, failed_query_files = 0;
    void fail(bool query_file) { ++(query_file ? failed_query_files : failed_tables); }
};

// Shows what became of one table: the errors, the lines of --check, the
// progress line on a terminal.  The problems of a query file are lines of
// their own (`lines`).
void report_table(const Table& t, std::size_t i, std::size_t total, const std::string& problem, bool lines,
                  const TableRun& run, const std::string& file, std::size_t files, const GenerationOptions& o,
                  bool terminal, Tally& tally) {
    const std::string name = corvenda::printable_name(t.name);
    using corvenda::Settled;
    Settled::Kind kind = Settled::failed;
    if (!problem.empty() && lines) {
        corvenda::put_messages(problem);
    } else if (!problem.empty()) {
        error(name + ": " + problem);
    } else {
        corvenda::put_messages(run.reports_text);
        if (!run.exception.empty()) error(name + ": " + run.exception);
        kind = run.settled.kind;
        if (!run.settled.error.empty()) error(name + ": " + run.settled.error);
        if (kind == Settled::failed && run.reports == 0 && run.exception.empty() &&
            (run.settled.error.empty() || run.settled.note))
            error(name + ": " + file + " was not generated completely");
    }
    if (kind == Settled::failed) {
        tally.fail(lines);
    } else {
        tally.written += run.changes.size();
        tally.unchanged += files - run.changes.size();
    }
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
struct LeftRun {
    const Table* table;
    const TableRun* run;
    bool query_file;
};
void place_left_files(const std::vector<LeftRun>& runs, const std::string& staging, const std::string& output,
                      const std::string& root, Tally& tally) {
    namespace files = corvenda::files;
    std::string why;
    const files::Kind kind = files::kind_of(root);
    const bool no_root =
        kind != files::Kind::directory && kind != files::Kind::link && !files::make_directory(root, why);
    if (no_root) error("cannot create the directory " + root + ": " + why);
    for (const LeftRun& left : runs) {
        const TableRun& run = *left.run;
        bool failed = no_root && !run.left.empty();
        for (const std::string& file : run.left) {
            if (no_root || corvenda::place_file(staging + file, output, file, why)) continue;
            error(corvenda::printable_name(left.table->name) + ": " + why);
            failed = true;
        }
        if (failed && run.settled.kind != corvenda::Settled::failed) {
            tally.written -= run.changes.size();
            tally.fail(left.query_file);
        }
    }
}

// What a run is told when its staging directory cannot be made, in the
// terms of what the user gave: the output directory (`output`, which
// `existed` as a directory or not), or the temporary directory of --check.
std::string unwritable(const corvenda::OutputError& e, const std::string& output, bool existed, bool check) {
    if (e.path().empty()) return e.what();
    if (check)
        return "cannot write to the temporary directory " + corvenda::files::temp_directory() + ": " + e.reason();
    const std::string shown = output.empty() ? "." : output;
    std::string root = output;
    while (root.size() > 1 && (root.back() == '/' || root.back() == corvenda::platform::path_separator()))
        root.pop_back();
    if (root.empty()) root = ".";
    if (e.path() != root)
        return "cannot create the output directory " + shown + ": cannot create " + e.path() + ": " + e.reason();
    return (existed ? "cannot write to the output directory " : "cannot create the output directory ") + shown + ": " +
           e.reason();
}

}  // namespace

Generation::Generation(GeneratorFactory make_generator, std::vector<std::string> suffixes,
                       const GenerationOptions& o)
    : make_generator_(std::move(make_generator)), suffixes_(std::move(suffixes)), output_(o.output), o_(o),
      most_(o.jobs != 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency())),
      collisions_(output_, suffixes_) {}

bool Generation::start_early(const std::string& language) {
    if (!stage_beside_root(true)) return false;
    language_ = language;
    started_ = true;
    early_ = true;
    return true;
}

void Generation::add(const Table& table, std::string problem) { add_entry(table, nullptr, nullptr, std::move(problem)); }

void Generation::add_queries(const tavrin::QueryFile& file, std::string problems) {
    std::unique_ptr<Table> stand_in(new Table);
    stand_in->name = file.name;
    const Table& table = *stand_in;
    add_entry(table, &file, std::move(stand_in), std::move(problems));
}

void Generation::add_runtime() {
    std::unique_ptr<Table> stand_in(new Table);
    stand_in->name = tavrin::TavrinExtended::runtime_name;
    const Table& table = *stand_in;
    add_entry(table, nullptr, std::move(stand_in), "", true);
}

void Generation::add_entry(const Table& table, const tavrin::QueryFile* queries, std::unique_ptr<Table> stand_in,
                           std::string problem, bool runtime) {
    // The workers reach an entry only through pending_: the list itself is
    // the reading thread's, and grows without moving an entry.
    entries_.emplace_back();
    Entry& e = entries_.back();
    e.table = &table;
    e.queries = queries;
    e.runtime = runtime;
    e.stand_in = std::move(stand_in);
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
    std::string why;
    if (!staging_->make_folders({e.relative}, why)) return fail(why, exit_failed);
    std::unique_lock<std::mutex> hold(lock_);
    dispatch(e, hold);
}

int Generation::finish(const std::string& language, const Tables& input) {
    // The runtime of the extended form, after the tables and query files.
    if (o_.extended) add_runtime();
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
    // Names the C code of two tables or query files would share: the
    // extended form refuses them; the plug-in's form, kept as it is, is
    // told of them.
    std::vector<corvenda::CodeOwner> owners;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].problem.empty() && !entries_[i].runtime) owners.push_back(corvenda::CodeOwner{entries_[i].table, entries_[i].queries, i});
    const std::vector<std::string> clashes = corvenda::find_name_collisions(owners, o_.extended);
    for (const std::string& c : clashes)
        o_.extended ? error(c) : warning(c + "; a program cannot link both files");
    if (o_.extended && !clashes.empty()) return exit_usage;

    if (!started_ && !staged_files.empty()) {
        const bool existed =
            corvenda::files::kind_of(output_.empty() ? "." : output_) == corvenda::files::Kind::directory;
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
            error(unwritable(e, output_, existed, o_.check));
            return exit_usage;
        }
        std::string why;
        if (!staging_->make_folders(staged_files, why)) {
            error(why);
            return exit_failed;
        }
        language_ = language;
        started_ = true;
    }
    // Every table is handed over now: the workers no longer wait for more
    // before another of them is set going.
    if (started_) {
        std::unique_lock<std::mutex> hold(lock_);
        handed_over_ = true;
        for (Entry& e : entries_)
            if (!e.done && !e.dispatched) dispatch(e, hold);
        set_going(hold);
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
            if (!e.done)
                run_table(*e.table, e.queries, e.runtime, workers_[0], staging_path(), output_, e.relative, suffixes_, how_,
                          e.run);
        } else {
            std::unique_lock<std::mutex> hold(lock_);
            finished_.wait(hold, [&] { return e.done; });
        }
        report_table(*e.table, i, total, e.problem, e.queries != nullptr, e.run, output_ + e.relative,
                     suffixes_.size(), o_, terminal, tally);
    }
    stop();
    std::vector<std::string> dropped;
    std::size_t removed = 0;
    const std::size_t stale = settle_stale(input, dropped, removed);
    const bool prune_failed = o_.prune && !o_.check && removed < stale;
    if (!o_.check) write_tree_record(dropped);
    // A root is made when a table was to be written into it.
    if (how_.becomes_root && staged_ > 0 && !staging_->become_root(root_)) {
        std::vector<LeftRun> runs;
        for (const Entry& e : entries_) runs.push_back(LeftRun{e.table, &e.run, e.queries != nullptr});
        place_left_files(runs, staging_path(), output_, root_, tally);
        // Into the root's record, which the run that made the root wrote.
        how_.becomes_root = false;
        write_tree_record(dropped);
    }

    const std::string where = output_.empty() ? "the current directory" : output_;
    std::string stale_part;
    if (o_.check || !o_.prune) {
        if (stale > 0) stale_part = ", " + plural(stale, "stale file") + (o_.check ? "" : " kept");
    } else if (stale > 0) {
        stale_part = ", " + plural(removed, "stale file") + " removed";
        if (prune_failed) stale_part += ", " + std::to_string(stale - removed) + " kept";
    }
    // "0 tables", or with query files "0 tables and 1 query file".
    std::string failed = plural(tally.failed_tables, "table");
    if (!o_.queries.empty()) failed += " and " + plural(tally.failed_query_files, "query file");
    const bool any_failed = tally.failed_tables + tally.failed_query_files > 0;
    if (o_.check) {
        std::printf("%s would be written to %s, %zu unchanged, %s would fail%s\n",
                    plural(tally.written, "file").c_str(), where.c_str(), tally.unchanged, failed.c_str(),
                    stale_part.c_str());
        return tally.written == 0 && !any_failed && stale == 0 ? 0 : exit_failed;
    }
    std::printf("%s written to %s, %zu unchanged, %s failed%s\n", plural(tally.written, "file").c_str(),
                where.c_str(), tally.unchanged, failed.c_str(), stale_part.c_str());
    return !any_failed && !prune_failed ? 0 : exit_failed;
}

std::size_t Generation::settle_stale(const Tables& input, std::vector<std::string>& dropped, std::size_t& removed) {
    // A root made by this run has no record yet.
    if (how_.becomes_root) return 0;
    std::vector<std::string> expected;
    for (const Table& t : input) {
        Table placed;
        placed.name = t.name;
        placed.folder = o_.folder.empty() ? t.folder : o_.folder;
        const std::string relative = corvenda::relative_file(placed);
        const std::string stem = relative.substr(0, relative.size() - 2);
        for (const std::string& suffix : suffixes_) expected.push_back(stem + suffix);
    }
    // The files of the query files of this run, written or not: named on
    // the command line, they are no more stale than a table that failed;
    // and the runtime's.
    for (const Entry& e : entries_) {
        if (e.queries == nullptr && !e.runtime) continue;
        const std::string stem = e.relative.substr(0, e.relative.size() - 2);
        for (const std::string& suffix : suffixes_) expected.push_back(stem + suffix);
    }
    const RecordReview review = corvenda::review_record(output_, input_name(), expected);
    dropped = review.dropped;
    const std::string why_stale = "no table of " + input_name() +
                                  (o_.queries.empty() ? "" : " nor query file of this run") + " writes it";
    for (const std::string& path : review.stale) {
        const std::string shown = output_ + path;
        std::string why;
        if (o_.check) {
            std::printf("%s %s: %s\n", shown.c_str(), o_.prune ? "would be removed" : "is stale", why_stale.c_str());
        } else if (!o_.prune) {
            warning(shown + " is stale: " + why_stale + "; --prune removes it");
        } else if (corvenda::remove_stale(output_, path, why)) {
            std::printf("%s removed: %s\n", shown.c_str(), why_stale.c_str());
            dropped.push_back(path);
            ++removed;
        } else {
            error("cannot remove the stale file " + shown + ": " + why);
        }
    }
    std::fflush(stdout);
    return review.stale.size();
}

void Generation::write_tree_record(const std::vector<std::string>& dropped) {
    std::string old_text;
    Record record = corvenda::read_record(output_, old_text);
    for (const std::string& path : dropped) record.erase(path);
    for (const Entry& e : entries_) {
        if (!e.problem.empty() || e.run.settled.kind == corvenda::Settled::failed) continue;
        const std::string stem = e.relative.substr(0, e.relative.size() - 2);
        for (const std::string& suffix : suffixes_) record[stem + suffix] = input_name();
    }
    if (record.empty() && old_text.empty()) return;
    const std::string text = corvenda::record_text(record);
    // Written in text mode: CR LF on Windows.
    old_text.erase(std::remove(old_text.begin(), old_text.end(), '\r'), old_text.end());
    if (text == old_text) return;
    std::string why;
    try {
        // Every table left out: no staging directory was made.
        if (!staging_) {
            staging_.reset(new corvenda::StagingRoot(output_));
            staging_->hold_tree(output_.empty() ? "." : output_);
        }
        if (corvenda::write_record(output_, staging_path(), how_.becomes_root, text, why)) return;
    } catch (const corvenda::OutputError& e) {
        why = e.reason();
    }
    warning("cannot record the generated files in " + output_ + record_name + ": " + why);
}

bool Generation::stage_beside_root(bool parent_exists) {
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

void Generation::fail(const std::string& message, int status) {
    std::lock_guard<std::mutex> hold(lock_);
    if (failure_.empty()) {
        failure_ = message;
        failure_status_ = status;
    }
}

void Generation::dispatch(Entry& e, std::unique_lock<std::mutex>& hold) {
    e.dispatched = true;
    if (workers_.empty() && !add_worker(hold)) return;
    if (most_ == 1) {
        if (!early_) return;  // generated in finish()'s loop
        hold.unlock();
        run_table(*e.table, e.queries, e.runtime, workers_[0], staging_path(), output_, e.relative, suffixes_, how_, e.run);
        hold.lock();
        e.done = true;
        return;
    }
    pending_.push_back(&e);
    set_going(hold);
}

bool Generation::add_worker(std::unique_lock<std::mutex>& hold) {
    std::unique_ptr<corvenda::HostContext> host(new corvenda::HostContext(staging_path(), language_, output_));
    Generators made = make_generator_(host.get());
    if (made.plugin == nullptr && made.extended == nullptr) {
        hold.unlock();
        fail("the plug-in gave no generator", exit_usage);
        hold.lock();
        return false;
    }
    if (made.extended != nullptr) {
        workers_.push_back(Worker{host.get(), nullptr, made.extended.get()});
        owned_hosts_.push_back(std::move(host));
        owned_generators_.push_back(std::move(made.extended));
    } else {
        // The plug-in offers no way to destroy a generator: it lives as long
        // as the process, and so does its host (held here, where leak
        // checkers see them held on purpose).
        static std::vector<Worker>& kept = *new std::vector<Worker>;
        workers_.push_back(Worker{host.release(), made.plugin, nullptr});
        kept.push_back(workers_.back());
    }
    if (most_ > 1) {
        ++awake_;
        threads_.emplace_back(&Generation::work, this, workers_.back());
    }
    return true;
}

bool Generation::wants_another() const {
    const std::size_t waiting = pending_.size() - next_;
    if (waiting == 0 || waking_) return false;
    return awake_ == 0 || handed_over_ || waiting >= enough_waiting;
}

void Generation::set_going(std::unique_lock<std::mutex>& hold) {
    if (!wants_another()) return;
    if (awake_ < threads_.size()) {
        // The worker woken wakes the next one when it finds more waiting.
        waking_ = true;
        hold.unlock();
        work_to_do_.notify_one();
        hold.lock();
    } else if (workers_.size() < most_) {
        add_worker(hold);
    }
}

void Generation::work(Worker worker) {
    Entry* finished = nullptr;
    for (;;) {
        Entry* e;
        bool wake_another;
        {
            std::unique_lock<std::mutex> hold(lock_);
            if (finished != nullptr) {
                finished->done = true;
                finished_.notify_all();
            }
            while (!stopping_ && next_ >= pending_.size()) {
                --awake_;
                work_to_do_.wait(hold);
                ++awake_;
                waking_ = false;
            }
            if (next_ >= pending_.size()) return;
            e = pending_[next_++];
            wake_another = wants_another() && awake_ < threads_.size();
            if (wake_another) waking_ = true;
        }
        if (wake_another) work_to_do_.notify_one();
        run_table(*e->table, e->queries, e->runtime, worker, staging_path(), output_, e->relative, suffixes_, how_, e->run);
        finished = e;
    }
}

void Generation::stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
        work_to_do_.notify_all();
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

EarlyGeneration::EarlyGeneration(const Options& o)
    : o_(o.generation), language_read_(ends_with(o.positionals[0], ".sql")) {}

bool EarlyGeneration::may_try(const Options& o) {
    // Query files are typed against the whole model.
    return !o.server && o.positionals.size() == 1 && o.generation.queries.empty() &&
           (ends_with(o.positionals[0], ".json") || ends_with(o.positionals[0], ".sql")) && !o.print_model &&
           !o.generation.check;
}

void EarlyGeneration::table_read(Table& table) {
    if (given_up_) return;
    if (!generation_) {
        if (o_.language.empty() && !language_read_) return give_up();
        std::vector<std::string> suffixes;
        std::string problem;
        GeneratorFactory factory = generator_factory(o_, suffixes, problem);
        if (!factory) return give_up();
        generation_.reset(new Generation(factory, suffixes, o_));
        if (!generation_->start_early(language_of(o_, language_))) return give_up();
    }
    if (!is_chosen({}, o_.exclude, table.name)) return;
    if (!o_.folder.empty()) table.folder = o_.folder;
    generation_->add(table, prepare(table, o_, language_of(o_, language_), warnings_));
}

}  // namespace corvenda
