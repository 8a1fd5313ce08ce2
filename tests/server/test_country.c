/* country: a natural key supplied by the caller (CHAR(2)); the update that
 * changes nothing, with and without CLIENT_FOUND_ROWS; a column with a
 * non-ASCII name, which has no member and which every function leaves alone. */
#include GENERATED_FILE
/* Nothing below names TABLE. It is defined ahead of check.h so that the code in that header can
   see it. */
#define TABLE "country"
#include "check.h"

/* Supplies the struct type, so an entry in the list gives just the column, its kind and the
   member. */
#define F(column, kind, member) FIELD(ST_Country, column, kind, member)
/* The columns on which records are compared. The non-ASCII column cannot be listed, having no
   member, so it is checked with separate SQL counts. */
static const Field fields[] = {
    F("iso_code", TEXT, IsoCode), F("name", TEXT, Name), F("population", UNSIGNED, Population),
    F("area", REAL, Area),
};
#define N_FIELDS FIELD_COUNT(fields)

/* The garbage goes in before the members are set, so bytes that no member assignment covers do not
   start out as convenient zeros. */
static ST_Country country(const char *code, const char *name, unsigned long long population, double area)
{
    ST_Country c;
    fill_garbage(c);
    set_text(c.IsoCode, code);
    set_text(c.Name, name);
    c.Population = population;
    c.Area = area;
    return c;
}

