/* The extended form (corvenda-gen --extended) on the server: the files of
 * the three tables of ext.sql, each compiled on its own, linked into this
 * one program.  NULL and values of every type, defaults (CURRENT_TIMESTAMP
 * included), the new key, update to NULL and to DEFAULT, delete, the error
 * record of a duplicate key with nothing printed, and paging with a bound
 * parameter while other statements run in between; all of it once without
 * a session and once with one. */
#define _POSIX_C_SOURCE 200809L
#define TABLE "extended"
#define TEST_DATABASE "corvenda_extended"

#include <unistd.h>

#include "ext_account.h"
#include "ext_note.h"
#include "ext_types.h"

#include "check.h"

/* --- Nothing printed: standard output and error go to a file meanwhile --- */

static FILE *captured;
/* These hold the real descriptors 1 and 2 between begin_quiet and end_quiet. There is one pair, so
   the two calls must alternate: a second begin_quiet before the end would overwrite them and lose
   the way back to the real output. */
static int saved_out = -1, saved_err = -1;

/* The switch is made on the descriptors, not on the stdout stream, so bytes written by a library
   straight to 1 or 2 are caught as well as those of printf. No check should run before end_quiet,
   because its failure message would land in the file and count as printed. */
static void begin_quiet(void)
{
    /* Text still waiting in the buffers belongs to earlier steps. Without the flush it would be
       written after the switch and counted as output of the tested call. */
    fflush(stdout);
    fflush(stderr);
    captured = tmpfile();
    if (captured == NULL) fatal("tmpfile failed");
    saved_out = dup(1);
    saved_err = dup(2);
    /* Both descriptors share the one open file and its position, so output and error follow each
       other instead of overwriting, and the file size is the sum of both. */
    dup2(fileno(captured), 1);
    dup2(fileno(captured), 2);
}

/* The bytes printed since begin_quiet */
static long end_quiet(void)
{
    long printed;
    /* Flushed while 1 and 2 still lead to the file. After the switch back, the buffered bytes
       would appear on the real output and be missing from the count. */
    fflush(stdout);
    fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    /* The copies are closed once 1 and 2 are restored, so repeated use over the rounds of main
       leaks no descriptors. */
    close(saved_out);
    close(saved_err);
    /* The position at the end of the file is the byte count, 0 if nothing was printed. It has to
       be read before fclose, which also removes the temporary file. */
    fseek(captured, 0, SEEK_END);
    printed = ftell(captured);
    fclose(captured);
    return printed;
}

/* --- ext_types: NULL and a value in every type -------------------------- */

static const Field type_fields[] = {
    FIELD(ST_ExtTypes, "tiny_s", SIGNED, TinyS),         FIELD(ST_ExtTypes, "tiny_u", UNSIGNED, TinyU),
    FIELD(ST_ExtTypes, "small_s", SIGNED, SmallS),       FIELD(ST_ExtTypes, "small_u", UNSIGNED, SmallU),
    FIELD(ST_ExtTypes, "medium_s", SIGNED, MediumS),     FIELD(ST_ExtTypes, "int_s", SIGNED, IntS),
    FIELD(ST_ExtTypes, "int_u", UNSIGNED, IntU),         FIELD(ST_ExtTypes, "big_s", SIGNED, BigS),
    FIELD(ST_ExtTypes, "big_u", UNSIGNED, BigU),         FIELD(ST_ExtTypes, "float_v", REAL, FloatV),
    FIELD(ST_ExtTypes, "double_v", REAL, DoubleV),       FIELD(ST_ExtTypes, "price", TEXT, Price),
    FIELD(ST_ExtTypes, "code", TEXT, Code),              FIELD(ST_ExtTypes, "label", TEXT, Label),
    FIELD(ST_ExtTypes, "size", TEXT, Size),              FIELD(ST_ExtTypes, "day", TEXT, Day),
    FIELD(ST_ExtTypes, "clock", TEXT, Clock),            FIELD(ST_ExtTypes, "moment", TEXT, Moment),
    FIELD(ST_ExtTypes, "stamp", TEXT, Stamp),            FIELD(ST_ExtTypes, "vintage", SIGNED, Vintage),
    FIELD(ST_ExtTypes, "big_price", TEXT, BigPrice),
};

