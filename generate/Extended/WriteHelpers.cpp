// The opening of <table>.c: the includes (the helpers every source calls,
// error records, statement texts built at run time, the run of a statement,
// bytes, bits, values held whole, are the runtime's: corvenda_runtime.c),
// then the select list and the record helpers: the one place that binds a
// record's members as parameters, binds a row of the result to them, and
// finishes a row fetched (the check of every value against its member, the
// values held whole read into their block).  The definitions of the
// functions follow.
//
// #include "stdio.h"
// #include "stdlib.h"
// #include "string.h"
// #define CORVENDA_RUNTIME_INTERNAL /* the runtime's helpers, in corvenda_runtime.h */
// #include "user_info.h"
//
// /* Every column of user_info */
// static const char select_text[] = "Select"
// ...
// static int finish_result_row(MYSQL_STMT *stmt, const ResultRow *row, ST_UserInfo *par, void **held,
//                              DbError *err)
// {
//     ...
//     if (row->error[0]) return truncated(err, "id");
//     ...
//     par->Photo = (unsigned char *)whole_value(stmt, 2, row->is_null[2], row->length[2], block, &used, &failed);
// ...
#include <cstring>

#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

int TavrinExtended::write_source_opening(const TableModel& table) {
    write_source_start(table.name);
    return write_record_helpers(table);
}

// The includes and the header `name`.h, which includes the runtime's with
// the helpers every source calls: the start of a table's source and of a
// query file's.
void TavrinExtended::write_source_start(const std::string& name) {
    write_lines(R"c(
#include "stdio.h"
#include "stdlib.h"
#include "string.h"
#define CORVENDA_RUNTIME_INTERNAL /* the runtime's helpers, in corvenda_runtime.h */
)c");
    format("#include \"%s.h\"\n\n", name.c_str());
}

// static const char select_text[] = "Select"
//     " id"
//     ", user_name"
//     " From user_info";
// static const char select_shape[] = "nv";
//
// /* Binds every member of the record par as a statement parameter */
// static void bind_record(MYSQL_BIND *all, ST_UserInfo *par)
// ...
// /* The buffers of one row of the result */
// typedef struct {
//     MYSQL_BIND bind[2];
// ...
// } ResultRow;
//
// /* Binds the buffers of one row of the result to the record par ... */
// static void bind_result_row(ResultRow *row, ST_UserInfo *par)
// ...
// /* After a fetch: a value that does not fit its member fails the row ... */
// static int finish_result_row(const ResultRow *row, ST_UserInfo *par, DbError *err)
int TavrinExtended::write_record_helpers(const TableModel& table) {
    const char* record = plan.names.record.c_str();
    format("/* Every column of %s */\n", comment_text(table.name).c_str());
    write("static const char select_text[] = \"Select\"\n");
    write(plan.select_text);
    format("    \" From %s\";\n", sql_name_literal(table.name).c_str());
    format("static const char select_shape[] = \"%s\";\n\n", result_shape(plan.record).c_str());
    format(R"c(/* Binds every member of the record par as a statement parameter */
static void bind_record(MYSQL_BIND *all, %s *par)
{
    memset(all, 0, sizeof(MYSQL_BIND) * %d);
)c",
           record, plan.record.listed);
    if (each_column(plan.record, &TavrinExtended::record_param_bind) != 0) return -1;
    write("}\n\n");
    RowHelpers row;
    row.buffers = "ResultRow";
    row.bind = "bind_result_row";
    row.finish = "finish_result_row";
    row.record = plan.names.record;
    if (write_row_helpers(plan.record, row) != 0) return -1;
    write_query_helper();
    return write_batch_record_helpers(table);
}

