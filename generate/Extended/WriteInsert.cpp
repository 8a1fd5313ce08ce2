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
    if (!rereads) return;
    write(comment_block("Then the record holds the row as stored, as " + names.select_by_key +
                        " would read it: what the server filled in (defaults, computed columns, what a trigger "
                        "set).  The row comes back with the insert (RETURNING) where the server has it (MariaDB "
                        "10.5 and later), " +
                        (reread_by_key ? "else it is read by its key in the same call."
                                       : "else the record holds what was sent.") +
                        (wholes != 0 ? "  Its values held whole then lie in a block of its own, as after " +
                                           names.select_by_key + ": " + names.free_record + " frees it."
                                     : std::string())));
}

int TavrinExtended::write_insert_body(ITable* table, const Function&) {
    const std::string name = sql_identifier(table->name());
    write("{\n");
    if (rereads) write("    static const char returning[] = \" Returning\"\n" + select_text.substr(0, select_text.size() - 1) + ";\n");
    // "Insert Into " name " (" items ") Values (" marks ")"
    const int size = 12 + static_cast<int>(name.size()) + 2 + insert_text_size + 10 + 1 + 1;
    write_statement_locals(std::to_string(size) + (rereads ? " + sizeof(returning)" : ""), inserted);
    write("    unsigned int i;\n");
    if (rereads) {
        write_lines(R"c(
    unsigned int can;
    ResultRow fetched;
)c");
        if (wholes != 0) write("    void *held = NULL;\n");
        write("    int ret;\n");
    }
    write_record_params();
    if (rereads)
        write("    if (server_facts(hMysql, session, &can, NULL, err) != 0) return FUNC_FAIL;\n");
    if (write_insert_values(table) != 0) return -1;
    write("    sql_put(sql, sizeof(sql), &used, \")\");\n");
    if (rereads) write("    if ((can & SERVER_RETURNING) != 0) sql_put(sql, sizeof(sql), &used, returning);\n");
    write_run_statement();
    item_count = 0;
    if (walk(table, &TavrinExtended::insert_new_key) != 0) return -1;
    if (!rereads) {
        write_end_statement();
        return 0;
    }
    write("    if ((can & SERVER_RETURNING) == 0) {\n");
    if (reread_by_key)
        format(R"c(        end_statement(session, stmt);
        /* The row as stored, read back by its key */
        ret = %s(hMysql, session, par, err);
        return ret == NOT_FOUND ? no_error(err, FUNC_SUCCESS) : ret;
    }
)c",
               names.select_by_key.c_str());
    else
        write_lines(R"c(
        end_statement(session, stmt);
        return no_error(err, FUNC_SUCCESS);
    }
)c");
    write("    /* The row as stored, from RETURNING */\n");
    write_fetch_into_record();
    return 0;
}

// The insert's text up to its last marker, and its parameters; the
// caller writes what follows ("(" ... "?, ?" then ")" or the upsert's
// update):
//     sql_put(sql, sizeof(sql), &used, "Insert Into `order` (");
//     ...
//     for (i = 0; i < n; i++) sql_put(sql, sizeof(sql), &used, i != 0 ? ", ?" : "?");
int TavrinExtended::write_insert_values(ITable* table) {
    format("    sql_put(sql, sizeof(sql), &used, \"Insert Into %s (\");\n",
           c_literal(sql_identifier(table->name())).c_str());
    item_count = 0;
    if (walk(table, &TavrinExtended::insert_item) != 0) return -1;
    write_lines(R"c(
    sql_put(sql, sizeof(sql), &used, ") Values (");
    for (i = 0; i < n; i++) sql_put(sql, sizeof(sql), &used, i != 0 ? ", ?" : "?");
)c");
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
