// The functions of the extended <table>.c: insert, update, select and delete
// by key, and the paged query.  The statements of insert and update are
// built at run time, since the NULL flags of the record choose their
// columns; every value goes in through a parameter bound from bind_record.
//
// int insert_UserInfo(MYSQL *hMysql, ST_UserInfo *par, DbError *err)
// {
//     ...
//     sql_put(sql, sizeof(sql), &used, "Insert Into user_info (");
//     sql_item(sql, sizeof(sql), &used, n, "user_name");
//     params[n++] = all[1];
//     ...
#include <cstdio>

#include "../Escape.h"
#include "TavrinExtended.h"

namespace tavrin {

namespace {

// This text relies on the names hMysql, sql, used, params, n, stmt and err, so it goes only into
// functions whose locals came from write_locals. The query function spells out its own call,
// because its statement text is on the heap and must be freed before it can return.
constexpr const char* run_text = R"c(
    stmt = run_statement(hMysql, sql, used, params, n, err);
    if (stmt == NULL) return FUNC_FAIL;
)c";

}  // namespace

// The locals of a statement function, and the parameters of the record
// bound in all[].
void TavrinExtended::write_locals(const std::string& sql_size, int params, const char* more) {
    // all[] has one slot per listed column, while params[] holds only what the statement takes,
    // copied from it in the order of the ? marks. C has no arrays of length zero, hence at least
    // 1. The text in more must end with a newline, so that a blank line parts the declarations
    // from the calls. The memset matters for insert, which sets nothing but buffer_type for a
    // NULL.
    format(R"c(    char sql[%s];
    size_t used = 0;
    unsigned int n = 0;
    MYSQL_BIND all[%d];
    MYSQL_BIND params[%d];
    MYSQL_STMT *stmt;
%s
    bind_record(all, par);
    memset(params, 0, sizeof(params));
)c",
           sql_size.c_str(), listed, params > 0 ? params : 1, more);
}

// /* No select_UserRole_ByKey: user_role has no key column */
void TavrinExtended::write_missing_function(ITable* table, const char* function, const char* why) {
    format("/* No %s_%s_ByKey: %s %s */\n\n", function, member_name(table->name()).c_str(),
           comment_text(table->name()).c_str(), why);
}

// ---------------------------------------------------------------------------
// insert_<T>

int TavrinExtended::write_insert_function(ITable* table) {
    const std::string identifier = member_name(table->name());
    const std::string name = sql_identifier(table->name());
    format("/* Insert data to %s */\n", heading_text(table).c_str());
    format("int insert_%s(MYSQL *hMysql, ST_%s *par, DbError *err)\n{\n", identifier.c_str(), identifier.c_str());
    // "Insert Into " name " (" items ") Values (" marks ")"
    const int size = 12 + static_cast<int>(name.size()) + 2 + insert_text_size + 10 + 1 + 1;
    // The size adds up the fixed pieces and the closing NUL, so insert_text_size has to cover the
    // column names, the commas and the marks. inserted is the upper bound of n, since flags may
    // drop columns at run time.
    write_locals(std::to_string(size), inserted, "    unsigned int i;\n");
    format("    sql_put(sql, sizeof(sql), &used, \"Insert Into %s (\");\n", c_literal(name).c_str());
    item_count = 0;
    if (walk(table, &TavrinExtended::insert_item) != 0) return -1;
    // The number of marks is n, which works because each branch of insert_item adds exactly one
    // parameter for each name it puts in the list. With n at 3 the loop writes "?, ?, ?". With n
    // at 0 the statement ends in "() Values ()", which MySQL takes as a row of defaults.
    write_lines(R"c(
    sql_put(sql, sizeof(sql), &used, ") Values (");
    for (i = 0; i < n; i++) sql_put(sql, sizeof(sql), &used, i != 0 ? ", ?" : "?");
    sql_put(sql, sizeof(sql), &used, ")");
)c");
    write(run_text);
    item_count = 0;
    // The new key is read from the statement handle, so this code must come before
    // mysql_stmt_close.
    if (walk(table, &TavrinExtended::insert_new_key) != 0) return -1;
    write_lines(R"c(
    mysql_stmt_close(stmt);
    return no_error(err, FUNC_SUCCESS);
}

)c");
    return 0;
}

