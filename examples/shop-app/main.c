/* shop-app: the code corvenda generates for examples/shop.sql, at work.
 *
 *   shop-app DATABASE [OPTION_FILE]
 *
 * Connects to DATABASE (which holds the tables of examples/shop.sql) with the
 * settings of the [client] group of OPTION_FILE, or of the usual option files
 * (~/.my.cnf, ...) when none is named: host or socket, user, password.  Then
 * it inserts a customer and an order, reads both back by key, marks the order
 * paid, adds more orders and pages through them with a query.
 *
 * Exit status 0 when every step worked.
 */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <mysql.h>

/* The generated files hold the record types and the functions: each is
 * included in one file of the program (corvenda_generate() in CMakeLists.txt
 * writes them at build time and puts them on the include path). */
#include "customers.c"
#include "orders.c"

#define MORE_ORDERS 34

static int fail(MYSQL *db, const char *what)
{
    fprintf(stderr, "shop-app: %s failed: %s\n", what, mysql_error(db));
    return 1;
}

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: shop-app DATABASE [OPTION_FILE]\n");
        return 2;
    }
    MYSQL *db = mysql_init(NULL);
    if (db == NULL) return fail(db, "mysql_init");
    mysql_options(db, MYSQL_READ_DEFAULT_GROUP, "client");
    if (argc == 3) mysql_options(db, MYSQL_READ_DEFAULT_FILE, argv[2]);
    /* CLIENT_FOUND_ROWS: an update that finds its row counts as one row
     * affected even when it changes no value, so update_<T>_ByKey fails
     * only when no row has the key. */
    if (mysql_real_connect(db, NULL, NULL, NULL, argv[1], 0, NULL, CLIENT_FOUND_ROWS) == NULL) {
        fail(db, "connecting");
        mysql_close(db);
        return 1;
    }
    mysql_set_character_set(db, "utf8mb4");
    int status = 1;

    /* A customer.  Every column but the auto-increment key is inserted, the
     * texts as they are: a DATE or DATETIME member must hold a valid value
     * (an empty text is refused in strict mode). */
    ST_Customers customer;
    memset(&customer, 0, sizeof(customer));
    snprintf(customer.Email, sizeof(customer.Email), "ada+%lu@example.org", (unsigned long)time(NULL));
    snprintf(customer.FullName, sizeof(customer.FullName), "%s", "Ada Lovelace");
    snprintf(customer.Phone, sizeof(customer.Phone), "%s", "+44 20 7946 0000");
    snprintf(customer.BirthDate, sizeof(customer.BirthDate), "%s", "1815-12-10");
    customer.IsActive = 1;
    snprintf(customer.CreatedAt, sizeof(customer.CreatedAt), "%s", "2026-01-05 09:30:00");
    if (insert_Customers(db, &customer) != FUNC_SUCCESS) {
        fail(db, "insert_Customers");
        goto done;
    }
    /* The key the server gave the new row. */
    customer.Id = (unsigned int)mysql_insert_id(db);
    printf("customer %u inserted\n", customer.Id);

    ST_Orders order;
    memset(&order, 0, sizeof(order));
    order.CustomerId = customer.Id;
    snprintf(order.Status, sizeof(order.Status), "%s", "new");
    snprintf(order.OrderedAt, sizeof(order.OrderedAt), "%s", "2026-01-05 09:31:12.250");
    snprintf(order.Total, sizeof(order.Total), "%s", "42.50");
    snprintf(order.Note, sizeof(order.Note), "%s", "gift wrap");
    if (insert_Orders(db, &order) != FUNC_SUCCESS) {
        fail(db, "insert_Orders");
        goto done;
    }
    order.Id = mysql_insert_id(db);
    printf("order %llu inserted\n", order.Id);

    /* Read both back by key: only the key members need to be set. */
    ST_Customers found;
    memset(&found, 0, sizeof(found));
    found.Id = customer.Id;
    if (select_Customers_ByKey(db, &found) != FUNC_SUCCESS) {
        fail(db, "select_Customers_ByKey");
        goto done;
    }
    printf("customer %u: %s <%s>, born %s, %d points\n", found.Id, found.FullName, found.Email, found.BirthDate,
           found.LoyaltyPoints);
    ST_Orders read;
    memset(&read, 0, sizeof(read));
    read.Id = order.Id;
    if (select_Orders_ByKey(db, &read) != FUNC_SUCCESS) {
        fail(db, "select_Orders_ByKey");
        goto done;
    }
    printf("order %llu of customer %u: %s, %s, total %s, note \"%s\"\n", read.Id, read.CustomerId, read.Status,
           read.OrderedAt, read.Total, read.Note);

    /* Update writes every non-key member: change the record read. */
    snprintf(read.Status, sizeof(read.Status), "%s", "paid");
    if (update_Orders_ByKey(db, &read) != FUNC_SUCCESS) {
        fail(db, "update_Orders_ByKey");
        goto done;
    }
    memset(&read, 0, sizeof(read));
    read.Id = order.Id;
    if (select_Orders_ByKey(db, &read) != FUNC_SUCCESS || strcmp(read.Status, "paid") != 0) {
        fail(db, "reading the updated order");
        goto done;
    }
    printf("order %llu is %s\n", read.Id, read.Status);

    /* A key no row has. */
    ST_Orders none;
    memset(&none, 0, sizeof(none));
    none.Id = order.Id + 1000000;
    if (select_Orders_ByKey(db, &none) != NOT_FOUND) {
        fail(db, "select_Orders_ByKey of a missing key");
        goto done;
    }

    for (int i = 0; i < MORE_ORDERS; i++) {
        snprintf(order.Total, sizeof(order.Total), "%d.00", 10 + i);
        if (insert_Orders(db, &order) != FUNC_SUCCESS) {
            fail(db, "insert_Orders");
            goto done;
        }
    }

    /* Page through the customer's orders, PAGE_SIZE rows a call.  The query
     * is any SQL text: only a number goes into it here; a text from outside
     * would have to pass mysql_real_escape_string first.  Every call runs the
     * whole query again and skips the rows before *offset. */
    char sql[200];
    snprintf(sql, sizeof(sql), "SELECT id, customer_id, status, total FROM orders WHERE customer_id = %u ORDER BY id",
             customer.Id);
    ST_Orders page[PAGE_SIZE];
    my_ulonglong offset = 0;
    int pages = 0;
    for (;;) {
        const my_ulonglong first = offset;
        memset(page, 0, sizeof(page));
        const int got = query_Orders(db, sql, &offset, page);
        if (got == NOT_FOUND) break;
        if (got != FUNC_SUCCESS) {
            fail(db, "query_Orders");
            goto done;
        }
        pages++;
        printf("page %d: orders %llu to %llu (%s ... %s)\n", pages, page[0].Id, page[offset - first - 1].Id,
               page[0].Total, page[offset - first - 1].Total);
    }
    printf("%llu orders of customer %u in %d pages\n", (unsigned long long)offset, customer.Id, pages);
    status = offset == MORE_ORDERS + 1 ? 0 : 1;

done:
    mysql_close(db);
    return status;
}
