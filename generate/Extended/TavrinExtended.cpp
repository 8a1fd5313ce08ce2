// The driver of the extended form, the names of a table's generated code,
// the generated functions and their signatures, what the column flags mean,
// and the text the statement functions share.  The sections of the files
// are written by the emitters in Write*.cpp beside this file.
#include "generate/Extended/TavrinExtended.h"

#include <algorithm>
#include <cstdint>

#include "generate/Escape.h"
#include "interface/TypeCodes.h"

namespace tavrin {

namespace {

// The table name stands in `#include "<name>.h"`, where no escape exists.
// Why it cannot stand there, or null: a quote, a backslash or a control
// character, or a trigraph, which a C99 compiler replaces there too
// ("tri??=graph.h" names "tri#graph.h").
const char* include_problem(const std::string& name) {
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || ch == '"' || ch == '\'' || ch == '\\') return "Table name cannot be included";
    }
    if (has_trigraph(name))
        return "Table name cannot be included: C99 turns a trigraph in it (?\?= and the like) into another character";
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The driver

int TavrinExtended::generate_files(const TableModel& table) {
    const std::string& name = table.name;
    if (const char* problem = include_problem(name)) {
        host->report_error(problem, name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    table_plan = TablePlan();
    name_width = 0;
    for (const ColumnModel& column : table.columns) {
        table_plan.record.columns.push_back(plan_column(facts_of(column)));
        name_width = std::max(name_width, static_cast<std::uint32_t>(column.name.size()));
    }
    count_record(table_plan.record);
    table_plan.record.read_name = c_literal(table.name);
    plan_statements();
    if (table_plan.record.listed == 0) {
        host->report_error("No column to generate", name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    make_names(table);
    if (collect_lookups(table) != 0) return -1;
    table_plan.heading = comment_text(table.comment.empty() ? table.name : table.comment);
    describe_functions();
    if (check_function_names(table) != 0) return -1;

    if (open_output_file(table.name, table.folder, ".h") != 0) return -1;
    write_extended_banner(table);
    const int header = write_header_opening(table);
    if (header == 0) {
        declare_functions(table);
        write_header_closing();
    }
    const int header_closed = close_output_file();
    if (header != 0 || header_closed != 0) return -1;

    if (open_output_file(table.name, table.folder, ".c") != 0) return -1;
    write_extended_banner(table);
    const int source = write_source_opening(table) == 0 ? define_functions(table) : -1;
    const int source_closed = close_output_file();
    return source == 0 && source_closed == 0 ? 0 : -1;
}

// The emitters of the functions, one line each, in the order in which the
// header declares them and the source defines them.
void TavrinExtended::describe_functions() {
    functions.clear();
    describe_init();
    describe_insert();
    describe_upsert();
    describe_update();
    describe_update_fields();
    describe_select_and_delete();
    describe_lookups();
    describe_batches();
    describe_query();
    describe_queries_by();
    describe_count();
    describe_free();
    for (Function& function : functions) function.signature = signature_of(function);
}

// ---------------------------------------------------------------------------
// Names and functions

void TavrinExtended::make_names(const TableModel& table) {
    table_plan.names.identifier = member_name(table.name);
    table_plan.names.guard = "CORVENDA_" + table_plan.names.identifier + "_H";
    table_plan.names.record = "ST_" + table_plan.names.identifier;
    table_plan.names.cursor = "CUR_" + table_plan.names.identifier;
    table_plan.names.fields = "FIELDS_" + table_plan.names.identifier;
    table_plan.names.init_record = function_name("init", "");
    table_plan.names.insert = function_name("insert", "");
    table_plan.names.update_by_key = function_name("update", "_ByKey");
    table_plan.names.select_by_key = function_name("select", "_ByKey");
    table_plan.names.delete_by_key = function_name("delete", "_ByKey");
    table_plan.names.insert_many = function_name("insert", "_Many");
    table_plan.names.update_by_keys = function_name("update", "_ByKeys");
    table_plan.names.select_by_keys = function_name("select", "_ByKeys");
    table_plan.names.query = function_name("query", "");
    table_plan.names.query_stream = function_name("query", "_Stream");
    table_plan.names.query_next = function_name("query", "_Next");
    table_plan.names.query_close = function_name("query", "_Close");
    table_plan.names.free_record = function_name("free", "");
    table_plan.names.upsert = function_name("upsert", "");
    table_plan.names.update_fields = function_name("update", "_Fields");
    table_plan.names.count = function_name("count", "");
}

std::string TavrinExtended::function_name(const char* verb, const char* suffix) const {
    return verb + ("_" + plan.names.identifier) + suffix;
}

TavrinExtended::Function& TavrinExtended::add_function(const char* result, const std::string& name,
                                                       const char* heading, ContractWriter write_contract,
                                                       BodyWriter write_body) {
    functions.emplace_back();
    Function& function = functions.back();
    function.result = result;
    function.name = name;
    function.heading = heading;
    function.write_contract = write_contract;
    function.write_body = write_body;
    return function;
}

std::vector<TavrinExtended::Parameter> TavrinExtended::record_parameters() const {
    return {{"MYSQL *hMysql"}, {"DbSession *session"}, {plan.names.record + " *par"}, {"DbError *err"}};
}

std::vector<TavrinExtended::Parameter> TavrinExtended::batch_parameters(const char* done) const {
    return {{"MYSQL *hMysql"}, {"DbSession *session"}, {plan.names.record + " *rows"}, {"unsigned int count"},
            {done, true}, {"DbError *err"}};
}

// /* Inserts the record as a new row.  ...
//  * auto-increment key of the new row comes back in the record. */
// int insert_UserInfo(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err);
//
void TavrinExtended::declare_functions(const TableModel& table) {
    for (const Function& function : functions) {
        if (function.missing != nullptr) continue;
        (this->*function.write_contract)(table, function);
        write(function.signature);
        write(";\n\n");
    }
}

// /* Insert data to User information */
// int insert_UserInfo(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err)
// {
// ...
//
// /* No update_UserRole_ByKey: user_role has only key columns */
//
int TavrinExtended::define_functions(const TableModel& table) {
    for (const Function& function : functions) {
        if (function.missing != nullptr) {
            format("/* No %s: %s %s */\n\n", function.name.c_str(), comment_text(table.name).c_str(),
                   function.missing);
            continue;
        }
        format("/* %s %s */\n", function.heading, plan.heading.c_str());
        write(function.signature);
        write("\n");
        if ((this->*function.write_body)(table, function) != 0) return -1;
    }
    return 0;
}

// A continuation line of the parameters starts under the first parameter.
std::string TavrinExtended::signature_of(const Function& function) const {
    std::string text;
    text.reserve(160);  // one allocation, but for very long names
    text.append(function.result).append(" ").append(function.name).append("(");
    const std::size_t indent = text.size();
    for (std::size_t i = 0; i < function.parameters.size(); ++i) {
        const Parameter& parameter = function.parameters[i];
        if (i != 0 && parameter.new_line)
            text.append(",\n").append(indent, ' ');
        else if (i != 0)
            text += ", ";
        text += parameter.declaration;
    }
    text += ")";
    return text;
}

// ---------------------------------------------------------------------------
// Columns

int TavrinExtended::each_column(const RecordPlan& columns_of, int (TavrinExtended::*item)(const ColumnPlan&)) {
    for (const ColumnPlan& column : columns_of.columns) {
        const int result = (this->*item)(column);
        if (result != 0) return result;
    }
    return 0;
}

KeyColumn TavrinExtended::key_column(const ColumnPlan& column) {
    KeyColumn key;
    key.present = true;
    key.member = column.member;
    key.flag = column.flag;
    key.c_type = column.c_type;
    key.sql_name = column.sql_name;
    return key;
}

// The statement texts built at run time are sized for their longest form:
// every piece of every column present, at its longest.
void TavrinExtended::plan_statements() {
    bool first_key = true;
    for (const ColumnPlan& column : table_plan.record.columns) {
        if (column.left_out) continue;
        const std::string name = sql_identifier(column.name);
        const int length = static_cast<int>(name.size());
        table_plan.select_text += "    \"" + c_literal((column.place == 0 ? " " : ", ") + name) + "\"\n";
        if (column.key) {
            table_plan.where_text += (first_key ? " Where " : " And ") + name + " = ?";
            table_plan.number_key = first_key && column.number ? key_column(column) : KeyColumn();
            table_plan.key_fields.push_back(column.place);
            first_key = false;
        }
        if (column.inserted) {
            table_plan.insert_list += "    \"" + c_literal((column.insert_place == 0 ? "" : ", ") + name) + "\"\n";
            table_plan.insert_fields.push_back(column.place);
            table_plan.insert_text_size += 2 + length + 3;  // ", name" and ", ?"
            if (column.auto_increment && column.number && !table_plan.server_key.present)
                table_plan.server_key = key_column(column);
        }
        if (column.set) {
            table_plan.set_list += "    \"" + c_literal((column.set_place == 0 ? "" : ", ") + name + " = ?") + "\"\n";
            table_plan.set_fields.push_back(column.place);
            table_plan.update_text_size += 2 + length + 10;  // ", name = DEFAULT"
        }
    }
}

// ---------------------------------------------------------------------------
// Text shared by the statement functions

//     char sql[59];
//     size_t used = 0;
//     unsigned int n = 0;
//     MYSQL_BIND all[2];
//     MYSQL_BIND params[2];
//     MYSQL_STMT *stmt;
void TavrinExtended::write_statement_locals(const std::string& sql_size, int params) {
    format(R"c(    char sql[%s];
    size_t used = 0;
    unsigned int n = 0;
    MYSQL_BIND all[%d];
    MYSQL_BIND params[%d];
    MYSQL_STMT *stmt;
)c",
           sql_size.c_str(), plan.record.listed, params > 0 ? params : 1);
}

void TavrinExtended::write_record_params() {
    write_lines(R"c(

    bind_record(all, par);
    memset(params, 0, sizeof(params));
)c");
}

void TavrinExtended::write_run_statement() {
    write_lines(R"c(

    stmt = run_statement(hMysql, session, sql, used, params, n, 0, 0, err);
    if (stmt == NULL) return FUNC_FAIL;
)c");
}

void TavrinExtended::write_end_statement() {
    write_lines(R"c(
    end_statement(session, stmt);
    return no_error(err, FUNC_SUCCESS);
}

)c");
}

//     sql_put(sql, sizeof(sql), &used, " Where id = ?");
//     params[n++] = all[0];
int TavrinExtended::write_key_params(const TableModel&) {
    format("    sql_put(sql, sizeof(sql), &used, \"%s\");\n", c_literal(plan.where_text).c_str());
    return each_column(plan.record, &TavrinExtended::key_param);
}

int TavrinExtended::key_param(const ColumnPlan& column) {
    if (!column.left_out && column.key) format("    params[n++] = all[%d];\n", column.place);
    return 0;
}

}  // namespace tavrin
