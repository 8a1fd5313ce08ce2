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
#define CORVENDA_RUNTIME_INTERNAL /* the runtime's helpers, in corvenda_runtime.h */
#include "user_zh.h"

/* Every column of user_zh */
static const char select_text[] = "Select"
    " id"
    ", name"
    " From user_zh";
static const char select_shape[] = "nv";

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

/* Opens the query of select_text, where and tail on the cursor:
 * its result read whole into the client, or streamed.  The key_count
 * parameters of where come before the param_count of tail. */
static int open_query(MYSQL *hMysql, DbSession *session, CUR_UserZh *cursor, const char *where,
                      MYSQL_BIND *keys, unsigned int key_count, const char *tail, MYSQL_BIND *params,
                      unsigned int param_count, int streamed, DbError *err)
{
    size_t size = sizeof(select_text) + strlen(where) + 1 + (tail != NULL ? strlen(tail) : 0);
    size_t used = 0;
    char *sql = (char *)malloc(size);
    MYSQL_BIND *both = params;
    MYSQL_STMT *stmt;

    cursor->stmt = NULL;
    cursor->session = session;
    cursor->taken.stmt = NULL;
    cursor->taken.sql = NULL;
    cursor->generation = 0;
    cursor->streamed = streamed;
    if (sql == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    sql_put(sql, size, &used, select_text);
    sql_put(sql, size, &used, where);
    if (tail != NULL) {
        sql_put(sql, size, &used, " ");
        sql_put(sql, size, &used, tail);
    }
    if (key_count != 0) {
        both = (MYSQL_BIND *)malloc(sizeof(MYSQL_BIND) * (key_count + param_count));
        if (both == NULL) {
            free(sql);
            return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
        }
        memcpy(both, keys, sizeof(MYSQL_BIND) * key_count);
        if (params != NULL && param_count != 0) memcpy(both + key_count, params, sizeof(MYSQL_BIND) * param_count);
    }
    stmt = run_statement(hMysql, session, sql, used, both, key_count + param_count, 0, 0, err);
    free(sql);
    if (both != params) free(both);
    if (stmt == NULL) return FUNC_FAIL;
    /* Read whole, the pages are taken from the client's copy of the result */
    if (!streamed && mysql_stmt_store_result(stmt) != 0) return end_failed(session, stmt, err);
    if (result_moved(session, stmt, select_shape, "user_zh", err)) return FUNC_FAIL;
    take_statement(session, stmt, &cursor->taken, &cursor->generation);
    cursor->stmt = stmt;
    if (streamed && session != NULL) session->streaming = stmt;
    return no_error(err, FUNC_SUCCESS);
}

/* The columns insert_UserZh_Many gives, and their places in all[] */
static const char insert_head[] = "Insert Into user_zh ("
    "id"
    ", name"
    ") Values ";
static const unsigned int insert_field[] = {0, 1};

/* How each of them goes in for a record */
static void insert_how(const ST_UserZh *par, char *how)
{
    how[0] = COLUMN_VALUE;
    how[1] = COLUMN_VALUE;
    (void)par;
}

#ifdef LIBMARIADB
/* The statement of update_UserZh_ByKeys's arrays, and the places of its parameters in all[] */
static const char update_text[] = "Update user_zh Set "
    "name = ?"
    " Where id = ?";
static const unsigned int update_field[] = {1, 0};

/* How each of them goes in for a record */
static void update_how(const ST_UserZh *par, char *how)
{
    how[0] = COLUMN_VALUE;
    (void)par;
    how[1] = COLUMN_VALUE;
}
#endif

/* The order of records by their key */
static int key_order(const void *a, const void *b)
{
    const ST_UserZh *x = *(const ST_UserZh *const *)a;
    const ST_UserZh *y = *(const ST_UserZh *const *)b;
    return x->Id < y->Id ? -1 : x->Id > y->Id;
}

/* Starts a record of Users */
void init_UserZh(ST_UserZh *par)
{
    memset(par, 0, sizeof(*par));
}

/* Insert data to Users */
int insert_UserZh(MYSQL *hMysql, DbSession *session, ST_UserZh *par, DbError *err)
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

    stmt = run_statement(hMysql, session, sql, used, params, n, 0, 0, err);
    if (stmt == NULL) return FUNC_FAIL;
    end_statement(session, stmt);
    return no_error(err, FUNC_SUCCESS);
}

