/* Shared helpers of the server test programs: the connection, plain SQL to
 * look at what the generated functions did, and checks whose messages name
 * the table, the column and both values.
 *
 * Each program is compiled as one unit with the generated file of its table:
 * it defines TABLE (the raw table name, for messages) and includes the
 * generated file (GENERATED_FILE, set on the compiler's command line) before
 * this header.  The socket path is the program's first argument.
 * TEST_DATABASE and TEST_CHARSET, when defined, name another database and
 * another character set for the connection. */
#ifndef CORVENDA_SERVER_CHECK_H
#define CORVENDA_SERVER_CHECK_H

#include <float.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mysql.h>

#ifndef TEST_DATABASE
#define TEST_DATABASE "corvenda_test"
#endif
#ifndef TEST_CHARSET
/* This file and the schema spell non-ASCII names in UTF-8. */
#define TEST_CHARSET "utf8mb4"
#endif

static const char *socket_path;
static const char *step = "start";   /* what the program is doing, for messages */
static int failures;

/* Bytes that no test value holds: unused text bytes and untouched members
 * are filled with them, so that a stale byte shows in a message. */
#define GARBAGE 'Z'
#define fill_garbage(object) memset(&(object), GARBAGE, sizeof(object))

static inline void fatal(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stderr, "FATAL [%s] %s: ", TABLE, step);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    exit(1);
}

static inline void failure(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stderr, "FAIL [%s] %s: ", TABLE, step);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    ++failures;
}

/* `length` bytes of `text` for a message: a long text shows its start and
 * its end. */
static inline const char *shown(const char *text, size_t length)
{
    static char buffers[4][96];
    static int next;
    char *to = buffers[next++ % 4];
    if (length <= 72) {
        memcpy(to, text, length);
        to[length] = '\0';
    } else {
        memcpy(to, text, 40);
        memcpy(to + 40, "...", 3);
        memcpy(to + 43, text + length - 24, 24);
        to[67] = '\0';
    }
    return to;
}

static inline MYSQL *connect_db(unsigned long flags)
{
    MYSQL *db = mysql_init(NULL);
    if (db == NULL) fatal("mysql_init failed");
    if (mysql_options(db, MYSQL_SET_CHARSET_NAME, TEST_CHARSET)) fatal("no character set %s", TEST_CHARSET);
    if (!mysql_real_connect(db, NULL, "corvenda", "corvenda-test", TEST_DATABASE, 0,
                            socket_path, flags))
        fatal("cannot connect through %s: %s", socket_path, mysql_error(db));
    if (mysql_query(db, "SET SESSION group_concat_max_len = 16777216, sql_mode = 'STRICT_ALL_TABLES',"
                        " time_zone = '+00:00'"))
        fatal("session settings: %s", mysql_error(db));
    return db;
}

static inline void run_sql(MYSQL *db, const char *format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (mysql_query(db, text)) fatal("SQL failed: %s\n  %s", mysql_error(db), text);
}

/* The first field of the first row of a query, with its length.  *is_null
 * tells a NULL field; a query without rows is fatal. */
typedef struct {
    char text[4096];
    unsigned long length;
    int is_null;
} Value;

static inline Value sql_value(MYSQL *db, const char *format, ...)
{
    char text[8192];
    Value value;
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (mysql_query(db, text)) fatal("SQL failed: %s\n  %s", mysql_error(db), text);
    MYSQL_RES *res = mysql_store_result(db);
    if (res == NULL) fatal("no result: %s\n  %s", mysql_error(db), text);
    MYSQL_ROW row = mysql_fetch_row(res);
    if (row == NULL) fatal("no row from: %s", text);
    unsigned long *lengths = mysql_fetch_lengths(res);
    memset(&value, 0, sizeof(value));
    value.is_null = row[0] == NULL;
    value.length = row[0] ? lengths[0] : 0;
    if (value.length >= sizeof(value.text)) fatal("value of %lu bytes from: %s", value.length, text);
    if (row[0]) memcpy(value.text, row[0], value.length);
    mysql_free_result(res);
    return value;
}

static inline long long sql_count(MYSQL *db, const char *format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Value v = sql_value(db, "%s", text);
    return v.is_null ? -1 : atoll(v.text);
}

/* A digest of every row of `table` (a quoted name) that matches `where`,
 * NULLs included: equal digests before and after a call show that the call
 * left those rows alone. */
