// The plan of one record of the extended form: what every emitter asks of a
// column, worked out once per table (and once per record of a query) from
// the host's values, before anything is written.
//
// A table's record, a query's parameters and a query's row are all a
// RecordPlan: one ColumnPlan per column or value, in order, with its names,
// how the record holds it, its C and bind types, its places in the
// statements and the facts the emitters ask (key, inserted, set, nullable,
// filled by the server).  The emitters read the plan; none of them counts
// the columns again or asks the host.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/model/Model.h"
#include "interface/IColumn.h"

namespace tavrin {

// The host's model of a table (host/model/Model.h), which the host hands to
// the extended form as it is: its name, comment, folder, columns, indexes
// and foreign keys.
using TableModel = corvenda::Table;
using ColumnModel = corvenda::Column;

// How the record holds the values of a column.
enum class Holding {
    none,         // no C form: left out of the record and the statements
    plugin,       // the plug-in's member: a number, a date or time, a text array
    whole_text,   // char *X and unsigned long XLength, a value of any length
    whole_bytes,  // unsigned char *X and unsigned long XLength, a value of any length
    fixed_bytes,  // unsigned char X[n] and unsigned long XLength
    bits,         // unsigned long long X
};

// A declared text or VARBINARY of more bytes than this is held whole: a
// fixed member of more would make every record, and the page of PAGE_SIZE
// records of query_<T>_Next, that much larger.
constexpr int whole_above = 4096;

// How a column of the extended code `code` and the declared length `length`
// is held, from the one table of the extended codes (Plan.cpp); `supported`
// says whether the plug-in's type table has a C form for it.
Holding holding_of(int code, int length, bool supported);

// The values of one column the plan is made from, its type its code in the
// extended form: the host's column (facts_of below), or a value of a query.
struct ColumnFacts {
    std::string name;       // the raw name, "member_id"
    std::string comment;
    std::string type_name;  // "int(10) unsigned"
    int type = 0;           // the code in the extended form (interface/TypeCodes.h)
    int length = 0;         // byte capacity of a declared text or of sized bytes
    bool is_key = false;             // a key column the caller supplies
    bool is_auto_increment = false;
    bool is_generated = false;       // a key the database assigns
    bool is_unsigned = false;
    bool is_nullable = false;
    bool has_default = false;        // the server fills it in when a statement leaves it out
    bool is_computed = false;        // GENERATED ALWAYS AS: read, never written
};

// The facts of a column of the host's model: a computed column of the key
// is also a key the database assigns.
ColumnFacts facts_of(const ColumnModel& column);

// The facts as the plug-in's emitters and type table take a column.
class FactsColumn final : public IColumn {
public:
    FactsColumn() = default;
    explicit FactsColumn(ColumnFacts facts) : f_(std::move(facts)) {}
    FactsColumn(const FactsColumn&) = default;
    FactsColumn& operator=(const FactsColumn&) = default;
    ~FactsColumn() = default;

    std::string name() override { return f_.name; }
    std::string comment() override { return f_.comment; }
    std::string type_name() override { return f_.type_name; }
    int type() override { return f_.type; }
    int length() override { return f_.length; }
    bool is_key() override { return f_.is_key; }
    bool is_auto_increment() override { return f_.is_auto_increment; }
    bool is_generated() override { return f_.is_generated; }
    bool is_unsigned() override { return f_.is_unsigned; }

    const ColumnFacts& facts() const { return f_; }

private:
    ColumnFacts f_;
};

// One column of a record, as every emitter asks of it.
struct ColumnPlan {
    // The column for the plug-in's emitters (write_bind, write_struct_member)
    mutable FactsColumn column;
    std::string name;           // raw: "user_name"
    std::string sql_name;       // `user_name` quoted where needed, as C literal text
    std::string member;         // UserName
    std::string flag;           // UserNameIsNull
    std::string length_member;  // UserNameLength
    std::string comment;        // the column's comment
    Holding holding = Holding::none;
    std::string c_type;         // the plug-in's C type of a member it holds: "unsigned int"
    const char* bind_type = "";  // the plug-in's MYSQL_BIND type: "MYSQL_TYPE_LONG"
    bool binds_unsigned = false;
    int text_size = 0;          // a text array of text_size + 1 bytes; 0 for any other member
    int length = 0;             // the declared length (of fixed bytes: the array)
    // Its places: in the record's all[] and row (the select list), among
    // the insert columns and among the SET columns; -1 where it is not.
    int place = -1;
    int insert_place = -1;
    int set_place = -1;
    bool left_out = true;  // the record has no member for it: no C form, or a name beyond ASCII
    bool non_ascii_name = false;
    bool key = false;       // is_key, generated or auto-increment
    bool auto_increment = false;
    bool inserted = false;  // an insert column: not generated or computed
    bool set = false;       // a SET column of the update: not a key, not computed
    bool nullable = false;
    bool has_default = false;
    bool computed = false;
    bool flagged = false;       // the member <Member>IsNull follows: nullable, a default or auto-increment
    bool server_fills = false;  // a default or auto-increment
    bool whole = false;         // held whole: a pointer and a length
    bool number = false;        // an integer member: a key of the IN list, or a key the server gives
    // A query's parameter that is a list, `IN (/*slice*/?)`; in NOT IN
    bool slice = false;
    bool slice_excludes = false;

