/* event_log: a table without key columns.  It has no update function, and
 * its select reads the first row the server gives. */
#include GENERATED_FILE
#define TABLE "event_log"
#include "check.h"

/* Only declared when the generated file defines it. */
extern int update_EventLog_ByKey(MYSQL *, ST_EventLog *) __attribute__((weak));

#define F(column, kind, member) FIELD(ST_EventLog, column, kind, member)
static const Field fields[] = {
    F("at", TEXT, At), F("level", SIGNED, Level), F("message", TEXT, Message), F("detail", TEXT, Detail),
};
#define N_FIELDS FIELD_COUNT(fields)

int main(int argc, char **argv)
{
    start(argc, argv);
    MYSQL *db = connect_db(0);
    ST_EventLog rows[2], got, want;
    /* Room for the longest text made below, 500 bytes, and its terminator. */
    char text[501];

    step = "the generated file";
    {
        /* Read through a volatile pointer: the compiler may not take the
         * function for defined. */
        int (*volatile update)(MYSQL *, ST_EventLog *) = update_EventLog_ByKey;
        /* A weak function that nothing defines has a null address, so a non-null pointer means the
           generated file contains an update function. The pointer is only compared, never called. */
        if (update != NULL) failure("update_EventLog_ByKey exists for a table without key columns");
    }

    run_sql(db, "DELETE FROM event_log");
    /* With no key to miss, the not-found case is produced by an empty table. */
    step = "select_EventLog_ByKey of an empty table";
    fill_garbage(got);
    expect_result(select_EventLog_ByKey(db, &got), NOT_FOUND);

    step = "insert_EventLog of full-length texts";
    fill_garbage(rows[0]);
    set_text(rows[0].At, "2026-12-22 04:00:00");
    /* -128 and 127 are the ends of the signed one-byte range. The two levels must differ, because
       they also pick out the rows in the WHERE clauses below. */
    rows[0].Level = -128;
    make_text(text, 100, 4);
    set_text(rows[0].Message, text);
    make_text(text, 400, 6);
    set_text(rows[0].Detail, text);
    expect_result(insert_EventLog(db, &rows[0]), FUNC_SUCCESS);
    expect_stored_record(db, "event_log", "level = -128", fields, N_FIELDS, &rows[0]);

    step = "select_EventLog_ByKey of the only row";
    fill_garbage(got);
    expect_result(select_EventLog_ByKey(db, &got), FUNC_SUCCESS);
    expect_record(&got, &rows[0], fields, N_FIELDS, 0);

    step = "insert_EventLog of empty texts";
    fill_garbage(rows[1]);
    set_text(rows[1].At, "2026-12-22 04:00:01");
    rows[1].Level = 127;
    set_text(rows[1].Message, "");
    set_text(rows[1].Detail, "");
    expect_result(insert_EventLog(db, &rows[1]), FUNC_SUCCESS);
    expect_stored_record(db, "event_log", "level = 127", fields, N_FIELDS, &rows[1]);
    if (sql_count(db, "SELECT COUNT(*) FROM event_log") != 2) failure("not 2 rows");

    step = "select_EventLog_ByKey of two rows";
    fill_garbage(got);
    expect_result(select_EventLog_ByKey(db, &got), FUNC_SUCCESS);
    /* The select promises no order, so either row is a correct answer. Level tells which one came:
       127 means rows[1], and anything else is compared with rows[0], which also catches a record
       that is neither. */
    expect_record(&got, got.Level == 127 ? &rows[1] : &rows[0], fields, N_FIELDS, 0);

    step = "select_EventLog_ByKey of a 500-byte detail";
    /* Leaves the row inserted next as the only one, so the select can return nothing else. */
    run_sql(db, "DELETE FROM event_log");
    make_text(text, 500, 8);
    /* Inserted with plain SQL because the text is longer than the 400 characters expected back in
       the Detail member. */
    run_sql(db, "INSERT INTO event_log VALUES ('2026-12-22 05:00:00', 3, 'long', '%s')", text);
    want = rows[0];
    set_text(want.At, "2026-12-22 05:00:00");
    want.Level = 3;
    set_text(want.Message, "long");
    /* Cuts the same buffer only after all 500 bytes were stored. The expected record thus holds
       the first 400 characters of the column, and the select must still report success. */
    text[400] = '\0';
    set_text(want.Detail, text);
    fill_garbage(got);
    expect_result(select_EventLog_ByKey(db, &got), FUNC_SUCCESS);
    expect_record(&got, &want, fields, N_FIELDS, 0);

    {
        ST_EventLog result[PAGE_SIZE];
        my_ulonglong offset = 0;
        step = "query_EventLog of a 500-byte detail";
        fill_garbage(result);
        expect_result(query_EventLog(db, "SELECT * FROM event_log", &offset, result), FUNC_SUCCESS);
        /* The paged query must shorten the long detail to the same 400 characters as the select
           did. */
        expect_record(&result[0], &want, fields, N_FIELDS, 0);

        step = "query_EventLog of a NULL detail";
        run_sql(db, "UPDATE event_log SET detail = NULL");
        fill_garbage(result);
        /* The query before moved the offset past the only row, so it has to start again at 0. */
        offset = 0;
        expect_result(query_EventLog(db, "SELECT * FROM event_log", &offset, result), FUNC_SUCCESS);
        /* A NULL column must give an empty text instead of the garbage, while the message beside
           it is still filled in. */
        expect_member_text(result[0].Detail, "");
        expect_member_text(result[0].Message, "long");

        step = "select_EventLog_ByKey of a NULL detail into a record that held a row";
        /* got begins with a Detail of 400 characters, so the empty text expected below shows that
           the select cleared the old value and did not merely skip the NULL column. */
        got = want;
        expect_result(select_EventLog_ByKey(db, &got), FUNC_SUCCESS);
        expect_member_text(got.Detail, "");
    }

    /* The connection is closed first, as mysql_library_end must come after the last use of the
       client library. */
    mysql_close(db);
    mysql_library_end();
    return finish();
}
