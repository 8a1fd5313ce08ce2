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
#include "../Escape.h"
#include "TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_update() {
    Function& update_function = add_function("int", names.update_by_key, "Update data of",
                                             &TavrinExtended::write_update_contract,
                                             &TavrinExtended::write_update_body);
    update_function.parameters = record_parameters();
    if (keys == 0)
        update_function.missing = "has no key column";
    else if (set_columns == 0)
        update_function.missing = "has only key columns";
}

void TavrinExtended::write_update_contract(ITable*, const Function&) {
    write_lines(R"c(
/* Sets every non-key column of the row with the record's key: a flagged
 * column to NULL when it may be NULL, else to its default.  NOT_FOUND when
 * no row has the key. */
)c");
}

int TavrinExtended::write_update_body(ITable* table, const Function&) {
    const std::string name = sql_identifier(table->name());
    write("{\n");
    // "Update " name " Set " items where
    const int size = 7 + static_cast<int>(name.size()) + 5 + update_text_size + static_cast<int>(where_text.size()) + 1;
    write_statement_locals(std::to_string(size), set_columns + keys);
    write_lines(R"c(
    unsigned int set = 0;
    my_ulonglong matched;
)c");
    write_record_params();
    format("    sql_put(sql, sizeof(sql), &used, \"Update %s Set \");\n", c_literal(name).c_str());
    item_count = 0;
    if (walk(table, &TavrinExtended::set_item) != 0) return -1;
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

}  // namespace tavrin
