/* order-line: a table name that is no plain identifier, the columns `order`
 * and `desc`, which SQL reserves, and columns whose names hold a double quote
 * and a backtick. */
#include GENERATED_FILE
#define TABLE "order-line"
#include "check.h"

#define F(column, kind, member) FIELD(ST_Order_line, column, kind, member)
/* Characters that cannot stand in a C name become underscores in the members: the space and the
   opening quote of ship "to" give the two in Ship__to_, and the closing quote gives the last. */
static const Field fields[] = {
    F("line_id", UNSIGNED, LineId), F("order", SIGNED, Order), F("desc", TEXT, Desc), F("qty", SIGNED, Qty),
    F("ship \"to\"", TEXT, Ship__to_), F("back`tick", UNSIGNED, Back_tick),
};
#define N_FIELDS FIELD_COUNT(fields)
/* Skips the first entry, so line_id has to stay at the head of the list. Five of the six fields
   remain. */
#define DATA_FIELDS (fields + 1)
#define N_DATA_FIELDS (N_FIELDS - 1)

/* LineId is left as garbage, so the caller must set it before the record is used with a key. */
static ST_Order_line line(int order, const char *desc, short qty, const char *ship_to, unsigned short tick)
{
    ST_Order_line l;
    fill_garbage(l);
    l.Order = order;
    set_text(l.Desc, desc);
    l.Qty = qty;
    set_text(l.Ship__to_, ship_to);
    l.Back_tick = tick;
    return l;
}

int main(int argc, char **argv)
{
    start(argc, argv);
    MYSQL *db = connect_db(0);
    MYSQL *db_found = connect_db(CLIENT_FOUND_ROWS);
    ST_Order_line rows[3], got, want;
    char where[64], others[64], before[33], after[33];
    int i;

    rows[0] = line(1001, "first line", 2, "Main Street 1", 0);
    /* The quotes, the dashes and the backticks would break a statement into which the text was
       pasted unescaped. The numbers are the lowest signed and the highest unsigned 16-bit values. */
    rows[1] = line(1001, "it's \"quoted\" -- and `ticked`", -32768, "", 65535);
    rows[2] = line(1002, "", 32767, "twenty bytes exactly", 1);

    run_sql(db, "DELETE FROM `order-line`");
    for (i = 0; i < 3; ++i) {
        step = "insert_Order_line";
        expect_result(insert_Order_line(db, &rows[i]), FUNC_SUCCESS);
        /* The server assigns the key, so it is fetched after the insert. LAST_INSERT_ID belongs to
           the connection and changes with its next generated key, so it must be asked on db before
           another row is inserted. */
        rows[i].LineId = (unsigned int)sql_count(db, "SELECT LAST_INSERT_ID()");
        snprintf(where, sizeof(where), "line_id = %u", rows[i].LineId);
        expect_stored_record(db, "`order-line`", where, DATA_FIELDS, N_DATA_FIELDS, &rows[i]);
    }

    for (i = 0; i < 3; ++i) {
        step = "select_Order_line_ByKey";
        fill_garbage(got);
        got.LineId = rows[i].LineId;
        expect_result(select_Order_line_ByKey(db, &got), FUNC_SUCCESS);
        expect_record(&got, &rows[i], fields, N_FIELDS, 0);
    }
    step = "select_Order_line_ByKey of a missing key";
    fill_garbage(got);
    /* Lies beyond the last key handed out, so no row has it. */
    got.LineId = rows[2].LineId + 100;
    expect_result(select_Order_line_ByKey(db, &got), NOT_FOUND);

    step = "update_Order_line_ByKey";
    /* 40000 does not fit a signed 16-bit number and would come back as -25536 if the column were
       handled as signed. */
    want = line(2002, "second order", 7, "Harbour Road", 40000);
    want.LineId = rows[1].LineId;
    snprintf(where, sizeof(where), "line_id = %u", want.LineId);
    snprintf(others, sizeof(others), "line_id <> %u", want.LineId);
    rows_digest(db, "`order-line`", others, before);
    expect_result(update_Order_line_ByKey(db, &want), FUNC_SUCCESS);
    expect_stored_record(db, "`order-line`", where, fields, N_FIELDS, &want);
    rows_digest(db, "`order-line`", others, after);
    if (strcmp(before, after) != 0) failure("rows with other keys changed");
    /* Keeps the expected rows in step with the table, because the query of every row compares all
       three. */
    rows[1] = want;

    step = "update_Order_line_ByKey of a missing key";
    rows_digest(db, "`order-line`", "TRUE", before);
    want.LineId = rows[2].LineId + 100;
    expect_result(update_Order_line_ByKey(db, &want), FUNC_FAIL);
    step = "update_Order_line_ByKey with the values the row holds";
    /* rows[0] equals the stored row, so no row counts as changed and the update reports failure,
       just as for the missing key above. */
    expect_result(update_Order_line_ByKey(db, &rows[0]), FUNC_FAIL);
    step = "update_Order_line_ByKey with the values the row holds, connected with CLIENT_FOUND_ROWS";
    /* This connection counts matched rows, so the same values now give success. The row was
       written through db and must already be committed for this connection to update it. */
    expect_result(update_Order_line_ByKey(db_found, &rows[0]), FUNC_SUCCESS);
    rows_digest(db, "`order-line`", "TRUE", after);
    if (strcmp(before, after) != 0) failure("the table changed");

    {
        ST_Order_line result[PAGE_SIZE];
        my_ulonglong offset = 0;
        step = "query_Order_line of every row";
        fill_garbage(result);
        expect_result(query_Order_line(db, "SELECT * FROM `order-line` ORDER BY line_id", &offset, result),
                      FUNC_SUCCESS);
        if (offset != 3) failure("offset %llu after 3 rows, want 3", (unsigned long long)offset);
        for (i = 0; i < 3; ++i) expect_record(&result[i], &rows[i], fields, N_FIELDS, 0);

        step = "query_Order_line with aliases";
        fill_garbage(result);
        offset = 0;
        snprintf(where, sizeof(where), "line_id = %u", rows[0].LineId);
        {
            char query[256];
            /* desc, qty and back`tick are renamed and can be matched only through their underlying
               columns. The sum and UPPER have no underlying column, so there the alias has to lead
               to the member. The doubled backtick stands for one backtick within the quoted name. */
            snprintf(query, sizeof(query),
                     "SELECT `desc` AS description, `order` + 1 AS `order`, qty AS `desc2`,"
                     " UPPER(`ship \"to\"`) AS `ship \"to\"`, `back``tick` AS b FROM `order-line` WHERE %s",
                     where);
            expect_result(query_Order_line(db, query, &offset, result), FUNC_SUCCESS);
        }
        expect_member_text(result[0].Desc, rows[0].Desc);
        /* Expects 1002, the computed value, not the 1001 stored in the row. */
        expect_member_int(result[0].Order, rows[0].Order + 1);
        expect_member_int(result[0].Qty, rows[0].Qty);
        expect_member_text(result[0].Ship__to_, "MAIN STREET 1");
        expect_member_uint(result[0].Back_tick, rows[0].Back_tick);
        /* line_id is not among the selected columns, so LineId must keep its garbage. */
        expect_untouched(&result[0], fields, N_FIELDS, "line_id");
    }

    /* Both connections are closed before the client library is ended. */
    mysql_close(db_found);
    mysql_close(db);
    mysql_library_end();
    return finish();
}