// The buffers of one row of a result, their binding to a record and the
// finish of a row fetched, under the names of `row`: ResultRow,
// bind_result_row and finish_result_row for a table.
int TavrinExtended::write_row_helpers(const RecordPlan& row_plan, const RowHelpers& row) {
    const int listed_columns = row_plan.listed;
    const char* record = row.record.c_str();
    const char* buffers = row.buffers.c_str();
    format(R"c(/* The buffers of one row of the result */
typedef struct {
    MYSQL_BIND bind[%d];
    my_bool is_null[%d];
    unsigned long length[%d];
    my_bool error[%d];
} %s;

/* Binds the buffers of one row of the result to the record par; a value
 * held whole gets no buffer: %s reads it */
static void %s(%s *row, %s *par)
{
    unsigned int i;

    memset(row, 0, sizeof(*row));
)c",
           listed_columns, listed_columns, listed_columns, listed_columns, buffers, row.finish.c_str(),
           row.bind.c_str(), buffers, record);
    if (each_column(row_plan, &TavrinExtended::result_bind_item) != 0) return -1;
    if (row_plan.fixed == 0) write("    (void)par;  /* every value is held whole: no buffer */\n");
    format(R"c(    for (i = 0; i < %d; i++) {
        row->bind[i].is_null = &row->is_null[i];
        row->bind[i].length = &row->length[i];
        row->bind[i].error = &row->error[i];
    }
}

)c",
           listed_columns);
    if (row_plan.wholes == 0) {
        format(R"c(/* After a fetch: a value that does not fit its member fails the row (01004);
 * texts terminated, members of NULL columns cleared, flags set */
static int %s(const %s *row, %s *par, DbError *err)
{
)c",
               row.finish.c_str(), buffers, record);
    } else {
        format(R"c(/* After a fetch: a value that does not fit its member fails the row (01004);
 * the values held whole are read into one block, which goes to the front of
 * the chain *held; texts terminated, members of NULL columns cleared, flags
 * set */
static int %s(MYSQL_STMT *stmt, const %s *row, %s *par, void **held,
%sDbError *err)
{
    size_t size = sizeof(void *);
    size_t used = sizeof(void *);
    char *block = NULL;
    int failed = 0;

)c",
               row.finish.c_str(), buffers, record, std::string(row.finish.size() + 12, ' ').c_str());
    }
    if (each_column(row_plan, &TavrinExtended::truncation_check) != 0) return -1;
    if (row_plan.wholes != 0) {
        write_rooms(row_plan);
        write_lines(R"c(
)
        return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    if (size != sizeof(void *)) {
        block = (char *)malloc(size);
        if (block == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    }
)c");
        if (each_column(row_plan, &TavrinExtended::whole_item) != 0) return -1;
        write_lines(R"c(
    if (failed) {
        free(block);
        /* The values read went with the block: the record points to none */
)c");
        if (each_column(row_plan, &TavrinExtended::whole_forget_item) != 0) return -1;
        write_lines(R"c(
        return statement_error(stmt, err);
    }
    if (block != NULL) {
        *(void **)block = *held;
        *held = block;
    }
)c");
    }
    if (each_column(row_plan, &TavrinExtended::finish_result_item) != 0) return -1;
    write("    return FUNC_SUCCESS;\n}\n\n");
    return 0;
}

//     /* Login name varchar(32) */
//     all[1].buffer_type   = MYSQL_TYPE_STRING;
//     ...
//     /* Photo blob */
//     bind_whole(&all[2], MYSQL_TYPE_BLOB, par->Photo, par->PhotoLength);
int TavrinExtended::record_param_bind(const ColumnPlan& column) {
    if (column.left_out || column.slice) return 0;
    const int index = column.place;
    const Holding held = column.holding;
    if (held == Holding::plugin)
        return write_bind(column.as_column(), "all", "par->", index, 4, BindRole::bounded_parameter);
    write_bind_comment(column.as_column(), 4);
    const char* member = column.member.c_str();
    switch (held) {
        case Holding::whole_text:
        case Holding::whole_bytes:
            format("    bind_whole(&all[%d], %s, par->%s, par->%s);\n", index,
                   held == Holding::whole_text ? "MYSQL_TYPE_STRING" : "MYSQL_TYPE_BLOB", member,
                   column.length_member.c_str());
            break;
        case Holding::fixed_bytes:
            format("    bind_bytes(&all[%d], par->%s, sizeof(par->%s), par->%s);\n", index, member, member,
                   column.length_member.c_str());
            break;
        case Holding::bits:  // the server keeps the bits of the number
            format(R"c(    all[%d].buffer_type   = MYSQL_TYPE_LONGLONG;
    all[%d].buffer        = &par->%s;
    all[%d].is_unsigned   = 1;
)c",
                   index, index, member, index);
            break;
        case Holding::plugin:  // written above
        case Holding::none:    // left out
            break;
    }
    return 0;
}

//     /* Login name varchar(32) */
//     row->bind[1].buffer_type   = MYSQL_TYPE_STRING;
//     row->bind[1].buffer        = (char *)par->UserName;
//     row->bind[1].buffer_length = 32;
int TavrinExtended::result_bind_item(const ColumnPlan& column) {
    if (column.left_out) return 0;
    const int index = column.place;
    const Holding held = column.holding;
    if (held == Holding::plugin)
        return write_bind(column.as_column(), "row->bind", "par->", index, 4, BindRole::result);
    write_bind_comment(column.as_column(), 4);
    const char* member = column.member.c_str();
    // Bytes, bits and values held whole arrive as they are; a BIT as its
    // bytes, which bits_value turns into the number after the fetch.
    format("    row->bind[%d].buffer_type   = MYSQL_TYPE_BLOB;\n", index);
    if (held == Holding::fixed_bytes || held == Holding::bits) {
        format(R"c(    row->bind[%d].buffer        = %spar->%s;
    row->bind[%d].buffer_length = sizeof(par->%s);
)c",
               index, held == Holding::bits ? "&" : "", member, index, member);
    }
    return 0;
}

