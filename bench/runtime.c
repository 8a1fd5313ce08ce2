/* The run-time benchmark: the extended form's generated functions against
 * the best hand-written code of the C API doing the same work, on the test
 * server over its Unix socket, for one table of twelve columns.
 *
 *   runtime SOCKET ROWS RUNS            every operation, RUNS rounds each
 *   runtime SOCKET rss ROWS             peak memory of reading ROWS rows
 *   runtime SOCKET plain ROWS           the plug-in's query_BenchRow on ROWS rows
 *
 * Each operation has its contenders: the generated functions (without a
 * session, as before; with one; the batch function) and hand-written code
 * (a statement prepared once and executed again, array binding, array
 * binding with RETURNING, which hands back the keys as insert_BenchRow_Many
 * does, LOAD DATA LOCAL INFILE, an IN list of 1,000 keys, the binary
 * protocol's unbuffered, stored and cursor reads).  In every round each contender runs once, in an
 * order one further on each round, from the same start (the table emptied,
 * or filled again from bench_seed); its rate is rows a second, its check
 * the checksum of the table after it (writes) or of the rows it read, which
 * must be the same for every contender of the operation.  At the end the
 * medians, and a table of each generated contender against the best
 * hand-written one doing the same work.
 *
 * rss forks a process per reader (query_BenchRow_Stream, query_BenchRow,
 * the hand-written unbuffered read) that reads ROWS rows of bench_seed and
 * prints its peak resident memory above that of a process that connects
 * and reads one row.  plain pages through ROWS rows with the plug-in's
 * query_BenchRow (bench/runtime_plain.c), which runs the query again for
 * every page, once.
 *
 * Nothing here is a test: the figures depend on the machine and its load. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "bench_row.h"

/* Column order is a contract here: bind_row binds its twelve result buffers by position, so a
   column moved in this list has to move there too. */
#define COLUMNS "id, account, kind, amount, price, quantity, name, code, note, created, day, flags"
/* The same columns without the key, which the server assigns on insert. bind_values, bind_columns
   and the line built in infile_read follow this order by position, so the four have to change
   together. */
#define VALUES_LIST "account, kind, amount, price, quantity, name, code, note, created, day, flags"
/* Sizes the arrays of Columns, the rows of one array execution and the number of keys in the IN
   list. main refuses a ROWS that is not a multiple of it, because hand_select_in sends whole lists
   only. */
#define HAND_BATCH 1000
/* Counts the slots of an operation, including the NULL entry that ends a shorter list. The loops
   over contenders also stop at this bound, so a completely filled list needs no NULL entry. */
#define MAX_CONTENDERS 8

/* The one connection that the helpers and contenders share. child_peak replaces it in the forked
   process, so the same readers then run on the child's own connection. */
static MYSQL *db;
static DbSession session;
/* autocommit_n is a tenth of rows_n. It is the row count for contenders that commit row by row,
   which would otherwise take far longer than the batched ones. */
static unsigned long rows_n, autocommit_n;
static ST_BenchRow *fresh;     /* the records to insert, keys left to the server */
static ST_BenchRow *work;      /* a copy the contender may change */
static ST_BenchRow *changes;   /* the records of the updates, keys 1..rows_n */
static ST_BenchRow *lookups;   /* the keys of the selects, in a shuffled order */
/* Running sum of row_hash over the rows a contender reads. start_run sets it to zero and
   run_operation turns it into the check value, so a reader that forgets to add its rows fails the
   comparison. */
static unsigned long long read_sum;

/* Ends the whole process, so callers need no error path of their own. In a child of child_peak it
   ends the child only, and the parent then finds the pipe without an answer. */
static void die(const char *what, const char *why)
{
    fprintf(stderr, "runtime: %s: %s\n", what, why);
    exit(1);
}

/* For statements whose result, if any, the caller collects. After a SELECT the result has to be
   stored and freed before the next statement can go out on this connection. */
static void sql(const char *text)
{
    if (mysql_query(db, text)) die(text, mysql_error(db));
}

/* The monotonic clock is unaffected by changes of the system time, so the difference of two calls
   is a usable duration. A single value means nothing by itself. */
static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* --- the rows ------------------------------------------------------------ */

static void make_row(ST_BenchRow *r, unsigned long i)
{
    /* Zeroing first leaves a NULL note as an empty string, so strlen in set_lengths and
       put_columns works on it too. */
    memset(r, 0, sizeof(*r));
    r->IdIsNull = 1;
    r->Account = (int)(i % 1000);
    r->Kind = (signed char)(i % 5);
    /* The amount is built from integers as text, so no rounding can creep in: i = 12345 gives
       "123.45", the value fill_seed gets from seq / 100. */
    snprintf(r->Amount, sizeof(r->Amount), "%u.%02u", (unsigned)(i / 100 % 1000000000), (unsigned)(i % 100));
    /* Multiples of one half are exact in binary. That lets row_hash double the price and compare
       it as a whole number. */
    r->Price = (double)i * 0.5;
    r->Quantity = (int)(i % 97);
    snprintf(r->Name, sizeof(r->Name), "name %lu", i);
    snprintf(r->Code, sizeof(r->Code), "%08lu", i % 100000000);
    r->NoteIsNull = i % 3 == 0;
    if (!r->NoteIsNull) snprintf(r->Note, sizeof(r->Note), "note %lu", i);
    /* Splits i as a number of seconds into day, hour, minute and second: i = 90061 is one day, one
       hour, one minute and one second, which gives "2024-01-02 01:01:01". The day wraps after 28. */
    snprintf(r->Created, sizeof(r->Created), "2024-01-%02lu %02lu:%02lu:%02lu", 1 + i / 86400 % 28, i / 3600 % 24,
             i / 60 % 60, i % 60);
    /* Month and day run independently, and the day stops at 28 so that the date exists in every
       month: i = 30 gives "2024-07-03". */
    snprintf(r->Day, sizeof(r->Day), "2024-%02lu-%02lu", 1 + i % 12, 1 + i % 28);
    r->Flags = (unsigned short)(i % 65536);
}

/* Builds the new contents for the row with key i. Taking the values from row i * 7 + 3 makes them
   differ from what fill_seed stored under that key, so the update has real work to do. */
static void make_change(ST_BenchRow *r, unsigned long i)
{
    make_row(r, i * 7 + 3);
    r->Id = i;
    r->IdIsNull = 0;
    snprintf(r->Name, sizeof(r->Name), "renamed %lu", i);
    /* Overrides the flag but not the text, which yields mixed cases. For i = 3 the source row 24
       has no note and the flag says not NULL, so an empty string is stored; for i = 5 the text
       "note 38" is there but NULL is stored. */
    r->NoteIsNull = i % 5 == 0;
}

