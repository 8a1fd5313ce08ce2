// POSIX forms of corvenda-gen's file-system calls for the output placement.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../Files.h"

namespace corvenda {
namespace files {

Kind kind_of(const std::string& path) {
    struct stat s {};
    if (lstat(path.c_str(), &s) != 0) return Kind::missing;
    if (S_ISLNK(s.st_mode)) return Kind::link;
    if (S_ISDIR(s.st_mode)) return Kind::directory;
    if (S_ISREG(s.st_mode)) return Kind::regular;
    return Kind::other;
}

bool is_absent(const std::string& path) {
    struct stat s {};
    return lstat(path.c_str(), &s) != 0 && errno == ENOENT;
}

std::string last_reason() { return std::strerror(errno); }

bool regular_file_size(const std::string& path, std::uint64_t& size, std::string& why) {
    struct stat s {};
    if (stat(path.c_str(), &s) != 0) {
        why = last_reason();
        return false;
    }
    if (!S_ISREG(s.st_mode)) {
        why = S_ISDIR(s.st_mode) ? "is a directory" : "is not a regular file";
        return false;
    }
    size = static_cast<std::uint64_t>(s.st_size);
    return true;
}

bool can_read_file(const std::string& path, std::string& why) {
    // Without O_NONBLOCK, a FIFO without a writer would hold the open.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        why = last_reason();
        return false;
    }
    struct stat s {};
    const bool directory = fstat(descriptor, &s) == 0 && S_ISDIR(s.st_mode);
    close(descriptor);
    if (directory) why = "is a directory";
    return !directory;
}

std::string temp_directory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    if (path.back() != '/') path += '/';
    return path;
}

bool make_directory(const std::string& path, std::string& why) {
    if (mkdir(path.c_str(), 0777) == 0) return true;
    const int error = errno;
    if (error == EEXIST && kind_of(path) == Kind::directory) return true;
    why = error == EEXIST ? "exists and is not a directory" : std::strerror(error);
    return false;
}

bool replace(const std::string& from, const std::string& to, std::string& why) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    why = last_reason();
    return false;
}

bool move_to_new(const std::string& from, const std::string& to, std::string& why) {
#if defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        why = last_reason();
        return false;
    }
#endif
    // A system or file system without the flag: a plain rename, which
    // replaces no more than an empty directory.
    if (kind_of(to) == Kind::missing) return replace(from, to, why);
    why = "exists";
    return false;
}

bool give_plain_directory_mode(const std::string& path, std::string& why) {
    const mode_t mask = umask(0);
    umask(mask);
    struct stat s {};
    if (stat(path.c_str(), &s) == 0 && chmod(path.c_str(), (s.st_mode & S_ISGID) | (0777 & ~mask)) == 0) return true;
    why = last_reason();
    return false;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

bool remove_empty_directory(const std::string& path) { return rmdir(path.c_str()) == 0 || errno == ENOENT; }

namespace {

// The file that marks a directory as a staging directory of corvenda-gen,
// and its text: a directory of a user's that is named like one holds no such
// file by accident.
const char* const mark_name = ".corvenda-staging";
const char mark_text[] = "corvenda-gen staging directory, removed by a later run once no run holds it\n";

// A directory or file itself, whatever its name is now.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity& o) const { return device == o.device && inode == o.inode; }
};

bool identity_of(int fd, Identity& identity) {
    struct stat s {};
    if (fstat(fd, &s) != 0) return false;
    identity.device = s.st_dev;
    identity.inode = s.st_ino;
    return true;
}

// The directory `name` in the directory open as `at`, never through a link.
int open_directory_at(int at, const char* name) {
    return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in the directory open as `fd` ("." and ".." left out), each
// with whether it was a directory when read; read through a copy of the
// descriptor, all before any is removed.
std::vector<std::pair<std::string, bool>> entries_at(int fd) {
    std::vector<std::pair<std::string, bool>> entries;
    const int copy = dup(fd);
    if (copy < 0) return entries;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        close(copy);
        return entries;
    }
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries.emplace_back(entry->d_name, entry->d_type == DT_DIR);
    }
    closedir(dir);
    return entries;
}

