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
// emitters of its own for what the plug-in's form does not have.  The host
// hands it its model of the table (host/model/Model.h) as it is; the driver
// plans the record once (Plan.h: every column with its code in the extended
// form, how the record holds it, its places), and the emitters read the
// plan and the model.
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

#include "generate/Extended/Plan.h"
#include "generate/Extended/Queries.h"
#include "generate/Venbrook/TavrinCode.h"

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

    // The driver: writes <table>.h, then <table>.c from the host's model of
    // the table.  0 when both were written in full, -1 otherwise.
    int generate_files(const TableModel& table);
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

    // The names of the table's code, made once per table into plan.names.
    void make_names(const TableModel& table);
    // <verb>_<Identifier><suffix>: function_name("update", "_ByKey")
    std::string function_name(const char* verb, const char* suffix) const;

    // One parameter of a generated function: its C declaration, and whether
    // it starts a continuation line of the signature.
    struct Parameter {
        std::string declaration;  // "MYSQL *hMysql"
        bool new_line = false;
    };

    // The writers of one function's text: the comment over its prototype,
    // and its body from "{" on (0, or -1 when it failed).
    struct Function;
    using ContractWriter = void (TavrinExtended::*)(const TableModel&, const Function&);
    using BodyWriter = int (TavrinExtended::*)(const TableModel&, const Function&);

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
    void declare_functions(const TableModel& table);
    int define_functions(const TableModel& table);
    // "int query_UserInfo(MYSQL *hMysql, ..., MYSQL_BIND *params,\n
    //                     unsigned int param_count, DbError *err)"
    std::string signature_of(const Function& function) const;

    std::vector<Function> functions;

    // -----------------------------------------------------------------------
    // Lookups by the table's indexes and foreign keys (WriteLookups.cpp)

    // Collects the lookups of the table from its indexes and foreign keys
    // (after the plan); -1 with the error reported when a column of an
    // index is unknown.
    int collect_lookups(const TableModel& table);
    void describe_lookups();
    void describe_queries_by();
    // A comment of the header, its words filled into lines of at most 78
    // columns ("/* " and " * " before them, " */" after the last): for
    // contracts that hold column and function names of any length
    static std::string comment_block(const std::string& text);
    // Two functions of one name fail the table
    int check_function_names(const TableModel& table);
    void write_lookup_params(const Lookup& lookup, const char* target);
    void write_select_by_contract(const TableModel& table, const Function& function);
    void write_query_by_contract(const TableModel& table, const Function& function);
    int write_query_by_body(const TableModel& table, const Function& function);
    // count_<T>
    void describe_count();
    void write_count_contract(const TableModel& table, const Function& function);
    int write_count_body(const TableModel& table, const Function& function);
    // update_<T>_Fields
    void describe_update_fields();
    void write_update_fields_contract(const TableModel& table, const Function& function);
    int write_update_fields_body(const TableModel& table, const Function& function);
    int set_field_item(const ColumnPlan& column);
    // upsert_<T>
    void describe_upsert();
    void write_upsert_contract(const TableModel& table, const Function& function);
    int write_upsert_body(const TableModel& table, const Function& function);
    // The fetch of a row into par and the end of the statement, as
    // select_<T>_ByKey ends
    void write_fetch_into_record();

    // -----------------------------------------------------------------------
    // The plan of the record (Plan.h, Plan.cpp)

    // The plan of one column from the host's values, and the places and
    // counts of a record's columns once they are all planned.
    ColumnPlan plan_column(ColumnFacts given);
    static void count_record(RecordPlan& columns_of);
    // The plan of the table, made once by generate_files (make_names,
    // plan_statements, collect_lookups) before anything is written, and
    // every emitter's view of it, which none can change.
    TablePlan table_plan;
    const TablePlan& plan = table_plan;
    // Calls `item` for every column of `columns_of`, in order; the first
    // nonzero result ends the loop and is returned.
    int each_column(const RecordPlan& columns_of, int (TavrinExtended::*item)(const ColumnPlan&));

    // The texts of the statements and the keys of the table, from its
    // record's plan before anything is written.
    void plan_statements();
    static KeyColumn key_column(const ColumnPlan& column);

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
    int write_key_params(const TableModel& table);
    int key_param(const ColumnPlan& column);

    // -----------------------------------------------------------------------
    // The banner of both files (WriteBanner.cpp): the generator, that the
    // file is not to be edited, the creation date, the input, the options
    // and the table.
    void write_extended_banner(const TableModel& table);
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
    int write_header_opening(const TableModel& table);
    void write_header_start();
    int write_record(const TableModel& table);
    void write_ownership();
    int write_record_member(const ColumnPlan& column);
    int write_held_member(const ColumnPlan& column);
    void write_cursor(const TableModel& table);
    void write_header_closing();

    // <table>.c: the includes (the helpers every source calls are the
    // runtime's), then the helpers of the table's record
    // (WriteHelpers.cpp); the definitions follow.
    int write_source_opening(const TableModel& table);
    void write_source_start(const std::string& name);
    int write_record_helpers(const TableModel& table);
    // The names of the row helpers of one record (write_row_helpers).
    struct RowHelpers {
        std::string buffers;  // ResultRow
        std::string bind;     // bind_result_row
        std::string finish;   // finish_result_row
        std::string record;   // ST_UserInfo
    };
    int write_row_helpers(const RecordPlan& row_plan, const RowHelpers& row);
    int record_param_bind(const ColumnPlan& column);
    // The letters of a record's columns for the runtime's check of a read's
    // result (result_moved): 'n' a number member, 'b' bits, 'v' any other
    // value.
    static std::string result_shape(const RecordPlan& columns_of);
    // The check of a read of `read` (the table's record, a query's row)
    void write_moved_check(const RecordPlan& read, const char* indent, const std::string& shape_name,
                           const char* then);
    int result_bind_item(const ColumnPlan& column);
    int truncation_check(const ColumnPlan& column);
    // The test of the room of every value held whole, up to its ")"
    void write_rooms(const RecordPlan& row_plan);
    int whole_item(const ColumnPlan& column);
    int whole_forget_item(const ColumnPlan& column);
    int finish_result_item(const ColumnPlan& column);

    // insert_<T> (WriteInsert.cpp)
    void describe_insert();
    void write_insert_contract(const TableModel& table, const Function& function);
    int write_insert_body(const TableModel& table, const Function& function);
    int insert_item(const ColumnPlan& column);
    // Shared with upsert_<T>: "Insert Into <table> (" ... ") Values (?, ?"
    int write_insert_values(const TableModel& table);
    // The key the server gave the row into `record` ("par->", "stored."),
    // each line after `indent`; shared with upsert_<T>
    void write_new_key(const char* indent, const char* record);

    // update_<T>_ByKey (WriteUpdate.cpp)
    void describe_update();
    void write_update_contract(const TableModel& table, const Function& function);
    int write_update_body(const TableModel& table, const Function& function);
    int set_item(const ColumnPlan& column);
    // Shared with update_<T>_Fields: the locals, "Update <table> Set ", and
    // after the SET items the key, the run and the result
    void write_update_locals(const TableModel& table);
    void write_update_opening(const TableModel& table);
    int write_update_closing(const TableModel& table);

    // select_<T>_ByKey and delete_<T>_ByKey (WriteSelectDelete.cpp)
    void describe_select_and_delete();
    void write_select_contract(const TableModel& table, const Function& function);
    int write_select_body(const TableModel& table, const Function& function);
    void write_delete_contract(const TableModel& table, const Function& function);
    int write_delete_body(const TableModel& table, const Function& function);

    // insert_<T>_Many, update_<T>_ByKeys, select_<T>_ByKeys (WriteBatch.cpp),
    // with the helpers of the table's record, after the record helpers (the
    // runtime has those of every table)
    void describe_batches();
    int write_batch_record_helpers(const TableModel& table);
    void write_field_list(const char* name, const std::vector<int>& fields);
    // The how-function `name` of the columns `chosen` (inserted, set)
    int write_how_function(const char* name, bool ColumnPlan::*chosen, int (TavrinExtended::*item)(const ColumnPlan&));
    int insert_how_item(const ColumnPlan& column);
    int update_how_item(const ColumnPlan& column);
    void write_how(int index, const ColumnPlan& column, const char* flagged);
    void write_insert_many_contract(const TableModel& table, const Function& function);
    int write_insert_many_body(const TableModel& table, const Function& function);
    void write_batch_unknown_contract();
    void write_update_by_keys_contract(const TableModel& table, const Function& function);
    int write_update_by_keys_body(const TableModel& table, const Function& function);
    void write_select_by_keys_contract(const TableModel& table, const Function& function);
    int write_select_by_keys_body(const TableModel& table, const Function& function);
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
    void write_query_contract(const TableModel& table, const Function& function);
    int write_query_body(const TableModel& table, const Function& function);
    void write_query_stream_contract(const TableModel& table, const Function& function);
    int write_query_stream_body(const TableModel& table, const Function& function);
    void write_query_next_contract(const TableModel& table, const Function& function);
    int write_query_next_body(const TableModel& table, const Function& function);
    void write_query_close_contract(const TableModel& table, const Function& function);
    int write_query_close_body(const TableModel& table, const Function& function);

    // init_<T> (WriteInit.cpp): the record every other function starts from
    void describe_init();
    void write_init_contract(const TableModel& table, const Function& function);
    int write_init_body(const TableModel& table, const Function& function);
    int init_item(const ColumnPlan& column);
    // The reread of insert_<T> and upsert_<T>: the row read by its key into
    // a copy of the record, which becomes the record only when the read did
    // not fail (WriteInsert.cpp)
    void write_reread_by_key(const char* indent);

    // free_<T> (WriteFree.cpp): only a table with columns held whole
    void describe_free();
    void write_free_contract(const TableModel& table, const Function& function);
    int write_free_body(const TableModel& table, const Function& function);
    int free_item(const ColumnPlan& column);

    // The code of a query file (WriteQueryFile.cpp): a query's records and
    // prototypes in <name>.h, its statement, bindings and functions in
    // <name>.c.  The plans of a query's records are made once per query.
    QueryPlan plan_query(const Query& q);
    int write_query_declarations(const Query& q, const QueryPlan& query_plan);
    int write_query_definitions(const Query& q, const QueryPlan& query_plan);
    void write_cursor_start(bool held);
    // The lines of `text` in a comment, each after `lead`.
    void write_comment_lines(const std::string& text, const char* lead);
    // "int GetMember(MYSQL *hMysql, DbSession *session, GetMemberParams *par,
    //               GetMemberRow *row, DbError *err)": `own` (the row, the
    // cursor, the count; empty for none) before the error record.
    std::string query_signature(const Query& q, const char* result, const std::string& function,
                                const std::string& own) const;
};

// The generator object corvenda-gen holds for --extended, one per worker,
// owned by its holder: the tables, from the host's model, the query files
// and the runtime.
class ExtendedGenerate final : TavrinExtended {
public:
    explicit ExtendedGenerate(IHost* host, Provenance provenance = Provenance())
        : TavrinExtended(host, std::move(provenance)) {}

    int generate(const TableModel& table) { return generate_files(table); }
    int generate_queries(const QueryFile& file) { return generate_query_files(file); }
    int generate_runtime() { return generate_runtime_files(); }
};

}  // namespace tavrin
