// How corvenda-gen puts the generated files into the output tree so that a
// run can be repeated at any time: the plug-in writes into a staging
// directory of this run inside the output root, and every finished file is
// then moved to its place with one rename.  A failed table leaves the file
// of the last run as it was, a killed run leaves at most its staging
// directory (removed by the next run), and two runs at once interleave whole
// files, never bytes.  A file whose text did not change, apart from the
// creation date in its banner, keeps its bytes and its time stamp.
//
// An output root that does not exist yet is made in one step instead: the
// staging directory lies beside it, in its parent, the files stay where the
// plug-in wrote them, and the staging directory is renamed into the root at
// the end.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Files.h"
#include "Model.h"

namespace corvenda {

// The output root or the staging directory cannot be made, or the root
// cannot be locked: `path` is the directory that could not be made, or in
// which the staging directory could not be made (empty for the lock);
// `reason` the system's reason.
class OutputError : public std::runtime_error {
public:
    OutputError(const std::string& message, std::string path, std::string reason)
        : std::runtime_error(message), path_(std::move(path)), reason_(std::move(reason)) {}

    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// What begins the name of every staging directory: no table's file or
// folder may begin so.
extern const char* const staging_prefix;

// The file of a table relative to the output root: the folder's components
// (empty ones and "." left out, "/" and "\" both separators) joined by the
// platform's separator, then the name and `extension`.
std::string relative_file(const Table& table, const std::string& extension = ".c");

// The key under which two paths relative to the output root are the same
// file: the path itself, on Windows without regard to case.
std::string same_file_key(const std::string& relative);

// Why a table's file could not be placed inside the output root (a name with
// a separator, a folder with "..", a name that the platform reserves, ...);
// empty when it can.
std::string placement_problem(const Table& table);

// Finds, table by table, the files that cannot be written beside those of
// the tables before (see find_collisions); for a generation that begins
// before all tables are known.
class Collisions {
public:
    Collisions(std::string output, std::vector<std::string> suffixes)
        : output_(std::move(output)), suffixes_(std::move(suffixes)) {}

    // The message for `table`, number `number` (from 0), whose file is
    // `relative`; empty when its files can be written, and then they are
    // kept for the tables that come after.
    std::string add(const Table& table, const std::string& relative, std::size_t number);

private:
    std::string output_;
    std::vector<std::string> suffixes_;
    // The table and its number, of every file and of every folder so far.
    std::map<std::string, std::pair<const Table*, std::size_t>> files_, folders_;
};

// One message for every table, of those not `left_out`, whose files
// (`relative`, as relative_file gives them, one for each of `tables`, and
// the same with each other of `suffixes`) cannot be written beside those of
// the tables before it: a file that would be the same file as one of
// theirs (compared without regard to case on Windows), e.g. "tables t
// (number 1) and t (number 3) would both be written to out/x/t.c", or one
// that would be in a folder that is a file of theirs, or the other way
// round, e.g. "tables a (number 1) and b (number 2) would make out/a.c both
// a file and a folder"; numbered in the order of `tables`.
std::vector<std::string> find_collisions(const std::vector<const Table*>& tables, const std::vector<std::string>& relative,
                                         const std::vector<bool>& left_out, const std::string& output,
                                         const std::vector<std::string>& suffixes = {".c"});

// True when two texts of a generated file are the same apart from the
// creation-date line of the banner.
bool same_apart_from_date(const std::string& a, const std::string& b);

// The output root `output` (ending with a separator) as `root`, without the
// separator, and the directory it lies in as `parent`, ending with a
// separator (empty for the current directory).  False when the root's last
// component is no name ("", "." or "..").
bool split_root(const std::string& output, std::string& root, std::string& parent);

// Removes the staging directories that runs killed on the way left in
// `directory` (ending with a separator, or empty for the current
// directory): only directories that a run made and marked, and no living
// run holds (files::remove_abandoned); a directory of the user's whose name
// begins like ours is left alone.
void remove_abandoned_staging(const std::string& directory);

// The staging directory of this run.
class StagingRoot {
public:
    // Creates the staging directory in `parent` (which is created when
    // missing; it ends with a separator), after removing those that earlier
    // runs left behind.  It may become an output root in `parent` (see
    // become_root).  OutputError when it cannot be made.
    explicit StagingRoot(const std::string& parent);
    // Removes the staging directory with whatever is left in it.
    ~StagingRoot();
    StagingRoot(const StagingRoot&) = delete;
    StagingRoot& operator=(const StagingRoot&) = delete;

    // The directory, ending with a separator: the output root the plug-in
    // is given.
    const std::string& path() const { return path_; }

    // Creates the folder of every file (paths as relative_file gives them)
    // before any generation starts, so that generators running at once never
    // race to make one.  False, with `why`, when one cannot be made.
    bool make_folders(const std::vector<std::string>& relative_files, std::string& why);

    // Locks the output tree `root` (which exists) against the placing of
    // other runs until the staging directory goes, so that the files this
    // run places are one run's as a whole, however many runs place at once:
    // take it before the first file is compared with the tree.  OutputError
    // when it cannot be locked.
    void hold_tree(const std::string& root);

    // Moves the staging directory into place as the output root `root` (no
    // separator at the end), when nothing is there: the folders made for
    // tables whose files were not kept are removed first, and the root
    // gets the permissions of a plain new directory.  False when it cannot
    // be moved; the files can then still be placed one by one, with the
    // tree locked (hold_tree) when the root is there.
    bool become_root(const std::string& root);

private:
    files::StagingLock lock_;
    files::TreeLock tree_;
    std::string path_;
    std::vector<std::string> folders_;  // made by make_folders, in order
    bool moved_ = false;
};

enum class Change { created, changed, unchanged };

// How the staged file `staged` compares with the file `target` in the
// tree (read only when there is a file to compare with).  False, with
// `why`, when the staged file cannot be read or the target is in the way
// (a directory).
bool compare_with_tree(const std::string& staged, const std::string& target, Change& change, std::string& why);

// Moves the staged file to `root` + `relative`: the folders on the way are
// created when missing, and none of them may be a symbolic link, so that
// nothing lands outside the root; then one rename replaces whatever was
// there.  False, with the system's reason in `why`, when it cannot.
bool place_file(const std::string& staged, const std::string& root, const std::string& relative, std::string& why);

// Why the file at `path` could not be created, asked of the system by
// creating it (and removing it again); empty when it can be.
std::string why_not_creatable(const std::string& path);

// What became of one table's file.
struct Settled {
    enum Kind { created, changed, unchanged, failed } kind = failed;
    std::string error;  // for `failed`, when there is more to say than the plug-in said
    bool note = false;  // `error` only tells where the partial text was kept
    std::string left;   // the file left in a staging directory that becomes the root, relative to it
};

// How the files of a run are settled.
struct Settling {
    bool check = false;         // nothing is written into the tree
    bool keep_partial = false;  // what a failed table wrote is kept as <name>.c.partial
    bool becomes_root = false;  // the staging directory becomes the output root, which does not exist yet
};

// After the plug-in has written (or failed to write) a table's file at
// `staging` + `relative`: a file that is complete (`generated`) is compared
// with `root` + `relative` and, unless `how.check`, moved into place when it
// differs; when the staging directory becomes the root, it is left where it
// is, as `left`.  A failed table leaves the tree as it was; with
// `how.keep_partial` what the plug-in wrote is placed beside it as
// <name>.c.partial.  Whatever is not placed or left is removed from the
// staging directory.
Settled settle_file(const std::string& staging, const std::string& root, const std::string& relative, bool generated,
                    const Settling& how);

}  // namespace corvenda