// Removes the empty directory `name` in the directory open as `at` when it
// is still the directory `identity`.
void remove_directory_at(int at, const std::string& name, const Identity& identity) {
    struct stat s {};
    if (fstatat(at, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(s.st_mode) && s.st_dev == identity.device &&
        s.st_ino == identity.inode)
        unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

// Removes everything in the directory open as `top` (but its entry named
// `kept`, when given), and closes it.  No path is looked up from outside:
// an entry that is no directory is unlinked (a link itself, never what it
// names), a directory is opened from the one it is in without following a
// link, emptied the same way and removed; the way back up is "..", taken
// only while it is still the directory that was entered from.  Whatever is
// swapped in meanwhile, for a directory or one above it, leads nowhere
// outside the tree: the removal stops short instead.  Open descriptors stay
// two, however deep the tree.
void remove_contents(int top, const char* kept = nullptr) {
    struct Level {
        Identity identity;
        std::vector<std::string> directories;  // still to remove, the last one first
    };
    std::vector<Level> levels;
    int fd = top;
    const auto enter = [&levels](int directory, const char* kept) {
        Level level;
        if (!identity_of(directory, level.identity)) return false;
        for (const auto& entry : entries_at(directory)) {
            if (kept != nullptr && entry.first == kept) continue;
            // Unlinking tells a directory from everything else, at the moment
            // it is tried (EISDIR on Linux, EPERM elsewhere).
            if (!entry.second && unlinkat(directory, entry.first.c_str(), 0) == 0) continue;
            if (entry.second || errno == EISDIR || errno == EPERM) level.directories.push_back(entry.first);
        }
        levels.push_back(std::move(level));
        return true;
    };
    if (!enter(fd, kept)) {
        close(fd);
        return;
    }
    for (;;) {
        Level& level = levels.back();
        if (!level.directories.empty()) {
            const std::string name = level.directories.back();
            const int child = open_directory_at(fd, name.c_str());
            if (child < 0) {
                // No directory any more (a link or a file took its place):
                // the entry itself goes.
                unlinkat(fd, name.c_str(), 0);
                level.directories.pop_back();
                continue;
            }
            if (!enter(child, nullptr)) {
                close(child);
                level.directories.pop_back();
                continue;
            }
            close(fd);
            fd = child;
            continue;
        }
        const Identity emptied = level.identity;
        levels.pop_back();
        if (levels.empty()) break;
        const int parent = open_directory_at(fd, "..");
        close(fd);
        fd = parent;
        Identity above;
        if (fd < 0 || !identity_of(fd, above) || !(above == levels.back().identity)) break;
        remove_directory_at(fd, levels.back().directories.back(), emptied);
        levels.back().directories.pop_back();
    }
    if (fd >= 0) close(fd);
}

// The directory that `path` lies in, open, and the last component of
// `path` in `name`; -1 when it cannot be opened.
int open_parent(const std::string& path, std::string& name) {
    std::string parent = path;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const std::size_t slash = parent.rfind('/');
    name = slash == std::string::npos ? parent : parent.substr(slash + 1);
    parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
    return open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Whether the directory open as `fd` belongs to this user and holds the
// mark of a staging directory.
bool is_marked_staging(int fd) {
    struct stat s {};
    if (fstat(fd, &s) != 0 || s.st_uid != geteuid()) return false;
    const int mark = openat(fd, mark_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (mark < 0) return false;
    char text[sizeof(mark_text)] = {0};
    const bool marked = fstat(mark, &s) == 0 && S_ISREG(s.st_mode) && s.st_size == sizeof(mark_text) - 1 &&
                        read(mark, text, sizeof(text)) == static_cast<ssize_t>(sizeof(mark_text) - 1) &&
                        std::memcmp(text, mark_text, sizeof(mark_text) - 1) == 0;
    close(mark);
    return marked;
}

// Marks the directory open as `fd` as a staging directory.
bool write_mark(int fd) {
    const int mark = openat(fd, mark_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (mark < 0) return false;
    const bool written = write(mark, mark_text, sizeof(mark_text) - 1) == static_cast<ssize_t>(sizeof(mark_text) - 1);
    close(mark);
    if (!written) unlinkat(fd, mark_name, 0);
    return written;
}

}  // namespace

void remove_tree(const std::string& path) {
    std::string name;
    const int parent = open_parent(path, name);
    if (parent < 0) return;
    const int fd = open_directory_at(parent, name.c_str());
    Identity identity;
    if (fd < 0) {
        unlinkat(parent, name.c_str(), 0);
    } else if (!identity_of(fd, identity)) {
        close(fd);
    } else {
        remove_contents(fd);
        remove_directory_at(parent, name, identity);
    }
    close(parent);
}

void remove_abandoned(const std::string& directory, const std::string& prefix) {
    const int at = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return;
    for (const auto& entry : entries_at(at)) {
        const std::string& name = entry.first;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const int fd = open_directory_at(at, name.c_str());
        if (fd < 0) continue;
        Identity identity;
        // The lock first: a run that holds the directory, or is about to
        // mark it, keeps it.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && is_marked_staging(fd) && identity_of(fd, identity)) {
            // The mark goes last: what a removal cut short leaves, the next
            // run removes.
            const int contents = dup(fd);
            if (contents >= 0) {
                remove_contents(contents, mark_name);
                if (entries_at(fd).size() == 1) unlinkat(fd, mark_name, 0);
                remove_directory_at(at, name, identity);
            }
        }
        close(fd);
    }
    close(at);
}

bool read_regular_file(const std::string& path, std::string& bytes, std::string& why) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = last_reason();
        return false;
    }
    struct stat s {};
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        why = "not a regular file";
        close(fd);
        return false;
    }
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(s.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = last_reason();
            close(fd);
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

bool can_move_locked_directory() { return true; }

// The lock is an flock on the directory itself: the kernel drops it when the
// process ends, however it ends.
StagingLock::~StagingLock() { release(); }

void StagingLock::release() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
    path_.clear();
}

std::string StagingLock::create(const std::string& parent, const std::string& prefix, std::string& why) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = parent + prefix + "XXXXXX";
        if (mkdtemp(&path[0]) == nullptr) {
            why = last_reason();
            return "";
        }
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Marked only once locked, so that no other run takes the fresh
        // directory for an abandoned one.
        struct stat held {}, named {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            release();
            descriptor_ = fd;
            path_ = path;
            // Without its mark (a full disk) the directory is still this
            // run's; only a later run would not remove it, were this one
            // killed.
            mark();
            return path;
        }
        close(fd);
    }
    why = "no staging directory could be made";
    return "";
}

bool StagingLock::mark() { return descriptor_ >= 0 && write_mark(descriptor_); }

void StagingLock::unmark() {
    if (descriptor_ >= 0) unlinkat(descriptor_, mark_name, 0);
}

void StagingLock::remove() {
    if (descriptor_ < 0) return;
    Identity identity;
    const int contents = dup(descriptor_);
    if (contents >= 0 && identity_of(descriptor_, identity)) {
        remove_contents(contents);
        std::string name;
        const int parent = open_parent(path_, name);
        if (parent >= 0) {
            remove_directory_at(parent, name, identity);
            close(parent);
        }
    } else if (contents >= 0) {
        close(contents);
    }
    release();
}

TreeLock::~TreeLock() {
    if (descriptor_ >= 0) close(descriptor_);
}

bool TreeLock::hold(const std::string& root, std::string& why) {
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = last_reason();
        return false;
    }
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        why = last_reason();
        close(fd);
        return false;
    }
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = fd;
    return true;
}

}  // namespace files
}  // namespace corvenda
