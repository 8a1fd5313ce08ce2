/* The batch functions of the extended form on the server, with the tables
 * of ext.sql: the keys insert_<T>_Many hands back exact under four
 * concurrent inserters, on each path (array binding or multi-row
 * statements, RETURNING or consecutive keys), also when some records give
 * their own key; defaults and NULLs per record; a failure in the middle
 * (how many records went in, none inside the caller's transaction);
 * update_<T>_ByKeys on both paths and its failure; select_<T>_ByKeys by an
 * IN list and record by record, with a missing and a repeated key.  And
 * what the caller is told when things go wrong: a deadlock that ends the
 * caller's transaction in the middle of a call, a connection lost after the
 * server took a commit (through a proxy that drops it), flagged members
 * with garbage lengths, keys of 0, and keys an engine numbers per group. */
#define _POSIX_C_SOURCE 200809L
#define TABLE "batch"
#define TEST_DATABASE "corvenda_batch"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "ext_account.h"
#include "ext_bytes.h"
#include "ext_group.h"
#include "ext_note.h"
#include "ext_solo.h"
#include "ext_types.h"

#include "check.h"

/* The paths of the batch functions: what the session avoids */
static const unsigned int paths[] = {0, DB_AVOID_RETURNING, DB_AVOID_ARRAYS, DB_AVOID_ARRAYS | DB_AVOID_RETURNING};
static const char *const path_names[] = {"array binding with RETURNING", "array binding, consecutive keys",
                                         "multi-row statements with RETURNING", "multi-row statements, consecutive keys"};
#define PATHS 4

/* A session on path p, named in the messages */
static void path_session(DbSession *s, unsigned int p)
{
    db_session_init(s, 0);
    s->avoid = paths[p];
    step = path_names[p];
}

/* A new account: every record asks for its key; the level and the nickname
 * are left to their defaults in some records */
static void new_account(ST_ExtAccount *a, const char *prefix, unsigned int n)
{
    memset(a, 0, sizeof(*a));
    snprintf(a->Email, sizeof(a->Email), "%s-%u@example.org", prefix, n);
    a->IdIsNull = 1;
    a->Level = (int)(n % 50) + 2;
    a->LevelIsNull = n % 3 == 0;
    set_text(a->Nickname, "nick");
    a->NicknameIsNull = n % 4 == 0;
    a->BalanceIsNull = a->CreatedIsNull = a->TouchedIsNull = 1;
}

/* --- keys under concurrent inserters -------------------------------------- */

#define INSERTERS 4
#define CALLS 3
#define CALL_RECORDS 1500

typedef struct {
    unsigned int path, thread;
    ST_ExtAccount *records;  /* CALLS * CALL_RECORDS */
    int failed;
    DbError err;
} Inserter;

static void *insert_accounts(void *argument)
{
    Inserter *job = (Inserter *)argument;
    MYSQL *db = connect_db(0);
    DbSession s;
    unsigned int call, i, done;
    char prefix[32];
    db_session_init(&s, 0);
    s.avoid = job->path;
    for (call = 0; call < CALLS; ++call) {
        ST_ExtAccount *rows = job->records + call * CALL_RECORDS;
        snprintf(prefix, sizeof(prefix), "p%u-t%u-c%u", job->path, job->thread, call);
        for (i = 0; i < CALL_RECORDS; ++i) {
            new_account(&rows[i], prefix, i);
            /* Every hundredth record gives its own key, below the keys the
             * server gives (they start at 1000000000) */
            if (i % 100 == 99) {
                rows[i].Id = 100000000ULL + job->path * 1000000ULL + job->thread * 10000ULL + call * 2000ULL + i;
                rows[i].IdIsNull = 0;
            }
        }
        if (insert_ExtAccount_Many(db, &s, rows, CALL_RECORDS, &done, &job->err) != FUNC_SUCCESS ||
            done != CALL_RECORDS)
            job->failed = 1;
    }
    db_session_free(&s);
    mysql_close(db);
    return NULL;
}

/* A stored account, for the comparison with the records */
typedef struct {
    unsigned long long id;
    char email[65];
    int level;
    char nickname[21];
} Stored;

static int by_id(const void *a, const void *b)
{
    unsigned long long x = ((const Stored *)a)->id, y = ((const Stored *)b)->id;
    return x < y ? -1 : x > y;
}

