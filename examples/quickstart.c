#include <stdio.h>
#include <string.h>
#include "customers.h"

int main(void)
{
    MYSQL *db = mysql_init(NULL);
    ST_Customers c;
    DbError err;

    mysql_options(db, MYSQL_READ_DEFAULT_GROUP, "quickstart"); /* [client] of ~/.my.cnf */
    if (!mysql_real_connect(db, NULL, NULL, NULL, "shop", 0, NULL, 0))
        return fprintf(stderr, "connect: %s\n", mysql_error(db)), 1;
    if (mysql_query(db, "DELETE FROM customers WHERE email = 'ada@example.org'")) /* an earlier run's */
        return fprintf(stderr, "delete: %s\n", mysql_error(db)), 1;
    init_Customers(&c);             /* every column NULL or the server's: new key, defaults */
    strcpy(c.Email, "ada@example.org");
    strcpy(c.FullName, "Ada Lovelace");
    if (insert_Customers(db, NULL, &c, &err) != FUNC_SUCCESS ||
        select_Customers_ByKey(db, NULL, &c, &err) != FUNC_SUCCESS)
        return fprintf(stderr, "error %u (%s): %s\n", err.number, err.sqlstate, err.message), 1;
    printf("customer %u: %s, %d points, since %s\n", c.Id, c.FullName, c.LoyaltyPoints, c.CreatedAt);
    mysql_close(db);
    return 0;
}
