// The driver of the extended form, what the column flags mean, the header
// <table>.h, and the fixed helpers at the top of <table>.c.  The functions
// of <table>.c are written by the emitters in Write*.cpp beside this file.
#include "TavrinExtended.h"

#include "../Escape.h"

namespace tavrin {

namespace {

// The table name stands in `#include "<name>.h"`, where no escape exists.
bool is_includable(const std::string& name) {
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || ch == '"' || ch == '\'' || ch == '\\') return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The driver

int TavrinExtended::generate_files(ITable* table) {
    compute_name_width(table);
    const std::string name = table->name();
    if (!is_includable(name)) {
        host->report_error("Table name cannot be included", name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    listed = inserted = set_columns = keys = texts = 0;
    insert_text_size = update_text_size = 0;
    select_text.clear();
    where_text.clear();
    if (walk(table, &TavrinExtended::count_column) != 0) return -1;
    if (listed == 0) {
        host->report_error("No column to generate", name.c_str(), __FILE__, __LINE__);
        return -1;
    }

    if (open_output_file(table, ".h") != 0) return -1;
    write_banner(table);
    const int header = write_header(table);
    const int header_closed = close_output_file();
    if (header != 0 || header_closed != 0) return -1;

    if (open_output_file(table, ".c") != 0) return -1;
    write_banner(table);
    const int source = write_source(table);
    const int source_closed = close_output_file();
    return source == 0 && source_closed == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Column flags

bool TavrinExtended::is_flagged(IColumn* column) {
    return is_nullable(column) || has_default(column) || column->is_auto_increment();
}

bool TavrinExtended::server_fills(IColumn* column) { return has_default(column) || column->is_auto_increment(); }

std::string TavrinExtended::flag_name(IColumn* column) { return member_name(column->name()) + "IsNull"; }

bool TavrinExtended::is_inserted(IColumn* column) { return !column->is_generated() && !is_left_out(column); }

bool TavrinExtended::is_set_column(IColumn* column) { return !is_key_column(column) && !is_left_out(column); }

// The statement texts built at run time are sized for their longest form:
// every piece of every column present, at its longest.
int TavrinExtended::count_column(IColumn* column) {
    if (is_left_out(column)) return 0;
    const std::string name = sql_identifier(column->name());
    const int length = static_cast<int>(name.size());
    select_text += "    \"" + c_literal((listed == 0 ? " " : ", ") + name) + "\"\n";
    ++listed;
    if (string_buffer_size(column) > 0) ++texts;
    if (is_key_column(column)) {
        where_text += (keys == 0 ? " Where " : " And ") + name + " = ?";
        ++keys;
    }
    if (is_inserted(column)) {
        ++inserted;
        insert_text_size += 2 + length + 3;  // ", name" and ", ?"
    }
    if (is_set_column(column)) {
        ++set_columns;
        update_text_size += 2 + length + 10;  // ", name = DEFAULT"
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The header
//
// #ifndef CORVENDA_UserInfo_H
// #define CORVENDA_UserInfo_H
//
// #include "mysql.h"
// ...
// int insert_UserInfo(MYSQL *hMysql, ST_UserInfo *par, DbError *err);
// ...
// #endif

int TavrinExtended::write_header(ITable* table) {
    const std::string identifier = member_name(table->name());
    format("#ifndef CORVENDA_%s_H\n#define CORVENDA_%s_H\n\n", identifier.c_str(), identifier.c_str());
    write_lines(R"c(
#include "mysql.h"

#ifdef __cplusplus
extern "C" {
#endif

)c");
    write_shared_declarations();
    if (write_record(table) != 0) return -1;
    format(R"c(/* A paged query of %s, open from query_%s to query_%s_Close */
typedef struct {
    MYSQL_STMT *stmt;
} CUR_%s;

)c",
           comment_text(table->name()).c_str(), identifier.c_str(), identifier.c_str(), identifier.c_str());
    write_prototypes(table);
    write_lines(R"c(
#ifdef __cplusplus
}
#endif

#endif
)c");
    return 0;
}

// What every header declares alike, written once per program whatever the
// number of headers included.
void TavrinExtended::write_shared_declarations() {
    write_lines(R"c(
/* Declared alike by every generated header */
#ifndef CORVENDA_RESULT_CODES
#define CORVENDA_RESULT_CODES

)c");
    write_result_codes();
    write_lines(R"c(
/* What went wrong when a function returned FUNC_FAIL: the error number,
 * SQLSTATE and message of the server or the client library (mysql_errno,
 * mysql_sqlstate, mysql_error), taken before the statement is closed.  A
 * failure the generated code finds itself has the number 0, an SQLSTATE
 * and a message.  FUNC_SUCCESS and NOT_FOUND leave 0, "00000" and "".
 * Every function takes a pointer to one as its last argument; NULL when the
 * caller does not want it.  Nothing is ever printed. */
typedef struct {
    unsigned int number;
    char sqlstate[6];
    char message[512];
} DbError;

#endif

)c");
}

// /* Record of User information */
// /* <Member>IsNull: 1 when the column is NULL ... */
// typedef struct {
//     /* Identifier */
//     unsigned int Id;
//     char IdIsNull;
// }ST_UserInfo;
int TavrinExtended::write_record(ITable* table) {
    format("/* Record of %s */\n", comment_text(table->comment()).c_str());
    write_lines(R"c(
/* <Member>IsNull follows the member of every column that may be NULL or
 * that the server fills in.  Read, it is 1 exactly when the column is NULL.
 * Written, 1 leaves the column to the server's default (or its next
 * auto-increment key) where it has one, and makes it NULL otherwise. */
typedef struct {
)c");
    members.clear();
    if (walk(table, &TavrinExtended::write_record_member) != 0) return -1;
    format("}ST_%s;\n\n", member_name(table->name()).c_str());
    return 0;
}

int TavrinExtended::write_record_member(IColumn* column) {
    if (write_struct_member(column) != 0) return -1;
    if (is_left_out(column) || !is_flagged(column)) return 0;
    const std::string flag = flag_name(column);
    if (!members.insert(flag).second) {
        host->report_error("Duplicate member name", column->name().c_str(), __FILE__, __LINE__);
        return -1;
    }
    format("    char %s;\n", flag.c_str());
    return 0;
}

// /* Inserts the record ... */
// int insert_UserInfo(MYSQL *hMysql, ST_UserInfo *par, DbError *err);
void TavrinExtended::write_prototypes(ITable* table) {
    const std::string identifier = member_name(table->name());
    const char* t = identifier.c_str();
    format(R"c(/* Inserts the record as a new row.  A flagged column is left to the server
 * when it has a default or is auto-increment, and is NULL otherwise; the
 * auto-increment key of the new row comes back in the record. */
int insert_%s(MYSQL *hMysql, ST_%s *par, DbError *err);

)c",
           t, t);
    if (keys != 0 && set_columns != 0) {
        format(R"c(/* Sets every non-key column of the row with the record's key: a flagged
 * column to NULL when it may be NULL, else to its default.  NOT_FOUND when
 * no row has the key. */
int update_%s_ByKey(MYSQL *hMysql, ST_%s *par, DbError *err);

)c",
               t, t);
    }
    if (keys != 0) {
        format(R"c(/* Reads the row with the record's key into the record; NOT_FOUND when
 * there is none. */
int select_%s_ByKey(MYSQL *hMysql, ST_%s *par, DbError *err);

/* Deletes the row with the record's key; NOT_FOUND when there is none. */
int delete_%s_ByKey(MYSQL *hMysql, ST_%s *par, DbError *err);

)c",
               t, t, t, t);
    }
    format(R"c(/* Opens a query of every column of %s: "Select <columns> From %s "
 * followed by `tail` (NULL, or for example "Where age > ? Order By id"),
 * whose param_count markers are bound to `params`.  Values go only into
 * the parameters, never into the text.  query_%s_Close ends it, also
 * after a failure. */
int query_%s(MYSQL *hMysql, CUR_%s *cursor, const char *tail, MYSQL_BIND *params,
%sunsigned int param_count, DbError *err);

/* The next page of an open query: up to PAGE_SIZE records into result[],
 * which must hold PAGE_SIZE, and their number into *rows.  NOT_FOUND when
 * no row is left.  query_%s reads the result once and the client keeps it
 * between calls, so that paging through N rows costs O(N); other statements
 * may run on the connection in between. */
int query_%s_Next(CUR_%s *cursor, ST_%s *result, unsigned int *rows, DbError *err);

/* Ends a query; closing it again does nothing. */
void query_%s_Close(CUR_%s *cursor);

)c",
           comment_text(table->name()).c_str(), comment_text(sql_identifier(table->name())).c_str(), t, t, t,
           std::string(identifier.size() + 11, ' ').c_str(), t, t, t, t, t, t);
}

// ---------------------------------------------------------------------------
// The source

int TavrinExtended::write_source(ITable* table) {
    write_lines(R"c(
#include "stdio.h"
#include "stdlib.h"
#include "string.h"
)c");
    format("#include \"%s.h\"\n\n", table->name().c_str());
    write_my_bool_guard();
    write_helpers();
    if (write_record_helpers(table) != 0 || write_insert_function(table) != 0 ||
        write_update_function(table) != 0 || write_select_function(table) != 0 ||
        write_delete_function(table) != 0 || write_query_functions(table) != 0)
        return -1;
    return 0;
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

/* A failure of a statement, kept; the statement stays open */
static int statement_error(MYSQL_STMT *stmt, DbError *err)
{
    return keep_error(err, FUNC_FAIL, mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt), mysql_stmt_error(stmt));
}

/* A failure of a statement, kept; then the statement is closed */
static int close_failed(MYSQL_STMT *stmt, DbError *err)
{
    statement_error(stmt, err);
    mysql_stmt_close(stmt);
    return FUNC_FAIL;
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

/* Appends item number n of a list: ", " before every item but the first */
static void sql_item(char *sql, size_t size, size_t *used, unsigned int n, const char *item)
{
    if (n != 0) sql_put(sql, size, used, ", ");
    sql_put(sql, size, used, item);
}

/* Prepares and executes sql with its n parameters.  The statement, or NULL
 * after a failure, which is kept in err. */
static MYSQL_STMT *run_statement(MYSQL *hMysql, const char *sql, size_t length, MYSQL_BIND *params,
                                 unsigned int n, DbError *err)
{
    MYSQL_STMT *stmt = mysql_stmt_init(hMysql);
    if (stmt == NULL) {
        keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
        return NULL;
    }
    if (mysql_stmt_prepare(stmt, sql, (unsigned long)length) != 0) {
        close_failed(stmt, err);
        return NULL;
    }
    if (mysql_stmt_param_count(stmt) != n) {
        keep_error(err, FUNC_FAIL, 0, "07001", "The statement has another number of parameter markers");
        mysql_stmt_close(stmt);
        return NULL;
    }
    if ((n != 0 && mysql_stmt_bind_param(stmt, params) != 0) || mysql_stmt_execute(stmt) != 0) {
        close_failed(stmt, err);
        return NULL;
    }
    return stmt;
}

)c");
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
    const std::string identifier = member_name(table->name());
    const char* t = identifier.c_str();
    format("/* Every column of %s */\n", comment_text(table->name()).c_str());
    write("static const char select_text[] = \"Select\"\n");
    write(select_text);
    format("    \" From %s\";\n\n", sql_name_literal(table->name()).c_str());
    format(R"c(/* Binds every member of the record par as a statement parameter */
static void bind_record(MYSQL_BIND *all, ST_%s *par)
{
    memset(all, 0, sizeof(MYSQL_BIND) * %d);
)c",
           t, listed);
    item_count = 0;
    if (walk(table, &TavrinExtended::record_param_bind) != 0) return -1;
    format(R"c(}

/* Binds the result buffers of one row to the record par */
static void bind_result_row(MYSQL_BIND *result, my_bool *is_null, unsigned long *length,
                            ST_%s *par)
{
    memset(result, 0, sizeof(MYSQL_BIND) * %d);
)c",
           t, listed);
    item_count = 0;
    if (walk(table, &TavrinCode::select_result_bind) != 0) return -1;
    format(R"c(}

/* After a fetch: texts terminated, members of NULL columns cleared, flags set */
static void finish_result_row(ST_%s *par, const my_bool *is_null)
{
)c",
           t);
    item_count = 0;
    if (walk(table, &TavrinExtended::finish_result_item) != 0) return -1;
    write("}\n\n");
    return 0;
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