/* The flag of every field above, in the same order */
static const size_t type_flags[] = {
    offsetof(ST_ExtTypes, TinySIsNull),   offsetof(ST_ExtTypes, TinyUIsNull),  offsetof(ST_ExtTypes, SmallSIsNull),
    offsetof(ST_ExtTypes, SmallUIsNull),  offsetof(ST_ExtTypes, MediumSIsNull), offsetof(ST_ExtTypes, IntSIsNull),
    offsetof(ST_ExtTypes, IntUIsNull),    offsetof(ST_ExtTypes, BigSIsNull),   offsetof(ST_ExtTypes, BigUIsNull),
    offsetof(ST_ExtTypes, FloatVIsNull),  offsetof(ST_ExtTypes, DoubleVIsNull), offsetof(ST_ExtTypes, PriceIsNull),
    offsetof(ST_ExtTypes, CodeIsNull),    offsetof(ST_ExtTypes, LabelIsNull),  offsetof(ST_ExtTypes, SizeIsNull),
    offsetof(ST_ExtTypes, DayIsNull),     offsetof(ST_ExtTypes, ClockIsNull),  offsetof(ST_ExtTypes, MomentIsNull),
    offsetof(ST_ExtTypes, StampIsNull),   offsetof(ST_ExtTypes, VintageIsNull), offsetof(ST_ExtTypes, BigPriceIsNull),
};

/* Writes one char at each listed offset, so it works only while each flag is a single char in the
   record. IdIsNull is not in the list, and callers set it themselves. */
static void set_type_flags(ST_ExtTypes *t, char value)
{
    size_t i;
    for (i = 0; i < FIELD_COUNT(type_flags); ++i) ((char *)t)[type_flags[i]] = value;
}

/* The column name in the message comes from type_fields at the index of the flag, so an entry
   added to one table must be added to the other at the same place. */
static void expect_type_flags(const ST_ExtTypes *t, char want)
{
    size_t i;
    for (i = 0; i < FIELD_COUNT(type_flags); ++i)
        if (((const char *)t)[type_flags[i]] != want)
            failure("column %s: flag %d, want %d", type_fields[i].column, ((const char *)t)[type_flags[i]], want);
}

/* Asks the server in plain SQL, one query per column, and not through select_ExtTypes_ByKey, so
   that a wrong insert or update cannot be hidden by an equally wrong select. */
static void expect_stored_nulls(MYSQL *db, unsigned int id)
{
    size_t i;
    char name[64];
    for (i = 0; i < FIELD_COUNT(type_fields); ++i)
        if (sql_count(db, "SELECT %s IS NULL FROM ext_types WHERE id = %u",
                      quoted(type_fields[i].column, name, sizeof(name)), id) != 1)
            failure("column %s of the row %u is not NULL", type_fields[i].column, id);
}

/* The unsigned values lie above the signed limit of the same width: 250 is over 127, 65000 over
   32767, 4000000000 over 2147483647. One bound or read as signed would come back negative, 250 as
   -6, and fail the comparison. */
