// The opening of <table>.c: the includes, the fixed helpers every source
// has (error records, statement texts built at run time, the run of a
// statement) and those its table needs, then the select list and the
// helpers that bind and finish the table's record.  The definitions of the
// functions follow.
//
// #include "stdio.h"
// #include "stdlib.h"
// #include "string.h"
// #include "user_info.h"
// ...
// /* Fills the caller's error record, when there is one, and returns ret */
// static int keep_error(DbError *err, int ret, unsigned int number, const char *sqlstate,
// ...
// /* Every column of user_info */
// static const char select_text[] = "Select"
// ...
// static void finish_result_row(ST_UserInfo *par, const my_bool *is_null)
// {
//     if (is_null[0]) par->Id = 0;
//     par->IdIsNull = is_null[0] != 0;
// ...
#include "../Escape.h"
#include "TavrinExtended.h"

namespace tavrin {

int TavrinExtended::write_source_opening(ITable* table) {
    write_lines(R"c(
#include "stdio.h"
#include "stdlib.h"
#include "string.h"
)c");
    format("#include \"%s.h\"\n\n", table->name().c_str());
    write_my_bool_guard();
    write_helpers();
    return write_record_helpers(table);
}

// static int keep_error(DbError *err, int ret, unsigned int number, ...
// ...
void TavrinExtended::write_helpers() {
    write_lines(R"c(
/* Fills the caller's error record, when there is one, and returns ret */
static int keep_error(DbError *err, int ret, unsigned int number, const char *sqlstate,
                      const char *message)
{
    if (err != NULL) {
        err->number = number;
        snprintf(err->sqlstate, sizeof(err->sqlstate), "%s", sqlstate);
        snprintf(err->message, sizeof(err->message), "%s", message);
    }
    return ret;
}

/* FUNC_SUCCESS or NOT_FOUND: no error */
static int no_error(DbError *err, int ret)
{
    return keep_error(err, ret, 0, "00000", "");
}

/* A failure of a statement, kept; the statement stays open.  A failure
 * while its rows come is the connection's. */
static int statement_error(MYSQL_STMT *stmt, DbError *err)
{
    if (mysql_stmt_errno(stmt) == 0 && stmt->mysql != NULL)
        return keep_error(err, FUNC_FAIL, mysql_errno(stmt->mysql), mysql_sqlstate(stmt->mysql),
                          mysql_error(stmt->mysql));
    return keep_error(err, FUNC_FAIL, mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt), mysql_stmt_error(stmt));
}

/* Appends a piece to a statement text built at run time.  The buffer is
 * sized for the longest text; nothing is ever written past it. */
static void sql_put(char *sql, size_t size, size_t *used, const char *piece)
{
    size_t n = strlen(piece);
    if (n > size - 1 - *used) n = size - 1 - *used;
    memcpy(sql + *used, piece, n);
    *used += n;
    sql[*used] = '\0';
}

)c");
    // A table whose columns are all generated has no insert item, and with
    // only key columns no update.
    if (inserted != 0 || (keys != 0 && set_columns != 0)) {
        write_lines(R"c(
/* Appends item number n of a list: ", " before every item but the first */
static void sql_item(char *sql, size_t size, size_t *used, unsigned int n, const char *item)
{
    if (n != 0) sql_put(sql, size, used, ", ");
    sql_put(sql, size, used, item);
}

)c");
    }
    write_statement_helpers();
    write_batch_helpers();
    if (texts != 0) {
        write_lines(R"c(
/* The length of a text member, never reading past its array */
static unsigned long text_length(const char *text, size_t size)
{
    const char *end = (const char *)memchr(text, '\0', size);
    return (unsigned long)(end != NULL ? (size_t)(end - text) : size);
}

)c");
    }
    if (keys != 0 && set_columns != 0) {
        write_lines(R"c(
/* The rows an update found, changed or not */
static my_ulonglong matched_rows(MYSQL *hMysql, MYSQL_STMT *stmt)
{
    const char *info = mysql_info(hMysql);
    unsigned long matched = 0;
    if (info != NULL && sscanf(info, "Rows matched: %lu", &matched) == 1) return matched;
    return mysql_stmt_affected_rows(stmt);
}

)c");
    }
}

// static const char select_text[] = "Select"
//     " id"
//     ", user_name"
//     " From user_info";
//
// /* Binds every member of the record par as a statement parameter */
// static void bind_record(MYSQL_BIND *all, ST_UserInfo *par)
// ...
// /* Binds the result buffers of one row to the record par */
// static void bind_result_row(MYSQL_BIND *result, my_bool *is_null, unsigned long *length,
//                             ST_UserInfo *par)
// ...
// /* After a fetch: texts terminated, members of NULL columns cleared, flags set */
// static void finish_result_row(ST_UserInfo *par, const my_bool *is_null)
int TavrinExtended::write_record_helpers(ITable* table) {
    const char* record = names.record.c_str();
    format("/* Every column of %s */\n", comment_text(table->name()).c_str());
    write("static const char select_text[] = \"Select\"\n");
    write(select_text);
    format("    \" From %s\";\n\n", sql_name_literal(table->name()).c_str());
    format(R"c(/* Binds every member of the record par as a statement parameter */
static void bind_record(MYSQL_BIND *all, %s *par)
{
    memset(all, 0, sizeof(MYSQL_BIND) * %d);
)c",
           record, listed);
    item_count = 0;
    if (walk(table, &TavrinExtended::record_param_bind) != 0) return -1;
    format(R"c(}

/* Binds the result buffers of one row to the record par */
static void bind_result_row(MYSQL_BIND *result, my_bool *is_null, unsigned long *length,
                            %s *par)
{
    memset(result, 0, sizeof(MYSQL_BIND) * %d);
)c",
           record, listed);
    item_count = 0;
    if (walk(table, &TavrinCode::select_result_bind) != 0) return -1;
    format(R"c(}

/* After a fetch: texts terminated, members of NULL columns cleared, flags set */
static void finish_result_row(%s *par, const my_bool *is_null)
{
)c",
           record);
    item_count = 0;
    if (walk(table, &TavrinExtended::finish_result_item) != 0) return -1;
    write("}\n\n");
    write_query_helper();
    return write_batch_record_helpers(table);
}

//     /* Login name varchar(32) */
//     all[1].buffer_type   = MYSQL_TYPE_STRING;
//     ...
int TavrinExtended::record_param_bind(IColumn* column) {
    if (is_left_out(column)) return 0;
    if (write_bind(column, "all", "par->", item_count, 4, BindRole::bounded_parameter) != 0) return -1;
    ++item_count;
    return 0;
}

//     if (is_null[1]) par->Age = 0;
//     par->AgeIsNull = is_null[1] != 0;
int TavrinExtended::finish_result_item(IColumn* column) {
    if (is_left_out(column)) return 0;
    const int index = item_count;
    select_result_terminate(column);
    if (is_flagged(column)) format("    par->%s = is_null[%d] != 0;\n", flag_name(column).c_str(), index);
    return 0;
}

}  // namespace tavrin
