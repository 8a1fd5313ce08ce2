// The extended form of the generated code: per table a header <table>.h
// (the record with its NULL flags, the cursor of the paged query, the
// prototypes) and a source <table>.c (insert, update, select and delete by
// key, the paged query, the release of the values held whole), and once per
// output root the runtime corvenda_runtime.h and corvenda_runtime.c (result
// codes, the error record, the session, the helpers every function calls),
// the C of generate/runtime/ embedded at build time.
//
// It is a second generator built on the plug-in's TavrinCode: the same file
// placement, identifiers, type table, escaping, bind blocks and banner, with
// emitters of its own for what the plug-in's form does not have.  Its columns
// are IExtendedColumn (nullable, has a default, the code of the extended
// form), and every walk sees them with that code as their type (holding()
// tells how the record holds each).
//
// Every generated function is one Function: its name, its signature and who
// writes its comment in the header and its body in the source.  The header's
// prototype and the source's definition are both written from it, so that
// they cannot differ.  One emitter file per function or group of functions
// (Write*.cpp beside this file) describes its functions and writes their
// text; the driver lists the emitters once, in the order of the output.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../../interface/IExtendedColumn.h"
#include "../../interface/IGenerate.h"
#include "../Venbrook/TavrinCode.h"
#include "Queries.h"

namespace tavrin {

// Where the files of the extended form come from, as their banner says
// besides the table: the program's version, the input (a file, or a
// database on a server; never a password), and the options the code
// depends on.  The host fills it in.
struct Provenance {
    std::string version;     // "0.1.0"
    std::string input_file;  // "shop.sql", the file's name without its directories; empty for a database
    std::string database;    // with `server`: "shop" on "localhost"
    std::string server;
    std::string options;     // "--extended --charset utf8mb4"
};

class TavrinExtended : public TavrinCode {
public:
    explicit TavrinExtended(IHost* host, Provenance provenance = Provenance())
        : TavrinCode(host), provenance(std::move(provenance)) {
        empty_member_comments = false;
    }

    // The driver: writes <table>.h, then <table>.c.  0 when both were
    // written in full, -1 otherwise.  Every column the table hands out must
    // be an IExtendedColumn.
    int generate_files(ITable* table);
    // The driver of a query file: writes <name>.h, then <name>.c
    // (WriteQueryFile.cpp).
    int generate_query_files(const QueryFile& file);
    // The driver of the runtime: writes corvenda_runtime.h, then
    // corvenda_runtime.c (WriteRuntime.cpp), into the output root.
    int generate_runtime_files();
    // The name of the runtime's files, without ".h" and ".c"
    static constexpr const char* runtime_name = "corvenda_runtime";

    // -----------------------------------------------------------------------
    // Names and functions (TavrinExtended.cpp)

    // The names of one table's generated code, made once per table by
    // make_names; every emitter takes its names from here.
    struct Names {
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
    void make_names(ITable* table);
    // <verb>_<Identifier><suffix>: function_name("update", "_ByKey")
    std::string function_name(const char* verb, const char* suffix) const;

    // One parameter of a generated function: its C declaration, and whether
    // it starts a continuation line of the signature.
    struct Parameter {
        std::string declaration;  // "MYSQL *hMysql"
        bool new_line = false;
    };

    // The writers of one function's text: the comment over its prototype,
    // and its body from "{" on (0, or -1 when a column walk failed).
    struct Function;
    using ContractWriter = void (TavrinExtended::*)(ITable*, const Function&);
    using BodyWriter = int (TavrinExtended::*)(ITable*, const Function&);