static ST_ExtTypes type_values(void)
{
    ST_ExtTypes t;
    fill_garbage(t);
    t.TinyS = -100;
    t.TinyU = 250;
    t.SmallS = -30000;
    t.SmallU = 65000;
    t.MediumS = -8000000;
    t.IntS = -2000000000;
    t.IntU = 4000000000u;
    t.BigS = -9000000000000000000LL;
    t.BigU = 18000000000000000000ULL;
    t.FloatV = 0.5f;
    /* 0.1 has no exact binary form, unlike the 0.5 above, so it comes back equal only if no digits
       are lost on the way. */
    t.DoubleV = 0.1;
    set_text(t.Price, "1234.5678");
    set_text(t.Code, "ABCDEFGHIJ");
    set_text(t.Label, "a label");
    set_text(t.Size, "medium");
    set_text(t.Day, "2024-02-29");
    set_text(t.Clock, "13:45:07");
    set_text(t.Moment, "2024-02-29 13:45:07");
    set_text(t.Stamp, "2030-01-02 03:04:05");
    t.Vintage = 2024;
    /* This has 24 significant digits, more than a double can hold, so it survives only when
       carried as text all the way. */
    set_text(t.BigPrice, "12345678901234567890.1234");
    set_type_flags(&t, 0);
    /* Asks the insert for a new key; set_type_flags above does not reach this flag. */
    t.IdIsNull = 1;
    return t;
}

