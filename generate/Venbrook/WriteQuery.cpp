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

// Writes the C text of the paged query function: signature, the code that runs the SQL and buffers
// its result, the loops over rows and fields, and the clean-up. Inside the field loop it walks the
// table's columns, and query_row_assign adds one branch per usable column, so result fields are
// matched to members by name and not by position. item_count is shared between the two: it picks
// the form of each branch and shows afterwards whether there was one. A failed walk or a table
// without a usable column gives -1 after part of the text has been written.
int TavrinCode::write_query(ITable* table) {
    const std::string identifier = member_name(table->name());
    format("/* Query data from %s */\n", heading_text(table).c_str());
    format("int query_%s(MYSQL *hMysql, // Handle of Mysql\n", identifier.c_str());
    write_lines(R"c(
const char   *sqlQuery,  // Sql of query
my_ulonglong *offset,    // Row offset
)c");
    format("ST_%s *result)   // [PAGE_SIZE]\n{\n", identifier.c_str());

    // This block goes through write_lines and not format, so its "%s" and backslash sequences
    // reach the generated C unchanged. The generated function runs the query again on each call
    // and advances *offset once per copied row. With 25 rows and a PAGE_SIZE of 10, calls starting
    // at offset 0 copy 10, 10 and 5 rows; the next finds 25 >= 25 and returns NOT_FOUND.
    write_lines(R"c(
    /* Execute query */
    if (mysql_real_query(hMysql, sqlQuery, strlen(sqlQuery))) {
        printf("Execute query:%s\n", mysql_error(hMysql));
        return FUNC_FAIL;
    }

    /* Now buffer all results to client */
    MYSQL_RES *res = mysql_store_result(hMysql);
    if(!res) return NOT_FOUND;

    /* Get total rows */
    my_ulonglong rows = mysql_num_rows(res);
    if (*offset >= rows) {
        mysql_free_result(res);
        return NOT_FOUND;
    }

    /* Scrolling row */
    mysql_data_seek(res, *offset);

    /* Get total columns in the query */
    unsigned int cols = mysql_num_fields(res);

    /* Get information for each column */
    MYSQL_FIELD *fields = mysql_fetch_fields(res);

    /* Fetch data */
    MYSQL_ROW row;

    for (int r = 0; (r < PAGE_SIZE)
    && (row = mysql_fetch_row(res));
    r++, (*offset)++) {
        for (unsigned int c = 0; c < cols; c++) {
)c");

    // The visitor opens the chain with a plain "if" at count 0, so a count left from an earlier
    // section would start it with a stray "else if".
    item_count = 0;
    if (table->for_column(ColumnVisitor(this, &TavrinCode::query_row_assign)) != 0 || item_count == 0) return -1;

    write_lines(R"c(
        }
    }

    /* Free result */
    mysql_free_result(res);
    return FUNC_SUCCESS;
}

)c");
    return 0;
}

int TavrinCode::query_row_assign(IColumn* column) {
    // Leaving item_count alone here lets the next usable column still open the chain.
    if (is_left_out(column)) return 0;
    const std::string name = column->name();
    const std::string literal = c_literal(name);
    if (item_count == 0) {
        format(R"c(            if (!strcmp("%s", fields[c].name))c" "\n", literal.c_str());
    } else {
        format(R"c(            else if (!strcmp("%s", fields[c].name))c" "\n", literal.c_str());
    }
    // org_name holds the column's own name behind an alias, so a field selected as "user_name AS
    // n" still reaches its member.
    format(R"c(            || !strcmp("%s", fields[c].org_name)) {)c" "\n", literal.c_str());
    const std::string comment = column->comment();
    write_spaces(16);
    format("/* %s %s */\n", comment_text(comment.empty() ? name : comment).c_str(),
           comment_text(column->type_name()).c_str());

    const std::string member = member_name(name);
    const char* m = member.c_str();
    write_spaces(16);
    // A NULL field arrives as a null row[c], so each conversion tests it first and stores 0 or an
    // empty text.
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
            // "%%s" comes out of format as "%s". The sizeof in the generated call cuts a longer
            // text to the member and keeps it terminated.
            format(R"c(snprintf(result[r].%s, sizeof(result[r].%s), "%%s", row[c] ? row[c] : "");)c" "\n", m, m);
            break;
        case Conversion::none:
            // The branch stays, with a comment as its body, so the chain remains whole and the
            // member is not assigned.
            write("/* inoperable type */\n");
            break;
    }
    write("            }\n");
    ++item_count;
    return 0;
}

}  // namespace tavrin
