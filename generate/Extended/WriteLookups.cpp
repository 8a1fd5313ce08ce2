// The lookups by the table's indexes and foreign keys, and the functions
// beside them: select_<T>_By<Cols> (the one row of a unique index),
// query_<T>_By<Cols> (the rows of another index or of a foreign key, read a
// page at a time as query_<T> reads them), count_<T>, update_<T>_Fields (the
// columns the caller names) and upsert_<T> (insert, or update the row of
// the same key).
//
// In <table>.h:
//
// /* Reads the row whose email equals the record's member into the record;
//  * NOT_FOUND when there is none. */
// int select_Members_ByEmail(MYSQL *hMysql, DbSession *session, ST_Members *par, DbError *err);
// ...
// /* Opens a query of the rows of members whose sponsor_id equals the record's
//  * ...
// int query_Members_BySponsorId(MYSQL *hMysql, DbSession *session, CUR_Members *cursor, ST_Members *par,
//                               const char *tail, MYSQL_BIND *params, unsigned int param_count, DbError *err);
//
// In <table>.c:
//
// /* Query data by an index from Members of the library */
// int query_Members_BySponsorId(...)
// {
//     MYSQL_BIND all[8];
//     MYSQL_BIND keys[1];
//     unsigned int n = 0;
//
//     bind_record(all, par);
//     memset(keys, 0, sizeof(keys));
//     if (par->SponsorIdIsNull) keys[n].buffer_type = MYSQL_TYPE_NULL;
//     else keys[n] = all[5];
//     n++;
//     return open_query(hMysql, session, cursor, " Where sponsor_id = ?", keys, n, tail, params, param_count, 0,
//                       err);
// }
#include <algorithm>
#include <cctype>
#include <set>

#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

namespace {

// Column names are equal in any case of their ASCII letters, as the server
// compares them.
bool same_name(const std::string& a, const std::string& b) {
    // Equal lengths are settled first because the loop below indexes `b` by the positions of `a`.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The bytes are taken as unsigned because std::tolower is undefined for a negative char. A
        // byte of 0x80 or above must match exactly: "Email" equals "EMAIL", but in UTF-8 a name
        // with é differs from the same name with É.
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y))) return false;
    }
    return true;
}

// Folds the same bytes as same_name, so that lists of names can be sorted and compared with == and
// still agree with it.
std::string lower_ascii(std::string name) {
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::string TavrinExtended::comment_block(const std::string& text) {
    std::string out = "/*";
    std::size_t column = 2;
    std::size_t at = 0;
    bool sentence_end = false;  // two spaces before the next word on the line
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Two adjacent spaces give an empty word: in "a.  b" the search that starts at the second
        // space finds it at once. It adds no text and only widens the next gap.
        if (word.empty()) {
            sentence_end = true;
            continue;
        }
        // `column` is 2 after the opening mark and at least 4 once a word stands on the line, so
        // "column > 3" means that the line has a word already. The first word therefore gets one
        // space and never causes a break, which would leave the opening line empty.
        const std::size_t gap = sentence_end && column > 3 ? 2 : 1;
        sentence_end = false;
        if (column > 3 && column + gap + word.size() > 78) {
            out += "\n * " + word;
            column = 3 + word.size();
            continue;
        }
        out.append(gap, ' ').append(word);
        column += gap + word.size();
    }
    return out + " */\n";
}

// ---------------------------------------------------------------------------
// The lookups of a table

