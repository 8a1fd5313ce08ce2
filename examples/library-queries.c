/* The README's "Your own queries": the loans of a member since a day, a
 * loan returned, the members of a list of keys and of a list of e-mail
 * addresses, with the functions that
 * corvenda-gen --queries examples/library-queries.sql writes.
 *     cc -std=c99 library-queries.c out/library-queries.c out/corvenda_runtime.c $(mariadb_config --cflags --libs) -Iout */
#include <stdio.h>
#include <string.h>

#include "library-queries.h"

int main(void)
{
    MYSQL *db = mysql_init(NULL);
    DbSession session;
    DbError err;
    LoansOfMemberParams since = {1, "2026-01-01 00:00:00"};
    LoansOfMemberCursor loans;
    LoansOfMemberRow loan;
    ReturnLoanParams back = {1};
    unsigned long long changed = 0;
    unsigned int keys[] = {1, 2, 3};
    MembersInParams which;
    MembersInCursor members;
    MembersInRow member;
    const char *emails[] = {"ada@example.org", "cy@example.org"};
    MembersByEmailParams by_email = {emails, NULL, 2};   /* NULL: no lengths, texts end with 0 */
    MembersByEmailCursor found;
    MembersByEmailRow who;

    /* The connection and the database library as ~/.my.cnf's [client] says */
    mysql_options(db, MYSQL_READ_DEFAULT_GROUP, "client");
    if (mysql_real_connect(db, NULL, NULL, NULL, NULL, 0, NULL, 0) == NULL) {
        fprintf(stderr, "%s\n", mysql_error(db));
        return 1;
    }
    db_session_init(&session, 0);
    if (LoansOfMember(db, &session, &since, &loans, &err) != FUNC_SUCCESS) goto failed;
    while (LoansOfMember_Next(&loans, &loan, &err) == FUNC_SUCCESS)
        printf("loan %llu: %s on %s, %s\n", loan.Id, loan.Title, loan.LoanedAt,
               loan.ReturnedAtIsNull ? "not returned" : loan.ReturnedAt);
    LoansOfMember_Close(&loans);
    if (err.number != 0 || strcmp(err.sqlstate, "00000") != 0) goto failed;

    if (ReturnLoan(db, &session, &back, &changed, &err) != FUNC_SUCCESS) goto failed;
    printf("returned: %llu\n", changed);

    which.Id = keys;
    which.IdCount = 3;
    if (MembersIn(db, &session, &which, &members, &err) != FUNC_SUCCESS) goto failed;
    while (MembersIn_Next(&members, &member, &err) == FUNC_SUCCESS) printf("member %u: %s\n", member.Id, member.Email);
    MembersIn_Close(&members);

    if (MembersByEmail(db, &session, &by_email, &found, &err) != FUNC_SUCCESS) goto failed;
    while (MembersByEmail_Next(&found, &who, &err) == FUNC_SUCCESS)
        printf("member %u: %s since %s\n", who.Id, who.Email, who.Joined);
    MembersByEmail_Close(&found);

    db_session_free(&session);
    mysql_close(db);
    return 0;
failed:
    fprintf(stderr, "%s %s\n", err.sqlstate, err.message);
    db_session_free(&session);
    mysql_close(db);
    return 1;
}
