// The tables that corvenda-gen hands to the plug-in, as plain values.  The
// readers that build them: JsonModel.h (a JSON model), DdlReader.h (a MySQL
// DDL file) and LiveServer.h (a live server).
//
// Every reader reports a problem of its input by throwing ReadError; no input
// makes a reader crash or loop.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvenda {

// Every field of a column, once, in the order of the JSON model, whose key
// is the field's name: X(C++ type, field, shown), `shown` saying whether
// --print-model writes it always or only when it is set (not 0), so that a
// model without it reads as before.  Column is made of these fields, and
// its comparison, both readers of a JSON model and --print-model go
// through the list: a field added here is compared, read and printed, and
// one of a type they do not take fails the build.
//
// - type_name: the declared type as the server shows it, "int(10) unsigned"
// - type: the type code; 0 for a type without a C form
// - length: the byte capacity of a declared text or of sized bytes
//   (interface/TypeCodes.h)
// - is_generated: computed by the server (GENERATED ALWAYS AS, AS (...))
// - is_nullable, has_default: what the extended form of the generated code
//   needs: the column may hold NULL; the server fills it in when it is left
//   out (a DEFAULT other than NULL; auto-increment columns are told by
//   is_auto_increment)
// - extended_type: the code of the column in the extended form when it is
//   not `type` (generate/Extended/Plan.h): BINARY, BLOB, BIT, a TEXT held
//   whole, INET6 as a text; 0 when `type` says it all
#define CORVENDA_COLUMN_FIELDS(X)            \
    X(std::string, name, always)             \
    X(std::string, comment, always)          \
    X(std::string, type_name, always)        \
    X(int, type, always)                     \
    X(int, length, always)                   \
    X(bool, is_key, always)                  \
    X(bool, is_auto_increment, always)       \
    X(bool, is_generated, always)            \
    X(bool, is_unsigned, always)             \
    X(bool, is_nullable, always)             \
    X(bool, has_default, always)             \
    X(int, extended_type, when_set)

struct Column {
#define CORVENDA_COLUMN_MEMBER(type, field, shown) type field{};
    CORVENDA_COLUMN_FIELDS(CORVENDA_COLUMN_MEMBER)
#undef CORVENDA_COLUMN_MEMBER

    bool operator==(const Column& other) const;
    bool operator!=(const Column& other) const { return !(*this == other); }
};

// An index of a table, as the server keeps it: its name (the primary key's
// is PRIMARY), whether no two rows may have equal values in it, and its
// columns in order.  FULLTEXT and SPATIAL indexes and indexes on
// expressions are not kept: no lookup by equal values can use them.
struct Index {
    std::string name;
    bool is_unique = false;
    std::vector<std::string> columns;

    bool operator==(const Index& other) const;
    bool operator!=(const Index& other) const { return !(*this == other); }
};

// A foreign key: its columns refer to the columns of referenced_table, the
// first to the first.
struct ForeignKey {
    std::string name;
    std::vector<std::string> columns;
    std::string referenced_table;
    std::vector<std::string> referenced_columns;

    bool operator==(const ForeignKey& other) const;
    bool operator!=(const ForeignKey& other) const { return !(*this == other); }
};

struct Table {
    std::string name;
    std::string comment;
    std::string folder;
    std::vector<Column> columns;
    // What the extended form of the generated code looks rows up by, in one
    // order whatever the input: the primary key first, then by name (the
    // readers sort them, sort_keys below).  Every column they name is one
    // of `columns` as read (the host's checks may leave columns out after).
    std::vector<Index> indexes;
    std::vector<ForeignKey> foreign_keys;

    bool operator==(const Table& other) const;
    bool operator!=(const Table& other) const { return !(*this == other); }
};

// Puts the indexes and foreign keys of `table` in the order of the model:
// the index PRIMARY first, then the others by name; the foreign keys by
// name.
void sort_keys(Table& table);

// The most columns a table of MySQL or MariaDB has: a reader refuses a
// table with more as soon as it reads one more, so that no input that
// cannot be a model takes the memory of one.
constexpr std::size_t most_columns = 4096;

// A table keeps its address while more are added, so that a table can be
// generated as soon as it is read.
using Tables = std::deque<Table>;

struct Model {
    std::string language;  // empty when the input does not say
    Tables tables;
    // Things passed over while reading, one line each, e.g.
    // "orders: ALTER TABLE MODIFY on line 12 is passed over; ...".
    std::vector<std::string> warnings;
};

// What a caller does with a model while a reader reads it: each table as
// soon as it is read whole (the table keeps its place in the model, and may
// be changed), the language when it is read; and start_over() when the
// tables told so far are not to be relied on after all (the reading starts
// again, or a later statement drops one of them): nothing more is told, and
// the model is only returned, whole.
class ModelListener {
public:
    virtual ~ModelListener() = default;
    virtual void language_read(const std::string& language) = 0;
    virtual void table_read(Table& table) = 0;
    virtual void start_over() = 0;
};

// A problem of the input.  `line` and `column` count from 1; both are 0 when
// the problem has no single position (a JSON key of the wrong type).
class ReadError : public std::runtime_error {
public:
    ReadError(std::string file, int line, int column, const std::string& message);

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    int column() const { return column_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    int line_;
    int column_;
    std::string message_;
};

// `name` for a message, cut when it is long, so that no name fills a
// message: of more than 80 bytes the first 64 are shown (to the start of a
// UTF-8 character) and "... (<n> bytes)".
std::string cut_name(const std::string& name);
// The same cut of `shown`, a text that shows a name of `bytes` bytes.
std::string cut_shown(std::string shown, std::size_t bytes);

// The whole content of a file; ReadError when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace corvenda