int TavrinExtended::collect_lookups(const TableModel& table) {
    table_plan.lookups.clear();
    table_plan.rereads = false;
    table_plan.reread_by_key = table_plan.record.keys != 0;
    std::vector<std::string> key_names;
    for (const ColumnPlan& column : table_plan.record.columns) {
        if (column.key) key_names.push_back(lower_ascii(column.name));
        if (column.left_out) continue;
        // What the server fills besides the auto-increment key, which
        // insert_<T> hands back already
        if ((column.inserted && column.has_default && !column.auto_increment) || column.computed)
            table_plan.rereads = true;
        if (column.key && column.server_fills && !(column.auto_increment && column.number))
            table_plan.reread_by_key = false;
    }
    // The server's facts come with the insert helpers
    if (table_plan.record.inserted == 0) table_plan.rereads = false;
    std::sort(key_names.begin(), key_names.end());

    auto add = [&](bool unique, const std::vector<std::string>& columns) -> int {
        Lookup lookup;
        lookup.unique = unique;
        std::string by;
        for (const std::string& name : columns) {
            auto found = std::find_if(table_plan.record.columns.begin(), table_plan.record.columns.end(),
                                      [&](const ColumnPlan& column) { return same_name(column.name, name); });
            if (found == table_plan.record.columns.end()) {
                host->report_error("Index column is not a column of the table", name.c_str(), __FILE__, __LINE__);
                return -1;
            }
            // A column without a C form: no lookup by it
            if (found->left_out) return 0;
            const std::string sql = sql_identifier(found->name);
            lookup.where += (lookup.fields.empty() ? " Where " : " And ") + sql + " = ?";
            lookup.columns += (lookup.fields.empty() ? "" : ", ") + found->name;
            lookup.fields.push_back(found->place);
            lookup.null_flags.push_back(found->nullable ? found->flag : std::string());
            by += found->member;
        }
        if (lookup.fields.empty()) return 0;
        for (const Lookup& other : table_plan.lookups)
            if (other.unique == unique && other.fields == lookup.fields) return 0;
        lookup.name = function_name(unique ? "select" : "query", ("_By" + by).c_str());
        table_plan.lookups.push_back(std::move(lookup));
        return 0;
    };
    for (const corvenda::Index& index : table.indexes) {
        std::vector<std::string> sorted;
        for (const std::string& name : index.columns) sorted.push_back(lower_ascii(name));
        std::sort(sorted.begin(), sorted.end());
        // The primary key has select_<T>_ByKey
        if (index.is_unique && (index.name == "PRIMARY" || sorted == key_names)) continue;
        if (add(index.is_unique, index.columns) != 0) return -1;
    }
    for (const corvenda::ForeignKey& key : table.foreign_keys)
        if (add(false, key.columns) != 0) return -1;
    return 0;
}

void TavrinExtended::describe_lookups() {
    for (std::size_t i = 0; i < plan.lookups.size(); ++i) {
        if (!plan.lookups[i].unique) continue;
        Function& function = add_function("int", plan.lookups[i].name, "Select data by a unique key from",
                                          &TavrinExtended::write_select_by_contract,
                                          &TavrinExtended::write_select_body);
        function.parameters = record_parameters();
        function.lookup = static_cast<int>(i);
    }
}

void TavrinExtended::describe_queries_by() {
    for (std::size_t i = 0; i < plan.lookups.size(); ++i) {
        if (plan.lookups[i].unique) continue;
        Function& function = add_function("int", plan.lookups[i].name, "Query data by an index from",
                                          &TavrinExtended::write_query_by_contract,
                                          &TavrinExtended::write_query_by_body);
        function.parameters = {{"MYSQL *hMysql"},    {"DbSession *session"},      {plan.names.cursor + " *cursor"},
                               {plan.names.record + " *par"}, {"const char *tail", true}, {"MYSQL_BIND *params"},
                               {"unsigned int param_count"}, {"DbError *err"}};
        function.lookup = static_cast<int>(i);
    }
}

int TavrinExtended::check_function_names(const TableModel& table) {
    std::set<std::string> seen;
    for (const Function& function : functions) {
        if (function.missing != nullptr) continue;
        if (!seen.insert(function.name).second) {
            const std::string detail = comment_text(table.name) + ": " + function.name;
            host->report_error("Duplicate function name", detail.c_str(), __FILE__, __LINE__);
            return -1;
        }
    }
    return 0;
}

