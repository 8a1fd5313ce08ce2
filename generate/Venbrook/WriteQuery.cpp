// query_<T>: runs any SQL text and copies up to PAGE_SIZE result rows per
// call into records, continuing from the row offset.
//
//             if (!strcmp("user_name", fields[c].name)
//             || !strcmp("user_name", fields[c].org_name)) {
//                 /* user_name varchar(32) */
//                 snprintf(result[r].UserName, sizeof(result[r].UserName), "%s", row[c] ? row[c] : "");
//             }
#include "../Escape.h"
#include "TavrinCode.h"

namespace tavrin {

int TavrinCode::write_query(ITable* table) {
    const std::string identifier = member_name(table->name());
    format("/* Query data from %s */\n", heading_text(table).c_str());
    format("int query_%s(MYSQL *hMysql, // Handle of Mysql\n", identifier.c_str());
    write("const char   *sqlQuery,  // Sql of query\n");
    write("my_ulonglong *offset,    // Row offset\n");
    format("ST_%s *result)   // [PAGE_SIZE]\n{\n", identifier.c_str());

    write("    /* Execute query */\n");
    write("    if (mysql_real_query(hMysql, sqlQuery, strlen(sqlQuery))) {\n");
    write("        printf(\"Execute query:%s\\n\", mysql_error(hMysql));\n");
    write("        return FUNC_FAIL;\n");
    write("    }\n\n");
    write("    /* Now buffer all results to client */\n");
    write("    MYSQL_RES *res = mysql_store_result(hMysql);\n");
    write("    if(!res) return NOT_FOUND;\n\n");
    write("    /* Get total rows */\n");
    write("    my_ulonglong rows = mysql_num_rows(res);\n");
    write("    if (*offset >= rows) {\n");
    write("        mysql_free_result(res);\n");
    write("        return NOT_FOUND;\n");
    write("    }\n\n");
    write("    /* Scrolling row */\n");
    write("    mysql_data_seek(res, *offset);\n\n");
    write("    /* Get total columns in the query */\n");
    write("    unsigned int cols = mysql_num_fields(res);\n\n");
    write("    /* Get information for each column */\n");
    write("    MYSQL_FIELD *fields = mysql_fetch_fields(res);\n\n");
    write("    /* Fetch data */\n");
    write("    MYSQL_ROW row;\n\n");
    write("    for (int r = 0; (r < PAGE_SIZE)\n");
    write("    && (row = mysql_fetch_row(res));\n");
    write("    r++, (*offset)++) {\n");
    write("        for (unsigned int c = 0; c < cols; c++) {\n");

    item_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::query_row_assign)) != 0 || item_count == 0) return -1;

    write("        }\n");
    write("    }\n\n");
    write("    /* Free result */\n");
    write("    mysql_free_result(res);\n");
    write("    return FUNC_SUCCESS;\n");
    write("}\n\n");
    return 0;
}

int TavrinCode::query_row_assign(IColumn* column) {
    if (is_left_out(column)) return 0;
    const std::string name = column->name();
    const std::string literal = c_literal(name);
    if (item_count == 0) {
        format("            if (!strcmp(\"%s\", fields[c].name)\n", literal.c_str());
    } else {
        format("            else if (!strcmp(\"%s\", fields[c].name)\n", literal.c_str());
    }
    format("            || !strcmp(\"%s\", fields[c].org_name)) {\n", literal.c_str());
    const std::string comment = column->comment();
    write_spaces(16);
    format("/* %s %s */\n", comment_text(comment.empty() ? name : comment).c_str(),
           comment_text(column->type_name()).c_str());

    const std::string member = member_name(name);
    const char* m = member.c_str();
    write_spaces(16);
    switch (query_conversion(column)) {
        case Conversion::to_int:
            format("result[r].%s = row[c] ? atoi(row[c]) : 0;\n", m);
            break;
        case Conversion::to_unsigned_int:
            format("result[r].%s = row[c] ? (unsigned int)strtoul(row[c], NULL, 10) : 0;\n", m);
            break;
        case Conversion::to_long_long:
            format("result[r].%s = row[c] ? strtoll(row[c], NULL, 10) : 0;\n", m);
            break;
        case Conversion::to_unsigned_long_long:
            format("result[r].%s = row[c] ? strtoull(row[c], NULL, 10) : 0;\n", m);
            break;
        case Conversion::to_double:
            format("result[r].%s = row[c] ? atof(row[c]) : 0;\n", m);
            break;
        case Conversion::copy_text:
            format("snprintf(result[r].%s, sizeof(result[r].%s), \"%%s\", row[c] ? row[c] : \"\");\n", m, m);
            break;
        case Conversion::none:
            write("/* inoperable type */\n");
            break;
    }
    write("            }\n");
    ++item_count;
    return 0;
}

}  // namespace tavrin