static void test_concurrent_keys(MYSQL *db)
{
    static ST_ExtAccount records[INSERTERS][CALLS * CALL_RECORDS];
    static Stored stored[INSERTERS * CALLS * CALL_RECORDS + 1];
    Inserter jobs[INSERTERS];
    pthread_t threads[INSERTERS];
    unsigned int p, t, i, count;
    for (p = 0; p < PATHS; ++p) {
        MYSQL_RES *res;
        MYSQL_ROW row;
        step = path_names[p];
        for (t = 0; t < INSERTERS; ++t) {
            memset(&jobs[t], 0, sizeof(jobs[t]));
            jobs[t].path = paths[p];
            jobs[t].thread = t;
            jobs[t].records = records[t];
            if (pthread_create(&threads[t], NULL, insert_accounts, &jobs[t]) != 0) fatal("pthread_create");
        }
        for (t = 0; t < INSERTERS; ++t) pthread_join(threads[t], NULL);
        for (t = 0; t < INSERTERS; ++t)
            if (jobs[t].failed) failure("inserter %u: error %u %s", t, jobs[t].err.number, jobs[t].err.message);
        /* Each record's key is the key of its row */
        run_sql(db, "SELECT id, email, level, IFNULL(nickname, '-') FROM ext_account WHERE email LIKE 'p%u-%%'",
                paths[p]);
        res = mysql_store_result(db);
        count = 0;
        while (res != NULL && (row = mysql_fetch_row(res)) != NULL && count < INSERTERS * CALLS * CALL_RECORDS) {
            stored[count].id = strtoull(row[0], NULL, 10);
            snprintf(stored[count].email, sizeof(stored[count].email), "%s", row[1]);
            stored[count].level = atoi(row[2]);
            snprintf(stored[count].nickname, sizeof(stored[count].nickname), "%s", row[3]);
            ++count;
        }
        mysql_free_result(res);
        expect_member_uint(count, INSERTERS * CALLS * CALL_RECORDS);
        qsort(stored, count, sizeof(Stored), by_id);
        for (t = 0; t < INSERTERS; ++t)
            for (i = 0; i < CALLS * CALL_RECORDS; ++i) {
                const ST_ExtAccount *a = &records[t][i];
                Stored probe, *found;
                if (a->IdIsNull) {
                    failure("inserter %u, record %u: no key", t, i);
                    continue;
                }
                probe.id = a->Id;
                found = (Stored *)bsearch(&probe, stored, count, sizeof(Stored), by_id);
                if (found == NULL || strcmp(found->email, a->Email) != 0) {
                    failure("inserter %u, record %u (%s): key %llu is the key of %s", t, i, a->Email, a->Id,
                            found != NULL ? found->email : "no row");
                    continue;
                }
                if (found->level != (a->LevelIsNull ? 1 : a->Level) ||
                    strcmp(found->nickname, a->NicknameIsNull ? "anon" : "nick") != 0)
                    failure("record %s: stored level %d, nickname %s", a->Email, found->level, found->nickname);
            }
    }
}

/* --- a failure in the middle ----------------------------------------------- */

static void test_partial_failure(MYSQL *db)
{
    static ST_ExtAccount rows[2500];
    ST_ExtAccount before;
    DbSession s;
    DbError err;
    unsigned int done, i, p;
    char prefix[32];
    ST_ExtAccount first;

    new_account(&first, "taken", 0);
    expect_result(insert_ExtAccount(db, NULL, &first, &err), FUNC_SUCCESS);
    for (p = 0; p < PATHS; p += 2) {
        db_session_init(&s, 0);
        s.avoid = paths[p];

        step = path_names[p];
        snprintf(prefix, sizeof(prefix), "autocommit%u", p);
        for (i = 0; i < 2500; ++i) new_account(&rows[i], prefix, i);
        set_text(rows[1700].Email, first.Email);
        expect_result(insert_ExtAccount_Many(db, &s, rows, 2500, &done, &err), FUNC_FAIL);
        expect_error(err, 1062, "23000");
        /* The statement of records 0 to 999 went in, the one of 1000 to 1999 did not */
        expect_member_uint(done, 1000);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE email LIKE '%s-%%'", prefix), 1000);
        expect_member_int(rows[999].IdIsNull, 0);
        expect_member_int(rows[1000].IdIsNull, 1);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE id = %llu AND email = '%s'",
                                    rows[999].Id, rows[999].Email),
                          1);

        step = "a failure inside the caller's transaction";
        snprintf(prefix, sizeof(prefix), "transaction%u", p);
        for (i = 0; i < 2500; ++i) new_account(&rows[i], prefix, i);
        set_text(rows[1700].Email, first.Email);
        run_sql(db, "START TRANSACTION");
        new_account(&before, prefix, 9999);
        expect_result(insert_ExtAccount(db, &s, &before, &err), FUNC_SUCCESS);
        expect_result(insert_ExtAccount_Many(db, &s, rows, 2500, &done, &err), FUNC_FAIL);
        expect_error(err, 1062, "23000");
        expect_member_uint(done, 0);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE email LIKE '%s-%%'", prefix), 1);
        for (i = 0; i < 2500; ++i)
            if (!rows[i].IdIsNull) failure("record %u keeps the key %llu of a row taken back", i, rows[i].Id);
        run_sql(db, "COMMIT");
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE id = %llu", before.Id), 1);
        db_session_free(&s);
    }
}