/* FNV-1a over the bytes of a value */
static unsigned long long mix(unsigned long long h, const void *data, size_t n)
{
    const unsigned char *p = (const unsigned char *)data;
    size_t i;
    for (i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

/* The terminating zero byte is hashed as well, so that neighbouring texts cannot run together:
   "ab" then "c" gives other bytes than "a" then "bc". */
static unsigned long long mix_text(unsigned long long h, const char *text) { return mix(h, text, strlen(text) + 1); }

/* The checksum of one row read: the sum of these over the rows read is
 * the same whatever their order */
static unsigned long long row_hash(const ST_BenchRow *r)
{
    unsigned long long h = 14695981039346656037ULL;
    /* Prices are multiples of 0.5, so the doubled value is whole: 1.5 becomes 3. Hashing the
       integer avoids depending on the bit pattern of a double. */
    long long price = (long long)(r->Price * 2);
    /* Kind and Flags are widened to int before hashing, so that their bytes are taken from
       variables of one known type. */
    int small = r->Kind;
    int flags = r->Flags;
    h = mix(h, &r->Id, sizeof(r->Id));
    h = mix(h, &r->Account, sizeof(r->Account));
    h = mix(h, &small, sizeof(small));
    h = mix_text(h, r->Amount);
    h = mix(h, &price, sizeof(price));
    h = mix(h, &r->Quantity, sizeof(r->Quantity));
    h = mix_text(h, r->Name);
    h = mix_text(h, r->Code);
    /* A NULL note is hashed as "~", and the buffer is ignored. This matters because a fetch of
       NULL leaves the text of an earlier row in the buffer. table_sum uses the same mark on the
       server. */
    h = mix_text(h, r->NoteIsNull ? "~" : r->Note);
    h = mix_text(h, r->Created);
    h = mix_text(h, r->Day);
    return mix(h, &flags, sizeof(flags));
}

/* The checksum of the table: its rows, with or without their keys (the
 * server need not give the same keys to the rows of every way of
 * inserting them) */
static unsigned long long table_sum(int with_keys)
{
    MYSQL_RES *res;
    MYSQL_ROW row;
    unsigned long long sum;
    /* CONCAT_WS leaves out NULL arguments, so IFNULL keeps a NULL note distinguishable from an
       empty one. Summing the CRC of each row makes the result independent of the order in which
       the server visits them. */
    sql(with_keys ? "SELECT COUNT(*), SUM(CRC32(CONCAT_WS('|', id, account, kind, amount, price, quantity, name,"
                    " code, IFNULL(note, '~'), created, day, flags))) FROM bench_row"
                  : "SELECT COUNT(*), SUM(CRC32(CONCAT_WS('|', account, kind, amount, price, quantity, name,"
                    " code, IFNULL(note, '~'), created, day, flags))) FROM bench_row");
    res = mysql_store_result(db);
    if (res == NULL || (row = mysql_fetch_row(res)) == NULL) die("checksum", mysql_error(db));
    /* The row count is mixed in with a large factor, so that a different number of rows changes
       the result as well. SUM over an empty table is NULL, which counts as 0 here. */
    sum = strtoull(row[0], NULL, 10) * 1000003ULL + (row[1] != NULL ? strtoull(row[1], NULL, 10) : 0);
    mysql_free_result(res);
    return sum;
}

/* --- hand-written: the bindings ------------------------------------------ */

static void bind_value(MYSQL_BIND *b, enum enum_field_types type, void *buffer, int is_unsigned)
{
    /* Fills in three members only. The callers clear the MYSQL_BIND first, because the client
       library would read leftover stack contents in the others as pointers and lengths. */
    b->buffer_type = type;
    b->buffer = buffer;
    b->is_unsigned = (my_bool)is_unsigned;
}

/* The eleven inserted or updated values of r as parameters, the texts'
 * lengths in length[] */
static void bind_values(MYSQL_BIND *b, ST_BenchRow *r, unsigned long *length, my_bool *note_null)
{
    /* Clears eleven entries and no more. A caller with a twelfth parameter, as hand_update_reused
       has for the key, must clear that one itself. */
    memset(b, 0, sizeof(MYSQL_BIND) * 11);
    bind_value(&b[0], MYSQL_TYPE_LONG, &r->Account, 0);
    bind_value(&b[1], MYSQL_TYPE_TINY, &r->Kind, 0);
    bind_value(&b[2], MYSQL_TYPE_STRING, r->Amount, 0);
    bind_value(&b[3], MYSQL_TYPE_DOUBLE, &r->Price, 0);
    bind_value(&b[4], MYSQL_TYPE_LONG, &r->Quantity, 0);
    bind_value(&b[5], MYSQL_TYPE_STRING, r->Name, 0);
    bind_value(&b[6], MYSQL_TYPE_STRING, r->Code, 0);
    bind_value(&b[7], MYSQL_TYPE_STRING, r->Note, 0);
    bind_value(&b[8], MYSQL_TYPE_STRING, r->Created, 0);
    bind_value(&b[9], MYSQL_TYPE_STRING, r->Day, 0);
    /* Flags is bound as unsigned; otherwise a value above 32767 would be sent as a negative
       number. */
    bind_value(&b[10], MYSQL_TYPE_SHORT, &r->Flags, 1);
    /* The library reads the lengths through these pointers at each execution. One binding
       therefore serves all rows, provided r, length and note_null stay at the same addresses and
       are refreshed before each execution. */
    b[2].length = &length[0];
    b[5].length = &length[1];
    b[6].length = &length[2];
    b[7].length = &length[3];
    b[8].length = &length[4];
    b[9].length = &length[5];
    b[7].is_null = note_null;
}

/* The order of the six slots is that of the length pointers set in bind_values. It has to run
   after each new row is copied into the bound record, or a text would be sent with the length of
   the previous row. */
static void set_lengths(const ST_BenchRow *r, unsigned long *length)
{
    length[0] = (unsigned long)strlen(r->Amount);
    length[1] = (unsigned long)strlen(r->Name);
    length[2] = (unsigned long)strlen(r->Code);
    length[3] = (unsigned long)strlen(r->Note);
    length[4] = (unsigned long)strlen(r->Created);
    length[5] = (unsigned long)strlen(r->Day);
}

/* Every column of a row read into r */
static void bind_row(MYSQL_BIND *b, ST_BenchRow *r, my_bool *is_null, unsigned long *length)
{
    int i;
    /* The caller keeps r, is_null and length alive for as long as it fetches, since each fetch
       writes through the addresses stored here. */
    memset(b, 0, sizeof(MYSQL_BIND) * 12);
    bind_value(&b[0], MYSQL_TYPE_LONGLONG, &r->Id, 1);
    bind_value(&b[1], MYSQL_TYPE_LONG, &r->Account, 0);
    bind_value(&b[2], MYSQL_TYPE_TINY, &r->Kind, 0);
    bind_value(&b[3], MYSQL_TYPE_STRING, r->Amount, 0);
    bind_value(&b[4], MYSQL_TYPE_DOUBLE, &r->Price, 0);
    bind_value(&b[5], MYSQL_TYPE_LONG, &r->Quantity, 0);
    bind_value(&b[6], MYSQL_TYPE_STRING, r->Name, 0);
    bind_value(&b[7], MYSQL_TYPE_STRING, r->Code, 0);
    bind_value(&b[8], MYSQL_TYPE_STRING, r->Note, 0);
    bind_value(&b[9], MYSQL_TYPE_STRING, r->Created, 0);
    bind_value(&b[10], MYSQL_TYPE_STRING, r->Day, 0);
    bind_value(&b[11], MYSQL_TYPE_SHORT, &r->Flags, 1);
    /* For results the library needs the capacity of each text buffer, which limits what a fetch
       may write. The numeric columns have a fixed size given by their type. */
    b[3].buffer_length = sizeof(r->Amount);
    b[6].buffer_length = sizeof(r->Name);
    b[7].buffer_length = sizeof(r->Code);
    b[8].buffer_length = sizeof(r->Note);
    b[9].buffer_length = sizeof(r->Created);
    b[10].buffer_length = sizeof(r->Day);
    for (i = 0; i < 12; ++i) {
        /* A NULL is reported only through this flag and leaves the buffer untouched. fetch_all
           therefore copies the flag of column 8, the note, into the record. */
        b[i].is_null = &is_null[i];
        b[i].length = &length[i];
    }
}

/* Returns a statement the caller has to close. When mysql_stmt_init itself fails there is no
   statement to ask, so the error text comes from the connection instead. */
static MYSQL_STMT *prepared(const char *text)
{
    MYSQL_STMT *stmt = mysql_stmt_init(db);
    if (stmt == NULL || mysql_stmt_prepare(stmt, text, (unsigned long)strlen(text)))
        die(text, stmt != NULL ? mysql_stmt_error(stmt) : mysql_error(db));
    return stmt;
}

static void execute(MYSQL_STMT *stmt, const char *what)
{
    if (mysql_stmt_execute(stmt)) die(what, mysql_stmt_error(stmt));
}

/* The rows of an executed statement into the checksum of the rows read */
static unsigned long fetch_all(MYSQL_STMT *stmt, ST_BenchRow *r, my_bool *is_null)
{
    unsigned long n = 0;
    int ret;
    /* A truncated column still means that a row arrived, so it is counted and hashed; a text that
       was cut would then show up as a different checksum. Reading on to the end also leaves the
       connection free for the next execution. */
    while ((ret = mysql_stmt_fetch(stmt)) == 0 || ret == MYSQL_DATA_TRUNCATED) {
        r->NoteIsNull = is_null[8];
        read_sum += row_hash(r);
        ++n;
    }
    /* The loop ends on 1 for an error or on MYSQL_NO_DATA after the last row, and only the first
       is fatal. */
    if (ret == 1) die("fetch", mysql_stmt_error(stmt));
    return n;
}

/* --- hand-written: inserts ------------------------------------------------ */

static const char insert_text[] = "INSERT INTO bench_row (" VALUES_LIST ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
static const char insert_text_returning[] =
    "INSERT INTO bench_row (" VALUES_LIST ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id";

/* Parses the statement once and binds once to the local record r. Each row is then copied into r,
   which costs a copy but spares a new binding per row. */
static unsigned long hand_insert_reused(unsigned long n)
{
    MYSQL_STMT *stmt = prepared(insert_text);
    MYSQL_BIND b[11];
    ST_BenchRow r;
    unsigned long length[6], i;
    my_bool note_null;
    bind_values(b, &r, length, &note_null);
    if (mysql_stmt_bind_param(stmt, b)) die("bind", mysql_stmt_error(stmt));
    for (i = 0; i < n; ++i) {
        /* The copy goes to the bound address. Passing &work[i] instead would need
           mysql_stmt_bind_param again for each row. */
        r = work[i];
        set_lengths(&r, length);
        note_null = r.NoteIsNull;
        execute(stmt, "insert");
    }
    mysql_stmt_close(stmt);
    return n;
}

/* The columns of HAND_BATCH rows, side by side, as array binding takes them */
typedef struct {
    int account[HAND_BATCH], quantity[HAND_BATCH];
    signed char kind[HAND_BATCH];
    double price[HAND_BATCH];
    unsigned short flags[HAND_BATCH];
    unsigned long long id[HAND_BATCH];
    /* Texts are arrays of pointers, one per row, and not the characters themselves. They point
       into the records given to put_columns, which must stay unchanged until the statement has
       executed. */
    char *text[6][HAND_BATCH];
    unsigned long length[6][HAND_BATCH];
    /* Array binding takes NULL per row from an indicator byte, in place of the single is_null flag
       used for one-row binding. */
    char note_indicator[HAND_BATCH];
} Columns;

/* Static because of its size, and shared by the array contenders and by hand_select_in, which uses
   the id array. That works because contenders run one after another and refill what they use. */
static Columns columns;

static void bind_columns(MYSQL_BIND *b, int with_key)
{
    int t;
    memset(b, 0, sizeof(MYSQL_BIND) * 12);
    bind_value(&b[0], MYSQL_TYPE_LONG, columns.account, 0);
    bind_value(&b[1], MYSQL_TYPE_TINY, columns.kind, 0);
    bind_value(&b[2], MYSQL_TYPE_STRING, columns.text[0], 0);
    bind_value(&b[3], MYSQL_TYPE_DOUBLE, columns.price, 0);
    bind_value(&b[4], MYSQL_TYPE_LONG, columns.quantity, 0);
    bind_value(&b[5], MYSQL_TYPE_STRING, columns.text[1], 0);
    bind_value(&b[6], MYSQL_TYPE_STRING, columns.text[2], 0);
    bind_value(&b[7], MYSQL_TYPE_STRING, columns.text[3], 0);
    bind_value(&b[8], MYSQL_TYPE_STRING, columns.text[4], 0);
    bind_value(&b[9], MYSQL_TYPE_STRING, columns.text[5], 0);
    bind_value(&b[10], MYSQL_TYPE_SHORT, columns.flags, 1);
    /* Maps text t to its parameter: text 0, the amount, is parameter 2, and texts 1 to 5 are
       parameters 5 to 9, since price and quantity stand between them. */
    for (t = 0; t < 6; ++t) b[t < 1 ? 2 : t + 4].length = columns.length[t];
    b[7].u.indicator = columns.note_indicator;
    /* The key comes last because it is the final placeholder of the update, in its WHERE clause.
       For inserts the twelfth entry stays zero and the statement does not use it. */
    if (with_key) bind_value(&b[11], MYSQL_TYPE_LONGLONG, columns.id, 1);
}

/* Puts one record into slot k of each array. The numbers are copied but the texts are only pointed
   to, so k must be below HAND_BATCH and the record must outlive the execution. */
static void put_columns(unsigned int k, ST_BenchRow *r)
{
    char *texts[6];
    int t;
    texts[0] = r->Amount;
    texts[1] = r->Name;
    texts[2] = r->Code;
    texts[3] = r->Note;
    texts[4] = r->Created;
    texts[5] = r->Day;
    columns.account[k] = r->Account;
    columns.kind[k] = r->Kind;
    columns.price[k] = r->Price;
    columns.quantity[k] = r->Quantity;
    columns.flags[k] = r->Flags;
    columns.id[k] = r->Id;
    for (t = 0; t < 6; ++t) {
        columns.text[t][k] = texts[t];
        columns.length[t][k] = (unsigned long)strlen(texts[t]);
    }
    columns.note_indicator[k] = r->NoteIsNull ? STMT_INDICATOR_NULL : STMT_INDICATOR_NONE;
}

/* Array binding, HAND_BATCH rows an execution, of insert_text or of
 * update_text (with_key); with returning, the keys of the new rows read
 * back into the records */
static unsigned long hand_arrays(const char *text, ST_BenchRow *rows, unsigned long n, int with_key, int returning)
{
    MYSQL_STMT *stmt = prepared(text);
    MYSQL_BIND b[12], result[1];
    unsigned long start;
    unsigned long long key;
    bind_columns(b, with_key);
    memset(result, 0, sizeof(result));
    bind_value(&result[0], MYSQL_TYPE_LONGLONG, &key, 1);
    for (start = 0; start < n; start += HAND_BATCH) {
        /* The last batch may be shorter: with n = 2500 the sizes are 1000, 1000 and 500. */
        unsigned int k, size = (unsigned int)(n - start < HAND_BATCH ? n - start : HAND_BATCH);
        for (k = 0; k < size; ++k) put_columns(k, &rows[start + k]);
        /* The array size tells the library how many slots to send. It is set for each batch, so
           that a short last batch does not send again the rows left over from the batch before. */
        mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &size);
        if (mysql_stmt_bind_param(stmt, b)) die("bind", mysql_stmt_error(stmt));
        execute(stmt, "array binding");
        if (!returning) continue;
        if (mysql_stmt_bind_result(stmt, result)) die("bind", mysql_stmt_error(stmt));
        /* The keys are assigned to the records by position, the first key returned going to the
           first record of the batch. A fetch that fails or ends early leaves k below size, which
           is caught after the loop. */
        for (k = 0; k < size && mysql_stmt_fetch(stmt) == 0; ++k) {
            rows[start + k].Id = key;
            rows[start + k].IdIsNull = 0;
        }
        if (k != size) die("array binding with RETURNING", "fewer keys than rows");
        /* Releases what remains of this result, because the statement can be executed again only
           when its result is finished. */
        mysql_stmt_free_result(stmt);
    }
    mysql_stmt_close(stmt);
    return n;
}

static unsigned long hand_insert_arrays(unsigned long n) { return hand_arrays(insert_text, work, n, 0, 0); }

/* Does the same work as insert_BenchRow_Many, which also hands back the keys, so this is the fair
   partner for it in the summary. */
static unsigned long hand_insert_arrays_keys(unsigned long n)
{
    return hand_arrays(insert_text_returning, work, n, 0, 1);
}

/* LOAD DATA LOCAL INFILE from the records in memory, as tab-separated rows */
typedef struct {
    /* Index of the next record of work to send, and the number of records in total. hand_load_data
       sets n before the statement starts, and infile_init resets only the position. */
    unsigned long next, n;
    char line[1024];
    /* How much of line has been handed out and how long it is. Equal values mean that the next
       line has to be formatted. */
    size_t line_used, line_length;
} Infile;

static Infile infile;

static int infile_init(void **state, const char *name, void *data)
{
    (void)name;
    (void)data;
    /* Runs at the start of each LOAD DATA, so a second round begins again with the first record. */
    infile.next = 0;
    infile.line_used = infile.line_length = 0;
    *state = &infile;
    return 0;
}

/* Fills the client library's buffer as far as the records allow and returns the number of bytes,
   where 0 means the end of the data. Rows need not end at a buffer boundary, because the rest of a
   line is kept for the next call. */
static int infile_read(void *state, char *buffer, unsigned int size)
{
    Infile *f = (Infile *)state;
    unsigned int given = 0;
    while (given < size) {
        size_t n;
        if (f->line_used == f->line_length) {
            const ST_BenchRow *r;
            int length;
            if (f->next == f->n) break;
            r = &work[f->next++];
            /* Seventeen significant digits bring a double back exactly, and \N is how LOAD DATA
               writes NULL. The fields are not escaped, which holds as long as the texts of
               make_row contain no tab, newline or backslash. */
            length = snprintf(f->line, sizeof(f->line), "%d\t%d\t%s\t%.17g\t%d\t%s\t%s\t%s\t%s\t%s\t%u\n",
                              r->Account, r->Kind, r->Amount, r->Price, r->Quantity, r->Name, r->Code,
                              r->NoteIsNull ? "\\N" : r->Note, r->Created, r->Day, (unsigned)r->Flags);
            f->line_length = (size_t)length;
            f->line_used = 0;
        }
        n = f->line_length - f->line_used;
        /* With 30 bytes of room and a line of 90, the first 30 go out now, line_used becomes 30,
           and the next call starts with the other 60. */
        if (n > size - given) n = size - given;
        memcpy(buffer + given, f->line + f->line_used, n);
        f->line_used += n;
        given += (unsigned int)n;
    }
    return (int)given;
}

/* Nothing to release, since the state is the static infile. */
static void infile_end(void *state) { (void)state; }

/* The library asks here for a message when reading fails. infile_read never returns a negative
   value, so this is needed only to complete the set of callbacks. */
static int infile_error(void *state, char *message, unsigned int size)
{
    (void)state;
    snprintf(message, size, "no more rows");
    return 1;
}

static unsigned long hand_load_data(unsigned long n)
{
    infile.n = n;
    /* The handler replaces the library's own file access, so the name 'rows' in the statement
       opens no file. The connection must have been opened with local infile allowed, as connect_to
       does. */
    mysql_set_local_infile_handler(db, infile_init, infile_read, infile_end, infile_error, NULL);
    sql("LOAD DATA LOCAL INFILE 'rows' INTO TABLE bench_row (" VALUES_LIST ")");
    return n;
}

/* --- hand-written: selects, updates, reads ------------------------------- */

static const char select_text_hand[] = "SELECT " COLUMNS " FROM bench_row";

/* One round trip per key, with both the parameter and the result bound once. The result is the
   number of rows found, so a missing key shows up in the check value. */
static unsigned long hand_select_reused(unsigned long n)
{
    char text[256];
    MYSQL_STMT *stmt;
    MYSQL_BIND param[1], result[12];
    ST_BenchRow r;
    my_bool is_null[12];
    unsigned long length[12], i, got = 0;
    unsigned long long key;
    snprintf(text, sizeof(text), "%s WHERE id = ?", select_text_hand);
    stmt = prepared(text);
    memset(param, 0, sizeof(param));
    bind_value(&param[0], MYSQL_TYPE_LONGLONG, &key, 1);
    bind_row(result, &r, is_null, length);
    if (mysql_stmt_bind_param(stmt, param) || mysql_stmt_bind_result(stmt, result)) die("bind", mysql_stmt_error(stmt));
    for (i = 0; i < n; ++i) {
        key = lookups[i].Id;
        execute(stmt, "select");
        got += fetch_all(stmt, &r, is_null);
    }
    mysql_stmt_close(stmt);
    return got;
}

/* One prepared IN list of HAND_BATCH keys (n a multiple of it) */
static unsigned long hand_select_in(unsigned long n)
{
    /* Three characters for each ", ?" plus 256 for the rest of the statement: 1,000 keys take
       2,998 characters. */
    static char text[HAND_BATCH * 3 + 256];
    static MYSQL_BIND params[HAND_BATCH];
    MYSQL_STMT *stmt;
    MYSQL_BIND result[12];
    ST_BenchRow r;
    my_bool is_null[12];
    unsigned long length[12], start, got = 0;
    size_t used;
    int k;
    used = (size_t)snprintf(text, sizeof(text), "%s WHERE id IN (", select_text_hand);
    for (k = 0; k < HAND_BATCH; ++k) used += (size_t)snprintf(text + used, sizeof(text) - used, k ? ", ?" : "?");
    snprintf(text + used, sizeof(text) - used, ")");
    stmt = prepared(text);
    memset(params, 0, sizeof(params));
    /* Each placeholder is bound to its own slot of columns.id, so a new list of keys needs only
       new values in the array and no new binding. */
    for (k = 0; k < HAND_BATCH; ++k) bind_value(&params[k], MYSQL_TYPE_LONGLONG, &columns.id[k], 1);
    bind_row(result, &r, is_null, length);
    if (mysql_stmt_bind_param(stmt, params) || mysql_stmt_bind_result(stmt, result)) die("bind", mysql_stmt_error(stmt));
    for (start = 0; start + HAND_BATCH <= n; start += HAND_BATCH) {
        for (k = 0; k < HAND_BATCH; ++k) columns.id[k] = lookups[start + (unsigned long)k].Id;
        execute(stmt, "select in");
        /* The server may return the rows in another order than the keys were listed. The checksum
           is a sum, so it still agrees with the one-key contenders. */
        got += fetch_all(stmt, &r, is_null);
    }
    mysql_stmt_close(stmt);
    return got;
}

static const char update_text_hand[] = "UPDATE bench_row SET account = ?, kind = ?, amount = ?, price = ?, quantity = ?,"
                                       " name = ?, code = ?, note = ?, created = ?, day = ?, flags = ? WHERE id = ?";

static unsigned long hand_update_reused(unsigned long n)
{
    MYSQL_STMT *stmt = prepared(update_text_hand);
    MYSQL_BIND b[12];
    ST_BenchRow r;
    unsigned long length[6], i;
    my_bool note_null;
    bind_values(b, &r, length, &note_null);
    /* bind_values cleared only the first eleven entries, so the entry for the key is cleared here
       before it is filled. */
    memset(&b[11], 0, sizeof(b[11]));
    bind_value(&b[11], MYSQL_TYPE_LONGLONG, &r.Id, 1);
    if (mysql_stmt_bind_param(stmt, b)) die("bind", mysql_stmt_error(stmt));
    for (i = 0; i < n; ++i) {
        r = work[i];
        set_lengths(&r, length);
        note_null = r.NoteIsNull;
        execute(stmt, "update");
    }
    mysql_stmt_close(stmt);
    return n;
}

static unsigned long hand_update_arrays(unsigned long n) { return hand_arrays(update_text_hand, work, n, 1, 0); }

/* The whole table in the binary protocol: unbuffered (0), stored in the
 * client (1) or through a server-side cursor of 1,000 rows a fetch (2) */
static unsigned long hand_read(int how)
{
    MYSQL_STMT *stmt = mysql_stmt_init(db);
    MYSQL_BIND result[12];
    ST_BenchRow r;
    my_bool is_null[12];
    unsigned long length[12], got;
    if (how == 2) {
        /* The cursor type has to be set before the statement executes. Rows then stay on the
           server and come in blocks of 1,000. */
        unsigned long type = CURSOR_TYPE_READ_ONLY, prefetch = 1000;
        mysql_stmt_attr_set(stmt, STMT_ATTR_CURSOR_TYPE, &type);
        mysql_stmt_attr_set(stmt, STMT_ATTR_PREFETCH_ROWS, &prefetch);
    }
    if (mysql_stmt_prepare(stmt, select_text_hand, (unsigned long)strlen(select_text_hand)))
        die("prepare", mysql_stmt_error(stmt));
    execute(stmt, "read");
    /* Brings the whole result into client memory, so that the fetches afterwards need no network.
       In the other two modes the rows come over the connection while fetch_all runs. */
    if (how == 1 && mysql_stmt_store_result(stmt)) die("store", mysql_stmt_error(stmt));
    bind_row(result, &r, is_null, length);
    if (mysql_stmt_bind_result(stmt, result)) die("bind", mysql_stmt_error(stmt));
    got = fetch_all(stmt, &r, is_null);
    mysql_stmt_close(stmt);
    return got;
}

/* The readers take n only to fit the type of Contender.run. They read the whole table and return
   the count they found. */
static unsigned long hand_read_unbuffered(unsigned long n) { (void)n; return hand_read(0); }
static unsigned long hand_read_stored(unsigned long n) { (void)n; return hand_read(1); }
static unsigned long hand_read_cursor(unsigned long n) { (void)n; return hand_read(2); }

/* --- the generated functions --------------------------------------------- */

static void failed(const char *what, const DbError *err)
{
    char why[600];
    snprintf(why, sizeof(why), "error %u (%s): %s", err->number, err->sqlstate, err->message);
    die(what, why);
}

/* The session is the one difference between the two variants below: NULL runs without one,
   &session lets the calls share it. */
static unsigned long gen_insert(unsigned long n, DbSession *s)
{
    DbError err;
    unsigned long i;
    for (i = 0; i < n; ++i)
        if (insert_BenchRow(db, s, &work[i], &err) != FUNC_SUCCESS) failed("insert_BenchRow", &err);
    return n;
}

static unsigned long gen_insert_none(unsigned long n) { return gen_insert(n, NULL); }
static unsigned long gen_insert_session(unsigned long n) { return gen_insert(n, &session); }

/* Returns the count reported by the function and not n, so that run_operation notices a batch that
   was only partly inserted. */
static unsigned long gen_insert_many(unsigned long n)
{
    DbError err;
    unsigned int done;
    if (insert_BenchRow_Many(db, &session, work, (unsigned int)n, &done, &err) != FUNC_SUCCESS)
        failed("insert_BenchRow_Many", &err);
    return done;
}

/* Reads the keys from lookups in their shuffled order, the same order hand_select_reused uses.
   Hashing is part of the timed work for both. */
static unsigned long gen_select(unsigned long n, DbSession *s)
{
    DbError err;
    unsigned long i;
    for (i = 0; i < n; ++i) {
        ST_BenchRow r;
        r.Id = lookups[i].Id;
        if (select_BenchRow_ByKey(db, s, &r, &err) != FUNC_SUCCESS) failed("select_BenchRow_ByKey", &err);
        read_sum += row_hash(&r);
    }
    return n;
}

static unsigned long gen_select_none(unsigned long n) { return gen_select(n, NULL); }
static unsigned long gen_select_session(unsigned long n) { return gen_select(n, &session); }

/* The keys are already in work, put there by start_run, and the rows come back in the same
   records. They are hashed in a second pass after the call. */
static unsigned long gen_select_keys(unsigned long n)
{
    DbError err;
    unsigned long i;
    if (select_BenchRow_ByKeys(db, &session, work, (unsigned int)n, NULL, &err) != FUNC_SUCCESS)
        failed("select_BenchRow_ByKeys", &err);
    for (i = 0; i < n; ++i) read_sum += row_hash(&work[i]);
    return n;
}

static unsigned long gen_update(unsigned long n, DbSession *s)
{
    DbError err;
    unsigned long i;
    for (i = 0; i < n; ++i)
        if (update_BenchRow_ByKey(db, s, &work[i], &err) != FUNC_SUCCESS) failed("update_BenchRow_ByKey", &err);
    return n;
}

static unsigned long gen_update_none(unsigned long n) { return gen_update(n, NULL); }
static unsigned long gen_update_session(unsigned long n) { return gen_update(n, &session); }

/* As with the batch insert, the count comes from the function, and run_operation stops when it is
   not the number of records. */
static unsigned long gen_update_keys(unsigned long n)
{
    DbError err;
    unsigned int done;
    if (update_BenchRow_ByKeys(db, &session, work, (unsigned int)n, &done, &err) != FUNC_SUCCESS)
        failed("update_BenchRow_ByKeys", &err);
    return done;
}

static unsigned long gen_read(int streamed)
{
    /* Static, because a page of PAGE_SIZE records may be large for the stack. It is reused for
       each page, so rows have to be hashed before the next call. */
    static ST_BenchRow page[PAGE_SIZE];
    CUR_BenchRow cursor;
    DbError err;
    unsigned int rows, i;
    unsigned long got = 0;
    int ret = streamed ? query_BenchRow_Stream(db, &session, &cursor, NULL, NULL, 0, &err)
                       : query_BenchRow(db, &session, &cursor, NULL, NULL, 0, &err);
    if (ret != FUNC_SUCCESS) failed("query_BenchRow", &err);
    while ((ret = query_BenchRow_Next(&cursor, page, &rows, &err)) == FUNC_SUCCESS) {
        for (i = 0; i < rows; ++i) read_sum += row_hash(&page[i]);
        got += rows;
    }
    /* NOT_FOUND is the regular end of the pages. Another code means that the reading broke off,
       and a partial count must not be timed as a result. */
    if (ret != NOT_FOUND) failed("query_BenchRow_Next", &err);
    query_BenchRow_Close(&cursor);
    return got;
}

static unsigned long gen_read_stored(unsigned long n) { (void)n; return gen_read(0); }
static unsigned long gen_read_streamed(unsigned long n) { (void)n; return gen_read(1); }

/* --- operations and contenders ------------------------------------------- */

typedef struct {
    /* Serves as label and as key: pairs refers to contenders by this exact text. The prefix
       "generated " or "hand: " is cut off by length in summary and so has to be kept. */
    const char *name;
    /* Works on n rows and returns how many it really handled, which both the rate and the
       completeness check use. */
    unsigned long (*run)(unsigned long n);
    int generated;
    int autocommit_rows;  /* runs autocommit_n rows instead of rows_n */
    /* One rate per round; main limits RUNS to 64 because of this size, and median has a buffer of
       the same length. */
    double rates[64];
    /* Set in the first round and compared in the later ones, then compared between contenders. */
    unsigned long long check;
} Contender;

/* How an operation starts and is checked */
enum { FRESH, CHANGES, LOOKUPS, READS };

typedef struct {
    /* The two insert operations differ in whether a run is one transaction. Without it each
       statement commits by itself, so the one-row contenders pay for a commit per row. */
    const char *name;
    int start;          /* what the contenders work on */
    int transaction;    /* each run inside one transaction */
    /* Must be 0 for inserts, where the keys may differ between contenders, and 1 for updates,
       where a row changed under the wrong key has to be noticed. */
    int with_keys;      /* the table checksum with the keys */
    int reads;          /* checked by the rows read */
    Contender contenders[MAX_CONTENDERS];
    /* the generated contender against the hand-written ones of the same work */
    const char *pairs[4][4];
} Operation;

static Operation operations[] = {
    {"insert, one transaction", FRESH, 1, 0, 0,
     {{"generated insert_BenchRow, no session", gen_insert_none, 1, 0, {0}, 0},
      {"generated insert_BenchRow, session", gen_insert_session, 1, 0, {0}, 0},
      {"generated insert_BenchRow_Many", gen_insert_many, 1, 0, {0}, 0},
      {"hand: one prepared statement, executed again", hand_insert_reused, 0, 0, {0}, 0},
      {"hand: array binding, 1,000 rows an execution", hand_insert_arrays, 0, 0, {0}, 0},
      {"hand: array binding and RETURNING, the keys", hand_insert_arrays_keys, 0, 0, {0}, 0},
      {"hand: LOAD DATA LOCAL INFILE", hand_load_data, 0, 0, {0}, 0},
      {NULL, NULL, 0, 0, {0}, 0}},
     {{"generated insert_BenchRow, session", "hand: one prepared statement, executed again", NULL, NULL},
      {"generated insert_BenchRow_Many", "hand: array binding and RETURNING, the keys", NULL, NULL},
      {"generated insert_BenchRow_Many", "hand: array binding, 1,000 rows an execution", "hand: LOAD DATA LOCAL INFILE",
       NULL}}},
    {"insert, autocommit", FRESH, 0, 0, 0,
     {{"generated insert_BenchRow, no session", gen_insert_none, 1, 1, {0}, 0},
      {"generated insert_BenchRow, session", gen_insert_session, 1, 1, {0}, 0},
      {"generated insert_BenchRow_Many", gen_insert_many, 1, 0, {0}, 0},
      {"hand: one prepared statement, executed again", hand_insert_reused, 0, 1, {0}, 0},
      {"hand: array binding, 1,000 rows an execution", hand_insert_arrays, 0, 0, {0}, 0},
      {"hand: array binding and RETURNING, the keys", hand_insert_arrays_keys, 0, 0, {0}, 0},
      {NULL, NULL, 0, 0, {0}, 0}},
     {{"generated insert_BenchRow, session", "hand: one prepared statement, executed again", NULL, NULL},
      {"generated insert_BenchRow_Many", "hand: array binding and RETURNING, the keys", NULL, NULL},
      {"generated insert_BenchRow_Many", "hand: array binding, 1,000 rows an execution", NULL, NULL}}},
    {"select by key", LOOKUPS, 0, 0, 1,
     {{"generated select_BenchRow_ByKey, no session", gen_select_none, 1, 0, {0}, 0},
      {"generated select_BenchRow_ByKey, session", gen_select_session, 1, 0, {0}, 0},
      {"generated select_BenchRow_ByKeys", gen_select_keys, 1, 0, {0}, 0},
      {"hand: one prepared statement, executed again", hand_select_reused, 0, 0, {0}, 0},
      {"hand: one prepared IN list of 1,000 keys", hand_select_in, 0, 0, {0}, 0},
      {NULL, NULL, 0, 0, {0}, 0}},
     {{"generated select_BenchRow_ByKey, session", "hand: one prepared statement, executed again", NULL, NULL},
      {"generated select_BenchRow_ByKeys", "hand: one prepared IN list of 1,000 keys", NULL, NULL}}},
    {"update by key, one transaction", CHANGES, 1, 1, 0,
     {{"generated update_BenchRow_ByKey, no session", gen_update_none, 1, 0, {0}, 0},
      {"generated update_BenchRow_ByKey, session", gen_update_session, 1, 0, {0}, 0},
      {"generated update_BenchRow_ByKeys", gen_update_keys, 1, 0, {0}, 0},
      {"hand: one prepared statement, executed again", hand_update_reused, 0, 0, {0}, 0},
      {"hand: array binding, 1,000 rows an execution", hand_update_arrays, 0, 0, {0}, 0},
      {NULL, NULL, 0, 0, {0}, 0}},
     {{"generated update_BenchRow_ByKey, session", "hand: one prepared statement, executed again", NULL, NULL},
      {"generated update_BenchRow_ByKeys", "hand: array binding, 1,000 rows an execution", NULL, NULL}}},
    {"read every row", READS, 0, 0, 1,
     {{"generated query_BenchRow_Stream", gen_read_streamed, 1, 0, {0}, 0},
      {"generated query_BenchRow (stored)", gen_read_stored, 1, 0, {0}, 0},
      {"hand: binary protocol, unbuffered", hand_read_unbuffered, 0, 0, {0}, 0},
      {"hand: binary protocol, stored", hand_read_stored, 0, 0, {0}, 0},
      {"hand: server-side cursor, 1,000 rows a fetch", hand_read_cursor, 0, 0, {0}, 0},
      {NULL, NULL, 0, 0, {0}, 0}},
     {{"generated query_BenchRow_Stream", "hand: binary protocol, unbuffered", NULL, NULL},
      {"generated query_BenchRow (stored)", "hand: binary protocol, stored", NULL, NULL}}},
};

#define OPERATIONS (sizeof(operations) / sizeof(operations[0]))

/* Rebuilds bench_seed with keys 1 to n from MariaDB's sequence tables, so that n rows need no data
   from the client. The values follow the table's column order, and LIKE makes bench_seed fit a
   plain INSERT ... SELECT * into bench_row. */
static void fill_seed(unsigned long n)
{
    char text[1024];
    sql("DROP TABLE IF EXISTS bench_seed");
    sql("CREATE TABLE bench_seed LIKE bench_row");
    snprintf(text, sizeof(text),
             "INSERT INTO bench_seed SELECT seq, seq %% 1000, seq %% 5, seq / 100, seq * 0.5, seq %% 97,"
             " CONCAT('name ', seq), LPAD(seq, 8, '0'), IF(seq %% 3 = 0, NULL, CONCAT('note ', seq)),"
             " '2024-01-01' + INTERVAL seq SECOND, '2024-01-01' + INTERVAL (seq %% 3650) DAY, seq %% 65536"
             " FROM seq_1_to_%lu",
             n);
    sql(text);
}

/* The start of a run: the table and the records as the operation wants them */
static void start_run(const Operation *op, unsigned long n)
{
    unsigned long i;
    /* Everything in this function happens before the clock starts, so the cost of refilling is not
       part of any rate. */
    read_sum = 0;
    switch (op->start) {
    case FRESH:
        sql("TRUNCATE TABLE bench_row");
        /* Contenders may write keys into their records, so each run gets a new copy in which the
           keys are unset. */
        memcpy(work, fresh, sizeof(ST_BenchRow) * n);
        break;
    case CHANGES:
        sql("TRUNCATE TABLE bench_row");
        /* The old values have to be back before each run. Updating rows that already hold the new
           values would change nothing and would look faster than it is. */
        sql("INSERT INTO bench_row SELECT * FROM bench_seed");
        memcpy(work, changes, sizeof(ST_BenchRow) * n);
        break;
    case LOOKUPS:
        for (i = 0; i < n; ++i) {
            memset(&work[i], 0, sizeof(work[i]));
            /* Only the key is given and the other fields are zero, so nothing left from an earlier
               contender can pass for a row that was read. */
            work[i].Id = lookups[i].Id;
        }
        break;
    default:
        break;
    }
}

static int by_rate(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    /* Compares instead of subtracting, because a difference converted to int would turn rates less
       than 1 apart into equal ones. */
    return x < y ? -1 : x > y;
}

static double median(const Contender *c, int runs)
{
    double sorted[64];
    /* Sorts a copy, so that rates stays in the order of the rounds. For 5 runs the result is
       sorted[2], for 4 runs the mean of sorted[1] and sorted[2]. */
    memcpy(sorted, c->rates, sizeof(double) * (size_t)runs);
    qsort(sorted, (size_t)runs, sizeof(double), by_rate);
    return runs % 2 ? sorted[runs / 2] : (sorted[runs / 2 - 1] + sorted[runs / 2]) / 2;
}

/* Looks a contender up by its exact name. A misspelt entry in pairs ends the program in summary,
   after the measurements, so check the names when changing the table. */
static const Contender *contender(const Operation *op, const char *name)
{
    int k;
    for (k = 0; k < MAX_CONTENDERS && op->contenders[k].name != NULL; ++k)
        if (strcmp(op->contenders[k].name, name) == 0) return &op->contenders[k];
    die("no contender", name);
    return NULL;
}

static void run_operation(Operation *op, int runs)
{
    int count = 0, round, k;
    while (count < MAX_CONTENDERS && op->contenders[count].name != NULL) ++count;
    for (round = 0; round < runs; ++round) {
        for (k = 0; k < count; ++k) {
            /* Moves the starting point on by one each round, so that no contender always follows
               the same warm-up: with 7 contenders, round 2 runs 2, 3, 4, 5, 6, 0, 1. */
            Contender *c = &op->contenders[(k + round) % count];
            unsigned long n = c->autocommit_rows ? autocommit_n : rows_n, got;
            unsigned long long check;
            double took;
            start_run(op, n);
            /* The transaction is opened before the clock starts but committed while it runs, since
               making the rows durable belongs to the cost of writing them. */
            if (op->transaction) sql("START TRANSACTION");
            took = now();
            got = c->run(n);
            if (op->transaction) sql("COMMIT");
            took = now() - took;
            /* For reads the count is left to the check value below, which includes it. */
            if (got != n && !op->reads) die(c->name, "not every row went in");
            /* The check is computed after the time has been taken. For reads it combines the hash
               sum with the count, for writes it asks the server for the table's contents. */
            check = op->reads ? read_sum * 31 + got : table_sum(op->with_keys);
            if (round == 0)
                c->check = check;
            else if (c->check != check)
                die(c->name, "another checksum than in its first run");
            c->rates[round] = (double)got / took;
        }
    }
    /* The same rows, the same checksum, whoever wrote or read them */
    for (k = 1; k < count; ++k) {
        /* Each contender is compared with all those before it and not just its neighbour, because
           only those with the same number of rows can agree. In the autocommit operation the
           one-row and the batch contenders form two such groups. */
        const Contender *c = &op->contenders[k];
        int j;
        for (j = 0; j < k; ++j)
            if (op->contenders[j].autocommit_rows == c->autocommit_rows && op->contenders[j].check != c->check) {
                fprintf(stderr, "runtime: %s: %s and %s disagree (%llx, %llx)\n", op->name, op->contenders[j].name,
                        c->name, op->contenders[j].check, c->check);
                exit(1);
            }
    }
    printf("\n%s (%lu rows%s):\n", op->name, rows_n, op->transaction ? ", one transaction a run" : "");
    for (k = 0; k < count; ++k) {
        const Contender *c = &op->contenders[k];
        printf("  %-48s %12.0f rows/s   checksum %016llx%s\n", c->name, median(c, runs), c->check,
               c->autocommit_rows ? "  (autocommit rows)" : "");
    }
}

/* Prints one Markdown row per entry of pairs, whose first name is the generated contender and
   whose others are hand-written ones doing the same work. The fastest of these by median is the
   one shown. */
static void summary(int runs)
{
    size_t o;
    printf("\n| operation | generated | rows/s | best hand-written | rows/s | ratio |\n|---|---|---|---|---|---|\n");
    for (o = 0; o < OPERATIONS; ++o) {
        const Operation *op = &operations[o];
        int p;
        for (p = 0; p < 4 && op->pairs[p][0] != NULL; ++p) {
            const Contender *gen = contender(op, op->pairs[p][0]);
            const Contender *best = NULL;
            double best_rate = 0, rate = median(gen, runs);
            int h;
            for (h = 1; h < 4 && op->pairs[p][h] != NULL; ++h) {
                const Contender *hand = contender(op, op->pairs[p][h]);
                if (median(hand, runs) > best_rate) {
                    best = hand;
                    best_rate = median(hand, runs);
                }
            }
            /* Cuts off the 10 characters of "generated " and the 6 of "hand: ". The ratio is
               hand-written over generated, so 300,000 against 200,000 rows a second gives 1.50,
               and a value below 1 means that the generated code was faster. */
            printf("| %s | %s | %.0f | %s | %.0f | %.2f |\n", op->name, gen->name + 10, rate, best->name + 6, best_rate,
                   best_rate / rate);
        }
    }
}

/* --- peak memory of a read ----------------------------------------------- */

static MYSQL *connect_to(const char *socket_path)
{
    MYSQL *m = mysql_init(NULL);
    unsigned int local = 1;
    /* Has to be set before connecting, because the client announces this ability during the
       handshake. hand_load_data depends on it. */
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &local);
    if (!mysql_real_connect(m, NULL, "corvenda", "corvenda-test", "corvenda_test", 0, socket_path, 0))
        die("connect", mysql_error(m));
    return m;
}

