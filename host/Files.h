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
#include <vector>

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

// Creates an empty file, failing when something is at `path`.
bool create_new_file(const std::string& path, std::string& why);

// Removes a file; true when it is gone.
bool remove_file(const std::string& path);

// Removes a directory when it is empty; true when it is gone.
bool remove_empty_directory(const std::string& path);

// Removes a directory and everything in it, following no link.
void remove_tree(const std::string& path);

// The names in a directory, "." and ".." left out; empty when it cannot be
// read.
std::vector<std::string> list_directory(const std::string& path);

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
    // and locks it.  The path of the directory (without a trailing
    // separator), or empty with `why` set.
    std::string create(const std::string& parent, const std::string& prefix, std::string& why);

    // When no living run holds the staging directory at `path`, takes it over
    // so that it can be removed: true then.  False when it is in use.
    bool take_over_abandoned(const std::string& path);

    // Gives up the lock (also done by the destructor).
    void release();

private:
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
#endif
};

}  // namespace files
}  // namespace corvenda