/* --- update_<T>_ByKeys ------------------------------------------------------ */

static void test_update(MYSQL *db)
{
    static ST_ExtNote notes[2500];
    static ST_ExtAccount accounts[1500];
    DbSession s;
    DbError err;
    unsigned int done, i, p;

    for (p = 0; p < PATHS; p += 2) {
        path_session(&s, p);
        run_sql(db, "DELETE FROM ext_note");
        for (i = 0; i < 2500; ++i) {
            memset(&notes[i], 0, sizeof(notes[i]));
            notes[i].Owner = (int)(i % 7);
            notes[i].Seq = (int)i;
            notes[i].BodyIsNull = 1;
        }
        expect_result(insert_ExtNote_Many(db, &s, notes, 2500, &done, &err), FUNC_SUCCESS);
        expect_member_uint(done, 2500);
        /* insert_ExtNote has the same statement text as the arrays: the
         * session's statement, executed again for one record */
        notes[0].Owner = 99;
        expect_result(insert_ExtNote(db, &s, &notes[0], &err), FUNC_SUCCESS);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_note WHERE owner = 99"), 1);
        run_sql(db, "DELETE FROM ext_note WHERE owner = 99");
        notes[0].Owner = 0;
        for (i = 0; i < 2500; ++i) {
            snprintf(notes[i].Body, sizeof(notes[i].Body), "body %u", i);
            notes[i].BodyIsNull = i % 4 == 0;
        }
        run_sql(db, "START TRANSACTION");
        expect_result(update_ExtNote_ByKeys(db, &s, notes, 2500, &done, &err), FUNC_SUCCESS);
        run_sql(db, "COMMIT");
        expect_member_uint(done, 2500);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_note WHERE body IS NULL"), 625);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_note WHERE body = CONCAT('body ', seq)"), 1875);

        step = "update_ExtAccount_ByKeys: a duplicate e-mail in the middle";
        run_sql(db, "DELETE FROM ext_account WHERE email LIKE 'update-%%'");
        for (i = 0; i < 1500; ++i) new_account(&accounts[i], "update", i);
        expect_result(insert_ExtAccount_Many(db, &s, accounts, 1500, &done, &err), FUNC_SUCCESS);
        for (i = 0; i < 1500; ++i) {
            snprintf(accounts[i].Email, sizeof(accounts[i].Email), "update-%u@example.com", i);
            accounts[i].LevelIsNull = 0;
            accounts[i].Level = 77;
        }
        set_text(accounts[1200].Email, "update-0@example.com");
        run_sql(db, "START TRANSACTION");
        expect_result(update_ExtAccount_ByKeys(db, &s, accounts, 1500, &done, &err), FUNC_FAIL);
        expect_error(err, 1062, "23000");
        expect_member_uint(done, 0);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE level = 77"), 0);
        run_sql(db, "COMMIT");
        expect_result(update_ExtAccount_ByKeys(db, &s, accounts, 1500, &done, &err), FUNC_FAIL);
        /* Array binding: the statement of records 0 to 999 went in; one
         * statement a record: records 0 to 1199 */
        expect_member_uint(done, paths[p] & DB_AVOID_ARRAYS ? 1200 : 1000);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE level = 77"),
                          paths[p] & DB_AVOID_ARRAYS ? 1200 : 1000);
        run_sql(db, "UPDATE ext_account SET level = 1 WHERE level = 77");
        db_session_free(&s);
    }
}

/* --- select_<T>_ByKeys ------------------------------------------------------ */

static void test_select(MYSQL *db)
{
    static ST_ExtAccount accounts[1202], got[1203];
    ST_ExtNote notes[3];
    char found[1203];
    DbSession s;
    DbError err;
    unsigned int done, i;

    db_session_init(&s, 0);
    step = "select_ExtAccount_ByKeys, an IN list";
    for (i = 0; i < 1202; ++i) new_account(&accounts[i], "select", i);
    expect_result(insert_ExtAccount_Many(db, &s, accounts, 1202, &done, &err), FUNC_SUCCESS);
    for (i = 0; i < 1202; ++i) {
        fill_garbage(got[i]);
        got[i].Id = accounts[1201 - i].Id;
    }
    got[1202].Id = 999999999;  /* no such row */
    got[1201].Id = got[3].Id;   /* a key twice */
    expect_result(select_ExtAccount_ByKeys(db, &s, got, 1203, found, &err), NOT_FOUND);
    expect_error(err, 0, "00000");
    for (i = 0; i < 1202; ++i) {
        const ST_ExtAccount *want = i == 1201 ? &accounts[1198] : &accounts[1201 - i];
        if (!found[i]) failure("record %u not found", i);
        else if (strcmp(got[i].Email, want->Email) != 0) failure("record %u: %s, want %s", i, got[i].Email, want->Email);
    }
    expect_member_int(found[1202], 0);
    expect_member_uint(got[1202].Id, 999999999);
    expect_result(select_ExtAccount_ByKeys(db, &s, got, 1202, NULL, &err), FUNC_SUCCESS);

    step = "select_ExtNote_ByKeys, a record at a time";
    notes[0].Owner = 1;
    notes[0].Seq = 1;
    notes[1].Owner = 99;
    notes[1].Seq = 1;
    notes[2].Owner = 2;
    notes[2].Seq = 2;
    expect_result(select_ExtNote_ByKeys(db, &s, notes, 3, found, &err), NOT_FOUND);
    expect_member_int(found[0] + found[1] * 2 + found[2] * 4, 5);
    expect_member_int(notes[2].Owner, 2);
    db_session_free(&s);
}

