/* all_types: every supported type through insert, select by key, update by
 * key and the paged query; integer extremes, floating point, texts empty and
 * of full length, TIME at both ends of its range, NULL columns, a text longer
 * than its member.  Also built with char unsigned, as on ARM Linux: a signed
 * TINYINT member must still hold -128. */
#include GENERATED_FILE
/* The include above names a macro, so the build command has to define GENERATED_FILE as a quoted
   or bracketed file name. */
#define TABLE "all_types"
#include "check.h"

/* Ties a column name to a member of ST_AllTypes and to the kind of comparison it needs. */
#define F(column, kind, member) FIELD(ST_AllTypes, column, kind, member)
/* The comparisons of whole records below walk through this table, so a column without an entry
   goes unchecked. The key has to stay first, because DATA_FIELDS skips exactly one entry.
   Decimals, dates and times are compared as TEXT. */
static const Field fields[] = {
    F("id", UNSIGNED, Id),          F("tiny_s", SIGNED, TinyS),       F("tiny_u", UNSIGNED, TinyU),
    F("small_s", SIGNED, SmallS),   F("small_u", UNSIGNED, SmallU),   F("medium_s", SIGNED, MediumS),
    F("medium_u", UNSIGNED, MediumU), F("int_s", SIGNED, IntS),       F("int_u", UNSIGNED, IntU),
    F("big_s", SIGNED, BigS),       F("big_u", UNSIGNED, BigU),       F("big_alt", SIGNED, BigAlt),
    F("float_v", REAL, FloatV),     F("double_v", REAL, DoubleV),     F("double_alt", REAL, DoubleAlt),
    F("price", TEXT, Price),        F("wide_decimal", TEXT, WideDecimal), F("code", TEXT, Code),
    F("label", TEXT, Label),        F("size", TEXT, Size),            F("text30", TEXT, Text30),
    F("day", TEXT, Day),            F("clock", TEXT, Clock),          F("moment", TEXT, Moment),
    F("stamp", TEXT, Stamp),        F("vintage", SIGNED, Vintage),    F("long_text", TEXT, LongText),
};
#define N_FIELDS FIELD_COUNT(fields)
/* The same without the key, which insert leaves to the server. */
#define DATA_FIELDS (fields + 1)
/* Has to shrink with the shift in DATA_FIELDS; with the full count a walk would run one entry past
   the end. */
#define N_DATA_FIELDS (N_FIELDS - 1)

/* The lowest value of every type, full-length negative decimals, empty texts. */
static void row_min(ST_AllTypes *r)
{
    /* Id stays garbage, since the server assigns it; main copies the real key in after the insert. */
    fill_garbage(*r);
    r->TinyS = -128; r->TinyU = 0; r->SmallS = -32768; r->SmallU = 0;
    r->MediumS = -8388608; r->MediumU = 0; r->IntS = INT_MIN; r->IntU = 0;
    r->BigS = LLONG_MIN; r->BigU = 0; r->BigAlt = LLONG_MIN;
    /* -DBL_MAX is the lowest double, while DBL_MIN is the smallest positive normal one, so both
       the widest range and the smallest exponent are stored. */
    r->FloatV = -FLT_MAX; r->DoubleV = -DBL_MAX; r->DoubleAlt = DBL_MIN;
    set_text(r->Price, "-99999999999999.9999");
    /* With sign and point these take 20 and 32 characters, the longest texts the two decimal
       members have to hold. */
    set_text(r->WideDecimal, "-99999999999999999999.9999999999");
    set_text(r->Code, ""); set_text(r->Label, ""); set_text(r->Size, "small"); set_text(r->Text30, "");
    set_text(r->Day, "1000-01-01"); set_text(r->Clock, "-838:59:59");
    /* The stamps here and in row_max are the ends of the TIMESTAMP range in UTC, so a time zone on
       the connection could push them out of range. */
    set_text(r->Moment, "1000-01-01 00:00:00"); set_text(r->Stamp, "1970-01-01 00:00:01");
    r->Vintage = 1901;
    set_text(r->LongText, "");
}

