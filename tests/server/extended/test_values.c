/* The values the extended form keeps whole, on the server: the files of the
 * tables of values.sql linked into this one program.  Every type beyond
 * the plug-in's codes at its extremes (empty, one byte, 0x00 bytes, full
 * length: a TEXT of 65,535 bytes of 4-byte characters, a MEDIUMTEXT and a
 * LONGBLOB of 16 MiB), NULL; keys of bytes (BINARY, VARBINARY, a BLOB
 * prefix) through every function; a read-modify-write that leaves a long
 * text and a blob byte for byte; who owns what (run under ASan and
 * LeakSanitizer, this shows no leak, no double free and no free of a
 * caller's pointer); a value longer than its member failing with 01004;
 * members that cannot be sent failing with HY090; pages of long texts,
 * through the cursor on the server and streamed; a read that fails while it
 * takes a value.  Every call with a session. */
#define _POSIX_C_SOURCE 200809L
#define _GNU_SOURCE /* RTLD_NEXT */
#define TABLE "values"

#include <dlfcn.h>

#include "val_all.h"
#include "val_cut.h"
#include "val_page.h"
#include "val_prefix.h"
#include "val_vkey.h"

#include "check.h"

/* The session of every call (set by main): the statements of values held
 * whole prepared once, a query's statement taken and given back */
static DbSession *session;

/* The client library's mysql_stmt_fetch_column, failing while
 * fetch_column_fails is set: this program's definition takes the generated
 * code's calls, and hands them on to the library's. */
static int fetch_column_fails;

int STDCALL mysql_stmt_fetch_column(MYSQL_STMT *stmt, MYSQL_BIND *bind, unsigned int column, unsigned long offset)
{
    typedef int(STDCALL * FetchColumn)(MYSQL_STMT *, MYSQL_BIND *, unsigned int, unsigned long);
    static FetchColumn library;
    void *found;

    if (fetch_column_fails) return 1;
    if (library == NULL) {
        found = dlsym(RTLD_NEXT, "mysql_stmt_fetch_column");
        if (found == NULL) failure("no mysql_stmt_fetch_column in the client library");
        memcpy(&library, &found, sizeof(found));
    }
    return library(stmt, bind, column, offset);
}

/* --- Bytes ---------------------------------------------------------------- */

/* `length` bytes, all 256 values in turn from `seed` on */
static unsigned char *make_bytes(size_t length, int seed)
{
    unsigned char *bytes = malloc(length + 1);
    size_t i;
    if (bytes == NULL) fatal("out of memory");
    for (i = 0; i < length; ++i) bytes[i] = (unsigned char)(i * 31 + (size_t)seed);
    return bytes;
}

/* `length` bytes of UTF-8: `length / 4` characters of 4 bytes (U+1F600 on),
 * the rest ASCII */
static char *make_wide_text(size_t length)
{
    char *text = malloc(length + 1);
    size_t i = 0, n = 0;
    if (text == NULL) fatal("out of memory");
    for (; i + 4 <= length; i += 4, ++n) {
        unsigned code = 0x1F600 + (unsigned)(n % 64);
        text[i] = (char)(0xF0 | (code >> 18));
        text[i + 1] = (char)(0x80 | ((code >> 12) & 0x3F));
        text[i + 2] = (char)(0x80 | ((code >> 6) & 0x3F));
        text[i + 3] = (char)(0x80 | (code & 0x3F));
    }
    for (; i < length; ++i) text[i] = (char)('a' + i % 26);
    text[length] = '\0';
    return text;
}

static char *make_ascii(size_t length)
{
    char *text = malloc(length + 1);
    if (text == NULL) fatal("out of memory");
    make_text(text, length, 3);
    return text;
}

/* `bytes` as hexadecimal digits, for SQL: UNHEX('...') */
static char *hex(const void *bytes, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    char *text = malloc(2 * length + 1);
    size_t i;
    if (text == NULL) fatal("out of memory");
    for (i = 0; i < length; ++i) {
        text[2 * i] = digits[((const unsigned char *)bytes)[i] >> 4];
        text[2 * i + 1] = digits[((const unsigned char *)bytes)[i] & 15];
    }
    text[2 * length] = '\0';
    return text;
}

/* The first field of the first row of `sql`, as the text protocol hands it
 * over: its bytes (malloc, a 0 byte after them) and their number; NULL for
 * NULL. */
static char *stored(MYSQL *db, const char *sql, unsigned long *length)
{
    MYSQL_RES *res;
    MYSQL_ROW row;
    char *copy = NULL;
    if (mysql_query(db, sql)) fatal("SQL failed: %s\n  %.200s", mysql_error(db), sql);
    res = mysql_store_result(db);
    if (res == NULL || (row = mysql_fetch_row(res)) == NULL) fatal("no row from %.200s", sql);
    *length = 0;
    if (row[0] != NULL) {
        *length = mysql_fetch_lengths(res)[0];
        copy = malloc(*length + 1);
        if (copy == NULL) fatal("out of memory");
        memcpy(copy, row[0], *length);
        copy[*length] = '\0';
    }
    mysql_free_result(res);
    return copy;
}

static void expect_bytes(const char *what, const void *got, unsigned long got_length, const void *want,
                         unsigned long want_length)
{
    unsigned long i;
    if (got_length != want_length) {
        failure("%s: %lu bytes, want %lu", what, got_length, want_length);
        return;
    }
    if (want_length != 0 && got == NULL) {
        failure("%s: NULL, want %lu bytes", what, want_length);
        return;
    }
    for (i = 0; i < want_length; ++i)
        if (((const unsigned char *)got)[i] != ((const unsigned char *)want)[i]) {
            failure("%s: byte %lu is 0x%02X, want 0x%02X", what, i, ((const unsigned char *)got)[i],
                    ((const unsigned char *)want)[i]);
            return;
        }
}

/* A value held whole as read: its bytes, and the 0 byte after them */
static void expect_whole(const char *what, const void *got, unsigned long got_length, const void *want,
                         unsigned long want_length)
{
    expect_bytes(what, got, got_length, want, want_length);
    if (got != NULL && ((const char *)got)[got_length] != '\0') failure("%s: no 0 byte after the value", what);
}

/* Column `column` of the row of val_all with the key `id`, as stored */
static void expect_stored_bytes(MYSQL *db, const unsigned char *id, const char *column, const void *want,
                                unsigned long want_length, int want_null)
{
    char sql[512], *id_hex = hex(id, 16), *got;
    unsigned long length;
    snprintf(sql, sizeof(sql), "SELECT %s FROM val_all WHERE id = UNHEX('%s')", column, id_hex);
    free(id_hex);
    got = stored(db, sql, &length);
    if (want_null) {
        if (got != NULL) failure("column %s: stored %lu bytes, want NULL", column, length);
    } else if (got == NULL) {
        failure("column %s: stored NULL, want %lu bytes", column, want_length);
    } else {
        expect_bytes(column, got, length, want, want_length);
    }
    free(got);
}

