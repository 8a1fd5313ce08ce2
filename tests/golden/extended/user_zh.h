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

#ifdef __cplusplus
extern "C" {
#endif

/* Declared alike by every generated header */
#ifndef CORVENDA_RESULT_CODES
#define CORVENDA_RESULT_CODES

/* 函数执行成功 */
#define FUNC_SUCCESS 0

/* 函数执行失败 */
#define FUNC_FAIL -1

/* 没有查询结果 */
#define NOT_FOUND 100

/* 查询返回最大记录数 */
#define PAGE_SIZE 30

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

/* Record of Users */
/* <Member>IsNull follows the member of every column that may be NULL or
 * that the server fills in.  Read, it is 1 exactly when the column is NULL.
 * Written, 1 leaves the column to the server's default (or its next
 * auto-increment key) where it has one, and makes it NULL otherwise. */
typedef struct {
    /* Key */
    int Id;
    /*  */
    char Name[21];
}ST_UserZh;

/* A paged query of user_zh, open from query_UserZh to query_UserZh_Close */
typedef struct {
    MYSQL_STMT *stmt;
} CUR_UserZh;

/* Inserts the record as a new row.  A flagged column is left to the server
 * when it has a default or is auto-increment, and is NULL otherwise; the
 * auto-increment key of the new row comes back in the record. */
int insert_UserZh(MYSQL *hMysql, ST_UserZh *par, DbError *err);

/* Sets every non-key column of the row with the record's key: a flagged
 * column to NULL when it may be NULL, else to its default.  NOT_FOUND when
 * no row has the key. */
int update_UserZh_ByKey(MYSQL *hMysql, ST_UserZh *par, DbError *err);

/* Reads the row with the record's key into the record; NOT_FOUND when
 * there is none. */
int select_UserZh_ByKey(MYSQL *hMysql, ST_UserZh *par, DbError *err);

/* Deletes the row with the record's key; NOT_FOUND when there is none. */
int delete_UserZh_ByKey(MYSQL *hMysql, ST_UserZh *par, DbError *err);

/* Opens a query of every column of user_zh: "Select <columns> From user_zh "
 * followed by `tail` (NULL, or for example "Where age > ? Order By id"),
 * whose param_count markers are bound to `params`.  Values go only into
 * the parameters, never into the text.  query_UserZh_Close ends it, also
 * after a failure. */
int query_UserZh(MYSQL *hMysql, CUR_UserZh *cursor, const char *tail, MYSQL_BIND *params,
                 unsigned int param_count, DbError *err);

/* The next page of an open query: up to PAGE_SIZE records into result[],
 * which must hold PAGE_SIZE, and their number into *rows.  NOT_FOUND when
 * no row is left.  query_UserZh reads the result once and the client keeps it
 * between calls, so that paging through N rows costs O(N); other statements
 * may run on the connection in between. */
int query_UserZh_Next(CUR_UserZh *cursor, ST_UserZh *result, unsigned int *rows, DbError *err);

/* Ends a query; closing it again does nothing. */
void query_UserZh_Close(CUR_UserZh *cursor);

#ifdef __cplusplus
}
#endif

#endif
