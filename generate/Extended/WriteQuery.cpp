// query_<T>, query_<T>_Stream, query_<T>_Next and query_<T>_Close: a query
// of every column, read a page at a time.  query_<T> runs the statement once
// and keeps its whole result in the client, so that other statements may run
// between the pages; a table with values held whole gets a cursor on the
// server instead, which hands over PAGE_SIZE rows a call, and the cursor of
// the generated code holds the values of the page read last.
// query_<T>_Stream reads the rows from the server as the pages are taken, in
// the memory of one page, and the connection runs nothing else until the
// close.  Both open the cursor with open_query.
//
// In <table>.h:
//
// /* Opens a query of every column of user_info: "Select <columns> From user_info "
//  * ...
// int query_UserInfo(MYSQL *hMysql, DbSession *session, CUR_UserInfo *cursor, const char *tail,
//                    MYSQL_BIND *params, unsigned int param_count, DbError *err);
//
// /* Opens the same query as query_UserInfo, streamed: ...
// int query_UserInfo_Stream(MYSQL *hMysql, DbSession *session, CUR_UserInfo *cursor, const char *tail,
//                           MYSQL_BIND *params, unsigned int param_count, DbError *err);
//
// /* The next page of an open query: up to PAGE_SIZE records into result[],
//  * ...
// int query_UserInfo_Next(CUR_UserInfo *cursor, ST_UserInfo *result, unsigned int *rows, DbError *err);
//
// /* Ends a query; closing it again does nothing. */
// void query_UserInfo_Close(CUR_UserInfo *cursor);
//
// In <table>.c:
//
// /* Opens the query of select_text, where and tail on the cursor: ...
// static int open_query(MYSQL *hMysql, DbSession *session, CUR_UserInfo *cursor, const char *where,
//                       MYSQL_BIND *keys, unsigned int key_count, const char *tail, MYSQL_BIND *params,
//                       unsigned int param_count, int streamed, DbError *err)
// ...
// /* Query data from User information */
// int query_UserInfo(MYSQL *hMysql, DbSession *session, CUR_UserInfo *cursor, const char *tail,
//                    MYSQL_BIND *params, unsigned int param_count, DbError *err)
// {
//     return open_query(hMysql, session, cursor, "", NULL, 0, tail, params, param_count, 0, err);
// }
// ...
// /* The next page of a query of User information */
// int query_UserInfo_Next(CUR_UserInfo *cursor, ST_UserInfo *result, unsigned int *rows, DbError *err)
// {
//     ResultRow fetched;
//     ...
// /* Ends a query of User information */
// void query_UserInfo_Close(CUR_UserInfo *cursor)
// {
//     if (cursor->stmt == NULL) return;
//     ...
#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_query() {
    const Parameter cursor{plan.names.cursor + " *cursor"};
    const Parameter error{"DbError *err"};
    const std::vector<Parameter> open_parameters = {{"MYSQL *hMysql"}, {"DbSession *session"}, cursor,
                                                    {"const char *tail"}, {"MYSQL_BIND *params", true},
                                                    {"unsigned int param_count"}, error};
    add_function("int", plan.names.query, "Query data from", &TavrinExtended::write_query_contract,
                 &TavrinExtended::write_query_body)
        .parameters = open_parameters;
    add_function("int", plan.names.query_stream, "Stream data from", &TavrinExtended::write_query_stream_contract,
                 &TavrinExtended::write_query_stream_body)
        .parameters = open_parameters;
    Function& next_function = add_function("int", plan.names.query_next, "The next page of a query of",
                                           &TavrinExtended::write_query_next_contract,
                                           &TavrinExtended::write_query_next_body);
    next_function.parameters = {cursor, {plan.names.record + " *result"}, {"unsigned int *rows"}, error};
    Function& close_function = add_function("void", plan.names.query_close, "Ends a query of",
                                            &TavrinExtended::write_query_close_contract,
                                            &TavrinExtended::write_query_close_body);
    close_function.parameters = {cursor};
}

// ---------------------------------------------------------------------------
// open_query, written with the record helpers

