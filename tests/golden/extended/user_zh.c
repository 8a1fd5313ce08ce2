/********************************************************************
 * 由corvenda-gen 0.1.0生成, 请勿手工修改本文件:
 * corvenda-gen会重新生成它, 手工修改的内容将会丢失.
 * Creation Date:2027-01-01 00:00:00
 * 输入: localhost上的数据库shop
 * 选项: --extended --charset latin1 --skip-unsupported
 * 表: user_zh - Users.
********************************************************************/

#include "stdio.h"
#include "stdlib.h"
#include "string.h"
#include "user_zh.h"

/* MySQL 8.0.1 and later declare the flags of MYSQL_BIND as bool */
#if !defined(LIBMARIADB) && !defined(MARIADB_BASE_VERSION) && MYSQL_VERSION_ID >= 80001
typedef bool my_bool;
#endif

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

/* Prepares sql and binds its n parameters.  The statement, or NULL after a
 * failure, which is kept in err. */
static MYSQL_STMT *prepare_statement(MYSQL *hMysql, const char *sql, size_t length, MYSQL_BIND *params,
                                     unsigned int n, DbError *err)
{
    MYSQL_STMT *stmt;

    stmt = mysql_stmt_init(hMysql);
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
    if (n != 0 && mysql_stmt_bind_param(stmt, params) != 0) {
        close_failed(stmt, err);
        return NULL;
    }
    return stmt;
}

/* Prepares and executes sql with its n parameters.  The statement, or NULL
 * after a failure, which is kept in err. */
static MYSQL_STMT *run_statement(MYSQL *hMysql, const char *sql, size_t length, MYSQL_BIND *params,
                                 unsigned int n, DbError *err)
{
    MYSQL_STMT *stmt = prepare_statement(hMysql, sql, length, params, n, err);
    if (stmt != NULL && mysql_stmt_execute(stmt) != 0) {
        close_failed(stmt, err);
        return NULL;
    }
    return stmt;
}

/* The length of a text member, never reading past its array */
static unsigned long text_length(const char *text, size_t size)
{
    const char *end = (const char *)memchr(text, '\0', size);
    return (unsigned long)(end != NULL ? (size_t)(end - text) : size);
}

/* The rows an update found, changed or not */
static my_ulonglong matched_rows(MYSQL *hMysql, MYSQL_STMT *stmt)
{
    const char *info = mysql_info(hMysql);
    unsigned long matched = 0;
    if (info != NULL && sscanf(info, "Rows matched: %lu", &matched) == 1) return matched;
    return mysql_stmt_affected_rows(stmt);
}

/* A value read that does not fit its member (a column altered since the
 * code was generated, a length given by hand) fails the read: no value is
 * ever cut */
static int truncated(DbError *err, const char *column)
{
    if (err != NULL) {
        keep_error(err, FUNC_FAIL, 0, "01004", "");
        snprintf(err->message, sizeof(err->message), "The value of column %s does not fit its member", column);
    }
    return FUNC_FAIL;
}

/* Every column of user_zh */
static const char select_text[] = "Select"
    " id"
    ", name"
    " From user_zh";

/* Binds every member of the record par as a statement parameter */
static void bind_record(MYSQL_BIND *all, ST_UserZh *par)
{
    memset(all, 0, sizeof(MYSQL_BIND) * 2);
    /* Key int */
    all[0].buffer_type   = MYSQL_TYPE_LONG;
    all[0].buffer        = &par->Id;
    /* name varchar(20) */
    all[1].buffer_type   = MYSQL_TYPE_STRING;
    all[1].buffer        = (char *)par->Name;
    all[1].buffer_length = text_length(par->Name, sizeof(par->Name));
}

/* The buffers of one row of the result */
typedef struct {
    MYSQL_BIND bind[2];
    my_bool is_null[2];
    unsigned long length[2];
    my_bool error[2];
} ResultRow;

/* Binds the buffers of one row of the result to the record par; a value
 * held whole gets no buffer: finish_result_row reads it */
