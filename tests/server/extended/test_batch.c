/* The batch functions of the extended form on the server, with the tables
 * of ext.sql: the keys insert_<T>_Many hands back exact under four
 * concurrent inserters, on each path (array binding or multi-row
 * statements, RETURNING or consecutive keys), also when some records give
 * their own key; defaults and NULLs per record; a failure in the middle
 * (how many records went in, none inside the caller's transaction);
 * update_<T>_ByKeys on both paths and its failure; select_<T>_ByKeys by an
 * IN list and record by record, with a missing and a repeated key. */
#define _POSIX_C_SOURCE 200809L
#define TABLE "batch"
#define TEST_DATABASE "corvenda_batch"

#include <pthread.h>

#include "ext_account.h"
#include "ext_note.h"
#include "ext_types.h"

#include "check.h"

/* The paths of the batch functions: what the session avoids */
static const unsigned int paths[] = {0, DB_AVOID_RETURNING, DB_AVOID_ARRAYS, DB_AVOID_ARRAYS | DB_AVOID_RETURNING};
static const char *const path_names[] = {"array binding with RETURNING", "array binding, consecutive keys",
                                         "multi-row statements with RETURNING", "multi-row statements, consecutive keys"};
#define PATHS 4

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
        db_session_init(&s, 0);
        s.avoid = paths[p];
        step = path_names[p];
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
        db_session_init(&s, 0);
        s.avoid = paths[p];
        step = path_names[p];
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
    mysql_close(db);
    return finish();
}
