// The driver of the extended form, the names of a table's generated code,
// the generated functions and their signatures, what the column flags mean,
// and the text the statement functions share.  The sections of the files
// are written by the emitters in Write*.cpp beside this file.
#include "TavrinExtended.h"

#include "../../interface/TypeCodes.h"
#include "../Escape.h"

namespace tavrin {

namespace {

// A column as the emitters of the extended form see it: type() is its code
// in the extended form, the rest is the column's.
class ExtendedView final : public IExtendedColumn {
public:
    explicit ExtendedView(IExtendedColumn* column)
        : column_(column), code_(extended_code(column->type(), column->extended_type())) {}

    std::string name() override { return column_->name(); }
    std::string comment() override { return column_->comment(); }
    std::string type_name() override { return column_->type_name(); }
    int type() override { return code_; }
    int length() override { return column_->length(); }
    bool is_key() override { return column_->is_key(); }
    bool is_auto_increment() override { return column_->is_auto_increment(); }
    bool is_generated() override { return column_->is_generated(); }
    bool is_unsigned() override { return column_->is_unsigned(); }
    bool is_nullable() override { return column_->is_nullable(); }
    bool has_default() override { return column_->has_default(); }
    int extended_type() override { return 0; }
    bool is_computed() override { return column_->is_computed(); }

private:
    IExtendedColumn* column_;
    int code_;
};

// The visitor of a walk of the extended form: the emitter's visitor, called
// with the column's view.
struct ExtendedWalk {
    TavrinExtended* generator;
    int (TavrinExtended::*visitor)(IColumn*);

