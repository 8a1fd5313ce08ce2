// The file-system calls of corvenda-gen's output placement (Output.cpp), in
// one form per platform: platform/PosixFiles.cpp and platform/WindowsFiles.cpp.
//
// Paths are narrow strings as the platform takes them.  Every call that can
// fail says why in `why`: the system's own reason (strerror, or the text of
// GetLastError on Windows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvenda {
namespace files {

enum class Kind { missing, directory, regular, link, other };

// What is at `path`, without following a symbolic link (a junction or other
// reparse point on Windows counts as a link).  `missing` also when it cannot
// be asked.
Kind kind_of(const std::string& path);

// True when nothing is at `path` and its directory exists (the name was
// looked up and not found); false too when it cannot be asked.
bool is_absent(const std::string& path);

// Creates one directory; true when it exists afterwards as a real directory
// (one made at the same moment by another process or thread counts).
bool make_directory(const std::string& path, std::string& why);

// Moves `from` over `to` in one step: rename(2), MoveFileExA with
// MOVEFILE_REPLACE_EXISTING.  A symbolic link at `to` is replaced, not
// followed.
bool replace(const std::string& from, const std::string& to, std::string& why);

// Moves the directory `from` to `to` in one step when nothing is at `to`;
// false, with `why`, when something is (or the move fails otherwise).
bool move_to_new(const std::string& from, const std::string& to, std::string& why);

// Gives the directory at `path` the permissions a plain mkdir would have
// given it (the process's umask applied; a set-group-ID bit is kept).  Reads
// the umask by setting it: call it while no other thread creates files.
bool give_plain_directory_mode(const std::string& path, std::string& why);

// Removes a file; true when it is gone.
bool remove_file(const std::string& path);

// Removes a directory when it is empty; true when it is gone.
bool remove_empty_directory(const std::string& path);

// Removes a directory and everything in it, following no link at any level
// whatever is swapped in meanwhile: each directory is opened from the one it
// is in, never by a path looked up again (descriptors on POSIX, handles that
// keep each directory above in place on Windows).  A link is removed itself.
void remove_tree(const std::string& path);

// Removes the staging directories in `directory` (empty: the current one)
// that no living run holds: those whose name begins with `prefix` and that
// hold the mark StagingLock gives (and, on POSIX, belong to this user),
// both checked on the directory as opened; nothing else, whatever its name.
void remove_abandoned(const std::string& directory, const std::string& prefix);

// Reads a regular file without following a link and without waiting on a
// FIFO; false with `why` set when it cannot be read.
bool read_regular_file(const std::string& path, std::string& bytes, std::string& why);

// The size of the regular file at `path` (a link is followed); false, with
// `why`, when it cannot be asked or is no regular file (a FIFO, a device, a
// directory).
bool regular_file_size(const std::string& path, std::uint64_t& size, std::string& why);

// Whether the file at `path` (a link is followed) can be opened for
// reading: asked by opening it, without reading, so that a pipe
// (`<(...)` of the shell) keeps what it holds for whoever reads it next.
// False, with `why`, when it cannot, or when it is a directory.
bool can_read_file(const std::string& path, std::string& why);

// The directory for temporary files, ending with a separator.
std::string temp_directory();

// The system's reason for the failure of the last call on this thread
// (errno, or GetLastError on Windows).
std::string last_reason();

// Whether a locked staging directory can be renamed: not on Windows, where
// the lock is a file held open inside it.
bool can_move_locked_directory();

// A directory of this run, locked as long as the object lives, so that other
// runs see it is in use.
class StagingLock {
public:
    StagingLock() = default;
    ~StagingLock();
    StagingLock(const StagingLock&) = delete;
    StagingLock& operator=(const StagingLock&) = delete;

    // Creates a fresh directory in `parent` whose name begins with `prefix`,
    // locks it and marks it as a staging directory (see remove_abandoned).
    // The path of the directory (without a trailing separator), or empty
    // with `why` set.
    std::string create(const std::string& parent, const std::string& prefix, std::string& why);

    // Takes the mark away, before the directory becomes an output root, and
    // gives it again (false when it cannot be written).
    void unmark();
    bool mark();

    // Removes the directory with everything in it, as remove_tree does, and
    // gives up the lock.
    void remove();

    // Gives up the lock (also done by the destructor).
    void release();

private:
    std::string path_;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
#endif
};

// A lock on an output tree, held while a run places its files there, so
// that what a run places is one run's as a whole: an flock on the root
// directory (POSIX), a named mutex of the root's full path (Windows, where
// two spellings of one directory that are not the same full path, a
// junction's and its target's, lock apart).  Held until destroyed.
class TreeLock {
public:
    TreeLock() = default;
    ~TreeLock();
    TreeLock(const TreeLock&) = delete;
    TreeLock& operator=(const TreeLock&) = delete;

    // Waits until no other run holds the lock of the directory `root`, and
    // takes it; false, with `why`, when the root cannot be locked (on POSIX
    // it must exist).
    bool hold(const std::string& root, std::string& why);

private:
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
#endif
};

}  // namespace files
}  // namespace corvenda