/* --- NULLs of every type ----------------------------------------------------- */

static void test_nulls(MYSQL *db)
{
    static ST_ExtTypes rows[1100];
    DbSession s;
    DbError err;
    unsigned int done, i, p;
    for (p = 0; p < PATHS; ++p) {
        path_session(&s, p);
        run_sql(db, "TRUNCATE TABLE ext_types");
        for (i = 0; i < 1100; ++i) {
            memset(&rows[i], 0, sizeof(rows[i]));
            rows[i].IdIsNull = 1;
            rows[i].IntS = (int)i;
            set_text(rows[i].Label, "label");
            set_text(rows[i].Day, "2024-02-29");
            set_text(rows[i].Price, "1.5");
            set_text(rows[i].BigPrice, "2.5");
            set_text(rows[i].Size, "small");
            set_text(rows[i].Clock, "10:00:00");
            set_text(rows[i].Moment, "2024-02-29 10:00:00");
            set_text(rows[i].Stamp, "2024-02-29 10:00:00");
            rows[i].Vintage = 2024;
            /* Every nullable column NULL in every other record */
            rows[i].TinySIsNull = rows[i].TinyUIsNull = rows[i].SmallSIsNull = rows[i].SmallUIsNull = (char)(i % 2);
            rows[i].MediumSIsNull = rows[i].IntUIsNull = rows[i].BigSIsNull = rows[i].BigUIsNull = (char)(i % 2);
            rows[i].FloatVIsNull = rows[i].DoubleVIsNull = rows[i].PriceIsNull = rows[i].CodeIsNull = (char)(i % 2);
            rows[i].LabelIsNull = rows[i].SizeIsNull = rows[i].DayIsNull = rows[i].ClockIsNull = (char)(i % 2);
            rows[i].MomentIsNull = rows[i].StampIsNull = rows[i].VintageIsNull = (char)(i % 2);
            rows[i].BigPriceIsNull = (char)(i % 2);
        }
        expect_result(insert_ExtTypes_Many(db, &s, rows, 1100, &done, &err), FUNC_SUCCESS);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_types WHERE label IS NULL AND tiny_s IS NULL"
                                        " AND stamp IS NULL AND big_price IS NULL AND int_s % 2 = 1"),
                          550);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_types WHERE label = 'label' AND day = '2024-02-29'"
                                        " AND price = 1.5 AND vintage = 2024 AND int_s % 2 = 0"),
                          550);
        for (i = 0; i < 1100; ++i)
            if (rows[i].IdIsNull || (i > 0 && rows[i].Id <= rows[i - 1].Id)) failure("record %u: key %u", i, rows[i].Id);
        db_session_free(&s);
    }
}

/* --- a deadlock ends the caller's transaction -------------------------------- */

/* A batch call run in a thread of its own, to be blocked and deadlocked */
typedef struct {
    MYSQL *db;
    DbSession *session;
    ST_ExtAccount *rows;
    unsigned int count, done;
    int update, ret;
    DbError err;
} Batch;

static void *run_batch(void *argument)
{
    Batch *b = (Batch *)argument;
    b->ret = b->update ? update_ExtAccount_ByKeys(b->db, b->session, b->rows, b->count, &b->done, &b->err)
                       : insert_ExtAccount_Many(b->db, b->session, b->rows, b->count, &b->done, &b->err);
    return NULL;
}

/* Waits until a transaction waits for a lock (INNODB_TRX may not tell it) */
static void wait_for_lock_wait(MYSQL *db)
{
    struct timespec pause = {0, 10000000};
    int i, waits = 0;
    for (i = 0; i < 1000 && !waits; ++i) {
        MYSQL_RES *res;
        MYSQL_ROW row;
        nanosleep(&pause, NULL);
        run_sql(db, "SHOW ENGINE INNODB STATUS");
        res = mysql_store_result(db);
        row = res != NULL ? mysql_fetch_row(res) : NULL;
        waits = row != NULL && row[2] != NULL && strstr(row[2], "TRX HAS BEEN WAITING") != NULL;
        mysql_free_result(res);
    }
    if (!waits) fatal("no transaction waits for a lock");
}

