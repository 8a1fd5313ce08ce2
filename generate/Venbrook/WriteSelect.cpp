// select_<T>_ByKey: reads the row found by the key columns into a record.
//
// /* Select data from User information */
// int select_UserInfo_ByKey(MYSQL *hMysql, ST_UserInfo *par)
// {
//     char *sql = "Select"
//                 /* Identifier */
//                 "  id"
//                 /* Name */
//                 ", user_name"
//         " From user_info "
//         " Where id        = ?"
//         ";";
//     ...
#include "../Escape.h"
#include "TavrinCode.h"

namespace tavrin {

// Writes the C text of the function that selects one row by key through a prepared statement. The
// table's columns are walked once per section: select list, Where clause, key parameters, result
// binds, and the final treatment of texts and NULLs. item_count and key_count are shared with the
// visitors and restarted before the walks that use them as an index, so the three walks over the
// selected columns must skip the same ones to keep statement, binds and is_null in step. A failed
// walk, or one that counts nothing, ends the work with -1 and leaves the text unfinished.
int TavrinCode::write_select(ITable* table) {
    const std::string name = table->name();
    const std::string identifier = member_name(name);
    format("/* Select data from %s */\n", heading_text(table).c_str());
    format("int select_%s_ByKey(MYSQL *hMysql, ST_%s *par)\n{\n", identifier.c_str(), identifier.c_str());
    write_lines(R"c(
    char *sql = "Select"
)c");

    item_count = 0;
    key_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::select_column_list)) != 0 || item_count == 0) return -1;
    // Kept apart because item_count restarts in later walks, while this number sizes the generated
    // result arrays and the check of the field count.
    const int columns = item_count;

    format(R"c(        " From %s ")c" "\n", sql_name_literal(name).c_str());
    // Without a key column the statement gets neither a Where clause nor parameters, and the
    // generated fetch takes the first row the server returns.
    if (key_count != 0) {
        // The string literal is left open here; key_where_item continues the same line.
        write(R"c(        " Where )c");
        key_count = 0;
        if (table->for_column(ColumnVisitor(this, &TavrinCode::key_where_item)) != 0 || key_count == 0) return -1;
    }

    write_lines(R"c(
        ";";

)c");
    write_prepare("SELECT");

    // key_count now comes from the Where walk, so params gets one element per "?" of that clause.
    // The size must be written before the count is reset.
    if (key_count != 0) {
        write("    /* Bind the data for all parameters */\n");
        format("    MYSQL_BIND params[%d];\n", key_count);
        write("    memset(&params, 0, sizeof(params));\n");
        // Key binds are placed after item_count other parameters. A select has no others, so this
        // must be 0 for the first key to land in params[0].
        item_count = 0;
        key_count = 0;
        if (table->for_column(ColumnVisitor(this, &TavrinCode::key_param_bind)) != 0 || key_count == 0) return -1;
        write_bind_param_call();
    }

    write_lines(R"c(
    /* Fetch result set meta information */
    MYSQL_RES *mysqlres = mysql_stmt_result_metadata(stmt);
    if (!mysqlres) {
        printf("stmt result metadata:%s\n", mysql_error(hMysql));
        mysql_stmt_close(stmt);
        return FUNC_FAIL;
    }

    /* Get total columns in the query */
    ret = mysql_num_fields(mysqlres);
)c");
    // The number is written into the generated code as a constant: two selected columns give "if
    // (2 != ret)". It guards the arrays below, which have exactly that many elements.
    format("    if (%d != ret) {\n", columns);
    write_lines(R"c(
        printf("num fields[%d]:%s\n", ret, mysql_error(hMysql));
        mysql_free_result(mysqlres);
        mysql_stmt_close(stmt);
        return ret;
    }

    /* Execute the SELECT statement */
    ret = mysql_stmt_execute(stmt);
    if (ret) {
        printf("stmt execute[%d]:%s\n", ret, mysql_error(hMysql));
        mysql_free_result(mysqlres);
        mysql_stmt_close(stmt);
        return ret;
    }

    /* Bind the result buffers for all columns before fetching them */
)c");
    // length and is_null are filled by the fetch through pointers in the binds, so they are
    // declared in the function's own scope and outlive the calls that use them.
    format("    unsigned long length[%d];\n", columns);
    format("    my_bool is_null[%d];\n", columns);
    format("    MYSQL_BIND result[%d];\n", columns);
    write("    memset(&result, 0, sizeof(result));\n");

    // From here item_count is the element index in result, and it has to run from 0 to columns - 1
    // in the order of the select list.
    item_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::select_result_bind)) != 0 || item_count == 0) return -1;

    // The fetch takes a value longer than its member (MYSQL_DATA_TRUNCATED)
    // for a found row, cut to the member.
    write_lines(R"c(
    /* Bind the result buffers */
    ret = mysql_stmt_bind_result(stmt, result);
    if (ret) {
        printf("stmt bind result[%d]:%s\n", ret, mysql_error(hMysql));
        mysql_free_result(mysqlres);
        mysql_stmt_close(stmt);
        return ret;
    }

    /* Now buffer all results to client */
    ret = mysql_stmt_store_result(stmt);
    if (ret) {
        printf("stmt store result[%d]:%s\n", ret, mysql_error(hMysql));
        mysql_free_result(mysqlres);
        mysql_stmt_close(stmt);
        return ret;
    }

    /* Fetch rows */
    ret = mysql_stmt_fetch(stmt);
    if (ret && MYSQL_DATA_TRUNCATED != ret) {
        mysql_free_result(mysqlres);
        mysql_stmt_close(stmt);
        return NOT_FOUND;
    }

    /* Terminate the texts and clear the members of NULL columns */
)c");
    // The same index again, this time to read is_null[i] of the column bound at i.
    item_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::select_result_terminate)) != 0 || item_count == 0) {
        return -1;
    }
    write_lines(R"c(

    /* Free the prepared result metadata */
    mysql_free_result(mysqlres);
    /* Close the statement */
    mysql_stmt_close(stmt);
    return FUNC_SUCCESS;
}

)c");
    return 0;
}

