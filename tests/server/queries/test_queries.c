/* Query files (corvenda-gen --queries) on the server: every function of
 * queries.sql, generated with the tables of schema.sql and linked into this
 * program.  Every type at its extremes in both directions (inserted as
 * parameters, read back as a row, compared as parameters), an all-NULL row,
 * NULLs from a LEFT and a RIGHT JOIN and a self-join, a list of 0, 1, 2, 3
 * and 1,000 keys in IN and NOT IN (each size a statement of the session,
 * fewer statements than sizes), a named parameter sent as NULL, the affected
 * rows and the new keys; values held whole (a MEDIUMTEXT and a LONGBLOB of
 * 1 MiB and of 0 bytes), bytes and bits in both directions, a row read twice
 * and freed, a cursor's values of the row before; a list of texts, ended
 * by a 0 byte and with lengths (a 0 byte inside); the reads of a table
 * altered after generation (a column added, one of another type, one
 * dropped): SELECT * and the table's own reads; all of it once without a
 * session and once with one. */
#define TABLE "queries"
#define TEST_DATABASE "corvenda_queries"

#include "q_starry.h"
#include "queries.h"

#include "check.h"

/* The smallest and the largest value of every column of q_types */
static void extreme_types(AddTypesParams *p, int largest)
{
    /* Clears the IsNull flags along with the values, so what the lines below fill in is sent as
       values. test_types sets the flags itself when it wants a row of NULLs. */
    memset(p, 0, sizeof(*p));
    p->TinyS = largest ? 127 : -128;
    p->TinyU = largest ? 255 : 0;
    p->SmallS = largest ? 32767 : -32768;
    p->SmallU = largest ? 65535 : 0;
    /* A MEDIUMINT has three bytes: -2^23 to 2^23 - 1 signed and up to 2^24 - 1 unsigned, so the
       value has to fit the column although the C member is wider. */
    p->MediumS = largest ? 8388607 : -8388608;
    p->MediumU = largest ? 16777215U : 0;
    p->IntS = largest ? INT_MAX : INT_MIN;
    p->IntU = largest ? UINT_MAX : 0;
    p->BigS = largest ? LLONG_MAX : LLONG_MIN;
    p->BigU = largest ? ULLONG_MAX : 0;
    /* For the two floating-point members the "smallest" value is a negative number of the smallest
       normal magnitude, not the lowest number; row_min in test_all_types.c covers -FLT_MAX and
       -DBL_MAX. 3.40282e38 lies just below FLT_MAX, so it does not overflow to infinity. */
    p->FloatV = largest ? 3.40282e38f : -1.17549e-38f;
    p->DoubleV = largest ? DBL_MAX : -DBL_MIN;
    /* Decimals travel as text because a double holds only about 15 to 17 digits: Price has 14 + 4
       digits and Wide 20 + 10, and a detour through a double would round both. */
    strcpy(p->Price, largest ? "99999999999999.9999" : "-99999999999999.9999");
    strcpy(p->Wide, largest ? "99999999999999999999.9999999999" : "-99999999999999999999.9999999999");
    strcpy(p->Code, largest ? "ZZZZZZZZZZ" : "");
    strcpy(p->Label, largest ? "abcdefghijklmnopqrstuvwxyz012345" : "");
    strcpy(p->Size, largest ? "large" : "small");
    strcpy(p->Day, largest ? "9999-12-31" : "1000-01-01");
    /* The negative time is the longer text: ten characters and the terminator have to fit into
       Clock. */
    strcpy(p->Clock, largest ? "838:59:59" : "-838:59:59");
    strcpy(p->Moment, largest ? "9999-12-31 23:59:59" : "1000-01-01 00:00:00");
    strcpy(p->Fine, largest ? "9999-12-31 23:59:59.999999" : "1000-01-01 00:00:00.000000");
    p->Vintage = largest ? 2155 : 1901;
}

/* Makes a round trip per extreme: insert, read by the new key, then find by comparing with the
   same values. FindTypes must match exactly one row, so q_types may not hold the same values from
   an earlier pass; main empties it before calling this. */
