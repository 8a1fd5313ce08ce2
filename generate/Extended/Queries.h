// The typed queries of one query file (corvenda-gen --queries FILE.sql), as
// the extended form's generator takes them: plain values, made and checked
// by corvenda-gen (host/queries/), never seen by the plug-in.  Every name,
// type and text here has passed corvenda-gen's checks: the names are fit for
// C identifiers, every type has a C form in the extended form, every
// statement text is one the reader typed in full.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavrin {

// One parameter or result column of a query: what a member of its record
// needs, as a table's column says it (interface/IColumn.h).
struct QueryValue {
    std::string name;       // the raw name, "member_id"; the member is member_name() of it, "MemberId"
    std::string comment;    // where the value comes from, for the comment over the member: "l.member_id"
    std::string type_name;  // the SQL type, "int(10) unsigned"
    int type = 0;           // type code (interface/TypeCodes.h)
    int extended_type = 0;  // the code in the extended form when `type` does not say it, as IExtendedColumn's
    int length = 0;         // byte capacity of a declared text or of sized bytes
    bool is_unsigned = false;
    // A flag <Member>IsNull follows the member: a result column that may be
    // NULL, a parameter that may be sent as NULL.
    bool is_nullable = false;
    // A parameter that is a list of values, `IN (/*slice*/?)`: a pointer to
    // the caller's array and a count.
    bool is_slice = false;
    // The slice stands in NOT IN (...), which no value can make true for
    // every row: an empty list is refused there (in IN it matches nothing).
    bool slice_excludes = false;
};

// One query of the file, typed.
struct Query {
    enum class Kind {
        one,         // one row into a record; NOT_FOUND when there is none
        many,        // a cursor over the rows
        exec,        // a statement without rows
        execrows,    // the same, giving the rows it affected
        execlastid,  // an INSERT, giving the auto-increment key of the new row
    };

    std::string name;  // "LoansOfMember": the function's name, as written in the file
    Kind kind = Kind::exec;
    int line = 0;                   // of its "-- name:" line in the file
    std::string doc;                // the comment lines between the "-- name:" line and the statement
    std::string sql;                // the statement as written, for the comment over the function
    // The statement text sent to the server, cut at its slice markers: one
    // piece more than the query has slices.  The markers of a slice are
    // written between two pieces at run time ("?, ?, ?"); every other
    // marker is a "?" inside a piece.
    std::vector<std::string> pieces;
    std::vector<QueryValue> parameters;  // the members of the parameters record, in order of first use
    // For every marker of the statement in order (a slice's once), the
    // parameter it is bound to; a named parameter may stand at several.
    std::vector<std::size_t> markers;
    std::vector<QueryValue> results;  // the members of the result record; none for the exec kinds
};

// One query file: its files are <name>.h and <name>.c in the output root.
struct QueryFile {
    std::string name;    // the file's name without its directory and ".sql": "library"
    std::string source;  // the file as given on the command line: "sql/library.sql"
    std::vector<Query> queries;
};

// The generator of a query file's code, beside the tables' (ExtendedGenerate
// in TavrinExtended.h offers both).
class IQueryGenerate {
public:
    virtual ~IQueryGenerate() = default;
    // Writes <name>.h and <name>.c into the host's output directory.  0 when
    // both were written in full, -1 otherwise (reported to the host).
    virtual int generate_queries(const QueryFile& file) = 0;
    // Writes corvenda_runtime.h and corvenda_runtime.c, the code the files
    // of the tables and the query files call, into the host's output
    // directory.  0 when both were written in full, -1 otherwise.
    virtual int generate_runtime() = 0;
};

}  // namespace tavrin