    // One generated function.  The header declares it (its contract, then
    // the signature and ";"), the source defines it (the heading, the
    // signature, then its body); a function the table does not get leaves
    // nothing in the header and a comment saying why in the source.
    struct Function {
        const char* result = "int";
        std::string name;    // "insert_UserInfo"
        std::vector<Parameter> parameters;
        // The text of the prototype without its ";" and of the first line
        // of the definition, from result, name and parameters
        // (describe_functions makes it).
        std::string signature;
        // The comment over the definition: "Insert data to", followed by the
        // table's heading.
        const char* heading = "";
        // Why the table does not get the function ("has no key column"), or
        // null when it does.
        const char* missing = nullptr;
        ContractWriter write_contract = nullptr;
        BodyWriter write_body = nullptr;
        // A lookup by an index or a foreign key: its place in `lookups`
        int lookup = -1;
    };

    // Describes every function of the table into `functions`, emitter by
    // emitter, in the order in which the header declares them and the source
    // defines them.
    void describe_functions();
    // Adds a function to `functions`; the reference holds until the next one
    // is added.
    Function& add_function(const char* result, const std::string& name, const char* heading,
                           ContractWriter write_contract, BodyWriter write_body);
    // The parameters of a function on one record: the connection, the
    // session, the record, the error record.
    std::vector<Parameter> record_parameters() const;
    // The parameters of a function on an array of records: the connection,
    // the session, the records, their count, the number done, the error
    // record.
    std::vector<Parameter> batch_parameters(const char* done) const;
    // The prototypes of <table>.h and the definitions of <table>.c.
    void declare_functions(ITable* table);
    int define_functions(ITable* table);
    // "int query_UserInfo(MYSQL *hMysql, ..., MYSQL_BIND *params,\n
    //                     unsigned int param_count, DbError *err)"
    std::string signature_of(const Function& function) const;

    Names names;
    std::vector<Function> functions;
    // The table's heading_text, for the comments over the definitions.
    std::string table_heading;

    // -----------------------------------------------------------------------
    // Lookups by the table's indexes and foreign keys (WriteLookups.cpp)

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
    std::vector<Lookup> lookups;
    // Collects the lookups of the table (after count_column's walk); -1
    // with the error reported when a column of an index is unknown.
    int collect_lookups(ITable* table);
    // The columns seen by collect_lookups' walk
    struct LookupColumn {
        std::string name;
        int field = -1;  // its place in all[], -1 when the record has no member for it
        std::string member;
        std::string null_flag;
        bool key = false;
        bool set = false;  // a SET column of the update
    };
    std::vector<LookupColumn> lookup_columns;
    int lookup_column(IColumn* column);
    void describe_lookups();
    void describe_queries_by();
    // A comment of the header, its words filled into lines of at most 78
    // columns ("/* " and " * " before them, " */" after the last): for
    // contracts that hold column and function names of any length
    static std::string comment_block(const std::string& text);
    // Two functions of one name fail the table
    int check_function_names(ITable* table);
    void write_lookup_params(const Lookup& lookup, const char* target);
    void write_select_by_contract(ITable* table, const Function& function);
    void write_query_by_contract(ITable* table, const Function& function);
    int write_query_by_body(ITable* table, const Function& function);
    // count_<T>
    void describe_count();
    void write_count_contract(ITable* table, const Function& function);
    int write_count_body(ITable* table, const Function& function);
    // update_<T>_Fields
    void describe_update_fields();
    void write_update_fields_contract(ITable* table, const Function& function);
    int write_update_fields_body(ITable* table, const Function& function);
    int set_field_item(IColumn* column);
    // upsert_<T>
    void describe_upsert();
    void write_upsert_contract(ITable* table, const Function& function);
    int write_upsert_body(ITable* table, const Function& function);
    // The record reread after insert_<T> and upsert_<T>: the table has
    // columns the server fills (a default, auto-increment, computed)
    bool rereads = false;
    // ... and its key can be read back by key
    bool reread_by_key = false;
    int reread_column(IColumn* column);
    // The fetch of a row into par and the end of the statement, as
    // select_<T>_ByKey ends
    void write_fetch_into_record();

    // -----------------------------------------------------------------------
    // Columns (TavrinExtended.cpp)

    // A column walk of the extended form: the visitor sees each column with
    // its code in the extended form as its type (an IExtendedColumn whose
    // type() is extended_code), so that the plug-in's emitters write a type
    // the plug-in has no code for (INET6) as the member it has here.
    int walk(ITable* table, int (TavrinExtended::*visitor)(IColumn*));