static void test_types(MYSQL *db, DbSession *session)
{
    AddTypesParams in;
    GetTypesParams key;
    GetTypesRow row;
    FindTypesParams find;
    FindTypesCursor cursor;
    FindTypesRow found;
    DbError err;
    unsigned long long id = 0;
    int largest;

    for (largest = 0; largest < 2; largest++) {
        step = largest ? "AddTypes, the largest values" : "AddTypes, the smallest values";
        extreme_types(&in, largest);
        expect_result(AddTypes(db, session, &in, &id, &err), FUNC_SUCCESS);
        if (id == 0) failure("AddTypes gave no key");
        step = "GetTypes";
        /* A member that GetTypes forgot to write would otherwise pass with a leftover of the
           previous round. */
        fill_garbage(row);
        key.Id = (unsigned int)id;
        expect_result(GetTypes(db, session, &key, &row, &err), FUNC_SUCCESS);
        expect_member_int(row.TinyS, in.TinyS);
        expect_member_uint(row.TinyU, in.TinyU);
        expect_member_int(row.SmallS, in.SmallS);
        expect_member_uint(row.SmallU, in.SmallU);
        expect_member_int(row.MediumS, in.MediumS);
        expect_member_uint(row.MediumU, in.MediumU);
        expect_member_int(row.IntS, in.IntS);
        expect_member_uint(row.IntU, in.IntU);
        expect_member_int(row.BigS, in.BigS);
        expect_member_uint(row.BigU, in.BigU);
        expect_member_real(row.FloatV, in.FloatV);
        expect_member_real(row.DoubleV, in.DoubleV);
        expect_member_text(row.Price, in.Price);
        expect_member_text(row.Wide, in.Wide);
        expect_member_text(row.Code, in.Code);
        expect_member_text(row.Label, in.Label);
        expect_member_text(row.Size, in.Size);
        expect_member_text(row.Day, in.Day);
        expect_member_text(row.Clock, in.Clock);
        expect_member_text(row.Moment, in.Moment);
        expect_member_text(row.Fine, in.Fine);
        expect_member_int(row.Vintage, in.Vintage);
        /* The row was filled with garbage, so a 0 in these flags has to come from GetTypes. */
        expect_member_int(row.TinySIsNull, 0);
        expect_member_int(row.FineIsNull, 0);
        /* The same values as parameters of comparisons find the row */
        step = "FindTypes";
        /* FloatV is the one value of the row not copied into find: a FLOAT compared for equality
           with a value of another precision may not match, which would make the search
           undependable. */
        memset(&find, 0, sizeof(find));
        find.TinyS = in.TinyS, find.TinyU = in.TinyU, find.SmallS = in.SmallS, find.SmallU = in.SmallU;
        find.MediumS = in.MediumS, find.MediumU = in.MediumU, find.IntS = in.IntS, find.IntU = in.IntU;
        find.BigS = in.BigS, find.BigU = in.BigU, find.DoubleV = in.DoubleV, find.Vintage = in.Vintage;
        strcpy(find.Price, in.Price), strcpy(find.Wide, in.Wide), strcpy(find.Code, in.Code);
        strcpy(find.Label, in.Label), strcpy(find.Size, in.Size), strcpy(find.Day, in.Day);
        strcpy(find.Clock, in.Clock), strcpy(find.Moment, in.Moment), strcpy(find.Fine, in.Fine);
        expect_result(FindTypes(db, session, &find, &cursor, &err), FUNC_SUCCESS);
        /* One row and then NOT_FOUND proves that every comparison matched the new row and nothing
           else; the key shows that it is the row just inserted. */
        expect_result(FindTypes_Next(&cursor, &found, &err), FUNC_SUCCESS);
        expect_member_uint(found.Id, id);
        expect_result(FindTypes_Next(&cursor, &found, &err), NOT_FOUND);
        FindTypes_Close(&cursor);
        /* The second close belongs to the test: a cursor that is already closed has to accept it. */
        FindTypes_Close(&cursor);
    }
    /* Every flag set: a row of NULLs, read back as NULLs with cleared
     * members */
    step = "AddTypes, NULL";
    /* The members keep their largest values while the flags say NULL, so the row shows that a flag
       outweighs the value beside it. */
    extreme_types(&in, 1);
    in.TinySIsNull = in.TinyUIsNull = in.SmallSIsNull = in.SmallUIsNull = in.MediumSIsNull = 1;
    in.MediumUIsNull = in.IntSIsNull = in.IntUIsNull = in.BigSIsNull = in.BigUIsNull = in.FloatVIsNull = 1;
    in.DoubleVIsNull = in.PriceIsNull = in.WideIsNull = in.CodeIsNull = in.LabelIsNull = in.SizeIsNull = 1;
    in.DayIsNull = in.ClockIsNull = in.MomentIsNull = in.FineIsNull = in.VintageIsNull = 1;
    expect_result(AddTypes(db, session, &in, &id, &err), FUNC_SUCCESS);
    /* COALESCE gives NULL only when all of its arguments are NULL, so one count covers six
       columns. Asking the server directly also separates a wrong insert from a wrong read in
       GetTypes. */
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM q_types WHERE id = %llu AND COALESCE(tiny_s, tiny_u,"
                                    " big_u, label, fine, vintage) IS NULL", id),
                      1);
    fill_garbage(row);
    key.Id = (unsigned int)id;
    expect_result(GetTypes(db, session, &key, &row, &err), FUNC_SUCCESS);
    /* A NULL column has to set its flag and also clear its member, to 0 or to an empty text, over
       the garbage put there before. */
    expect_member_int(row.TinySIsNull, 1);
    expect_member_int(row.TinyS, 0);
    expect_member_int(row.BigUIsNull, 1);
    expect_member_uint(row.BigU, 0);
    expect_member_int(row.LabelIsNull, 1);
    expect_member_text(row.Label, "");
    expect_member_int(row.FineIsNull, 1);
    expect_member_text(row.Fine, "");
    step = "GetTypes, no row";
    /* Above INT_MAX (2147483647) but within an unsigned int, and far beyond the keys these inserts
       create. A missing row is no error: the result is NOT_FOUND while err keeps code 0 and
       SQLSTATE 00000. */
    key.Id = 4000000000U;
    expect_result(GetTypes(db, session, &key, &row, &err), NOT_FOUND);
    expect_error(err, 0, "00000");
}

