/* The session of the extended form on the server, with the 66 tables
 * item_00 to item_65 (id, v) of many.sql, two more than a session holds
 * statements by default: each statement prepared once and executed again
 * (counted by the server), at most DB_SESSION_STATEMENTS held, the least
 * recently used closed first, none after db_session_free; prepared again
 * unnoticed after mysql_reset_connection, mysql_change_user, and the
 * server's KILL of the connection with a reconnect, and a restart of a
 * server of the test's own under MYSQL_OPT_RECONNECT that gives the same
 * thread id; dropped for another connection; a streamed query that keeps
 * its session's other statements out until its close; two queries of one
 * text open at once. */
#define _POSIX_C_SOURCE 200809L
#define TABLE "session"
#define TEST_DATABASE "corvenda_session"

#include "item_00.h"
#include "item_01.h"
#include "item_02.h"
#include "item_03.h"
#include "item_04.h"
#include "item_05.h"
#include "item_06.h"
#include "item_07.h"
#include "item_08.h"
#include "item_09.h"
#include "item_10.h"
#include "item_11.h"
#include "item_12.h"
#include "item_13.h"
#include "item_14.h"
#include "item_15.h"
#include "item_16.h"
#include "item_17.h"
#include "item_18.h"
#include "item_19.h"
#include "item_20.h"
#include "item_21.h"
#include "item_22.h"
#include "item_23.h"
#include "item_24.h"
#include "item_25.h"
#include "item_26.h"
#include "item_27.h"
#include "item_28.h"
#include "item_29.h"
#include "item_30.h"
#include "item_31.h"
#include "item_32.h"
#include "item_33.h"
#include "item_34.h"
#include "item_35.h"
#include "item_36.h"
#include "item_37.h"
#include "item_38.h"
#include "item_39.h"
#include "item_40.h"
#include "item_41.h"
#include "item_42.h"
#include "item_43.h"
#include "item_44.h"
#include "item_45.h"
#include "item_46.h"
#include "item_47.h"
#include "item_48.h"
#include "item_49.h"
#include "item_50.h"
#include "item_51.h"
#include "item_52.h"
#include "item_53.h"
#include "item_54.h"
#include "item_55.h"
#include "item_56.h"
#include "item_57.h"
#include "item_58.h"
#include "item_59.h"
#include "item_60.h"
#include "item_61.h"
#include "item_62.h"
#include "item_63.h"
#include "item_64.h"
#include "item_65.h"

#include "check.h"

/* X(nn) for every table item_nn */
#define EACH_ITEM(X)                                                                                        \
    X(00) X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(10) X(11) X(12) X(13) X(14) X(15) X(16)   \
    X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33)   \
    X(34) X(35) X(36) X(37) X(38) X(39) X(40) X(41) X(42) X(43) X(44) X(45) X(46) X(47) X(48) X(49) X(50)   \
    X(51) X(52) X(53) X(54) X(55) X(56) X(57) X(58) X(59) X(60) X(61) X(62) X(63) X(64) X(65)
#define ITEMS 66

/* insert_Itemnn of a row with v */
#define INSERT_INTO(n)                                                  \
    static int insert_into_##n(MYSQL *db, DbSession *s, int v)          \
    {                                                                   \
        ST_Item##n r;                                                   \
        DbError err;                                                    \
        r.IdIsNull = 1;                                                 \
        r.V = v;                                                        \
        r.VIsNull = 0;                                                  \
        return insert_Item##n(db, s, &r, &err);                         \
    }
EACH_ITEM(INSERT_INTO)
#define INSERT_NAME(n) insert_into_##n,
static int (*const insert_into[ITEMS])(MYSQL *, DbSession *, int) = {EACH_ITEM(INSERT_NAME)};

/* A session status counter of the server */
static long long status_of(MYSQL *db, const char *name)
{
    Value v;
    if (mysql_query(db, "SHOW SESSION STATUS") != 0) fatal("SHOW SESSION STATUS: %s", mysql_error(db));
    {
        MYSQL_RES *res = mysql_store_result(db);
        MYSQL_ROW row;
        memset(&v, 0, sizeof(v));
        while (res != NULL && (row = mysql_fetch_row(res)) != NULL)
            if (strcmp(row[0], name) == 0) snprintf(v.text, sizeof(v.text), "%s", row[1]);
        mysql_free_result(res);
    }
    return atoll(v.text);
}