/* Insert or update data of Users */
int upsert_UserZh(MYSQL *hMysql, DbSession *session, ST_UserZh *par, int *outcome, DbError *err)
{
    char sql[117];
    size_t used = 0;
    unsigned int n = 0;
    MYSQL_BIND all[2];
    MYSQL_BIND params[3];
    MYSQL_STMT *stmt;
    unsigned int set = 0;
    unsigned int i;
    my_ulonglong affected;

    bind_record(all, par);
    memset(params, 0, sizeof(params));
    sql_put(sql, sizeof(sql), &used, "Insert Into user_zh (");
    sql_item(sql, sizeof(sql), &used, n, "id");
    params[n++] = all[0];
    sql_item(sql, sizeof(sql), &used, n, "name");
    params[n++] = all[1];
    sql_put(sql, sizeof(sql), &used, ") Values (");
    for (i = 0; i < n; i++) sql_put(sql, sizeof(sql), &used, i != 0 ? ", ?" : "?");
    sql_put(sql, sizeof(sql), &used, ") On Duplicate Key Update ");
    sql_item(sql, sizeof(sql), &used, set++, "name = ?");
    params[n++] = all[1];

    stmt = run_statement(hMysql, session, sql, used, params, n, 0, 0, err);
    if (stmt == NULL) return FUNC_FAIL;
    affected = mysql_stmt_affected_rows(stmt);
    if (outcome != NULL) {
        *outcome = affected == 1 ? DB_INSERTED : affected == 0 ? DB_UNCHANGED : DB_UPDATED;
        if (affected == 1 && (hMysql->client_flag & CLIENT_FOUND_ROWS) != 0) *outcome = DB_INSERTED_OR_UNCHANGED;
    }
    end_statement(session, stmt);
    return no_error(err, FUNC_SUCCESS);
}