    // How the record holds the values of a column (seen through walk).
    enum class Holding {
        none,         // no C form: left out of the record and the statements
        plugin,       // the plug-in's member: a number, a date or time, a text array
        whole_text,   // char *X and unsigned long XLength, a value of any length
        whole_bytes,  // unsigned char *X and unsigned long XLength, a value of any length
        fixed_bytes,  // unsigned char X[n] and unsigned long XLength
        bits,         // unsigned long long X
    };
    Holding holding(IColumn* column);
    bool is_whole(IColumn* column);
    // A declared text or VARBINARY of more bytes than this is held whole:
    // a fixed member of more would make every record, and the page of
    // PAGE_SIZE records of query_<T>_Next, that much larger.
    static constexpr int whole_above = 4096;
    // A column the record has no member for: no C form, or a name with a
    // byte of 0x80 or above.  (It hides the plug-in's, which knows only the
    // plug-in's codes.)
    bool is_left_out(IColumn* column);
    static bool has_non_ascii_name(IColumn* column);
    // <Member>Length
    std::string length_name(IColumn* column);

    // What the flags of a column say.  A flagged column has a member
    // <Member>IsNull after its own: it is nullable, has a default or is
    // auto-increment.  The server fills a column in when it has a default or
    // is auto-increment.
    bool is_nullable(IColumn* column) { return static_cast<IExtendedColumn*>(column)->is_nullable(); }
    bool has_default(IColumn* column) { return static_cast<IExtendedColumn*>(column)->has_default(); }
    bool is_computed(IColumn* column) { return static_cast<IExtendedColumn*>(column)->is_computed(); }
    bool is_flagged(IColumn* column);
    bool server_fills(IColumn* column);
    // <Member>IsNull
    std::string flag_name(IColumn* column);
    // The columns of each statement: insert leaves out generated and
    // computed ones, the SET list key and computed ones; both leave out what
    // the record has no member for.
    bool is_inserted(IColumn* column);
    bool is_set_column(IColumn* column);
    // An integer member: the column can be a key of select_<T>_ByKeys' IN
    // list, or take the key the server gives.
    bool is_number_column(IColumn* column);

    // The counts and texts of one table, from one walk before anything is
    // written.
    int count_column(IColumn* column);
    int listed = 0;       // columns of the select list, members of the record
    int inserted = 0;     // insert columns
    int set_columns = 0;  // SET columns of the update
    int keys = 0;         // key columns
    int texts = 0;        // text arrays among the listed ones
    int wholes = 0;       // columns held whole
    int byte_arrays = 0;  // columns of fixed bytes
    int bit_columns = 0;  // BIT columns
    int fixed = 0;        // listed columns not held whole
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
    // SET lists as lines of C literals, like select_text; the auto-increment
    // key the server gives (a number), and the key when it is one column of
    // a number.  The columns of a walk live only as long as the walk, so
    // their names are kept.
    std::vector<int> insert_fields, set_fields, key_fields;
    std::string insert_list, set_list;
    struct KeyColumn {
        bool present = false;
        std::string member;    // Id
        std::string flag;      // IdIsNull
        std::string c_type;    // unsigned int
        std::string sql_name;  // id, as a C literal
    };
    KeyColumn server_key, number_key;
    KeyColumn key_column(IColumn* column);
    // The flagged columns a how-function has seen (insert_how, update_how)
    int flagged_items = 0;

    // -----------------------------------------------------------------------
    // Text shared by the statement functions (TavrinExtended.cpp)

    // The locals of a statement function up to its statement handle: the
    // text `sql` of `sql_size` bytes, the record's parameters all[], the
    // statement's params[] of `params`.  The function's own locals follow,
    // then write_record_params.
    void write_statement_locals(const std::string& sql_size, int params);
    // The binding of the record into all[], and params[] cleared.
    void write_record_params();
    // The statement run with params[0..n), and the return on its failure.
    void write_run_statement();
    // The end of the statement's use and the return of FUNC_SUCCESS.
    void write_end_statement();
    // The WHERE text of the key, then params[n++] = all[i]; for every key
    // column.
    int write_key_params(ITable* table);
    int key_param(IColumn* column);