/* The batch's connection holds a transaction; its second statement waits
 * for a row another transaction inserted, which then waits for a row of
 * the batch's: the server rolls back the lighter transaction, the
 * batch's (the other one inserted 5000 rows first), in the middle of the
 * call.  Nothing of the call stays, and no record keeps a key. */
static void test_deadlock(MYSQL *db)
{
    static ST_ExtAccount rows[2000];
    unsigned int p, i, update;
    char prefix[32];
    for (update = 0; update < 2; ++update)
        for (p = 0; p < PATHS; p += update ? 2 : 1) {
            MYSQL *victim = connect_db(0), *other = connect_db(0);
            DbSession s;
            Batch b;
            pthread_t thread;
            path_session(&s, p);
            snprintf(prefix, sizeof(prefix), "deadlock%u%u", update, p);
            for (i = 0; i < 2000; ++i) new_account(&rows[i], prefix, i);
            if (update) {
                /* The rows to update, and the row the second statement waits for */
                expect_result(insert_ExtAccount_Many(db, &s, rows, 2000, &b.done, &b.err), FUNC_SUCCESS);
                for (i = 0; i < 2000; ++i) {
                    rows[i].Level = 55;
                    rows[i].LevelIsNull = 0;
                }
            }
            run_sql(other, "START TRANSACTION");
            run_sql(other, "INSERT INTO ext_account (email) SELECT CONCAT('%s-heavy-', seq) FROM seq_1_to_5000",
                    prefix);
            if (update)
                run_sql(other, "UPDATE ext_account SET level = 3 WHERE email = '%s'", rows[1500].Email);
            else
                run_sql(other, "INSERT INTO ext_account (email) VALUES ('%s')", rows[1500].Email);
            run_sql(victim, "START TRANSACTION");
            run_sql(victim, "INSERT INTO ext_account (email) VALUES ('%s-lock')", prefix);
            memset(&b, 0, sizeof(b));
            b.db = victim;
            b.session = &s;
            b.rows = rows;
            b.count = 2000;
            b.update = (int)update;
            if (pthread_create(&thread, NULL, run_batch, &b) != 0) fatal("pthread_create");
            wait_for_lock_wait(db);
            run_sql(other, "INSERT INTO ext_account (email) VALUES ('%s-lock')", prefix);
            pthread_join(thread, NULL);
            expect_member_int(b.ret, FUNC_FAIL);
            expect_error(b.err, 1213, "40001");
            expect_member_uint(b.done, 0);
            run_sql(victim, "ROLLBACK");
            run_sql(other, "ROLLBACK");
            if (update) {
                expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE email LIKE '%s-%%'"
                                                " AND level = 55", prefix),
                                  0);
            } else {
                expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE email LIKE '%s-%%'", prefix),
                                  0);
                for (i = 0; i < 2000; ++i)
                    if (!rows[i].IdIsNull) {
                        failure("record %u keeps the key %llu of a row the server took back", i, rows[i].Id);
                        break;
                    }
            }
            db_session_free(&s);
            mysql_close(other);
            mysql_close(victim);
        }
}

/* --- the connection lost after the server took the records ------------------ */

/* A proxy between one client and the server that drops both connections
 * once the server answered the nth command of a kind (a COM_QUERY of its
 * text, or a COM_STMT_EXECUTE when text is NULL): the server did it, the
 * client never hears. */
typedef struct {
    char path[64];
    const char *server;
    int listener;
    const char *text;
    unsigned int nth;
} Proxy;

static int proxy_matches(const Proxy *proxy, const unsigned char *payload, unsigned long length)
{
    if (proxy->text == NULL) return length >= 1 && payload[0] == 0x17; /* COM_STMT_EXECUTE */
    return length == 1 + strlen(proxy->text) && payload[0] == 0x03 &&   /* COM_QUERY */
           memcmp(payload + 1, proxy->text, length - 1) == 0;
}