static void test_types(MYSQL *db, DbSession *session)
{
    DbError err;
    ST_ExtTypes t, got;
    char where[64];
    unsigned int null_id, value_id;

    step = "insert every column NULL";
    /* The values stay garbage while the flags say NULL, so the insert has to go by the flags; a
       value sent by mistake would show up in expect_stored_nulls. */
    fill_garbage(t);
    set_type_flags(&t, 1);
    t.IdIsNull = 1;
    expect_result(insert_ExtTypes(db, session, &t, &err), FUNC_SUCCESS);
    expect_error(err, 0, "00000");
    expect_member_int(t.IdIsNull, 0);
    /* The insert puts the new key into the record and clears its flag. MAX(id) names the same row
       because main emptied the table before this test. */
    expect_member_uint(t.Id, sql_count(db, "SELECT MAX(id) FROM ext_types"));
    null_id = t.Id;
    expect_stored_nulls(db, null_id);

    step = "select every column NULL";
    /* Only the key is set after the garbage. The select must therefore write both the flag and the
       value of every column, and a NULL column has to come back cleared, with nothing left of what
       the caller had there. */
    fill_garbage(got);
    got.Id = null_id;
    expect_result(select_ExtTypes_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_type_flags(&got, 1);
    expect_cleared_record(&got, type_fields, FIELD_COUNT(type_fields));

    step = "insert a value in every column";
    t = type_values();
    expect_result(insert_ExtTypes(db, session, &t, &err), FUNC_SUCCESS);
    value_id = t.Id;
    /* The keys are consecutive because nothing else inserts in between: after the TRUNCATE in main
       they are 1 and 2, given an auto-increment step of 1. */
    if (value_id != null_id + 1) failure("new key %u, want %u", value_id, null_id + 1);
    snprintf(where, sizeof(where), "id = %u", value_id);
    expect_stored_record(db, "ext_types", where, type_fields, FIELD_COUNT(type_fields), &t);

    step = "select a value in every column";
    fill_garbage(got);
    got.Id = value_id;
    expect_result(select_ExtTypes_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_type_flags(&got, 0);
    expect_record(&got, &t, type_fields, FIELD_COUNT(type_fields), 0);

    step = "a row read with NULLs is written back";
    expect_result(update_ExtTypes_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    /* The same round trip with the row of NULLs: the flags the select set must carry through the
       update, or the columns would turn into empty texts and zeros. */
    fill_garbage(got);
    got.Id = null_id;
    expect_result(select_ExtTypes_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_result(update_ExtTypes_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_stored_nulls(db, null_id);

    step = "update every column to NULL, then to values";
    t.Id = value_id;
    /* Only the flags change here and the values remain in t, so clearing the flags further down is
       enough to write all the values again. */
    set_type_flags(&t, 1);
    expect_result(update_ExtTypes_ByKey(db, session, &t, &err), FUNC_SUCCESS);
    expect_stored_nulls(db, value_id);
    set_type_flags(&t, 0);
    expect_result(update_ExtTypes_ByKey(db, session, &t, &err), FUNC_SUCCESS);
    expect_stored_record(db, "ext_types", where, type_fields, FIELD_COUNT(type_fields), &t);

    step = "update with the values the row holds, and of a missing key";
    /* By default the server reports 0 changed rows for an update that alters nothing, the same as
       for a key that does not exist. The two calls here must still differ: success for the
       existing row, NOT_FOUND for the other. */
    expect_result(update_ExtTypes_ByKey(db, session, &t, &err), FUNC_SUCCESS);
    t.Id = value_id + 1000;
    expect_result(update_ExtTypes_ByKey(db, session, &t, &err), NOT_FOUND);
    /* A missing row is a result and not an error, so the error record stays at number 0 and state
       00000. */
    expect_error(err, 0, "00000");
}

/* --- ext_account: defaults, the new key, errors, delete ------------------ */

static ST_ExtAccount new_account(const char *email)
{
    ST_ExtAccount a;
    fill_garbage(a);
    set_text(a.Email, email);
    /* With these flags set, the garbage in the values is ignored and the server chooses the key
       and the defaults. The email has no flag in this list and is the one value given. */
    a.IdIsNull = a.BalanceIsNull = a.LevelIsNull = a.NicknameIsNull = a.CreatedIsNull = a.TouchedIsNull = 1;
    return a;
}

/* The steps build on each other: ada's row is inserted first, read, updated, used for the
   duplicate, and deleted last. */
static void test_account(MYSQL *db, DbSession *session)
{
    DbError err;
    ST_ExtAccount a, b, got;
    char where[64];
    long printed;
    int ret;

    step = "insert with every default";
    a = new_account("ada@example.org");
    expect_result(insert_ExtAccount(db, session, &a, &err), FUNC_SUCCESS);
    expect_member_int(a.IdIsNull, 0);
    expect_member_uint(a.Id, sql_count(db, "SELECT id FROM ext_account WHERE email = 'ada@example.org'"));
    /* This condition addresses ada's row for the rest of the function. */
    snprintf(where, sizeof(where), "id = %llu", a.Id);
    expect_stored_text(db, "ext_account", where, "balance", "0.00");
    expect_stored_text(db, "ext_account", where, "level", "1");
    expect_stored_text(db, "ext_account", where, "nickname", "anon");
    /* Both times are compared with the server's own NOW(), so the clock of the test machine does
       not matter. The 600 seconds leave room for a slow run. */
    if (sql_count(db, "SELECT ABS(TIMESTAMPDIFF(SECOND, created, NOW())) < 600 AND"
                      " ABS(TIMESTAMPDIFF(SECOND, touched, NOW())) < 600 FROM ext_account WHERE %s", where) != 1)
        failure("created and touched are not the time of the insert");

    step = "the next key";
    b = new_account("bob@example.org");
    /* The error record is optional: NULL is passed here for a call that succeeds and further down
       for one that fails. */
    expect_result(insert_ExtAccount(db, session, &b, NULL), FUNC_SUCCESS);
    expect_member_uint(b.Id, a.Id + 1);

    step = "a key given by the caller";
    b = new_account("cy@example.org");
    /* This step has to follow the check of the next key, since the server continues its automatic
       keys after the largest one given, here 1000. */
    b.Id = 1000;
    b.IdIsNull = 0;
    expect_result(insert_ExtAccount(db, session, &b, &err), FUNC_SUCCESS);
    expect_member_uint(b.Id, 1000);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE id = 1000 AND email = 'cy@example.org'"),
                      1);

    step = "select the defaults back";
    fill_garbage(got);
    got.Id = a.Id;
    expect_result(select_ExtAccount_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_member_text(got.Balance, "0.00");
    expect_member_int(got.Level, 1);
    expect_member_text(got.Nickname, "anon");
    expect_member_int(got.BalanceIsNull + got.LevelIsNull + got.NicknameIsNull + got.CreatedIsNull, 0);

    step = "update to values, then to NULL and DEFAULT";
    got.Level = 5;
    set_text(got.Nickname, "ada");
    expect_result(update_ExtAccount_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_stored_text(db, "ext_account", where, "level", "5");
    expect_stored_text(db, "ext_account", where, "nickname", "ada");
    /* The same flag has two effects in an update. level goes back to its default 1, while nickname
       becomes NULL and not the default anon that an insert gives it. */
    got.LevelIsNull = 1;
    got.NicknameIsNull = 1;
    expect_result(update_ExtAccount_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_stored_text(db, "ext_account", where, "level", "1");
    if (!column_value(db, "ext_account", "nickname", where).is_null) failure("nickname is not NULL");
    fill_garbage(got);
    got.Id = a.Id;
    expect_result(select_ExtAccount_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_member_int(got.NicknameIsNull, 1);
    expect_member_text(got.Nickname, "");
    expect_member_int(got.LevelIsNull, 0);
    expect_member_int(got.Level, 1);

    step = "a duplicate key";
    b = new_account("ada@example.org");
    begin_quiet();
    /* The result is kept and checked only after end_quiet, so that a failure message is neither
       swallowed nor counted as printed. */
    ret = insert_ExtAccount(db, session, &b, &err);
    printed = end_quiet();
    expect_result(ret, FUNC_FAIL);
    /* 1062 with state 23000 is the server's code for a duplicate entry. The key was left to the
       server, so the email is what collides. */
    expect_error(err, 1062, "23000");
    if (strstr(err.message, "Duplicate") == NULL) failure("message \"%s\"", err.message);
    if (printed != 0) failure("%ld bytes printed", printed);
    expect_result(insert_ExtAccount(db, session, &b, NULL), FUNC_FAIL);

    step = "delete by key";
    got.Id = a.Id;
    expect_result(delete_ExtAccount_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_account WHERE %s", where), 0);
    /* The row is gone, so a second delete and the select after it both report NOT_FOUND. */
    expect_result(delete_ExtAccount_ByKey(db, session, &got, &err), NOT_FOUND);
    expect_error(err, 0, "00000");
    expect_result(select_ExtAccount_ByKey(db, session, &got, &err), NOT_FOUND);
}

/* --- ext_note: paging -------------------------------------------------- */

static void test_paging(MYSQL *db, DbSession *session)
{
    DbError err;
    ST_ExtNote note, page[PAGE_SIZE];
    CUR_ExtNote cursor;
    MYSQL_BIND params[1];
    int owner = 7, seq, ret, calls = 0;
    unsigned int rows, i, total = 0;
    char text[41];
    long printed;

    step = "insert 100 notes of one owner, 5 of another";
    for (seq = 1; seq <= 105; ++seq) {
        fill_garbage(note);
        note.Owner = seq <= 100 ? 7 : 8;
        note.Seq = seq;
        snprintf(text, sizeof(text), "note %d", seq);
        set_text(note.Body, text);
        /* Even notes are stored as NULL although Body holds a text, so the flag has to win. Owner
           7 gets seq 1 to 100, owner 8 gets 101 to 105. */
        note.BodyIsNull = seq % 2 == 0;
        expect_result(insert_ExtNote(db, session, &note, &err), FUNC_SUCCESS);
    }

    step = "page through one owner's notes";
    memset(params, 0, sizeof(params));
    params[0].buffer_type = MYSQL_TYPE_LONG;
    /* The bind points at the variable and holds no copy, so owner must stay alive and unchanged
       while the query uses it. */
    params[0].buffer = &owner;
    expect_result(query_ExtNote(db, session, &cursor, "Where owner = ? Order By seq", params, 1, &err), FUNC_SUCCESS);
    while ((ret = query_ExtNote_Next(&cursor, page, &rows, &err)) == FUNC_SUCCESS) {
        ++calls;
        /* 100 rows in pages of 30: total is 0, 30 and 60 before the full pages and 90 before the
           last one, which holds 10. The numbers assume a PAGE_SIZE of 30. */
        if (rows != (total < 90 ? 30u : 10u)) failure("page %d holds %u rows", calls, rows);
        for (i = 0; i < rows; ++i) {
            /* Counted before the checks, so total equals the seq expected of this row; the Order
               By in the tail makes that hold. */
            ++total;
            snprintf(text, sizeof(text), "note %u", total);
            if (page[i].Owner != 7 || page[i].Seq != (int)total) failure("row %u: %d/%d", total, page[i].Owner, page[i].Seq);
            expect_member_int(page[i].BodyIsNull, total % 2 == 0);
            expect_member_text(page[i].Body, total % 2 == 0 ? "" : text);
        }
        /* Another statement on the connection between two pages */
        fill_garbage(note);
        /* Owner 9 keeps these rows out of the query being paged. If a page left an unread result
           on the connection, this insert would fail as out of sync. */
        note.Owner = 9;
        note.Seq = calls;
        note.BodyIsNull = 1;
        expect_result(insert_ExtNote(db, session, &note, NULL), FUNC_SUCCESS);
    }
    /* The loop also ends on a failure; NOT_FOUND shows that it ended because no rows were left. */
    expect_result(ret, NOT_FOUND);
    expect_member_uint(rows, 0);
    expect_member_uint(total, 100);
    expect_member_int(calls, 4);
    query_ExtNote_Close(&cursor);
    /* A second close of the same cursor has to do no harm. */
    query_ExtNote_Close(&cursor);

    step = "a query without tail";
    expect_result(query_ExtNote(db, session, &cursor, NULL, NULL, 0, &err), FUNC_SUCCESS);
    total = 0;
    while (query_ExtNote_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS) total += rows;
    query_ExtNote_Close(&cursor);
    /* 100 notes of owner 7, 5 of owner 8 and the 4 of owner 9 inserted between the pages. */
    expect_member_uint(total, 109);

    step = "a query that fails";
    begin_quiet();
    ret = query_ExtNote(db, session, &cursor, "Where owner === 7", NULL, 0, &err);
    printed = end_quiet();
    expect_result(ret, FUNC_FAIL);
    expect_error(err, 1064, "42000");
    if (printed != 0) failure("%ld bytes printed", printed);
    /* A cursor whose query failed must answer with a failure too, not with rows or an end of data,
       and it can still be closed. */
    expect_result(query_ExtNote_Next(&cursor, page, &rows, &err), FUNC_FAIL);
    query_ExtNote_Close(&cursor);
    expect_result(query_ExtNote(db, session, &cursor, "Where owner = ?", NULL, 0, &err), FUNC_FAIL);
    /* The tail has one placeholder and no parameter is given. The number 0 beside a state other
       than 00000 marks an error that has no server error number. */
    expect_error(err, 0, "07001");
    query_ExtNote_Close(&cursor);

    step = "delete one note of a composite key";
    /* The delete goes by Owner and Seq together, so the other values left in note from the paging
       do not matter. */
    note.Owner = 7;
    note.Seq = 50;
    expect_result(delete_ExtNote_ByKey(db, session, &note, &err), FUNC_SUCCESS);
    expect_result(delete_ExtNote_ByKey(db, session, &note, &err), NOT_FOUND);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM ext_note WHERE owner = 7"), 99);
}

int main(int argc, char **argv)
{
    MYSQL *db;
    DbSession session;
    DbSession *sessions[2];
    int i;
    start(argc, argv);
    db = connect_db(0);
    /* Without a session every statement is prepared, executed and closed;
     * with one, prepared once and executed again */
    db_session_init(&session, 0);
    sessions[0] = NULL;
    sessions[1] = &session;
    for (i = 0; i < 2; ++i) {
        /* Each round needs empty tables and keys starting again, or the counts and the emails of
           the first round would break the second. */
        run_sql(db, "TRUNCATE TABLE ext_types");
        run_sql(db, "TRUNCATE TABLE ext_account");
        run_sql(db, "TRUNCATE TABLE ext_note");
        test_types(db, sessions[i]);
        test_account(db, sessions[i]);
        test_paging(db, sessions[i]);
    }
    /* The session is freed while the connection its statements were prepared on is still open. */
    db_session_free(&session);
    mysql_close(db);
    return finish();
}
