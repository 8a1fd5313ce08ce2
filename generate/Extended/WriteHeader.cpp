// <table>.h around the prototypes: the include guard, the runtime's header
// (result codes, DbError, DbSession) and the check of its version, the record with its NULL flags and
// the cursor of the paged query; after the prototypes, the closing lines.
//
// #ifndef CORVENDA_UserInfo_H
// #define CORVENDA_UserInfo_H
//
// #include "mysql.h"
// #include "stdlib.h"
// #include "corvenda_runtime.h"
// ...
// /* Record of User information */
// ...
// typedef struct {
//     /* Identifier */
//     unsigned int Id;
//     char IdIsNull;
// ...
// }ST_UserInfo;
//
// /* A query of user_info, open from query_UserInfo or query_UserInfo_Stream
//  * to query_UserInfo_Close.  The members are the generated code's. */
// typedef struct {
//     MYSQL_STMT *stmt;
// ...
// } CUR_UserInfo;
//
// (the prototypes)
//
// #ifdef __cplusplus
// }
// #endif
//
// #endif
#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

int TavrinExtended::write_header_opening(const TableModel& table) {
    write_header_start();
    if (write_record(table) != 0) return -1;
    write_cursor(table);
    return 0;
}

// The guard of names.guard, the includes and the check that the runtime's
// header is of the version this code calls: the start of a table's header
// and of a query file's.
void TavrinExtended::write_header_start() {
    format("#ifndef %s\n#define %s\n\n", plan.names.guard.c_str(), plan.names.guard.c_str());
    write_lines(R"c(
#include "mysql.h"
#include "stdlib.h"
#include "corvenda_runtime.h"

#if !defined(CORVENDA_RUNTIME_VERSION) || CORVENDA_RUNTIME_VERSION != 1
#error "corvenda_runtime.h is not of version 1, which this header was generated for: generate the tables, the query files and the runtime with one corvenda-gen"
#endif

#ifdef __cplusplus
extern "C" {
#endif

)c");
}

// /* Record of User information */
// /* <Member>IsNull: 1 when the column is NULL ... */
// typedef struct {
//     /* Identifier */
//     unsigned int Id;
//     char IdIsNull;
//     /* Photo */
//     unsigned char *Photo;
//     unsigned long PhotoLength;
//     char PhotoIsNull;
//     /* The block of the values held whole that the last read into the
//      * record allocated, or NULL (after init_UserInfo, zeroing and
//      * free_UserInfo); only free_UserInfo and the reads touch it */
//     void *held;
// }ST_UserInfo;
int TavrinExtended::write_record(const TableModel& table) {
    // A table without a comment is named instead.
    const std::string comment = comment_text(table.comment);
    format("/* Record of %s */\n", comment.empty() ? comment_text(table.name).c_str() : comment.c_str());
    format(R"c(/* A record starts from %s (or from zero bytes), before anything
 * else is done with it.
 * <Member>IsNull follows the member of every column that may be NULL or
 * that the server fills in.  Read, it is 1 exactly when the column is NULL.
 * Written, 1 leaves the column to the server's default (or its next
 * auto-increment key) where it has one, and makes it NULL otherwise; the
 * member it follows (and its length) is then not sent, whatever it holds.
 * A function on one record that returns FUNC_FAIL leaves it as it was. */
)c",
           plan.names.init_record.c_str());
    if (plan.record.wholes + plan.record.byte_arrays != 0) {
        write_lines(R"c(
/* <Member>Length follows the member of every column of bytes and of every
 * value held whole: the number of bytes it holds.  Bytes are sent with that
 * length; read, a BINARY keeps the 0x00 bytes that pad it. */
)c");
    }
    if (plan.record.wholes != 0) write_ownership();
    write("typedef struct {\n");
    members.clear();
    if (each_column(plan.record, &TavrinExtended::write_record_member) != 0) return -1;
    if (plan.record.wholes != 0) {
        // No member of a column begins with a small letter.
        members.insert("held");
        format(R"c(    /* The block of the values held whole that the last read into the
     * record allocated, or NULL (after %s, zeroing and
     * %s); only %s and the reads touch it */
    void *held;
)c",
               plan.names.init_record.c_str(), plan.names.free_record.c_str(), plan.names.free_record.c_str());
    }
    format("}%s;\n\n", plan.names.record.c_str());
    return 0;
}

