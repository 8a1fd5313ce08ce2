/* The lookups of the extended form on the server, with the lending library
 * of examples/loans.sql: select by every unique key (a composite one, a nullable one),
 * the rows of a non-unique index and of a foreign key (a self-reference
 * among them), count, update of chosen columns, upsert with its outcomes and
 * keys, and the record that holds the row as stored after an insert (server
 * defaults, a trigger, a computed column), so that a record reused for an
 * update writes back what is stored.  All of it three times: without a
 * session, with one (the row back through RETURNING on this MariaDB), and
 * with one kept from RETURNING (the row read back by key). */
#define _POSIX_C_SOURCE 200809L
#define TABLE "lookups"
#define TEST_DATABASE "corvenda_lookups"

#include "books.h"
#include "loans.h"
#include "members.h"

#include "check.h"

/* The helpers and both tests use these variables instead of parameters, so main has to set them
   before each run. */
static MYSQL *db;
static DbSession session_store;
/* NULL in the run without a session, otherwise the address of session_store. */
static DbSession *session;

/* The statements of kind `what` (Com_select, Com_insert) the connection ran;
 * SHOW counts as neither */
static long long statements(const char *what)
{
    long long count;
    MYSQL_RES *result;
    MYSQL_ROW row;
    /* The counter grows over the life of the connection, so callers take it before and after a
       call and compare the difference. */
    run_sql(db, "Show Session Status Like '%s'", what);
    result = mysql_store_result(db);
    if (result == NULL || (row = mysql_fetch_row(result)) == NULL) fatal("no status %s", what);
    count = atoll(row[1]);
    mysql_free_result(result);
    return count;
}

/* A record emptied, the block of values it read freed */
static void clear_member(ST_Members *m)
{
    /* The free has to come first, because the memset wipes the pointer to the block. The record
       must have been zeroed or filled before, as an uninitialised one would hand a stray pointer
       to free_Members; members() therefore zeroes its four records at the start. */
    free_Members(m);
    memset(m, 0, sizeof(*m));
}

/* A new member as a program writes one: init_Members, then the columns it
 * gives; the others are NULL or the server's */
static void new_member(ST_Members *m, const char *email, const char *family, const char *given)
{
    free_Members(m);
    init_Members(m);
    set_text(m->Email, email);
    set_text(m->FamilyName, family);
    set_text(m->GivenName, given);
}

/* Reads the cursor to its end and closes it, so callers must not use it afterwards. Ids beyond
   size are dropped, so a result equal to size could stand for more rows; the callers here pass 8
   and expect at most 2. */
static unsigned int page_ids(CUR_Members *cursor, unsigned int *ids, unsigned int size)
{
    ST_Members page[PAGE_SIZE];
    unsigned int rows, i, got = 0;
    DbError err;
    while (query_Members_Next(cursor, page, &rows, &err) == FUNC_SUCCESS)
        for (i = 0; i < rows && got < size; i++) ids[got++] = page[i].Id;
    /* The loop stops alike at the end of the rows and at a failure; the error record tells them
       apart, being 00000 only at the end. */
    expect_error(err, 0, "00000");
    query_Members_Close(cursor);
    return got;
}

