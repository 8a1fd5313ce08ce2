/* The code that every file of the extended form shares: the result codes,
 * DbError, the session and its two functions, which a program calls, and
 * in the section for the generated files (CORVENDA_RUNTIME_INTERNAL) the
 * helpers their functions call.  One program links one corvenda_runtime.c,
 * whatever the number of output roots its tables come from: the runtimes of
 * one CORVENDA_RUNTIME_VERSION are alike. */
#ifndef CORVENDA_RUNTIME_H
#define CORVENDA_RUNTIME_H

#include "mysql.h"
#include "stdlib.h"

/* The version of this file's declarations, which every generated header
 * checks: a header and a runtime of different versions do not compile
 * together */
#define CORVENDA_RUNTIME_VERSION 1

#ifdef __cplusplus
extern "C" {
#endif

/* Function executed successfully */
#define FUNC_SUCCESS 0

/* Function execution failed */
#define FUNC_FAIL -1

/* Not found data */
#define NOT_FOUND 100

/* Maximum number of records returned by query */
#define PAGE_SIZE 30

/* What went wrong when a function returned FUNC_FAIL: the error number,
 * SQLSTATE and message of the server or the client library (mysql_errno,
 * mysql_sqlstate, mysql_error), taken before the statement is closed.  A
 * failure the generated code finds itself has the number 0, an SQLSTATE
 * and a message.  A read whose result no longer has the columns the code
 * was generated for (a table altered since) fails before a row is read:
 * 21S02 for another number of columns, 07006 for a number or bits that
 * come as another type.  FUNC_SUCCESS and NOT_FOUND leave 0, "00000" and "".
 * Every function takes a pointer to one as its last argument; NULL when the
 * caller does not want it.  Nothing is ever printed. */
typedef struct {
    unsigned int number;
    char sqlstate[6];
    char message[512];
} DbError;

/* The statements a session holds at most unless db_session_init is given
 * another number.  Each is a prepared statement on the server, which holds
 * at most max_prepared_stmt_count of them (16382 by default) for all its
 * connections together. */
#define DB_SESSION_STATEMENTS 64

/* Paths a session can be kept from (the member avoid), for tests and
 * measurements: the batch functions' array binding, and RETURNING (of the
 * batch functions' keys and of the row insert_<T> reads back). */
#define DB_AVOID_ARRAYS 1
#define DB_AVOID_RETURNING 2

/* A statement a session holds, found again by its text and by whether it
 * reads through a cursor on the server */
typedef struct {
    MYSQL_STMT *stmt;
    char *sql;
    unsigned long length;
    unsigned long hash;
    unsigned long used;
    int cursor;
} DbStatement;

/* The prepared statements of one connection, kept between calls: each
 * statement is prepared on its first use and executed again after.  The
 * caller owns the session, one per connection, used by one thread at a time
 * as the connection is: db_session_init before the first call, then every
 * function takes it right after the connection, db_session_free after the
 * last call.  A function given NULL instead prepares, executes and closes
 * its statement.  Given another connection, or its own connected again (a
 * new mysql_thread_id), the session first closes what it holds; a statement
 * the server has forgotten (mysql_reset_connection, mysql_change_user, a
 * reconnect, also one that gives the thread id of before) is prepared
 * again, unnoticed; a call whose statement may have reached the server
 * before the connection was lost fails, and is never sent again.  When it
 * holds its capacity, the statement used least recently is closed.  The
 * caller may set avoid (DB_AVOID_*) after db_session_init; the other
 * members are the generated code's. */
typedef struct {
    MYSQL *mysql;
    unsigned long thread_id;
    DbStatement *statements;
    unsigned int capacity;
    unsigned int count;
    unsigned long clock;
    unsigned long generation;
    MYSQL_STMT *streaming;
    unsigned int server;
    unsigned long max_packet;
    unsigned int avoid;
} DbSession;

/* An empty session that will hold at most capacity statements (0 for
 * DB_SESSION_STATEMENTS); it allocates nothing yet. */
void db_session_init(DbSession *session, unsigned int capacity);

/* Closes every statement the session holds and frees its memory, before or
 * after mysql_close of its connection.  The session is then empty, as
 * db_session_init left it, and may be used again.  Close its queries
 * first. */
void db_session_free(DbSession *session);

#ifdef CORVENDA_RUNTIME_INTERNAL
/* The helpers of the generated functions, for the generated files only.
 * Their symbols have the prefix corvenda_; the generated code calls them by
 * the names below. */

/* MySQL 8.0.1 and later declare the flags of MYSQL_BIND as bool */
#if !defined(LIBMARIADB) && !defined(MARIADB_BASE_VERSION) && MYSQL_VERSION_ID >= 80001
typedef bool my_bool;
#endif

/* Records a batch function sends in one statement at most */
#define BATCH_ROWS 1000

/* How a column of a record goes into a statement: its value, NULL or its
 * default; the numbers of array binding's indicators */
#define COLUMN_VALUE 0
#define COLUMN_NULL 1
#define COLUMN_DEFAULT 2

/* What the server can (server_facts) */
#define SERVER_KNOWN 1
#define SERVER_ARRAYS 2
#define SERVER_RETURNING 4

/* The space of one column's arrays for BATCH_ROWS records: a value or a
 * pointer, a length and an indicator each */
#define ARRAY_CELL (sizeof(void *) > 8 ? sizeof(void *) : 8)
#define ARRAY_COLUMN (BATCH_ROWS * (ARRAY_CELL + sizeof(unsigned long) + 1))

int corvenda_keep_error(DbError *err, int ret, unsigned int number, const char *sqlstate,
                        const char *message);

int corvenda_no_error(DbError *err, int ret);

int corvenda_statement_error(MYSQL_STMT *stmt, DbError *err);

void corvenda_sql_put(char *sql, size_t size, size_t *used, const char *piece);

void corvenda_sql_item(char *sql, size_t size, size_t *used, unsigned int n, const char *item);

void corvenda_end_statement(DbSession *session, MYSQL_STMT *stmt);

int corvenda_end_failed(DbSession *session, MYSQL_STMT *stmt, DbError *err);

MYSQL_STMT *corvenda_run_statement(MYSQL *hMysql, DbSession *session, const char *sql, size_t length,
                                   MYSQL_BIND *params, unsigned int n, unsigned int rows, unsigned long prefetch,
                                   DbError *err);

void corvenda_take_statement(DbSession *session, MYSQL_STMT *stmt, DbStatement *taken, unsigned long *generation);

void corvenda_give_back(DbSession *session, DbStatement *taken, unsigned long generation);

int corvenda_result_moved(DbSession *session, MYSQL_STMT *stmt, const char *shape, const char *what,
                          DbError *err);

int corvenda_server_facts(MYSQL *hMysql, DbSession *session, unsigned int *can, unsigned long *max_packet,
                          DbError *err);

int corvenda_batch_begin(MYSQL *hMysql, unsigned int count, int *held, DbError *err);

int corvenda_batch_undone(MYSQL *hMysql, int held);

void corvenda_batch_unknown(DbError *err, unsigned int first, unsigned int last);

int corvenda_arrays_begin(MYSQL *hMysql, int held, DbError *err);

int corvenda_arrays_end(MYSQL *hMysql, int held, int ok, unsigned int first, unsigned int last, DbError *err);

int corvenda_batch_end(int ret, void *memory, unsigned int *done, unsigned int in);

unsigned long corvenda_record_bytes(const MYSQL_BIND *all, const unsigned int *field, const char *how,
                                    unsigned int columns);

int corvenda_records_sendable(const MYSQL_BIND *all, const unsigned int *field, const char *how,
                              unsigned int columns, unsigned int record, DbError *err);

void corvenda_tuple_put(char *sql, size_t size, size_t *used, MYSQL_BIND *params, unsigned int *n,
                        const MYSQL_BIND *all, const unsigned int *field, const char *how, unsigned int columns);

#ifdef LIBMARIADB
void corvenda_arrays_bind(MYSQL_BIND *columns, unsigned char *area, const MYSQL_BIND *all, const unsigned int *field,
                          unsigned int count);
#endif

#ifdef LIBMARIADB
void corvenda_arrays_put(MYSQL_BIND *columns, unsigned int row, const MYSQL_BIND *all, const unsigned int *field,
                         const char *how, unsigned int count);
#endif

unsigned long corvenda_key_step(MYSQL *hMysql, const char *facts, int *zero_asks);

unsigned long corvenda_text_length(const char *text, size_t size);

my_ulonglong corvenda_matched_rows(MYSQL *hMysql, MYSQL_STMT *stmt);

int corvenda_truncated(DbError *err, const char *column);

void corvenda_bind_bytes(MYSQL_BIND *bind, unsigned char *bytes, size_t size, unsigned long length);

unsigned long long corvenda_bits_value(const unsigned char *bytes, unsigned long length);

void corvenda_bind_whole(MYSQL_BIND *bind, enum enum_field_types type, const void *value, unsigned long length);

int corvenda_whole_room(size_t *size, my_bool is_null, unsigned long length);

char *corvenda_whole_value(MYSQL_STMT *stmt, unsigned int column, my_bool is_null, unsigned long length,
                           char *block, size_t *used, int *failed);

void corvenda_release_held(void **held);

unsigned int corvenda_list_markers(unsigned int count);

/* The names the generated code calls the helpers by */
#define keep_error(...) corvenda_keep_error(__VA_ARGS__)
#define no_error(...) corvenda_no_error(__VA_ARGS__)
#define statement_error(...) corvenda_statement_error(__VA_ARGS__)
#define sql_put(...) corvenda_sql_put(__VA_ARGS__)
#define sql_item(...) corvenda_sql_item(__VA_ARGS__)
#define end_statement(...) corvenda_end_statement(__VA_ARGS__)
#define end_failed(...) corvenda_end_failed(__VA_ARGS__)
#define run_statement(...) corvenda_run_statement(__VA_ARGS__)
#define take_statement(...) corvenda_take_statement(__VA_ARGS__)
#define give_back(...) corvenda_give_back(__VA_ARGS__)
#define result_moved(...) corvenda_result_moved(__VA_ARGS__)
#define server_facts(...) corvenda_server_facts(__VA_ARGS__)
#define batch_begin(...) corvenda_batch_begin(__VA_ARGS__)
#define batch_undone(...) corvenda_batch_undone(__VA_ARGS__)
#define batch_unknown(...) corvenda_batch_unknown(__VA_ARGS__)
#define arrays_begin(...) corvenda_arrays_begin(__VA_ARGS__)
#define arrays_end(...) corvenda_arrays_end(__VA_ARGS__)
#define batch_end(...) corvenda_batch_end(__VA_ARGS__)
#define record_bytes(...) corvenda_record_bytes(__VA_ARGS__)
#define records_sendable(...) corvenda_records_sendable(__VA_ARGS__)
#define tuple_put(...) corvenda_tuple_put(__VA_ARGS__)
#define arrays_bind(...) corvenda_arrays_bind(__VA_ARGS__)
#define arrays_put(...) corvenda_arrays_put(__VA_ARGS__)
#define key_step(...) corvenda_key_step(__VA_ARGS__)
#define text_length(...) corvenda_text_length(__VA_ARGS__)
#define matched_rows(...) corvenda_matched_rows(__VA_ARGS__)
#define truncated(...) corvenda_truncated(__VA_ARGS__)
#define bind_bytes(...) corvenda_bind_bytes(__VA_ARGS__)
#define bits_value(...) corvenda_bits_value(__VA_ARGS__)
#define bind_whole(...) corvenda_bind_whole(__VA_ARGS__)
#define whole_room(...) corvenda_whole_room(__VA_ARGS__)
#define whole_value(...) corvenda_whole_value(__VA_ARGS__)
#define release_held(...) corvenda_release_held(__VA_ARGS__)
#define list_markers(...) corvenda_list_markers(__VA_ARGS__)

#endif

#ifdef __cplusplus
}
#endif

#endif