/* The peak resident memory of a child that reads with `how`, in KiB */
static long child_peak(const char *socket_path, int how, unsigned long *rows)
{
    int fds[2], status;
    pid_t pid;
    long answer[2];
    /* Peak memory only ever grows within a process, so each reader gets a fresh one and sends its
       figures back through this pipe. */
    if (pipe(fds) != 0) die("pipe", "failed");
    pid = fork();
    if (pid == 0) {
        struct rusage usage;
        unsigned long got = 0;
        close(fds[0]);
        /* The child needs its own connection. Using the inherited one would mix its traffic with
           the parent's on the same socket. */
        db = connect_to(socket_path);
        db_session_init(&session, 0);
        sql("SELECT 1");
        /* Takes the result of SELECT 1 off the connection, so that the reader can send its query.
           Every child does this, which makes how = 0 a baseline for the others. */
        mysql_free_result(mysql_store_result(db));
        switch (how) {
        case 1: got = gen_read(1); break;
        case 2: got = gen_read(0); break;
        case 3: got = hand_read(0); break;
        default: break;
        }
        getrusage(RUSAGE_SELF, &usage);
        answer[0] = (long)got;
        answer[1] = usage.ru_maxrss;
        if (write(fds[1], answer, sizeof(answer)) != (ssize_t)sizeof(answer)) _exit(1);
        /* _exit leaves without running exit handlers or flushing stdio buffers copied from the
           parent. */
        _exit(0);
    }
    /* Without closing its copy of the write end the parent would wait forever for a child that
       died before answering; this way read returns 0 and the failure is reported. */
    close(fds[1]);
    if (read(fds[0], answer, sizeof(answer)) != (ssize_t)sizeof(answer)) die("child", "no answer");
    close(fds[0]);
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) die("child", "failed");
    *rows = (unsigned long)answer[0];
    return answer[1];
}

