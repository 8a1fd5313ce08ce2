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

/* Appends item number n of a list: ", " before every item but the first */
static void sql_item(char *sql, size_t size, size_t *used, unsigned int n, const char *item)
{
    if (n != 0) sql_put(sql, size, used, ", ");
    sql_put(sql, size, used, item);
}

/* The hash of a statement text, by which a session finds it again (FNV-1a) */
static unsigned long sql_hash(const char *sql, size_t length)
{
    unsigned long hash = 2166136261UL;
    size_t i;
    for (i = 0; i < length; i++) hash = ((hash ^ (unsigned char)sql[i]) * 16777619UL) & 0xFFFFFFFFUL;
    return hash;
}

/* Closes what the session holds when it is not of hMysql as connected now:
 * another connection, or this one connected again */
static void session_follow(MYSQL *hMysql, DbSession *session)
{
    unsigned long thread_id = mysql_thread_id(hMysql);
    if (session->mysql == hMysql && session->thread_id == thread_id) return;
    db_session_free(session);
    session->mysql = hMysql;
    session->thread_id = thread_id;
}

/* Closes the statements the session holds, which the server has forgotten;
 * what it found out about the server stays, and the connection is followed
 * as it is now (a reconnect inside the failed call) */
static void forget_statements(DbSession *session)
{
    MYSQL *mysql = session->mysql;
    unsigned long max_packet = session->max_packet;
    unsigned int server = session->server;
    db_session_free(session);
    session->mysql = mysql;
    session->thread_id = mysql_thread_id(mysql);
    session->server = server;
    session->max_packet = max_packet;
}

/* The place of stmt among the statements the session holds, or NULL */
static DbStatement *held_statement(DbSession *session, MYSQL_STMT *stmt)
{
    unsigned int i;
    for (i = 0; i < session->count; i++)
        if (session->statements[i].stmt == stmt) return &session->statements[i];
    return NULL;
}

/* The session keeps a new statement, closing the one used least recently
 * when it is full.  Without memory for it the statement stays the caller's
 * (end_statement closes it). */
static void hold_statement(DbSession *session, MYSQL_STMT *stmt, const char *sql, size_t length,
                           unsigned long hash, int cursor)
{
    DbStatement *slot;
    char *copy;
    unsigned int i;
    if (session->statements == NULL) {
        session->statements = (DbStatement *)malloc(sizeof(DbStatement) * session->capacity);
        if (session->statements == NULL) return;
    }
    copy = (char *)malloc(length);
    if (copy == NULL) return;
    memcpy(copy, sql, length);
    if (session->count < session->capacity) {
        slot = &session->statements[session->count++];
    } else {
        slot = &session->statements[0];
        for (i = 1; i < session->count; i++)
            if (session->statements[i].used < slot->used) slot = &session->statements[i];
        mysql_stmt_close(slot->stmt);
        free(slot->sql);
    }
    slot->stmt = stmt;
    slot->sql = copy;
    slot->length = (unsigned long)length;
    slot->hash = hash;
    slot->used = ++session->clock;
    slot->cursor = cursor;
}

/* The statement of sql, for a cursor on the server or not: the one the
 * session holds, or else a new one, which the session then keeps (the
 * client library reads a statement once executed with a cursor through a
 * cursor ever after).  NULL after a failure, which is kept in err. */
static MYSQL_STMT *prepared_statement(MYSQL *hMysql, DbSession *session, const char *sql, size_t length,
                                      int cursor, DbError *err)
{
    MYSQL_STMT *stmt;
    unsigned long hash = 0;
    unsigned int i;
    if (session != NULL) {
        session_follow(hMysql, session);
        if (session->streaming != NULL) {
            keep_error(err, FUNC_FAIL, 0, "HY010", "A streamed query is open on the connection");
            return NULL;
        }
        hash = sql_hash(sql, length);
        for (i = 0; i < session->count; i++) {
            DbStatement *held = &session->statements[i];
            if (held->hash == hash && held->length == length && held->cursor == cursor &&
                memcmp(held->sql, sql, length) == 0) {
#ifdef LIBMARIADB
                /* Connector/C's reconnect leaves the statements of the
                 * connection before as not prepared, whatever thread id the
                 * new connection has: all of them are forgotten */
                if (held->stmt->state == MYSQL_STMT_INITTED) {
                    forget_statements(session);
                    break;
                }
#endif
                held->used = ++session->clock;
                return held->stmt;
            }
        }
    }
    stmt = mysql_stmt_init(hMysql);
    if (stmt == NULL) {
        keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
        return NULL;
    }
    if (mysql_stmt_prepare(stmt, sql, (unsigned long)length) != 0) {
        statement_error(stmt, err);
        mysql_stmt_close(stmt);
        return NULL;
    }
    if (session != NULL) hold_statement(session, stmt, sql, length, hash, cursor);
    return stmt;
}

