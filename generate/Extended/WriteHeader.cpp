// <table>.h around the prototypes: the include guard, the declarations every
// header shares (result codes, DbError), the record with its NULL flags and
// the cursor of the paged query; after the prototypes, the closing lines.
//
// #ifndef CORVENDA_UserInfo_H
// #define CORVENDA_UserInfo_H
//
// #include "mysql.h"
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
// /* A paged query of user_info, open from query_UserInfo to query_UserInfo_Close */
// typedef struct {
//     MYSQL_STMT *stmt;
// } CUR_UserInfo;
//
// (the prototypes)
//
// #ifdef __cplusplus
// }
// #endif
//
// #endif
#include "../Escape.h"
#include "TavrinExtended.h"

namespace tavrin {

int TavrinExtended::write_header_opening(ITable* table) {
    format("#ifndef %s\n#define %s\n\n", names.guard.c_str(), names.guard.c_str());
    write_lines(R"c(
#include "mysql.h"

#ifdef __cplusplus
extern "C" {
#endif

)c");
    write_shared_declarations();
    if (write_record(table) != 0) return -1;
    write_cursor(table);
    return 0;
}

// What every header declares alike, written once per program whatever the
// number of headers included.
void TavrinExtended::write_shared_declarations() {
    write_lines(R"c(
/* Declared alike by every generated header */
#ifndef CORVENDA_RESULT_CODES
#define CORVENDA_RESULT_CODES

)c");
    write_result_codes();
    write_lines(R"c(
/* What went wrong when a function returned FUNC_FAIL: the error number,
 * SQLSTATE and message of the server or the client library (mysql_errno,
 * mysql_sqlstate, mysql_error), taken before the statement is closed.  A
 * failure the generated code finds itself has the number 0, an SQLSTATE
 * and a message.  FUNC_SUCCESS and NOT_FOUND leave 0, "00000" and "".
 * Every function takes a pointer to one as its last argument; NULL when the
 * caller does not want it.  Nothing is ever printed. */
typedef struct {
    unsigned int number;
    char sqlstate[6];
    char message[512];
} DbError;

#endif

)c");
}

// /* Record of User information */
// /* <Member>IsNull: 1 when the column is NULL ... */
// typedef struct {
//     /* Identifier */
//     unsigned int Id;
//     char IdIsNull;
// }ST_UserInfo;
int TavrinExtended::write_record(ITable* table) {
    format("/* Record of %s */\n", comment_text(table->comment()).c_str());
    write_lines(R"c(
/* <Member>IsNull follows the member of every column that may be NULL or
 * that the server fills in.  Read, it is 1 exactly when the column is NULL.
 * Written, 1 leaves the column to the server's default (or its next
 * auto-increment key) where it has one, and makes it NULL otherwise. */
typedef struct {
)c");
    members.clear();
    if (walk(table, &TavrinExtended::write_record_member) != 0) return -1;
    format("}%s;\n\n", names.record.c_str());
    return 0;
}

int TavrinExtended::write_record_member(IColumn* column) {
    if (write_struct_member(column) != 0) return -1;
    if (is_left_out(column) || !is_flagged(column)) return 0;
    const std::string flag = flag_name(column);
    if (!members.insert(flag).second) {
        host->report_error("Duplicate member name", column->name().c_str(), __FILE__, __LINE__);
        return -1;
    }
    format("    char %s;\n", flag.c_str());
    return 0;
}

void TavrinExtended::write_cursor(ITable* table) {
    format("/* A paged query of %s, open from %s to %s */\n", comment_text(table->name()).c_str(),
           names.query.c_str(), names.query_close.c_str());
    write_lines(R"c(
typedef struct {
    MYSQL_STMT *stmt;
)c");
    format("} %s;\n\n", names.cursor.c_str());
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