/* --- val_all: every type at its extremes ---------------------------------- */

/* What one row of val_all holds: the values sent, and how they come back
 * (a BINARY padded with 0x00 bytes). */
typedef struct {
    const char *name;
    unsigned char id[16];
    char *title;
    char *notes, *body, *doc, *essay;
    unsigned char *tiny, *data;
    unsigned long notes_length, body_length, doc_length, essay_length, tiny_length, data_length;
    unsigned char code[4], tag[10], bchar[3], bvar[6];
    unsigned long code_length, tag_length, bchar_length, bvar_length;
    unsigned long long flags, wide;
    short made;
    const char *addr4, *addr6, *uid;
    int null;  /* every nullable column NULL */
} Row;

static void free_row(Row *r)
{
    free(r->title);
    free(r->notes);
    free(r->body);
    free(r->doc);
    free(r->essay);
    free(r->tiny);
    free(r->data);
}

static void set_id(unsigned char *id, int n)
{
    memset(id, 0, 16);
    id[3] = (unsigned char)n;  /* 0x00 bytes before and after */
}

static Row row_of(int kind)
{
    static const char *names[] = {"empty", "one byte", "0x00 bytes", "full length", "NULL"};
    Row r;
    memset(&r, 0, sizeof(r));
    r.name = names[kind];
    set_id(r.id, kind + 1);
    switch (kind) {
    case 0: /* empty: every value of no byte */
        r.title = make_ascii(0);
        r.notes = make_ascii(0);
        r.body = make_ascii(0);
        r.doc = make_ascii(2);
        memcpy(r.doc, "[]", 2);
        r.doc_length = 2;
        r.essay = make_ascii(0);
        r.tiny = make_bytes(0, 0);
        r.data = make_bytes(0, 0);
        r.flags = 0;
        r.wide = 0;
        r.made = 1901;
        r.addr4 = "0.0.0.0";
        r.addr6 = "::";
        r.uid = "00000000-0000-0000-0000-000000000000";
        break;
    case 1: /* one byte each */
        r.title = make_ascii(1);
        r.notes = make_ascii(1), r.notes_length = 1;
        r.body = make_ascii(1), r.body_length = 1;
        r.doc = make_ascii(1), r.doc[0] = '1', r.doc_length = 1;
        r.essay = make_ascii(1), r.essay_length = 1;
        r.tiny = make_bytes(1, 7), r.tiny_length = 1;
        r.data = make_bytes(1, 9), r.data_length = 1;
        r.code[0] = 'x', r.code_length = 1;
        r.tag[0] = 0xFF, r.tag_length = 1;
        r.bchar[0] = 'y', r.bchar_length = 1;
        r.bvar[0] = 'z', r.bvar_length = 1;
        r.flags = 1;
        r.wide = 1;
        r.made = 2000;
        r.addr4 = "1.2.3.4";
        r.addr6 = "::1";
        r.uid = "123e4567-e89b-12d3-a456-426655440000";
        break;
    case 2: /* 0x00 bytes among the others, and first and last */
        r.title = make_ascii(3);
        r.notes = make_ascii(5), r.notes_length = 5, r.notes[2] = '\0';
        r.body = make_ascii(4), r.body_length = 4, r.body[0] = '\0', r.body[3] = '\0';
        r.doc = make_ascii(9), memcpy(r.doc, "\"a\\u0000\"", 9), r.doc_length = 9;
        r.essay = make_ascii(3), r.essay_length = 3, r.essay[1] = '\0';
        r.tiny = make_bytes(3, 0), r.tiny_length = 3, memset(r.tiny, 0, 3);
        r.data = make_bytes(512, 0), r.data_length = 512;
        memcpy(r.code, "\0a\0\0", 4), r.code_length = 4;
        memcpy(r.tag, "\0\0b\0", 4), r.tag_length = 4;
        memcpy(r.bchar, "\0\0", 2), r.bchar_length = 2;
        memcpy(r.bvar, "\0c\0", 3), r.bvar_length = 3;
        r.flags = 0x800;
        r.wide = 0x8000000000000001ULL;
        r.made = 2155;
        r.addr4 = "10.0.0.255";
        r.addr6 = "2001:db8::ff00:42:8329";
        r.uid = "00000000-0000-0000-0000-000000000001";
        break;
    case 3: /* every value at the full length of its column */
        r.title = make_wide_text(80);
        r.notes = make_wide_text(65535), r.notes_length = 65535;
        r.body = make_ascii(16777215), r.body_length = 16777215;
        r.doc_length = 1 << 20;
        r.doc = make_ascii(r.doc_length);
        r.doc[0] = '"', r.doc[r.doc_length - 1] = '"';
        r.essay = make_wide_text(8000), r.essay_length = 8000;
        r.tiny = make_bytes(255, 1), r.tiny_length = 255;
        r.data = make_bytes(16777216, 5), r.data_length = 16777216;
        memcpy(r.code, "\xFF\0\xFF\0", 4), r.code_length = 4;
        memcpy(r.tag, "0123456789", 10), r.tag_length = 10;
        memcpy(r.bchar, "\xFE\xFE\xFE", 3), r.bchar_length = 3;
        memcpy(r.bvar, "\x01\x02\x03\x04\x05\x06", 6), r.bvar_length = 6;
        r.flags = 0xFFF;
        r.wide = 0xFFFFFFFFFFFFFFFFULL;
        r.made = 2155;
        r.addr4 = "255.255.255.255";
        r.addr6 = "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe";
        r.uid = "ffffffff-ffff-ffff-ffff-fffffffffffe";
        break;
    default: /* NULL */
        r.title = make_ascii(4);
        r.null = 1;
        break;
    }
    return r;
}