static void *run_proxy(void *argument)
{
    Proxy *proxy = (Proxy *)argument;
    struct sockaddr_un address;
    unsigned char chunk[65536], *pending = NULL;
    size_t pending_length = 0;
    unsigned int seen = 0;
    int client, server, armed = 0;
    client = accept(proxy->listener, NULL, NULL);
    server = socket(AF_UNIX, SOCK_STREAM, 0);
    memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof(address.sun_path), "%s", proxy->server);
    if (client < 0 || server < 0 || connect(server, (struct sockaddr *)&address, sizeof(address)) != 0)
        fatal("the proxy cannot connect");
    for (;;) {
        struct pollfd fds[2];
        ssize_t got;
        fds[0].fd = client;
        fds[1].fd = server;
        fds[0].events = fds[1].events = POLLIN;
        /* Once armed: the server's whole answer is taken and kept from the
         * client, until the server says no more for a while */
        if (poll(fds, 2, armed ? 500 : -1) == 0) break;
        if (fds[1].revents != 0) {
            got = read(server, chunk, sizeof(chunk));
            if (got <= 0) break;
            if (!armed && write(client, chunk, (size_t)got) != got) break;
        }
        if (fds[0].revents != 0) {
            got = read(client, chunk, sizeof(chunk));
            if (got <= 0) break;
            if (write(server, chunk, (size_t)got) != got) break;
            /* The client's commands, whole packets, each the first of its exchange */
            pending = (unsigned char *)realloc(pending, pending_length + (size_t)got);
            if (pending == NULL) fatal("out of memory");
            memcpy(pending + pending_length, chunk, (size_t)got);
            pending_length += (size_t)got;
            while (pending_length >= 4) {
                unsigned long length = pending[0] | (unsigned long)pending[1] << 8 | (unsigned long)pending[2] << 16;
                if (pending_length < 4 + length) break;
                if (pending[3] == 0 && proxy_matches(proxy, pending + 4, length) && ++seen == proxy->nth) armed = 1;
                memmove(pending, pending + 4 + length, pending_length - 4 - length);
                pending_length -= 4 + length;
            }
        }
    }
    free(pending);
    close(client);
    close(server);
    return NULL;
}

static void proxy_start(Proxy *proxy, pthread_t *thread, const char *text, unsigned int nth)
{
    struct sockaddr_un address;
    snprintf(proxy->path, sizeof(proxy->path), "/tmp/corvenda-proxy-%ld.sock", (long)getpid());
    unlink(proxy->path);
    proxy->server = socket_path;
    proxy->text = text;
    proxy->nth = nth;
    proxy->listener = socket(AF_UNIX, SOCK_STREAM, 0);
    memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof(address.sun_path), "%s", proxy->path);
    if (proxy->listener < 0 || bind(proxy->listener, (struct sockaddr *)&address, sizeof(address)) != 0 ||
        listen(proxy->listener, 1) != 0 || pthread_create(thread, NULL, run_proxy, proxy) != 0)
        fatal("the proxy cannot listen at %s", proxy->path);
}

static void proxy_stop(Proxy *proxy, pthread_t thread)
{
    pthread_join(thread, NULL);
    close(proxy->listener);
    unlink(proxy->path);
}

/* Outside a transaction the connection drops after the server took the
 * second of two statements (its execution, or the commit of its arrays):
 * *done counts only the first, and the error says the outcome of the
 * second is unknown, SQLSTATE 08007 */
static void test_lost_commit(MYSQL *db)
{
    static ST_ExtAccount rows[2000];
    unsigned int p, i, done, update;
    char prefix[32];
    for (update = 0; update < 2; ++update)
        for (p = 0; p < PATHS; ++p) {
            const char *server_socket = socket_path;
            /* Array binding commits each execution (update always, insert
             * where no key is wanted or RETURNING tells them); multi-row
             * statements commit on their own */
            int arrays = (paths[p] & DB_AVOID_ARRAYS) == 0 && (update || p == 0);
            MYSQL *lost;
            Proxy proxy;
            pthread_t thread;
            DbSession s;
            DbError err;
            int ret;
            if (update && p % 2 == 1) continue;
            step = path_names[p];
            snprintf(prefix, sizeof(prefix), "lost%u%u", update, p);
            for (i = 0; i < 2000; ++i) new_account(&rows[i], prefix, i);
            if (update) {
                expect_result(insert_ExtAccount_Many(db, NULL, rows, 2000, &done, &err), FUNC_SUCCESS);
                for (i = 0; i < 2000; ++i) {
                    rows[i].Level = 66;
                    rows[i].LevelIsNull = 0;
                }
            }
            /* One update a record: the connection drops after record 1000's */
            proxy_start(&proxy, &thread, arrays ? "Commit" : NULL, update && !arrays ? 1001 : 2);
            socket_path = proxy.path;
            lost = connect_db(0);
            socket_path = server_socket;
            db_session_init(&s, 0);
            s.avoid = paths[p];
            ret = update ? update_ExtAccount_ByKeys(lost, &s, rows, 2000, &done, &err)
                         : insert_ExtAccount_Many(lost, &s, rows, 2000, &done, &err);
            expect_member_int(ret, FUNC_FAIL);
            if (err.number != 2013 && err.number != 2006) failure("error %u, want 2013 or 2006", err.number);
            expect_member_text(err.sqlstate, "08007");
            if (strstr(err.message, update && !arrays ? "Records 1000 to 1000" : "Records 1000 to 1999") == NULL)
                failure("message \"%s\"", err.message);
            /* What the server took: only the first statement is counted */
            expect_member_uint(done, 1000);
            expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE email LIKE '%s-%%'%s", prefix,
                                        update ? " AND level = 66" : ""),
                              update && !arrays ? 1001 : 2000);
            if (!update)
                for (i = 0; i < 2000; ++i)
                    if (rows[i].IdIsNull != (i >= 1000) && (i >= 1000 || (paths[p] & DB_AVOID_RETURNING) == 0))
                        failure("record %u: key flag %d", i, rows[i].IdIsNull);
            db_session_free(&s);
            mysql_close(lost);
            proxy_stop(&proxy, thread);
        }
}

