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

bool create_new_file(const std::string& path, std::string& why) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = last_reason();
        return false;
    }
    close(fd);
    return true;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

bool remove_empty_directory(const std::string& path) { return rmdir(path.c_str()) == 0 || errno == ENOENT; }

void remove_tree(const std::string& path) {
    if (kind_of(path) == Kind::directory) {
        for (const std::string& name : list_directory(path)) remove_tree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

std::vector<std::string> list_directory(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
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
        // Another run may have taken the fresh directory for an abandoned
        // one and removed it before we locked it: then start again.
        struct stat held {}, named {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            release();
            descriptor_ = fd;
            return path;
        }
        close(fd);
    }
    why = "no staging directory could be made";
    return "";
}

bool StagingLock::take_over_abandoned(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    release();
    descriptor_ = fd;
    return true;
}

}  // namespace files
}  // namespace corvenda
