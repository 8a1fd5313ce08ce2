// insert_<T>: stores the record as a new row.  Its statement is built at run
// time, since the NULL flags of the record choose its columns; every value
// goes in through a parameter bound from bind_record.
//
// In <table>.h:
//
// /* Inserts the record as a new row.  A flagged column is left to the server
//  * when it has a default or is auto-increment, and is NULL otherwise; the
//  * auto-increment key of the new row comes back in the record. */
// int insert_UserInfo(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err);
//
// In <table>.c:
//
// /* Insert data to User information */
// int insert_UserInfo(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err)
// {
//     ...
//     sql_put(sql, sizeof(sql), &used, "Insert Into user_info (");
//     sql_item(sql, sizeof(sql), &used, n, "user_name");
//     params[n++] = all[1];
//     ...
//     stmt = run_statement(hMysql, session, sql, used, params, n, 0, 0, err);
//     if (stmt == NULL) return FUNC_FAIL;
//     /* The key the server gave the new row */
//     ...
#include "../Escape.h"
#include "TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_insert() {
    add_function("int", names.insert, "Insert data to", &TavrinExtended::write_insert_contract,
                 &TavrinExtended::write_insert_body)
        .parameters = record_parameters();
}

void TavrinExtended::write_insert_contract(ITable*, const Function&) {
    write_lines(R"c(
/* Inserts the record as a new row.  A flagged column is left to the server
 * when it has a default or is auto-increment, and is NULL otherwise; the
 * auto-increment key of the new row comes back in the record. */
)c");
}

int TavrinExtended::write_insert_body(ITable* table, const Function&) {
    const std::string name = sql_identifier(table->name());
    write("{\n");
    // "Insert Into " name " (" items ") Values (" marks ")"
    const int size = 12 + static_cast<int>(name.size()) + 2 + insert_text_size + 10 + 1 + 1;
    write_statement_locals(std::to_string(size), inserted);
    write("    unsigned int i;\n");
    write_record_params();
    format("    sql_put(sql, sizeof(sql), &used, \"Insert Into %s (\");\n", c_literal(name).c_str());
    item_count = 0;
    if (walk(table, &TavrinExtended::insert_item) != 0) return -1;
    write_lines(R"c(
    sql_put(sql, sizeof(sql), &used, ") Values (");
    for (i = 0; i < n; i++) sql_put(sql, sizeof(sql), &used, i != 0 ? ", ?" : "?");
    sql_put(sql, sizeof(sql), &used, ")");
)c");
    write_run_statement();
    item_count = 0;
    if (walk(table, &TavrinExtended::insert_new_key) != 0) return -1;
    write_end_statement();
    return 0;
}

//     if (!par->CreatedIsNull) {
//         sql_item(sql, sizeof(sql), &used, n, "created");
//         params[n++] = all[3];
//     }
int TavrinExtended::insert_item(IColumn* column) {
    if (is_left_out(column)) return 0;
    const int index = item_count++;
    if (!is_inserted(column)) return 0;
    const std::string name = sql_name_literal(column->name());
    const std::string flag = flag_name(column);
    if (!is_flagged(column)) {
        format("    sql_item(sql, sizeof(sql), &used, n, \"%s\");\n"
               "    params[n++] = all[%d];\n",
               name.c_str(), index);
    } else if (server_fills(column)) {
        format(R"c(    if (!par->%s) {
        sql_item(sql, sizeof(sql), &used, n, "%s");
        params[n++] = all[%d];
    }
)c",
               flag.c_str(), name.c_str(), index);
    } else {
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
    if (is_left_out(column) || !column->is_auto_increment() || holding(column) != Holding::plugin ||
        string_buffer_size(column) > 0)
        return 0;
    const std::string member = member_name(column->name());
    const std::string flag = flag_name(column);
    format(R"c(    /* The key the server gave the new row */
    if (par->%s) {
        par->%s = (%s)mysql_stmt_insert_id(stmt);
        par->%s = 0;
    }
)c",
           flag.c_str(), member.c_str(), c_type_name(column).c_str(), flag.c_str());
    return 0;
}

}  // namespace tavrin