//     params[n++] = all[1];
//     if (par->CardNoIsNull) params[n].buffer_type = MYSQL_TYPE_NULL;
//     else params[n] = all[2];
//     n++;
void TavrinExtended::write_lookup_params(const Lookup& lookup, const char* target) {
    // The parameters follow the order of lookup.fields, which is the order of the markers in
    // lookup.where. The written code counts with its own `n`, which the caller must have declared.
    for (std::size_t i = 0; i < lookup.fields.size(); ++i) {
        if (lookup.null_flags[i].empty()) {
            format("    %s[n++] = all[%d];\n", target, lookup.fields[i]);
        } else {
            // For a NULL member only buffer_type is set, so the target array must be zeroed
            // beforehand. The condition stays "= ?", which is not true for NULL, and so the lookup
            // finds no row.
            format(R"c(    if (par->%s) %s[n].buffer_type = MYSQL_TYPE_NULL;
    else %s[n] = all[%d];
    n++;
)c",
                   lookup.null_flags[i].c_str(), target, target, lookup.fields[i]);
        }
    }
}

// ---------------------------------------------------------------------------
// select_<T>_By<Cols>: the body is select_<T>_ByKey's, on the lookup's
// columns

void TavrinExtended::write_select_by_contract(const TableModel&, const Function& function) {
    const Lookup& lookup = plan.lookups[static_cast<std::size_t>(function.lookup)];
    const bool one = lookup.fields.size() == 1;
    const bool nullable = std::any_of(lookup.null_flags.begin(), lookup.null_flags.end(),
                                      [](const std::string& flag) { return !flag.empty(); });
    std::string text = "Reads the row whose " + comment_text(lookup.columns) + (one ? " equals" : " equal") +
                       " the record's member" + (one ? "" : "s") + " into the record, as " + plan.names.select_by_key +
                       " does; NOT_FOUND when there is none.";
    if (nullable)
        text += "  A member flagged NULL matches no row: in SQL, NULL equals nothing, and a unique key may hold "
                "NULL in many rows.";
    write(comment_block(text));
}

// ---------------------------------------------------------------------------
// query_<T>_By<Cols>

void TavrinExtended::write_query_by_contract(const TableModel& table, const Function& function) {
    const Lookup& lookup = plan.lookups[static_cast<std::size_t>(function.lookup)];
    const bool one = lookup.fields.size() == 1;
    write(comment_block("Opens a query of the rows of " + comment_text(table.name) + " whose " +
                        comment_text(lookup.columns) + (one ? " equals" : " equal") + " the record's member" +
                        (one ? "" : "s") + " (a member flagged NULL matches no row), read with " +
                        plan.names.query_next + " and ended with " + plan.names.query_close + " as a query of " +
                        plan.names.query +
                        " is.  `tail` (NULL, or for example \"And day > ? Order By day\") follows the condition, "
                        "its param_count markers bound to `params`."));
}

int TavrinExtended::write_query_by_body(const TableModel&, const Function& function) {
    const Lookup& lookup = plan.lookups[static_cast<std::size_t>(function.lookup)];
    format(R"c({
    MYSQL_BIND all[%d];
    MYSQL_BIND keys[%d];
    unsigned int n = 0;

    bind_record(all, par);
    memset(keys, 0, sizeof(keys));
)c",
           plan.record.listed, static_cast<int>(lookup.fields.size()));
    write_lookup_params(lookup, "keys");
    format(R"c(    return open_query(hMysql, session, cursor, "%s", keys, n, tail, params, param_count, 0,
                      err);
}

)c",
           c_literal(lookup.where).c_str());
    return 0;
}

// ---------------------------------------------------------------------------
// count_<T>
//
// /* Count data of Members */
// int count_Members(MYSQL *hMysql, DbSession *session, const char *tail, MYSQL_BIND *params,
//                   unsigned int param_count, unsigned long long *count, DbError *err)
// {
//     ...
//     sql_put(sql, size, &used, "Select Count(*) From `members`");
//     ...