static inline void rows_digest(MYSQL *db, const char *table, const char *where, char digest[33])
{
    Value columns = sql_value(db,
        "SELECT GROUP_CONCAT(CONCAT('QUOTE(`', REPLACE(COLUMN_NAME, '`', '``'), '`)')"
        " ORDER BY ORDINAL_POSITION SEPARATOR ', 0x1F, ')"
        " FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%s'",
        TABLE);
    if (columns.is_null) fatal("no columns known for %s", TABLE);
    Value v = sql_value(db,
        "SELECT MD5(IFNULL(GROUP_CONCAT(CONCAT(%s) ORDER BY CONCAT(%s) SEPARATOR 0x1E), ''))"
        " FROM %s WHERE %s",
        columns.text, columns.text, table, where);
    memcpy(digest, v.text, 32);
    digest[32] = '\0';
}

/* `name` as an SQL identifier: in backticks, each backtick doubled. */
static inline const char *quoted(const char *name, char *to, size_t size)
{
    size_t n = 0;
    to[n++] = '`';
    for (; *name && n + 3 < size; ++name) {
        if (*name == '`') to[n++] = '`';
        to[n++] = *name;
    }
    to[n++] = '`';
    to[n] = '\0';
    return to;
}

/* A column of one row, as plain SQL shows it. */
static inline Value column_value(MYSQL *db, const char *table, const char *column, const char *where)
{
    char name[256];
    return sql_value(db, "SELECT %s FROM %s WHERE %s", quoted(column, name, sizeof(name)), table, where);
}

/* --- Checks of stored rows: column `column` of the row `where` ------------ */

static inline void expect_stored_text(MYSQL *db, const char *table, const char *where, const char *column,
                                      const char *want)
{
    Value v = column_value(db, table, column, where);
    if (v.is_null)
        failure("column %s of the row %s: stored NULL, want \"%s\"", column, where, shown(want, strlen(want)));
    else if (v.length != strlen(want) || memcmp(v.text, want, v.length) != 0)
        failure("column %s of the row %s: stored \"%s\" (%lu bytes), want \"%s\" (%lu bytes)",
                column, where, shown(v.text, v.length), v.length, shown(want, strlen(want)),
                (unsigned long)strlen(want));
}

static inline void expect_stored_signed(MYSQL *db, const char *table, const char *where, const char *column,
                                        long long want)
{
    char text[32];
    snprintf(text, sizeof(text), "%lld", want);
    expect_stored_text(db, table, where, column, text);
}

static inline void expect_stored_unsigned(MYSQL *db, const char *table, const char *where, const char *column,
                                          unsigned long long want)
{
    char text[32];
    snprintf(text, sizeof(text), "%llu", want);
    expect_stored_text(db, table, where, column, text);
}

/* A FLOAT or DOUBLE column holds exactly `want`: the server shows the stored
 * value in full as a DOUBLE. */
static inline void expect_stored_real(MYSQL *db, const char *table, const char *where, const char *column,
                                      double want)
{
    char name[256];
    Value v = sql_value(db, "SELECT CAST(%s AS DOUBLE) FROM %s WHERE %s", quoted(column, name, sizeof(name)),
                        table, where);
    if (v.is_null)
        failure("column %s of the row %s: stored NULL, want %.17g", column, where, want);
    else if (strtod(v.text, NULL) != want)
        failure("column %s of the row %s: stored %s, want %.17g", column, where, v.text, want);
}

/* --- Checks of record members ---------------------------------------------- */