/* The end of a statement's use: the session keeps it, or it is closed */
static void end_statement(DbSession *session, MYSQL_STMT *stmt)
{
    if (session == NULL || held_statement(session, stmt) == NULL)
        mysql_stmt_close(stmt);
    else if (mysql_stmt_field_count(stmt) != 0)
        mysql_stmt_free_result(stmt);
}

/* A failure of a statement, kept; then the statement's use ends */
static int end_failed(DbSession *session, MYSQL_STMT *stmt, DbError *err)
{
    statement_error(stmt, err);
    end_statement(session, stmt);
    return FUNC_FAIL;
}

/* Whether the server has forgotten a statement, which then did not run:
 * the client library let go of it (mysql_reset_connection,
 * mysql_change_user, a reconnect of MySQL's library), holds it as no longer
 * prepared and refuses it before sending anything (CR_NO_PREPARE_STMT: the
 * reconnect of MariaDB Connector/C, whatever thread id the new connection
 * has) or the server does not know it (ER_UNKNOWN_STMT_HANDLER) */
static int statement_forgotten(MYSQL_STMT *stmt)
{
    return stmt->mysql == NULL || mysql_stmt_errno(stmt) == 2030 || mysql_stmt_errno(stmt) == 1243;
}

/* Prepares sql, or finds the session's statement of it, binds its n
 * parameters and executes it: rows sets of parameters at once by array
 * binding, with MariaDB Connector/C (0: one), through a read-only cursor on
 * the server that hands over prefetch rows a fetch (0: none).  A statement
 * of the session that the server has forgotten is prepared and executed
 * again, once.  The statement, or NULL after a failure, which is kept in
 * err. */
static MYSQL_STMT *run_statement(MYSQL *hMysql, DbSession *session, const char *sql, size_t length,
                                 MYSQL_BIND *params, unsigned int n, unsigned int rows, unsigned long prefetch,
                                 DbError *err)
{
    int again;

    for (again = 0;; again = 1) {
        MYSQL_STMT *stmt = prepared_statement(hMysql, session, sql, length, prefetch != 0, err);
        if (stmt == NULL) return NULL;
        if (mysql_stmt_param_count(stmt) != n) {
            keep_error(err, FUNC_FAIL, 0, "07001", "The statement has another number of parameter markers");
            end_statement(session, stmt);
            return NULL;
        }
#ifdef LIBMARIADB
        mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &rows);
#else
        (void)rows;
#endif
        if ((n == 0 || mysql_stmt_bind_param(stmt, params) == 0) && mysql_stmt_execute(stmt) == 0) return stmt;
        if (session == NULL || again || !statement_forgotten(stmt)) {
            end_failed(session, stmt, err);
            return NULL;
        }
        forget_statements(session);
    }
}

/* Takes stmt out of the session for a query that keeps it open; give_back
 * ends its use */
static void take_statement(DbSession *session, MYSQL_STMT *stmt, DbStatement *taken, unsigned long *generation)
{
    DbStatement *held = session != NULL ? held_statement(session, stmt) : NULL;
    taken->stmt = stmt;
    taken->sql = NULL;
    if (held == NULL) return;
    *taken = *held;
    *held = session->statements[--session->count];
    *generation = session->generation;
}

/* A taken statement goes back into the session when the session still
 * holds the statements of the connection it was taken from and has room for
 * it; it is closed otherwise */
