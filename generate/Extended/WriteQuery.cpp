// query_<T>, query_<T>_Next and query_<T>_Close: the paged query of every
// column.  query_<T> runs the statement once and keeps its whole result in
// the cursor; query_<T>_Next takes PAGE_SIZE rows of it a call.  A table with
// values held whole gets a cursor on the server instead, which hands over
// PAGE_SIZE rows a call, and the cursor of the generated code holds the
// values of the page read last.
//
// In <table>.h:
//
// /* Opens a query of every column of user_info: "Select <columns> From user_info "
//  * ...
// int query_UserInfo(MYSQL *hMysql, CUR_UserInfo *cursor, const char *tail, MYSQL_BIND *params,
//                    unsigned int param_count, DbError *err);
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
// /* Query data from User information */
// int query_UserInfo(MYSQL *hMysql, CUR_UserInfo *cursor, const char *tail, MYSQL_BIND *params,
//                    unsigned int param_count, DbError *err)
// {
//     size_t size = sizeof(select_text) + 1 + (tail != NULL ? strlen(tail) : 0);
//     ...
// /* The next page of a query of User information */
// int query_UserInfo_Next(CUR_UserInfo *cursor, ST_UserInfo *result, unsigned int *rows, DbError *err)
// {
//     ResultRow fetched;
//     ...
// /* Ends a query of User information */
// void query_UserInfo_Close(CUR_UserInfo *cursor)
// {
//     if (cursor->stmt != NULL) mysql_stmt_close(cursor->stmt);
//     cursor->stmt = NULL;
// }
#include "../Escape.h"
#include "TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_query() {
    const Parameter cursor{names.cursor + " *cursor"};
    const Parameter error{"DbError *err"};
    Function& open_function = add_function("int", names.query, "Query data from",
                                           &TavrinExtended::write_query_contract, &TavrinExtended::write_query_body);
    open_function.parameters = {{"MYSQL *hMysql"}, cursor, {"const char *tail"}, {"MYSQL_BIND *params"},
                                {"unsigned int param_count", true}, error};
    Function& next_function = add_function("int", names.query_next, "The next page of a query of",
                                           &TavrinExtended::write_query_next_contract,
                                           &TavrinExtended::write_query_next_body);
    next_function.parameters = {cursor, {names.record + " *result"}, {"unsigned int *rows"}, error};
    Function& close_function = add_function("void", names.query_close, "Ends a query of",
                                            &TavrinExtended::write_query_close_contract,
                                            &TavrinExtended::write_query_close_body);
    close_function.parameters = {cursor};
}

// ---------------------------------------------------------------------------
// query_<T>

void TavrinExtended::write_query_contract(ITable* table, const Function&) {
    format(R"c(/* Opens a query of every column of %s: "Select <columns> From %s "
 * followed by `tail` (NULL, or for example "Where age > ? Order By id"),
 * whose param_count markers are bound to `params`.  Values go only into
 * the parameters, never into the text.  %s ends it, also
 * after a failure. */
)c",
           comment_text(table->name()).c_str(), comment_text(sql_identifier(table->name())).c_str(),
           names.query_close.c_str());
}

