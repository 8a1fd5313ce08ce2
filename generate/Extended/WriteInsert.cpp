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
#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_insert() {
    add_function("int", plan.names.insert, "Insert data to", &TavrinExtended::write_insert_contract,
                 &TavrinExtended::write_insert_body)
        .parameters = record_parameters();
}

void TavrinExtended::write_insert_contract(const TableModel&, const Function&) {
    write_lines(R"c(
/* Inserts the record as a new row.  A flagged column is left to the server
 * when it has a default or is auto-increment, and is NULL otherwise; the
 * auto-increment key of the new row comes back in the record. */
)c");
    if (!plan.rereads) return;
    write(comment_block("Then the record holds the row as stored, as " + plan.names.select_by_key +
                        " would read it: what the server filled in (defaults, computed columns, what a trigger "
                        "set).  The row comes back with the insert (RETURNING) where the server has it (MariaDB "
                        "10.5 and later), " +
                        (plan.reread_by_key ? "else it is read by its key in the same call."
                                       : "else the record holds what was sent.") +
                        (plan.record.wholes != 0 ? "  Its values held whole then lie in a block of its own, as after " +
                                           plan.names.select_by_key + ": " + plan.names.free_record + " frees it."
                                     : std::string())));
}

int TavrinExtended::write_insert_body(const TableModel& table, const Function&) {
    const std::string name = sql_identifier(table.name);
    write("{\n");
    if (plan.rereads)
        write("    static const char returning[] = \" Returning\"\n" +
              plan.select_text.substr(0, plan.select_text.size() - 1) + ";\n");
    // "Insert Into " name " (" items ") Values (" marks ")"
    const int size = 12 + static_cast<int>(name.size()) + 2 + plan.insert_text_size + 10 + 1 + 1;
    write_statement_locals(std::to_string(size) + (plan.rereads ? " + sizeof(returning)" : ""), plan.record.inserted);
    write("    unsigned int i;\n");
    if (plan.rereads) {
        write_lines(R"c(
    unsigned int can;
    ResultRow fetched;
)c");
        format("    %s stored;\n", plan.names.record.c_str());
        if (plan.record.wholes != 0) write("    void *held = NULL;\n");
        write("    int ret;\n");
    }
    write_record_params();
    if (plan.rereads)
        write("    if (server_facts(hMysql, session, &can, NULL, err) != 0) return FUNC_FAIL;\n");
    if (write_insert_values(table) != 0) return -1;
    write("    sql_put(sql, sizeof(sql), &used, \")\");\n");
    if (plan.rereads) write("    if ((can & SERVER_RETURNING) != 0) sql_put(sql, sizeof(sql), &used, returning);\n");
    write_run_statement();
    if (!plan.rereads) {
        write_new_key("    ", "par->");
        write_end_statement();
        return 0;
    }
    write("    if ((can & SERVER_RETURNING) == 0) {\n");
    if (plan.reread_by_key) {
        write_reread_by_key("        ");
        write("    }\n");
    } else {
        write_new_key("        ", "par->");
        write_lines(R"c(
        end_statement(session, stmt);
        return no_error(err, FUNC_SUCCESS);
    }
)c");
    }
    write("    /* The row as stored, from RETURNING */\n");
    write_fetch_into_record();
    return 0;
}

// The end of an insert or upsert that reads its row back by key: the key
// into a copy of the record, read into by key, which becomes the record
// unless the read failed.
//         stored = *par;
//         ...
//         ret = select_Members_ByKey(hMysql, session, &stored, err);
void TavrinExtended::write_reread_by_key(const char* indent) {
    format("%sstored = *par;\n", indent);
    write_new_key(indent, "stored.");
    format("%send_statement(session, stmt);\n", indent);
    format("%s/* The row as stored, read back by its key into the copy */\n", indent);
    format("%sret = %s(hMysql, session, &stored, err);\n", indent, plan.names.select_by_key.c_str());
    format("%sif (ret == FUNC_FAIL) return FUNC_FAIL;\n", indent);
    format("%s*par = stored;\n", indent);
    format("%sreturn no_error(err, FUNC_SUCCESS);\n", indent);
}

// The insert's text up to its last marker, and its parameters; the
// caller writes what follows ("(" ... "?, ?" then ")" or the upsert's
// update):
//     sql_put(sql, sizeof(sql), &used, "Insert Into `order` (");
//     ...
//     for (i = 0; i < n; i++) sql_put(sql, sizeof(sql), &used, i != 0 ? ", ?" : "?");
int TavrinExtended::write_insert_values(const TableModel& table) {
    format("    sql_put(sql, sizeof(sql), &used, \"Insert Into %s (\");\n",
           c_literal(sql_identifier(table.name)).c_str());
    if (each_column(plan.record, &TavrinExtended::insert_item) != 0) return -1;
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
int TavrinExtended::insert_item(const ColumnPlan& column) {
    if (!column.inserted) return 0;
    const int index = column.place;
    const std::string& name = column.sql_name;
    const std::string& flag = column.flag;
    if (!column.flagged) {
        format("    sql_item(sql, sizeof(sql), &used, n, \"%s\");\n"
               "    params[n++] = all[%d];\n",
               name.c_str(), index);
    } else if (column.server_fills) {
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

//     /* The key the server gave the row, whatever asked for it */
//     if (mysql_stmt_insert_id(stmt) != 0) {
//         par->Id = (unsigned int)mysql_stmt_insert_id(stmt);
//         par->IdIsNull = 0;
//     }
void TavrinExtended::write_new_key(const char* indent, const char* record) {
    if (!plan.server_key.present) return;
    const char* member = plan.server_key.member.c_str();
    const char* flag = plan.server_key.flag.c_str();
    format("%s/* The key the server gave the row, whatever asked for it */\n", indent);
    format("%sif (mysql_stmt_insert_id(stmt) != 0) {\n", indent);
    format("%s    %s%s = (%s)mysql_stmt_insert_id(stmt);\n", indent, record, member, plan.server_key.c_type.c_str());
    format("%s    %s%s = 0;\n", indent, record, flag);
    format("%s}\n", indent);
}

}  // namespace tavrin