/* The highest value of every type, bigints above 2^32, full-length texts. */
static void row_max(ST_AllTypes *r)
{
    /* Room for the longest text, 400 bytes, and its terminator. */
    char text[401];
    fill_garbage(*r);
    r->TinyS = 127; r->TinyU = 255; r->SmallS = 32767; r->SmallU = 65535;
    r->MediumS = 8388607; r->MediumU = 16777215; r->IntS = INT_MAX; r->IntU = UINT_MAX;
    /* 5000000000 lies above 2^32; cut to 32 bits it would become 705032704, which the comparison
       would notice. */
    r->BigS = LLONG_MAX; r->BigU = ULLONG_MAX; r->BigAlt = 5000000000LL;
    r->FloatV = FLT_MAX; r->DoubleV = DBL_MAX; r->DoubleAlt = 1e-300;
    set_text(r->Price, "99999999999999.9999");
    set_text(r->WideDecimal, "99999999999999999999.9999999999");
    set_text(r->Code, "ABCDEFGHIJ");
    /* The one buffer serves three texts in turn, so each has to be copied into the record before
       the next is made. */
    make_text(text, 32, 1); set_text(r->Label, text);
    set_text(r->Size, "medium");
    make_text(text, 30, 2); set_text(r->Text30, text);
    set_text(r->Day, "9999-12-31"); set_text(r->Clock, "838:59:59");
    set_text(r->Moment, "9999-12-31 23:59:59"); set_text(r->Stamp, "2038-01-19 03:14:07");
    r->Vintage = 2155;
    make_text(text, 400, 3); set_text(r->LongText, text);
}

/* Ordinary values; `seed` varies them. */
static void row_mid(ST_AllTypes *r, int seed)
{
    char text[64];
    fill_garbage(*r);
    /* Small multiples keep the narrow members in range for the seeds used, 0 to 99. For seed 42,
       TinyS is -8, SmallS -294 and MediumS -42042. */
    r->TinyS = (signed char)(seed % 100 - 50); r->TinyU = (unsigned char)(seed % 200); r->SmallS = (short)(-seed * 7);
    r->SmallU = (unsigned short)(seed * 11); r->MediumS = -seed * 1001; r->MediumU = (unsigned int)seed * 1003;
    /* Above INT_MAX for any seed used, so reading it as signed would show. */
    r->IntS = seed; r->IntU = 3000000000u + (unsigned int)seed;
    /* For seed 42, BigS is -180388626433. BigU starts above LLONG_MAX, so it is right only when
       handled as unsigned from end to end. */
    r->BigS = -4294967296LL * seed - 1; r->BigU = 18000000000000000000ULL + (unsigned long long)seed;
    r->BigAlt = 4294967296LL + seed;
    r->FloatV = 0.1f * (float)(seed + 1); r->DoubleV = 0.1 * (seed + 1); r->DoubleAlt = -3.141592653589793 * seed;
    /* Written with the 4 and 10 decimals of the columns, so the server gives back the same text:
       seed 42 makes "42.0042" and "-42.0000000001". The final 1 keeps the second one negative even
       for seed 0. */
    snprintf(text, sizeof(text), "%d.%04d", seed, seed % 10000); set_text(r->Price, text);
    snprintf(text, sizeof(text), "-%d.0000000001", seed); set_text(r->WideDecimal, text);
    set_text(r->Code, "abc");
    snprintf(text, sizeof(text), "row %d", seed); set_text(r->Label, text);
    set_text(r->Size, "large");
    set_text(r->Text30, "text of thirty at most");
    /* Days stop at 28, so the date is valid in any month: seed 42 gives 2026-07-15. */
    snprintf(text, sizeof(text), "2026-%02d-%02d", seed % 12 + 1, seed % 28 + 1); set_text(r->Day, text);
    snprintf(text, sizeof(text), "%02d:%02d:%02d", seed % 24, seed % 60, (seed * 7) % 60); set_text(r->Clock, text);
    snprintf(text, sizeof(text), "2026-12-22 %02d:30:15", seed % 24); set_text(r->Moment, text);
    set_text(r->Stamp, "2026-12-22 05:00:00");
    r->Vintage = (short)(2000 + seed % 100);
    snprintf(text, sizeof(text), "long text of row %d", seed); set_text(r->LongText, text);
}

/* LAST_INSERT_ID() belongs to the connection, so db has to be the one that inserted, and no other
   insert may come in between. */