// Who owns the values held whole: said once, over the record.
void TavrinExtended::write_ownership() {
    format(R"c(/* A value held whole (TEXT, JSON, a BLOB, a VARCHAR or VARBINARY of more
 * than %d bytes) is a pointer and its length in bytes.  Read, it is
 * followed by a 0 byte that the length does not count; a NULL column gives
 * NULL and 0.  Who owns what:
 * - Written (insert, update, a key), the pointer is the caller's: a string
 *   literal or a buffer of the caller's is sent as it is, never copied,
 *   kept or freed.  NULL with the length 0 is the empty value.
 * - %s, the lookups and the insert that reads its row
 *   back read the values into one block, which the member held owns, and
 *   then free the block in held, the one the record's previous read
 *   allocated: read into twice, a record holds the second values, and
 *   nothing is lost.  held is NULL after %s and in a zeroed record;
 *   anything else in it is taken for a block to free, so a record that
 *   does not start from %s or zero bytes (declared without an
 *   initialiser, say) must not be read into or freed.  A read that fails
 *   frees nothing and leaves the record as it was.
 * - %s frees that block and sets held and every value held
 *   whole to NULL and 0 (a pointer the caller set is forgotten, never
 *   freed); again, it frees nothing.  A copy of a record shares its block:
 *   free or read into one of the two, and give the other to %s.
 * - %s reads the values of a page into blocks that the
 *   cursor owns, freed by the next call or by %s: the
 *   records of a page hold NULL in held and need no free, and a value kept
 *   beyond its page is copied first (or its row read by key). */
)c",
           whole_above, plan.names.select_by_key.c_str(), plan.names.init_record.c_str(),
           plan.names.init_record.c_str(), plan.names.free_record.c_str(), plan.names.init_record.c_str(),
           plan.names.query_next.c_str(), plan.names.query_close.c_str());
}

int TavrinExtended::write_record_member(const ColumnPlan& column) {
    const Holding held = column.holding;
    // The plug-in's member, or the plug-in's refusal of the column: a key
    // whose name no member can carry, a type without C form.
    if (held == Holding::plugin || held == Holding::none || column.non_ascii_name) {
        if (write_struct_member(column.as_column()) != 0) return -1;
    } else if (write_held_member(column) != 0) {
        return -1;
    }
    if (column.left_out || !column.flagged) return 0;
    if (!members.insert(column.flag).second) {
        host->report_error("Duplicate member name", column.name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    format("    char %s;\n", column.flag.c_str());
    return 0;
}

//     /* Photo */
//     unsigned char *Photo;
//     unsigned long PhotoLength;
int TavrinExtended::write_held_member(const ColumnPlan& column) {
    const Holding held = column.holding;
    const char* member = column.member.c_str();
    if (!members.insert(column.member).second ||
        (held != Holding::bits && !members.insert(column.length_member).second)) {
        host->report_error("Duplicate member name", column.name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    const std::string comment = comment_text(column.comment);
    if (!comment.empty()) format("    /* %s */\n", comment.c_str());
    switch (held) {
        case Holding::whole_text: format("    char *%s;\n", member); break;
        case Holding::whole_bytes: format("    unsigned char *%s;\n", member); break;
        case Holding::fixed_bytes: format("    unsigned char %s[%d];\n", member, column.length); break;
        case Holding::bits: format("    unsigned long long %s;\n", member); return 0;  // no length
        case Holding::plugin:  // the plug-in's member (write_record_member)
        case Holding::none:
            return 0;
    }
    format("    unsigned long %s;\n", column.length_member.c_str());
    return 0;
}

void TavrinExtended::write_cursor(const TableModel& table) {
    format("/* A query of %s, open from %s or %s\n"
           " * to %s.  The members are the generated code's. */\n",
           comment_text(table.name).c_str(), plan.names.query.c_str(), plan.names.query_stream.c_str(),
           plan.names.query_close.c_str());
    write_lines(R"c(
typedef struct {
    MYSQL_STMT *stmt;
    DbSession *session;
    DbStatement taken;
    unsigned long generation;
    int streamed;
)c");
    if (plan.record.wholes != 0)
        write("    void *held;  /* the blocks of the values held whole of the page read last */\n");
    format("} %s;\n\n", plan.names.cursor.c_str());
}

void TavrinExtended::write_header_closing() {
    write_lines(R"c(
#ifdef __cplusplus
}
#endif

#endif
)c");
}

}  // namespace tavrin