static void give_back(DbSession *session, DbStatement *taken, unsigned long generation)
{
    if (taken->stmt == NULL) return;
    if (session != NULL && taken->sql != NULL && generation == session->generation && session->statements != NULL &&
        session->count < session->capacity) {
        mysql_stmt_free_result(taken->stmt);
        taken->used = ++session->clock;
        session->statements[session->count++] = *taken;
    } else {
        mysql_stmt_close(taken->stmt);
        free(taken->sql);
    }
    taken->stmt = NULL;
    taken->sql = NULL;
}

/* Whether a number member is fed by a column of a number, bits by BIT */
static int kind_fits(char kind, enum enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_NULL:
        return 1;
    case MYSQL_TYPE_BIT:
        return kind != 'n';
    case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_INT24: case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG: case MYSQL_TYPE_FLOAT: case MYSQL_TYPE_DOUBLE: case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: case MYSQL_TYPE_YEAR:
        return kind != 'b';
    default:
        return kind == 'v';
    }
}

/* Whether the result of an executed read has moved from the columns the code
 * was generated for, a letter of shape each ('n' read into a number, 'b' a
 * BIT, 'v' any other value): a table altered since (a column added, dropped
 * or of another type) ends the statement and fails the read before a row is
 * bound, 21S02 when the number of columns moved, 07006 when a number or
 * bits come as another type; what names the table or the query. */
static int result_moved(DbSession *session, MYSQL_STMT *stmt, const char *shape, const char *what,
                        DbError *err)
{
    unsigned int expected = (unsigned int)strlen(shape);
    unsigned int columns = mysql_stmt_field_count(stmt);
    MYSQL_RES *meta;
    MYSQL_FIELD *field = NULL;
    unsigned int i;

    if (columns != expected) {
        keep_error(err, FUNC_FAIL, 0, "21S02", "");
        if (err != NULL)
            snprintf(err->message, sizeof(err->message),
                     "The result of %s has %u columns, the code was generated for %u: the table changed", what,
                     columns, expected);
        end_statement(session, stmt);
        return 1;
    }
    meta = mysql_stmt_result_metadata(stmt);
    if (meta == NULL) {
        end_failed(session, stmt, err);
        return 1;
    }
    for (i = 0; i < columns; i++) {
        field = mysql_fetch_field_direct(meta, i);
        if (!kind_fits(shape[i], field->type)) break;
    }
    if (i < columns) {
        keep_error(err, FUNC_FAIL, 0, "07006", "");
        if (err != NULL)
            snprintf(err->message, sizeof(err->message),
                     "Column %s of the result of %s has another type than the code was generated for", field->name,
                     what);
    }
    mysql_free_result(meta);
    if (i == columns) return 0;
    end_statement(session, stmt);
    return 1;
}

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

/* What the server of hMysql can (SERVER_*, less what the session avoids)
 * and, unless max_packet is NULL, the longest statement it takes, in
 * bytes: found once per session, or per call without one (what it can from
 * the server's version, which the client library knows; the longest
 * statement asked).  0, or FUNC_FAIL kept in err. */
static int server_facts(MYSQL *hMysql, DbSession *session, unsigned int *can, unsigned long *max_packet,
                        DbError *err)
{
    const char *info;
    char *end;
    unsigned long major, minor;
    unsigned long packet = 0;
    MYSQL_RES *result;
    MYSQL_ROW row;
    if (session != NULL) {
        session_follow(hMysql, session);
        if (session->streaming != NULL)
            return keep_error(err, FUNC_FAIL, 0, "HY010", "A streamed query is open on the connection");
    }
    if (session != NULL && session->server != 0) {
        *can = session->server;
        packet = session->max_packet;
    } else {
        *can = SERVER_KNOWN;
        info = mysql_get_server_info(hMysql);
        if (info != NULL && strstr(info, "MariaDB") != NULL) {
            if (strncmp(info, "5.5.5-", 6) == 0) info += 6;
            major = strtoul(info, &end, 10);
            minor = *end == '.' ? strtoul(end + 1, NULL, 10) : 0;
            if (major > 10 || (major == 10 && minor >= 5)) *can |= SERVER_RETURNING;
#ifdef LIBMARIADB
            {
                unsigned long capabilities = 0;
                if (mariadb_get_infov(hMysql, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &capabilities) == 0 &&
                    (capabilities & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32)) != 0)
                    *can |= SERVER_ARRAYS;
            }
#endif
        }
        if (session != NULL || max_packet != NULL) {
            if (mysql_query(hMysql, "Select @@max_allowed_packet") != 0 ||
                (result = mysql_store_result(hMysql)) == NULL)
                return keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
            row = mysql_fetch_row(result);
            if (row != NULL && row[0] != NULL) packet = strtoul(row[0], NULL, 10);
            mysql_free_result(result);
        }
        if (session != NULL) {
            session->server = *can;
            session->max_packet = packet;
        }
    }
    if (max_packet != NULL) *max_packet = packet;
    if (session != NULL && (session->avoid & DB_AVOID_ARRAYS) != 0) *can &= ~(unsigned int)SERVER_ARRAYS;
    if (session != NULL && (session->avoid & DB_AVOID_RETURNING) != 0) *can &= ~(unsigned int)SERVER_RETURNING;
    return 0;
}