//     if (!par->CreatedIsNull) {
//         sql_item(sql, sizeof(sql), &used, n, "created");
//         params[n++] = all[3];
//     }
int TavrinExtended::insert_item(IColumn* column) {
    if (is_left_out(column)) return 0;
    // The index counts every column that is not left out, even one that is not inserted, to stay
    // in step with the slots of all[]. Counting after the next test would shift all later columns
    // to a wrong slot.
    const int index = item_count++;
    if (!is_inserted(column)) return 0;
    const std::string name = sql_name_literal(column->name());
    const std::string flag = flag_name(column);
    if (!is_flagged(column)) {
        format("    sql_item(sql, sizeof(sql), &used, n, \"%s\");\n"
               "    params[n++] = all[%d];\n",
               name.c_str(), index);
    } else if (server_fills(column)) {
        // A NULL here leaves the column out of the statement altogether, so the server supplies
        // the value. Name and parameter are skipped together, which keeps the marks equal to n.
        format(R"c(    if (!par->%s) {
        sql_item(sql, sizeof(sql), &used, n, "%s");
        params[n++] = all[%d];
    }
)c",
               flag.c_str(), name.c_str(), index);
    } else {
        // The column stays in the list and an explicit NULL is bound, so a default of the column
        // is not used in its place. n is raised after the if, since both branches write params[n].
        format(R"c(    sql_item(sql, sizeof(sql), &used, n, "%s");
    if (par->%s) params[n].buffer_type = MYSQL_TYPE_NULL;
    else params[n] = all[%d];
    n++;
)c",
               name.c_str(), flag.c_str(), index);
    }
    return 0;
}

//     /* The key the server gave the new row */
//     if (par->IdIsNull) {
//         par->Id = (unsigned int)mysql_stmt_insert_id(stmt);
//         par->IdIsNull = 0;
//     }
int TavrinExtended::insert_new_key(IColumn* column) {
    // The generated code assigns a number with a cast, so a column with a string buffer is passed
    // over. A key the caller gave, with its flag at 0, is kept.
    if (is_left_out(column) || !column->is_auto_increment() || string_buffer_size(column) > 0) return 0;
    const std::string member = member_name(column->name());
    format(R"c(    /* The key the server gave the new row */
    if (par->%s) {
        par->%s = (%s)mysql_stmt_insert_id(stmt);
        par->%s = 0;
    }
)c",
           flag_name(column).c_str(), member.c_str(), c_type_name(column).c_str(), flag_name(column).c_str());
    return 0;
}

// ---------------------------------------------------------------------------
// update_<T>_ByKey

int TavrinExtended::write_update_function(ITable* table) {
    // Without a key no condition could pick out one row, so a comment takes the place of the
    // function. This counts as success and the walk over the tables can go on.
    if (keys == 0) {
        write_missing_function(table, "update", "has no key column");
        return 0;
    }
    // An empty list after Set would not be valid SQL.
    if (set_columns == 0) {
        write_missing_function(table, "update", "has only key columns");
        return 0;
    }
    const std::string identifier = member_name(table->name());
    const std::string name = sql_identifier(table->name());
    format("/* Update data of %s */\n", heading_text(table).c_str());
    format("int update_%s_ByKey(MYSQL *hMysql, ST_%s *par, DbError *err)\n{\n", identifier.c_str(),
           identifier.c_str());
    // "Update " name " Set " items where
    const int size = 7 + static_cast<int>(name.size()) + 5 + update_text_size + static_cast<int>(where_text.size()) + 1;
    // set counts the items of the list and n the parameters, because a NULL column adds an item
    // but no parameter. If the first column is NULL and the second is not, set goes to 2 and n
    // only to 1; with n as the item number the second would be taken for the first. params[] has
    // room for the case that no column is NULL, plus the keys.
    write_locals(std::to_string(size), set_columns + keys, "    unsigned int set = 0;\n    my_ulonglong matched;\n");
    format("    sql_put(sql, sizeof(sql), &used, \"Update %s Set \");\n", c_literal(name).c_str());
    item_count = 0;
    if (walk(table, &TavrinExtended::set_item) != 0) return -1;
    if (write_key_params(table) != 0) return -1;
    write(run_text);
    // Success depends on the rows matched, since MySQL's usual count for an update leaves out rows
    // that already hold the new values. The count is taken while the statement is still open.
    write_lines(R"c(
    matched = matched_rows(hMysql, stmt);
    mysql_stmt_close(stmt);
    return no_error(err, matched == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

)c");
    return 0;
}

//     if (par->AgeIsNull) {
//         sql_item(sql, sizeof(sql), &used, set++, "age = NULL");
//     } else {
//         sql_item(sql, sizeof(sql), &used, set++, "age = ?");
//         params[n++] = all[2];
//     }
int TavrinExtended::set_item(IColumn* column) {
    if (is_left_out(column)) return 0;
    const int index = item_count++;
    if (!is_set_column(column)) return 0;
    const std::string name = sql_name_literal(column->name());
    if (!is_flagged(column)) {
        format("    sql_item(sql, sizeof(sql), &used, set++, \"%s = ?\");\n"
               "    params[n++] = all[%d];\n",
               name.c_str(), index);
        return 0;
    }
    // NULL and DEFAULT are written into the text, as the keyword DEFAULT cannot be bound as a
    // parameter. A flagged column that may not be NULL gets DEFAULT, for example "created =
    // DEFAULT".
    format(R"c(    if (par->%s) {
        sql_item(sql, sizeof(sql), &used, set++, "%s = %s");
    } else {
        sql_item(sql, sizeof(sql), &used, set++, "%s = ?");
        params[n++] = all[%d];
    }
)c",
           flag_name(column).c_str(), name.c_str(), is_nullable(column) ? "NULL" : "DEFAULT", name.c_str(), index);
    return 0;
}

