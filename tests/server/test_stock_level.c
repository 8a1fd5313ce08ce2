/* stock_level: a composite key (warehouse, item) behind a non-key column;
 * rows that share one part of the key must stay apart. */
#include GENERATED_FILE
#define TABLE "stock_level"
#include "check.h"

#define F(column, kind, member) FIELD(ST_StockLevel, column, kind, member)
static const Field fields[] = {
    F("quantity", SIGNED, Quantity), F("warehouse", UNSIGNED, Warehouse), F("item", SIGNED, Item),
    F("note", TEXT, Note),
};
#define N_FIELDS FIELD_COUNT(fields)

static ST_StockLevel stock(unsigned short warehouse, int item, int quantity, const char *note)
{
    ST_StockLevel s;
    fill_garbage(s);
    s.Warehouse = warehouse;
    s.Item = item;
    s.Quantity = quantity;
    set_text(s.Note, note);
    return s;
}

static void key_where(char *where, size_t size, const ST_StockLevel *s)
{
    snprintf(where, size, "warehouse = %u AND item = %d", (unsigned)s->Warehouse, s->Item);
}

int main(int argc, char **argv)
{
    start(argc, argv);
    MYSQL *db = connect_db(0);
    MYSQL *db_found = connect_db(CLIENT_FOUND_ROWS);
    char where[96], others[128], before[33], after[33];
    ST_StockLevel rows[5], got, want;
    int i;

    rows[0] = stock(1, 1, 10, "one one");
    rows[1] = stock(1, 2, 20, "one two");
    rows[2] = stock(2, 1, 30, "");
    rows[3] = stock(65535, INT_MIN, INT_MAX, "full-length note 20");
    strcat(rows[3].Note, "!");
    rows[4] = stock(65535, INT_MAX, INT_MIN, "max key");

    run_sql(db, "DELETE FROM stock_level");
    for (i = 0; i < 5; ++i) {
        step = "insert_StockLevel";
        expect_result(insert_StockLevel(db, &rows[i]), FUNC_SUCCESS);
        key_where(where, sizeof(where), &rows[i]);
        expect_stored_record(db, "stock_level", where, fields, N_FIELDS, &rows[i]);
    }
    if (sql_count(db, "SELECT COUNT(*) FROM stock_level") != 5) failure("not 5 rows after 5 inserts");

    for (i = 0; i < 5; ++i) {
        step = "select_StockLevel_ByKey";
        fill_garbage(got);
        got.Warehouse = rows[i].Warehouse;
        got.Item = rows[i].Item;
        expect_result(select_StockLevel_ByKey(db, &got), FUNC_SUCCESS);
        expect_record(&got, &rows[i], fields, N_FIELDS, 0);
    }
    step = "select_StockLevel_ByKey of a missing key whose parts both exist";
    fill_garbage(got);
    got.Warehouse = 2;
    got.Item = 2;
    expect_result(select_StockLevel_ByKey(db, &got), NOT_FOUND);

    step = "select_StockLevel_ByKey of a NULL note into a record that held a row";
    run_sql(db, "INSERT INTO stock_level VALUES (5, 3, 3, NULL)");
    got = rows[3];
    got.Warehouse = 3;
    got.Item = 3;
    expect_result(select_StockLevel_ByKey(db, &got), FUNC_SUCCESS);
    expect_member_int(got.Quantity, 5);
    expect_member_text(got.Note, "");

    for (i = 1; i < 5; i += 2) {
        step = "update_StockLevel_ByKey";
        want = stock(rows[i].Warehouse, rows[i].Item, 12345 + i, "changed");
        key_where(where, sizeof(where), &want);
        snprintf(others, sizeof(others), "NOT (%s)", where);
        rows_digest(db, "stock_level", others, before);
        expect_result(update_StockLevel_ByKey(db, &want), FUNC_SUCCESS);
        expect_stored_record(db, "stock_level", where, fields, N_FIELDS, &want);
        rows_digest(db, "stock_level", others, after);
        if (strcmp(before, after) != 0) failure("rows with other keys changed (key %s)", where);
        rows[i] = want;
    }
    step = "update_StockLevel_ByKey of a missing key whose parts both exist";
    rows_digest(db, "stock_level", "TRUE", before);
    want = stock(2, 2, 1, "none");
    expect_result(update_StockLevel_ByKey(db, &want), FUNC_FAIL);
    step = "update_StockLevel_ByKey with the values the row holds";
    expect_result(update_StockLevel_ByKey(db, &rows[0]), FUNC_FAIL);
    step = "update_StockLevel_ByKey with the values the row holds, connected with CLIENT_FOUND_ROWS";
    expect_result(update_StockLevel_ByKey(db_found, &rows[0]), FUNC_SUCCESS);
    rows_digest(db, "stock_level", "TRUE", after);
    if (strcmp(before, after) != 0) failure("the table changed");

    {
        ST_StockLevel result[PAGE_SIZE];
        my_ulonglong offset = 0;
        step = "query_StockLevel of every row";
        fill_garbage(result);
        expect_result(query_StockLevel(db, "SELECT * FROM stock_level WHERE warehouse <> 3 ORDER BY warehouse, item",
                                       &offset, result), FUNC_SUCCESS);
        if (offset != 5) failure("offset %llu after 5 rows, want 5", (unsigned long long)offset);
        for (i = 0; i < 5; ++i) expect_record(&result[i], &rows[i], fields, N_FIELDS, 0);  /* rows[] is in key order */

        step = "query_StockLevel of a NULL note";
        fill_garbage(result);
        offset = 0;
        expect_result(query_StockLevel(db, "SELECT * FROM stock_level WHERE warehouse = 3", &offset, result),
                      FUNC_SUCCESS);
        expect_member_text(result[0].Note, "");
        expect_member_int(result[0].Quantity, 5);
    }

    mysql_close(db_found);
    mysql_close(db);
    mysql_library_end();
    return finish();
}
