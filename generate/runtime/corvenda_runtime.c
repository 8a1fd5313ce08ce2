/* The code that every file of the extended form shares (corvenda_runtime.h
 * says what); compiled once into a program. */
#define CORVENDA_RUNTIME_INTERNAL
#include "stdio.h"
#include "stdlib.h"
#include "string.h"
#include "corvenda_runtime.h"

/* An empty session that will hold at most capacity statements (0 for
 * DB_SESSION_STATEMENTS); it allocates nothing yet. */
void db_session_init(DbSession *session, unsigned int capacity)
{
    session->mysql = NULL;
    session->thread_id = 0;
    session->statements = NULL;
    session->capacity = capacity != 0 ? capacity : DB_SESSION_STATEMENTS;
    session->count = 0;
    session->clock = 0;
    session->generation = 0;
    session->streaming = NULL;
    session->server = 0;
    session->max_packet = 0;
    session->avoid = 0;
}

/* Closes every statement the session holds and frees its memory, before or
 * after mysql_close of its connection.  The session is then empty, as
 * db_session_init left it, and may be used again.  Close its queries
 * first. */
void db_session_free(DbSession *session)
{
    unsigned int i;
    for (i = 0; i < session->count; i++) {
        mysql_stmt_close(session->statements[i].stmt);
        free(session->statements[i].sql);
    }
    free(session->statements);
    session->statements = NULL;
    session->count = 0;
    session->mysql = NULL;
    session->thread_id = 0;
    session->generation++;
    session->streaming = NULL;
    session->server = 0;
    session->max_packet = 0;
}

/* Fills the caller's error record, when there is one, and returns ret */
int corvenda_keep_error(DbError *err, int ret, unsigned int number, const char *sqlstate,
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
int corvenda_no_error(DbError *err, int ret)
{
    return corvenda_keep_error(err, ret, 0, "00000", "");
}

/* A failure of a statement, kept; the statement stays open.  A failure
 * while its rows come is the connection's. */
int corvenda_statement_error(MYSQL_STMT *stmt, DbError *err)
{
    if (mysql_stmt_errno(stmt) == 0 && stmt->mysql != NULL)
        return corvenda_keep_error(err, FUNC_FAIL, mysql_errno(stmt->mysql), mysql_sqlstate(stmt->mysql),
                                   mysql_error(stmt->mysql));
    return corvenda_keep_error(err, FUNC_FAIL, mysql_stmt_errno(stmt), mysql_stmt_sqlstate(stmt), mysql_stmt_error(stmt));
}

/* Appends a piece to a statement text built at run time.  The buffer is
 * sized for the longest text; nothing is ever written past it. */
void corvenda_sql_put(char *sql, size_t size, size_t *used, const char *piece)
{
    size_t n = strlen(piece);
    if (n > size - 1 - *used) n = size - 1 - *used;
    memcpy(sql + *used, piece, n);
    *used += n;
    sql[*used] = '\0';
}

/* Appends item number n of a list: ", " before every item but the first */
void corvenda_sql_item(char *sql, size_t size, size_t *used, unsigned int n, const char *item)
{
    if (n != 0) corvenda_sql_put(sql, size, used, ", ");
    corvenda_sql_put(sql, size, used, item);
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
            corvenda_keep_error(err, FUNC_FAIL, 0, "HY010", "A streamed query is open on the connection");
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
        corvenda_keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
        return NULL;
    }
    if (mysql_stmt_prepare(stmt, sql, (unsigned long)length) != 0) {
        corvenda_statement_error(stmt, err);
        mysql_stmt_close(stmt);
        return NULL;
    }
    if (session != NULL) hold_statement(session, stmt, sql, length, hash, cursor);
    return stmt;
}

/* The end of a statement's use: the session keeps it, or it is closed */
void corvenda_end_statement(DbSession *session, MYSQL_STMT *stmt)
{
    if (session == NULL || held_statement(session, stmt) == NULL)
        mysql_stmt_close(stmt);
    else if (mysql_stmt_field_count(stmt) != 0)
        mysql_stmt_free_result(stmt);
}