//                 /* Name */
//                 ", user_name"
int TavrinCode::select_column_list(IColumn* column) {
    if (is_left_out(column)) return 0;
    write_column_list_item(column);
    // The key is part of the select list as well, so a key column raises both counts.
    if (is_key_column(column)) ++key_count;
    ++item_count;
    return 0;
}

//     result[1].is_null = &is_null[1];
//     result[1].length = &length[1];
int TavrinCode::select_result_bind(IColumn* column) {
    if (is_left_out(column)) return 0;
    // A column that cannot be bound stops the function's generation; going on would leave a hole
    // in the result array.
    if (write_bind(column, "result", "par->", item_count, 4, BindRole::result) != 0) return -1;
    format("    result[%d].is_null = &is_null[%d];\n", item_count, item_count);
    format("    result[%d].length = &length[%d];\n", item_count, item_count);
    write("\n");
    ++item_count;
    return 0;
}

//     if (is_null[0]) par->Id = 0;
//     if (is_null[1]) par->UserName[0] = '\0'; else par->UserName[32] = '\0';
int TavrinCode::select_result_terminate(IColumn* column) {
    if (is_left_out(column)) return 0;
    const std::string member = member_name(column->name());
    const int size = string_buffer_size(column);
    // A size above 0 marks a text member. The terminator is written at index size, so the member
    // needs at least size + 1 bytes: 21 for a size of 20. A NULL column leaves its buffer
    // untouched by the fetch, hence the explicit clearing, without which the record would keep its
    // earlier value.
    if (size > 0) {
        format(R"c(    if (is_null[%d]) par->%s[0] = '\0'; else par->%s[%d] = '\0';)c" "\n", item_count,
               member.c_str(), member.c_str(), size);
    } else {
        format("    if (is_null[%d]) par->%s = 0;\n", item_count, member.c_str());
    }
    ++item_count;
    return 0;
}

}  // namespace tavrin
