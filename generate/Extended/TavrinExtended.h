// The extended form of the generated code: per table a header <table>.h
// (result codes, the error record, the record with its NULL flags, the
// cursor of the paged query, the prototypes) and a source <table>.c (insert,
// update, select and delete by key, the paged query).
//
// It is a second generator built on the plug-in's TavrinCode: the same file
// placement, identifiers, type table, escaping, bind blocks and banner, with
// emitters of its own for what the plug-in's form does not have.  Its columns
// are IExtendedColumn (nullable, has a default).
#pragma once

#include <string>

#include "../../interface/IExtendedColumn.h"
#include "../../interface/IGenerate.h"
#include "../Venbrook/TavrinCode.h"

namespace tavrin {

class TavrinExtended : public TavrinCode {
public:
    explicit TavrinExtended(IHost* host) : TavrinCode(host) {}

    // The driver: writes <table>.h, then <table>.c.  0 when both were
    // written in full, -1 otherwise.  Every column the table hands out must
    // be an IExtendedColumn.
    int generate_files(ITable* table);

    // What the flags of a column say.  A flagged column has a member
    // <Member>IsNull after its own: it is nullable, has a default or is
    // auto-increment.  The server fills a column in when it has a default or
    // is auto-increment.
    bool is_nullable(IColumn* column) { return static_cast<IExtendedColumn*>(column)->is_nullable(); }
    bool has_default(IColumn* column) { return static_cast<IExtendedColumn*>(column)->has_default(); }
    bool is_flagged(IColumn* column);
    bool server_fills(IColumn* column);
    // <Member>IsNull
    std::string flag_name(IColumn* column);
    // The columns of each statement: insert leaves out generated ones, the
    // SET list key ones; both leave out what the record has no member for.
    bool is_inserted(IColumn* column);
    bool is_set_column(IColumn* column);

    // The counts and texts of one table, from one walk before anything is
    // written.
    int count_column(IColumn* column);
    int listed = 0;       // columns of the select list, members of the record
    int inserted = 0;     // insert columns
    int set_columns = 0;  // SET columns of the update
    int keys = 0;         // key columns
    int texts = 0;        // text columns among the listed ones
    // Byte lengths of the longest column pieces of the statements built at
    // run time.
    int insert_text_size = 0;
    int update_text_size = 0;
    // The select list as lines of C literals ("    \" a\"", "    \", b\""),
    // and " Where k = ? And l = ?" as SQL text.
    std::string select_text;
    std::string where_text;

    // <table>.h
    int write_header(ITable* table);
    void write_shared_declarations();
    int write_record(ITable* table);
    int write_record_member(IColumn* column);
    void write_prototypes(ITable* table);

    // <table>.c: the fixed helpers, then the helpers of the table's record.
    int write_source(ITable* table);
    void write_helpers();
    int write_record_helpers(ITable* table);
    int record_param_bind(IColumn* column);
    int finish_result_item(IColumn* column);

    // The locals of a statement function (the text `sql` of `sql_size`
    // bytes, the record's parameters all[], the statement's params[] of
    // `params`, then `more`) and the binding of the record.
    void write_locals(const std::string& sql_size, int params, const char* more);
    // The comment that stands for a by-key function the table does not get.
    void write_missing_function(ITable* table, const char* function, const char* why);

    // insert_<T>
    int write_insert_function(ITable* table);
    int insert_item(IColumn* column);
    int insert_new_key(IColumn* column);

    // update_<T>_ByKey
    int write_update_function(ITable* table);
    int set_item(IColumn* column);

    // select_<T>_ByKey and delete_<T>_ByKey
    int write_select_function(ITable* table);
    int write_delete_function(ITable* table);
    // The WHERE text of the key, then params[n++] = all[i]; for every key
    // column.
    int write_key_params(ITable* table);
    int key_param(IColumn* column);

    // query_<T>, query_<T>_Next, query_<T>_Close
    int write_query_functions(ITable* table);
};

// The generator object corvenda-gen holds for --extended.
class ExtendedGenerate final : public IGenerate, TavrinExtended {
public:
    explicit ExtendedGenerate(IHost* host) : TavrinExtended(host) {}

    int generate(ITable* table) override { return generate_files(table); }
};

}  // namespace tavrin