void TavrinExtended::describe_count() {
    add_function("int", plan.names.count, "Count data of", &TavrinExtended::write_count_contract,
                 &TavrinExtended::write_count_body)
        .parameters = {{"MYSQL *hMysql"},        {"DbSession *session"},
                       {"const char *tail"},     {"MYSQL_BIND *params"},
                       {"unsigned int param_count", true}, {"unsigned long long *count"},
                       {"DbError *err"}};
}

void TavrinExtended::write_count_contract(const TableModel& table, const Function&) {
    format(R"c(/* The number of rows of %s into *count: "Select Count(*) From %s "
 * followed by `tail` (NULL, or for example "Where member_id = ?"), whose
 * param_count markers are bound to `params`. */
)c",
           comment_text(table.name).c_str(), comment_text(sql_identifier(table.name)).c_str());
}

int TavrinExtended::write_count_body(const TableModel& table, const Function&) {
    const std::string count_text = "Select Count(*) From " + sql_identifier(table.name);
    format(R"c({
    static const char count_text[] = "%s";
    size_t size = sizeof(count_text) + 1 + (tail != NULL ? strlen(tail) : 0);
    size_t used = 0;
    char *sql = (char *)malloc(size);
    MYSQL_STMT *stmt;
    MYSQL_BIND result;
    unsigned long long value = 0;
    int ret;

)c",
           c_literal(count_text).c_str());
    write_lines(R"c(
    *count = 0;
    if (sql == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    sql_put(sql, size, &used, count_text);
    if (tail != NULL) {
        sql_put(sql, size, &used, " ");
        sql_put(sql, size, &used, tail);
    }
    stmt = run_statement(hMysql, session, sql, used, params, param_count, 0, 0, err);
    free(sql);
    if (stmt == NULL) return FUNC_FAIL;
)c");
    write_moved_check(plan.record, "    ", "\"n\"", "return FUNC_FAIL;");
    write_lines(R"c(
    memset(&result, 0, sizeof(result));
    result.buffer_type = MYSQL_TYPE_LONGLONG;
    result.buffer = &value;
    result.is_unsigned = 1;
    if (mysql_stmt_bind_result(stmt, &result) != 0) return end_failed(session, stmt, err);
    ret = mysql_stmt_fetch(stmt);
    if (ret == 1) return end_failed(session, stmt, err);
    end_statement(session, stmt);
    *count = value;
    return no_error(err, FUNC_SUCCESS);
}

)c");
    return 0;
}

// ---------------------------------------------------------------------------
// update_<T>_Fields
//
// /* Update chosen data of Loans */
// int update_Loans_Fields(MYSQL *hMysql, DbSession *session, ST_Loans *par,
//                         const FIELDS_Loans *fields, DbError *err)
// {
//     ...
//     if (fields->ReturnedAt && par->ReturnedAtIsNull) {
//         sql_item(sql, sizeof(sql), &used, set++, "`returned_at` = NULL");
//     } else if (fields->ReturnedAt) {
//     ...

void TavrinExtended::describe_update_fields() {
    Function& function = add_function("int", plan.names.update_fields, "Update chosen data of",
                                      &TavrinExtended::write_update_fields_contract,
                                      &TavrinExtended::write_update_fields_body);
    function.parameters = {{"MYSQL *hMysql"}, {"DbSession *session"}, {plan.names.record + " *par"},
                           {"const " + plan.names.fields + " *fields", true}, {"DbError *err"}};
    if (plan.record.keys == 0)
        function.missing = "has no key column";
    else if (plan.record.set_columns == 0)
        function.missing = "has only key columns";
}