/* --- flagged members, keys of 0, keys numbered per group --------------------- */

/* A flagged member is not read: neither its bytes nor its length */
static void test_flagged_lengths(MYSQL *db)
{
    ST_ExtBytes rows[3];
    DbSession s;
    DbError err;
    unsigned int p, i, done;
    for (p = 0; p < PATHS; ++p) {
        path_session(&s, p);
        run_sql(db, "TRUNCATE TABLE ext_bytes");
        for (i = 0; i < 3; ++i) {
            fill_garbage(rows[i]);
            rows[i].IdIsNull = 1;
            rows[i].DataIsNull = rows[i].TagIsNull = 1;
        }
        rows[1].DataIsNull = 0;
        rows[1].DataLength = 3;
        memcpy(rows[1].Data, "a\0b", 3);
        expect_result(insert_ExtBytes_Many(db, &s, rows, 3, &done, &err), FUNC_SUCCESS);
        expect_member_uint(done, 3);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_bytes WHERE data IS NULL AND tag = 'none'"), 2);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_bytes WHERE data = 'a\\0b' AND id = %u", rows[1].Id),
                          1);
        /* update: NULL where the column may be NULL, else its default */
        for (i = 0; i < 3; ++i) {
            rows[i].DataIsNull = rows[i].TagIsNull = 1;
            rows[i].DataLength = rows[i].TagLength = 0xDEADBEEFUL;
        }
        rows[2].TagIsNull = 0;
        rows[2].TagLength = 2;
        memcpy(rows[2].Tag, "t2", 2);
        expect_result(update_ExtBytes_ByKeys(db, &s, rows, 3, &done, &err), FUNC_SUCCESS);
        expect_member_uint(done, 3);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_bytes WHERE data IS NULL AND tag = 'none'"), 2);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_bytes WHERE tag = 't2' AND id = %u", rows[2].Id), 1);
        db_session_free(&s);
    }
}

/* A key of 0 that the caller gives (a zeroed record) gets the key the
 * server gives; under NO_AUTO_VALUE_ON_ZERO it is stored as 0 and stays */
static void test_zero_keys(MYSQL *db)
{
    static ST_ExtSolo rows[1200];
    DbSession s;
    DbError err;
    unsigned int p, i, done;
    for (p = 0; p < PATHS; ++p) {
        path_session(&s, p);
        run_sql(db, "TRUNCATE TABLE ext_solo");
        /* Zeroed records, a flagged one among them and one that gives its key */
        memset(rows, 0, sizeof(rows));
        for (i = 0; i < 1200; ++i) {
            rows[i].G = (int)i;
            set_text(rows[i].Label, "zero");
        }
        rows[5].IdIsNull = 1;
        rows[7].Id = 5000000;
        expect_result(insert_ExtSolo_Many(db, &s, rows, 1200, &done, &err), FUNC_SUCCESS);
        for (i = 0; i < 1200; ++i)
            if (rows[i].IdIsNull || rows[i].Id == 0 ||
                sql_count(db, "SELECT COUNT(*) FROM ext_solo WHERE id = %u AND g = %u", rows[i].Id, i) != 1) {
                failure("record %u: key %u, flag %d", i, rows[i].Id, rows[i].IdIsNull);
                break;
            }
        expect_member_uint(rows[7].Id, 5000000);

        step = "NO_AUTO_VALUE_ON_ZERO";
        run_sql(db, "SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_AUTO_VALUE_ON_ZERO'");
        memset(rows, 0, 3 * sizeof(rows[0]));
        rows[1].IdIsNull = 1;
        rows[2].Id = 6000000;
        expect_result(insert_ExtSolo_Many(db, &s, rows, 3, &done, &err), FUNC_SUCCESS);
        expect_error(err, 0, "00000");
        expect_member_uint(rows[0].Id, 0);
        expect_member_int(rows[0].IdIsNull, 0);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_solo WHERE id = 0"), 1);
        if (!rows[1].IdIsNull && sql_count(db, "SELECT COUNT(*) FROM ext_solo WHERE id = %u AND g = 0 AND id <> 0",
                                           rows[1].Id) != 1)
            failure("record 1: key %u", rows[1].Id);
        if (!(paths[p] & DB_AVOID_RETURNING)) expect_member_int(rows[1].IdIsNull, 0);
        run_sql(db, "SET SESSION sql_mode = 'STRICT_ALL_TABLES'");

        step = "a failure takes back the keys handed to keys of 0";
        memset(rows, 0, sizeof(rows));
        for (i = 0; i < 1200; ++i) rows[i].G = (int)i;
        rows[1100].Id = 5000000; /* taken */
        run_sql(db, "START TRANSACTION");
        expect_result(insert_ExtSolo_Many(db, &s, rows, 1200, &done, &err), FUNC_FAIL);
        expect_error(err, 1062, "23000");
        run_sql(db, "ROLLBACK");
        expect_member_uint(done, 0);
        for (i = 0; i < 1200; ++i)
            if (rows[i].IdIsNull || rows[i].Id != (i == 1100 ? 5000000u : 0u)) {
                failure("record %u keeps the key %u, flag %d", i, rows[i].Id, rows[i].IdIsNull);
                break;
            }
        db_session_free(&s);
    }
}