static unsigned long long last_id(MYSQL *db)
{
    return (unsigned long long)sql_count(db, "SELECT LAST_INSERT_ID()");
}

static void where_id(char *where, size_t size, unsigned long long id)
{
    snprintf(where, size, "id = %llu", id);
}

/* rows holds the expected min, max and mid records, and most steps compare the table with them.
   Steps that alter one of these rows put it back, because later steps count on the stored values;
   the paging block at the end empties the table and starts afresh. */
int main(int argc, char **argv)
{
    start(argc, argv);
    MYSQL *db = connect_db(0);
    /* With CLIENT_FOUND_ROWS the server counts the rows an UPDATE matched instead of those it
       changed. */
    MYSQL *db_found = connect_db(CLIENT_FOUND_ROWS);
    ST_AllTypes rows[3], got, want;
    const char *names[3] = {"min", "max", "mid"};
    unsigned long long ids[3];
    char where[64], before[33], after[33];
    int i;

    run_sql(db, "DELETE FROM all_types");
    row_min(&rows[0]);
    row_max(&rows[1]);
    row_mid(&rows[2], 42);

    /* insert_AllTypes stores exactly the record's values. */
    for (i = 0; i < 3; ++i) {
        char what[64];
        snprintf(what, sizeof(what), "insert_AllTypes of the %s row", names[i]);
        step = what;
        long long count = sql_count(db, "SELECT COUNT(*) FROM all_types");
        expect_result(insert_AllTypes(db, &rows[i]), FUNC_SUCCESS);
        if (sql_count(db, "SELECT COUNT(*) FROM all_types") != count + 1) failure("not exactly one row added");
        ids[i] = last_id(db);
        /* From here on the expected record includes its key, so it can be compared over all
           fields. */
        rows[i].Id = (unsigned int)ids[i];
        where_id(where, sizeof(where), ids[i]);
        /* The key is left out of the comparison because the condition already selects by it. */
        expect_stored_record(db, "all_types", where, DATA_FIELDS, N_DATA_FIELDS, &rows[i]);
    }

    /* select_AllTypes_ByKey reads every member back into a garbage-filled record. */
    for (i = 0; i < 3; ++i) {
        char what[64];
        snprintf(what, sizeof(what), "select_AllTypes_ByKey of the %s row", names[i]);
        step = what;
        fill_garbage(got);
        /* Set after the garbage: the function takes the key from the record that it then fills. */
        got.Id = rows[i].Id;
        expect_result(select_AllTypes_ByKey(db, &got), FUNC_SUCCESS);
        /* With 0 as the last argument no deviation is allowed; the query tests further down, whose
           values come as text, pass 1e-5. */
        expect_record(&got, &rows[i], fields, N_FIELDS, 0);
    }
    /* The members as C values, not only as bytes. */
    step = "select_AllTypes_ByKey of the min and max rows: TINYINT members";
    fill_garbage(got);
    got.Id = rows[0].Id;
    expect_result(select_AllTypes_ByKey(db, &got), FUNC_SUCCESS);
    /* Where plain char is unsigned, a TinyS declared as char would give 128 here. */
    expect_member_int(got.TinyS, -128);
    expect_member_text(got.Clock, "-838:59:59");
    got.Id = rows[1].Id;
    expect_result(select_AllTypes_ByKey(db, &got), FUNC_SUCCESS);
    expect_member_int(got.TinyS, 127);
    expect_member_uint(got.TinyU, 255);
    expect_member_text(got.Clock, "838:59:59");

    step = "select_AllTypes_ByKey of a missing key";
    fill_garbage(got);
    got.Id = (unsigned int)ids[2] + 1000;
    expect_result(select_AllTypes_ByKey(db, &got), NOT_FOUND);

    /* An unsigned key above INT_MAX. */
    step = "select_AllTypes_ByKey of the key 4000000000";
    run_sql(db, "INSERT INTO all_types (id, label) VALUES (4000000000, 'high key')");
    fill_garbage(got);
    got.Id = 4000000000u;
    expect_result(select_AllTypes_ByKey(db, &got), FUNC_SUCCESS);
    expect_member_uint(got.Id, 4000000000u);
    expect_member_text(got.Label, "high key");
    step = "update_AllTypes_ByKey of the key 4000000000";
    row_mid(&want, 7);
    want.Id = 4000000000u;
    /* The digest covers the rows the update must leave alone; comparing it afterwards shows that
       its condition was neither missing nor too wide. */
    rows_digest(db, "all_types", "id <> 4000000000", before);
    expect_result(update_AllTypes_ByKey(db, &want), FUNC_SUCCESS);
    expect_stored_record(db, "all_types", "id = 4000000000", fields, N_FIELDS, &want);
    rows_digest(db, "all_types", "id <> 4000000000", after);
    if (strcmp(before, after) != 0) failure("rows with other keys changed");
    run_sql(db, "DELETE FROM all_types WHERE id = 4000000000");

    /* NULL columns clear their members, also in a record that held a row. */
    step = "select_AllTypes_ByKey of a row of NULLs";
    /* Without any value the columns take their defaults, NULL for all but the key. */
    run_sql(db, "INSERT INTO all_types () VALUES ()");
    unsigned long long null_id = last_id(db);
    fill_garbage(got);
    got.Id = (unsigned int)null_id;
    expect_result(select_AllTypes_ByKey(db, &got), FUNC_SUCCESS);
    expect_member_uint(got.Id, null_id);
    expect_cleared_record(&got, DATA_FIELDS, N_DATA_FIELDS);
    step = "select_AllTypes_ByKey of a row of NULLs into a record that holds the max row";
    got = rows[1];
    /* First the record really receives the max row, then only the key is changed. A value
       surviving the second read would be left over from the first. */
    expect_result(select_AllTypes_ByKey(db, &got), FUNC_SUCCESS);
    got.Id = (unsigned int)null_id;
    expect_result(select_AllTypes_ByKey(db, &got), FUNC_SUCCESS);
    expect_cleared_record(&got, DATA_FIELDS, N_DATA_FIELDS);

    /* A text longer than its member: found, cut and terminated. */
    step = "select_AllTypes_ByKey of a 500-byte long_text";
    {
        char text[501];
        make_text(text, 500, 9);
        run_sql(db, "UPDATE all_types SET long_text = '%s' WHERE id = %llu", text, ids[2]);
        want = rows[2];
        /* Cut only after the UPDATE above has sent all 500 bytes. The member holds 400 and a
           terminator, so this is the text expected back. */
        text[400] = '\0';
        set_text(want.LongText, text);
        fill_garbage(got);
        got.Id = rows[2].Id;
        expect_result(select_AllTypes_ByKey(db, &got), FUNC_SUCCESS);
        /* Comparing the other fields too reveals a long text that ran over into its neighbours. */
        expect_record(&got, &want, fields, N_FIELDS, 0);
        /* Put back because a later step updates this row with rows[2] and expects no value to
           change. */
        run_sql(db, "UPDATE all_types SET long_text = '%s' WHERE id = %llu", rows[2].LongText, ids[2]);
    }

    /* update_AllTypes_ByKey changes exactly the row of its key. */
    step = "update_AllTypes_ByKey of the min row to the values of the max row";
    want = rows[1];
    want.Id = rows[0].Id;
    where_id(where, sizeof(where), ids[0]);
    {
        char others[64];
        snprintf(others, sizeof(others), "id <> %llu", ids[0]);
        rows_digest(db, "all_types", others, before);
        expect_result(update_AllTypes_ByKey(db, &want), FUNC_SUCCESS);
        expect_stored_record(db, "all_types", where, fields, N_FIELDS, &want);
        rows_digest(db, "all_types", others, after);
        if (strcmp(before, after) != 0) failure("rows with other keys changed");
    }
    step = "update_AllTypes_ByKey back to the min row";
    /* Succeeds only because the row now holds the max values: an update that changes nothing
       counts as a failure on this connection, as shown further down. */
    expect_result(update_AllTypes_ByKey(db, &rows[0]), FUNC_SUCCESS);
    expect_stored_record(db, "all_types", where, fields, N_FIELDS, &rows[0]);

    step = "update_AllTypes_ByKey of a missing key";
    rows_digest(db, "all_types", "TRUE", before);
    want = rows[2];
    want.Id = (unsigned int)ids[2] + 1000;
    /* No row has this key, so none is affected, and that is reported as FUNC_FAIL. The digest
       taken before it stays the reference until after the two updates that follow. */
    expect_result(update_AllTypes_ByKey(db, &want), FUNC_FAIL);
    rows_digest(db, "all_types", "TRUE", after);
    if (strcmp(before, after) != 0) failure("the table changed");

    /* An update that changes no value: no affected row, unless the connection
     * counts found rows. */
    step = "update_AllTypes_ByKey with the values the row holds";
    expect_result(update_AllTypes_ByKey(db, &rows[2]), FUNC_FAIL);
    step = "update_AllTypes_ByKey with the values the row holds, connected with CLIENT_FOUND_ROWS";
    expect_result(update_AllTypes_ByKey(db_found, &rows[2]), FUNC_SUCCESS);
    rows_digest(db, "all_types", "TRUE", after);
    if (strcmp(before, after) != 0) failure("the table changed");

    /* query_AllTypes: the extremes through text, NULLs, aliases, long texts. */
    {
        /* The function gets no array size, so the array has to offer a whole page of PAGE_SIZE
           records. */
        ST_AllTypes result[PAGE_SIZE];
        my_ulonglong offset = 0;
        char query[256];

        step = "query_AllTypes of the min, max and mid rows";
        fill_garbage(result);
        /* The ids rise in the order of the inserts, so ORDER BY id pairs result[i] with rows[i]. */
        snprintf(query, sizeof(query), "SELECT * FROM all_types WHERE id IN (%llu, %llu, %llu) ORDER BY id",
                 ids[0], ids[1], ids[2]);
        expect_result(query_AllTypes(db, query, &offset, result), FUNC_SUCCESS);
        if (offset != 3) failure("offset %llu after 3 rows, want 3", (unsigned long long)offset);
        /* FLOAT values come as text of six digits. */
        for (i = 0; i < 3; ++i) expect_record(&result[i], &rows[i], fields, N_FIELDS, 1e-5);
        /* The first record after the last row must still hold its garbage. */
        expect_untouched(&result[3], fields, N_FIELDS, "label");
        expect_member_int(result[0].TinyS, -128);
        expect_member_int(result[1].TinyS, 127);

        step = "query_AllTypes of a row of NULLs";
        fill_garbage(result);
        /* offset is read as well as written: left at 3, the call would start beyond the only row. */
        offset = 0;
        snprintf(query, sizeof(query), "SELECT * FROM all_types WHERE id = %llu", null_id);
        expect_result(query_AllTypes(db, query, &offset, result), FUNC_SUCCESS);
        expect_member_uint(result[0].Id, null_id);
        expect_cleared_record(&result[0], DATA_FIELDS, N_DATA_FIELDS);

        step = "query_AllTypes with NULL fields named as columns";
        fill_garbage(result);
        offset = 0;
        /* Such NULL fields belong to no table and do not carry the type of the column, so the
           members have to be found by name and cleared by their own type. */
        expect_result(query_AllTypes(db, "SELECT NULL AS int_u, NULL AS label, NULL AS big_u, NULL AS day",
                                     &offset, result), FUNC_SUCCESS);
        expect_member_uint(result[0].IntU, 0);
        expect_member_uint(result[0].BigU, 0);
        expect_member_text(result[0].Label, "");
        expect_member_text(result[0].Day, "");

        step = "query_AllTypes with aliases";
        fill_garbage(result);
        offset = 0;
        /* int_s and label are computed values under column names, here 1042 and "ROW 42". text30
           AS title is still expected in Text30, so an alias does not hide the column it stands
           for. */
        snprintf(query, sizeof(query),
                 "SELECT int_s + 1000 AS int_s, UPPER(label) AS label, text30 AS title FROM all_types"
                 " WHERE id = %llu", ids[2]);
        expect_result(query_AllTypes(db, query, &offset, result), FUNC_SUCCESS);
        expect_member_int(result[0].IntS, rows[2].IntS + 1000);
        expect_member_text(result[0].Label, "ROW 42");
        expect_member_text(result[0].Text30, rows[2].Text30);
        /* A column that is not in the result leaves its member as it was. */
        expect_untouched(&result[0], fields, N_FIELDS, "code");

        step = "query_AllTypes of a 500-byte long_text";
        {
            char text[501];
            make_text(text, 500, 5);
            fill_garbage(result);
            offset = 0;
            snprintf(query, sizeof(query), "SELECT REPEAT('x', 500) AS long_text, '%s' AS wide_decimal", "1.5");
            expect_result(query_AllTypes(db, query, &offset, result), FUNC_SUCCESS);
            /* REPEAT gives 500 characters, of which the member keeps the first 400. */
            memset(text, 'x', 400);
            text[400] = '\0';
            expect_member_text(result[0].LongText, text);
            expect_member_text(result[0].WideDecimal, "1.5");
        }
        step = "query_AllTypes of a query without result set";
        offset = 0;
        /* DO evaluates its expression and returns no result set. That counts as NOT_FOUND, while a
           statement the server rejects below is FUNC_FAIL. */
        expect_result(query_AllTypes(db, "DO 1", &offset, result), NOT_FOUND);
        step = "query_AllTypes of a failing query";
        expect_result(query_AllTypes(db, "SELECT * FROM no_such_table", &offset, result), FUNC_FAIL);
    }

    /* query_AllTypes pages through 100 rows: 30, 30, 30, 10, then NOT_FOUND. */
    {
        static ST_AllTypes all[100];
        ST_AllTypes result[PAGE_SIZE];
        my_ulonglong offset = 0;
        /* The numbers presume a PAGE_SIZE of 30 and add up to the 100 rows. */
        const int pages[4] = {30, 30, 30, 10};
        int page, r, seen = 0;

        step = "insert_AllTypes of 100 rows";
        run_sql(db, "DELETE FROM all_types");
        for (i = 0; i < 100; ++i) {
            row_mid(&all[i], i);
            expect_result(insert_AllTypes(db, &all[i]), FUNC_SUCCESS);
            all[i].Id = (unsigned int)last_id(db);
        }
        /* offset is carried from one call to the next and ends at 30, 60, 90 and 100. The query
           text stays the same, so only its ORDER BY makes the pages fit together without gaps or
           repeats. */
        for (page = 0; page < 4; ++page) {
            char what[64];
            snprintf(what, sizeof(what), "query_AllTypes, page %d of 100 rows", page + 1);
            step = what;
            fill_garbage(result);
            expect_result(query_AllTypes(db, "SELECT * FROM all_types ORDER BY id", &offset, result),
                          FUNC_SUCCESS);
            if (offset != (my_ulonglong)(seen + pages[page]))
                failure("offset %llu, want %d", (unsigned long long)offset, seen + pages[page]);
            for (r = 0; r < pages[page] && seen + r < 100; ++r)
                expect_record(&result[r], &all[seen + r], fields, N_FIELDS, 1e-5);
            /* A full page has no record behind it to check; on page 4 this is result[10]. */
            if (pages[page] < PAGE_SIZE) expect_untouched(&result[pages[page]], fields, N_FIELDS, "id");
            seen += pages[page];
        }
        step = "query_AllTypes after the last page";
        expect_result(query_AllTypes(db, "SELECT * FROM all_types ORDER BY id", &offset, result), NOT_FOUND);
        if (offset != 100) failure("offset %llu after the last page, want 100", (unsigned long long)offset);

        step = "query_AllTypes from the offset 95";
        /* An offset need not be a multiple of the page size: from 95 the rows 95 to 99 fill five
           records. */
        offset = 95;
        fill_garbage(result);
        expect_result(query_AllTypes(db, "SELECT * FROM all_types ORDER BY id", &offset, result), FUNC_SUCCESS);
        if (offset != 100) failure("offset %llu, want 100", (unsigned long long)offset);
        for (r = 0; r < 5; ++r) expect_record(&result[r], &all[95 + r], fields, N_FIELDS, 1e-5);
        expect_untouched(&result[5], fields, N_FIELDS, "id");

        step = "query_AllTypes from an offset beyond the rows";
        offset = 200;
        expect_result(query_AllTypes(db, "SELECT * FROM all_types ORDER BY id", &offset, result), NOT_FOUND);
        /* Finding nothing must not move the offset, neither back to the end of the rows nor
           onwards. */
        if (offset != 200) failure("offset %llu, want it left at 200", (unsigned long long)offset);
    }

    mysql_close(db_found);
    mysql_close(db);
    /* Ends the client library, so it has to follow the closing of both connections. */
    mysql_library_end();
    return finish();
}
