/* Paging through a table with the extended form's query_BenchPage and
 * query_BenchPage_Next, against one plain pass over the same rows
 * (mysql_real_query, mysql_store_result, mysql_fetch_row).  For each row
 * count the best of `runs` runs of each, and their ratio; a ratio that
 * stays the same as the rows double shows that paging costs O(N).
 *
 *   paging SOCKET RUNS ROWS...
 *
 * The table bench_page of bench/paging.sql must exist in corvenda_test. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "bench_page.h"

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void sql(MYSQL *db, const char *text)
{
    if (mysql_query(db, text)) {
        fprintf(stderr, "paging: %s: %s\n", text, mysql_error(db));
        exit(1);
    }
}

/* The rows of one plain pass */
static unsigned long single_pass(MYSQL *db)
{
    unsigned long rows = 0;
    MYSQL_RES *res;
    sql(db, "Select id, name, amount, created, note From bench_page Order By id");
    res = mysql_store_result(db);
    if (res == NULL) exit(1);
    while (mysql_fetch_row(res) != NULL) ++rows;
    mysql_free_result(res);
    return rows;
}

/* The rows of a paged query; *calls gets the number of pages */
static unsigned long paged(MYSQL *db, unsigned long *calls)
{
    static ST_BenchPage page[PAGE_SIZE];
    CUR_BenchPage cursor;
    DbError err;
    unsigned int rows;
    unsigned long total = 0;
    *calls = 0;
    if (query_BenchPage(db, NULL, &cursor, "Order By id", NULL, 0, &err) != FUNC_SUCCESS) {
        fprintf(stderr, "paging: query_BenchPage: %u %s\n", err.number, err.message);
        exit(1);
    }
    while (query_BenchPage_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS) {
        total += rows;
        ++*calls;
    }
    query_BenchPage_Close(&cursor);
    return total;
}

int main(int argc, char **argv)
{
    MYSQL *db = mysql_init(NULL);
    int runs, a, r;
    if (argc < 4) {
        fprintf(stderr, "usage: %s SOCKET RUNS ROWS...\n", argv[0]);
        return 2;
    }
    runs = atoi(argv[2]);
    if (!mysql_real_connect(db, NULL, "corvenda", "corvenda-test", "corvenda_test", 0, argv[1], 0)) {
        fprintf(stderr, "paging: %s\n", mysql_error(db));
        return 1;
    }
    printf("%8s %7s %14s %14s %10s %12s\n", "rows", "pages", "paged (s)", "one pass (s)", "ratio", "paged us/row");
    for (a = 3; a < argc; ++a) {
        char text[256];
        unsigned long want = strtoul(argv[a], NULL, 10), calls = 0, got;
        double best_paged = 1e9, best_single = 1e9;
        sql(db, "Truncate Table bench_page");
        snprintf(text, sizeof(text),
                 "Insert Into bench_page (name, amount, note) Select Concat('name ', seq), seq / 100,"
                 " If(seq %% 3 = 0, Null, Concat('note ', seq)) From seq_1_to_%lu", want);
        sql(db, text);
        for (r = 0; r < runs; ++r) {
            double start = now(), took;
            got = paged(db, &calls);
            took = now() - start;
            if (got != want) {
                fprintf(stderr, "paging: %lu rows paged, want %lu\n", got, want);
                return 1;
            }
            if (took < best_paged) best_paged = took;
            start = now();
            got = single_pass(db);
            took = now() - start;
            if (got != want) {
                fprintf(stderr, "paging: %lu rows in one pass, want %lu\n", got, want);
                return 1;
            }
            if (took < best_single) best_single = took;
        }
        printf("%8lu %7lu %14.4f %14.4f %10.2f %12.3f\n", want, calls, best_paged, best_single,
               best_paged / best_single, best_paged / (double)want * 1e6);
    }
    mysql_close(db);
    return 0;
}
