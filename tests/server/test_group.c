/* group: a link table whose columns are all keys, named with a reserved
 * word.  It has no update function. */
#include GENERATED_FILE
#define TABLE "group"
#include "check.h"

/* Only declared when the generated file defines it. */
extern int update_Group_ByKey(MYSQL *, ST_Group *) __attribute__((weak));

#define F(column, kind, member) FIELD(ST_Group, column, kind, member)
/* Both columns belong to the key, which leaves no other column that an update could set. */
static const Field fields[] = { F("user_id", SIGNED, UserId), F("group_id", SIGNED, GroupId) };
#define N_FIELDS FIELD_COUNT(fields)

int main(int argc, char **argv)
{
    start(argc, argv);
    MYSQL *db = connect_db(0);
    /* User 1 appears with two groups and group 10 with two users, so neither part alone identifies
       a row. The last pair holds the limits of int. */
    const int pairs[4][2] = {{1, 10}, {1, 20}, {2, 10}, {INT_MIN, INT_MAX}};
    ST_Group rows[4], got;
    char where[96];
    int i;

    step = "the generated file";
    {
        /* Read through a volatile pointer: the compiler may not take the
         * function for defined. */
        int (*volatile update)(MYSQL *, ST_Group *) = update_Group_ByKey;
        /* The address is null unless the generated file defines the weak function. */
        if (update != NULL) failure("update_Group_ByKey exists for a table without non-key columns");
    }

    /* GROUP is reserved in SQL, so a statement that names the table without backticks is a syntax
       error. */
    run_sql(db, "DELETE FROM `group`");
    for (i = 0; i < 4; ++i) {
        step = "insert_Group";
        fill_garbage(rows[i]);
        rows[i].UserId = pairs[i][0];
        rows[i].GroupId = pairs[i][1];
        expect_result(insert_Group(db, &rows[i]), FUNC_SUCCESS);
        /* The longest condition comes from the last pair and has 47 characters, well within the
           buffer. */
        snprintf(where, sizeof(where), "user_id = %d AND group_id = %d", pairs[i][0], pairs[i][1]);
        expect_stored_record(db, "`group`", where, fields, N_FIELDS, &rows[i]);
    }
    step = "insert_Group of a pair that exists";
    /* rows[1] is the pair (1, 20), already stored by the loop. The count below confirms that there
       are still 4 rows. */
    if (insert_Group(db, &rows[1]) == FUNC_SUCCESS) failure("the pair (1, 20) was inserted twice");
    if (sql_count(db, "SELECT COUNT(*) FROM `group`") != 4) failure("not 4 rows");

    for (i = 0; i < 4; ++i) {
        step = "select_Group_ByKey";
        fill_garbage(got);
        got.UserId = rows[i].UserId;
        got.GroupId = rows[i].GroupId;
        expect_result(select_Group_ByKey(db, &got), FUNC_SUCCESS);
        expect_record(&got, &rows[i], fields, N_FIELDS, 0);
    }
    step = "select_Group_ByKey of a missing pair whose parts both exist";
    /* User 2 exists in (2, 10) and group 20 in (1, 20), but no row has both. A select that tested
       one part only, or joined the parts with OR, would wrongly find a row. */
    got.UserId = 2;
    got.GroupId = 20;
    expect_result(select_Group_ByKey(db, &got), NOT_FOUND);

    {
        ST_Group result[PAGE_SIZE];
        my_ulonglong offset = 0;
        step = "query_Group of every row";
        fill_garbage(result);
        expect_result(query_Group(db, "SELECT * FROM `group` ORDER BY user_id, group_id", &offset, result),
                      FUNC_SUCCESS);
        if (offset != 4) failure("offset %llu after 4 rows, want 4", (unsigned long long)offset);
        /* INT_MIN sorts first, so the last pair inserted becomes result[0] and the other three
           move up by one: (1, 10) is expected in result[1]. */
        expect_record(&result[0], &rows[3], fields, N_FIELDS, 0);
        for (i = 0; i < 3; ++i) expect_record(&result[i + 1], &rows[i], fields, N_FIELDS, 0);

        step = "query_Group with aliases matched through the underlying columns";
        fill_garbage(result);
        offset = 0;
        /* The columns come in reverse order under other names. Filling members by position would
           swap the 2 and the 10, and filling them by alias would find no member. */
        expect_result(query_Group(db, "SELECT group_id AS g, user_id AS u FROM `group` WHERE user_id = 2",
                                  &offset, result), FUNC_SUCCESS);
        expect_record(&result[0], &rows[2], fields, N_FIELDS, 0);
    }

    /* The connection must be gone before the library is shut down. */
    mysql_close(db);
    mysql_library_end();
    return finish();
}
