/* usage-facts: what the generated functions do on a real server, one step
 * a line, for the README.
 *
 *   usage-facts DATABASE OPTION_FILE ROWS [--times]
 *
 * DATABASE holds the empty tables of examples/shop.sql; OPTION_FILE has the
 * [client] settings.  ROWS orders are paged through twice: with the query's
 * whole result on every call, and a page at a time with LIMIT.  --times adds
 * how long each took (left out where the output is compared).  The lines the
 * generated functions print themselves come in between, as they do.
 */
#define _POSIX_C_SOURCE 200112L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <mysql.h>

#include "audit_log.c"
#include "customers.c"
#include "orders.c"
#include "products.c"

static MYSQL *db;

static void run(const char *statement)
{
    if (mysql_query(db, statement)) {
        fprintf(stderr, "usage-facts: %s: %s\n", statement, mysql_error(db));
        exit(1);
    }
}

/* The first field of the first row of `statement`, "NULL" for NULL. */
static const char *value(const char *statement)
{
    static char text[1200];
    run(statement);
    MYSQL_RES *res = mysql_store_result(db);
    MYSQL_ROW row = res ? mysql_fetch_row(res) : NULL;
    snprintf(text, sizeof(text), "%s", row == NULL ? "(no row)" : row[0] == NULL ? "NULL" : row[0]);
    if (res) mysql_free_result(res);
    return text;
}

static double seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void fill_customer(ST_Customers *c, const char *email, const char *name, const char *birth)
{
    memset(c, 0, sizeof(*c));
    snprintf(c->Email, sizeof(c->Email), "%s", email);
    snprintf(c->FullName, sizeof(c->FullName), "%s", name);
    snprintf(c->BirthDate, sizeof(c->BirthDate), "%s", birth);
    c->IsActive = 1;
    snprintf(c->CreatedAt, sizeof(c->CreatedAt), "%s", "2026-01-05 09:30:00");
}

static void keys(void)
{
    ST_Customers c;
    fill_customer(&c, "ada@example.org", "Ada Lovelace", "1815-12-10");
    printf("insert_Customers: %d\n", insert_Customers(db, &c));
    printf("mysql_insert_id: %llu\n", (unsigned long long)mysql_insert_id(db));
    fill_customer(&c, "obrien@example.org", "O'Brien", "1900-01-01");
    printf("insert_Customers: %d\n", insert_Customers(db, &c));
    printf("mysql_insert_id: %llu\n", (unsigned long long)mysql_insert_id(db));
    ST_Customers found;
    memset(&found, 0, sizeof(found));
    found.Id = 2;
    const int got = select_Customers_ByKey(db, &found);
    printf("select_Customers_ByKey(2): %d, %s\n", got, found.FullName);
}

static void failures(void)
{
    ST_Customers c;
    fill_customer(&c, "ada@example.org", "Ada again", "1815-12-10");
    printf("insert_Customers, an e-mail address taken:\n");
    printf("  returns %d\n", insert_Customers(db, &c));
    c.Id = 999;
    printf("update_Customers_ByKey(999), no such row:\n");
    printf("  returns %d\n", update_Customers_ByKey(db, &c));
    printf("select_Customers_ByKey(999), no such row:\n");
    printf("  returns %d\n", select_Customers_ByKey(db, &c));
    ST_Customers page[PAGE_SIZE];
    my_ulonglong offset = 0;
    printf("query_Customers, bad SQL:\n");
    printf("  returns %d\n", query_Customers(db, "SELECT * FROM no_such_table", &offset, page));
    printf("query_Customers, an UPDATE:\n");
    printf("  returns %d\n", query_Customers(db, "UPDATE customers SET loyalty_points = 7 WHERE id = 1", &offset, page));
    printf("  loyalty_points of customer 1 afterwards: %s\n", value("SELECT loyalty_points FROM customers WHERE id = 1"));
}