/* A failure of a statement, kept; then the statement's use ends */
int corvenda_end_failed(DbSession *session, MYSQL_STMT *stmt, DbError *err)
{
    corvenda_statement_error(stmt, err);
    corvenda_end_statement(session, stmt);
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
MYSQL_STMT *corvenda_run_statement(MYSQL *hMysql, DbSession *session, const char *sql, size_t length,
                                   MYSQL_BIND *params, unsigned int n, unsigned int rows, unsigned long prefetch,
                                   DbError *err)
{
    unsigned long cursor = prefetch != 0 ? CURSOR_TYPE_READ_ONLY : CURSOR_TYPE_NO_CURSOR;
    unsigned long fetch = prefetch != 0 ? prefetch : 1;
    unsigned int i;
    char message[96];
    int again;

    for (i = 0; i < n; i++) {
        if (params[i].buffer == NULL && params[i].buffer_length != 0) {
            snprintf(message, sizeof(message), "Parameter %u has a length beyond its member, or no pointer", i + 1);
            corvenda_keep_error(err, FUNC_FAIL, 0, "HY090", message);
            return NULL;
        }
    }
    for (again = 0;; again = 1) {
        MYSQL_STMT *stmt = prepared_statement(hMysql, session, sql, length, prefetch != 0, err);
        if (stmt == NULL) return NULL;
        if (mysql_stmt_param_count(stmt) != n) {
            corvenda_keep_error(err, FUNC_FAIL, 0, "07001", "The statement has another number of parameter markers");
            corvenda_end_statement(session, stmt);
            return NULL;
        }
#ifdef LIBMARIADB
        mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &rows);
#else
        (void)rows;
#endif
        mysql_stmt_attr_set(stmt, STMT_ATTR_CURSOR_TYPE, &cursor);
        mysql_stmt_attr_set(stmt, STMT_ATTR_PREFETCH_ROWS, &fetch);
        if ((n == 0 || mysql_stmt_bind_param(stmt, params) == 0) && mysql_stmt_execute(stmt) == 0) return stmt;
        if (session == NULL || again || !statement_forgotten(stmt)) {
            corvenda_end_failed(session, stmt, err);
            return NULL;
        }
        forget_statements(session);
    }
}

/* Takes stmt out of the session for a query that keeps it open; give_back
 * ends its use */
void corvenda_take_statement(DbSession *session, MYSQL_STMT *stmt, DbStatement *taken, unsigned long *generation)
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
void corvenda_give_back(DbSession *session, DbStatement *taken, unsigned long generation)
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
int corvenda_result_moved(DbSession *session, MYSQL_STMT *stmt, const char *shape, const char *what,
                          DbError *err)
{
    unsigned int expected = (unsigned int)strlen(shape);
    unsigned int columns = mysql_stmt_field_count(stmt);
    MYSQL_RES *meta;
    MYSQL_FIELD *field = NULL;
    unsigned int i;

    if (columns != expected) {
        corvenda_keep_error(err, FUNC_FAIL, 0, "21S02", "");
        if (err != NULL)
            snprintf(err->message, sizeof(err->message),
                     "The result of %s has %u columns, the code was generated for %u: the table changed", what,
                     columns, expected);
        corvenda_end_statement(session, stmt);
        return 1;
    }
    meta = mysql_stmt_result_metadata(stmt);
    if (meta == NULL) {
        corvenda_end_failed(session, stmt, err);
        return 1;
    }
    for (i = 0; i < columns; i++) {
        field = mysql_fetch_field_direct(meta, i);
        if (!kind_fits(shape[i], field->type)) break;
    }
    if (i < columns) {
        corvenda_keep_error(err, FUNC_FAIL, 0, "07006", "");
        if (err != NULL)
            snprintf(err->message, sizeof(err->message),
                     "Column %s of the result of %s has another type than the code was generated for", field->name,
                     what);
    }
    mysql_free_result(meta);
    if (i == columns) return 0;
    corvenda_end_statement(session, stmt);
    return 1;
}

