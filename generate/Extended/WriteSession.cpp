// The statement helpers of <table>.c that every generated function calls:
// a statement is prepared or found again among those of the caller's
// session (DbSession, declared in every header), bound, executed, prepared
// again when the server has forgotten it, and at the end of its use kept by
// the session or closed.  A query takes its statement out of the session
// while it is open and gives it back at its close.
//
// /* The hash of a statement text, by which a session finds it again (FNV-1a) */
// static unsigned long sql_hash(const char *sql, size_t length)
// ...
// static MYSQL_STMT *run_statement(MYSQL *hMysql, DbSession *session, const char *sql, size_t length,
//                                  MYSQL_BIND *params, unsigned int n, unsigned int rows, unsigned long prefetch,
//                                  DbError *err)
// {
//     int again;
//     for (again = 0;; again = 1) {
//         MYSQL_STMT *stmt = prepared_statement(hMysql, session, sql, length, prefetch != 0, err);
// ...
// static void give_back(DbSession *session, DbStatement *taken, unsigned long generation)
// ...
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

// The text goes out in several pieces so that parts of run_statement can depend on the table's
// wholes and byte_arrays counts. The order is fixed: the helpers are static functions without
// prototypes, so each is written before the first one that calls it, with held_statement ahead of
// end_statement and end_failed ahead of run_statement. Moving a piece breaks the C file that comes
// out.
void TavrinExtended::write_statement_helpers() {
    // The hash is masked to 32 bits, so it is the same where unsigned long has 64, and it only
    // narrows the search: length, cursor and memcmp decide a match. hold_statement copies the text
    // before it closes an old statement, so a failed malloc leaves the session as it was. The
    // statement to close is the one with the lowest used: with a capacity of 2 and used values 5
    // and 3, the one with 3 goes. Each hit in prepared_statement raises used from the session's
    // clock.
    write_lines(R"c(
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
)c");
    if (plan.record.wholes != 0) {
        write_lines(R"c(
    unsigned long cursor = prefetch != 0 ? CURSOR_TYPE_READ_ONLY : CURSOR_TYPE_NO_CURSOR;
    unsigned long fetch = prefetch != 0 ? prefetch : 1;
)c");
    }
    if (plan.record.wholes + plan.record.byte_arrays != 0) {
        // bind_bytes and bind_whole mark a member that cannot be sent.
        write_lines(R"c(
    unsigned int i;
    char message[96];
)c");
    }
    write("    int again;\n\n");
    if (plan.record.wholes + plan.record.byte_arrays != 0) {
        write_lines(R"c(
    for (i = 0; i < n; i++) {
        if (params[i].buffer == NULL && params[i].buffer_length != 0) {
            snprintf(message, sizeof(message), "Parameter %u has a length beyond its member, or no pointer", i + 1);
            keep_error(err, FUNC_FAIL, 0, "HY090", message);
            return NULL;
        }
    }
)c");
    }
    write_lines(R"c(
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
)c");
    if (plan.record.wholes != 0) {
        write_lines(R"c(
        mysql_stmt_attr_set(stmt, STMT_ATTR_CURSOR_TYPE, &cursor);
        mysql_stmt_attr_set(stmt, STMT_ATTR_PREFETCH_ROWS, &fetch);
)c");
    }
    write_lines(R"c(
        if ((n == 0 || mysql_stmt_bind_param(stmt, params) == 0) && mysql_stmt_execute(stmt) == 0) return stmt;
        if (session == NULL || again || !statement_forgotten(stmt)) {
            end_failed(session, stmt, err);
            return NULL;
        }
        forget_statements(session);
    }
}

)c");
    // A query file without a cursor takes no statement out.
    if (!cursor_helpers) return;
    // Taking moves ownership of the statement and its text to taken, so hold_statement cannot
    // close it to make room while its rows are being read, and the same SQL run meanwhile gets a
    // statement of its own. The last entry fills the gap: with 3 held and the first taken, the
    // third moves to the front and count becomes 2. Order does not matter, as age is in used. A
    // null sql marks a statement the session never held; generation is then not written, and
    // give_back closes the statement. Clearing stmt makes a second give_back do nothing.
    write_lines(R"c(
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

)c");
}

}  // namespace tavrin