void TavrinExtended::write_query_helper() {
    format(R"c(/* Opens the query of select_text, where and tail on the cursor:
 * %s, or streamed.  The key_count
 * parameters of where come before the param_count of tail. */
static int open_query(MYSQL *hMysql, DbSession *session, %s *cursor, const char *where,
                      MYSQL_BIND *keys, unsigned int key_count, const char *tail, MYSQL_BIND *params,
                      unsigned int param_count, int streamed, DbError *err)
{
)c",
           plan.record.wholes == 0 ? "its result read whole into the client" : "through a cursor on the server",
           plan.names.cursor.c_str());
    write_lines(R"c(
    size_t size = sizeof(select_text) + strlen(where) + 1 + (tail != NULL ? strlen(tail) : 0);
    size_t used = 0;
    char *sql = (char *)malloc(size);
    MYSQL_BIND *both = params;
    MYSQL_STMT *stmt;

    cursor->stmt = NULL;
    cursor->session = session;
    cursor->taken.stmt = NULL;
    cursor->taken.sql = NULL;
    cursor->generation = 0;
    cursor->streamed = streamed;
)c");
    if (plan.record.wholes != 0) write("    cursor->held = NULL;\n");
    write_lines(R"c(
    if (sql == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    sql_put(sql, size, &used, select_text);
    sql_put(sql, size, &used, where);
    if (tail != NULL) {
        sql_put(sql, size, &used, " ");
        sql_put(sql, size, &used, tail);
    }
    if (key_count != 0) {
        both = (MYSQL_BIND *)malloc(sizeof(MYSQL_BIND) * (key_count + param_count));
        if (both == NULL) {
            free(sql);
            return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
        }
        memcpy(both, keys, sizeof(MYSQL_BIND) * key_count);
        if (params != NULL && param_count != 0) memcpy(both + key_count, params, sizeof(MYSQL_BIND) * param_count);
    }
)c");
    if (plan.record.wholes == 0) {
        write_lines(R"c(
    stmt = run_statement(hMysql, session, sql, used, both, key_count + param_count, 0, 0, err);
    free(sql);
    if (both != params) free(both);
    if (stmt == NULL) return FUNC_FAIL;
    /* Read whole, the pages are taken from the client's copy of the result */
    if (!streamed && mysql_stmt_store_result(stmt) != 0) return end_failed(session, stmt, err);
)c");
    } else {
        write_lines(R"c(
    /* Not streamed, a cursor on the server: the rows come PAGE_SIZE at a
     * time, so that the client holds the values of one page, never the
     * whole result */
    stmt = run_statement(hMysql, session, sql, used, both, key_count + param_count, 0, streamed ? 0 : PAGE_SIZE,
                         err);
    free(sql);
    if (both != params) free(both);
    if (stmt == NULL) return FUNC_FAIL;
)c");
    }
    write_moved_check(plan.record, "    ", "select_shape", "return FUNC_FAIL;");
    write_lines(R"c(
    take_statement(session, stmt, &cursor->taken, &cursor->generation);
    cursor->stmt = stmt;
    if (streamed && session != NULL) session->streaming = stmt;
    return no_error(err, FUNC_SUCCESS);
}

)c");
}

// ---------------------------------------------------------------------------
// query_<T>

void TavrinExtended::write_query_contract(const TableModel& table, const Function&) {
    format(R"c(/* Opens a query of every column of %s: "Select <columns> From %s "
 * followed by `tail` (NULL, or for example "Where age > ? Order By id"),
 * whose param_count markers are bound to `params`.  Values go only into
 * the parameters, never into the text.  %s ends it, also
 * after a failure. */
)c",
           comment_text(table.name).c_str(), comment_text(sql_identifier(table.name)).c_str(),
           plan.names.query_close.c_str());
}

int TavrinExtended::write_query_body(const TableModel&, const Function&) {
    write_lines(R"c(
{
    return open_query(hMysql, session, cursor, "", NULL, 0, tail, params, param_count, 0, err);
}

)c");
    return 0;
}

// ---------------------------------------------------------------------------
// query_<T>_Stream

