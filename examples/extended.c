/* The extended form at work on the customers table of examples/shop.sql:
 *
 *   corvenda-gen --extended examples/shop.sql customers -o out/
 *   cc -std=c99 -Wall -Wextra -Werror -Iout $(mariadb_config --cflags) \
 *      examples/extended.c out/customers.c out/corvenda_runtime.c $(mariadb_config --libs) -o extended
 *   ./extended my.cnf          (a [client] group with user, password, socket)
 *
 * It inserts a customer with NULLs and defaults, pages through the
 * customers with a bound parameter, and deletes the new row again. */
#include <stdio.h>
#include <string.h>

#include "customers.h"

int main(int argc, char **argv)
{
    MYSQL *db = mysql_init(NULL);
    ST_Customers c, page[PAGE_SIZE];
    CUR_Customers cursor;
    MYSQL_BIND params[1];
    DbError err;
    DbSession session;
    unsigned int rows, i;
    int min_points = 0;

    if (argc > 1) mysql_options(db, MYSQL_READ_DEFAULT_FILE, argv[1]);
    if (!mysql_real_connect(db, NULL, NULL, NULL, "shop", 0, NULL, 0)) {
        fprintf(stderr, "connect: %s\n", mysql_error(db));
        return 1;
    }
    db_session_init(&session, 0);   /* the statements of db, prepared once */

    init_Customers(&c);             /* the key, the defaults and the NULLs from the server */
    strcpy(c.Email, "ada@example.org");
    strcpy(c.FullName, "Ada Lovelace");
    if (insert_Customers(db, &session, &c, &err) != FUNC_SUCCESS) {
        fprintf(stderr, "insert: error %u (%s): %s\n", err.number, err.sqlstate, err.message);
        return 1;
    }
    printf("new customer %u\n", c.Id);

    memset(params, 0, sizeof(params));
    params[0].buffer_type = MYSQL_TYPE_LONG;
    params[0].buffer = &min_points;
    if (query_Customers(db, &session, &cursor, "Where loyalty_points >= ? Order By id", params, 1, &err) == FUNC_SUCCESS)
        while (query_Customers_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS)
            for (i = 0; i < rows; i++)
                printf("%u %s, %s, since %s\n", page[i].Id, page[i].Email,
                       page[i].PhoneIsNull ? "no phone" : page[i].Phone, page[i].CreatedAt);
    query_Customers_Close(&cursor);
    if (err.number != 0) fprintf(stderr, "query: error %u: %s\n", err.number, err.message);

    if (delete_Customers_ByKey(db, &session, &c, &err) != FUNC_SUCCESS) fprintf(stderr, "delete: %s\n", err.message);
    db_session_free(&session);
    mysql_close(db);
    return 0;
}
