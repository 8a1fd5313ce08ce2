#include <stdio.h>
#include <string.h>
#include "books.h"
#include "loans.h"
#include "members.h"

static int failed(const char *what, const DbError *err)
{
    fprintf(stderr, "%s: error %u (%s): %s\n", what, err->number, err->sqlstate, err->message);
    return 1;
}

int main(void)
{
    MYSQL *db = mysql_init(NULL);
    DbSession s;
    ST_Members member;
    ST_Books book;
    ST_Loans loan, page[PAGE_SIZE];
    CUR_Loans cursor;
    DbError err;
    unsigned long long open;
    unsigned int rows, i;
    int ret, outcome;

    mysql_options(db, MYSQL_READ_DEFAULT_GROUP, "loans"); /* [client] of ~/.my.cnf */
    if (!mysql_real_connect(db, NULL, NULL, NULL, "library", 0, NULL, 0))
        return fprintf(stderr, "connect: %s\n", mysql_error(db)), 1;
    db_session_init(&s, 0);

    init_Books(&book);                               /* the book, added or updated */
    strcpy(book.Isbn, "9780140449136");
    strcpy(book.Title, "The Odyssey");
    book.Copies = 3;
    if (upsert_Books(db, &s, &book, &outcome, &err) != FUNC_SUCCESS) return failed("upsert_Books", &err);
    printf("book %s: %s\n", book.Isbn, outcome == DB_INSERTED ? "added" : outcome == DB_UPDATED ? "updated" : "as it was");

    init_Members(&member);                           /* the member by e-mail, a UNIQUE key */
    strcpy(member.Email, "ada@example.org");
    ret = select_Members_ByEmail(db, &s, &member, &err);
    if (ret == NOT_FOUND) {                          /* a new member: the server gives key and dates */
        strcpy(member.FamilyName, "Lovelace");
        strcpy(member.GivenName, "Ada");
        member.Remarks = "first member";             /* the caller's text, sent as it is */
        member.RemarksLength = 12;
        member.RemarksIsNull = 0;
        ret = insert_Members(db, &s, &member, &err);  /* then the record holds the row in its own block */
    }
    if (ret != FUNC_SUCCESS) return failed("member", &err);
    printf("member %u, %s %s, joined %s\n", member.Id, member.GivenName, member.FamilyName, member.JoinedAt);

    init_Loans(&loan);                               /* a loan: loaned_at and due_on from the server */
    loan.MemberId = member.Id;
    strcpy(loan.Day, "2027-01-04");
    strcpy(loan.Isbn, book.Isbn);
    if (insert_Loans(db, &s, &loan, &err) != FUNC_SUCCESS) return failed("insert_Loans", &err);
    printf("loan %u: lent at %s, due on %s\n", loan.Id, loan.LoanedAt, loan.DueOn);

    loan.ReturnedAtIsNull = 0;                       /* back: the same record, as stored */
    strcpy(loan.ReturnedAt, "2027-01-10 12:00:00");
    if (update_Loans_ByKey(db, &s, &loan, &err) != FUNC_SUCCESS) return failed("update_Loans_ByKey", &err);

    /* The member's loans (a foreign key), and the loans still out */
    if (query_Loans_ByMemberId(db, &s, &cursor, &loan, "Order By day", NULL, 0, &err) != FUNC_SUCCESS)
        return failed("query_Loans_ByMemberId", &err);
    while (query_Loans_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS)
        for (i = 0; i < rows; i++)
            printf("  %s %s, lent at %s, %s\n", page[i].Day, page[i].Isbn, page[i].LoanedAt,
                   page[i].ReturnedAtIsNull ? "out" : "back");
    query_Loans_Close(&cursor);
    if (err.number != 0) return failed("query_Loans_Next", &err);
    if (count_Loans(db, &s, "Where returned_at Is Null", NULL, 0, &open, &err) != FUNC_SUCCESS)
        return failed("count_Loans", &err);
    printf("%llu loans out\n", open);

    if (delete_Loans_ByKey(db, &s, &loan, &err) != FUNC_SUCCESS) return failed("delete_Loans_ByKey", &err);
    free_Members(&member);                           /* the block of the row read */
    db_session_free(&s);
    mysql_close(db);
    return 0;
}