static void peak_memory(const char *socket_path, unsigned long n)
{
    static const char *readers[] = {"connect and read one row", "generated query_BenchRow_Stream",
                                    "generated query_BenchRow (stored)", "hand: binary protocol, unbuffered"};
    long base;
    unsigned long rows;
    int how;
    fill_seed(n);
    /* The readers have the name bench_row built in, so the large table takes that name for the
       duration and the real one is set aside. fill_seed must come first, because it copies the
       structure of bench_row. */
    sql("RENAME TABLE bench_row TO bench_kept, bench_seed TO bench_row");
    base = child_peak(socket_path, 0, &rows);
    printf("peak resident memory reading %lu rows (a page: PAGE_SIZE %d records of %lu bytes, %lu KiB):\n", n,
           PAGE_SIZE, (unsigned long)sizeof(ST_BenchRow), (unsigned long)(PAGE_SIZE * sizeof(ST_BenchRow) / 1024));
    printf("  %-40s %8ld KiB\n", readers[0], base);
    for (how = 1; how < 4; ++how) {
        long peak = child_peak(socket_path, how, &rows);
        /* A reader that stopped early would show a small peak, so the figure counts only when all
           n rows were read. */
        if (rows != n) die(readers[how], "another number of rows");
        printf("  %-40s %8ld KiB, %+ld KiB over it\n", readers[how], peak, peak - base);
    }
    sql("DROP TABLE bench_row");
    sql("RENAME TABLE bench_kept TO bench_row");
}

