// Windows forms of corvenda-gen's file-system calls for the output placement,
// through the ANSI Win32 calls: paths are in the process's code page, as the
// plug-in's are.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../Files.h"

namespace corvenda {
namespace files {

namespace {

std::string reason_of(DWORD code) {
    char text[512] = {0};
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                       sizeof(text) - 1, nullptr) == 0)
        std::snprintf(text, sizeof(text), "error %lu", static_cast<unsigned long>(code));
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                               reason.back() == '.'))
        reason.pop_back();
    return reason;
}

}  // namespace

Kind kind_of(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::missing;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Kind::link;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Kind::directory;
    return Kind::regular;
}

bool is_absent(const std::string& path) {
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::string last_reason() { return reason_of(GetLastError()); }

bool regular_file_size(const std::string& path, std::uint64_t& size, std::string& why) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) == 0) {
        const DWORD error = GetLastError();
        // A device name (NUL, CON) is no file.
        why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? reason_of(error) : "is not a regular file";
        return false;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = "is a directory";
        return false;
    }
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = last_reason();
        return false;
    }
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    if (!disk) {
        why = "is not a regular file";
        return false;
    }
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

bool can_read_file(const std::string& path, std::string& why) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = "is a directory";
        return false;
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = last_reason();
        return false;
    }
    CloseHandle(file);
    return true;
}

std::string temp_directory() {
    char path[MAX_PATH + 1] = {0};
    const DWORD n = GetTempPathA(MAX_PATH, path);
    if (n == 0 || n > MAX_PATH) return ".\\";
    return std::string(path, n);
}

bool make_directory(const std::string& path, std::string& why) {
    if (CreateDirectoryA(path.c_str(), nullptr) != 0) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS && kind_of(path) == Kind::directory) return true;
    why = error == ERROR_ALREADY_EXISTS ? "exists and is not a directory" : reason_of(error);
    return false;
}

bool replace(const std::string& from, const std::string& to, std::string& why) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
    why = last_reason();
    return false;
}

bool move_to_new(const std::string& from, const std::string& to, std::string& why) {
    if (MoveFileExA(from.c_str(), to.c_str(), 0) != 0) return true;
    why = last_reason();
    return false;
}

// A new directory takes its access rights from its parent, as with a plain
// CreateDirectory: nothing to change.
bool give_plain_directory_mode(const std::string&, std::string&) { return true; }

bool create_new_file(const std::string& path, std::string& why) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = last_reason();
        return false;
    }
    CloseHandle(file);
    return true;
}

bool remove_empty_directory(const std::string& path) {
    return RemoveDirectoryA(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool remove_file(const std::string& path) {
    return DeleteFileA(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

void remove_tree(const std::string& path) {
    if (kind_of(path) == Kind::directory) {
        for (const std::string& name : list_directory(path)) remove_tree(path + "\\" + name);
        RemoveDirectoryA(path.c_str());
    } else if (kind_of(path) == Kind::link) {
        // A link to a directory is removed as a directory, without entering it.
        if (RemoveDirectoryA(path.c_str()) == 0) DeleteFileA(path.c_str());
    } else {
        DeleteFileA(path.c_str());
    }
}

std::vector<std::string> list_directory(const std::string& path) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found) != 0);
    FindClose(search);
    return names;
}

bool read_regular_file(const std::string& path, std::string& bytes, std::string& why) {
    if (kind_of(path) != Kind::regular) {
        why = "not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = last_reason();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        why = "cannot be read";
        return false;
    }
    bytes = text.str();
    return true;
}

// The lock file is open inside the staging directory, and Windows renames no
// directory that holds an open file.
bool can_move_locked_directory() { return false; }

// The lock is a file inside the directory, open without sharing and deleted
// when it is closed: while a run holds it, nobody can delete it, and Windows
// closes it when the process ends, however it ends.
StagingLock::~StagingLock() { release(); }

void StagingLock::release() {
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

std::string StagingLock::create(const std::string& parent, const std::string& prefix, std::string& why) {
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char unique[64];
        std::snprintf(unique, sizeof(unique), "%lx-%lx-%lx", static_cast<unsigned long>(GetCurrentProcessId()),
                      static_cast<unsigned long>(GetTickCount()), static_cast<unsigned long>(InterlockedIncrement(&counter)));
        const std::string path = parent + prefix + unique;
        if (CreateDirectoryA(path.c_str(), nullptr) == 0) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            why = last_reason();
            return "";
        }
        HANDLE lock = CreateFileA((path + "\\.lock").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // Another run may have taken the fresh directory for an abandoned
        // one and removed it before the lock was made: then start again.
        if (lock == INVALID_HANDLE_VALUE) continue;
        release();
        handle_ = lock;
        return path;
    }
    why = "no staging directory could be made";
    return "";
}

bool StagingLock::take_over_abandoned(const std::string& path) {
    const std::string lock = path + "\\.lock";
    if (DeleteFileA(lock.c_str()) == 0 && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    HANDLE held = CreateFileA(lock.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (held == INVALID_HANDLE_VALUE) return false;
    release();
    handle_ = held;
    return true;
}

}  // namespace files
}  // namespace corvenda
