// update_<T>_ByKey: changes the row found by the key columns.
//
// /* Update data to User information */
// int update_UserInfo_ByKey(MYSQL *hMysql, ST_UserInfo *par)
// {
//     char *sql = "Update user_info Set"
//                 /* Name */
//                 "  user_name = ?"
//                 /*  */
//                 ", age       = ?"
//         " Where id        = ?"
//         ";";
//     ...
#include "../Escape.h"
#include "TavrinCode.h"

namespace tavrin {

int TavrinCode::write_update(ITable* table) {
    const std::string name = table->name();
    const std::string identifier = member_name(name);

    // A table without a key would have every row updated, and one without a
    // non-key column has nothing to set: neither gets the function.
    item_count = 0;
    key_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::count_update_columns)) != 0) return -1;
    if (key_count == 0 || item_count == 0) {
        format(key_count == 0 ? "/* %s has no key column: update_%s_ByKey is not generated */\n\n"
                              : "/* %s has no non-key column: update_%s_ByKey is not generated */\n\n",
               comment_text(name).c_str(), identifier.c_str());
        return 0;
    }

    format("/* Update data to %s */\n", heading_text(table).c_str());
    format("int update_%s_ByKey(MYSQL *hMysql, ST_%s *par)\n{\n", identifier.c_str(), identifier.c_str());
    format(R"c(    char *sql = "Update %s Set")c" "\n", sql_name_literal(name).c_str());

    item_count = 0;
    key_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::update_set_item)) != 0 || item_count == 0) return -1;
    if (key_count != 0) {
        write(R"c(        " Where )c");
        key_count = 0;
        if (table->for_column(ColumnVisitor(this, &TavrinCode::key_where_item)) != 0 || key_count == 0) return -1;
    }

    write_lines(R"c(
        ";";

)c");
    write_prepare("UPDATE");
    write("    /* Bind the data for all parameters */\n");
    format("    MYSQL_BIND params[%d];\n", key_count + item_count);
    write("    memset(&params, 0, sizeof(params));\n");

    // key_count goes on counting: the key parameters follow the SET ones.
    item_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::update_set_bind)) != 0 || item_count == 0) return -1;
    if (key_count != 0) {
        key_count = 0;
        if (table->for_column(ColumnVisitor(this, &TavrinCode::key_param_bind)) != 0 || key_count == 0) return -1;
    }

    write_bind_param_call();
    write_execute_one_row("UPDATE");
    return 0;
}

// Counts the SET columns into item_count and the key columns into key_count.
int TavrinCode::count_update_columns(IColumn* column) {
    if (is_key_column(column)) {
        ++key_count;
    } else if (!is_left_out(column)) {
        ++item_count;
    }
    return 0;
}

//                 /* Name */
//                 "  user_name = ?"
int TavrinCode::update_set_item(IColumn* column) {
    if (is_key_column(column)) {
        ++key_count;
        return 0;
    }
    if (is_left_out(column)) return 0;
    format("                /* %s */\n", comment_text(column->comment()).c_str());
    const std::string name = column->name();
    if (item_count == 0) {
        format(R"c(                "  %s)c", sql_name_literal(name).c_str());
    } else {
        format(R"c(                ", %s)c", sql_name_literal(name).c_str());
    }
    write_alignment(name);
    write(R"c( = ?")c" "\n");
    ++item_count;
    return 0;
}

int TavrinCode::update_set_bind(IColumn* column) {
    if (is_key_column(column)) {
        ++key_count;
        return 0;
    }
    if (is_left_out(column)) return 0;
    if (write_bind(column, "params", "par->", item_count, 4, BindRole::parameter) != 0) return -1;
    write("\n");
    ++item_count;
    return 0;
}

}  // namespace tavrin
