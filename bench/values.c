/* Paging a table of long texts with the extended form: the peak memory of
 * the process against one page of data, and the time; and the cost of a
 * text held whole against a fixed member, at the limit between them.
 *
 *   values SOCKET fill ROWS BYTES   fills bench_text with ROWS rows of BYTES bytes
 *   values SOCKET paged             query_BenchText and query_BenchText_Next
 *                                   through every row (the generated file
 *                                   this program is built with)
 *   values SOCKET stored            the same rows through one statement whose
 *                                   whole result the client stores
 *                                   (mysql_stmt_store_result), read with
 *                                   mysql_stmt_fetch_column into one buffer
 *   values SOCKET limit ROWS        ROWS rows of 100 bytes through a VARCHAR(1024)
 *                                   (a fixed member, the result stored) and a
 *                                   VARCHAR(1025) (held whole, a cursor on the
 *                                   server), best of 5 runs each
 *
 * Each run prints its rows, bytes and seconds, the resident memory after
 * connecting and at its peak (getrusage), and the peak above the start
 * against PAGE_SIZE rows of the longest value read: one page of data. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include "bench_fixed.h"
#include "bench_text.h"
#include "bench_whole.h"

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static double peak_mib(void)
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_maxrss / 1024.0;
}

static void fail(const char *what, const char *message)
{
    fprintf(stderr, "values: %s: %s\n", what, message);
    exit(1);
}

static void fill(MYSQL *db, int rows, unsigned long bytes)
{
    ST_BenchText r = {0};
    DbError err;
    char *text = malloc(bytes);
    int i;
    if (text == NULL) fail("fill", "out of memory");
    memset(text, 'x', bytes);
    if (mysql_query(db, "TRUNCATE bench_text")) fail("truncate", mysql_error(db));
    for (i = 0; i < rows; ++i) {
        text[i % bytes] = (char)('a' + i % 26);
        r.Id = i;
        r.Body = text;
        r.BodyLength = bytes;
        if (insert_BenchText(db, NULL, &r, &err) != FUNC_SUCCESS) fail("insert_BenchText", err.message);
    }
    free(text);
}

/* Every row through the paged query; *longest gets the longest value */
static unsigned long paged(MYSQL *db, unsigned long long *bytes, unsigned long *longest)
{
    static ST_BenchText page[PAGE_SIZE];
    CUR_BenchText cursor;
    DbError err;
    unsigned int rows, i;
    unsigned long total = 0;
    if (query_BenchText(db, NULL, &cursor, "Order By id", NULL, 0, &err) != FUNC_SUCCESS)
        fail("query_BenchText", err.message);
    while (query_BenchText_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS)
        for (i = 0; i < rows; ++i, ++total) {
            *bytes += page[i].BodyLength;
            if (page[i].BodyLength > *longest) *longest = page[i].BodyLength;
        }
    if (err.number != 0) fail("query_BenchText_Next", err.message);
    query_BenchText_Close(&cursor);
    return total;
}

/* Every row through one statement whose whole result the client stores */
static unsigned long stored(MYSQL *db, unsigned long long *bytes, unsigned long *longest)
{
    static const char sql[] = "Select id, body From bench_text Order By id";
    MYSQL_STMT *stmt = mysql_stmt_init(db);
    MYSQL_BIND result[2], column;
    unsigned long length[2], total = 0, capacity = 0;
    my_bool is_null[2], error[2];
    int id, ret;
    char *buffer = NULL;
    memset(result, 0, sizeof(result));
    result[0].buffer_type = MYSQL_TYPE_LONG;
    result[0].buffer = &id;
    result[1].buffer_type = MYSQL_TYPE_BLOB;
    for (ret = 0; ret < 2; ++ret) {
        result[ret].length = &length[ret];
        result[ret].is_null = &is_null[ret];
        result[ret].error = &error[ret];
    }
    if (stmt == NULL || mysql_stmt_prepare(stmt, sql, sizeof(sql) - 1) || mysql_stmt_execute(stmt) ||
        mysql_stmt_bind_result(stmt, result) || mysql_stmt_store_result(stmt))
        fail("stored", mysql_stmt_error(stmt));
    while ((ret = mysql_stmt_fetch(stmt)) == 0 || ret == MYSQL_DATA_TRUNCATED) {
        ++total;
        if (is_null[1]) continue;
        if (length[1] > capacity) {
            free(buffer);
            capacity = length[1];
            buffer = malloc(capacity);
            if (buffer == NULL) fail("stored", "out of memory");
        }
        memset(&column, 0, sizeof(column));
        column.buffer_type = MYSQL_TYPE_BLOB;
        column.buffer = buffer;
        column.buffer_length = capacity;
        if (length[1] != 0 && mysql_stmt_fetch_column(stmt, &column, 1, 0)) fail("stored", mysql_stmt_error(stmt));
        *bytes += length[1];
        if (length[1] > *longest) *longest = length[1];
    }
    free(buffer);
    mysql_stmt_close(stmt);
    return total;
}