/* What the server of hMysql can (SERVER_*, less what the session avoids)
 * and, unless max_packet is NULL, the longest statement it takes, in
 * bytes: found once per session, or per call without one (what it can from
 * the server's version, which the client library knows; the longest
 * statement asked).  0, or FUNC_FAIL kept in err. */
int corvenda_server_facts(MYSQL *hMysql, DbSession *session, unsigned int *can, unsigned long *max_packet,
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
            return corvenda_keep_error(err, FUNC_FAIL, 0, "HY010", "A streamed query is open on the connection");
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
                return corvenda_keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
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
int corvenda_batch_begin(MYSQL *hMysql, unsigned int count, int *held, DbError *err)
{
    *held = (hMysql->server_status & SERVER_STATUS_IN_TRANS) != 0 ||
            (hMysql->server_status & SERVER_STATUS_AUTOCOMMIT) == 0;
    if (!*held || count < 2) return 0;
    if (mysql_query(hMysql, "Savepoint corvenda_batch") != 0)
        return corvenda_keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
    *held = 2;
    return 0;
}

/* After a failure: whether the caller's transaction keeps none of the
 * call's records.  Inside it, a call that ran more than one statement goes
 * back to its savepoint; when that fails the savepoint is gone with the
 * transaction (the server rolled it back: a deadlock, 1213, or a lock wait
 * timeout that ends the transaction, 1205) or the connection is lost, and
 * the transaction's rows with it. */
int corvenda_batch_undone(MYSQL *hMysql, int held)
{
    if (held == 2) mysql_query(hMysql, "Rollback To Savepoint corvenda_batch");
    return held != 0;
}

/* After a failure that lost the connection (the client library's 2006,
 * 2013 or 2055) when the server may have taken records first to last - 1
 * (their commit, or their statement outside a transaction): err says that
 * their outcome is unknown, SQLSTATE 08007, its number and the library's
 * message kept.  Other failures stay as they are. */
void corvenda_batch_unknown(DbError *err, unsigned int first, unsigned int last)
{
    char message[sizeof(err->message)];
    if (err == NULL || (err->number != 2006 && err->number != 2013 && err->number != 2055)) return;
    snprintf(message, sizeof(message), "Records %u to %u may or may not have gone in: %.400s", first, last - 1,
             err->message);
    corvenda_keep_error(err, FUNC_FAIL, err->number, "08007", message);
}

/* Array binding runs the statement once for each record, and a failure
 * keeps the records before it; outside the caller's transaction the
 * records of one execution therefore go in together, in a transaction of
 * their own, which arrays_end commits or rolls back.  0, or FUNC_FAIL kept
 * in err. */
int corvenda_arrays_begin(MYSQL *hMysql, int held, DbError *err)
{
    if (held || mysql_query(hMysql, "Start Transaction") == 0) return 0;
    return corvenda_keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
}

/* 0 when records first to last - 1 went in (ok, and committed), else
 * FUNC_FAIL: the failure is in err, 08007 when the connection was lost in
 * the commit (batch_unknown) */
int corvenda_arrays_end(MYSQL *hMysql, int held, int ok, unsigned int first, unsigned int last, DbError *err)
{
    if (held) return ok ? 0 : FUNC_FAIL;
    if (!ok) {
        mysql_query(hMysql, "Rollback");
        return FUNC_FAIL;
    }
    if (mysql_query(hMysql, "Commit") == 0) return 0;
    corvenda_keep_error(err, FUNC_FAIL, mysql_errno(hMysql), mysql_sqlstate(hMysql), mysql_error(hMysql));
    corvenda_batch_unknown(err, first, last);
    return FUNC_FAIL;
}

/* The end of a batch function: its memory freed, *done set */
int corvenda_batch_end(int ret, void *memory, unsigned int *done, unsigned int in)
{
    free(memory);
    if (done != NULL) *done = in;
    return ret;
}

/* The bytes a record's parameters take in a statement, at most; a column
 * that goes in as NULL or its default takes none of its member */
unsigned long corvenda_record_bytes(const MYSQL_BIND *all, const unsigned int *field, const char *how,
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

/* Whether a record's members can all be sent (bind_whole and bind_bytes
 * leave NULL the buffer of one that cannot; a flagged member is not read);
 * a record that cannot fails the call before anything is sent, with
 * HY090 */
int corvenda_records_sendable(const MYSQL_BIND *all, const unsigned int *field, const char *how,
                              unsigned int columns, unsigned int record, DbError *err)
{
    char message[96];
    unsigned int c;
    for (c = 0; c < columns; c++)
        if (how[c] == COLUMN_VALUE && all[field[c]].buffer == NULL && all[field[c]].buffer_length != 0) {
            snprintf(message, sizeof(message), "Record %u has a length beyond its member, or no pointer",
                     record);
            corvenda_keep_error(err, FUNC_FAIL, 0, "HY090", message);
            return 0;
        }
    return 1;
}

/* Appends a record to a multi-row statement: a marker for each column that
 * goes in as a value or as NULL, with its parameter, DEFAULT for the
 * others */
void corvenda_tuple_put(char *sql, size_t size, size_t *used, MYSQL_BIND *params, unsigned int *n,
                        const MYSQL_BIND *all, const unsigned int *field, const char *how, unsigned int columns)
{
    unsigned int c;
    corvenda_sql_put(sql, size, used, "(");
    for (c = 0; c < columns; c++) {
        if (c != 0) corvenda_sql_put(sql, size, used, ", ");
        if (how[c] == COLUMN_DEFAULT) {
            corvenda_sql_put(sql, size, used, "DEFAULT");
            continue;
        }
        corvenda_sql_put(sql, size, used, "?");
        if (how[c] == COLUMN_NULL) {
            memset(&params[*n], 0, sizeof(MYSQL_BIND));
            params[*n].buffer_type = MYSQL_TYPE_NULL;
        } else {
            params[*n] = all[field[c]];
        }
        ++*n;
    }
    corvenda_sql_put(sql, size, used, ")");
}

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
void corvenda_arrays_bind(MYSQL_BIND *columns, unsigned char *area, const MYSQL_BIND *all, const unsigned int *field,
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
void corvenda_arrays_put(MYSQL_BIND *columns, unsigned int row, const MYSQL_BIND *all, const unsigned int *field,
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

/* The step between the keys the server gives the rows of one multi-row
 * INSERT, from what facts (key_facts) asks: auto_increment_increment where
 * it gives them one after the other (an InnoDB table with
 * innodb_autoinc_lock_mode 0 or 1), 0 where it need not (another engine
 * may number the rows of each group of a key of two columns on its own).
 * *zero_asks becomes 0 when a key of 0 is stored as 0 (sql_mode
 * NO_AUTO_VALUE_ON_ZERO), and stays 1 when it asks for a new one or that
 * is not known. */
unsigned long corvenda_key_step(MYSQL *hMysql, const char *facts, int *zero_asks)
{
    MYSQL_RES *result;
    MYSQL_ROW row;
    unsigned long step = 0;
    if (mysql_query(hMysql, facts) != 0 || (result = mysql_store_result(hMysql)) == NULL) return 0;
    row = mysql_fetch_row(result);
    if (row != NULL && row[2] != NULL && strstr(row[2], "NO_AUTO_VALUE_ON_ZERO") != NULL) *zero_asks = 0;
    if (row != NULL && row[0] != NULL && row[1] != NULL && row[3] != NULL && strtoul(row[0], NULL, 10) <= 1 &&
        strcmp(row[3], "InnoDB") == 0)
        step = strtoul(row[1], NULL, 10);
    mysql_free_result(result);
    return step;
}

/* The length of a text member, never reading past its array */
unsigned long corvenda_text_length(const char *text, size_t size)
{
    const char *end = (const char *)memchr(text, '\0', size);
    return (unsigned long)(end != NULL ? (size_t)(end - text) : size);
}

/* The rows an update found, changed or not */
my_ulonglong corvenda_matched_rows(MYSQL *hMysql, MYSQL_STMT *stmt)
{
    const char *info = mysql_info(hMysql);
    unsigned long matched = 0;
    if (info != NULL && sscanf(info, "Rows matched: %lu", &matched) == 1) return matched;
    return mysql_stmt_affected_rows(stmt);
}

/* A value read that does not fit its member (a column altered since the
 * code was generated, a length given by hand) fails the read: no value is
 * ever cut */
int corvenda_truncated(DbError *err, const char *column)
{
    if (err != NULL) {
        corvenda_keep_error(err, FUNC_FAIL, 0, "01004", "");
        snprintf(err->message, sizeof(err->message), "The value of column %s does not fit its member", column);
    }
    return FUNC_FAIL;
}

/* Binds the first `length` bytes of an array of `size` as a parameter; a
 * length beyond the array leaves the buffer NULL, which prepare_statement
 * refuses */
void corvenda_bind_bytes(MYSQL_BIND *bind, unsigned char *bytes, size_t size, unsigned long length)
{
    bind->buffer_type = MYSQL_TYPE_BLOB;
    bind->buffer = length <= size ? bytes : NULL;
    bind->buffer_length = length;
}

/* The value of a BIT read as its bytes, the most significant first */
unsigned long long corvenda_bits_value(const unsigned char *bytes, unsigned long length)
{
    unsigned long long value = 0;
    unsigned long i;
    for (i = 0; i < length && i < sizeof(value); i++) value = (value << 8) | bytes[i];
    return value;
}

/* Binds a value held whole as a parameter: the caller's pointer as it is.
 * NULL with the length 0 is the empty value; with a length, the buffer stays
 * NULL, which prepare_statement refuses. */
void corvenda_bind_whole(MYSQL_BIND *bind, enum enum_field_types type, const void *value, unsigned long length)
{
    bind->buffer_type = type;
    bind->buffer = value != NULL ? (void *)value : length == 0 ? (void *)"" : NULL;
    bind->buffer_length = length;
}

/* Adds the room of a value held whole, and of the 0 byte after it, to
 * *size; 0 when it does not fit a size_t */
int corvenda_whole_room(size_t *size, my_bool is_null, unsigned long length)
{
    if (is_null) return 1;
    if (length >= (size_t)-1 - *size) return 0;
    *size += (size_t)length + 1;
    return 1;
}

/* Value number `column` of the row fetched, held whole: read into block at
 * *used, a 0 byte after it; NULL for a NULL column.  *failed is set when the
 * client library does not hand the value over. */
char *corvenda_whole_value(MYSQL_STMT *stmt, unsigned int column, my_bool is_null, unsigned long length,
                           char *block, size_t *used, int *failed)
{
    MYSQL_BIND bind;
    char *value;

    if (is_null) return NULL;
    value = block + *used;
    *used += (size_t)length + 1;
    if (length != 0) {
        memset(&bind, 0, sizeof(bind));
        bind.buffer_type = MYSQL_TYPE_BLOB;
        bind.buffer = value;
        bind.buffer_length = length;
        if (mysql_stmt_fetch_column(stmt, &bind, column, 0) != 0) *failed = 1;
    }
    value[length] = '\0';
    return value;
}

/* Frees a chain of blocks of values held whole; each block begins with the
 * address of the next.  A record's held is a chain of one block, or NULL. */
void corvenda_release_held(void **held)
{
    void *next;
    while (*held != NULL) {
        next = *(void **)*held;
        free(*held);
        *held = next;
    }
}

/* The markers a list of count values is sent with: count up to 4, else the
 * next power of two (at most 32768), so that a statement of a list is
 * prepared in a few sizes; the last value fills the markers over count */
unsigned int corvenda_list_markers(unsigned int count)
{
    unsigned int markers = 4;
    if (count <= 4) return count;
    while (markers < count && markers < 32768) markers *= 2;
    return markers < count ? count : markers;
}