// ---------------------------------------------------------------------------
// The key: " Where id = ? And ...", its parameters after the others

int TavrinExtended::write_key_params(ITable* table) {
    // Parameters match the marks by position, so this must follow all other items, and where_text
    // must name the keys in the order of the walk. With two values set and the key in all[0], the
    // key becomes params[2] and n ends at 3.
    format("    sql_put(sql, sizeof(sql), &used, \"%s\");\n", c_literal(where_text).c_str());
    item_count = 0;
    return walk(table, &TavrinExtended::key_param);
}

//     params[n++] = all[0];
int TavrinExtended::key_param(IColumn* column) {
    if (is_left_out(column)) return 0;
    // Columns that are not keys are counted too: a key in the third listed column is all[2].
    const int index = item_count++;
    if (is_key_column(column)) format("    params[n++] = all[%d];\n", index);
    return 0;
}

// ---------------------------------------------------------------------------
// select_<T>_ByKey and delete_<T>_ByKey

int TavrinExtended::write_select_function(ITable* table) {
    if (keys == 0) {
        write_missing_function(table, "select", "has no key column");
        return 0;
    }
    const std::string identifier = member_name(table->name());
    format("/* Select data from %s */\n", heading_text(table).c_str());
    format("int select_%s_ByKey(MYSQL *hMysql, ST_%s *par, DbError *err)\n{\n", identifier.c_str(),
           identifier.c_str());
    char more[160];
    // The fixed text is 89 characters and three ints add at most 33, so 160 is enough. Check this
    // again when adding a local, since snprintf cuts a longer text without an error.
    std::snprintf(more, sizeof(more),
                  "    MYSQL_BIND result[%d];\n    my_bool is_null[%d];\n    unsigned long length[%d];\n"
                  "    int ret;\n",
                  listed, listed, listed);
    // sizeof(select_text) already includes the closing NUL, so only the length of the condition is
    // added.
    write_locals("sizeof(select_text) + " + std::to_string(where_text.size()), keys, more);
    write("    sql_put(sql, sizeof(sql), &used, select_text);\n");
    if (write_key_params(table) != 0) return -1;
    write(run_text);
    // The record is both input and output: its key is sent first, and only then are its members
    // bound to receive the row. The statement is closed before the test for MYSQL_NO_DATA, so both
    // ways out release it.
    write_lines(R"c(
    bind_result_row(result, is_null, length, par);
    if (mysql_stmt_bind_result(stmt, result) != 0) return close_failed(stmt, err);
    /* A text longer than its member is cut to it (MYSQL_DATA_TRUNCATED) */
    ret = mysql_stmt_fetch(stmt);
    if (ret == 1) return close_failed(stmt, err);
    mysql_stmt_close(stmt);
    if (ret == MYSQL_NO_DATA) return no_error(err, NOT_FOUND);
    finish_result_row(par, is_null);
    return no_error(err, FUNC_SUCCESS);
}

)c");
    return 0;
}