static void record_of(const Row *r, ST_ValAll *v)
{
    memset(v, GARBAGE, sizeof(*v));
    v->held = NULL;
    memcpy(v->Id, r->id, 16);
    v->IdLength = 16;
    set_text(v->Title, r->title);
    v->Notes = r->notes, v->NotesLength = r->notes_length;
    v->Body = r->body, v->BodyLength = r->body_length;
    v->Doc = r->doc, v->DocLength = r->doc_length;
    v->Essay = r->essay, v->EssayLength = r->essay_length;
    v->Tiny = r->tiny, v->TinyLength = r->tiny_length;
    v->Data = r->data, v->DataLength = r->data_length;
    memcpy(v->Code, r->code, 4), v->CodeLength = r->code_length;
    memcpy(v->Tag, r->tag, 10), v->TagLength = r->tag_length;
    memcpy(v->Bchar, r->bchar, 3), v->BcharLength = r->bchar_length;
    memcpy(v->Bvar, r->bvar, 6), v->BvarLength = r->bvar_length;
    v->Flags = r->flags;
    v->Wide = r->wide;
    v->Made = r->made;
    if (!r->null) {
        set_text(v->Addr4, r->addr4);
        set_text(v->Addr6, r->addr6);
        set_text(v->Uid, r->uid);
    }
    v->NotesIsNull = v->BodyIsNull = v->DocIsNull = v->TinyIsNull = v->DataIsNull = v->CodeIsNull = v->TagIsNull =
        v->BcharIsNull = v->BvarIsNull = v->FlagsIsNull = v->WideIsNull = v->MadeIsNull = v->Addr4IsNull =
            v->Addr6IsNull = v->UidIsNull = v->EssayIsNull = (char)r->null;
}

/* The value as it comes back: a BINARY padded with 0x00 bytes */
static unsigned long padded(unsigned char *to, const unsigned char *from, unsigned long length, unsigned long size)
{
    memset(to, 0, size);
    memcpy(to, from, length);
    return size;
}

static void expect_stored_row(MYSQL *db, const Row *r)
{
    unsigned char pad[4];
    char number[32];
    int n = r->null;
    expect_stored_bytes(db, r->id, "title", r->title, (unsigned long)strlen(r->title), 0);
    expect_stored_bytes(db, r->id, "notes", r->notes, r->notes_length, n);
    expect_stored_bytes(db, r->id, "body", r->body, r->body_length, n);
    expect_stored_bytes(db, r->id, "doc", r->doc, r->doc_length, n);
    expect_stored_bytes(db, r->id, "essay", r->essay, r->essay_length, n);
    expect_stored_bytes(db, r->id, "tiny", r->tiny, r->tiny_length, n);
    expect_stored_bytes(db, r->id, "data", r->data, r->data_length, n);
    expect_stored_bytes(db, r->id, "code", pad, padded(pad, r->code, r->code_length, 4), n);
    expect_stored_bytes(db, r->id, "tag", r->tag, r->tag_length, n);
    expect_stored_bytes(db, r->id, "bchar", pad, padded(pad, r->bchar, r->bchar_length, 3), n);
    expect_stored_bytes(db, r->id, "bvar", r->bvar, r->bvar_length, n);
    snprintf(number, sizeof(number), "%llu", r->flags);
    expect_stored_bytes(db, r->id, "flags + 0", number, (unsigned long)strlen(number), n);
    snprintf(number, sizeof(number), "%llu", r->wide);
    expect_stored_bytes(db, r->id, "wide + 0", number, (unsigned long)strlen(number), n);
    snprintf(number, sizeof(number), "%d", r->made);
    expect_stored_bytes(db, r->id, "made", number, (unsigned long)strlen(number), n);
    if (!n) {
        expect_stored_bytes(db, r->id, "addr4", r->addr4, (unsigned long)strlen(r->addr4), 0);
        expect_stored_bytes(db, r->id, "addr6", r->addr6, (unsigned long)strlen(r->addr6), 0);
        expect_stored_bytes(db, r->id, "uid", r->uid, (unsigned long)strlen(r->uid), 0);
    }
}

static void expect_read_row(const ST_ValAll *v, const Row *r)
{
    unsigned char pad[4];
    int n = r->null;
    expect_bytes("Id", v->Id, v->IdLength, r->id, 16);
    expect_member_text(v->Title, r->title);
    if (v->NotesIsNull + v->BodyIsNull + v->DocIsNull + v->TinyIsNull + v->DataIsNull + v->CodeIsNull +
            v->TagIsNull + v->BcharIsNull + v->BvarIsNull + v->FlagsIsNull + v->WideIsNull + v->MadeIsNull +
            v->Addr4IsNull + v->Addr6IsNull + v->UidIsNull + v->EssayIsNull !=
        (n ? 16 : 0))
        failure("row %s: the flags do not all say %s", r->name, n ? "NULL" : "a value");
    if (n) {
        if (v->Notes != NULL || v->Body != NULL || v->Doc != NULL || v->Tiny != NULL || v->Data != NULL ||
            v->Essay != NULL || v->NotesLength + v->BodyLength + v->DataLength + v->CodeLength + v->TagLength != 0)
            failure("row %s: a NULL column gives a value", r->name);
        if (v->Flags != 0 || v->Made != 0 || v->Addr6[0] != '\0') failure("row %s: a NULL member is not cleared", r->name);
        return;
    }
    expect_whole("Notes", v->Notes, v->NotesLength, r->notes, r->notes_length);
    expect_whole("Body", v->Body, v->BodyLength, r->body, r->body_length);
    expect_whole("Doc", v->Doc, v->DocLength, r->doc, r->doc_length);
    expect_whole("Essay", v->Essay, v->EssayLength, r->essay, r->essay_length);
    expect_whole("Tiny", v->Tiny, v->TinyLength, r->tiny, r->tiny_length);
    expect_whole("Data", v->Data, v->DataLength, r->data, r->data_length);
    expect_bytes("Code", v->Code, v->CodeLength, pad, padded(pad, r->code, r->code_length, 4));
    expect_bytes("Tag", v->Tag, v->TagLength, r->tag, r->tag_length);
    expect_bytes("Bchar", v->Bchar, v->BcharLength, pad, padded(pad, r->bchar, r->bchar_length, 3));
    expect_bytes("Bvar", v->Bvar, v->BvarLength, r->bvar, r->bvar_length);
    if (v->Flags != r->flags) failure("Flags %llx, want %llx", v->Flags, r->flags);
    if (v->Wide != r->wide) failure("Wide %llx, want %llx", v->Wide, r->wide);
    expect_member_int(v->Made, r->made);
    expect_member_text(v->Addr4, r->addr4);
    expect_member_text(v->Addr6, r->addr6);
    expect_member_text(v->Uid, r->uid);
}