static void nulls(void)
{
    printf("sql_mode: %s\n", value("SELECT @@SESSION.sql_mode"));
    ST_Customers c;
    fill_customer(&c, "nobody@example.org", "No Birthday", "");
    printf("insert_Customers, BirthDate \"\":\n");
    printf("  returns %d\n", insert_Customers(db, &c));
    run("SET SESSION sql_mode = ''");
    printf("insert_Customers, BirthDate \"\", sql_mode '':\n");
    const int inserted = insert_Customers(db, &c);
    printf("  returns %d\n", inserted);
    const unsigned long long id = (unsigned long long)mysql_insert_id(db);
    run("SET SESSION sql_mode = DEFAULT");
    char statement[200];
    snprintf(statement, sizeof(statement), "SELECT CONCAT(birth_date, ' / ', phone IS NULL) FROM customers WHERE id = %llu", id);
    printf("  birth_date / phone IS NULL: %s\n", value(statement));

    ST_Orders o;
    memset(&o, 0, sizeof(o));
    o.CustomerId = 1;
    snprintf(o.Status, sizeof(o.Status), "%s", "new");
    snprintf(o.OrderedAt, sizeof(o.OrderedAt), "%s", "2026-01-05 09:31:12.250");
    snprintf(o.Total, sizeof(o.Total), "%s", "1.00");
    printf("insert_Orders, Note \"\": %d\n", insert_Orders(db, &o));
    printf("  note IS NULL: %s\n", value("SELECT note IS NULL FROM orders WHERE id = LAST_INSERT_ID()"));

    run("UPDATE customers SET birth_date = NULL, phone = NULL WHERE id = 1");
    memset(&c, 0x55, sizeof(c));
    c.Id = 1;
    int got = select_Customers_ByKey(db, &c);
    printf("select_Customers_ByKey(1), birth_date and phone NULL: %d, BirthDate \"%s\", Phone \"%s\"\n", got,
           c.BirthDate, c.Phone);
    run("INSERT INTO products (sku, name, price, weight_kg) VALUES ('N1', 'no weight', 1, NULL)");
    ST_Products p;
    memset(&p, 0x55, sizeof(p));
    p.Id = (unsigned short)mysql_insert_id(db);
    got = select_Products_ByKey(db, &p);
    printf("select_Products_ByKey, weight_kg NULL: %d, WeightKg %g\n", got, p.WeightKg);
}

static void sizes(void)
{
    printf("sizeof: Description %u, BirthDate %u, CreatedAt %u, OrderedAt %u, Total %u, Took %u\n",
           (unsigned)sizeof(((ST_Products *)0)->Description), (unsigned)sizeof(((ST_Customers *)0)->BirthDate),
           (unsigned)sizeof(((ST_Customers *)0)->CreatedAt), (unsigned)sizeof(((ST_Orders *)0)->OrderedAt),
           (unsigned)sizeof(((ST_Orders *)0)->Total), (unsigned)sizeof(((ST_AuditLog *)0)->Took));
    /* 'x' and 300 two-byte characters: 601 bytes. */
    run("INSERT INTO products (sku, name, price, description) VALUES ('T1', 'long text', 1, "
        "CONCAT('x', REPEAT(_utf8mb4 0xC3A4, 300)))");
    ST_Products p;
    memset(&p, 0, sizeof(p));
    p.Id = (unsigned short)mysql_insert_id(db);
    char statement[200];
    snprintf(statement, sizeof(statement), "SELECT LENGTH(description) FROM products WHERE id = %u", p.Id);
    printf("description in the table: %s bytes\n", value(statement));
    const int got = select_Products_ByKey(db, &p);
    const size_t n = strlen(p.Description);
    printf("select_Products_ByKey: %d, Description %u bytes, the last one 0x%02X\n", got, (unsigned)n,
           n ? (unsigned char)p.Description[n - 1] : 0u);
    ST_Products page[PAGE_SIZE];
    my_ulonglong offset = 0;
    snprintf(statement, sizeof(statement), "SELECT description FROM products WHERE id = %u", p.Id);
    const int paged = query_Products(db, statement, &offset, page);
    printf("query_Products: %d, Description %u bytes\n", paged, (unsigned)strlen(page[0].Description));
    run("INSERT INTO audit_log (logged_at, message, took) VALUES ('2026-01-05 09:30:00', 'slow', '-838:59:59')");
    ST_AuditLog log[PAGE_SIZE];
    offset = 0;
    const int logged = query_AuditLog(db, "SELECT took FROM audit_log", &offset, log);
    printf("query_AuditLog, took '-838:59:59': %d, Took \"%s\"\n", logged, log[0].Took);
}