/* --- the plug-in's query -------------------------------------------------- */

unsigned long plain_read_all(MYSQL *db, unsigned long *pages);

/* Times one pass and not several, as the query is run again for each page. The tables are swapped
   as in peak_memory. */
static void plain_query(unsigned long n)
{
    unsigned long pages, got;
    double took;
    fill_seed(n);
    sql("RENAME TABLE bench_row TO bench_kept, bench_seed TO bench_row");
    took = now();
    got = plain_read_all(db, &pages);
    took = now() - took;
    /* The original table is put back before the row count is checked, so a wrong count does not
       leave the tables renamed. */
    sql("DROP TABLE bench_row");
    sql("RENAME TABLE bench_kept TO bench_row");
    if (got != n) die("the plug-in's query_BenchRow", "another number of rows");
    printf("the plug-in's query_BenchRow, %lu rows in %lu pages: %.1f s, %.0f rows/s\n", n, pages, took,
           (double)n / took);
}

int main(int argc, char **argv)
{
    unsigned long i;
    int runs;
    size_t o;
    /* Line buffering shows each result as soon as it is complete, even through a pipe, and leaves
       no finished line in the buffer to be copied into a forked child. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    /* All forms have three arguments, so the word in the second place decides. A ROWS number never
       equals "rss" or "plain". */
    if (argc == 4 && (strcmp(argv[2], "rss") == 0 || strcmp(argv[2], "plain") == 0)) {
        db = connect_to(argv[1]);
        if (argv[2][0] == 'r')
            peak_memory(argv[1], strtoul(argv[3], NULL, 10));
        else
            plain_query(strtoul(argv[3], NULL, 10));
        mysql_close(db);
        return 0;
    }
    if (argc != 4) {
        fprintf(stderr, "usage: %s SOCKET ROWS RUNS | %s SOCKET rss ROWS | %s SOCKET plain ROWS\n", argv[0], argv[0],
                argv[0]);
        return 2;
    }
    rows_n = strtoul(argv[2], NULL, 10);
    runs = atoi(argv[3]);
    /* Whole batches are needed by hand_select_in, and 64 is the room in Contender.rates. The
       minimum of 1,000 rows also gives the autocommit contenders at least 100. */
    if (rows_n < HAND_BATCH || rows_n % HAND_BATCH != 0 || runs < 1 || runs > 64) die("arguments", "ROWS a multiple of 1000, RUNS 1 to 64");
    autocommit_n = rows_n / 10;
    db = connect_to(argv[1]);
    db_session_init(&session, 0);
    fresh = (ST_BenchRow *)calloc(rows_n, sizeof(ST_BenchRow));
    work = (ST_BenchRow *)calloc(rows_n, sizeof(ST_BenchRow));
    changes = (ST_BenchRow *)calloc(rows_n, sizeof(ST_BenchRow));
    lookups = (ST_BenchRow *)calloc(rows_n, sizeof(ST_BenchRow));
    if (fresh == NULL || work == NULL || changes == NULL || lookups == NULL) die("memory", "calloc failed");
    for (i = 0; i < rows_n; ++i) {
        /* Records count from 1 like the keys of fill_seed, so changes[i] carries key i + 1 and
           meets an existing row. */
        make_row(&fresh[i], i + 1);
        make_change(&changes[i], i + 1);
        /* Steps through the keys in strides so that neighbouring lookups are far apart: with 1,000
           rows the first keys are 1, 920 and 839. */
        lookups[i].Id = (unsigned long long)((i * 7919ULL) % rows_n + 1);  /* 7919 is prime: every key once */
    }
    fill_seed(rows_n);
    printf("server %s, client %s; %lu rows, autocommit one-row inserts %lu rows; medians of %d rounds\n",
           mysql_get_server_info(db), mysql_get_client_info(), rows_n, autocommit_n, runs);
    for (o = 0; o < OPERATIONS; ++o) {
        Operation *op = &operations[o];
        /* Filled once per operation, since these contenders only read. The writing operations
           prepare the table in start_run before each run. */
        if (op->start == LOOKUPS || op->start == READS) {
            sql("TRUNCATE TABLE bench_row");
            sql("INSERT INTO bench_row SELECT * FROM bench_seed");
        }
        run_operation(op, runs);
    }
    summary(runs);
    db_session_free(&session);
    mysql_close(db);
    return 0;
}