/* The best time of 5 runs of paging through bench_fixed, or bench_whole */
static double limit_run(MYSQL *db, int whole, unsigned long rows)
{
    static ST_BenchFixed fixed_page[PAGE_SIZE];
    static ST_BenchWhole whole_page[PAGE_SIZE];
    CUR_BenchFixed fixed_cursor;
    CUR_BenchWhole whole_cursor;
    DbError err;
    unsigned int n;
    unsigned long total;
    double best = 1e9, began;
    int run;
    for (run = 0; run < 5; ++run) {
        total = 0;
        began = now();
        if (whole) {
            if (query_BenchWhole(db, NULL, &whole_cursor, NULL, NULL, 0, &err) != FUNC_SUCCESS) fail("query", err.message);
            while (query_BenchWhole_Next(&whole_cursor, whole_page, &n, &err) == FUNC_SUCCESS) total += n;
            query_BenchWhole_Close(&whole_cursor);
        } else {
            if (query_BenchFixed(db, NULL, &fixed_cursor, NULL, NULL, 0, &err) != FUNC_SUCCESS) fail("query", err.message);
            while (query_BenchFixed_Next(&fixed_cursor, fixed_page, &n, &err) == FUNC_SUCCESS) total += n;
            query_BenchFixed_Close(&fixed_cursor);
        }
        if (total != rows) fail("limit", "rows lost");
        if (now() - began < best) best = now() - began;
    }
    return best;
}

static void limit(MYSQL *db, unsigned long rows)
{
    ST_BenchFixed f = {0};
    ST_BenchWhole w = {0};
    DbError err;
    char note[101];
    unsigned long i;
    double fixed_time, whole_time;
    memset(note, 'n', 100);
    note[100] = '\0';
    if (mysql_query(db, "TRUNCATE bench_fixed") || mysql_query(db, "TRUNCATE bench_whole"))
        fail("truncate", mysql_error(db));
    for (i = 0; i < rows; ++i) {
        f.Id = w.Id = (int)i;
        memcpy(f.Note, note, sizeof(note));
        w.Note = note;
        w.NoteLength = 100;
        if (insert_BenchFixed(db, NULL, &f, &err) != FUNC_SUCCESS || insert_BenchWhole(db, NULL, &w, &err) != FUNC_SUCCESS)
            fail("insert", err.message);
    }
    fixed_time = limit_run(db, 0, rows);
    whole_time = limit_run(db, 1, rows);
    printf("VARCHAR(1024), a fixed member: a record of %lu bytes, a page of %lu KiB;"
           " %lu rows of 100 bytes in %.4f s, %.2f us a row\n",
           (unsigned long)sizeof(ST_BenchFixed), (unsigned long)(PAGE_SIZE * sizeof(ST_BenchFixed) / 1024), rows,
           fixed_time, fixed_time / (double)rows * 1e6);
    printf("VARCHAR(1025), held whole: a record of %lu bytes, a page of %lu KiB;"
           " %lu rows of 100 bytes in %.4f s, %.2f us a row (%.2f x)\n",
           (unsigned long)sizeof(ST_BenchWhole), (unsigned long)(PAGE_SIZE * sizeof(ST_BenchWhole) / 1024), rows,
           whole_time, whole_time / (double)rows * 1e6, whole_time / fixed_time);
}

int main(int argc, char **argv)
{
    MYSQL *db = mysql_init(NULL);
    unsigned long long bytes = 0;
    unsigned long rows, longest = 0;
    double start_mib, began;
    if (argc < 3) {
        fprintf(stderr, "usage: values SOCKET fill ROWS BYTES | paged | stored | limit ROWS\n");
        return 2;
    }
    if (!mysql_real_connect(db, NULL, "corvenda", "corvenda-test", "corvenda_test", 0, argv[1], 0))
        fail("connect", mysql_error(db));
    if (strcmp(argv[2], "limit") == 0 && argc == 4) {
        limit(db, strtoul(argv[3], NULL, 10));
        mysql_close(db);
        return 0;
    }
    if (strcmp(argv[2], "fill") == 0 && argc == 5) {
        fill(db, atoi(argv[3]), strtoul(argv[4], NULL, 10));
        mysql_close(db);
        return 0;
    }
    start_mib = peak_mib();
    began = now();
    if (strcmp(argv[2], "paged") == 0) rows = paged(db, &bytes, &longest);
    else if (strcmp(argv[2], "stored") == 0) rows = stored(db, &bytes, &longest);
    else return 2;
    printf("%-8s %lu rows, %.1f MiB in %.2f s; resident %.1f MiB at the start, %.1f MiB at the peak:"
           " %.1f MiB above the start, %.2f x one page (%d x %.2f MiB)\n",
           argv[2], rows, (double)bytes / 1048576.0, now() - began, start_mib, peak_mib(), peak_mib() - start_mib,
           (peak_mib() - start_mib) / (PAGE_SIZE * (double)longest / 1048576.0), PAGE_SIZE,
           (double)longest / 1048576.0);
    mysql_close(db);
    return 0;
}