    int visit(IColumn* column) {
        ExtendedView view(static_cast<IExtendedColumn*>(column));
        return (generator->*visitor)(&view);
    }
};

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

int TavrinExtended::generate_files(ITable* table) {
    compute_name_width(table);
    const std::string name = table->name();
    if (const char* problem = include_problem(name)) {
        host->report_error(problem, name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    listed = inserted = set_columns = keys = texts = wholes = byte_arrays = bit_columns = fixed = 0;
    insert_text_size = update_text_size = 0;
    select_text.clear();
    where_text.clear();
    insert_fields.clear();
    set_fields.clear();
    key_fields.clear();
    insert_list.clear();
    set_list.clear();
    server_key = number_key = KeyColumn();
    if (walk(table, &TavrinExtended::count_column) != 0) return -1;
    if (listed == 0) {
        host->report_error("No column to generate", name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    make_names(table);
    if (collect_lookups(table) != 0) return -1;
    table_heading = heading_text(table);
    describe_functions();
    if (check_function_names(table) != 0) return -1;

    if (open_output_file(table, ".h") != 0) return -1;
    write_extended_banner(table);
    const int header = write_header_opening(table);
    if (header == 0) {
        declare_functions(table);
        write_header_closing();
    }
    const int header_closed = close_output_file();
    if (header != 0 || header_closed != 0) return -1;

    if (open_output_file(table, ".c") != 0) return -1;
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

void TavrinExtended::make_names(ITable* table) {
    names.identifier = member_name(table->name());
    names.guard = "CORVENDA_" + names.identifier + "_H";
    names.record = "ST_" + names.identifier;
    names.cursor = "CUR_" + names.identifier;
    names.fields = "FIELDS_" + names.identifier;
    names.init_record = function_name("init", "");
    names.insert = function_name("insert", "");
    names.update_by_key = function_name("update", "_ByKey");
    names.select_by_key = function_name("select", "_ByKey");
    names.delete_by_key = function_name("delete", "_ByKey");
    names.insert_many = function_name("insert", "_Many");
    names.update_by_keys = function_name("update", "_ByKeys");
    names.select_by_keys = function_name("select", "_ByKeys");
    names.query = function_name("query", "");
    names.query_stream = function_name("query", "_Stream");
    names.query_next = function_name("query", "_Next");
    names.query_close = function_name("query", "_Close");
    names.free_record = function_name("free", "");
    names.upsert = function_name("upsert", "");
    names.update_fields = function_name("update", "_Fields");
    names.count = function_name("count", "");
}

std::string TavrinExtended::function_name(const char* verb, const char* suffix) const {
    return verb + ("_" + names.identifier) + suffix;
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
    return {{"MYSQL *hMysql"}, {"DbSession *session"}, {names.record + " *par"}, {"DbError *err"}};
}

std::vector<TavrinExtended::Parameter> TavrinExtended::batch_parameters(const char* done) const {
    return {{"MYSQL *hMysql"}, {"DbSession *session"}, {names.record + " *rows"}, {"unsigned int count"},
            {done, true}, {"DbError *err"}};
}

// /* Inserts the record as a new row.  ...
//  * auto-increment key of the new row comes back in the record. */
// int insert_UserInfo(MYSQL *hMysql, DbSession *session, ST_UserInfo *par, DbError *err);
//
void TavrinExtended::declare_functions(ITable* table) {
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
int TavrinExtended::define_functions(ITable* table) {
    for (const Function& function : functions) {
        if (function.missing != nullptr) {
            format("/* No %s: %s %s */\n\n", function.name.c_str(), comment_text(table->name()).c_str(),
                   function.missing);
            continue;
        }
        format("/* %s %s */\n", function.heading, table_heading.c_str());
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

int TavrinExtended::walk(ITable* table, int (TavrinExtended::*visitor)(IColumn*)) {
    ExtendedWalk extended{this, visitor};
    return TavrinCode::walk(table, ColumnVisitor(&extended, &ExtendedWalk::visit));
}

TavrinExtended::Holding TavrinExtended::holding(IColumn* column) {
    const int code = column->type();
    switch (code) {
        case type_code::whole_text: return Holding::whole_text;
        case type_code::whole_bytes: return Holding::whole_bytes;
        case type_code::bits: return Holding::bits;
        case type_code::fixed_bytes:
        case type_code::varying_bytes: {
            const int length = column->length();
            if (length <= 0) return Holding::none;
            return code == type_code::varying_bytes && length > whole_above ? Holding::whole_bytes
                                                                           : Holding::fixed_bytes;
        }
        default:
            if (is_unsupported_type(column)) return Holding::none;
            if (is_declared_text_code(code) && column->length() > whole_above) return Holding::whole_text;
            return Holding::plugin;
    }
}

bool TavrinExtended::is_whole(IColumn* column) {
    const Holding held = holding(column);
    return held == Holding::whole_text || held == Holding::whole_bytes;
}

bool TavrinExtended::is_left_out(IColumn* column) {
    return holding(column) == Holding::none || has_non_ascii_name(column);
}

bool TavrinExtended::has_non_ascii_name(IColumn* column) {
    for (const char c : column->name())
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

std::string TavrinExtended::length_name(IColumn* column) { return member_name(column->name()) + "Length"; }

// ---------------------------------------------------------------------------
// Column flags

bool TavrinExtended::is_flagged(IColumn* column) {
    return is_nullable(column) || has_default(column) || column->is_auto_increment();
}

bool TavrinExtended::server_fills(IColumn* column) { return has_default(column) || column->is_auto_increment(); }

std::string TavrinExtended::flag_name(IColumn* column) { return member_name(column->name()) + "IsNull"; }

bool TavrinExtended::is_inserted(IColumn* column) {
    return !column->is_generated() && !is_computed(column) && !is_left_out(column);
}

bool TavrinExtended::is_set_column(IColumn* column) {
    return !is_key_column(column) && !is_computed(column) && !is_left_out(column);
}

TavrinExtended::KeyColumn TavrinExtended::key_column(IColumn* column) {
    KeyColumn key;
    key.present = true;
    key.member = member_name(column->name());
    key.flag = flag_name(column);
    key.c_type = c_type_name(column);
    key.sql_name = sql_name_literal(column->name());
    return key;
}

bool TavrinExtended::is_number_column(IColumn* column) {
    if (holding(column) != Holding::plugin) return false;
    switch (query_conversion(column)) {
        case Conversion::to_int:
        case Conversion::to_unsigned_int:
        case Conversion::to_long_long:
        case Conversion::to_unsigned_long_long:
            return true;
        default:
            return false;
    }
}

// The statement texts built at run time are sized for their longest form:
// every piece of every column present, at its longest.
int TavrinExtended::count_column(IColumn* column) {
    if (is_left_out(column)) return 0;
    const std::string name = sql_identifier(column->name());
    const int length = static_cast<int>(name.size());
    const int index = listed;
    select_text += "    \"" + c_literal((listed == 0 ? " " : ", ") + name) + "\"\n";
    ++listed;
    const bool number = is_number_column(column);
    switch (holding(column)) {
        case Holding::whole_text: case Holding::whole_bytes: ++wholes; break;
        case Holding::fixed_bytes: ++byte_arrays; break;
        case Holding::bits: ++bit_columns; break;
        default: if (string_buffer_size(column) > 0) ++texts; break;
    }
    if (!is_whole(column)) ++fixed;
    if (is_key_column(column)) {
        where_text += (keys == 0 ? " Where " : " And ") + name + " = ?";
        number_key = keys == 0 && number ? key_column(column) : KeyColumn();
        key_fields.push_back(index);
        ++keys;
    }
    if (is_inserted(column)) {
        insert_list += "    \"" + c_literal((inserted == 0 ? "" : ", ") + name) + "\"\n";
        insert_fields.push_back(index);
        ++inserted;
        insert_text_size += 2 + length + 3;  // ", name" and ", ?"
        if (column->is_auto_increment() && number && !server_key.present) server_key = key_column(column);
    }
    if (is_set_column(column)) {
        set_list += "    \"" + c_literal((set_columns == 0 ? "" : ", ") + name + " = ?") + "\"\n";
        set_fields.push_back(index);
        ++set_columns;
        update_text_size += 2 + length + 10;  // ", name = DEFAULT"
    }
    return 0;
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
           sql_size.c_str(), listed, params > 0 ? params : 1);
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
int TavrinExtended::write_key_params(ITable* table) {
    format("    sql_put(sql, sizeof(sql), &used, \"%s\");\n", c_literal(where_text).c_str());
    item_count = 0;
    return walk(table, &TavrinExtended::key_param);
}

int TavrinExtended::key_param(IColumn* column) {
    if (is_left_out(column)) return 0;
    const int index = item_count++;
    if (is_key_column(column)) format("    params[n++] = all[%d];\n", index);
    return 0;
}

}  // namespace tavrin