static void test_extremes(MYSQL *db)
{
    DbError err;
    ST_ValAll v, got = {0};
    CUR_ValAll cursor;
    ST_ValAll page[PAGE_SIZE];
    Row rows[5];
    unsigned int n, i, count;
    char what[64];

    for (i = 0; i < 5; ++i) {
        rows[i] = row_of((int)i);
        snprintf(what, sizeof(what), "insert the row %s", rows[i].name);
        step = what;
        record_of(&rows[i], &v);
        expect_result(insert_ValAll(db, session, &v, &err), FUNC_SUCCESS);
        expect_stored_row(db, &rows[i]);

        snprintf(what, sizeof(what), "select the row %s", rows[i].name);
        memset(got.Id, 0, sizeof(got.Id));
        memcpy(got.Id, rows[i].id, 16);
        got.IdLength = 16;
        expect_result(select_ValAll_ByKey(db, session, &got, &err), FUNC_SUCCESS);
        expect_read_row(&got, &rows[i]);
    }
    free_ValAll(&got);
    free_ValAll(&got);
    if (got.held != NULL || got.Body != NULL || got.BodyLength != 0) failure("free_ValAll left a value");

    step = "page through every row";
    expect_result(query_ValAll(db, session, &cursor, "Order By id", NULL, 0, &err), FUNC_SUCCESS);
    count = 0;
    while (query_ValAll_Next(&cursor, page, &n, &err) == FUNC_SUCCESS)
        for (i = 0; i < n && count < 5; ++i, ++count) {
            if (page[i].held != NULL) failure("a record of a page holds a block");
            expect_read_row(&page[i], &rows[count]);
        }
    expect_error(err, 0, "00000");
    expect_member_uint(count, 5);
    query_ValAll_Close(&cursor);

    step = "a row read, written back unchanged";
    memcpy(got.Id, rows[3].id, 16);
    expect_result(select_ValAll_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_result(update_ValAll_ByKey(db, session, &got, &err), FUNC_SUCCESS);
    expect_stored_row(db, &rows[3]);
    free_ValAll(&got);

    for (i = 0; i < 5; ++i) free_row(&rows[i]);
}

/* --- A read-modify-write leaves a long text and a blob byte for byte ------- */

static void test_read_modify_write(MYSQL *db)
{
    DbError err;
    ST_ValAll v = {0};
    unsigned long length;
    char *before_notes, *before_data, *after;

    step = "a row of long values written by SQL";
    run_sql(db, "INSERT INTO val_all (id, title, notes, data, essay) VALUES (UNHEX('AA000000000000000000000000000000'),"
                " 'x', CONCAT(REPEAT(_utf8mb4 0xF09F9880, 16383), 'abc'), REPEAT(UNHEX('00FF7F80'), 262144),"
                " REPEAT(_utf8mb4 0xE282AC, 2000))");
    before_notes = stored(db, "SELECT notes FROM val_all WHERE id = UNHEX('AA000000000000000000000000000000')", &length);
    if (length != 65535) failure("notes of %lu bytes written", length);
    before_data = stored(db, "SELECT data FROM val_all WHERE id = UNHEX('AA000000000000000000000000000000')", &length);

    step = "read, change the title, write back";
    v.Id[0] = 0xAA;
    v.IdLength = 16;
    expect_result(select_ValAll_ByKey(db, session, &v, &err), FUNC_SUCCESS);
    expect_whole("Notes", v.Notes, v.NotesLength, before_notes, 65535);
    expect_whole("Data", v.Data, v.DataLength, before_data, 1048576);
    set_text(v.Title, "changed");
    expect_result(update_ValAll_ByKey(db, session, &v, &err), FUNC_SUCCESS);
    after = stored(db, "SELECT notes FROM val_all WHERE id = UNHEX('AA000000000000000000000000000000')", &length);
    expect_bytes("notes after the write", after, length, before_notes, 65535);
    free(after);
    after = stored(db, "SELECT data FROM val_all WHERE id = UNHEX('AA000000000000000000000000000000')", &length);
    expect_bytes("data after the write", after, length, before_data, 1048576);
    free(after);
    expect_member_int(sql_count(db, "SELECT essay = REPEAT(_utf8mb4 0xE282AC, 2000) AND title = 'changed'"
                                    " FROM val_all WHERE id = UNHEX('AA000000000000000000000000000000')"),
                      1);
    free_ValAll(&v);
    free(before_notes);
    free(before_data);
}

/* --- Keys of bytes in every function --------------------------------------- */

static void expect_note(MYSQL *db, const char *table, const char *key_column, const void *key, size_t length,
                        const char *want)
{
    char sql[256], *key_hex = hex(key, length), *got;
    unsigned long got_length;
    snprintf(sql, sizeof(sql), "SELECT %s FROM %s WHERE %s = UNHEX('%s')", strcmp(table, "val_vkey") == 0 ? "v" : "note",
             table, key_column, key_hex);
    free(key_hex);
    if (want == NULL) {
        if (sql_count(db, "SELECT COUNT(*) FROM (%s) AS t", sql) != 0) failure("%s: a row is left", table);
        return;
    }
    got = stored(db, sql, &got_length);
    expect_bytes(table, got, got_length, want, (unsigned long)strlen(want));
    free(got);
}

static void test_keys(MYSQL *db)
{
    static const struct {
        const char *bytes;
        unsigned long length;
    } keys[] = {{"a", 1}, {"a\0", 2}, {"\0", 1}, {"", 0}, {"\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20}};
    DbError err;
    ST_ValVkey k, page[PAGE_SIZE];
    ST_ValPrefix p = {0}, one, two, prefix_page[PAGE_SIZE];
    CUR_ValVkey cursor;
    CUR_ValPrefix prefix_cursor;
    MYSQL_BIND params[1];
    unsigned char *long_key;
    unsigned int rows, i;
    char v[8];

    step = "VARBINARY keys that differ in 0x00 bytes: insert and select";
    for (i = 0; i < FIELD_COUNT(keys); ++i) {
        fill_garbage(k);
        memcpy(k.K, keys[i].bytes, keys[i].length);
        k.KLength = keys[i].length;
        snprintf(v, sizeof(v), "v%u", i);
        set_text(k.V, v);
        k.VIsNull = 0;
        expect_result(insert_ValVkey(db, session, &k, &err), FUNC_SUCCESS);
    }
    for (i = 0; i < FIELD_COUNT(keys); ++i) {
        fill_garbage(k);
        memcpy(k.K, keys[i].bytes, keys[i].length);
        k.KLength = keys[i].length;
        snprintf(v, sizeof(v), "v%u", i);
        expect_result(select_ValVkey_ByKey(db, session, &k, &err), FUNC_SUCCESS);
        expect_member_text(k.V, v);
        expect_bytes("K", k.K, k.KLength, keys[i].bytes, keys[i].length);
    }

    step = "update and delete by a VARBINARY key";
    memcpy(k.K, "a\0", 2);
    k.KLength = 2;
    set_text(k.V, "changed");
    expect_result(update_ValVkey_ByKey(db, session, &k, &err), FUNC_SUCCESS);
    expect_note(db, "val_vkey", "k", "a\0", 2, "changed");
    expect_note(db, "val_vkey", "k", "a", 1, "v0");
    k.KLength = 1;
    expect_result(delete_ValVkey_ByKey(db, session, &k, &err), FUNC_SUCCESS);
    expect_note(db, "val_vkey", "k", "a", 1, NULL);
    expect_note(db, "val_vkey", "k", "a\0", 2, "changed");
    expect_result(delete_ValVkey_ByKey(db, session, &k, &err), NOT_FOUND);

    step = "query by a VARBINARY key bound as bytes";
    memset(params, 0, sizeof(params));
    params[0].buffer_type = MYSQL_TYPE_BLOB;
    params[0].buffer = (void *)"a\0";
    params[0].buffer_length = 2;
    expect_result(query_ValVkey(db, session, &cursor, "Where k = ?", params, 1, &err), FUNC_SUCCESS);
    expect_result(query_ValVkey_Next(&cursor, page, &rows, &err), FUNC_SUCCESS);
    expect_member_uint(rows, 1);
    expect_bytes("K of the page", page[0].K, page[0].KLength, "a\0", 2);
    query_ValVkey_Close(&cursor);

    step = "a key on a BLOB prefix: insert, select, update, query, delete";
    long_key = make_bytes(1000, 0);
    memset(&one, 0, sizeof(one));
    one.Data = long_key;
    one.DataLength = 1000;
    set_text(one.Note, "one");
    expect_result(insert_ValPrefix(db, session, &one, &err), FUNC_SUCCESS);
    memset(&two, 0, sizeof(two));
    long_key[0] = 0x01;  /* another key in the first 20 bytes */
    two.Data = long_key;
    two.DataLength = 40;
    set_text(two.Note, "two");
    expect_result(insert_ValPrefix(db, session, &two, &err), FUNC_SUCCESS);
    long_key[0] = 0x00;
    p.Data = long_key;
    p.DataLength = 1000;
    expect_result(select_ValPrefix_ByKey(db, session, &p, &err), FUNC_SUCCESS);
    expect_member_text(p.Note, "one");
    expect_whole("Data", p.Data, p.DataLength, long_key, 1000);
    if (p.Data == long_key) failure("the key read is the caller's buffer, not the record's own");
    /* Read again by the key the record holds: the block it lies in is freed
     * only after the statement sent it. */
    expect_result(select_ValPrefix_ByKey(db, session, &p, &err), FUNC_SUCCESS);
    expect_whole("Data read again", p.Data, p.DataLength, long_key, 1000);
    p.DataLength = 999;  /* a prefix of the key is another key */
    expect_result(select_ValPrefix_ByKey(db, session, &p, &err), NOT_FOUND);
    p.DataLength = 1000;
    set_text(p.Note, "changed");
    expect_result(update_ValPrefix_ByKey(db, session, &p, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM val_prefix WHERE note = 'changed' AND LENGTH(data) = 1000"), 1);
    memset(params, 0, sizeof(params));
    params[0].buffer_type = MYSQL_TYPE_BLOB;
    params[0].buffer = long_key;
    params[0].buffer_length = 40;
    long_key[0] = 0x01;
    expect_result(query_ValPrefix(db, session, &prefix_cursor, "Where data = ?", params, 1, &err), FUNC_SUCCESS);
    expect_result(query_ValPrefix_Next(&prefix_cursor, prefix_page, &rows, &err), FUNC_SUCCESS);
    expect_member_uint(rows, 1);
    expect_member_text(prefix_page[0].Note, "two");
    expect_whole("Data of the page", prefix_page[0].Data, prefix_page[0].DataLength, long_key, 40);
    /* delete by the key of a record of the page */
    expect_result(delete_ValPrefix_ByKey(db, session, &prefix_page[0], &err), FUNC_SUCCESS);
    query_ValPrefix_Close(&prefix_cursor);
    expect_result(delete_ValPrefix_ByKey(db, session, &p, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM val_prefix"), 0);
    free_ValPrefix(&p);
    free(long_key);

    step = "update and delete by a BINARY key";
    {
        ST_ValAll a = {0};
        set_id(a.Id, 2);
        a.IdLength = 16;
        expect_result(select_ValAll_ByKey(db, session, &a, &err), FUNC_SUCCESS);
        a.Flags = 0x123;
        expect_result(update_ValAll_ByKey(db, session, &a, &err), FUNC_SUCCESS);
        expect_member_int(sql_count(db, "SELECT flags + 0 FROM val_all WHERE id = UNHEX('00000002000000000000000000000000')"),
                          0x123);
        expect_result(delete_ValAll_ByKey(db, session, &a, &err), FUNC_SUCCESS);
        expect_result(select_ValAll_ByKey(db, session, &a, &err), NOT_FOUND);
        free_ValAll(&a);
    }
}

/* --- Who owns what ---------------------------------------------------------- */

static void test_ownership(MYSQL *db)
{
    DbError err;
    ST_ValPage r = {0}, copy, page[PAGE_SIZE], keep;
    CUR_ValPage cursor;
    char *mine = make_ascii(100);
    unsigned int rows, i, pages;
    int id;

    step = "the caller's pointers: a string literal and a buffer of the caller's";
    r.Id = 1;
    r.Body = "a string literal";
    r.BodyLength = 16;
    expect_result(insert_ValPage(db, session, &r, &err), FUNC_SUCCESS);
    r.Id = 2;
    r.Body = mine;
    r.BodyLength = 100;
    expect_result(insert_ValPage(db, session, &r, &err), FUNC_SUCCESS);
    if (r.held != NULL) failure("insert gave the record a block");
    r.Body = NULL;
    r.BodyLength = 0;  /* NULL with no length: the empty value */
    r.Id = 3;
    expect_result(insert_ValPage(db, session, &r, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT body = '' FROM val_page WHERE id = 3"), 1);

    step = "read into a record holding the caller's pointer, then twice more";
    r.Id = 1;
    r.Body = mine;
    r.BodyLength = 100;
    expect_result(select_ValPage_ByKey(db, session, &r, &err), FUNC_SUCCESS);
    expect_whole("Body", r.Body, r.BodyLength, "a string literal", 16);
    r.Id = 2;
    expect_result(select_ValPage_ByKey(db, session, &r, &err), FUNC_SUCCESS);
    expect_whole("Body", r.Body, r.BodyLength, mine, 100);
    if (r.Body == mine) failure("the value read is the caller's buffer");
    /* the first block was freed by the read; LeakSanitizer shows that none is lost */
    r.Id = 99;
    expect_result(select_ValPage_ByKey(db, session, &r, &err), NOT_FOUND);
    expect_whole("Body after NOT_FOUND", r.Body, r.BodyLength, mine, 100);

    step = "a copy shares the block; free once, again, and a record never read";
    copy = r;
    free_ValPage(&r);
    free_ValPage(&r);
    if (r.Body != NULL || r.BodyLength != 0 || r.held != NULL) failure("free_ValPage left a value");
    memset(&copy, 0, sizeof(copy));
    free_ValPage(&copy);

    step = "a record from init_ValPage holds no block and reads as a zeroed one";
    memset(&copy, GARBAGE, sizeof(copy));
    init_ValPage(&copy);
    if (copy.held != NULL || copy.Body != NULL || copy.BodyLength != 0 || !copy.BodyIsNull || copy.Id != 0)
        failure("init_ValPage left a value, a block or a flag clear");
    copy.Id = 2;
    expect_result(select_ValPage_ByKey(db, session, &copy, &err), FUNC_SUCCESS);
    expect_whole("Body", copy.Body, copy.BodyLength, mine, 100);
    free_ValPage(&copy);

    step = "a copy given to init_ValPage is read into; the block of the original stays";
    r.Id = 1;
    expect_result(select_ValPage_ByKey(db, session, &r, &err), FUNC_SUCCESS);
    copy = r;
    init_ValPage(&copy);
    copy.Id = 2;
    expect_result(select_ValPage_ByKey(db, session, &copy, &err), FUNC_SUCCESS);
    expect_whole("Body of the copy", copy.Body, copy.BodyLength, mine, 100);
    /* ASan: r's block was not freed by the copy's read */
    expect_whole("Body of the original", r.Body, r.BodyLength, "a string literal", 16);
    if (r.held == NULL || r.held == copy.held) failure("the copy's read took the original's block");
    free_ValPage(&copy);
    free_ValPage(&r);

    step = "pages read twice into the same array; a record of a page read by key";
    for (id = 10; id < 75; ++id) {
        memset(&r, 0, sizeof(r));
        r.Id = id;
        r.Body = mine;
        r.BodyLength = (unsigned long)(id % 50);
        r.BodyIsNull = id % 7 == 0;
        expect_result(insert_ValPage(db, session, &r, &err), FUNC_SUCCESS);
    }
    expect_result(query_ValPage(db, session, &cursor, "Where id >= 10 Order By id", NULL, 0, &err), FUNC_SUCCESS);
    pages = 0;
    id = 10;
    memset(&keep, 0, sizeof(keep));
    while (query_ValPage_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS) {
        ++pages;
        for (i = 0; i < rows; ++i, ++id) {
            expect_member_int(page[i].Id, id);
            expect_member_int(page[i].BodyIsNull, id % 7 == 0);
            if (id % 7 == 0) {
                if (page[i].Body != NULL) failure("row %d: NULL gives a pointer", id);
            } else {
                expect_whole("Body of the page", page[i].Body, page[i].BodyLength, mine, (unsigned long)(id % 50));
            }
            free_ValPage(&page[i]);  /* nothing to free: the cursor owns the page */
        }
        if (pages == 1) {
            keep.Id = page[0].Id;
            expect_result(select_ValPage_ByKey(db, session, &keep, &err), FUNC_SUCCESS);
        }
    }
    expect_member_uint(pages, 3);
    expect_member_int(id, 75);
    query_ValPage_Close(&cursor);
    query_ValPage_Close(&cursor);
    expect_whole("a row kept by select", keep.Body, keep.BodyLength, mine, 10);
    free_ValPage(&keep);

    step = "a query closed after one page of three";
    expect_result(query_ValPage(db, session, &cursor, "Where id >= 10", NULL, 0, &err), FUNC_SUCCESS);
    expect_result(query_ValPage_Next(&cursor, page, &rows, &err), FUNC_SUCCESS);
    query_ValPage_Close(&cursor);

    step = "a read that fails while it takes a value leaves the record as it was";
    init_ValPage(&r);
    r.Id = 1;
    expect_result(select_ValPage_ByKey(db, session, &r, &err), FUNC_SUCCESS);
    fetch_column_fails = 1;
    r.Id = 2;
    memcpy(&keep, &r, sizeof(r));
    expect_result(select_ValPage_ByKey(db, session, &r, &err), FUNC_FAIL);
    fetch_column_fails = 0;
    if (memcmp(&keep, &r, sizeof(r)) != 0) failure("a failed read changed the record");
    expect_whole("Body of the read before", r.Body, r.BodyLength, "a string literal", 16);
    expect_result(select_ValPage_ByKey(db, session, &r, &err), FUNC_SUCCESS);
    expect_whole("Body read again", r.Body, r.BodyLength, mine, 100);
    free_ValPage(&r);
    free(mine);
}

/* --- A value longer than its member: 01004, never a cut value ---------------- */

static void test_cut(MYSQL *db)
{
    DbError err;
    ST_ValCut c, before, page[PAGE_SIZE];
    CUR_ValCut cursor;
    unsigned int rows;
    static const struct {
        const char *values;
        const char *column;
    } cases[] = {{"'abcdefghijklmnopqrstu', 1, 'abcd'", "name"},  /* 21 bytes, a member of 20 */
                 {"'abc', 3000000000, 'abcd'", "n"},
                 {"'abc', 1, 'abcde'", "b"}};
    unsigned int i;

    step = "columns altered after generation";
    run_sql(db, "ALTER TABLE val_cut MODIFY name VARCHAR(50), MODIFY n BIGINT, MODIFY b VARBINARY(40)");
    run_sql(db, "INSERT INTO val_cut VALUES (1, 'abcdefghijklmnopqrst', 2147483647, 'abcd')");
    fill_garbage(c);
    c.Id = 1;
    expect_result(select_ValCut_ByKey(db, session, &c, &err), FUNC_SUCCESS);
    expect_member_text(c.Name, "abcdefghijklmnopqrst");
    for (i = 0; i < FIELD_COUNT(cases); ++i) {
        run_sql(db, "INSERT INTO val_cut VALUES (%u, %s)", i + 2, cases[i].values);
        c.Id = (int)i + 2;
        memcpy(&before, &c, sizeof(c));  /* the row of id 1, read above */
        expect_result(select_ValCut_ByKey(db, session, &c, &err), FUNC_FAIL);
        expect_error(err, 0, "01004");
        /* no half row: the members read before the one cut are not kept */
        if (memcmp(&before, &c, sizeof(c)) != 0) failure("a read that failed (01004) changed the record");
        if (strstr(err.message, cases[i].column) == NULL || strstr(err.message, "column") == NULL)
            failure("the message \"%s\" does not name the column %s", err.message, cases[i].column);
        run_sql(db, "DELETE FROM val_cut WHERE id = %u", i + 2);
    }

    step = "the same in a page";
    run_sql(db, "INSERT INTO val_cut VALUES (9, 'abcdefghijklmnopqrstuvwxyz', 1, 'ab')");
    expect_result(query_ValCut(db, session, &cursor, "Order By id", NULL, 0, &err), FUNC_SUCCESS);
    expect_result(query_ValCut_Next(&cursor, page, &rows, &err), FUNC_FAIL);
    expect_error(err, 0, "01004");
    if (strstr(err.message, "name") == NULL) failure("the message \"%s\" does not name the column", err.message);
    query_ValCut_Close(&cursor);
}

/* --- Members that cannot be sent: HY090, nothing sent ------------------------- */

static void test_unsendable(MYSQL *db)
{
    DbError err;
    ST_ValVkey k;
    ST_ValPage r = {0};

    step = "a length beyond the array of bytes";
    fill_garbage(k);
    k.KLength = sizeof(k.K) + 1;
    set_text(k.V, "x");
    k.VIsNull = 0;
    expect_result(insert_ValVkey(db, session, &k, &err), FUNC_FAIL);
    expect_error(err, 0, "HY090");
    expect_result(select_ValVkey_ByKey(db, session, &k, &err), FUNC_FAIL);
    expect_error(err, 0, "HY090");
    expect_result(delete_ValVkey_ByKey(db, session, &k, &err), FUNC_FAIL);
    expect_error(err, 0, "HY090");

    step = "a length without a pointer";
    r.Id = 500;
    r.Body = NULL;
    r.BodyLength = 3;
    expect_result(insert_ValPage(db, session, &r, &err), FUNC_FAIL);
    expect_error(err, 0, "HY090");
    expect_member_int(sql_count(db, "SELECT COUNT(*) FROM val_page WHERE id = 500"), 0);
    r.BodyIsNull = 1;  /* not sent: NULL */
    expect_result(insert_ValPage(db, session, &r, &err), FUNC_SUCCESS);
    expect_member_int(sql_count(db, "SELECT body IS NULL FROM val_page WHERE id = 500"), 1);

    step = "a flagged member is neither read nor refused, whatever its length holds";
    {
        ST_ValAll a;
        FIELDS_ValAll chosen;
        const char *stored = "SELECT tag IS NULL AND tiny IS NULL AND code IS NULL AND title = '%s'"
                             " FROM val_all WHERE id = UNHEX(REPEAT('7E', 16))";
        int outcome;
        init_ValAll(&a);
        memset(a.Id, 0x7E, 16);
        a.IdLength = 16;
        set_text(a.Title, "flagged");
        a.TagLength = 1000;  /* beyond its array */
        a.CodeLength = 99;
        a.TinyLength = 5;    /* and no pointer */
        expect_result(insert_ValAll(db, session, &a, &err), FUNC_SUCCESS);
        expect_member_int(sql_count(db, stored, "flagged"), 1);
        a.TagLength = 1000, a.CodeLength = 99, a.TinyLength = 5;  /* garbage again, after any read back */
        set_text(a.Title, "updated");
        expect_result(update_ValAll_ByKey(db, session, &a, &err), FUNC_SUCCESS);
        expect_member_int(sql_count(db, stored, "updated"), 1);
        a.TagLength = 1000, a.CodeLength = 99, a.TinyLength = 5;
        memset(&chosen, 0, sizeof(chosen));
        chosen.Tag = chosen.Code = chosen.Tiny = chosen.Title = 1;
        set_text(a.Title, "chosen");
        expect_result(update_ValAll_Fields(db, session, &a, &chosen, &err), FUNC_SUCCESS);
        expect_member_int(sql_count(db, stored, "chosen"), 1);
        set_text(a.Title, "upserted");
        expect_result(upsert_ValAll(db, session, &a, &outcome, &err), FUNC_SUCCESS);
        expect_member_int(sql_count(db, stored, "upserted"), 1);
        expect_result(delete_ValAll_ByKey(db, session, &a, &err), FUNC_SUCCESS);
        free_ValAll(&a);
    }
}

/* --- Pages of long texts, other statements in between ------------------------- */

static void test_long_pages(MYSQL *db)
{
    DbError err;
    ST_ValPage r = {0}, page[PAGE_SIZE];
    ST_ValVkey other;
    CUR_ValPage cursor;
    MYSQL_BIND params[1];
    char *text = make_wide_text(100000);
    unsigned int rows, i, total = 0;
    int id, low = 1000;

    step = "100 rows of 100,000 bytes";
    for (id = 1000; id < 1100; ++id) {
        r.Id = id;
        r.Body = text;
        r.BodyLength = 100000 - (unsigned long)(id - 1000) * 4;
        expect_result(insert_ValPage(db, session, &r, &err), FUNC_SUCCESS);
    }
    memset(params, 0, sizeof(params));
    params[0].buffer_type = MYSQL_TYPE_LONG;
    params[0].buffer = &low;
    expect_result(query_ValPage(db, session, &cursor, "Where id >= ? Order By id", params, 1, &err), FUNC_SUCCESS);
    while (query_ValPage_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS) {
        for (i = 0; i < rows; ++i, ++total)
            expect_whole("Body", page[i].Body, page[i].BodyLength, text, 100000 - total * 4);
        /* another statement on the connection between two pages */
        fill_garbage(other);
        other.K[0] = (unsigned char)total;
        other.KLength = 1;
        other.VIsNull = 1;
        expect_result(insert_ValVkey(db, session, &other, &err), FUNC_SUCCESS);
    }
    expect_error(err, 0, "00000");
    expect_member_uint(total, 100);
    query_ValPage_Close(&cursor);

    step = "the same rows streamed";
    total = 0;
    expect_result(query_ValPage_Stream(db, session, &cursor, "Where id >= ? Order By id", params, 1, &err),
                  FUNC_SUCCESS);
    while (query_ValPage_Next(&cursor, page, &rows, &err) == FUNC_SUCCESS)
        for (i = 0; i < rows; ++i, ++total)
            expect_whole("Body", page[i].Body, page[i].BodyLength, text, 100000 - total * 4);
    expect_error(err, 0, "00000");
    expect_member_uint(total, 100);
    query_ValPage_Close(&cursor);
    /* and the cursor's query again, with the statement the stream gave back */
    expect_result(query_ValPage(db, session, &cursor, "Where id >= ? Order By id", params, 1, &err), FUNC_SUCCESS);
    expect_result(query_ValPage_Next(&cursor, page, &rows, &err), FUNC_SUCCESS);
    expect_member_uint(rows, PAGE_SIZE);
    expect_result(insert_ValVkey(db, session, &other, &err), FUNC_FAIL);  /* the same key again: 1062 */
    expect_error(err, 1062, "23000");
    query_ValPage_Close(&cursor);
    free(text);
}

/* --- The batch functions on values held whole and bytes -------------------- */

static void test_batches(MYSQL *db)
{
    static ST_ValPage rows[60], got[61];
    static ST_ValVkey keys[20], found_keys[21];
    char found[61];
    DbSession s;
    DbError err;
    char *text = make_wide_text(50000);
    unsigned int done, i, path;
    for (path = 0; path < 2; ++path) {
        db_session_init(&s, 0);
        s.avoid = path == 0 ? 0 : DB_AVOID_ARRAYS;
        step = path == 0 ? "insert_ValPage_Many by array binding" : "insert_ValPage_Many, multi-row statements";
        run_sql(db, "DELETE FROM val_page WHERE id >= 2000");
        for (i = 0; i < 60; ++i) {
            memset(&rows[i], 0, sizeof(rows[i]));
            rows[i].Id = (int)(2000 + i);
            rows[i].Body = i % 10 == 9 ? NULL : text;
            rows[i].BodyLength = i % 10 == 9 ? 0 : 50000 - i * 4;
            rows[i].BodyIsNull = i % 7 == 6;
        }
        expect_result(insert_ValPage_Many(db, &s, rows, 60, &done, &err), FUNC_SUCCESS);
        expect_member_uint(done, 60);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM val_page WHERE id >= 2000 AND body IS NULL"), 8);
        expect_member_int(sql_count(db, "SELECT SUM(LENGTH(body)) FROM val_page WHERE id >= 2000"),
                          sql_count(db, "SELECT SUM(IF((id - 2000) %% 7 = 6 OR (id - 2000) %% 10 = 9, 0, 50000 - (id - 2000) * 4))"
                                        " FROM val_page WHERE id >= 2000"));

        step = "select_ValPage_ByKeys: every record a block of its own";
        for (i = 0; i < 60; ++i) {
            memset(&got[i], 0, sizeof(got[i]));
            got[i].Id = (int)(2059 - i);
        }
        got[60].Id = 2003;  /* a key twice */
        expect_result(select_ValPage_ByKeys(db, &s, got, 61, found, &err), FUNC_SUCCESS);
        for (i = 0; i < 61; ++i) {
            unsigned int n = i == 60 ? 3 : 59 - i;
            if (!found[i]) failure("record %u not found", i);
            expect_member_int(got[i].BodyIsNull, n % 7 == 6);
            if (n % 7 != 6) expect_whole("Body", got[i].Body, got[i].BodyLength, text, n % 10 == 9 ? 0 : 50000 - n * 4);
        }
        /* read again into the same records: the blocks before are freed */
        expect_result(select_ValPage_ByKeys(db, &s, got, 61, NULL, &err), FUNC_SUCCESS);
        if (got[60].Body == got[56].Body && got[60].Body != NULL) failure("two records share a block");

        step = "update_ValPage_ByKeys";
        for (i = 0; i < 60; ++i) {
            got[i].Body = text + 4;
            got[i].BodyLength = 100;
            got[i].BodyIsNull = 0;
        }
        expect_result(update_ValPage_ByKeys(db, &s, got, 60, &done, &err), FUNC_SUCCESS);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM val_page WHERE id >= 2000 AND LENGTH(body) = 100"), 60);
        for (i = 0; i < 61; ++i) free_ValPage(&got[i]);

        step = "a member that cannot be sent fails the batch before anything is sent";
        run_sql(db, "DELETE FROM val_page WHERE id >= 2000");
        rows[30].Body = NULL;
        rows[30].BodyLength = 5;
        rows[30].BodyIsNull = 0;
        expect_result(insert_ValPage_Many(db, &s, rows, 60, &done, &err), FUNC_FAIL);
        expect_error(err, 0, "HY090");
        expect_member_uint(done, 0);
        expect_member_int(sql_count(db, "SELECT COUNT(*) FROM val_page WHERE id >= 2000"), 0);

        step = "keys of bytes: insert_ValVkey_Many, select_ValVkey_ByKeys";
        run_sql(db, "DELETE FROM val_vkey WHERE k LIKE 'batch%%'");
        for (i = 0; i < 20; ++i) {
            memset(&keys[i], 0, sizeof(keys[i]));
            memcpy(keys[i].K, "batch\0", 6);
            keys[i].K[6] = (unsigned char)i;
            keys[i].KLength = i == 0 ? 6 : 7;
            snprintf(keys[i].V, sizeof(keys[i].V), "v%u", i);
        }
        expect_result(insert_ValVkey_Many(db, &s, keys, 20, &done, &err), FUNC_SUCCESS);
        for (i = 0; i < 20; ++i) {
            memset(&found_keys[i], 0, sizeof(found_keys[i]));
            memcpy(found_keys[i].K, keys[19 - i].K, keys[19 - i].KLength);
            found_keys[i].KLength = keys[19 - i].KLength;
        }
        memcpy(found_keys[20].K, "batch", 5);
        found_keys[20].KLength = 5;  /* no such key: 'batch' is not 'batch\0' */
        expect_result(select_ValVkey_ByKeys(db, &s, found_keys, 21, found, &err), NOT_FOUND);
        for (i = 0; i < 20; ++i)
            if (!found[i] || strcmp(found_keys[i].V, keys[19 - i].V) != 0)
                failure("key %u: found %d, v %s", i, found[i], found_keys[i].V);
        expect_member_int(found[20], 0);
        db_session_free(&s);
    }
    free(text);
}

int main(int argc, char **argv)
{
    MYSQL *db;
    DbSession held;
    start(argc, argv);
    db = connect_db(0);
    if (mysql_select_db(db, "corvenda_values")) fatal("no database corvenda_values: %s", mysql_error(db));
    db_session_init(&held, 0);
    session = &held;
    test_extremes(db);
    test_read_modify_write(db);
    test_keys(db);
    test_ownership(db);
    test_cut(db);
    test_unsendable(db);
    test_long_pages(db);
    test_batches(db);
    db_session_free(&held);
    mysql_close(db);
    mysql_library_end();
    return finish();
}