static void bind_result_row(ResultRow *row, ST_UserZh *par)
{
    unsigned int i;

    memset(row, 0, sizeof(*row));
    /* Key int */
    row->bind[0].buffer_type   = MYSQL_TYPE_LONG;
    row->bind[0].buffer        = &par->Id;
    /* name varchar(20) */
    row->bind[1].buffer_type   = MYSQL_TYPE_STRING;
    row->bind[1].buffer        = (char *)par->Name;
    row->bind[1].buffer_length = 20;
    for (i = 0; i < 2; i++) {
        row->bind[i].is_null = &row->is_null[i];
        row->bind[i].length = &row->length[i];
        row->bind[i].error = &row->error[i];
    }
}

/* After a fetch: a value that does not fit its member fails the row (01004);
 * texts terminated, members of NULL columns cleared, flags set */
static int finish_result_row(const ResultRow *row, ST_UserZh *par, DbError *err)
{
    if (row->error[0]) return truncated(err, "id");
    if (row->error[1]) return truncated(err, "name");
    if (row->is_null[0]) par->Id = 0;
    if (row->is_null[1]) par->Name[0] = '\0'; else par->Name[20] = '\0';
    return FUNC_SUCCESS;
}

/* Insert data to Users */
int insert_UserZh(MYSQL *hMysql, ST_UserZh *par, DbError *err)
{
    char sql[49];
    size_t used = 0;
    unsigned int n = 0;
    MYSQL_BIND all[2];
    MYSQL_BIND params[2];
    MYSQL_STMT *stmt;
    unsigned int i;

    bind_record(all, par);
    memset(params, 0, sizeof(params));
    sql_put(sql, sizeof(sql), &used, "Insert Into user_zh (");
    sql_item(sql, sizeof(sql), &used, n, "id");
    params[n++] = all[0];
    sql_item(sql, sizeof(sql), &used, n, "name");
    params[n++] = all[1];
    sql_put(sql, sizeof(sql), &used, ") Values (");
    for (i = 0; i < n; i++) sql_put(sql, sizeof(sql), &used, i != 0 ? ", ?" : "?");
    sql_put(sql, sizeof(sql), &used, ")");

    stmt = run_statement(hMysql, sql, used, params, n, err);
    if (stmt == NULL) return FUNC_FAIL;
    mysql_stmt_close(stmt);
    return no_error(err, FUNC_SUCCESS);
}