    // -----------------------------------------------------------------------
    // The banner of both files (WriteBanner.cpp): the generator, that the
    // file is not to be edited, the creation date, the input, the options
    // and the table.
    void write_extended_banner(ITable* table);
    Provenance provenance;
    // The query file's name in the banner instead of the table; empty for
    // a table.
    std::string banner_queries;
    // The runtime's files: their banner names no table.
    bool banner_runtime = false;

    // -----------------------------------------------------------------------
    // <table>.h: the guard, the runtime's header and the check of its
    // version, the record and the cursor (WriteHeader.cpp); the prototypes
    // come between its opening and its closing.
    int write_header_opening(ITable* table);
    void write_header_start();
    int write_record(ITable* table);
    void write_ownership();
    int write_record_member(IColumn* column);
    int write_held_member(IColumn* column, Holding held);
    void write_cursor(ITable* table);
    void write_header_closing();

    // <table>.c: the includes (the helpers every source calls are the
    // runtime's), then the helpers of the table's record
    // (WriteHelpers.cpp); the definitions follow.
    int write_source_opening(ITable* table);
    void write_source_start(const std::string& name);
    int write_record_helpers(ITable* table);
    // The names of the row helpers of one record (write_row_helpers).
    struct RowHelpers {
        std::string buffers;  // ResultRow
        std::string bind;     // bind_result_row
        std::string finish;   // finish_result_row
        std::string record;   // ST_UserInfo
    };
    int write_row_helpers(ITable* table, const RowHelpers& row);
    int record_param_bind(IColumn* column);
    // The letters of a record's columns for the runtime's check of a read's
    // result (result_moved): 'n' a number member, 'b' bits, 'v' any other
    // value.
    std::string result_shape(ITable* table);
    void write_moved_check(const char* indent, const std::string& shape_name, const char* then);
    int shape_item(IColumn* column);
    std::string shape;
    // The C literal of the table's name, which the check's failures name.
    std::string read_name;
    int result_bind_item(IColumn* column);
    int truncation_check(IColumn* column);
    int room_item(IColumn* column);
    int whole_rooms = 0;  // the items room_item wrote
    int whole_item(IColumn* column);
    int whole_forget_item(IColumn* column);
    int finish_result_item(IColumn* column);

    // insert_<T> (WriteInsert.cpp)
    void describe_insert();
    void write_insert_contract(ITable* table, const Function& function);
    int write_insert_body(ITable* table, const Function& function);
    int insert_item(IColumn* column);
    // Shared with upsert_<T>: "Insert Into <table> (" ... ") Values (?, ?"
    int write_insert_values(ITable* table);
    // The key the server gave the row into `record` ("par->", "stored."),
    // each line after `indent`; shared with upsert_<T>
    void write_new_key(const char* indent, const char* record);

    // update_<T>_ByKey (WriteUpdate.cpp)
    void describe_update();
    void write_update_contract(ITable* table, const Function& function);
    int write_update_body(ITable* table, const Function& function);
    int set_item(IColumn* column);
    // Shared with update_<T>_Fields: the locals, "Update <table> Set ", and
    // after the SET items the key, the run and the result
    void write_update_locals(ITable* table);
    void write_update_opening(ITable* table);
    int write_update_closing(ITable* table);

    // select_<T>_ByKey and delete_<T>_ByKey (WriteSelectDelete.cpp)
    void describe_select_and_delete();
    void write_select_contract(ITable* table, const Function& function);
    int write_select_body(ITable* table, const Function& function);
    void write_delete_contract(ITable* table, const Function& function);
    int write_delete_body(ITable* table, const Function& function);

