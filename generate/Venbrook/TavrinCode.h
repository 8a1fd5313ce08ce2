// The MySQL C generator: the driver that writes one C file per table, the
// column type mapping, and one emitter per section of the file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_set>

#include "../TavrinBase.h"

namespace tavrin {

// Whether a bind block describes a statement parameter (the record supplies
// the value) or a result column (the record receives it).  A bounded
// parameter measures its text with the generated text_length(), which never
// reads past the member's array.
enum class BindRole { parameter, result, bounded_parameter };

// How the paged query turns the text of a result field into a member.
enum class Conversion { none, to_int, to_unsigned_int, to_long_long, to_unsigned_long_long, to_double, copy_text };

class TavrinCode : public TavrinBase {
public:
    explicit TavrinCode(IHost* host) : TavrinBase(host) {}

    // The driver: writes the whole file of `table`.  0 when it was written in
    // full, -1 otherwise.
    int generate_file(ITable* table);

    // Column type mapping.
    bool is_unsupported_type(IColumn* column);
    int string_buffer_size(IColumn* column);
    std::string c_type_name(IColumn* column);
    // The MYSQL_BIND buffer type of the column's member ("MYSQL_TYPE_LONG"),
    // and whether its binding says is_unsigned.
    const char* bind_buffer_type(IColumn* column);
    bool binds_unsigned(IColumn* column);
    Conversion query_conversion(IColumn* column);

    // File preamble: banner, generated-from and usage comments, includes and
    // result-code macros.
    void write_banner(ITable* table);
    // When the file is made: SOURCE_DATE_EPOCH (as UTC) when it holds a
    // time, else the local time now.
    static std::tm creation_time();
    // The line of the banner that holds the creation date, " * Creation
    // Date:2026-12-31 08:00:00" and its line end.  A file whose text differs
    // from the last run's in this line alone is left as it was.
    void write_creation_date(const std::tm& when);
    void write_prologue();
    // Parts of the prologue: the typedef of my_bool for MySQL 8, and the
    // result-code macros with their comments in the host's language.
    void write_my_bool_guard();
    void write_result_codes();

    // Record structure ST_<T>.
    int write_struct(ITable* table);
    int write_struct_member(IColumn* column);
    // Whether a member of a column without a comment gets "/*  */" over it:
    // the plug-in's record does, the extended form's does not.
    bool empty_member_comments = true;

    // The MYSQL_BIND assignments of one column into element `index` of
    // `array`, reaching the record member through `prefix`.
    int write_bind(IColumn* column, const char* array, const char* prefix, int index, int indent,
                   BindRole role);
    // Its first line: "/* <comment, or the name> <type name> */".
    void write_bind_comment(IColumn* column, int indent);

    // insert_<T>
    int write_insert(ITable* table);
    int insert_column_list(IColumn* column);
    int insert_param_bind(IColumn* column);

    // update_<T>_ByKey
    int write_update(ITable* table);
    int count_update_columns(IColumn* column);
    int update_set_item(IColumn* column);
    int update_set_bind(IColumn* column);

    // select_<T>_ByKey
    int write_select(ITable* table);
    int select_column_list(IColumn* column);
    int select_result_bind(IColumn* column);
    int select_result_terminate(IColumn* column);

    // query_<T>
    int write_query(ITable* table);
    int query_row_assign(IColumn* column);

    // Text shared by the prepared-statement functions: statement handle and
    // preparation ("INSERT", "UPDATE", "SELECT"), parameter binding, and the
    // execution with its one-row check and the close (insert and update).
    void write_prepare(const char* statement);
    void write_bind_param_call();
    void write_execute_one_row(const char* statement);
    // One item of a column list inside the statement text: its comment line,
    // then "  name" for the first item and ", name" for every later one.
    void write_column_list_item(IColumn* column);
    // The key columns of the update and the select: one item of the WHERE
    // clause, and one parameter bind block after the item_count others.
    int key_where_item(IColumn* column);
    int key_param_bind(IColumn* column);

    // A column walk with a visitor of this object (of this class or of one
    // built on it); -1 (and the report "for_column fail") when the walk
    // fails.
    template <class Object>
    int walk(ITable* table, int (Object::*visitor)(IColumn*)) {
        return walk(table, ColumnVisitor(static_cast<Object*>(this), visitor));
    }
    int walk(ITable* table, const ColumnVisitor& visitor);

    // The heading of a function: the table's comment, or its name when the
    // comment is empty, made safe for a C comment.
    std::string heading_text(ITable* table);

    // A key column: is_key, is_generated or is_auto_increment.
    bool is_key_column(IColumn* column);
    // A column the statements leave out: an unsupported type, or a name with
    // a byte of 0x80 or above (the record has no member for it).
    bool is_left_out(IColumn* column);

    std::int32_t item_count = 0;
    std::int32_t key_count = 0;
    // The member identifiers of the record written so far.
    std::unordered_set<std::string> members;
};

}  // namespace tavrin