/* Update data of Users */
int update_UserZh_ByKey(MYSQL *hMysql, ST_UserZh *par, DbError *err)
{
    char sql[49];
    size_t used = 0;
    unsigned int n = 0;
    MYSQL_BIND all[2];
    MYSQL_BIND params[2];
    MYSQL_STMT *stmt;
    unsigned int set = 0;
    my_ulonglong matched;

    bind_record(all, par);
    memset(params, 0, sizeof(params));
    sql_put(sql, sizeof(sql), &used, "Update user_zh Set ");
    sql_item(sql, sizeof(sql), &used, set++, "name = ?");
    params[n++] = all[1];
    sql_put(sql, sizeof(sql), &used, " Where id = ?");
    params[n++] = all[0];

    stmt = run_statement(hMysql, sql, used, params, n, err);
    if (stmt == NULL) return FUNC_FAIL;
    matched = matched_rows(hMysql, stmt);
    mysql_stmt_close(stmt);
    return no_error(err, matched == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

/* Select data from Users */
int select_UserZh_ByKey(MYSQL *hMysql, ST_UserZh *par, DbError *err)
{
    char sql[sizeof(select_text) + 13];
    size_t used = 0;
    unsigned int n = 0;
    MYSQL_BIND all[2];
    MYSQL_BIND params[1];
    MYSQL_STMT *stmt;
    ResultRow fetched;
    int ret;

    bind_record(all, par);
    memset(params, 0, sizeof(params));
    sql_put(sql, sizeof(sql), &used, select_text);
    sql_put(sql, sizeof(sql), &used, " Where id = ?");
    params[n++] = all[0];

    stmt = run_statement(hMysql, sql, used, params, n, err);
    if (stmt == NULL) return FUNC_FAIL;
    bind_result_row(&fetched, par);
    if (mysql_stmt_bind_result(stmt, fetched.bind) != 0) return close_failed(stmt, err);
    ret = mysql_stmt_fetch(stmt);
    if (ret == 1) return close_failed(stmt, err);
    if (ret == MYSQL_NO_DATA) {
        mysql_stmt_close(stmt);
        return no_error(err, NOT_FOUND);
    }
    ret = finish_result_row(&fetched, par, err);
    mysql_stmt_close(stmt);
    if (ret != FUNC_SUCCESS) return ret;
    return no_error(err, FUNC_SUCCESS);
}

/* Delete data from Users */
int delete_UserZh_ByKey(MYSQL *hMysql, ST_UserZh *par, DbError *err)
{
    char sql[33];
    size_t used = 0;
    unsigned int n = 0;
    MYSQL_BIND all[2];
    MYSQL_BIND params[1];
    MYSQL_STMT *stmt;
    my_ulonglong deleted;

    bind_record(all, par);
    memset(params, 0, sizeof(params));
    sql_put(sql, sizeof(sql), &used, "Delete From user_zh");
    sql_put(sql, sizeof(sql), &used, " Where id = ?");
    params[n++] = all[0];

    stmt = run_statement(hMysql, sql, used, params, n, err);
    if (stmt == NULL) return FUNC_FAIL;
    deleted = mysql_stmt_affected_rows(stmt);
    mysql_stmt_close(stmt);
    return no_error(err, deleted == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

/* Query data from Users */
int query_UserZh(MYSQL *hMysql, CUR_UserZh *cursor, const char *tail, MYSQL_BIND *params,
                 unsigned int param_count, DbError *err)
{
    size_t size = sizeof(select_text) + 1 + (tail != NULL ? strlen(tail) : 0);
    size_t used = 0;
    char *sql = (char *)malloc(size);

    cursor->stmt = NULL;
    if (sql == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    sql_put(sql, size, &used, select_text);
    if (tail != NULL) {
        sql_put(sql, size, &used, " ");
        sql_put(sql, size, &used, tail);
    }
    cursor->stmt = run_statement(hMysql, sql, used, params, param_count, err);
    free(sql);
    if (cursor->stmt == NULL) return FUNC_FAIL;
    /* The whole result is read once; the pages are taken from it */
    if (mysql_stmt_store_result(cursor->stmt) != 0) {
        close_failed(cursor->stmt, err);
        cursor->stmt = NULL;
        return FUNC_FAIL;
    }
    return no_error(err, FUNC_SUCCESS);
}

/* The next page of a query of Users */
int query_UserZh_Next(CUR_UserZh *cursor, ST_UserZh *result, unsigned int *rows, DbError *err)
{
    ResultRow fetched;
    ST_UserZh row;
    int ret;

    *rows = 0;
    if (cursor->stmt == NULL) return keep_error(err, FUNC_FAIL, 0, "HY010", "The query is not open");
    memset(&row, 0, sizeof(row));
    bind_result_row(&fetched, &row);
    if (mysql_stmt_bind_result(cursor->stmt, fetched.bind) != 0) return statement_error(cursor->stmt, err);
    while (*rows < PAGE_SIZE) {
        ret = mysql_stmt_fetch(cursor->stmt);
        if (ret == MYSQL_NO_DATA) break;
        if (ret == 1) return statement_error(cursor->stmt, err);
        if (finish_result_row(&fetched, &row, err) != FUNC_SUCCESS) return FUNC_FAIL;
        result[(*rows)++] = row;
    }
    return no_error(err, *rows == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

/* Ends a query of Users */
void query_UserZh_Close(CUR_UserZh *cursor)
{
    if (cursor->stmt != NULL) mysql_stmt_close(cursor->stmt);
    cursor->stmt = NULL;
}
