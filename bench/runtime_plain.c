/* The plug-in's form of bench_row for bench/runtime: its query_BenchRow,
 * which runs the whole query again for every page, paged through the
 * table.  The plug-in's functions are renamed here so that they link beside
 * the extended form's. */
#define insert_BenchRow plain_insert_BenchRow
#define update_BenchRow_ByKey plain_update_BenchRow_ByKey
#define select_BenchRow_ByKey plain_select_BenchRow_ByKey
#define query_BenchRow plain_query_BenchRow
#include "plain/bench_row.c"

unsigned long plain_read_all(MYSQL *db, unsigned long *pages);

/* The rows of bench_row, PAGE_SIZE a call; *pages gets the calls */
unsigned long plain_read_all(MYSQL *db, unsigned long *pages)
{
    static ST_BenchRow page[PAGE_SIZE];
    my_ulonglong offset = 0;
    *pages = 0;
    while (plain_query_BenchRow(db, "SELECT * FROM bench_row", &offset, page) == FUNC_SUCCESS) ++*pages;
    return (unsigned long)offset;
}
