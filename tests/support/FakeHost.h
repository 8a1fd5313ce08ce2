// An in-process host for the tests: tables and columns as plain values,
// errors and column walks recorded, failures injectable.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/model/Model.h"
#include "interface/Plugin.h"

namespace corvenda_test {

// A plain IColumn for the plug-in, with the NULL and default flags and the
// extended type code that the extended generator takes from the model
// (Table::model).
struct Column final : tavrin::IColumn {
    std::string name_;
    std::string comment_;
    std::string type_name_;
    int type_ = 0;
    int length_ = 0;
    bool key_ = false;
    bool auto_increment_ = false;
    bool generated_ = false;
    bool unsigned_ = false;
    bool nullable_ = false;
    bool default_ = false;
    int extended_ = 0;
    bool computed_ = false;
    // How often the plug-in asked for the type code, the length and the
    // unsigned flag.
    int type_calls = 0;
    int length_calls = 0;
    int unsigned_calls = 0;

    Column() = default;
    Column(std::string name, int type, std::string type_name = "", std::string comment = "")
        : name_(std::move(name)), comment_(std::move(comment)), type_name_(std::move(type_name)), type_(type) {}
    Column(const Column&) = default;
    Column& operator=(const Column&) = default;

    Column& len(int n) { length_ = n; return *this; }
    Column& key() { key_ = true; return *this; }
    Column& auto_increment() { auto_increment_ = true; return *this; }
    Column& generated() { generated_ = true; return *this; }
    Column& unsigned_flag() { unsigned_ = true; return *this; }
    Column& nullable() { nullable_ = true; return *this; }
    Column& with_default() { default_ = true; return *this; }
    Column& extended(int code) { extended_ = code; return *this; }
    Column& computed() { computed_ = true; return *this; }

    std::string name() override { return name_; }
    std::string comment() override { return comment_; }
    std::string type_name() override { return type_name_; }
    int type() override { return ++type_calls, type_; }
    int length() override { return ++length_calls, length_; }
    bool is_key() override { return key_; }
    bool is_auto_increment() override { return auto_increment_; }
    bool is_generated() override { return generated_; }
    bool is_unsigned() override { return ++unsigned_calls, unsigned_; }

    // The column as the host's model has it: generated when it is computed
    // or a key the database assigns.
    corvenda::Column model() const {
        corvenda::Column c;
        c.name = name_;
        c.comment = comment_;
        c.type_name = type_name_;
        c.type = type_;
        c.length = length_;
        c.is_key = key_;
        c.is_auto_increment = auto_increment_;
        c.is_generated = computed_ || generated_;
        c.is_unsigned = unsigned_;
        c.is_nullable = nullable_;
        c.has_default = default_;
        c.extended_type = extended_;
        return c;
    }
};

// One index or foreign key of a table.
struct Key {
    std::string name;
    bool unique = false;  // an index's
    std::vector<std::string> columns;
    std::string referenced_table;  // a foreign key's
    std::vector<std::string> referenced_columns;
};

// A plain ITable for the plug-in, with the indexes and foreign keys that the
// extended generator takes from the model (model()).
struct Table final : tavrin::ITable {
    std::string name_;
    std::string comment_;
    std::string folder_;
    std::vector<Column> columns;
    std::vector<Key> indexes;
    std::vector<Key> foreign_keys;
    // Walk number (from 0) whose for_column fails after visiting
    // `fail_after_columns` columns; -1: no walk fails.
    int fail_walk = -1;
    std::size_t fail_after_columns = 0;
    int walks = 0;

    Table() = default;
    Table(std::string name, std::string comment = "", std::vector<Column> cols = {})
        : name_(std::move(name)), comment_(std::move(comment)), columns(std::move(cols)) {}
    Table(const Table&) = default;
    Table& operator=(const Table&) = default;

    std::string name() override { return name_; }
    std::string comment() override { return comment_; }
    std::string folder() override { return folder_; }
    int for_column(tavrin::ColumnVisitor visitor) override {
        const int walk = walks++;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (walk == fail_walk && i == fail_after_columns) return -1;
            if (visitor(&columns[i]) != 0) return -1;
        }
        if (walk == fail_walk && fail_after_columns >= columns.size()) return -1;
        return 0;
    }

    Table& index(std::string name, bool unique, std::vector<std::string> cols) {
        indexes.push_back({std::move(name), unique, std::move(cols), "", {}});
        return *this;
    }
    Table& foreign_key(std::string name, std::vector<std::string> cols, std::string table,
                       std::vector<std::string> referenced) {
        foreign_keys.push_back({std::move(name), false, std::move(cols), std::move(table), std::move(referenced)});
        return *this;
    }

    // The table as the host's model has it, for the extended generator.
    corvenda::Table model() const {
        corvenda::Table t;
        t.name = name_;
        t.comment = comment_;
        t.folder = folder_;
        for (const Column& column : columns) t.columns.push_back(column.model());
        for (const Key& index : indexes) t.indexes.push_back({index.name, index.unique, index.columns});
        for (const Key& key : foreign_keys)
            t.foreign_keys.push_back({key.name, key.columns, key.referenced_table, key.referenced_columns});
        return t;
    }
};

struct ErrorReport {
    std::string message;
    std::string detail;
    std::string source_file;
    int line;
};

struct Host final : tavrin::IHost {
    std::string output_dir_;
    std::string language_ = "English";
    std::vector<ErrorReport> errors;

    Host() = default;
    explicit Host(std::string output_dir, std::string language = "English")
        : output_dir_(std::move(output_dir)), language_(std::move(language)) {}
    Host(const Host&) = default;
    Host& operator=(const Host&) = default;

    std::string output_dir() override { return output_dir_; }
    std::string language() override { return language_; }
    void report_error(const char* message, const char* detail, const char* source_file, int line) override {
        errors.push_back({message, detail, source_file, line});
    }
};

}  // namespace corvenda_test