//     if (result_moved(session, stmt, select_shape, "user_info", err)) return FUNC_FAIL;
void TavrinExtended::write_moved_check(const RecordPlan& read, const char* indent, const std::string& shape_name,
                                       const char* then) {
    format("%sif (result_moved(session, stmt, %s, \"%s\", err)) %s\n", indent, shape_name.c_str(),
           read.read_name.c_str(), then);
}

// The letters of result_moved for the columns of a record: "nvb"
std::string TavrinExtended::result_shape(const RecordPlan& columns_of) {
    std::string shape;
    for (const ColumnPlan& column : columns_of.columns) {
        if (column.left_out) continue;
        if (column.holding == Holding::bits) shape += 'b';
        else if (column.holding == Holding::plugin && std::strcmp(column.bind_type, "MYSQL_TYPE_STRING") != 0)
            shape += 'n';
        else shape += 'v';
    }
    return shape;
}

//     if (row->error[1]) return truncated(err, "user_name");
int TavrinExtended::truncation_check(const ColumnPlan& column) {
    if (!column.left_out && !column.whole)
        format("    if (row->error[%d]) return truncated(err, \"%s\");\n", column.place,
               c_literal(column.name).c_str());
    return 0;
}

//     if (!whole_room(&size, row->is_null[2], row->length[2]) ||
//         !whole_room(&size, row->is_null[3], row->length[3]))
void TavrinExtended::write_rooms(const RecordPlan& row_plan) {
    const char* between = "    if (";
    for (const ColumnPlan& column : row_plan.columns) {
        if (column.left_out || !column.whole) continue;
        format("%s!whole_room(&size, row->is_null[%d], row->length[%d])", between, column.place, column.place);
        between = " ||\n        ";
    }
}

//     par->Photo = (unsigned char *)whole_value(stmt, 2, row->is_null[2], row->length[2], block, &used, &failed);
//     par->PhotoLength = row->is_null[2] ? 0 : row->length[2];
int TavrinExtended::whole_item(const ColumnPlan& column) {
    if (column.left_out || !column.whole) return 0;
    const int index = column.place;
    format("    par->%s = %swhole_value(stmt, %d, row->is_null[%d], row->length[%d], block, &used, &failed);\n",
           column.member.c_str(), column.holding == Holding::whole_bytes ? "(unsigned char *)" : "", index, index,
           index);
    format("    par->%s = row->is_null[%d] ? 0 : row->length[%d];\n", column.length_member.c_str(), index, index);
    return 0;
}

//         par->Photo = NULL;
//         par->PhotoLength = 0;
int TavrinExtended::whole_forget_item(const ColumnPlan& column) {
    if (column.left_out || !column.whole) return 0;
    format("        par->%s = NULL;\n", column.member.c_str());
    format("        par->%s = 0;\n", column.length_member.c_str());
    return 0;
}

//     if (row->is_null[1]) par->UserName[0] = '\0'; else par->UserName[32] = '\0';
//     par->AgeIsNull = row->is_null[2] != 0;
int TavrinExtended::finish_result_item(const ColumnPlan& column) {
    if (column.left_out) return 0;
    const int index = column.place;
    const char* member = column.member.c_str();
    switch (column.holding) {
        case Holding::plugin:
            if (column.text_size > 0) {
                format(R"c(    if (row->is_null[%d]) par->%s[0] = '\0'; else par->%s[%d] = '\0';)c" "\n", index,
                       member, member, column.text_size);
            } else {
                format("    if (row->is_null[%d]) par->%s = 0;\n", index, member);
            }
            break;
        case Holding::fixed_bytes:
            format("    par->%s = row->is_null[%d] ? 0 : row->length[%d];\n", column.length_member.c_str(), index,
                   index);
            break;
        case Holding::bits:
            format("    par->%s = row->is_null[%d] ? 0 : bits_value((const unsigned char *)&par->%s, row->length[%d]);\n",
                   member, index, member, index);
            break;
        case Holding::whole_text:   // whole_item
        case Holding::whole_bytes:
        case Holding::none:         // left out
            break;
    }
    if (column.flagged) format("    par->%s = row->is_null[%d] != 0;\n", column.flag.c_str(), index);
    return 0;
}

}  // namespace tavrin
