// corvenda-gen's side of the plug-in boundary: the host context, the tables
// and their columns, as the plug-in sees them.  (The extended form takes the
// model's tables as they are: generate/Extended/TavrinExtended.h.)
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include "host/model/Model.h"
#include "host/Platform.h"
#include "interface/Plugin.h"

namespace corvenda {

// The host of one generator.  Its reports are kept per table, so that the
// tables generated at once by several generators are reported in the order
// of the input.
class HostContext final : public tavrin::IHost {
public:
    // `output_dir` is where the plug-in writes (the staging directory);
    // paths under it are shown under `shown_dir` in reports, and in the
    // warnings the plug-in shows of its own.
    HostContext(std::string output_dir, std::string language, std::string shown_dir = "")
        : output_dir_(std::move(output_dir)), language_(std::move(language)), shown_dir_(std::move(shown_dir)) {
        if (!shown_dir_.empty()) platform::show_warnings_under(output_dir_, shown_dir_);
    }

    std::string output_dir() override { return output_dir_; }
    std::string language() override { return language_; }
    void report_error(const char* message, const char* detail, const char* source_file, int line) override {
        // A failed write leaves its reason in errno.
        const int reason = errno;
        std::string text = message != nullptr ? message : "";
        std::string where = detail != nullptr ? detail : "";
        if (!shown_dir_.empty() && where.compare(0, output_dir_.size(), output_dir_) == 0)
            where = shown_dir_ + where.substr(output_dir_.size());
        reports_text_ += "error: " + table_ + ": " + text + " " + where;
        if (text == "write fail" && reason != 0) reports_text_ += std::string(": ") + std::strerror(reason);
        reports_text_ += " (" + std::string(source_file != nullptr ? source_file : "") + ":" + std::to_string(line) +
                         ")\n";
        ++reports_;
    }

    // The table whose request runs now: named in the error reports.
    void begin_table(const std::string& name) {
        table_ = name;
        reports_ = 0;
        reports_text_.clear();
        errno = 0;
    }
    int reports() const { return reports_; }
    // The reports of the current table, one line each.
    const std::string& reports_text() const { return reports_text_; }

private:
    std::string output_dir_;
    std::string language_;
    std::string shown_dir_;
    std::string table_;
    int reports_ = 0;
    std::string reports_text_;
};

class ColumnView final : public tavrin::IColumn {
public:
    explicit ColumnView(const Column& column) : c_(column) {}

    std::string name() override { return c_.name; }
    std::string comment() override { return c_.comment; }
    std::string type_name() override { return c_.type_name; }
    int type() override { return c_.type; }
    int length() override { return c_.length; }
    bool is_key() override { return c_.is_key; }
    bool is_auto_increment() override { return c_.is_auto_increment; }
    // A key the database assigns, as the plug-in takes it; a generated column
    // outside the key is the extended form's only.
    bool is_generated() override { return c_.is_generated && c_.is_key; }
    bool is_unsigned() override { return c_.is_unsigned; }

private:
    const Column& c_;
};

class TableView final : public tavrin::ITable {
public:
    explicit TableView(const Table& table) : t_(table) {}

    std::string name() override { return t_.name; }
    std::string comment() override { return t_.comment; }
    std::string folder() override { return t_.folder; }
    int for_column(tavrin::ColumnVisitor visitor) override {
        for (const Column& column : t_.columns) {
            ColumnView view(column);
            const int result = visitor(&view);
            if (result != 0) return result;
        }
        return 0;
    }

private:
    const Table& t_;
};

}  // namespace corvenda