int TavrinExtended::write_delete_function(ITable* table) {
    if (keys == 0) {
        write_missing_function(table, "delete", "has no key column");
        return 0;
    }
    const std::string identifier = member_name(table->name());
    const std::string name = sql_identifier(table->name());
    format("/* Delete data from %s */\n", heading_text(table).c_str());
    format("int delete_%s_ByKey(MYSQL *hMysql, ST_%s *par, DbError *err)\n{\n", identifier.c_str(),
           identifier.c_str());
    // "Delete From " name where
    const int size = 12 + static_cast<int>(name.size()) + static_cast<int>(where_text.size()) + 1;
    // For user_info with the condition " Where id = ?" the size is 12 + 9 + 13 + 1 = 35.
    write_locals(std::to_string(size), keys, "    my_ulonglong deleted;\n");
    format("    sql_put(sql, sizeof(sql), &used, \"Delete From %s\");\n", c_literal(name).c_str());
    if (write_key_params(table) != 0) return -1;
    write(run_text);
    write_lines(R"c(
    deleted = mysql_stmt_affected_rows(stmt);
    mysql_stmt_close(stmt);
    return no_error(err, deleted == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

)c");
    return 0;
}

// ---------------------------------------------------------------------------
// query_<T>, query_<T>_Next, query_<T>_Close

int TavrinExtended::write_query_functions(ITable* table) {
    const std::string identifier = member_name(table->name());
    // t points into identifier, which must stay alive and unchanged until the last format below.
    const char* t = identifier.c_str();
    const std::string heading = heading_text(table);
    format("/* Query data from %s */\n", heading.c_str());
    format("int query_%s(MYSQL *hMysql, CUR_%s *cursor, const char *tail, MYSQL_BIND *params,\n", t, t);
    // "int query_" and the bracket take 11 characters, so the second line of parameters starts
    // under the first parameter; for UserInfo that is column 19.
    write_spaces(static_cast<int>(identifier.size()) + 11);
    write("unsigned int param_count, DbError *err)\n");
    // cursor->stmt is set to NULL before anything can fail, so Next and Close can be called after
    // a failed query. The 1 in size is the space before tail; the NUL is in sizeof. Storing the
    // result also frees the connection for other statements between two pages.
    write_lines(R"c(
{
    size_t size = sizeof(select_text) + 1 + (tail != NULL ? strlen(tail) : 0);
    size_t used = 0;
    char *sql = (char *)malloc(size);

    cursor->stmt = NULL;
    if (sql == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    sql_put(sql, size, &used, select_text);
    if (tail != NULL) {
        sql_put(sql, size, &used, " ");
        sql_put(sql, size, &used, tail);
    }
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
    format("/* The next page of a query of %s */\n", heading.c_str());
    format("int query_%s_Next(CUR_%s *cursor, ST_%s *result, unsigned int *rows, DbError *err)\n", t, t, t);
    format(R"c({
    MYSQL_BIND bind[%d];
    my_bool is_null[%d];
    unsigned long length[%d];
    ST_%s row;
    int ret;

)c",
           listed, listed, listed, t);
    // The bindings point to locals, so each call binds again. The caller's array needs PAGE_SIZE
    // elements. If PAGE_SIZE were 20, 45 rows would come as 20, 20 and 5, and the next call would
    // give NOT_FOUND with *rows at 0. An error leaves the statement open for Close, and *rows
    // tells how many rows were copied before it.
    write_lines(R"c(
    *rows = 0;
    if (cursor->stmt == NULL) return keep_error(err, FUNC_FAIL, 0, "HY010", "The query is not open");
    memset(&row, 0, sizeof(row));
    bind_result_row(bind, is_null, length, &row);
    if (mysql_stmt_bind_result(cursor->stmt, bind) != 0) return statement_error(cursor->stmt, err);
    while (*rows < PAGE_SIZE) {
        ret = mysql_stmt_fetch(cursor->stmt);
        if (ret == MYSQL_NO_DATA) break;
        if (ret == 1) return statement_error(cursor->stmt, err);
        finish_result_row(&row, is_null);
        result[(*rows)++] = row;
    }
    return no_error(err, *rows == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

)c");
    format("/* Ends a query of %s */\n", heading.c_str());
    format("void query_%s_Close(CUR_%s *cursor)\n", t, t);
    // Setting stmt to NULL makes a second Close do nothing and a later Next report that the query
    // is not open.
    write_lines(R"c(
{
    if (cursor->stmt != NULL) mysql_stmt_close(cursor->stmt);
    cursor->stmt = NULL;
}
)c");
    return 0;
}

}  // namespace tavrin
