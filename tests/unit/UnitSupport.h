// Helpers of the unit tests: an emitter whose output is kept in a temporary
// stream, a scratch directory, and file reading.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generate/Venbrook/TavrinCode.h"
#include "support/FakeHost.h"
#include "support/ScratchStream.h"

#if defined(_WIN32)
#include <windows.h>

#include "support/MessageBoxHook.h"
#endif

namespace corvenda_test {

// A TavrinCode writing into an anonymous scratch file, for the emitters
// that are called on their own.
struct Emitter {
    Host host;
    tavrin::TavrinCode code{&host};

    Emitter() { code.out = scratch_stream(); }
    explicit Emitter(const std::string& language) : Emitter() { host.language_ = language; }
    ~Emitter() {
        if (code.out != nullptr) std::fclose(code.out);
    }
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    // Everything written so far.
    std::string text() {
        code.flush_output();
        std::fflush(code.out);
        std::rewind(code.out);
        std::string all;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), code.out)) > 0) all.append(buffer, n);
        return all;
    }
};

// A fresh directory (under /tmp on POSIX), removed with everything in it.
struct TempDir {
    std::string path;  // without a trailing separator

    TempDir() {
#if defined(_WIN32)
        static unsigned counter = 0;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (;;) {
            const std::filesystem::path candidate =
                base / ("corvenda-unit-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
            if (std::filesystem::create_directory(candidate)) {
                path = candidate.generic_string();
                break;
            }
        }
#else
        char name[] = "/tmp/corvenda-unit-XXXXXX";
        if (mkdtemp(name) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path = name;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& relative) const { return path + "/" + relative; }

    // Every entry below the directory, relative and sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            all.push_back(std::filesystem::relative(entry.path(), path).string());
        std::sort(all.begin(), all.end());
        return all;
    }
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file the plug-in wrote in text mode, with its line ends as "\n".  On
// Windows every line must end in CR LF there.
inline std::string read_output(const std::string& path) {
    std::string text = read_file(path);
#if defined(_WIN32)
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ADD_FAILURE() << path << ": LF without CR at " << i;
        lf += text[i];
    }
    text = lf;
#endif
    return text;
}

// The warnings shown while the object lives, one "<caption>: <text>\n" each:
// what reached standard error on POSIX, what the message boxes said on
// Windows (where each must be a warning box with OK only and no owner).
class WarningCapture {
public:
#if defined(_WIN32)
    WarningCapture() { EXPECT_TRUE(hook_.installed()) << "MessageBoxA is not imported"; }
    std::string text() {
        std::string all;
        for (const MessageBoxCall& call : hook_.calls) {
            EXPECT_EQ(call.owner, nullptr);
            EXPECT_EQ(call.type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
            all += call.caption + ": " + call.text + "\n";
        }
        hook_.calls.clear();
        return all;
    }

private:
    MessageBoxHook hook_;
#else
    WarningCapture() { testing::internal::CaptureStderr(); }
    ~WarningCapture() {
        if (!taken_) testing::internal::GetCapturedStderr();
    }
    std::string text() {
        taken_ = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
#endif
};

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The report comes from the reporting statement itself: its file and line.
inline void expect_reported_at_its_source(const ErrorReport& report) {
    EXPECT_GT(report.line, 0);
#if defined(_WIN32)
    // The build machine's source path means nothing to the test machine.
    EXPECT_TRUE(ends_with(report.source_file, ".cpp")) << report.source_file;
    return;
#endif
    const std::string source = read_file(report.source_file);
    ASSERT_FALSE(source.empty()) << report.source_file;
    std::size_t start = 0;
    for (int line = 1; line < report.line; ++line) start = source.find('\n', start) + 1;
    const std::string line = source.substr(start, source.find('\n', start) - start);
    EXPECT_NE(line.find("report_error(\"" + report.message + "\""), std::string::npos)
        << report.source_file << ":" << report.line << ": " << line;
}

// Sets an environment variable for the lifetime of the object, then puts
// back what was there before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        set(name, value);
    }
    ~ScopedEnv() { set(name_.c_str(), had_ ? old_.c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static void set(const char* name, const char* value) {
#if defined(_WIN32)
        _putenv_s(name, value != nullptr ? value : "");  // "" removes it
#else
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
#endif
    }

    std::string name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace corvenda_test