    // insert_<T>_Many, update_<T>_ByKeys, select_<T>_ByKeys (WriteBatch.cpp),
    // with the helpers of the table's record, after the record helpers (the
    // runtime has those of every table)
    void describe_batches();
    int write_batch_record_helpers(ITable* table);
    void write_field_list(const char* name, const std::vector<int>& fields);
    int write_how_function(ITable* table, const char* name, int (TavrinExtended::*item)(IColumn*));
    int insert_how_item(IColumn* column);
    int update_how_item(IColumn* column);
    void write_how(IColumn* column, const char* flagged);
    void write_insert_many_contract(ITable* table, const Function& function);
    int write_insert_many_body(ITable* table, const Function& function);
    void write_batch_unknown_contract();
    void write_update_by_keys_contract(ITable* table, const Function& function);
    int write_update_by_keys_body(ITable* table, const Function& function);
    void write_select_by_keys_contract(ITable* table, const Function& function);
    int write_select_by_keys_body(ITable* table, const Function& function);
    // rows[i].Id = (unsigned int)key; and its flag cleared
    void write_key_given(const char* indent, const char* value);
    // rows[i].Id = 0; and its flag as the caller gave it
    void write_key_taken_back(const char* indent);
    // Whether the keys of one multi-row insert may follow one another
    bool keys_follow() const;

    // query_<T>, query_<T>_Stream, query_<T>_Next, query_<T>_Close
    // (WriteQuery.cpp), and open_query, the helper of the first two
    void describe_query();
    void write_query_helper();
    void write_query_contract(ITable* table, const Function& function);
    int write_query_body(ITable* table, const Function& function);
    void write_query_stream_contract(ITable* table, const Function& function);
    int write_query_stream_body(ITable* table, const Function& function);
    void write_query_next_contract(ITable* table, const Function& function);
    int write_query_next_body(ITable* table, const Function& function);
    void write_query_close_contract(ITable* table, const Function& function);
    int write_query_close_body(ITable* table, const Function& function);

    // init_<T> (WriteInit.cpp): the record every other function starts from
    void describe_init();
    void write_init_contract(ITable* table, const Function& function);
    int write_init_body(ITable* table, const Function& function);
    int init_item(IColumn* column);
    // The reread of insert_<T> and upsert_<T>: the row read by its key into
    // a copy of the record, which becomes the record only when the read did
    // not fail (WriteInsert.cpp)
    void write_reread_by_key(const char* indent);

    // free_<T> (WriteFree.cpp): only a table with columns held whole
    void describe_free();
    void write_free_contract(ITable* table, const Function& function);
    int write_free_body(ITable* table, const Function& function);
    int free_item(IColumn* column);

    // The code of a query file (WriteQueryFile.cpp): a query's records and
    // prototypes in <name>.h, its statement, bindings and functions in
    // <name>.c.
    int write_query_declarations(const Query& q);
    int write_query_definitions(const Query& q);
    void write_cursor_start(bool held);
    // Whether a result column of the query is held whole.
    bool whole_results(const Query& q);
    // The lines of `text` in a comment, each after `lead`.
    void write_comment_lines(const std::string& text, const char* lead);
    // "int GetMember(MYSQL *hMysql, DbSession *session, GetMemberParams *par,
    //               GetMemberRow *row, DbError *err)": `own` (the row, the
    // cursor, the count; empty for none) before the error record.
    std::string query_signature(const Query& q, const char* result, const std::string& function,
                                const std::string& own) const;
};

// The generator object corvenda-gen holds for --extended: the tables, and
// the query files.
class ExtendedGenerate final : public IGenerate, public IQueryGenerate, TavrinExtended {
public:
    explicit ExtendedGenerate(IHost* host, Provenance provenance = Provenance())
        : TavrinExtended(host, std::move(provenance)) {}

    int generate(ITable* table) override { return generate_files(table); }
    int generate_queries(const QueryFile& file) override { return generate_query_files(file); }
    int generate_runtime() override { return generate_runtime_files(); }
};

}  // namespace tavrin