int TavrinExtended::write_query_body(ITable*, const Function&) {
    write_lines(R"c(
{
    size_t size = sizeof(select_text) + 1 + (tail != NULL ? strlen(tail) : 0);
    size_t used = 0;
    char *sql = (char *)malloc(size);
)c");
    if (wholes != 0) {
        write_lines(R"c(
    unsigned long cursor_type = CURSOR_TYPE_READ_ONLY;
    unsigned long prefetch = PAGE_SIZE;
)c");
    }
    write_lines(R"c(

    cursor->stmt = NULL;
)c");
    if (wholes != 0) write("    cursor->held = NULL;\n");
    write_lines(R"c(
    if (sql == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    sql_put(sql, size, &used, select_text);
    if (tail != NULL) {
        sql_put(sql, size, &used, " ");
        sql_put(sql, size, &used, tail);
    }
)c");
    if (wholes == 0) {
        write_lines(R"c(
    cursor->stmt = run_statement(hMysql, sql, used, params, param_count, err);
    free(sql);
    if (cursor->stmt == NULL) return FUNC_FAIL;
    /* The whole result is read once; the pages are taken from it */
    if (mysql_stmt_store_result(cursor->stmt) != 0) {
        close_failed(cursor->stmt, err);
        cursor->stmt = NULL;
        return FUNC_FAIL;
    }
    return no_error(err, FUNC_SUCCESS);
}

)c");
    } else {
        write_lines(R"c(
    cursor->stmt = prepare_statement(hMysql, sql, used, params, param_count, err);
    free(sql);
    if (cursor->stmt == NULL) return FUNC_FAIL;
    /* A cursor on the server: the rows come PAGE_SIZE at a time, so that
     * the client holds the values of one page, never the whole result */
    if (mysql_stmt_attr_set(cursor->stmt, STMT_ATTR_CURSOR_TYPE, &cursor_type) != 0 ||
        mysql_stmt_attr_set(cursor->stmt, STMT_ATTR_PREFETCH_ROWS, &prefetch) != 0 ||
        mysql_stmt_execute(cursor->stmt) != 0) {
        close_failed(cursor->stmt, err);
        cursor->stmt = NULL;
        return FUNC_FAIL;
    }
    return no_error(err, FUNC_SUCCESS);
}

)c");
    }
    return 0;
}

// ---------------------------------------------------------------------------
// query_<T>_Next

void TavrinExtended::write_query_next_contract(ITable*, const Function&) {
    if (wholes == 0) {
        format(R"c(/* The next page of an open query: up to PAGE_SIZE records into result[],
 * which must hold PAGE_SIZE, and their number into *rows.  NOT_FOUND when
 * no row is left.  %s reads the result once and the client keeps it
 * between calls, so that paging through N rows costs O(N); other statements
 * may run on the connection in between. */
)c",
               names.query.c_str());
        return;
    }
    format(R"c(/* The next page of an open query: up to PAGE_SIZE records into result[],
 * which must hold PAGE_SIZE, and their number into *rows.  NOT_FOUND when
 * no row is left.  %s keeps a cursor on the server, which hands
 * over PAGE_SIZE rows a call: the client holds one page at a time (its rows
 * and the values read from them), whatever the length of the result; other
 * statements may run on the connection in between.  The values held whole
 * of the page hold until the next call or %s. */
)c",
           names.query.c_str(), names.query_close.c_str());
}

int TavrinExtended::write_query_next_body(ITable*, const Function&) {
    format(R"c({
    ResultRow fetched;
    %s row;
    int ret;

)c",
           names.record.c_str());
    write_lines(R"c(
    *rows = 0;
    if (cursor->stmt == NULL) return keep_error(err, FUNC_FAIL, 0, "HY010", "The query is not open");
)c");
    if (wholes != 0) write("    release_held(&cursor->held);  /* the values of the page before */\n");
    write_lines(R"c(
    memset(&row, 0, sizeof(row));
    bind_result_row(&fetched, &row);
    if (mysql_stmt_bind_result(cursor->stmt, fetched.bind) != 0) return statement_error(cursor->stmt, err);
    while (*rows < PAGE_SIZE) {
        ret = mysql_stmt_fetch(cursor->stmt);
        if (ret == MYSQL_NO_DATA) break;
        if (ret == 1) return statement_error(cursor->stmt, err);
)c");
    write(wholes == 0 ? "        if (finish_result_row(&fetched, &row, err) != FUNC_SUCCESS) return FUNC_FAIL;\n"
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

void TavrinExtended::write_query_close_contract(ITable*, const Function&) {
    write_lines(R"c(
/* Ends a query; closing it again does nothing. */
)c");
}

int TavrinExtended::write_query_close_body(ITable*, const Function&) {
    write_lines(R"c(
{
    if (cursor->stmt != NULL) mysql_stmt_close(cursor->stmt);
    cursor->stmt = NULL;
)c");
    if (wholes != 0) write("    release_held(&cursor->held);\n");
    write("}\n");
    return 0;
}

}  // namespace tavrin