/* Records of two groups in a key (g, id) the engine (Aria) numbers per
 * group: each record's key is its row's, or its flag stays 1.  ext_solo's
 * code knows id alone as the key; its table is changed to such a key
 * behind it, which only the server can tell. */
static void test_group_keys(MYSQL *db)
{
    ST_ExtGroup groups[6];
    ST_ExtSolo solos[6];
    DbSession s;
    DbError err;
    unsigned int p, i, done;
    run_sql(db, "TRUNCATE TABLE ext_solo");
    run_sql(db, "ALTER TABLE ext_solo ENGINE=Aria, DROP PRIMARY KEY, ADD PRIMARY KEY (g, id)");
    for (p = 0; p < PATHS; ++p) {
        path_session(&s, p);
        run_sql(db, "TRUNCATE TABLE ext_group");
        run_sql(db, "TRUNCATE TABLE ext_solo");
        for (i = 0; i < 6; ++i) {
            memset(&groups[i], 0, sizeof(groups[i]));
            groups[i].G = (int)(i % 2);
            groups[i].IdIsNull = 1;
            snprintf(groups[i].Label, sizeof(groups[i].Label), "row %u", i);
            memset(&solos[i], 0, sizeof(solos[i]));
            solos[i].G = (int)(i % 2);
            solos[i].IdIsNull = 1;
            snprintf(solos[i].Label, sizeof(solos[i].Label), "row %u", i);
        }
        expect_result(insert_ExtGroup_Many(db, &s, groups, 6, &done, &err), FUNC_SUCCESS);
        expect_result(insert_ExtSolo_Many(db, &s, solos, 6, &done, &err), FUNC_SUCCESS);
        for (i = 0; i < 6; ++i) {
            if (groups[i].IdIsNull ? !(paths[p] & DB_AVOID_RETURNING)
                                   : sql_count(db, "SELECT COUNT(*) FROM ext_group WHERE g = %d AND id = %u"
                                                   " AND label = 'row %u'", groups[i].G, groups[i].Id, i) != 1)
                failure("ext_group record %u: key %u, flag %d", i, groups[i].Id, groups[i].IdIsNull);
            if (solos[i].IdIsNull ? !(paths[p] & DB_AVOID_RETURNING)
                                  : sql_count(db, "SELECT COUNT(*) FROM ext_solo WHERE g = %d AND id = %u"
                                                  " AND label = 'row %u'", solos[i].G, solos[i].Id, i) != 1)
                failure("ext_solo record %u: key %u, flag %d", i, solos[i].Id, solos[i].IdIsNull);
        }
        db_session_free(&s);
    }
    run_sql(db, "TRUNCATE TABLE ext_solo");
    run_sql(db, "ALTER TABLE ext_solo ENGINE=InnoDB, DROP PRIMARY KEY, ADD PRIMARY KEY (id)");
}

int main(int argc, char **argv)
{
    MYSQL *db;
    start(argc, argv);
    db = connect_db(0);
    run_sql(db, "TRUNCATE TABLE ext_account");
    run_sql(db, "ALTER TABLE ext_account AUTO_INCREMENT = 1000000000");
    test_concurrent_keys(db);
    test_partial_failure(db);
    test_update(db);
    test_select(db);
    test_nulls(db);
    test_deadlock(db);
    test_lost_commit(db);
    test_flagged_lengths(db);
    test_zero_keys(db);
    test_group_keys(db);
    mysql_close(db);
    return finish();
}
