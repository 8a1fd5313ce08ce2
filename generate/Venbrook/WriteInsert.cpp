// insert_<T>: stores one record as a new row through a prepared statement.
//
// /* Insert data to User information */
// int insert_UserInfo(MYSQL *hMysql, ST_UserInfo *par)
// {
//     char *sql = "Insert Into user_info("
//                 /* Name */
//                 "  user_name"
//                 /*  */
//                 ", age"
//         ") values ("
//         "?, ?);";
//     ...
#include "../Escape.h"
#include "TavrinCode.h"

namespace tavrin {

namespace {

// Columns whose value the database assigns are not inserted.
bool is_inserted(TavrinCode& code, IColumn* column) {
    return !column->is_generated() && !column->is_auto_increment() && !code.is_left_out(column);
}

}  // namespace

int TavrinCode::write_insert(ITable* table) {
    const std::string name = table->name();
    const std::string identifier = member_name(name);
    format("/* Insert data to %s */\n", heading_text(table).c_str());
    format("int insert_%s(MYSQL *hMysql, ST_%s *par)\n{\n", identifier.c_str(), identifier.c_str());
    format("    char *sql = \"Insert Into %s(\"\n", sql_name_literal(name).c_str());

    item_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::insert_column_list)) != 0 || item_count == 0) return -1;
    const int columns = item_count;

    write("        \") values (\"\n");
    for (int i = 0; i < columns; ++i) {
        if (i % 10 == 0) {
            if (i > 0) write("\"\n");
            write("        \"");
        }
        write(i == 0 ? "?" : ", ?");
    }
    write(");\";\n\n");

    write("    /* initialize stmt */\n");
    write("    MYSQL_STMT *stmt = mysql_stmt_init(hMysql);\n");
    write("    if (NULL == stmt) {\n");
    write("        printf(\"stmt initialize:%s\\n\", mysql_error(hMysql));\n");
    write("        return FUNC_FAIL;\n");
    write("    }\n\n");
    write("    /* prepare an INSERT statement */\n");
    write("    int ret = mysql_stmt_prepare(stmt, sql, strlen(sql));\n");
    write("    if (ret) {\n");
    write("        printf(\"stmt prepare[%d]:%s\\n\", ret, mysql_error(hMysql));\n");
    write("        mysql_stmt_close(stmt);\n");
    write("        return ret;\n");
    write("    }\n\n");
    write("    /* Bind the data for all parameters */\n");
    format("    MYSQL_BIND params[%d];\n", columns);
    write("    memset(&params, 0, sizeof(params));\n");

    item_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::insert_param_bind)) != 0 || item_count == 0) return -1;

    write("    ret = mysql_stmt_bind_param(stmt, params);\n");
    write("    if (ret) {\n");
    write("        printf(\"stmt bind param[%d]:%s\\n\", ret, mysql_error(hMysql));\n");
    write("        mysql_stmt_close(stmt);\n");
    write("        return ret;\n");
    write("    }\n\n");
    write("    /* Execute the INSERT statement */\n");
    write("    ret = mysql_stmt_execute(stmt);\n");
    write("    if (ret) {\n");
    write("        printf(\"stmt execute[%d]:%s\\n\", ret, mysql_error(hMysql));\n");
    write("        mysql_stmt_close(stmt);\n");
    write("        return ret;\n");
    write("    }\n\n");
    write("    /* Get the total number of affected rows */\n");
    write("    ret = mysql_stmt_affected_rows(stmt);\n");
    write("    if (1 != ret) {\n");
    write("        printf(\"stmt affected rows[%d]:%s\\n\", ret, mysql_error(hMysql));\n");
    write("        mysql_stmt_close(stmt);\n");
    write("        return FUNC_FAIL;\n");
    write("    }\n\n");
    write("    /* Close the statement */\n");
    write("    mysql_stmt_close(stmt);\n");
    write("    return FUNC_SUCCESS;\n");
    write("}\n\n");
    return 0;
}

//                 /* Name */
//                 "  user_name"
int TavrinCode::insert_column_list(IColumn* column) {
    if (!is_inserted(*this, column)) return 0;
    format("                /* %s */\n", comment_text(column->comment()).c_str());
    const std::string name = sql_name_literal(column->name());
    if (item_count == 0) {
        format("                \"  %s\"\n", name.c_str());
    } else {
        format("                \", %s\"\n", name.c_str());
    }
    ++item_count;
    return 0;
}

int TavrinCode::insert_param_bind(IColumn* column) {
    if (!is_inserted(*this, column)) return 0;
    if (write_bind(column, "params", "par->", item_count, 4, BindRole::parameter) != 0) return -1;
    write("\n");
    ++item_count;
    return 0;
}

}  // namespace tavrin