static void escaping(void)
{
    ST_Customers page[PAGE_SIZE];
    const char *names[] = {"O'Brien", "x' OR '1'='1"};
    for (int i = 0; i < 2; i++) {
        char statement[300], escaped[2 * 20 + 1];
        my_ulonglong offset = 0;
        snprintf(statement, sizeof(statement), "SELECT * FROM customers WHERE full_name = '%s'", names[i]);
        printf("query_Customers, full_name = '%s' as it is:\n", names[i]);
        int got = query_Customers(db, statement, &offset, page);
        printf("  returns %d, %llu row(s)\n", got, (unsigned long long)offset);
        mysql_real_escape_string(db, escaped, names[i], (unsigned long)strlen(names[i]));
        snprintf(statement, sizeof(statement), "SELECT * FROM customers WHERE full_name = '%s'", escaped);
        offset = 0;
        got = query_Customers(db, statement, &offset, page);
        printf("query_Customers, full_name = '%s' (mysql_real_escape_string): %d, %llu row(s)\n", escaped, got,
               (unsigned long long)offset);
    }
}

static void paging(long rows, int times)
{
    char statement[300];
    snprintf(statement, sizeof(statement),
             "INSERT INTO orders (customer_id, status, total) SELECT 2, 'new', seq FROM seq_1_to_%ld", rows);
    run(statement);
    static ST_Orders page[PAGE_SIZE];
    const char *all = "SELECT id, total FROM orders WHERE customer_id = 2 ORDER BY id";

    /* The whole result on every call, *offset rows skipped. */
    double start = seconds();
    my_ulonglong offset = 0;
    long pages = 0;
    while (query_Orders(db, all, &offset, page) == FUNC_SUCCESS) pages++;
    const double whole = seconds() - start;
    printf("whole query per call: %ld pages, %llu rows\n", pages, (unsigned long long)offset);

    /* A page at a time: LIMIT in the SQL, after the last key read. */
    start = seconds();
    unsigned long long last = 0, read = 0;
    pages = 0;
    for (;;) {
        snprintf(statement, sizeof(statement),
                 "SELECT id, total FROM orders WHERE customer_id = 2 AND id > %llu ORDER BY id LIMIT %d", last,
                 PAGE_SIZE);
        my_ulonglong got = 0;
        if (query_Orders(db, statement, &got, page) != FUNC_SUCCESS) break;
        pages++;
        read += got;
        last = page[got - 1].Id;
    }
    const double limited = seconds() - start;
    printf("LIMIT per call: %ld pages, %llu rows\n", pages, read);
    if (times)
        printf("seconds: whole query %.3f, LIMIT %.3f, ratio %.1f\n", whole, limited,
               limited > 0 ? whole / limited : 0.0);
}

int main(int argc, char **argv)
{
    if (argc < 4 || argc > 5) {
        fprintf(stderr, "usage: usage-facts DATABASE OPTION_FILE ROWS [--times]\n");
        return 2;
    }
    db = mysql_init(NULL);
    mysql_options(db, MYSQL_READ_DEFAULT_FILE, argv[2]);
    mysql_options(db, MYSQL_READ_DEFAULT_GROUP, "client");
    if (mysql_real_connect(db, NULL, NULL, NULL, argv[1], 0, NULL, 0) == NULL) {
        fprintf(stderr, "usage-facts: connecting: %s\n", mysql_error(db));
        return 1;
    }
    mysql_set_character_set(db, "utf8mb4");
    printf("-- keys\n");
    keys();
    printf("-- failures\n");
    failures();
    printf("-- NULL and strict mode\n");
    nulls();
    printf("-- sizes\n");
    sizes();
    printf("-- escaping\n");
    escaping();
    printf("-- paging\n");
    paging(atol(argv[3]), argc == 5 && strcmp(argv[4], "--times") == 0);
    mysql_close(db);
    return 0;
}