/* The statements the server holds for the connection */
static long long held(MYSQL *db) { return status_of(db, "Com_stmt_prepare") - status_of(db, "Com_stmt_close"); }

static long long prepares(MYSQL *db) { return status_of(db, "Com_stmt_prepare"); }

static void test_prepared_once(MYSQL *db)
{
    DbSession s;
    ST_Item00 r;
    DbError err;
    long long before;
    int i;

    step = "without a session every call prepares and closes its statement";
    before = prepares(db);
    for (i = 0; i < 3; ++i) expect_result(insert_into_00(db, NULL, i), FUNC_SUCCESS);
    expect_member_int(prepares(db) - before, 3);
    expect_member_int(held(db), 0);

    step = "with a session each statement is prepared once";
    db_session_init(&s, 0);
    before = prepares(db);
    for (i = 0; i < 5; ++i) expect_result(insert_into_00(db, &s, i), FUNC_SUCCESS);
    for (i = 1; i <= 5; ++i) {
        r.Id = i;
        expect_result(select_Item00_ByKey(db, &s, &r, &err), FUNC_SUCCESS);
    }
    expect_member_int(prepares(db) - before, 2);
    expect_member_int(held(db), 2);
    expect_member_uint(s.count, 2);
    db_session_free(&s);
    expect_member_int(held(db), 0);
}

static void test_bound(MYSQL *db)
{
    DbSession s, small;
    ST_Item00 r;
    DbError err;
    long long before;
    int t;

    step = "a session holds at most DB_SESSION_STATEMENTS, the least recently used closed first";
    db_session_init(&s, 0);
    for (t = 0; t < ITEMS; ++t) expect_result(insert_into[t](db, &s, t), FUNC_SUCCESS);
    expect_member_int(held(db), DB_SESSION_STATEMENTS);
    expect_member_uint(s.count, DB_SESSION_STATEMENTS);
    before = prepares(db);
    expect_result(insert_into[ITEMS - 1](db, &s, 1), FUNC_SUCCESS);
    expect_member_int(prepares(db) - before, 0);
    expect_result(insert_into[0](db, &s, 1), FUNC_SUCCESS);
    expect_member_int(prepares(db) - before, 1);
    expect_member_int(held(db), DB_SESSION_STATEMENTS);
    db_session_free(&s);
    expect_member_int(held(db), 0);

    step = "a session of three statements";
    db_session_init(&small, 3);
    for (t = 0; t < 5; ++t) expect_result(insert_into[t](db, &small, t), FUNC_SUCCESS);
    r.Id = 1;
    expect_result(select_Item00_ByKey(db, &small, &r, &err), FUNC_SUCCESS);
    expect_member_int(held(db), 3);
    db_session_free(&small);
    expect_member_int(held(db), 0);
}

