/********************************************************************
 * 由corvenda-gen 0.1.0生成, 请勿手工修改本文件:
 * corvenda-gen会重新生成它, 手工修改的内容将会丢失.
 * Creation Date:2027-01-01 00:00:00
 * 输入: localhost上的数据库shop
 * 选项: --extended --charset latin1 --skip-unsupported
 * 表: user_zh - Users.
********************************************************************/

#ifndef CORVENDA_UserZh_H
#define CORVENDA_UserZh_H

#include "mysql.h"
#include "stdlib.h"
#include "corvenda_runtime.h"

#if !defined(CORVENDA_RUNTIME_VERSION) || CORVENDA_RUNTIME_VERSION != 1
#error "corvenda_runtime.h is not of version 1, which this header was generated for: generate the tables, the query files and the runtime with one corvenda-gen"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Record of Users */
/* A record starts from init_UserZh (or from zero bytes), before anything
 * else is done with it.
 * <Member>IsNull follows the member of every column that may be NULL or
 * that the server fills in.  Read, it is 1 exactly when the column is NULL.
 * Written, 1 leaves the column to the server's default (or its next
 * auto-increment key) where it has one, and makes it NULL otherwise; the
 * member it follows (and its length) is then not sent, whatever it holds.
 * A function on one record that returns FUNC_FAIL leaves it as it was. */
typedef struct {
    /* Key */
    int Id;
    char Name[21];
}ST_UserZh;

/* A query of user_zh, open from query_UserZh or query_UserZh_Stream
 * to query_UserZh_Close.  The members are the generated code's. */
typedef struct {
    MYSQL_STMT *stmt;
    DbSession *session;
    DbStatement taken;
    unsigned long generation;
    int streamed;
} CUR_UserZh;

/* Makes the record one to start from: every member 0 or empty, and the flag
 * <Member>IsNull of every column that may be NULL or that the server fills in
 * set to 1, so that a column the caller leaves alone goes in as NULL, as its
 * default or with a new key.  Every record starts here (or from zero bytes,
 * ST_UserZh r = {0};, whose flags are 0): the caller then sets the members it
 * gives and clears their flags. */
void init_UserZh(ST_UserZh *par);

/* Inserts the record as a new row.  A flagged column is left to the server
 * when it has a default or is auto-increment, and is NULL otherwise; the
 * auto-increment key of the new row comes back in the record. */
int insert_UserZh(MYSQL *hMysql, DbSession *session, ST_UserZh *par, DbError *err);

/* What upsert_<T> did: the server's count of affected rows */
#ifndef CORVENDA_UPSERT
#define CORVENDA_UPSERT
#define DB_UNCHANGED 0
#define DB_INSERTED 1
#define DB_UPDATED 2
#define DB_INSERTED_OR_UNCHANGED 3
#endif

/* Inserts the record as insert_UserZh does, or, when a row has the same value
 * in a unique key (the primary key), sets every other column of that row as
 * update_UserZh_ByKey does.  *outcome (when not NULL) is DB_INSERTED,
 * DB_UPDATED, or DB_UNCHANGED when the row held the record's values already.
 * On a connection opened with CLIENT_FOUND_ROWS the server counts an
 * unchanged row as one inserted: DB_INSERTED_OR_UNCHANGED.  With more than
 * one unique key the server takes the first row that has a value of any of
 * them, and a record that matches two rows updates one.  The auto-increment
 * key of the row comes back in the record on both paths. */
int upsert_UserZh(MYSQL *hMysql, DbSession *session, ST_UserZh *par, int *outcome, DbError *err);

/* Sets every non-key column of the row with the record's key: a flagged
 * column to NULL when it may be NULL, else to its default.  NOT_FOUND when
 * no row has the key. */
int update_UserZh_ByKey(MYSQL *hMysql, DbSession *session, ST_UserZh *par, DbError *err);

/* The columns update_UserZh_Fields sets: a flag member for each column it may
 * set, named as the record's member; 1 sets the column, as in
 * &(FIELDS_UserZh){ .Name = 1 }.  Each table has a type of its own, so that
 * the compiler refuses the columns of another table. */
typedef struct {
    char Name;
} FIELDS_UserZh;

/* Sets only the columns whose flag is 1 in *fields, of the row with the
 * record's key, as update_UserZh_ByKey sets them: a flagged column to NULL
 * when it may be NULL, else to its default.  NOT_FOUND when no row has the
 * key; SQLSTATE HY024 when fields is NULL or names no column. */
int update_UserZh_Fields(MYSQL *hMysql, DbSession *session, ST_UserZh *par,
                         const FIELDS_UserZh *fields, DbError *err);

/* Reads the row with the record's key into the record; NOT_FOUND when
 * there is none. */