    IColumn* as_column() const { return &column; }
};

// The counts of a record's columns, from its plan.
struct RecordPlan {
    std::vector<ColumnPlan> columns;  // every column in order, those left out too
    // What the failures of a read of it name, as C literal text: the table,
    // or the query
    std::string read_name;
    int listed = 0;       // members of the record: the select list
    int inserted = 0;     // insert columns
    int set_columns = 0;  // SET columns of the update
    int keys = 0;         // key columns
    int texts = 0;        // text arrays
    int wholes = 0;       // columns held whole
    int byte_arrays = 0;  // columns of fixed bytes
    int bit_columns = 0;  // BIT columns
    int fixed = 0;        // members not held whole
};

// The names of one table's generated code; every emitter takes its names
// from here.
struct TableNames {
    std::string identifier;     // UserInfo, the table's C identifier
    std::string guard;          // CORVENDA_UserInfo_H
    std::string record;         // ST_UserInfo
    std::string cursor;         // CUR_UserInfo
    std::string fields;         // FIELDS_UserInfo, the columns update_UserInfo_Fields sets
    std::string init_record;    // init_UserInfo
    std::string insert;         // insert_UserInfo
    std::string update_by_key;  // update_UserInfo_ByKey
    std::string select_by_key;  // select_UserInfo_ByKey
    std::string delete_by_key;  // delete_UserInfo_ByKey
    std::string insert_many;     // insert_UserInfo_Many
    std::string update_by_keys;  // update_UserInfo_ByKeys
    std::string select_by_keys;  // select_UserInfo_ByKeys
    std::string query;           // query_UserInfo
    std::string query_stream;    // query_UserInfo_Stream
    std::string query_next;      // query_UserInfo_Next
    std::string query_close;     // query_UserInfo_Close
    std::string free_record;     // free_UserInfo
    std::string upsert;          // upsert_UserInfo
    std::string update_fields;   // update_UserInfo_Fields
    std::string count;           // count_UserInfo
};

// One lookup: select_<T>_By<Cols> for a unique index, query_<T>_By<Cols>
// for another index or a foreign key; the same columns in the same order
// give one lookup of each kind.
struct Lookup {
    bool unique = false;
    std::string name;           // select_Members_ByEmail
    std::string where;          // " Where `email` = ?", as SQL text
    std::string columns;        // "email", for the comments
    std::vector<int> fields;    // the places of its columns in bind_record's all[]
    std::vector<std::string> null_flags;  // the flag of a nullable column, else ""
};

// A key column of a number that the statements name apart: the
// auto-increment key the server gives, or the key of one column.
struct KeyColumn {
    bool present = false;
    std::string member;    // Id
    std::string flag;      // IdIsNull
    std::string c_type;    // unsigned int
    std::string sql_name;  // id, as a C literal
};

// The plan of one table, made once before anything of it is written: the
// names, the record, the texts of the statements built at run time, the
// keys and the lookups.  (A query file's driver fills in what of it the
// shared helpers ask: the guard and the record's counts.)
struct TablePlan {
    TableNames names;
    // The table's heading: its comment, or its name, for the comments over
    // the definitions.
    std::string heading;
    RecordPlan record;
    // Byte lengths of the longest column pieces of the statements built at
    // run time.
    int insert_text_size = 0;
    int update_text_size = 0;
    // The select list as lines of C literals ("    \" a\"", "    \", b\""),
    // and " Where k = ? And l = ?" as SQL text.
    std::string select_text;
    std::string where_text;
    // For the batch functions: the places in bind_record's all[] of the
    // insert columns, the SET columns and the key columns; the insert and
    // SET lists as lines of C literals, like select_text.
    std::vector<int> insert_fields, set_fields, key_fields;
    std::string insert_list, set_list;
    // The auto-increment key the server gives (a number), and the key when
    // it is one column of a number.
    KeyColumn server_key, number_key;
    std::vector<Lookup> lookups;
    // The record is read again after insert_<T> and upsert_<T>: the table
    // has columns the server fills (a default, auto-increment, computed)...
    bool rereads = false;
    // ... and its key can be read back by key
    bool reread_by_key = false;
};

// The records of one query: its parameters (the lists among them, each
// with no place: they are bound apart) and its row.
struct QueryPlan {
    RecordPlan parameters;
    RecordPlan row;
};

}  // namespace tavrin