/* Whether the caller holds a transaction (one is open, or autocommit is
 * off) into *held: 0 it does not, 1 it does, 2 it does and a savepoint
 * stands before the first statement of a call that may run more than one,
 * so that a failure takes back every record.  0, or FUNC_FAIL kept in
 * err. */
static int batch_begin(MYSQL *hMysql, unsigned int count, int *held, DbError *err)
{
    *held = (hMysql->server_status & SERVER_STATUS_IN_TRANS) != 0 ||
            (hMysql->server_status & SERVER_STATUS_AUTOCOMMIT) == 0;
    if (!*held || count < 2) return 0;
    if (mysql_query(hMysql, "Savepoint corvenda_batch") != 0)
        return keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
    *held = 2;
    return 0;
}

/* After a failure: whether the caller's transaction keeps none of the
 * call's records.  Inside it, a call that ran more than one statement goes
 * back to its savepoint; when that fails the savepoint is gone with the
 * transaction (the server rolled it back: a deadlock, 1213, or a lock wait
 * timeout that ends the transaction, 1205) or the connection is lost, and
 * the transaction's rows with it. */
static int batch_undone(MYSQL *hMysql, int held)
{
    if (held == 2) mysql_query(hMysql, "Rollback To Savepoint corvenda_batch");
    return held != 0;
}

/* After a failure that lost the connection (the client library's 2006,
 * 2013 or 2055) when the server may have taken records first to last - 1
 * (their commit, or their statement outside a transaction): err says that
 * their outcome is unknown, SQLSTATE 08007, its number and the library's
 * message kept.  Other failures stay as they are. */
static void batch_unknown(DbError *err, unsigned int first, unsigned int last)
{
    char message[sizeof(err->message)];
    if (err == NULL || (err->number != 2006 && err->number != 2013 && err->number != 2055)) return;
    snprintf(message, sizeof(message), "Records %u to %u may or may not have gone in: %.400s", first, last - 1,
             err->message);
    keep_error(err, FUNC_FAIL, err->number, "08007", message);
}

/* Array binding runs the statement once for each record, and a failure
 * keeps the records before it; outside the caller's transaction the
 * records of one execution therefore go in together, in a transaction of
 * their own, which arrays_end commits or rolls back.  0, or FUNC_FAIL kept
 * in err. */
static int arrays_begin(MYSQL *hMysql, int held, DbError *err)
{
    if (held || mysql_query(hMysql, "Start Transaction") == 0) return 0;
    return keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
}

/* 0 when records first to last - 1 went in (ok, and committed), else
 * FUNC_FAIL: the failure is in err, 08007 when the connection was lost in
 * the commit (batch_unknown) */
static int arrays_end(MYSQL *hMysql, int held, int ok, unsigned int first, unsigned int last, DbError *err)
{
    if (held) return ok ? 0 : FUNC_FAIL;
    if (!ok) {
        mysql_query(hMysql, "Rollback");
        return FUNC_FAIL;
    }
    if (mysql_query(hMysql, "Commit") == 0) return 0;
    keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
    batch_unknown(err, first, last);
    return FUNC_FAIL;
}

