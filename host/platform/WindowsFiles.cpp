// Windows forms of corvenda-gen's file-system calls for the output placement,
// through the ANSI Win32 calls: paths are in the process's code page, as the
// plug-in's are.
#include <windows.h>

#include <cstdio>
#include <cstring>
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

bool remove_empty_directory(const std::string& path) {
    return RemoveDirectoryA(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool remove_file(const std::string& path) {
    return DeleteFileA(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

namespace {

// The file that marks a directory as a staging directory of corvenda-gen,
// and its text: a directory of a user's that is named like one holds no such
// file by accident.
const char* const mark_name = "\\.corvenda-staging";
const char mark_text[] = "corvenda-gen staging directory, removed by a later run once no run holds it\n";
// The lock file inside a staging directory.
const char* const lock_name = "\\.lock";

// The names in the directory that `directory` is a handle on, "." and ".."
// left out, read through the handle itself; names that the code page of
// the ANSI calls cannot carry are left out too (no path could open them).
std::vector<std::string> names_in(HANDLE directory) {
    std::vector<std::string> names;
    std::vector<unsigned long long> buffer(8192);  // 64 KiB, aligned for the records
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(directory, kind, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * sizeof(buffer[0]))) != 0) {
        kind = FileIdBothDirectoryInfo;
        const char* record = reinterpret_cast<const char*>(buffer.data());
        for (;;) {
            const FILE_ID_BOTH_DIR_INFO* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(record);
            const int length = static_cast<int>(info->FileNameLength / sizeof(WCHAR));
            char name[MAX_PATH * 2];
            BOOL lossy = FALSE;
            const int n = WideCharToMultiByte(CP_ACP, 0, info->FileName, length, name, sizeof(name), nullptr, &lossy);
            const std::string narrow(name, n > 0 ? static_cast<std::size_t>(n) : 0);
            if (n > 0 && !lossy && narrow != "." && narrow != "..") names.push_back(narrow);
            if (info->NextEntryOffset == 0) break;
            record += info->NextEntryOffset;
        }
    }
    return names;
}

// A handle on what is at `path` itself, to list (a directory) and delete:
// a junction or symbolic link is opened as the link, not as what it names.
// Shared for reading and writing but not for deleting, so that while it is
// held nothing can be renamed into the place of `path`, nor of a directory
// above it.
HANDLE open_itself(const std::string& path) {
    return CreateFileA(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Whether the handle is on a real directory, no reparse point.
bool is_plain_directory(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(handle, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Deletes what the handle is on (a directory only when empty) once it is
// closed.
void delete_by_handle(HANDLE handle) {
    // Its one member is named like the macro DeleteFile.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition));
}

// Removes what is in the directory at `path`, whose handle `held`
// (open_itself) the caller holds; with `staging`, but the lock file and the
// mark.
void remove_contents(const std::string& path, HANDLE held, bool staging = false) {
    for (const std::string& name : names_in(held))
        if (!staging || (name != lock_name + 1 && name != mark_name + 1)) remove_tree(path + "\\" + name);
}

// Whether the directory at `path`, held open, holds the mark of a staging
// directory.
bool is_marked_staging(const std::string& path) {
    HANDLE mark = CreateFileA((path + mark_name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (mark == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    char text[sizeof(mark_text)] = {0};
    DWORD got = 0;
    const bool marked = GetFileInformationByHandle(mark, &info) != 0 &&
                        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                        ReadFile(mark, text, sizeof(text), &got, nullptr) != 0 && got == sizeof(mark_text) - 1 &&
                        std::memcmp(text, mark_text, sizeof(mark_text) - 1) == 0;
    CloseHandle(mark);
    return marked;
}

// The lock of a staging directory: a file inside it, open without sharing
// and deleted when it is closed.  Null when another process holds it.
HANDLE create_lock(const std::string& directory) {
    HANDLE lock = CreateFileA((directory + lock_name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    return lock == INVALID_HANDLE_VALUE ? nullptr : lock;
}

}  // namespace

void remove_tree(const std::string& path) {
    HANDLE held = open_itself(path);
    if (held == INVALID_HANDLE_VALUE) return;
    // A link or junction goes itself, without being entered.
    if (is_plain_directory(held)) remove_contents(path, held);
    delete_by_handle(held);
    CloseHandle(held);
}

void remove_abandoned(const std::string& directory, const std::string& prefix) {
    const std::string listed = directory.empty() ? "." : directory;
    HANDLE at = CreateFileA(listed.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (at == INVALID_HANDLE_VALUE) return;
    const std::vector<std::string> names = names_in(at);
    CloseHandle(at);
    for (const std::string& name : names) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = listed + "\\" + name;
        HANDLE held = open_itself(path);
        if (held == INVALID_HANDLE_VALUE) continue;
        if (is_plain_directory(held) && is_marked_staging(path)) {
            // A living run holds its lock file open, so that it cannot be
            // deleted.
            const std::string lock = path + lock_name;
            HANDLE taken = DeleteFileA(lock.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND ? create_lock(path)
                                                                                                     : nullptr;
            if (taken != nullptr) {
                // The mark goes last: what a removal cut short leaves, the
                // next run removes.
                remove_contents(path, held, true);
                if (names_in(held).size() == 2) DeleteFileA((path + mark_name).c_str());
                CloseHandle(taken);
                delete_by_handle(held);
            }
        }
        CloseHandle(held);
    }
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
    path_.clear();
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
        HANDLE lock = create_lock(path);
        // A directory without its mark is never taken for an abandoned one;
        // the lock is there before the mark all the same.
        if (lock == nullptr) continue;
        release();
        handle_ = lock;
        path_ = path;
        mark();
        return path;
    }
    why = "no staging directory could be made";
    return "";
}

bool StagingLock::mark() {
    if (handle_ == nullptr) return false;
    HANDLE mark = CreateFileA((path_ + mark_name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN,
                              nullptr);
    if (mark == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool done = WriteFile(mark, mark_text, sizeof(mark_text) - 1, &written, nullptr) != 0 &&
                      written == sizeof(mark_text) - 1;
    CloseHandle(mark);
    if (!done) DeleteFileA((path_ + mark_name).c_str());
    return done;
}

void StagingLock::unmark() {
    if (handle_ != nullptr) DeleteFileA((path_ + mark_name).c_str());
}

void StagingLock::remove() {
    if (handle_ == nullptr) return;
    const std::string path = path_;
    HANDLE held = open_itself(path);
    if (held != INVALID_HANDLE_VALUE && is_plain_directory(held)) {
        remove_contents(path, held, true);
        DeleteFileA((path + mark_name).c_str());
    }
    // The lock file goes when it is closed; then the directory is empty.
    release();
    if (held != INVALID_HANDLE_VALUE) {
        delete_by_handle(held);
        CloseHandle(held);
    }
}

TreeLock::~TreeLock() {
    if (handle_ == nullptr) return;
    ReleaseMutex(static_cast<HANDLE>(handle_));
    CloseHandle(static_cast<HANDLE>(handle_));
}

bool TreeLock::hold(const std::string& root, std::string& why) {
    char full[2 * MAX_PATH];
    const DWORD n = GetFullPathNameA(root.c_str(), sizeof(full), full, nullptr);
    if (n == 0 || n >= sizeof(full)) {
        why = n == 0 ? last_reason() : "the path is too long";
        return false;
    }
    // The mutex is named by a hash of the full path, without regard to case
    // or to the separators at its end.
    std::string key(full, n);
    while (key.size() > 3 && (key.back() == '\\' || key.back() == '/')) key.pop_back();
    unsigned long long hash = 14695981039346656037ull;  // FNV-1a
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '/') c = '\\';
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "Local\\corvenda-output-%016llx", hash);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) {
        why = last_reason();
        return false;
    }
    // A run that died holding it has left it abandoned: taken all the same.
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        why = last_reason();
        CloseHandle(mutex);
        return false;
    }
    if (handle_ != nullptr) {
        ReleaseMutex(static_cast<HANDLE>(handle_));
        CloseHandle(static_cast<HANDLE>(handle_));
    }
    handle_ = mutex;
    return true;
}

}  // namespace files
}  // namespace corvenda
