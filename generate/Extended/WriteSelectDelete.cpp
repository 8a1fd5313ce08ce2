// select_<T>_ByKey and delete_<T>_ByKey: the row with the record's key read
// into the record, or deleted.  A table without key columns gets neither.
//
// In <table>.h:
//
// /* Reads the row with the record's key into the record; NOT_FOUND when
//  * there is none. */
// int select_UserInfo_ByKey(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err);
//
// /* Deletes the row with the record's key; NOT_FOUND when there is none. */
// int delete_UserInfo_ByKey(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err);
//
// In <table>.c:
//
// /* Select data from User information */
// int select_UserInfo_ByKey(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err)
// {
//     char sql[sizeof(select_text) + 13];
//     ...
//     sql_put(sql, sizeof(sql), &used, select_text);
//     sql_put(sql, sizeof(sql), &used, " Where id = ?");
//     params[n++] = all[0];
//     ...
//     if (result_moved(session, stmt, select_shape, "user_info", err)) return FUNC_FAIL;
//     bind_result_row(&fetched, &stored);
//     ...
//
// /* Delete data from User information */
// int delete_UserInfo_ByKey(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err)
// {
//     ...
//     sql_put(sql, sizeof(sql), &used, "Delete From user_info");
//     sql_put(sql, sizeof(sql), &used, " Where id = ?");
//     ...
//     deleted = mysql_stmt_affected_rows(stmt);
//     ...
#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_select_and_delete() {
    const char* missing = plan.record.keys == 0 ? "has no key column" : nullptr;
    Function& select_function = add_function("int", plan.names.select_by_key, "Select data from",
                                             &TavrinExtended::write_select_contract,
                                             &TavrinExtended::write_select_body);
    select_function.parameters = record_parameters();
    select_function.missing = missing;
    Function& delete_function = add_function("int", plan.names.delete_by_key, "Delete data from",
                                             &TavrinExtended::write_delete_contract,
                                             &TavrinExtended::write_delete_body);
    delete_function.parameters = record_parameters();
    delete_function.missing = missing;
}

// ---------------------------------------------------------------------------
// select_<T>_ByKey

void TavrinExtended::write_select_contract(const TableModel&, const Function&) {
    write_lines(R"c(
/* Reads the row with the record's key into the record; NOT_FOUND when
 * there is none. */
)c");
}

int TavrinExtended::write_select_body(const TableModel& table, const Function& function) {
    const Lookup* lookup = function.lookup >= 0 ? &plan.lookups[static_cast<std::size_t>(function.lookup)] : nullptr;
    const std::string& where = lookup != nullptr ? lookup->where : plan.where_text;
    write("{\n");
    write_statement_locals("sizeof(select_text) + " + std::to_string(where.size()),
                           lookup != nullptr ? static_cast<int>(lookup->fields.size()) : plan.record.keys);
    format("    %s stored;\n", plan.names.record.c_str());
    write("    ResultRow fetched;\n");
    if (plan.record.wholes != 0) write("    void *held = NULL;\n");
    write("    int ret;\n");
    write_record_params();
    write("    sql_put(sql, sizeof(sql), &used, select_text);\n");
    if (lookup != nullptr) {
        format("    sql_put(sql, sizeof(sql), &used, \"%s\");\n", c_literal(where).c_str());
        write_lookup_params(*lookup, "params");
    } else if (write_key_params(table) != 0) {
        return -1;
    }
    write_run_statement();
    write_fetch_into_record();
    return 0;
}

// The end of select_<T>_ByKey, and of an insert that reads the row back
// through RETURNING: the row fetched into a copy, `stored` (a local the
// function declares), which becomes the record only when the whole row came:
// a failure leaves the record as it was.
//
//     if (result_moved(session, stmt, select_shape, "user_info", err)) return FUNC_FAIL;
//     stored = *par;
//     bind_result_row(&fetched, &stored);
//     ...
//     *par = stored;
//     return no_error(err, FUNC_SUCCESS);
// }
void TavrinExtended::write_fetch_into_record() {
    write_moved_check(plan.record, "    ", "select_shape", "return FUNC_FAIL;");
    write_lines(R"c(
    stored = *par;  /* the bytes a row leaves alone (past a text's end) stay as they were */
    bind_result_row(&fetched, &stored);
    if (mysql_stmt_bind_result(stmt, fetched.bind) != 0) return end_failed(session, stmt, err);
    ret = mysql_stmt_fetch(stmt);
    if (ret == 1) return end_failed(session, stmt, err);
    if (ret == MYSQL_NO_DATA) {
        end_statement(session, stmt);
        return no_error(err, NOT_FOUND);
    }
)c");
    if (plan.record.wholes == 0) {
        write_lines(R"c(
    ret = finish_result_row(&fetched, &stored, err);
    end_statement(session, stmt);
    if (ret != FUNC_SUCCESS) return ret;
    *par = stored;
    return no_error(err, FUNC_SUCCESS);
}

)c");
    } else {
        // The block the record held goes only after the new values came:
        // a key held whole may lie in it.
        write_lines(R"c(
    ret = finish_result_row(stmt, &fetched, &stored, &held, err);
    end_statement(session, stmt);
    if (ret != FUNC_SUCCESS) return ret;
    /* The block of the record's previous read goes; the record holds the new one */
    release_held(&par->held);
    stored.held = held;
    *par = stored;
    return no_error(err, FUNC_SUCCESS);
}

)c");
    }
}

// ---------------------------------------------------------------------------
// delete_<T>_ByKey

void TavrinExtended::write_delete_contract(const TableModel&, const Function&) {
    write_lines(R"c(
/* Deletes the row with the record's key; NOT_FOUND when there is none. */
)c");
}

int TavrinExtended::write_delete_body(const TableModel& table, const Function&) {
    const std::string name = sql_identifier(table.name);
    write("{\n");
    // "Delete From " name where
    const int size = 12 + static_cast<int>(name.size()) + static_cast<int>(plan.where_text.size()) + 1;
    write_statement_locals(std::to_string(size), plan.record.keys);
    write("    my_ulonglong deleted;\n");
    write_record_params();
    format("    sql_put(sql, sizeof(sql), &used, \"Delete From %s\");\n", c_literal(name).c_str());
    if (write_key_params(table) != 0) return -1;
    write_run_statement();
    write_lines(R"c(
    deleted = mysql_stmt_affected_rows(stmt);
    end_statement(session, stmt);
    return no_error(err, deleted == 0 ? NOT_FOUND : FUNC_SUCCESS);
}

)c");
    return 0;
}

}  // namespace tavrin