/* The end of a batch function: its memory freed, *done set */
static int batch_end(int ret, void *memory, unsigned int *done, unsigned int in)
{
    free(memory);
    if (done != NULL) *done = in;
    return ret;
}

/* The bytes a record's parameters take in a statement, at most; a column
 * that goes in as NULL or its default takes none of its member */
static unsigned long record_bytes(const MYSQL_BIND *all, const unsigned int *field, const char *how,
                                  unsigned int columns)
{
    unsigned long bytes = 0;
    unsigned int c;
    for (c = 0; c < columns; c++)
        bytes += 10 + (how[c] != COLUMN_VALUE      ? 0
                       : all[field[c]].length != NULL ? *all[field[c]].length
                                                      : all[field[c]].buffer_length);
    return bytes;
}

/* Appends a record to a multi-row statement: a marker for each column that
 * goes in as a value or as NULL, with its parameter, DEFAULT for the
 * others */
static void tuple_put(char *sql, size_t size, size_t *used, MYSQL_BIND *params, unsigned int *n,
                      const MYSQL_BIND *all, const unsigned int *field, const char *how, unsigned int columns)
{
    unsigned int c;
    sql_put(sql, size, used, "(");
    for (c = 0; c < columns; c++) {
        if (c != 0) sql_put(sql, size, used, ", ");
        if (how[c] == COLUMN_DEFAULT) {
            sql_put(sql, size, used, "DEFAULT");
            continue;
        }
        sql_put(sql, size, used, "?");
        if (how[c] == COLUMN_NULL) {
            memset(&params[*n], 0, sizeof(MYSQL_BIND));
            params[*n].buffer_type = MYSQL_TYPE_NULL;
        } else {
            params[*n] = all[field[c]];
        }
        ++*n;
    }
    sql_put(sql, size, used, ")");
}

/* The space of one column's arrays for BATCH_ROWS records: a value or a
 * pointer, a length and an indicator each */
#define ARRAY_CELL (sizeof(void *) > 8 ? sizeof(void *) : 8)
#define ARRAY_COLUMN (BATCH_ROWS * (ARRAY_CELL + sizeof(unsigned long) + 1))

#ifdef LIBMARIADB
/* The bytes of a value in the arrays: numbers side by side, every other
 * value (0 here) a pointer with a length */
static size_t array_value_size(enum enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_TINY:
        return 1;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
        return 2;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_FLOAT:
        return 4;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

/* Points the binding of each column at its arrays in area, typed as the
 * record's binding all[] is */
static void arrays_bind(MYSQL_BIND *columns, unsigned char *area, const MYSQL_BIND *all, const unsigned int *field,
                        unsigned int count)
{
    unsigned int c;
    memset(columns, 0, sizeof(MYSQL_BIND) * count);
    for (c = 0; c < count; c++) {
        unsigned char *column = area + c * ARRAY_COLUMN;
        columns[c].buffer_type = all[field[c]].buffer_type;
        columns[c].is_unsigned = all[field[c]].is_unsigned;
        columns[c].buffer = column;
        columns[c].length = (unsigned long *)(void *)(column + BATCH_ROWS * ARRAY_CELL);
        columns[c].u.indicator = (char *)(column + BATCH_ROWS * (ARRAY_CELL + sizeof(unsigned long)));
    }
}

/* Puts a record's values into row `row` of the arrays */
static void arrays_put(MYSQL_BIND *columns, unsigned int row, const MYSQL_BIND *all, const unsigned int *field,
                       const char *how, unsigned int count)
{
    unsigned int c;
    for (c = 0; c < count; c++) {
        const MYSQL_BIND *value = &all[field[c]];
        size_t size = array_value_size(value->buffer_type);
        columns[c].u.indicator[row] = how[c];
        if (how[c] != COLUMN_VALUE) continue;
        if (size != 0) {
            memcpy((char *)columns[c].buffer + size * row, value->buffer, size);
        } else {
            ((void **)columns[c].buffer)[row] = value->buffer;
            columns[c].length[row] = value->length != NULL ? *value->length : value->buffer_length;
        }
    }
}
#endif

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

