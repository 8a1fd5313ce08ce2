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
    format(R"c(    char *sql = "Insert Into %s(")c" "\n", sql_name_literal(name).c_str());

    item_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::insert_column_list)) != 0 || item_count == 0) return -1;
    const int columns = item_count;

    write_lines(R"c(
        ") values ("
)c");
    // Ten placeholders a line: "?, ?, ..., ?"
    for (int i = 0; i < columns; ++i) {
        if (i % 10 == 0) {
            if (i > 0) write(R"c(")c" "\n");
            write(R"c(        ")c");
        }
        write(i == 0 ? "?" : ", ?");
    }
    write_lines(R"c(
);";

)c");

    write_prepare("INSERT");
    write("    /* Bind the data for all parameters */\n");
    format("    MYSQL_BIND params[%d];\n", columns);
    write("    memset(&params, 0, sizeof(params));\n");

    item_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::insert_param_bind)) != 0 || item_count == 0) return -1;

    write_bind_param_call();
    write_execute_one_row("INSERT");
    return 0;
}

//                 /* Name */
//                 "  user_name"
int TavrinCode::insert_column_list(IColumn* column) {
    if (!is_inserted(*this, column)) return 0;
    write_column_list_item(column);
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
