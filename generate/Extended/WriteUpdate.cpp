// update_<T>_ByKey: sets every non-key column of the row with the record's
// key.  Its statement is built at run time, since the NULL flags of the
// record choose NULL, DEFAULT or a parameter for each column.  A table
// without key columns, or with key columns only, does not get it.
//
// In <table>.h:
//
// /* Sets every non-key column of the row with the record's key: a flagged
//  * column to NULL when it may be NULL, else to its default.  NOT_FOUND when
//  * no row has the key. */
// int update_UserInfo_ByKey(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err);
//
// In <table>.c:
//
// /* Update data of User information */
// int update_UserInfo_ByKey(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err)
// {
//     ...
//     sql_put(sql, sizeof(sql), &used, "Update user_info Set ");
//     if (par->AgeIsNull) {
//         sql_item(sql, sizeof(sql), &used, set++, "age = NULL");
//     } else {
//         sql_item(sql, sizeof(sql), &used, set++, "age = ?");
//         params[n++] = all[2];
//     }
//     sql_put(sql, sizeof(sql), &used, " Where id = ?");
//     params[n++] = all[0];
//     ...
//     matched = matched_rows(hMysql, stmt);
//     ...
#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_update() {
    Function& update_function = add_function("int", plan.names.update_by_key, "Update data of",
                                             &TavrinExtended::write_update_contract,
                                             &TavrinExtended::write_update_body);
    update_function.parameters = record_parameters();
    if (plan.record.keys == 0)
        update_function.missing = "has no key column";
    else if (plan.record.set_columns == 0)
        update_function.missing = "has only key columns";
}

void TavrinExtended::write_update_contract(const TableModel&, const Function&) {
    write_lines(R"c(
/* Sets every non-key column of the row with the record's key: a flagged
 * column to NULL when it may be NULL, else to its default.  NOT_FOUND when
 * no row has the key. */
)c");
}

int TavrinExtended::write_update_body(const TableModel& table, const Function&) {
    write("{\n");
    write_update_locals(table);
    write_record_params();
    write_update_opening(table);
    if (each_column(plan.record, &TavrinExtended::set_item) != 0) return -1;
    return write_update_closing(table);
}

// The locals of an update by key, sized for every SET item at its longest
//     char sql[74];
//     ...
//     unsigned int set = 0;
//     my_ulonglong matched;
void TavrinExtended::write_update_locals(const TableModel& table) {
    const std::string name = sql_identifier(table.name);
    // "Update " name " Set " items where
    const int size =
        7 + static_cast<int>(name.size()) + 5 + plan.update_text_size + static_cast<int>(plan.where_text.size()) + 1;
    write_statement_locals(std::to_string(size), plan.record.set_columns + plan.record.keys);
    write_lines(R"c(
    unsigned int set = 0;
    my_ulonglong matched;
)c");
}

//     sql_put(sql, sizeof(sql), &used, "Update `order` Set ");
void TavrinExtended::write_update_opening(const TableModel& table) {
    format("    sql_put(sql, sizeof(sql), &used, \"Update %s Set \");\n",
           c_literal(sql_identifier(table.name)).c_str());
}

// The key, the statement run, and NOT_FOUND when no row matched
int TavrinExtended::write_update_closing(const TableModel& table) {
    if (write_key_params(table) != 0) return -1;
    write_run_statement();
    write_lines(R"c(
    matched = matched_rows(hMysql, stmt);
    end_statement(session, stmt);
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
int TavrinExtended::set_item(const ColumnPlan& column) {
    if (!column.set) return 0;
    const int index = column.place;
    const std::string& name = column.sql_name;
    if (!column.flagged) {
        format("    sql_item(sql, sizeof(sql), &used, set++, \"%s = ?\");\n"
               "    params[n++] = all[%d];\n",
               name.c_str(), index);
        return 0;
    }
    format(R"c(    if (par->%s) {
        sql_item(sql, sizeof(sql), &used, set++, "%s = %s");
    } else {
        sql_item(sql, sizeof(sql), &used, set++, "%s = ?");
        params[n++] = all[%d];
    }
)c",
           column.flag.c_str(), name.c_str(), column.nullable ? "NULL" : "DEFAULT", name.c_str(), index);
    return 0;
}

}  // namespace tavrin