static void members(void)
{
    ST_Members ada, bob, cy, m;
    CUR_Members cursor;
    MYSQL_BIND params[1];
    DbError err;
    unsigned int ids[8];
    int outcome = -1;
    Value stored;

    memset(&ada, 0, sizeof(ada));
    memset(&bob, 0, sizeof(bob));
    memset(&cy, 0, sizeof(cy));
    memset(&m, 0, sizeof(m));
    run_sql(db, "Set foreign_key_checks = 0");
    run_sql(db, "Delete From loans");
    run_sql(db, "Delete From members");
    run_sql(db, "Set foreign_key_checks = 1");
    run_sql(db, "Set timestamp = 1798761600");  /* 2027-01-01 00:00:00 */

    step = "insert: the record holds the row as stored";
    new_member(&ada, "ada@example.org", "Lovelace", "Ada");
    {
        static const char remarks[] = "founding member";
        ada.Remarks = (char *)remarks;
        ada.RemarksLength = 15;
        ada.RemarksIsNull = 0;
        expect_result(insert_Members(db, session, &ada, &err), FUNC_SUCCESS);
        /* The text read back lies in the record's own block, the caller's
         * is neither kept nor freed */
        if (ada.Remarks == remarks || ada.held == NULL || ada.RemarksLength != 15 ||
            memcmp(ada.Remarks, remarks, 15) != 0)
            failure("remarks not read back into the record's block");
    }
    if (ada.JoinedAtIsNull || ada.ChangedAtIsNull || ada.IdIsNull) failure("flags still set after insert");
    expect_member_text(ada.JoinedAt, "2027-01-01 00:00:00");
    expect_member_text(ada.ChangedAt, "2027-01-01 00:00:00");
    if (!ada.CardNoIsNull || !ada.SponsorIdIsNull) failure("a NULL column lost its flag");

    new_member(&bob, "bob@example.org", "Lovelace", "Bob");
    set_text(bob.CardNo, "C-1");
    bob.CardNoIsNull = 0;
    bob.SponsorId = ada.Id;
    bob.SponsorIdIsNull = 0;
    expect_result(insert_Members(db, session, &bob, &err), FUNC_SUCCESS);
    new_member(&cy, "cy@example.org", "Young", "Cy");
    cy.SponsorId = ada.Id;
    cy.SponsorIdIsNull = 0;
    expect_result(insert_Members(db, session, &cy, &err), FUNC_SUCCESS);

    step = "select by a unique key of one column";
    clear_member(&m);
    set_text(m.Email, "bob@example.org");
    expect_result(select_Members_ByEmail(db, session, &m, &err), FUNC_SUCCESS);
    if (m.Id != bob.Id) failure("ByEmail gave id %u, want %u", m.Id, bob.Id);
    expect_member_text(m.GivenName, "Bob");
    set_text(m.Email, "nobody@example.org");
    expect_result(select_Members_ByEmail(db, session, &m, &err), NOT_FOUND);
    expect_error(err, 0, "00000");

    step = "select by a nullable unique key";
    clear_member(&m);
    set_text(m.CardNo, "C-1");
    expect_result(select_Members_ByCardNo(db, session, &m, &err), FUNC_SUCCESS);
    if (m.Id != bob.Id) failure("ByCardNo gave id %u, want %u", m.Id, bob.Id);
    clear_member(&m);
    m.CardNoIsNull = 1;  /* ada and cy have NULL: NULL matches no row */
    expect_result(select_Members_ByCardNo(db, session, &m, &err), NOT_FOUND);

    step = "select by a composite unique key";
    clear_member(&m);
    set_text(m.FamilyName, "Lovelace");
    set_text(m.GivenName, "Ada");
    expect_result(select_Members_ByFamilyNameGivenName(db, session, &m, &err), FUNC_SUCCESS);
    if (m.Id != ada.Id) failure("ByFamilyNameGivenName gave id %u, want %u", m.Id, ada.Id);
    set_text(m.GivenName, "Eve");
    expect_result(select_Members_ByFamilyNameGivenName(db, session, &m, &err), NOT_FOUND);

    step = "query by a foreign key to the same table";
    clear_member(&m);
    m.SponsorId = ada.Id;
    expect_result(query_Members_BySponsorId(db, session, &cursor, &m, "Order By id Desc", NULL, 0, &err),
                  FUNC_SUCCESS);
    if (page_ids(&cursor, ids, 8) != 2 || ids[0] != cy.Id || ids[1] != bob.Id)
        failure("BySponsorId did not give cy and bob");
    m.SponsorIdIsNull = 1;
    expect_result(query_Members_BySponsorId(db, session, &cursor, &m, NULL, NULL, 0, &err), FUNC_SUCCESS);
    if (page_ids(&cursor, ids, 8) != 0) failure("a NULL sponsor matched rows");

    step = "query by a non-unique index with a tail and a parameter";
    clear_member(&m);
    set_text(m.FamilyName, "Lovelace");
    memset(params, 0, sizeof(params));
    params[0].buffer_type = MYSQL_TYPE_STRING;
    params[0].buffer = (char *)"Alan";
    params[0].buffer_length = 4;
    expect_result(query_Members_ByFamilyName(db, session, &cursor, &m, "And given_name > ? Order By given_name",
                                             params, 1, &err),
                  FUNC_SUCCESS);
    if (page_ids(&cursor, ids, 8) != 1 || ids[0] != bob.Id) failure("ByFamilyName with a tail did not give bob");
    expect_result(query_Members_ByFamilyName(db, session, &cursor, &m, "And given_name > ?", params, 0, &err),
                  FUNC_FAIL);
    expect_error(err, 0, "07001");
    query_Members_Close(&cursor);

    step = "count";
    {
        unsigned long long count = 99;
        expect_result(count_Members(db, session, NULL, NULL, 0, &count, &err), FUNC_SUCCESS);
        if (count != 3) failure("count_Members gave %llu, want 3", count);
        params[0].buffer_type = MYSQL_TYPE_STRING;
        params[0].buffer = (char *)"Lovelace";
        params[0].buffer_length = 8;
        expect_result(count_Members(db, session, "Where family_name = ?", params, 1, &count, &err), FUNC_SUCCESS);
        if (count != 2) failure("count_Members of Lovelace gave %llu, want 2", count);
        expect_result(count_Members(db, session, "Where nonsense = ?", params, 1, &count, &err), FUNC_FAIL);
        expect_error(err, 1054, "42S22");
    }

    step = "upsert: inserted, unchanged, updated, and the key on both paths";
    new_member(&m, "dee@example.org", "Dee", "Dee");
    expect_result(upsert_Members(db, session, &m, &outcome, &err), FUNC_SUCCESS);
    if (outcome != DB_INSERTED) failure("a new row gave outcome %d", outcome);
    if (m.IdIsNull || m.Id <= cy.Id) failure("the new key did not come back");
    expect_member_text(m.JoinedAt, "2027-01-01 00:00:00");
    {
        unsigned int dee = m.Id;
        new_member(&m, "dee@example.org", "Dee", "Dee");
        m.JoinedAtIsNull = 0;
        set_text(m.JoinedAt, "2027-01-01 00:00:00");
        m.ChangedAtIsNull = 0;
        set_text(m.ChangedAt, "2027-01-01 00:00:00");
        expect_result(upsert_Members(db, session, &m, &outcome, &err), FUNC_SUCCESS);
        if (outcome != DB_UNCHANGED) failure("the same row gave outcome %d", outcome);
        if (m.Id != dee) failure("unchanged: key %u, want %u", m.Id, dee);
        run_sql(db, "Set timestamp = 1798761601");
        new_member(&m, "dee@example.org", "Dee", "Deirdre");
        m.JoinedAtIsNull = 0;
        set_text(m.JoinedAt, "2027-01-01 00:00:00");
        expect_result(upsert_Members(db, session, &m, &outcome, &err), FUNC_SUCCESS);
        if (outcome != DB_UPDATED) failure("a changed row gave outcome %d", outcome);
        if (m.Id != dee) failure("updated: key %u, want %u", m.Id, dee);
        expect_member_text(m.ChangedAt, "2027-01-01 00:00:01");
        stored = sql_value(db, "Select given_name From members Where id = %u", dee);
        if (strcmp(stored.text, "Deirdre") != 0) failure("upsert stored %s", stored.text);
        if (sql_count(db, "Select Count(*) From members") != 4) failure("upsert added a row");
    }
    m.RemarksIsNull = 0;  /* '': a value, read back into a block */
    expect_result(upsert_Members(db, session, &m, NULL, &err), FUNC_SUCCESS);  /* no outcome wanted */
    if (m.held == NULL) failure("upsert read no block");

    step = "upsert on a connection with CLIENT_FOUND_ROWS";
    {
        MYSQL *found = connect_db(CLIENT_FOUND_ROWS);
        m.ChangedAtIsNull = 0;
        expect_result(upsert_Members(found, NULL, &m, &outcome, &err), FUNC_SUCCESS);
        if (outcome != DB_INSERTED_OR_UNCHANGED) failure("unchanged with CLIENT_FOUND_ROWS gave %d", outcome);
        mysql_close(found);
    }
    run_sql(db, "Set timestamp = Default");
    free_Members(&ada);
    free_Members(&bob);
    free_Members(&cy);
    free_Members(&m);
}