/* The server forgets the statements; the session's next calls work */
static void test_forgotten(MYSQL *db)
{
    DbSession s;
    ST_Item03 r;
    DbError err;
    long long rows;
    my_bool yes = 1;
    unsigned long thread;
    MYSQL *other;

    db_session_init(&s, 0);
    r.IdIsNull = 1;
    r.VIsNull = 1;
    expect_result(insert_Item03(db, &s, &r, &err), FUNC_SUCCESS);
    rows = sql_count(db, "SELECT COUNT(*) FROM item_03");

    step = "after mysql_reset_connection";
    if (mysql_reset_connection(db) != 0) fatal("mysql_reset_connection: %s", mysql_error(db));
    r.IdIsNull = 1;
    expect_result(insert_Item03(db, &s, &r, &err), FUNC_SUCCESS);
    expect_result(select_Item03_ByKey(db, &s, &r, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM item_03"), rows + 1);

    step = "after mysql_change_user";
    if (mysql_change_user(db, "corvenda", "corvenda-test", TEST_DATABASE) != 0)
        fatal("mysql_change_user: %s", mysql_error(db));
    r.IdIsNull = 1;
    expect_result(insert_Item03(db, &s, &r, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM item_03"), rows + 2);
    db_session_free(&s);

    step = "after the server's KILL of the connection, reconnected by the client library";
    other = connect_db(0);
    mysql_options(other, MYSQL_OPT_RECONNECT, &yes);
    db_session_init(&s, 0);
    r.IdIsNull = 1;
    expect_result(insert_Item03(other, &s, &r, &err), FUNC_SUCCESS);
    thread = mysql_thread_id(other);
    run_sql(db, "KILL %lu", thread);
    r.IdIsNull = 1;
    expect_result(insert_Item03(other, &s, &r, &err), FUNC_SUCCESS);
    if (err.number != 0) failure("error %u %s", err.number, err.message);
    if (mysql_thread_id(other) == thread) failure("the connection was not made again");
    expect_result(select_Item03_ByKey(other, &s, &r, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM item_03"), rows + 4);

    step = "after the server's KILL of the connection, connected again by the caller";
    run_sql(db, "KILL %lu", mysql_thread_id(other));
    mysql_close(other);
    other = connect_db(0);
    r.IdIsNull = 1;
    expect_result(insert_Item03(other, &s, &r, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM item_03"), rows + 5);
    expect_member_int(held(other), 1);

    step = "a session given another connection";
    r.IdIsNull = 1;
    expect_result(insert_Item03(db, &s, &r, &err), FUNC_SUCCESS);
    expect_member_int(held(other), 0);
    if (s.mysql != db) failure("the session does not follow the connection it was given");
    db_session_free(&s);
    mysql_close(other);
}

static void test_queries(MYSQL *db)
{
    DbSession s;
    DbError err;
    ST_Item01 page[PAGE_SIZE], a[PAGE_SIZE];
    CUR_Item01 cursor, second;
    unsigned int rows, second_rows, total = 0, second_total = 0, i;
    long long before;
    int ret, calls = 0;

    run_sql(db, "TRUNCATE TABLE item_01");
    run_sql(db, "INSERT INTO item_01 (v) SELECT seq FROM seq_1_to_10000");
    db_session_init(&s, 0);

    step = "a streamed query keeps the session's other statements out until its close";
    expect_result(query_Item01_Stream(db, &s, &cursor, "Order By id", NULL, 0, &err), FUNC_SUCCESS);
    while ((ret = query_Item01_Next(&cursor, page, &rows, &err)) == FUNC_SUCCESS) {
        for (i = 0; i < rows; ++i)
            if (page[i].V != (int)(total + i + 1)) failure("row %u holds %d", total + i, page[i].V);
        total += rows;
        if (++calls == 3) {
            expect_result(insert_into_02(db, &s, 1), FUNC_FAIL);
            expect_result(query_Item01(db, &s, &second, NULL, NULL, 0, &err), FUNC_FAIL);
            if (strcmp(err.sqlstate, "HY010") != 0) failure("SQLSTATE %s, want HY010", err.sqlstate);
            query_Item01_Close(&second);
        }
    }
    expect_result(ret, NOT_FOUND);
    expect_member_uint(total, 10000);
    query_Item01_Close(&cursor);
    expect_result(insert_into_02(db, &s, 1), FUNC_SUCCESS);

    step = "a closed query's statement goes back to the session";
    before = prepares(db);
    expect_result(query_Item01_Stream(db, &s, &cursor, "Order By id", NULL, 0, &err), FUNC_SUCCESS);
    expect_result(query_Item01_Next(&cursor, page, &rows, &err), FUNC_SUCCESS);
    query_Item01_Close(&cursor);
    expect_member_int(prepares(db) - before, 0);
    expect_result(insert_into_02(db, &s, 2), FUNC_SUCCESS);

    step = "two stored queries of one text open at once";
    expect_result(query_Item01(db, &s, &cursor, "Order By id", NULL, 0, &err), FUNC_SUCCESS);
    expect_result(query_Item01(db, &s, &second, "Order By id", NULL, 0, &err), FUNC_SUCCESS);
    total = 0;
    while (query_Item01_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS) {
        total += rows;
        if (query_Item01_Next(&second, a, &second_rows, &err) == FUNC_SUCCESS) second_total += second_rows;
        if (rows != second_rows || page[0].V != a[0].V) failure("the queries differ at row %u", total);
        expect_result(insert_into_02(db, &s, 3), FUNC_SUCCESS);
    }
    expect_member_uint(total, 10000);
    expect_member_uint(second_total, 10000);
    query_Item01_Close(&cursor);
    query_Item01_Close(&second);
    query_Item01_Close(&second);
    if (held(db) != (long long)s.count) failure("the server holds %lld statements, the session %u", held(db), s.count);
    db_session_free(&s);
    expect_member_int(held(db), 0);
}

/* Runs a command of the test server's script (tests/server/server.sh) */
static void server_script(const char *script, const char *action, const char *dir, const char *schema)
{
    char command[4096];
    snprintf(command, sizeof(command), "'%s' %s '%s' %s%s%s >/dev/null", script, action, dir,
             schema != NULL ? "'" : "", schema != NULL ? schema : "", schema != NULL ? "'" : "");
    if (system(command) != 0) fatal("%s failed", command);
}

/* A restart of the server under a session, the connection made again by
 * the client library (MYSQL_OPT_RECONNECT) with the thread id it had
 * before: the server's first connection after a start is always the same
 * number, so the test restarts its own server once before it connects and
 * once under the session.  Connector/C leaves the statements of the
 * connection before as not prepared, with the connection set; they are
 * prepared again, and only a call whose statement may have reached the
 * server fails. */
static void test_restarted(void)
{
    const char *script = getenv("CORVENDA_SERVER_SCRIPT");
    const char *dir = getenv("CORVENDA_RESTART_DIR");
    const char *schema = getenv("CORVENDA_RESTART_SCHEMA");
    char socket_file[1024];
    MYSQL *own;
    DbSession s;
    ST_Item05 r;
    DbError err;
    my_bool yes = 1;
    unsigned long before, after;
    int i, failed, restart;

    if (script == NULL || dir == NULL || schema == NULL) {
        printf("[%s] no server of its own: the restart is not tried\n", TABLE);
        return;
    }
    step = "a server of the test's own";
    server_script(script, "start", dir, schema);
    server_script(script, "restart", dir, NULL);
    snprintf(socket_file, sizeof(socket_file), "%s/mysql.sock", dir);
    own = mysql_init(NULL);
    if (own == NULL) fatal("mysql_init failed");
    mysql_options(own, MYSQL_OPT_RECONNECT, &yes);
    if (!mysql_real_connect(own, NULL, "corvenda", "corvenda-test", "corvenda_test", 0, socket_file, 0))
        fatal("cannot connect through %s: %s", socket_file, mysql_error(own));
    db_session_init(&s, 0);
    r.IdIsNull = 1;
    r.V = 5;
    r.VIsNull = 0;
    expect_result(insert_Item05(own, &s, &r, &err), FUNC_SUCCESS);
    expect_result(select_Item05_ByKey(own, &s, &r, &err), FUNC_SUCCESS);
    before = mysql_thread_id(own);

    /* First a call of the session finds the connection lost, then the
     * caller's mysql_ping, which connects again before the session's next
     * call */
    for (restart = 0; restart < 2; restart++) {
        step = restart == 0 ? "after a restart of the server with the same thread id"
                            : "after a restart of the server and mysql_ping";
        server_script(script, "restart", dir, NULL);
        if (restart == 1 && mysql_ping(own) != 0) fatal("mysql_ping: %s", mysql_error(own));
        for (i = 0, failed = 0; i < 4; i++) {
            r.V = 0;
            if (select_Item05_ByKey(own, &s, &r, &err) != FUNC_SUCCESS) {
                printf("[%s] %s, call %d: error %u (%s) %s\n", TABLE, step, i + 1, err.number, err.sqlstate,
                       err.message);
                failed++;
            } else {
                expect_member_int(r.V, 5);
            }
        }
        r.IdIsNull = 1;
        expect_result(insert_Item05(own, &s, &r, &err), FUNC_SUCCESS);
        if (failed > (restart == 0 ? 1 : 0)) failure("%d of 4 calls failed", failed);
        after = mysql_thread_id(own);
        if (after != before)
            failure("the restart gave the thread id %lu, %lu before: the test does not reach its fault", after, before);
    }
    db_session_free(&s);
    mysql_close(own);
    server_script(script, "stop", dir, NULL);
}

int main(int argc, char **argv)
{
    MYSQL *db;
    start(argc, argv);
    db = connect_db(0);
    test_prepared_once(db);
    test_bound(db);
    test_forgotten(db);
    test_queries(db);
    test_restarted();
    mysql_close(db);
    return finish();
}