// /* The columns update_Loans_Fields sets: ... */
// typedef struct {
//     char MemberId;
// ...
// } FIELDS_Loans;
void TavrinExtended::write_update_fields_contract(const TableModel&, const Function&) {
    std::string first;
    for (const ColumnPlan& column : plan.record.columns)
        if (column.set && first.empty()) first = column.member;
    write(comment_block("The columns " + plan.names.update_fields + " sets: a flag member for each column it may "
                        "set, named as the record's member; 1 sets the column, as in &(" + plan.names.fields + "){ ." +
                        first + " = 1 }.  Each table has a type of its own, so that the compiler refuses the "
                        "columns of another table."));
    write("typedef struct {\n");
    for (const ColumnPlan& column : plan.record.columns)
        if (column.set) format("    char %s;\n", column.member.c_str());
    format("} %s;\n\n", plan.names.fields.c_str());
    write(comment_block("Sets only the columns whose flag is 1 in *fields, of the row with the record's key, as " +
                        plan.names.update_by_key +
                        " sets them: a flagged column to NULL when it may be NULL, else to its default.  NOT_FOUND "
                        "when no row has the key; SQLSTATE HY024 when fields is NULL or names no column."));
}

//     if (fields == NULL) return keep_error(err, FUNC_FAIL, 0, "HY024", "No column to set");
//     ...
//     if (fields->ReturnedAt && par->ReturnedAtIsNull) {
//     ...
//     if (set == 0) return keep_error(err, FUNC_FAIL, 0, "HY024", "No column to set");
int TavrinExtended::write_update_fields_body(const TableModel& table, const Function&) {
    write("{\n");
    write_update_locals(table);
    write_lines(R"c(

    if (fields == NULL) return keep_error(err, FUNC_FAIL, 0, "HY024", "No column to set");
)c");
    write_record_params();
    write_update_opening(table);
    if (each_column(plan.record, &TavrinExtended::set_field_item) != 0) return -1;
    write("    if (set == 0) return keep_error(err, FUNC_FAIL, 0, \"HY024\", \"No column to set\");\n");
    return write_update_closing(table);
}

int TavrinExtended::set_field_item(const ColumnPlan& column) {
    if (!column.set) return 0;
    const int index = column.place;
    const std::string& chosen = column.member;
    const std::string& name = column.sql_name;
    if (column.flagged)
        format(R"c(    if (fields->%s && par->%s) {
        sql_item(sql, sizeof(sql), &used, set++, "%s = %s");
    } else if (fields->%s) {
)c",
               chosen.c_str(), column.flag.c_str(), name.c_str(), column.nullable ? "NULL" : "DEFAULT",
               chosen.c_str());
    else
        format("    if (fields->%s) {\n", chosen.c_str());
    format(R"c(        sql_item(sql, sizeof(sql), &used, set++, "%s = ?");
        params[n++] = all[%d];
    }
)c",
           name.c_str(), index);
    return 0;
}

// ---------------------------------------------------------------------------
// upsert_<T>
//
// /* Insert or update data of Members */
// int upsert_Members(MYSQL *hMysql, DbSession *session, ST_Members *par, int *outcome, DbError *err)
// {
//     ...
//     sql_put(sql, sizeof(sql), &used, ") On Duplicate Key Update ");
//     ...
//     sql_item(sql, sizeof(sql), &used, set++, "`id` = LAST_INSERT_ID(`id`)");

void TavrinExtended::describe_upsert() {
    Function& function = add_function("int", plan.names.upsert, "Insert or update data of",
                                      &TavrinExtended::write_upsert_contract, &TavrinExtended::write_upsert_body);
    function.parameters = {{"MYSQL *hMysql"}, {"DbSession *session"}, {plan.names.record + " *par"},
                           {"int *outcome"}, {"DbError *err"}};
    const bool unique = std::any_of(plan.lookups.begin(), plan.lookups.end(), [](const Lookup& l) { return l.unique; });
    if (plan.record.keys == 0 && !unique)
        function.missing = "has no unique key";
    else if (plan.record.inserted == 0)
        function.missing = "has no column to insert";
}