/* Owners: ada (boss of bob), bob, cy without items; items of ada and bob,
 * and one of no owner */
static void test_joins(MYSQL *db, DbSession *session)
{
    /* Expects q_owner and q_item to be empty, because the rows below are counted absolutely. The
       owners stay in the table afterwards, and test_counts takes its owner from them. */
    AddOwnerParams owner;
    AddItemParams item;
    OwnersAndItemsParams like;
    OwnersAndItemsCursor oi;
    OwnersAndItemsRow oi_row;
    ItemsAndOwnersCursor io;
    ItemsAndOwnersRow io_row;
    DbError err;
    unsigned long long ada = 0, bob = 0, cy = 0, id = 0;
    int rows;

    step = "AddOwner";
    memset(&owner, 0, sizeof(owner));
    strcpy(owner.Name, "ada");
    owner.BossIsNull = 1;
    expect_result(AddOwner(db, session, &owner, &ada, &err), FUNC_SUCCESS);
    strcpy(owner.Name, "bob");
    /* The boss is given by key, so ada has to be inserted first and her new key handed on. */
    owner.Boss = (unsigned int)ada;
    owner.BossIsNull = 0;
    expect_result(AddOwner(db, session, &owner, &bob, &err), FUNC_SUCCESS);
    strcpy(owner.Name, "cy");
    /* Boss still holds ada's key here; the flag alone makes the column NULL. */
    owner.BossIsNull = 1;
    expect_result(AddOwner(db, session, &owner, &cy, &err), FUNC_SUCCESS);
    /* Consecutive keys show that each call reported the key of its own insert. This presumes an
       increment of 1 and no other client inserting into q_owner meanwhile. */
    if (ada == 0 || bob != ada + 1 || cy != bob + 1) failure("AddOwner keys %llu %llu %llu", ada, bob, cy);
    step = "AddItem";
    /* No weight is set for the items, yet the checks here and in test_counts count on 1 for a new
       item. */
    memset(&item, 0, sizeof(item));
    item.OwnerId = (unsigned int)ada;
    strcpy(item.Label, "pen");
    expect_result(AddItem(db, session, &item, &id, &err), FUNC_SUCCESS);
    item.OwnerId = (unsigned int)bob;
    strcpy(item.Label, "cup");
    expect_result(AddItem(db, session, &item, &id, &err), FUNC_SUCCESS);
    /* OwnerId keeps bob's key, so the count below proves that the flag and not the old value was
       stored. */
    item.OwnerIdIsNull = 1;
    strcpy(item.Label, "lost");
    expect_result(AddItem(db, session, &item, &id, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM q_item WHERE id = %llu AND owner_id IS NULL", id), 1);

    /* LEFT JOIN: cy has no items, its item columns are NULL */
    step = "OwnersAndItems";
    /* As a pattern, % matches any name, so all three owners come back. */
    strcpy(like.Name, "%");
    expect_result(OwnersAndItems(db, session, &like, &oi, &err), FUNC_SUCCESS);
    /* The loop ends on a failure as well as after the last row; the check of err behind it tells
       the two apart. Three rows are due: one item each for ada and bob, and one row for cy with an
       empty item side. */
    for (rows = 0; OwnersAndItems_Next(&oi, &oi_row, &err) == FUNC_SUCCESS; rows++) {
        int none = strcmp(oi_row.Name, "cy") == 0;
        expect_member_int(oi_row.ItemIdIsNull, none);
        expect_member_int(oi_row.ItemIsNull, none);
        expect_member_int(oi_row.WeightIsNull, none);
        if (!none) expect_member_real(oi_row.Weight, 1);
    }
    expect_error(err, 0, "00000");
    OwnersAndItems_Close(&oi);
    expect_member_int(rows, 3);

    /* RIGHT JOIN and a self-join: the lost item has no owner, ada no boss */
    step = "ItemsAndOwners";
    /* The checks depend on the order of the rows: ada's item, bob's item, then the lost one. */
    expect_result(ItemsAndOwners(db, session, &io, &err), FUNC_SUCCESS);
    expect_result(ItemsAndOwners_Next(&io, &io_row, &err), FUNC_SUCCESS);
    expect_member_text(io_row.Owner, "ada");
    expect_member_int(io_row.BossIsNull, 1);
    expect_result(ItemsAndOwners_Next(&io, &io_row, &err), FUNC_SUCCESS);
    expect_member_text(io_row.Owner, "bob");
    expect_member_int(io_row.BossIsNull, 0);
    expect_member_text(io_row.Boss, "ada");
    expect_result(ItemsAndOwners_Next(&io, &io_row, &err), FUNC_SUCCESS);
    /* Without an owner there is no row from which a boss could be joined, so both are NULL while
       the item's own label is present. */
    expect_member_int(io_row.OwnerIsNull, 1);
    expect_member_int(io_row.BossIsNull, 1);
    expect_member_text(io_row.Label, "lost");
    expect_result(ItemsAndOwners_Next(&io, &io_row, &err), NOT_FOUND);
    ItemsAndOwners_Close(&io);
}

/* IN and NOT IN with lists of 0, 1, 2, 3 and 1,000 keys */
static void test_lists(MYSQL *db, DbSession *session)
{
    static unsigned long long keys[1000];
    static const unsigned int sizes[] = {0, 1, 2, 3, 1000};
    unsigned long long first;
    ItemsInParams in;
    ItemsInCursor cursor;
    ItemsInRow row;
    ItemsNotInParams not_in;
    ItemsNotInRow count;
    DbError err;
    unsigned int s, i, rows;
    long long all;

    /* test_joins left items behind. Without the delete, MIN(id) and COUNT(*) below would not
       describe the new rows alone. */
    run_sql(db, "DELETE FROM q_item");
    /* seq_1_to_2100 is a table of MariaDB's Sequence engine, so this statement needs a server that
       offers it. */
    run_sql(db, "INSERT INTO q_item (label) SELECT CONCAT('n', seq) FROM seq_1_to_2100");
    /* The keys are computed from this one: keys[0] is first + 1998, keys[1] is first + 1996, and
       keys[999] is first. That works only if the ids run without gaps, and the 2,100 rows reach
       past the highest key used. */
    first = (unsigned long long)sql_count(db, "SELECT MIN(id) FROM q_item");
    all = sql_count(db, "SELECT COUNT(*) FROM q_item");
    /* Every other key, from the last one down */
    for (i = 0; i < 1000; i++) keys[i] = first + 2 * (999 - i);
    /* A list of n takes the first n entries, the n highest keys in falling order. The query
       answers in rising order, so for n = 3 the rows 0, 1, 2 are compared with keys[2], keys[1],
       keys[0]. The test rows < sizes[s] in the loop keeps the unsigned index from wrapping when
       too many rows come. */
    for (s = 0; s < sizeof(sizes) / sizeof(sizes[0]); s++) {
        char name[64];
        snprintf(name, sizeof(name), "ItemsIn with %u keys", sizes[s]);
        step = name;
        in.Ids = keys;
        in.IdsCount = sizes[s];
        /* An empty list in IN is a valid question with no rows as its answer, unlike the empty
           list in NOT IN below. */
        expect_result(ItemsIn(db, session, &in, &cursor, &err), FUNC_SUCCESS);
        /* Ascending: the keys in reverse */
        for (rows = 0; ItemsIn_Next(&cursor, &row, &err) == FUNC_SUCCESS; rows++)
            if (rows < sizes[s]) expect_member_uint(row.Id, keys[sizes[s] - 1 - rows]);
        ItemsIn_Close(&cursor);
        expect_member_uint(rows, sizes[s]);
        /* step still points to this buffer, so rewriting the text also renames the step. */
        snprintf(name, sizeof(name), "ItemsNotIn with %u keys", sizes[s]);
        not_in.Ids = keys;
        not_in.IdsCount = sizes[s];
        if (sizes[s] == 0) {
            /* No value is outside of an empty list in NOT IN: refused */
            expect_result(ItemsNotIn(db, session, &not_in, &count, &err), FUNC_FAIL);
            expect_error(err, 0, "22023");
            continue;
        }
        expect_result(ItemsNotIn(db, session, &not_in, &count, &err), FUNC_SUCCESS);
        /* The rows outside the list: with 3 keys 2100 - 3 = 2097, with 1,000 keys 1100. */
        expect_member_int(count.Items, all - sizes[s]);
    }
    /* A list of 1, 2, 3, then 1,000 (1024 markers): four statements of each
     * query, however many counts in between */
    if (session != NULL) {
        /* With the five sizes above this makes 16 different counts. The cursor is closed before
           any row is read, so leaving a result early is exercised too. */
        for (s = 5; s <= 999; s += 97) {  /* 11 counts */
            in.IdsCount = s;
            expect_result(ItemsIn(db, session, &in, &cursor, &err), FUNC_SUCCESS);
            ItemsIn_Close(&cursor);
        }
        step = "the statements of ItemsIn";
        rows = 0;
        for (i = 0; i < session->count; i++) {
            /* The session keeps a text with its length, no 0 byte after it */
            static const char head[] = "SELECT id, label FROM q_item WHERE id IN (";
            /* The length is tested before memcmp, so a held text shorter than head is not read
               past its end. sizeof(head) - 1 leaves out the terminator, and head has to agree with
               the start of the query in queries.sql. */
            const DbStatement *held = &session->statements[i];
            if (held->length >= sizeof(head) - 1 && memcmp(held->sql, head, sizeof(head) - 1) == 0) rows++;
        }
        /* Sixteen counts in at most ten statements are possible only if several counts share one. */
        if (rows > 10) failure("the session holds %u statements of ItemsIn", rows);
        /* The 16 is written out: five sizes plus eleven counts. It has to follow when sizes or the
           step of 97 changes. */
        printf("ItemsIn: %u statements in the session for 16 counts of keys\n", rows);
    }
}

/* Needs the owners that test_joins inserted. The order matters: Heavier changes a weight that the
   WeightOf sums contain, and DropItems then takes the items away. */
static void test_counts(MYSQL *db, DbSession *session)
{
    WeightOfParams weight;
    WeightOfRow total;
    HeavierParams heavier;
    DropItemsParams drop;
    AddItemParams item;
    DbError err;
    unsigned long long rows = 0, id;
    unsigned int owner;

    run_sql(db, "DELETE FROM q_item");
    owner = (unsigned int)sql_count(db, "SELECT MIN(id) FROM q_owner");
    memset(&item, 0, sizeof(item));
    item.OwnerId = owner;
    strcpy(item.Label, "a1");
    expect_result(AddItem(db, session, &item, &id, &err), FUNC_SUCCESS);
    strcpy(item.Label, "a2");
    expect_result(AddItem(db, session, &item, &id, &err), FUNC_SUCCESS);
    item.OwnerIdIsNull = 1;
    strcpy(item.Label, "a3");
    expect_result(AddItem(db, session, &item, &id, &err), FUNC_SUCCESS);

    step = "Heavier";
    /* Only a2 is named, so one row is affected. The sums below follow from it: a1 weighs 1, a2 1.5
       and a3 1. */
    heavier.Weight = 0.5;
    heavier.OwnerId = owner;
    strcpy(heavier.Label, "a2");
    expect_result(Heavier(db, session, &heavier, &rows, &err), FUNC_SUCCESS);
    expect_member_uint(rows, 1);

    /* The named parameter owner stands twice; NULL takes every owner */
    step = "WeightOf";
    memset(&weight, 0, sizeof(weight));
    weight.Owner = owner;
    strcpy(weight.Pattern, "a%");
    expect_result(WeightOf(db, session, &weight, &total, &err), FUNC_SUCCESS);
    expect_member_int(total.Items, 2);
    expect_member_real(total.Total, 2.5);
    /* With the flag set, the owner left in the member no longer restricts the rows, and a3 joins
       in: 3 items and 2.5 + 1 = 3.5. */
    weight.OwnerIsNull = 1;
    expect_result(WeightOf(db, session, &weight, &total, &err), FUNC_SUCCESS);
    expect_member_int(total.Items, 3);
    expect_member_real(total.Total, 3.5);
    strcpy(weight.Pattern, "none%");
    /* No item matches, yet an aggregate still gives one row. The result is therefore FUNC_SUCCESS
       with a count of 0 and a NULL total, not NOT_FOUND. */
    expect_result(WeightOf(db, session, &weight, &total, &err), FUNC_SUCCESS);
    expect_member_int(total.Items, 0);
    expect_member_int(total.TotalIsNull, 1);

    step = "DropItems";
    drop.OwnerId = owner;
    expect_result(DropItems(db, session, &drop, &rows, &err), FUNC_SUCCESS);
    /* Three rows, so a3, which has no owner, goes along with the two items of this owner. */
    expect_member_uint(rows, 3);
    /* The count of rows is optional: NULL is passed for it. Deleting nothing still has to be a
       success. */
    expect_result(DropItems(db, session, &drop, NULL, &err), FUNC_SUCCESS);
    step = "Truncate";
    expect_result(Truncate(db, session, &err), FUNC_SUCCESS);
    expect_error(err, 0, "00000");
}

/* Three documents: values of 1 MiB with every byte, empty values, NULLs */
static void test_whole(MYSQL *db, DbSession *session)
{
    static char body[1 << 20];
    static unsigned char data[1 << 20];
    unsigned long long ids[3];
    AddDocParams doc;
    GetDocParams key;
    GetDocRow row;
    NextDocsCursor cursor;
    NextDocsRow next;
    DbError err;
    size_t i;
    int n;

    for (i = 0; i < sizeof(body); i++) body[i] = (char)('a' + i % 26);
    for (i = 0; i < sizeof(data); i++) data[i] = (unsigned char)(i * 7);
    run_sql(db, "DELETE FROM q_doc");
    step = "AddDoc";
    memset(&doc, 0, sizeof(doc));
    doc.Body = body;
    doc.BodyLength = sizeof(body);
    doc.Data = data;
    doc.DataLength = sizeof(data);
    memcpy(doc.Tag, "\0a\0b", 4);
    doc.TagLength = 4;
    doc.Flags = 0xFFF;
    expect_result(AddDoc(db, session, &doc, &ids[0], &err), FUNC_SUCCESS);
    doc.Body = NULL, doc.BodyLength = 0, doc.Data = NULL, doc.DataLength = 0, doc.TagLength = 0, doc.Flags = 0;
    expect_result(AddDoc(db, session, &doc, &ids[1], &err), FUNC_SUCCESS);
    doc.BodyIsNull = doc.DataIsNull = doc.TagIsNull = doc.FlagsIsNull = 1;
    expect_result(AddDoc(db, session, &doc, &ids[2], &err), FUNC_SUCCESS);
    if (ids[1] != ids[0] + 1 || ids[2] != ids[1] + 1) failure("AddDoc keys %llu %llu %llu", ids[0], ids[1], ids[2]);

    step = "GetDoc";
    fill_garbage(row);
    row.held = NULL;  /* a row starts with no block: a read frees the one in held */
    key.Id = (unsigned int)ids[0];
    expect_result(GetDoc(db, session, &key, &row, &err), FUNC_SUCCESS);
    expect_member_uint(row.BodyLength, sizeof(body));
    if (row.Body == NULL || memcmp(row.Body, body, sizeof(body)) != 0 || row.Body[sizeof(body)] != '\0')
        failure("GetDoc: the body is not the one sent");
    expect_member_uint(row.DataLength, sizeof(data));
    if (row.Data == NULL || memcmp(row.Data, data, sizeof(data)) != 0) failure("GetDoc: the data are not those sent");
    expect_member_uint(row.TagLength, 4);
    if (memcmp(row.Tag, "\0a\0b", 4) != 0) failure("GetDoc: the tag is not the one sent");
    expect_member_uint(row.Flags, 0xFFF);
    expect_member_int(row.BodyIsNull, 0);
    /* Read again into the same row: the first block is freed (ASan tells) */
    key.Id = (unsigned int)ids[1];
    expect_result(GetDoc(db, session, &key, &row, &err), FUNC_SUCCESS);
    expect_member_uint(row.BodyLength, 0);
    expect_member_int(row.BodyIsNull, 0);
    if (row.Body == NULL || row.Body[0] != '\0') failure("GetDoc: an empty body is not \"\"");
    expect_member_uint(row.DataLength, 0);
    expect_member_int(row.TagIsNull, 0);
    expect_member_uint(row.Flags, 0);
    key.Id = (unsigned int)ids[2];
    expect_result(GetDoc(db, session, &key, &row, &err), FUNC_SUCCESS);
    expect_member_int(row.BodyIsNull, 1);
    if (row.Body != NULL || row.BodyLength != 0) failure("GetDoc: a NULL body is not NULL and 0");
    expect_member_int(row.DataIsNull, 1);
    expect_member_int(row.TagIsNull, 1);
    expect_member_int(row.FlagsIsNull, 1);
    GetDoc_Free(&row);
    if (row.held != NULL || row.Body != NULL || row.Data != NULL) failure("GetDoc_Free left values");
    GetDoc_Free(&row);

    /* The values of the next document, none after the last */
    step = "NextDocs";
    expect_result(NextDocs(db, session, &cursor, &err), FUNC_SUCCESS);
    for (n = 0; NextDocs_Next(&cursor, &next, &err) == FUNC_SUCCESS; n++) {
        expect_member_uint(next.Id, ids[n]);
        expect_member_int(next.BodyIsNull, n != 0);
        expect_member_int(next.FlagsIsNull, n != 0);
        if (n == 0 && (next.Body == NULL || next.BodyLength != 0)) failure("NextDocs: the empty body");
        if (n != 0 && next.Body != NULL) failure("NextDocs: a NULL body is not NULL");
    }
    expect_error(err, 0, "00000");
    NextDocs_Close(&cursor);
    NextDocs_Close(&cursor);
    expect_member_int(n, 3);
}

/* A list of texts: an array of the caller's strings, ended by a 0 byte or
 * with their lengths */
static void test_text_lists(MYSQL *db, DbSession *session)
{
    const char *wanted[] = {"cs", "sf", "nope"};
    const char *with_nul[] = {"a\0b", "cs"};
    const unsigned long lengths[] = {3, 2};
    const char *none[] = {NULL};
    ItemsLabelledParams in;
    ItemsLabelledCursor cursor;
    ItemsLabelledRow row;
    DbError err;
    unsigned int rows;
    char labels[64];

    step = "ItemsLabelled";
    run_sql(db, "DELETE FROM q_item");
    run_sql(db, "INSERT INTO q_item (label) VALUES ('cs'), ('sf'), ('xx'), (CONCAT('a', CHAR(0), 'b')), ('a')");
    in.Labels = wanted;
    in.LabelsLengths = NULL;
    in.LabelsCount = 3;
    expect_result(ItemsLabelled(db, session, &in, &cursor, &err), FUNC_SUCCESS);
    labels[0] = '\0';
    for (rows = 0; ItemsLabelled_Next(&cursor, &row, &err) == FUNC_SUCCESS; rows++) {
        strcat(labels, row.Label);
        strcat(labels, " ");
    }
    ItemsLabelled_Close(&cursor);
    expect_error(err, 0, "00000");
    expect_member_text(labels, "cs sf ");
    step = "ItemsLabelled with lengths";
    in.Labels = with_nul;
    in.LabelsLengths = lengths;
    in.LabelsCount = 2;
    expect_result(ItemsLabelled(db, session, &in, &cursor, &err), FUNC_SUCCESS);
    labels[0] = '\0';
    for (rows = 0; ItemsLabelled_Next(&cursor, &row, &err) == FUNC_SUCCESS; rows++)
        if (memcmp(row.Label, "a\0b", 4) == 0) strcat(labels, "a0b ");
        else strcat(labels, row.Label);
    ItemsLabelled_Close(&cursor);
    expect_member_text(labels, "csa0b ");
    step = "ItemsLabelled of a NULL text";
    in.Labels = none;
    in.LabelsLengths = NULL;
    in.LabelsCount = 1;
    expect_result(ItemsLabelled(db, session, &in, &cursor, &err), FUNC_SUCCESS);
    expect_result(ItemsLabelled_Next(&cursor, &row, &err), NOT_FOUND);
    ItemsLabelled_Close(&cursor);
}

/* Every read of q_starry, of the query file's and of the table's own, with
 * the result want; after a failure the error record number and sqlstate,
 * its message naming the query or the table.  A success reads the row of
 * vega, 3 stars. */
static void starry_reads(MYSQL *db, DbSession *session, int want, unsigned int number, const char *sqlstate)
{
    OneStarParams key;
    OneStarRow one;
    AllStarCursor all;
    AllStarRow star;
    ST_QStarry rec, page[PAGE_SIZE], keys[2];
    CUR_QStarry cursor;
    DbError err;
    char found[2];
    unsigned int rows, got;
    int stream;
    unsigned int vega = (unsigned int)sql_count(db, "SELECT id FROM q_starry WHERE id = (SELECT MIN(id) FROM q_starry)");

#define EXPECT_READ(call, what)                                                                \
    do {                                                                                       \
        int got_ = (call);                                                                     \
        if (got_ != want) failure("%s gave %d, want %d", #call, got_, want);                   \
        if (want != FUNC_SUCCESS) {                                                            \
            expect_error(err, number, sqlstate);                                               \
            if (number == 0 && strstr(err.message, what) == NULL)                              \
                failure("the message \"%s\" does not name %s", err.message, what);             \
        }                                                                                      \
    } while (0)

    key.Id = vega;
    fill_garbage(one);
    EXPECT_READ(OneStar(db, session, &key, &one, &err), "OneStar");
    if (want == FUNC_SUCCESS) {
        expect_member_int(one.Stars, 3);
        expect_member_text(one.Name, "vega");
    }
    EXPECT_READ(AllStar(db, session, &all, &err), "AllStar");
    for (got = 0; want == FUNC_SUCCESS && AllStar_Next(&all, &star, &err) == FUNC_SUCCESS; got++)
        if (got == 0) expect_member_text(star.Name, "vega");
    AllStar_Close(&all);
    if (want == FUNC_SUCCESS) expect_member_uint(got, 2);

    memset(&rec, 0, sizeof(rec));
    rec.Id = vega;
    EXPECT_READ(select_QStarry_ByKey(db, session, &rec, &err), "q_starry");
    if (want == FUNC_SUCCESS) expect_member_int(rec.Stars, 3);
    memset(&rec, 0, sizeof(rec));
    strcpy(rec.Name, "vega");
    EXPECT_READ(select_QStarry_ByName(db, session, &rec, &err), "q_starry");
    if (want == FUNC_SUCCESS) expect_member_uint(rec.Id, vega);
    memset(keys, 0, sizeof(keys));
    keys[0].Id = vega;
    keys[1].Id = vega + 1;
    EXPECT_READ(select_QStarry_ByKeys(db, session, keys, 2, found, &err), "q_starry");
    if (want == FUNC_SUCCESS) expect_member_int(keys[1].Stars, 5);
    for (stream = 0; stream < 2; stream++) {
        EXPECT_READ((stream ? query_QStarry_Stream : query_QStarry)(db, session, &cursor, "Order By id", NULL, 0, &err),
                    "q_starry");
        for (got = 0; want == FUNC_SUCCESS && query_QStarry_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS;)
            got += rows;
        query_QStarry_Close(&cursor);
        if (want == FUNC_SUCCESS) expect_member_uint(got, 2);
    }
    /* The insert reads its row back (the default of seen) */
    memset(&rec, 0, sizeof(rec));
    rec.IdIsNull = 1;
    rec.Stars = 7;
    strcpy(rec.Name, "deneb");
    rec.SeenIsNull = 1;
    EXPECT_READ(insert_QStarry(db, session, &rec, &err), "q_starry");
    if (want == FUNC_SUCCESS) expect_member_int(rec.Seen, 1);
    run_sql(db, "DELETE FROM q_starry WHERE id > %u", vega + 1);
#undef EXPECT_READ
}

/* The reads of a table altered after the code was generated: a column
 * added changes nothing (SELECT * was sent as the columns it stood for), a
 * number turned into a text fails every read with 07006, a column dropped
 * with the server's 1054; the connection and the session go on. */
static void test_moved(MYSQL *db, DbSession *session)
{
    GetTypesParams key;
    GetTypesRow row;
    DbError err;

    run_sql(db, "DROP TABLE IF EXISTS q_starry");
    run_sql(db, "CREATE TABLE q_starry (id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, stars INT NOT NULL, "
                "name VARCHAR(20) NOT NULL, seen INT NOT NULL DEFAULT 1, UNIQUE KEY q_starry_name (name)) "
                "ENGINE=InnoDB DEFAULT CHARSET=latin1");
    run_sql(db, "INSERT INTO q_starry (stars, name) VALUES (3, 'vega'), (5, 'rigel')");
    step = "q_starry as generated";
    starry_reads(db, session, FUNC_SUCCESS, 0, "00000");
    run_sql(db, "ALTER TABLE q_starry ADD COLUMN extra VARCHAR(200) NOT NULL DEFAULT 'more' AFTER id, "
                "ADD COLUMN last BIGINT NOT NULL DEFAULT 1");
    step = "q_starry with two columns added";
    starry_reads(db, session, FUNC_SUCCESS, 0, "00000");
    run_sql(db, "ALTER TABLE q_starry MODIFY stars VARCHAR(20) NOT NULL");
    run_sql(db, "UPDATE q_starry SET stars = CONCAT('many ', stars)");
    step = "q_starry with a number turned into a text";
    starry_reads(db, session, FUNC_FAIL, 0, "07006");
    run_sql(db, "ALTER TABLE q_starry DROP COLUMN name");
    step = "q_starry with a column dropped";
    starry_reads(db, session, FUNC_FAIL, 1054, "42S22");
    step = "another query after the reads that failed";
    key.Id = 0;
    expect_result(GetTypes(db, session, &key, &row, &err), NOT_FOUND);
}

int main(int argc, char **argv)
{
    MYSQL *db;
    DbSession session;
    DbSession *sessions[2];
    int i;
    start(argc, argv);
    db = connect_db(0);
    db_session_init(&session, 0);
    sessions[0] = NULL;
    sessions[1] = &session;
    for (i = 0; i < 2; ++i) {
        run_sql(db, "DELETE FROM q_item");
        run_sql(db, "DELETE FROM q_owner");
        run_sql(db, "DELETE FROM q_types");
        test_whole(db, sessions[i]);
        test_types(db, sessions[i]);
        test_joins(db, sessions[i]);
        test_lists(db, sessions[i]);
        test_counts(db, sessions[i]);
        test_text_lists(db, sessions[i]);
        test_moved(db, sessions[i]);
    }
    db_session_free(&session);
    mysql_close(db);
    return finish();
}