static void books_and_loans(void)
{
    ST_Books book;
    ST_Loans loan, again;
    CUR_Loans cursor;
    ST_Members ada;
    DbError err;
    unsigned int rows;
    unsigned long long count;
    long long selects, inserts;
    int outcome = -1;
    Value before;

    run_sql(db, "Delete From loans");
    run_sql(db, "Delete From books");
    memset(&ada, 0, sizeof(ada));
    set_text(ada.Email, "ada@example.org");
    expect_result(select_Members_ByEmail(db, session, &ada, &err), FUNC_SUCCESS);

    step = "insert of a table the server fills nothing in: nothing more is sent";
    memset(&book, 0, sizeof(book));
    set_text(book.Isbn, "9780000000001");
    set_text(book.Title, "Notes");
    book.Copies = 2;
    selects = statements("Com_select");
    expect_result(insert_Books(db, session, &book, &err), FUNC_SUCCESS);
    if (statements("Com_select") != selects) failure("insert_Books ran a select");
    set_text(book.Isbn, "9780000000002");
    expect_result(insert_Books(db, session, &book, &err), FUNC_SUCCESS);
    set_text(book.Isbn, "9780000000001");

    step = "upsert of a table without auto-increment key";
    book.Copies = 5;
    expect_result(upsert_Books(db, session, &book, &outcome, &err), FUNC_SUCCESS);
    if (outcome != DB_UPDATED) failure("books: outcome %d, want updated", outcome);
    if (sql_count(db, "Select copies From books Where isbn = '9780000000001'") != 5) failure("copies not updated");

    step = "insert: defaults, the trigger and the computed column come back";
    run_sql(db, "Set timestamp = 1798779925");  /* 2027-01-01 05:05:25 */
    memset(&loan, 0, sizeof(loan));
    loan.IdIsNull = 1;
    loan.MemberId = ada.Id;
    set_text(loan.Day, "2027-01-01");
    set_text(loan.Isbn, "9780000000001");
    loan.LoanedAtIsNull = 1;
    loan.DueOnIsNull = 1;     /* the trigger sets it */
    loan.ReturnedAtIsNull = 1;
    selects = statements("Com_select");
    inserts = statements("Com_insert");
    expect_result(insert_Loans(db, session, &loan, &err), FUNC_SUCCESS);
    if (statements("Com_insert") != inserts + 1) failure("insert_Loans ran %lld inserts", statements("Com_insert") - inserts);
    {
        /* RETURNING, or one select by key; what the server can comes from
         * its version, without a statement */
        long long want = session != NULL && (session->avoid & DB_AVOID_RETURNING) != 0 ? 1 : 0;
        if (statements("Com_select") - selects != want)
            failure("insert_Loans ran %lld selects, want %lld", statements("Com_select") - selects, want);
    }
    if (loan.LoanedAtIsNull || loan.DueOnIsNull || loan.IdIsNull) failure("flags still set after insert");
    expect_member_text(loan.LoanedAt, "2027-01-01 05:05:25");
    expect_member_text(loan.DueOn, "2027-01-22");
    if (loan.DaysLentIsNull || loan.DaysLent != 21) failure("days_lent %d, want 21", loan.DaysLent);
    if (!loan.ReturnedAtIsNull) failure("returned_at lost its flag");

    step = "the record reused for the update keeps loaned_at";
    run_sql(db, "Set timestamp = 1798779926");
    loan.ReturnedAtIsNull = 0;
    set_text(loan.ReturnedAt, "2027-01-10 12:00:00");
    expect_result(update_Loans_ByKey(db, session, &loan, &err), FUNC_SUCCESS);
    before = sql_value(db, "Select loaned_at From loans Where id = %u", loan.Id);
    if (strcmp(before.text, "2027-01-01 05:05:25") != 0) failure("loaned_at moved to %s", before.text);
    run_sql(db, "Set timestamp = Default");

    step = "update of chosen columns";
    memset(&again, 0, sizeof(again));
    again.Id = loan.Id;
    set_text(again.DueOn, "2030-01-01");      /* not chosen: stays */
    again.ReturnedAtIsNull = 1;               /* chosen: NULL */
    {
        FIELDS_Loans fields = {0};
        fields.ReturnedAt = 1;
        expect_result(update_Loans_Fields(db, session, &again, &fields, &err), FUNC_SUCCESS);
        if (!sql_value(db, "Select returned_at From loans Where id = %u", loan.Id).is_null)
            failure("returned_at not set to NULL");
        before = sql_value(db, "Select due_on From loans Where id = %u", loan.Id);
        if (strcmp(before.text, "2027-01-22") != 0) failure("a column not chosen changed: due_on %s", before.text);
    }
    {
        const FIELDS_Loans fields = {.DueOn = 1, .ReturnedAt = 1};
        const FIELDS_Loans none = {0};
        again.ReturnedAtIsNull = 0;
        set_text(again.ReturnedAt, "2027-01-05 09:00:00");
        expect_result(update_Loans_Fields(db, session, &again, &fields, &err), FUNC_SUCCESS);
        before = sql_value(db, "Select Concat(due_on, ' ', returned_at) From loans Where id = %u", loan.Id);
        if (strcmp(before.text, "2030-01-01 2027-01-05 09:00:00") != 0) failure("chosen columns: %s", before.text);
        again.Id = 999999;
        expect_result(update_Loans_Fields(db, session, &again, &fields, &err), NOT_FOUND);
        expect_result(update_Loans_Fields(db, session, &again, &none, &err), FUNC_FAIL);
        expect_error(err, 0, "HY024");
        expect_result(update_Loans_Fields(db, session, &again, NULL, &err), FUNC_FAIL);
        expect_error(err, 0, "HY024");
    }

    step = "select by the composite unique key, query and count by the foreign keys";
    memset(&again, 0, sizeof(again));
    again.MemberId = ada.Id;
    set_text(again.Day, "2027-01-01");
    expect_result(select_Loans_ByMemberIdDay(db, session, &again, &err), FUNC_SUCCESS);
    if (again.Id != loan.Id) failure("ByMemberIdDay gave %u, want %u", again.Id, loan.Id);
    loan.IdIsNull = 1;
    set_text(loan.Day, "2027-01-02");
    loan.DueOnIsNull = 1;
    loan.ReturnedAtIsNull = 1;
    expect_result(insert_Loans(db, session, &loan, &err), FUNC_SUCCESS);
    set_text(loan.Isbn, "9780000000002");
    loan.IdIsNull = 1;
    set_text(loan.Day, "2027-01-03");
    expect_result(insert_Loans(db, session, &loan, &err), FUNC_SUCCESS);
    {
        ST_Loans page[PAGE_SIZE];
        memset(&again, 0, sizeof(again));
        again.MemberId = ada.Id;
        expect_result(query_Loans_ByMemberId(db, session, &cursor, &again, "Order By day", NULL, 0, &err),
                      FUNC_SUCCESS);
        expect_result(query_Loans_Next(&cursor, page, &rows, &err), FUNC_SUCCESS);
        if (rows != 3 || strcmp(page[0].Day, "2027-01-01") != 0 || strcmp(page[2].Day, "2027-01-03") != 0)
            failure("ByMemberId gave %u rows in another order", rows);
        query_Loans_Close(&cursor);
        set_text(again.Isbn, "9780000000001");
        expect_result(query_Loans_ByIsbn(db, session, &cursor, &again, NULL, NULL, 0, &err), FUNC_SUCCESS);
        expect_result(query_Loans_Next(&cursor, page, &rows, &err), FUNC_SUCCESS);
        if (rows != 2) failure("ByIsbn gave %u rows, want 2", rows);
        query_Loans_Close(&cursor);
    }
    expect_result(count_Loans(db, session, "Where isbn = '9780000000002'", NULL, 0, &count, &err), FUNC_SUCCESS);
    if (count != 1) failure("count_Loans gave %llu, want 1", count);

    step = "upsert of loans: the unique key of member and day decides";
    memset(&again, 0, sizeof(again));
    again.IdIsNull = 1;
    again.MemberId = ada.Id;
    set_text(again.Day, "2027-01-03");
    set_text(again.Isbn, "9780000000001");
    again.LoanedAtIsNull = 1;
    again.DueOnIsNull = 1;
    again.ReturnedAtIsNull = 1;
    expect_result(upsert_Loans(db, session, &again, &outcome, &err), FUNC_SUCCESS);
    if (outcome != DB_UPDATED) failure("loans: outcome %d, want updated", outcome);
    if (again.Id != loan.Id) failure("upsert of loans: key %u, want %u", again.Id, loan.Id);
    expect_member_text(again.Isbn, "9780000000001");
    free_Members(&ada);
}