int select_UserZh_ByKey(MYSQL *hMysql, DbSession *session, ST_UserZh *par, DbError *err);

/* Deletes the row with the record's key; NOT_FOUND when there is none. */
int delete_UserZh_ByKey(MYSQL *hMysql, DbSession *session, ST_UserZh *par, DbError *err);

/* Inserts count records, as insert_UserZh inserts one, many a statement:
 * by array binding where MariaDB Connector/C and the server have it,
 * multi-row statements within the server's max_allowed_packet elsewhere.
 * A flagged member is not read.
 * *done (NULL when not wanted) gets the number of records certainly in:
 * count after FUNC_SUCCESS; after FUNC_FAIL those of the statements before
 * the failed one (each statement goes in whole or not at all), or 0 when
 * the caller holds a transaction, which then keeps none of them (also when
 * the server ended it: a deadlock, 1213, rolls it back).
 * A connection lost when the server may have taken the failed statement's
 * records (outside a transaction; the number 2006, 2013 or 2055 kept)
 * gives SQLSTATE 08007: their outcome is unknown, and *done does not count
 * them. */
int insert_UserZh_Many(MYSQL *hMysql, DbSession *session, ST_UserZh *rows, unsigned int count,
                       unsigned int *done, DbError *err);

/* Sets the columns of each of count records, as update_UserZh_ByKey does,
 * many records a statement by array binding where MariaDB Connector/C and
 * the server have it, else one prepared statement a record.  A flagged
 * member is not read.  A record whose key has no row changes nothing and
 * is not told.  *done (NULL when not wanted) gets the number of records
 * certainly written: count after FUNC_SUCCESS; after FUNC_FAIL those before
 * the failed statement, or 0 when the caller holds a transaction, which
 * then keeps none of them (also when the server ended it: a deadlock,
 * 1213, rolls it back).
 * A connection lost when the server may have taken the failed statement's
 * records (outside a transaction; the number 2006, 2013 or 2055 kept)
 * gives SQLSTATE 08007: their outcome is unknown, and *done does not count
 * them. */
int update_UserZh_ByKeys(MYSQL *hMysql, DbSession *session, ST_UserZh *rows, unsigned int count,
                         unsigned int *done, DbError *err);

/* Reads the row of each of count records' keys into the record, as
 * select_UserZh_ByKey does; many keys a statement (an IN list of up to 1000).
 * found[i] (NULL when not wanted) gets 1 when rows[i] was found, else 0 and
 * the record stays as it was.  NOT_FOUND when a key has no row. */
int select_UserZh_ByKeys(MYSQL *hMysql, DbSession *session, ST_UserZh *rows, unsigned int count,
                         char *found, DbError *err);

/* Opens a query of every column of user_zh: "Select <columns> From user_zh "
 * followed by `tail` (NULL, or for example "Where age > ? Order By id"),
 * whose param_count markers are bound to `params`.  Values go only into
 * the parameters, never into the text.  query_UserZh_Close ends it, also
 * after a failure. */
int query_UserZh(MYSQL *hMysql, DbSession *session, CUR_UserZh *cursor, const char *tail,
                 MYSQL_BIND *params, unsigned int param_count, DbError *err);

/* Opens the same query as query_UserZh, streamed: query_UserZh_Next takes
 * the rows from the server as it goes, in the memory of one page, and the
 * connection runs no other statement until query_UserZh_Close (a function
 * given the same session fails with SQLSTATE HY010 meanwhile, any other
 * statement with "Commands out of sync").  For results too large for the
 * client's memory. */
int query_UserZh_Stream(MYSQL *hMysql, DbSession *session, CUR_UserZh *cursor, const char *tail,
                        MYSQL_BIND *params, unsigned int param_count, DbError *err);

/* The next page of an open query: up to PAGE_SIZE records into result[],
 * which must hold PAGE_SIZE, and their number into *rows.  NOT_FOUND when
 * no row is left.  After query_UserZh the pages come from the result the
 * client read once and keeps, so that paging through N rows costs O(N) and
 * other statements may run on the connection in between; after
 * query_UserZh_Stream they come from the server. */
int query_UserZh_Next(CUR_UserZh *cursor, ST_UserZh *result, unsigned int *rows, DbError *err);

/* Ends a query; closing it again does nothing. */
void query_UserZh_Close(CUR_UserZh *cursor);

/* The number of rows of user_zh into *count: "Select Count(*) From user_zh "
 * followed by `tail` (NULL, or for example "Where member_id = ?"), whose
 * param_count markers are bound to `params`. */
int count_UserZh(MYSQL *hMysql, DbSession *session, const char *tail, MYSQL_BIND *params,
                 unsigned int param_count, unsigned long long *count, DbError *err);

#ifdef __cplusplus
}
#endif

#endif