int main(int argc, char **argv)
{
    start(argc, argv);
    MYSQL *db = connect_db(0);
    /* With CLIENT_FOUND_ROWS the server reports the rows an UPDATE matched. Without it, the count
       covers just the rows whose values really changed. */
    MYSQL *db_found = connect_db(CLIENT_FOUND_ROWS);
    char where[64], before[33], after[33];
    ST_Country rows[3], got, want;
    int i;

    rows[0] = country("DE", "Germany", 83000000ULL, 357588.25);
    rows[1] = country("FR", "France", 0, 0.0);
    /* A full-length name and the unsigned maximum. */
    rows[2] = country("CH", "Schweiz Suisse Svizzera Svizra Helvetia", ULLONG_MAX, 41285.0);
    /* The literal has 39 characters and strcat adds one, giving 40. The check stops the test if an
       edit to the literal would make the result shorter or longer than that. */
    if (strlen(rows[2].Name) != 39) fatal("name of %lu bytes", (unsigned long)strlen(rows[2].Name));
    strcat(rows[2].Name, "!");

    /* The later counts and offsets (3 rows, then 4 with NL) hold only if the table starts empty. */
    run_sql(db, "DELETE FROM country");
    for (i = 0; i < 3; ++i) {
        step = "insert_Country";
        expect_result(insert_Country(db, &rows[i]), FUNC_SUCCESS);
        snprintf(where, sizeof(where), "iso_code = '%s'", rows[i].IsoCode);
        expect_stored_record(db, "country", where, fields, N_FIELDS, &rows[i]);
    }
    step = "insert_Country leaves the column without a member alone";
    /* The literal is split before "e" because a hex escape takes in every hex digit that follows.
       Unsplit, the compiler would read \x9fe as one escape. */
    if (sql_count(db, "SELECT COUNT(*) FROM country WHERE `gr\xc3\xb6\xc3\x9f" "e` IS NULL") != 3)
        failure("column gr\xc3\xb6\xc3\x9f" "e: stored a value, want NULL");
    /* Puts a known value into the column, so that the update of FR can be shown to leave it alone. */
    run_sql(db, "UPDATE country SET `gr\xc3\xb6\xc3\x9f" "e` = 7");

    step = "insert_Country of a key that exists";
    rows_digest(db, "country", "TRUE", before);
    /* Differs from the stored DE row in name, population and area, so an insert that overwrote the
       row would change the digest. */
    want = country("DE", "Deutschland", 1, 1.0);
    if (insert_Country(db, &want) == FUNC_SUCCESS) failure("a second row with the key DE was accepted");
    rows_digest(db, "country", "TRUE", after);
    if (strcmp(before, after) != 0) failure("the table changed");

    for (i = 0; i < 3; ++i) {
        step = "select_Country_ByKey";
        /* Only the key is set over the garbage, so the other members can match only if the select
           filled them. */
        fill_garbage(got);
        set_text(got.IsoCode, rows[i].IsoCode);
        expect_result(select_Country_ByKey(db, &got), FUNC_SUCCESS);
        expect_record(&got, &rows[i], fields, N_FIELDS, 0);
    }
    step = "select_Country_ByKey of a missing key";
    fill_garbage(got);
    set_text(got.IsoCode, "QQ");
    expect_result(select_Country_ByKey(db, &got), NOT_FOUND);

    step = "select_Country_ByKey of a row with NULL population and area";
    run_sql(db, "INSERT INTO country (iso_code, name) VALUES ('NL', 'Nederland')");
    /* Starts from the CH record, with population ULLONG_MAX and area 41285.0. The zeros expected
       below therefore have to be written by the select for the NULL columns. */
    got = rows[2];
    set_text(got.IsoCode, "NL");
    expect_result(select_Country_ByKey(db, &got), FUNC_SUCCESS);
    expect_member_text(got.Name, "Nederland");
    expect_member_uint(got.Population, 0);
    expect_member_real(got.Area, 0);

    step = "update_Country_ByKey of FR";
    want = country("FR", "Republique francaise", 68000000ULL, 551695.5);
    /* FR is left out of the digest because it is meant to change; its new values are compared
       separately. */
    rows_digest(db, "country", "iso_code <> 'FR'", before);
    expect_result(update_Country_ByKey(db, &want), FUNC_SUCCESS);
    expect_stored_record(db, "country", "iso_code = 'FR'", fields, N_FIELDS, &want);
    rows_digest(db, "country", "iso_code <> 'FR'", after);
    if (strcmp(before, after) != 0) failure("rows with other keys changed");
    if (sql_count(db, "SELECT `gr\xc3\xb6\xc3\x9f" "e` FROM country WHERE iso_code = 'FR'") != 7)
        failure("column gr\xc3\xb6\xc3\x9f" "e of FR: changed by the update, want 7");

    step = "update_Country_ByKey of a missing key";
    /* One digest spans the three updates below, since none of them may alter a row. */
    rows_digest(db, "country", "TRUE", before);
    want = country("QQ", "Nowhere", 1, 1.0);
    expect_result(update_Country_ByKey(db, &want), FUNC_FAIL);
    step = "update_Country_ByKey with the values the row holds";
    /* The row already holds these values, so the server counts 0 changed rows. On this connection
       the result is the same as for a missing key. */
    expect_result(update_Country_ByKey(db, &rows[0]), FUNC_FAIL);
    step = "update_Country_ByKey with the values the row holds, connected with CLIENT_FOUND_ROWS";
    /* The same statement now counts 1 matched row, which makes it a success. */
    expect_result(update_Country_ByKey(db_found, &rows[0]), FUNC_SUCCESS);
    rows_digest(db, "country", "TRUE", after);
    if (strcmp(before, after) != 0) failure("the table changed");

    {
        ST_Country result[PAGE_SIZE];
        my_ulonglong offset = 0;
        step = "query_Country of every row";
        fill_garbage(result);
        expect_result(query_Country(db, "SELECT * FROM country ORDER BY iso_code", &offset, result),
                      FUNC_SUCCESS);
        if (offset != 4) failure("offset %llu after 4 rows, want 4", (unsigned long long)offset);
        /* The query sorts by key, so CH comes before DE although it was inserted last. rows[1]
           still holds the values FR had before its update and cannot serve as the expected record
           for result[2]. */
        expect_record(&result[0], &rows[2], fields, N_FIELDS, 0);  /* CH */
        expect_record(&result[1], &rows[0], fields, N_FIELDS, 0);  /* DE */
        expect_member_text(result[3].IsoCode, "NL");               /* FR is [2] */
        expect_member_uint(result[3].Population, 0);
        expect_member_real(result[3].Area, 0);
        /* offset is still 4 from the first call, so this one begins past the last row. */
        expect_result(query_Country(db, "SELECT * FROM country ORDER BY iso_code", &offset, result), NOT_FOUND);

        step = "query_Country with aliases matched through the underlying column";
        fill_garbage(result);
        /* Left at 4, the offset would skip the single row this query returns. */
        offset = 0;
        expect_result(query_Country(db, "SELECT iso_code AS code, name AS title FROM country WHERE iso_code = 'DE'",
                                    &offset, result), FUNC_SUCCESS);
        expect_member_text(result[0].IsoCode, "DE");
        expect_member_text(result[0].Name, "Germany");
        /* The query does not select population, so the member must still hold its garbage. */
        expect_untouched(&result[0], fields, N_FIELDS, "population");
    }

    /* Both connections have to be closed before mysql_library_end releases the client library. */
    mysql_close(db_found);
    mysql_close(db);
    mysql_library_end();
    return finish();
}