#define expect_member_int(member, want)                                                   \
    do {                                                                                  \
        long long got_ = (long long)(member), want_ = (long long)(want);                  \
        if (got_ != want_) failure("member %s: got %lld, want %lld", #member, got_, want_); \
    } while (0)

#define expect_member_uint(member, want)                                                 \
    do {                                                                                 \
        unsigned long long got_ = (unsigned long long)(member);                          \
        unsigned long long want_ = (unsigned long long)(want);                           \
        if (got_ != want_) failure("member %s: got %llu, want %llu", #member, got_, want_); \
    } while (0)

#define expect_member_real(member, want)                                                         \
    do {                                                                                         \
        double got_ = (double)(member), want_ = (double)(want);                                  \
        if (got_ != want_) failure("member %s: got %.17g, want %.17g", #member, got_, want_);     \
    } while (0)

/* A text member holds `want` and is terminated inside its array. */
#define expect_member_text(member, want) \
    expect_text_(#member, (member), sizeof(member), (want))

static inline void expect_text_(const char *name, const char *member, size_t size, const char *want)
{
    const char *end = memchr(member, '\0', size);
    if (end == NULL) {
        failure("member %s: not terminated within its %lu bytes: \"%s\", want \"%s\"", name,
                (unsigned long)size, shown(member, size), shown(want, strlen(want)));
        return;
    }
    if (strcmp(member, want) != 0)
        failure("member %s: got \"%s\" (%lu bytes), want \"%s\" (%lu bytes)", name,
                shown(member, (size_t)(end - member)), (unsigned long)(end - member), shown(want, strlen(want)),
                (unsigned long)strlen(want));
}

/* The error record of the extended form holds number and SQLSTATE */
#define expect_error(err, want_number, want_sqlstate)                                            \
    do {                                                                                         \
        if ((err).number != (want_number) || strcmp((err).sqlstate, (want_sqlstate)) != 0)       \
            failure("error record %u %s \"%s\", want %u %s", (err).number, (err).sqlstate,       \
                    (err).message, (unsigned)(want_number), (want_sqlstate));                    \
    } while (0)

#define expect_result(call, want)                                                              \
    do {                                                                                       \
        int got_ = (call);                                                                     \
        if (got_ != (want)) failure("%s gave %d, want %s (%d)", #call, got_, #want, (int)(want)); \
    } while (0)

/* --- Whole records, described column by column ---------------------------- */

/* How a record member holds its column. */
typedef enum { SIGNED, UNSIGNED, REAL, TEXT } Kind;

typedef struct {
    const char *column;   /* raw column name */
    Kind kind;
    size_t offset;        /* of the member in the record */
    size_t size;          /* of the member */
} Field;

#define FIELD(record, column, kind, member) \
    { column, kind, offsetof(record, member), sizeof(((record *)0)->member) }
#define FIELD_COUNT(fields) (sizeof(fields) / sizeof((fields)[0]))

static inline long long field_signed(const void *record, const Field *f)
{
    const char *at = (const char *)record + f->offset;
    signed char c; short s; int i; long long l;
    switch (f->size) {
    case 1: memcpy(&c, at, 1); return c;
    case 2: memcpy(&s, at, 2); return s;
    case 4: memcpy(&i, at, 4); return i;
    default: memcpy(&l, at, 8); return l;
    }
}

static inline unsigned long long field_unsigned(const void *record, const Field *f)
{
    const char *at = (const char *)record + f->offset;
    unsigned char c; unsigned short s; unsigned int i; unsigned long long l;
    switch (f->size) {
    case 1: memcpy(&c, at, 1); return c;
    case 2: memcpy(&s, at, 2); return s;
    case 4: memcpy(&i, at, 4); return i;
    default: memcpy(&l, at, 8); return l;
    }
}

static inline double field_real(const void *record, const Field *f)
{
    const char *at = (const char *)record + f->offset;
    float x; double d;
    if (f->size == sizeof(float)) { memcpy(&x, at, sizeof(x)); return x; }
    memcpy(&d, at, sizeof(d));
    return d;
}

static inline const char *field_text(const void *record, const Field *f)
{
    return (const char *)record + f->offset;
}

/* Every column of the row `where` of `table` (a name quoted for SQL) holds
 * exactly the member of `record`. */
static inline void expect_stored_record(MYSQL *db, const char *table, const char *where,
                                        const Field *fields, size_t count, const void *record)
{
    size_t i;
    for (i = 0; i < count; ++i) {
        const Field *f = &fields[i];
        switch (f->kind) {
        case SIGNED: expect_stored_signed(db, table, where, f->column, field_signed(record, f)); break;
        case UNSIGNED: expect_stored_unsigned(db, table, where, f->column, field_unsigned(record, f)); break;
        case REAL: expect_stored_real(db, table, where, f->column, field_real(record, f)); break;
        case TEXT:
            if (!memchr(field_text(record, f), '\0', f->size)) fatal("test record: %s unterminated", f->column);
            expect_stored_text(db, table, where, f->column, field_text(record, f));
            break;
        }
    }
}

/* Every member of `got` equals that of `want`; texts terminated within their
 * arrays.  FLOAT members within a relative `float_tolerance` (0: equal): the
 * text protocol shows a FLOAT with six digits, a DOUBLE in full. */
static inline void expect_record(const void *got, const void *want, const Field *fields, size_t count,
                                 double float_tolerance)
{
    size_t i;
    for (i = 0; i < count; ++i) {
        const Field *f = &fields[i];
        switch (f->kind) {
        case SIGNED:
            if (field_signed(got, f) != field_signed(want, f))
                failure("column %s: member holds %lld, want %lld", f->column, field_signed(got, f),
                        field_signed(want, f));
            break;
        case UNSIGNED:
            if (field_unsigned(got, f) != field_unsigned(want, f))
                failure("column %s: member holds %llu, want %llu", f->column, field_unsigned(got, f),
                        field_unsigned(want, f));
            break;
        case REAL: {
            double g = field_real(got, f), w = field_real(want, f);
            double d = g > w ? g - w : w - g, m = w < 0 ? -w : w;
            double tolerance = f->size == sizeof(float) ? float_tolerance : 0;
            if (tolerance == 0 ? g != w : d > m * tolerance)
                failure("column %s: member holds %.17g, want %.17g", f->column, g, w);
            break;
        }
        case TEXT: {
            const char *g = field_text(got, f), *w = field_text(want, f);
            const char *end = memchr(g, '\0', f->size);
            if (end == NULL)
                failure("column %s: member not terminated within its %lu bytes: \"%s\", want \"%s\"",
                        f->column, (unsigned long)f->size, shown(g, f->size), shown(w, strlen(w)));
            else if (strcmp(g, w) != 0)
                failure("column %s: member holds \"%s\" (%lu bytes), want \"%s\" (%lu bytes)", f->column,
                        shown(g, (size_t)(end - g)), (unsigned long)(end - g), shown(w, strlen(w)),
                        (unsigned long)strlen(w));
            break;
        }
        }
    }
}

/* Every member of `got` is 0 or the empty text (the row's columns are NULL). */
static inline void expect_cleared_record(const void *got, const Field *fields, size_t count)
{
    size_t i;
    for (i = 0; i < count; ++i) {
        const Field *f = &fields[i];
        switch (f->kind) {
        case SIGNED:
            if (field_signed(got, f) != 0)
                failure("column %s is NULL: member holds %lld, want 0", f->column, field_signed(got, f));
            break;
        case UNSIGNED:
            if (field_unsigned(got, f) != 0)
                failure("column %s is NULL: member holds %llu, want 0", f->column, field_unsigned(got, f));
            break;
        case REAL:
            if (field_real(got, f) != 0)
                failure("column %s is NULL: member holds %.17g, want 0", f->column, field_real(got, f));
            break;
        case TEXT:
            if (field_text(got, f)[0] != '\0')
            {
                const char *g = field_text(got, f), *end = memchr(g, '\0', f->size);
                failure("column %s is NULL: member holds \"%s\", want \"\"", f->column,
                        shown(g, end ? (size_t)(end - g) : f->size));
            }
            break;
        }
    }
}

/* The member of `column` still holds the garbage it was filled with. */
static inline void expect_untouched(const void *record, const Field *fields, size_t count, const char *column)
{
    size_t i, j;
    for (i = 0; i < count; ++i) {
        if (strcmp(fields[i].column, column) != 0) continue;
        for (j = 0; j < fields[i].size; ++j)
            if (((const char *)record)[fields[i].offset + j] != GARBAGE) {
                failure("column %s is not in the query: its member was changed", column);
                return;
            }
        return;
    }
    fatal("no column %s", column);
}

/* A text of `length` bytes made of `seed`-dependent printable characters. */
static inline void make_text(char *to, size_t length, int seed)
{
    size_t i;
    for (i = 0; i < length; ++i) to[i] = (char)('a' + (int)((i * 7 + (size_t)seed) % 26));
    to[length] = '\0';
}

/* Copies `text` into a text member whose unused bytes were garbage-filled. */
#define set_text(member, text)                                                           \
    do {                                                                                 \
        memset((member), GARBAGE, sizeof(member));                                       \
        if (strlen(text) >= sizeof(member)) fatal("test text too long for %s", #member); \
        memcpy((member), (text), strlen(text) + 1);                                      \
    } while (0)

static inline int finish(void)
{
    if (failures) {
        fprintf(stderr, "[%s] %d check(s) failed\n", TABLE, failures);
        return 1;
    }
    printf("[%s] all checks passed\n", TABLE);
    return 0;
}

/* A crash inside a generated function (a NULL or overlong field copied
 * unguarded, say) names the step it happened in. */
static void crashed(int signal_number)
{
    fputs("CRASH [" TABLE "] ", stderr);
    fputs(step, stderr);
    fputs(signal_number == SIGSEGV ? ": segmentation fault\n" : ": fatal signal\n", stderr);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

static inline void start(int argc, char **argv)
{
    signal(SIGSEGV, crashed);
    signal(SIGABRT, crashed);
#ifdef SIGBUS
    signal(SIGBUS, crashed);
#endif
    if (argc != 2) {
        fprintf(stderr, "usage: %s SOCKET\n", argv[0]);
        exit(2);
    }
    socket_path = argv[1];
    setvbuf(stdout, NULL, _IONBF, 0);
    if (mysql_library_init(0, NULL, NULL)) fatal("mysql_library_init failed");
}

#endif