void TavrinExtended::write_query_stream_contract(const TableModel&, const Function&) {
    format(R"c(/* Opens the same query as %s, streamed: %s takes
 * the rows from the server as it goes, in the memory of one page, and the
 * connection runs no other statement until %s (a function
 * given the same session fails with SQLSTATE HY010 meanwhile, any other
 * statement with "Commands out of sync").  For results too large for the
 * client's memory. */
)c",
           plan.names.query.c_str(), plan.names.query_next.c_str(), plan.names.query_close.c_str());
}

int TavrinExtended::write_query_stream_body(const TableModel&, const Function&) {
    write_lines(R"c(
{
    return open_query(hMysql, session, cursor, "", NULL, 0, tail, params, param_count, 1, err);
}

)c");
    return 0;
}

// ---------------------------------------------------------------------------
// query_<T>_Next

void TavrinExtended::write_query_next_contract(const TableModel&, const Function&) {
    if (plan.record.wholes == 0) {
        format(R"c(/* The next page of an open query: up to PAGE_SIZE records into result[],
 * which must hold PAGE_SIZE, and their number into *rows.  NOT_FOUND when
 * no row is left.  After %s the pages come from the result the
 * client read once and keeps, so that paging through N rows costs O(N) and
 * other statements may run on the connection in between; after
 * %s they come from the server. */
)c",
               plan.names.query.c_str(), plan.names.query_stream.c_str());
        return;
    }
    format(R"c(/* The next page of an open query: up to PAGE_SIZE records into result[],
 * which must hold PAGE_SIZE, and their number into *rows.  NOT_FOUND when
 * no row is left.  %s keeps a cursor on the server, which hands
 * over PAGE_SIZE rows a call: the client holds one page at a time (its rows
 * and the values read from them), whatever the length of the result; other
 * statements may run on the connection in between.  After %s
 * the rows come from the server as they are taken.  The values held whole
 * of the page hold until the next call or %s. */
)c",
           plan.names.query.c_str(), plan.names.query_stream.c_str(), plan.names.query_close.c_str());
}

int TavrinExtended::write_query_next_body(const TableModel&, const Function&) {
    format(R"c({
    ResultRow fetched;
    %s row;
    int ret;

)c",
           plan.names.record.c_str());
    write_lines(R"c(
    *rows = 0;
    if (cursor->stmt == NULL) return keep_error(err, FUNC_FAIL, 0, "HY010", "The query is not open");
)c");
    if (plan.record.wholes != 0) write("    release_held(&cursor->held);  /* the values of the page before */\n");
    write_lines(R"c(
    memset(&row, 0, sizeof(row));
    bind_result_row(&fetched, &row);
    if (mysql_stmt_bind_result(cursor->stmt, fetched.bind) != 0) return statement_error(cursor->stmt, err);
    while (*rows < PAGE_SIZE) {
        ret = mysql_stmt_fetch(cursor->stmt);
        if (ret == MYSQL_NO_DATA) break;
        if (ret == 1) return statement_error(cursor->stmt, err);
)c");
    write(plan.record.wholes == 0
              ? "        if (finish_result_row(&fetched, &row, err) != FUNC_SUCCESS) return FUNC_FAIL;\n"
              : "        if (finish_result_row(cursor->stmt, &fetched, &row, &cursor->held, err) != FUNC_SUCCESS)\n"
                "            return FUNC_FAIL;\n");
    write_lines(R"c(
        result[(*rows)++] = row;
    }
    return no_error(err, *rows == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

)c");
    return 0;
}

// ---------------------------------------------------------------------------
// query_<T>_Close

void TavrinExtended::write_query_close_contract(const TableModel&, const Function&) {
    write_lines(R"c(
/* Ends a query; closing it again does nothing. */
)c");
}

int TavrinExtended::write_query_close_body(const TableModel&, const Function&) {
    write_lines(R"c(
{
    if (cursor->stmt == NULL) return;
    if (cursor->streamed && cursor->session != NULL && cursor->session->streaming == cursor->stmt)
        cursor->session->streaming = NULL;
    give_back(cursor->session, &cursor->taken, cursor->generation);
    cursor->stmt = NULL;
)c");
    if (plan.record.wholes != 0) write("    release_held(&cursor->held);\n");
    write("}\n");
    return 0;
}

}  // namespace tavrin