/* Update data of Users */
int update_UserZh_ByKey(MYSQL *hMysql, DbSession *session, ST_UserZh *par, DbError *err)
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

    stmt = run_statement(hMysql, session, sql, used, params, n, 0, 0, err);
    if (stmt == NULL) return FUNC_FAIL;
    matched = matched_rows(hMysql, stmt);
    end_statement(session, stmt);
    return no_error(err, matched == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

/* Update chosen data of Users */
int update_UserZh_Fields(MYSQL *hMysql, DbSession *session, ST_UserZh *par,
                         const FIELDS_UserZh *fields, DbError *err)
{
    char sql[49];
    size_t used = 0;
    unsigned int n = 0;
    MYSQL_BIND all[2];
    MYSQL_BIND params[2];
    MYSQL_STMT *stmt;
    unsigned int set = 0;
    my_ulonglong matched;

    if (fields == NULL) return keep_error(err, FUNC_FAIL, 0, "HY024", "No column to set");

    bind_record(all, par);
    memset(params, 0, sizeof(params));
    sql_put(sql, sizeof(sql), &used, "Update user_zh Set ");
    if (fields->Name) {
        sql_item(sql, sizeof(sql), &used, set++, "name = ?");
        params[n++] = all[1];
    }
    if (set == 0) return keep_error(err, FUNC_FAIL, 0, "HY024", "No column to set");
    sql_put(sql, sizeof(sql), &used, " Where id = ?");
    params[n++] = all[0];

    stmt = run_statement(hMysql, session, sql, used, params, n, 0, 0, err);
    if (stmt == NULL) return FUNC_FAIL;
    matched = matched_rows(hMysql, stmt);
    end_statement(session, stmt);
    return no_error(err, matched == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

/* Select data from Users */
int select_UserZh_ByKey(MYSQL *hMysql, DbSession *session, ST_UserZh *par, DbError *err)
{
    char sql[sizeof(select_text) + 13];
    size_t used = 0;
    unsigned int n = 0;
    MYSQL_BIND all[2];
    MYSQL_BIND params[1];
    MYSQL_STMT *stmt;
    ST_UserZh stored;
    ResultRow fetched;
    int ret;

    bind_record(all, par);
    memset(params, 0, sizeof(params));
    sql_put(sql, sizeof(sql), &used, select_text);
    sql_put(sql, sizeof(sql), &used, " Where id = ?");
    params[n++] = all[0];

    stmt = run_statement(hMysql, session, sql, used, params, n, 0, 0, err);
    if (stmt == NULL) return FUNC_FAIL;
    if (result_moved(session, stmt, select_shape, "user_zh", err)) return FUNC_FAIL;
    stored = *par;  /* the bytes a row leaves alone (past a text's end) stay as they were */
    bind_result_row(&fetched, &stored);
    if (mysql_stmt_bind_result(stmt, fetched.bind) != 0) return end_failed(session, stmt, err);
    ret = mysql_stmt_fetch(stmt);
    if (ret == 1) return end_failed(session, stmt, err);
    if (ret == MYSQL_NO_DATA) {
        end_statement(session, stmt);
        return no_error(err, NOT_FOUND);
    }
    ret = finish_result_row(&fetched, &stored, err);
    end_statement(session, stmt);
    if (ret != FUNC_SUCCESS) return ret;
    *par = stored;
    return no_error(err, FUNC_SUCCESS);
}

/* Delete data from Users */
int delete_UserZh_ByKey(MYSQL *hMysql, DbSession *session, ST_UserZh *par, DbError *err)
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

    stmt = run_statement(hMysql, session, sql, used, params, n, 0, 0, err);
    if (stmt == NULL) return FUNC_FAIL;
    deleted = mysql_stmt_affected_rows(stmt);
    end_statement(session, stmt);
    return no_error(err, deleted == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

/* Insert records to Users */
int insert_UserZh_Many(MYSQL *hMysql, DbSession *session, ST_UserZh *rows, unsigned int count,
                       unsigned int *done, DbError *err)
{
    size_t size = sizeof(insert_head) + (size_t)BATCH_ROWS * (2 * 9 + 4);
    MYSQL_BIND all[2];
    MYSQL_BIND *params;
    MYSQL_STMT *stmt;
    char how[2];
    char *sql;
    unsigned char *memory;
    unsigned int can, start, end, n, limit, in = 0;
    unsigned long max_packet, bytes;
    int arrays, held, ok;

    if (done != NULL) *done = 0;
    if (count == 0) return no_error(err, FUNC_SUCCESS);
    if (server_facts(hMysql, session, &can, &max_packet, err) != 0) return FUNC_FAIL;
    arrays = (can & SERVER_ARRAYS) != 0;
    limit = arrays || 65535 / 2 > BATCH_ROWS ? BATCH_ROWS : 65535 / 2;
    memory = (unsigned char *)malloc(size + count + 16 +
                                     (arrays ? 2 * (sizeof(MYSQL_BIND) + ARRAY_COLUMN)
                                             : sizeof(MYSQL_BIND) * limit * 2));
    if (memory == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    sql = (char *)memory;
    params = (MYSQL_BIND *)(void *)(memory + (size + count + 15) / 16 * 16);
    if (batch_begin(hMysql, count, &held, err) != 0) return batch_end(FUNC_FAIL, memory, done, 0);
    for (start = 0; start < count; start = end) {
        size_t used = 0;
        n = 0;
        bytes = 1024;
        sql_put(sql, size, &used, insert_head);
        for (end = start; end < count && end - start < limit; end++) {
            unsigned long record;
            bind_record(all, &rows[end]);
            insert_how(&rows[end], how);
            record = record_bytes(all, insert_field, how, 2);
            if (end > start && bytes + record > max_packet) break;
            bytes += record;
#ifdef LIBMARIADB
            if (arrays) {
                if (end == start) arrays_bind(params, (unsigned char *)(params + 2), all, insert_field, 2);
                arrays_put(params, end - start, all, insert_field, how, 2);
                continue;
            }
#endif
            if (end > start) sql_put(sql, size, &used, ", ");
            tuple_put(sql, size, &used, params, &n, all, insert_field, how, 2);
        }
        if (arrays) {
            for (n = 0; n < 2; n++) sql_put(sql, size, &used, n == 0 ? "(?" : ", ?");
            sql_put(sql, size, &used, ")");
        }
        if (arrays && arrays_begin(hMysql, held, err) != 0) break;
        stmt = run_statement(hMysql, session, sql, used, params, n, arrays ? end - start : 0, 0, err);
        ok = stmt != NULL;
        if (stmt != NULL) end_statement(session, stmt);
        if (arrays && arrays_end(hMysql, held, ok, start, end, err) != 0)
            ok = 0;
        else if (!arrays && !ok && !held)
            batch_unknown(err, start, end); /* the statement commits on its own */
        if (!ok) break;
        in = end;
    }
    if (in == count) return batch_end(no_error(err, FUNC_SUCCESS), memory, done, count);
    /* The records before the failed statement went in, unless the caller's
     * transaction keeps none of them */
    if (batch_undone(hMysql, held)) in = 0;
    return batch_end(FUNC_FAIL, memory, done, in);
}

/* Update records of Users */
int update_UserZh_ByKeys(MYSQL *hMysql, DbSession *session, ST_UserZh *rows, unsigned int count,
                         unsigned int *done, DbError *err)
{
    MYSQL_BIND all[2];
    unsigned char *memory = NULL;
    unsigned int can, in = 0;
    unsigned long max_packet;
    int held;

    if (done != NULL) *done = 0;
    if (count == 0) return no_error(err, FUNC_SUCCESS);
    if (server_facts(hMysql, session, &can, &max_packet, err) != 0) return FUNC_FAIL;
    if (batch_begin(hMysql, count, &held, err) != 0) return FUNC_FAIL;
#ifdef LIBMARIADB
    if ((can & SERVER_ARRAYS) != 0) {
        /* Many records a statement */
        MYSQL_BIND *params;
        MYSQL_STMT *stmt;
        char how[2];
        unsigned int start, end;
        unsigned long bytes;
        memory = (unsigned char *)malloc(2 * (sizeof(MYSQL_BIND) + ARRAY_COLUMN));
        if (memory == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
        params = (MYSQL_BIND *)(void *)memory;
        for (start = 0; start < count; start = end) {
            bytes = 1024;
            for (end = start; end < count && end - start < BATCH_ROWS; end++) {
                unsigned long record;
                bind_record(all, &rows[end]);
                update_how(&rows[end], how);
                record = record_bytes(all, update_field, how, 2);
                if (end > start && bytes + record > max_packet) break;
                bytes += record;
                if (end == start) arrays_bind(params, (unsigned char *)(params + 2), all, update_field, 2);
                arrays_put(params, end - start, all, update_field, how, 2);
            }
            if (arrays_begin(hMysql, held, err) != 0) break;
            stmt = run_statement(hMysql, session, update_text, sizeof(update_text) - 1, params, 2, end - start,
                                 0, err);
            if (stmt != NULL) end_statement(session, stmt);
            if (arrays_end(hMysql, held, stmt != NULL, start, end, err) != 0) break;
            in = end;
        }
    } else
#endif
    {
        /* One record a statement */
        (void)all;
        (void)max_packet;
        for (in = 0; in < count; in++)
            if (update_UserZh_ByKey(hMysql, session, &rows[in], err) == FUNC_FAIL) {
                if (!held) batch_unknown(err, in, in + 1); /* the statement commits on its own */
                break;
            }
    }
    if (in == count) return batch_end(no_error(err, FUNC_SUCCESS), memory, done, count);
    if (batch_undone(hMysql, held)) in = 0;
    return batch_end(FUNC_FAIL, memory, done, in);
}

/* Select records from Users */
int select_UserZh_ByKeys(MYSQL *hMysql, DbSession *session, ST_UserZh *rows, unsigned int count,
                         char *found, DbError *err)
{
    size_t size = sizeof(select_text) + sizeof(" Where id In ()") + BATCH_ROWS * 3;
    MYSQL_BIND all[2];
    ResultRow fetched;
    MYSQL_BIND *params;
    MYSQL_STMT *stmt;
    ST_UserZh row, *probe = &row, **order, **match, **last;
    char *sql;
    unsigned char *memory;
    unsigned int start, end, i, got = 0;
    size_t offset;
    int ret = 0, failed = 0;

    if (found != NULL) memset(found, 0, count);
    if (count == 0) return no_error(err, FUNC_SUCCESS);
    memory = (unsigned char *)malloc(BATCH_ROWS * (sizeof(MYSQL_BIND) + sizeof(ST_UserZh *)) + size);
    if (memory == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    params = (MYSQL_BIND *)(void *)memory;
    order = (ST_UserZh **)(void *)(memory + BATCH_ROWS * sizeof(MYSQL_BIND));
    sql = (char *)(memory + BATCH_ROWS * (sizeof(MYSQL_BIND) + sizeof(ST_UserZh *)));
    for (start = 0; start < count; start = end) {
        size_t used = 0;
        end = count - start < BATCH_ROWS ? count : start + BATCH_ROWS;
        sql_put(sql, size, &used, select_text);
        sql_put(sql, size, &used, " Where id In (");
        /* The key of each record, bound where the first one's is */
        bind_record(all, &rows[start]);
        offset = (size_t)((char *)all[0].buffer - (char *)&rows[start]);
        for (i = start; i < end; i++) {
            params[i - start] = all[0];
            params[i - start].buffer = (char *)&rows[i] + offset;
            sql_put(sql, size, &used, i != start ? ", ?" : "?");
            order[i - start] = &rows[i];
        }
        sql_put(sql, size, &used, ")");
        qsort(order, end - start, sizeof(*order), key_order);
        stmt = run_statement(hMysql, session, sql, used, params, end - start, 0, 0, err);
        if (stmt == NULL) break;
        if (result_moved(session, stmt, select_shape, "user_zh", err)) break;
        memset(&row, 0, sizeof(row));
        bind_result_row(&fetched, &row);
        if (mysql_stmt_bind_result(stmt, fetched.bind) != 0) {
            end_failed(session, stmt, err);
            break;
        }
        /* Each row into every record of its key */
        while (!failed && ((ret = mysql_stmt_fetch(stmt)) == 0 || ret == MYSQL_DATA_TRUNCATED)) {
            match = (ST_UserZh **)bsearch(&probe, order, end - start, sizeof(*order), key_order);
            if (match == NULL) continue;
            while (match > order && key_order(match - 1, &probe) == 0) match--;
            if (finish_result_row(&fetched, &row, err) != FUNC_SUCCESS) {
                failed = 1;
                break;
            }
            for (last = order + (end - start); match < last && key_order(match, &probe) == 0; match++) {
                if (found != NULL) found[*match - rows] = 1;
                **match = row;
                got++;
            }
        }
        if (failed || ret == 1) {
            if (!failed) statement_error(stmt, err);
            end_statement(session, stmt);
            break;
        }
        end_statement(session, stmt);
    }
    free(memory);
    if (start < count) return FUNC_FAIL;
    return no_error(err, got == count ? FUNC_SUCCESS : NOT_FOUND);
}

/* Query data from Users */
int query_UserZh(MYSQL *hMysql, DbSession *session, CUR_UserZh *cursor, const char *tail,
                 MYSQL_BIND *params, unsigned int param_count, DbError *err)
{
    return open_query(hMysql, session, cursor, "", NULL, 0, tail, params, param_count, 0, err);
}

/* Stream data from Users */
int query_UserZh_Stream(MYSQL *hMysql, DbSession *session, CUR_UserZh *cursor, const char *tail,
                        MYSQL_BIND *params, unsigned int param_count, DbError *err)
{
    return open_query(hMysql, session, cursor, "", NULL, 0, tail, params, param_count, 1, err);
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
    if (cursor->stmt == NULL) return;
    if (cursor->streamed && cursor->session != NULL && cursor->session->streaming == cursor->stmt)
        cursor->session->streaming = NULL;
    give_back(cursor->session, &cursor->taken, cursor->generation);
    cursor->stmt = NULL;
}
/* Count data of Users */
int count_UserZh(MYSQL *hMysql, DbSession *session, const char *tail, MYSQL_BIND *params,
                 unsigned int param_count, unsigned long long *count, DbError *err)
{
    static const char count_text[] = "Select Count(*) From user_zh";
    size_t size = sizeof(count_text) + 1 + (tail != NULL ? strlen(tail) : 0);
    size_t used = 0;
    char *sql = (char *)malloc(size);
    MYSQL_STMT *stmt;
    MYSQL_BIND result;
    unsigned long long value = 0;
    int ret;

    *count = 0;
    if (sql == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    sql_put(sql, size, &used, count_text);
    if (tail != NULL) {
        sql_put(sql, size, &used, " ");
        sql_put(sql, size, &used, tail);
    }
    stmt = run_statement(hMysql, session, sql, used, params, param_count, 0, 0, err);
    free(sql);
    if (stmt == NULL) return FUNC_FAIL;
    if (result_moved(session, stmt, "n", "user_zh", err)) return FUNC_FAIL;
    memset(&result, 0, sizeof(result));
    result.buffer_type = MYSQL_TYPE_LONGLONG;
    result.buffer = &value;
    result.is_unsigned = 1;
    if (mysql_stmt_bind_result(stmt, &result) != 0) return end_failed(session, stmt, err);
    ret = mysql_stmt_fetch(stmt);
    if (ret == 1) return end_failed(session, stmt, err);
    end_statement(session, stmt);
    *count = value;
    return no_error(err, FUNC_SUCCESS);
}