/* Snapshots of a record, compared byte for byte */
#define expect_unchanged(record, snapshot)                                                     \
    do {                                                                                       \
        if (memcmp(&(record), &(snapshot), sizeof(record)) != 0) failure("a failure changed the record"); \
    } while (0)

/* A function that fails leaves the caller's record as it was, on every path;
 * the key the server gives comes back whatever asked for it. */
static void failures_keep_the_record(void)
{
    ST_Members ada, m, snapshot;
    ST_Loans loan, loan_snapshot;
    FIELDS_Members sponsor = {0};
    DbError err;
    int outcome;

    run_sql(db, "Set foreign_key_checks = 0");
    run_sql(db, "Delete From loans");
    run_sql(db, "Delete From members");
    run_sql(db, "Set foreign_key_checks = 1");
    init_Members(&ada);
    init_Members(&m);
    new_member(&ada, "ada@example.org", "Lovelace", "Ada");
    expect_result(insert_Members(db, session, &ada, &err), FUNC_SUCCESS);

    step = "a failed insert (1062) leaves the key to the server: a retry does not store key 0";
    run_sql(db, "Set sql_mode = Concat(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')");
    new_member(&m, "ada@example.org", "Other", "Ada");
    memcpy(&snapshot, &m, sizeof(m));
    expect_result(insert_Members(db, session, &m, &err), FUNC_FAIL);
    expect_error(err, 1062, "23000");
    expect_unchanged(m, snapshot);
    set_text(m.Email, "ada.other@example.org");
    expect_result(insert_Members(db, session, &m, &err), FUNC_SUCCESS);
    if (m.Id == 0 || m.IdIsNull) failure("the retry stored key %u", m.Id);
    if (sql_count(db, "Select Count(*) From members Where id = 0") != 0) failure("a row of key 0");
    run_sql(db, "Set sql_mode = Default");

    step = "a failed insert, upsert, update (1452) leaves the record as it was";
    new_member(&m, "eve@example.org", "Eve", "Eve");
    m.SponsorId = 999999;
    m.SponsorIdIsNull = 0;
    memcpy(&snapshot, &m, sizeof(m));
    expect_result(insert_Members(db, session, &m, &err), FUNC_FAIL);
    expect_error(err, 1452, "23000");
    expect_unchanged(m, snapshot);
    expect_result(upsert_Members(db, session, &m, &outcome, &err), FUNC_FAIL);
    expect_error(err, 1452, "23000");
    expect_unchanged(m, snapshot);
    free_Members(&m);
    m = ada;  /* the same block: ada's, read into neither */
    m.SponsorId = 999999;
    m.SponsorIdIsNull = 0;
    memcpy(&snapshot, &m, sizeof(m));
    expect_result(update_Members_ByKey(db, session, &m, &err), FUNC_FAIL);
    expect_error(err, 1452, "23000");
    expect_unchanged(m, snapshot);
    sponsor.SponsorId = 1;
    expect_result(update_Members_Fields(db, session, &m, &sponsor, &err), FUNC_FAIL);
    expect_error(err, 1452, "23000");
    expect_unchanged(m, snapshot);
    init_Members(&m);

    step = "a loan of a member that does not exist (1452): the record keeps its flags";
    init_Loans(&loan);
    loan.MemberId = 999999;
    set_text(loan.Day, "2027-02-01");
    set_text(loan.Isbn, "9780000000001");
    memcpy(&loan_snapshot, &loan, sizeof(loan));
    expect_result(insert_Loans(db, session, &loan, &err), FUNC_FAIL);
    expect_error(err, 1452, "23000");
    expect_unchanged(loan, loan_snapshot);

    step = "a record that sends key 0 gets the key the server gives (default sql_mode)";
    new_member(&m, "zero@example.org", "Zero", "Zed");
    m.Id = 0;
    m.IdIsNull = 0;  /* as a zeroed record has it */
    expect_result(insert_Members(db, session, &m, &err), FUNC_SUCCESS);
    if (m.Id == 0 || m.IdIsNull) failure("insert_Members kept key 0");
    if (sql_count(db, "Select Count(*) From members Where id = %u And email = 'zero@example.org'", m.Id) != 1)
        failure("the key %u in the record is not the row's", m.Id);

    step = "a key given by the caller stays";
    new_member(&m, "given@example.org", "Given", "Key");
    m.Id = 4242;
    m.IdIsNull = 0;
    expect_result(insert_Members(db, session, &m, &err), FUNC_SUCCESS);
    expect_member_uint(m.Id, 4242);

    step = "init_Members: every column the server fills or that may be NULL is flagged";
    free_Members(&m);
    memset(&m, 'Z', sizeof(m));
    init_Members(&m);
    if (!m.IdIsNull || !m.CardNoIsNull || !m.SponsorIdIsNull || !m.JoinedAtIsNull || !m.ChangedAtIsNull ||
        !m.RemarksIsNull || m.Remarks != NULL || m.RemarksLength != 0 || m.held != NULL || m.Email[0] != '\0')
        failure("init_Members left a flag clear, a value or a block");
    free_Members(&ada);
    free_Members(&m);
}

int main(int argc, char **argv)
{
    int run;
    start(argc, argv);
    db = connect_db(0);
    for (run = 0; run < 3; run++) {
        session = NULL;
        if (run > 0) {
            db_session_init(&session_store, 0);
            session = &session_store;
            if (run == 2) session->avoid = DB_AVOID_RETURNING;
        }
        printf("[%s] %s\n", TABLE, run == 0 ? "without a session" : run == 1 ? "with a session" : "without RETURNING");
        members();
        books_and_loans();
        failures_keep_the_record();
        if (session != NULL) db_session_free(session);
    }
    mysql_close(db);
    return finish();
}