void TavrinExtended::write_upsert_contract(const TableModel&, const Function&) {
    write_lines(R"c(
/* What upsert_<T> did: the server's count of affected rows */
#ifndef CORVENDA_UPSERT
#define CORVENDA_UPSERT
#define DB_UNCHANGED 0
#define DB_INSERTED 1
#define DB_UPDATED 2
#define DB_INSERTED_OR_UNCHANGED 3
#endif

)c");
    std::string keys_text = plan.record.keys != 0 ? "the primary key" : "";
    for (const Lookup& lookup : plan.lookups)
        if (lookup.unique) keys_text += (keys_text.empty() ? "(" : ", (") + lookup.columns + ")";
    write(comment_block(
        "Inserts the record as " + plan.names.insert + " does, or, when a row has the same value in a unique key (" +
        comment_text(keys_text) + "), sets every other column of that row as " + plan.names.update_by_key +
        " does.  *outcome (when not NULL) is DB_INSERTED, DB_UPDATED, or DB_UNCHANGED when the row held the "
        "record's values already.  On a connection opened with CLIENT_FOUND_ROWS the server counts an unchanged "
        "row as one inserted: DB_INSERTED_OR_UNCHANGED.  With more than one unique key the server takes the first "
        "row that has a value of any of them, and a record that matches two rows updates one.  The "
        "auto-increment key of the row comes back in the record on both paths."));
}

int TavrinExtended::write_upsert_body(const TableModel& table, const Function&) {
    const std::string name = sql_identifier(table.name);
    const std::string id = plan.server_key.present ? plan.server_key.sql_name : std::string();
    std::string first_key;
    for (const ColumnPlan& column : plan.record.columns)
        if (first_key.empty() && column.key && column.place >= 0) first_key = sql_name_literal(column.name);
    if (first_key.empty() && !plan.lookups.empty()) {
        // No key column with a member: the first column of a unique key
        for (const ColumnPlan& column : plan.record.columns)
            if (column.place == plan.lookups.front().fields.front()) first_key = sql_name_literal(column.name);
    }
    write("{\n");
    // The insert's text, " On Duplicate Key Update ", the SET items, and the
    // key given back or a column set to itself
    const int size = 12 + static_cast<int>(name.size()) + 2 + plan.insert_text_size + 10 + 1 + 1 + 25 +
                     plan.update_text_size + 2 + 2 * static_cast<int>(std::max(id.size(), first_key.size())) + 21;
    write_statement_locals(std::to_string(size), plan.record.inserted + plan.record.set_columns);
    write_lines(R"c(
    unsigned int set = 0;
    unsigned int i;
    my_ulonglong affected;
)c");
    if (plan.rereads && plan.reread_by_key) format("    %s stored;\n    int ret;\n", plan.names.record.c_str());
    write_record_params();
    if (write_insert_values(table) != 0) return -1;
    write("    sql_put(sql, sizeof(sql), &used, \") On Duplicate Key Update \");\n");
    if (each_column(plan.record, &TavrinExtended::set_item) != 0) return -1;
    if (!id.empty())
        format("    sql_item(sql, sizeof(sql), &used, set++, \"%s = LAST_INSERT_ID(%s)\");\n", id.c_str(),
               id.c_str());
    else if (plan.record.set_columns == 0)
        format("    sql_item(sql, sizeof(sql), &used, set++, \"%s = %s\");\n", first_key.c_str(), first_key.c_str());
    write_run_statement();
    write_lines(R"c(
    affected = mysql_stmt_affected_rows(stmt);
    if (outcome != NULL) {
        *outcome = affected == 1 ? DB_INSERTED : affected == 0 ? DB_UNCHANGED : DB_UPDATED;
        if (affected == 1 && (hMysql->client_flag & CLIENT_FOUND_ROWS) != 0) *outcome = DB_INSERTED_OR_UNCHANGED;
    }
)c");
    // The key of the row, new or updated (LAST_INSERT_ID)
    if (!(plan.rereads && plan.reread_by_key)) {
        write_new_key("    ", "par->");
        write_end_statement();
        return 0;
    }
    write_reread_by_key("    ");
    write("}\n\n");
    return 0;
}

}  // namespace tavrin
