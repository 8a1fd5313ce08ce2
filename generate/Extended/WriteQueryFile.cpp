// The code of a query file (corvenda-gen --queries FILE.sql): <name>.h and
// <name>.c, beside the tables' files.  Each query gets a parameters record,
// a row record and its function (a cursor with _Next and _Close for :many);
// the records are written and bound by the emitters of the tables' records,
// each value of a query planned as a column (Plan.h), and every statement
// runs through run_statement and the caller's session as the tables' do.
//
// /* LoansOfMember (:many): the loans of a member since a day.
//  *     SELECT l.id, l.loaned_at, l.returned_at, b.title ... */
// typedef struct {
//     /* l.member_id */
//     unsigned int MemberId;
//     ...
// } LoansOfMemberParams;
// ...
// int LoansOfMember(MYSQL *hMysql, DbSession *session, LoansOfMemberParams *par,
//                   LoansOfMemberCursor *cursor, DbError *err);
#include <cstring>

#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"
#include "interface/TypeCodes.h"

namespace tavrin {

namespace {

// A value of a query as the plan of a column takes it: no key, no default,
// its type its code in the extended form.
ColumnFacts query_facts(const QueryValue& v) {
    ColumnFacts facts;
    facts.name = v.name;
    facts.comment = v.comment;
    facts.type_name = v.type_name;
    facts.type = extended_code(v.type, v.extended_type);
    facts.length = v.length;
    facts.is_unsigned = v.is_unsigned;
    facts.is_nullable = v.is_nullable;
    return facts;
}

const char* kind_name(Query::Kind kind) {
    switch (kind) {
        case Query::Kind::one: return ":one";
        case Query::Kind::many: return ":many";
        case Query::Kind::exec: return ":exec";
        case Query::Kind::execrows: return ":execrows";
        case Query::Kind::execlastid: return ":execlastid";
    }
    return "";
}

}  // namespace

QueryPlan TavrinExtended::plan_query(const Query& q) {
    QueryPlan query_plan;
    for (const QueryValue& v : q.parameters) {
        query_plan.parameters.columns.push_back(plan_column(query_facts(v)));
        query_plan.parameters.columns.back().slice = v.is_slice;
        query_plan.parameters.columns.back().slice_excludes = v.slice_excludes;
    }
    for (const QueryValue& v : q.results) query_plan.row.columns.push_back(plan_column(query_facts(v)));
    count_record(query_plan.parameters);
    count_record(query_plan.row);
    query_plan.row.read_name = q.name;
    return query_plan;
}

namespace {

// A query with a list has no fixed text, since the number of its markers is known only when it
// runs. This chooses between one static string and an array of pieces joined at run time.
bool has_slice(const Query& q) {
    for (const QueryValue& v : q.parameters)
        if (v.is_slice) return true;
    return false;
}

// A piece of the statement as the text of a C literal, its bytes beyond
// ASCII as octal escapes: the statement is sent in UTF-8 whatever the
// encoding of the file's comments (GB18030 in Chinese).
std::string ascii_literal(const std::string& text) {
    // The escapes are added after c_literal has run, so it never sees their backslashes. An escape
    // has three octal digits, the most that C reads, so a digit following it in the text is not
    // taken into it.
    std::string out;
    for (const char ch : c_literal(text)) {
        // Where char is signed, a byte beyond ASCII is negative and would pass the test for less
        // than 0x80, so the byte is made unsigned first.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
            continue;
        }
        // The top two bits, the middle three and the low three give the digits. The byte 0xC3
        // gives 3, 0 and 3, written \303, and 0xA9 gives 2, 5 and 1, written \251.
        const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                              static_cast<char>('0' + (c & 7)), '\0'};
        out += octal;
    }
    return out;
}

// The statement text as lines of a C literal of at most about 90
// characters each, cut after a space: "    \"SELECT id, email \"\n".
std::string literal_lines(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.size();
        if (end - start > 90) {
            // The last space of the line's 90 characters, looked for in them
            // only: a long run without one is cut in linear time.
            std::size_t space = start + 90;
            while (space > start && text[space] != ' ') --space;
            end = space > start ? space + 1 : start + 90;
        }
        if (!out.empty()) out += "\n";
        out += "    \"" + ascii_literal(text.substr(start, end - start)) + "\"";
        start = end;
    }
    return out.empty() ? "    \"\"" : out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The driver

int TavrinExtended::generate_query_files(const QueryFile& file) {
    // The tables that this generator writes next name their table.
    struct Restore {
        TavrinExtended* g;
        ~Restore() { g->banner_queries.clear(); }
    } restore{this};
    // The banner names the file, not a table.
    TableModel none;
    none.name = file.name;
    // Every parameter and result column has a C form; the counts of the
    // file's values, as a table's.
    table_plan = TablePlan();
    std::vector<QueryPlan> plans;
    for (const Query& q : file.queries) {
        plans.push_back(plan_query(q));
        const QueryPlan& query_plan = plans.back();
        for (const ColumnPlan& v : query_plan.parameters.columns) {
            const Holding held = v.holding;
            if (held == Holding::none || (v.slice && held != Holding::plugin)) {
                const std::string what = q.name + "." + v.name;
                host->report_error(v.slice ? "A list (/*slice*/) of values of this type is not taken"
                                           : "No C form for the type of the parameter",
                                   what.c_str(), __FILE__, __LINE__);
                return -1;
            }
            if (held == Holding::plugin && v.text_size > 0 && !v.slice) ++table_plan.record.texts;
            if (held == Holding::fixed_bytes) ++table_plan.record.byte_arrays;
            if (v.whole) ++table_plan.record.wholes;
        }
        for (const ColumnPlan& v : query_plan.row.columns) {
            const Holding held = v.holding;
            if (held == Holding::none) {
                const std::string what = q.name + "." + v.name;
                host->report_error("No C form for the type of the result column", what.c_str(), __FILE__, __LINE__);
                return -1;
            }
            if (held == Holding::bits) ++table_plan.record.bit_columns;
            if (v.whole) ++table_plan.record.wholes;
            else ++table_plan.record.fixed;
        }
    }
    const std::size_t directories = file.source.find_last_of("/\\");
    banner_queries = directories == std::string::npos ? file.source : file.source.substr(directories + 1);
    table_plan.names.guard = "CORVENDA_" + member_name(file.name) + "_H";
    if (open_output_file(file.name, "", ".h") != 0) return -1;
    write_extended_banner(none);
    write_header_start();
    int header = 0;
    for (std::size_t i = 0; i < file.queries.size(); ++i)
        if (header == 0) header = write_query_declarations(file.queries[i], plans[i]);
    if (header == 0) write_header_closing();
    const int header_closed = close_output_file();
    if (header != 0 || header_closed != 0) return -1;

    if (open_output_file(file.name, "", ".c") != 0) return -1;
    write_extended_banner(none);
    write_source_start(file.name);
    int source = 0;
    for (std::size_t i = 0; i < file.queries.size(); ++i)
        if (source == 0) source = write_query_definitions(file.queries[i], plans[i]);
    const int source_closed = close_output_file();
    return source == 0 && source_closed == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// <name>.h

// /* GetMember (:one): One member by key.
//  *     SELECT id, email, name, joined FROM members WHERE id = ? */
// typedef struct { ... } GetMemberParams;
// typedef struct { ... } GetMemberRow;
// int GetMember(MYSQL *hMysql, DbSession *session, GetMemberParams *par, GetMemberRow *row, DbError *err);
void TavrinExtended::write_comment_lines(const std::string& text, const char* lead) {
    // Writes each line of the text behind lead. A newline at the end adds no empty line: "a\nb\n"
    // gives two lines, and an empty text gives none. An empty line in the middle gives lead alone.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        format("%s%s\n", lead, comment_text(text.substr(start, end - start)).c_str());
        start = end + 1;
    }
}

// Both the declaration in the header and the definition in the source are made here, so the two
// cannot differ as long as they are given the same own parameter. An empty own, as for :exec, is
// left out, and so is par when the query has no parameters.
std::string TavrinExtended::query_signature(const Query& q, const char* result, const std::string& function,
                                            const std::string& own) const {
    Function f;
    f.result = result;
    f.name = function;
    std::vector<std::string> declarations = {"MYSQL *hMysql", "DbSession *session"};
    if (!q.parameters.empty()) declarations.push_back(q.name + "Params *par");
    if (!own.empty()) declarations.push_back(own);
    declarations.push_back("DbError *err");
    // The width so far: the result, a space, the name and the opening parenthesis. For int
    // GetMember that is 14, and its five parameters bring it to 29, 49, 71, 90 and 104, so all
    // stay on one line.
    std::size_t line = f.name.size() + std::strlen(result) + 2;
    for (const std::string& d : declarations) {
        // A parameter that would pass column 110 goes on a new line, counted from under the
        // opening parenthesis. The 2 stands for the comma and space. The first parameter never
        // moves, since a break there would gain nothing.
        const bool new_line = !f.parameters.empty() && line + d.size() + 2 > 110;
        line = new_line ? std::strlen(result) + f.name.size() + 2 + d.size() : line + d.size() + 2;
        f.parameters.push_back(Parameter{d, new_line});
    }
    return signature_of(f);
}

int TavrinExtended::write_query_declarations(const Query& q, const QueryPlan& query_plan) {
    const char* name = q.name.c_str();
    const bool whole_results = query_plan.row.wholes != 0;
    format("/* %s (%s)\n", name, kind_name(q.kind));
    write_comment_lines(q.doc, " * ");
    write_comment_lines(q.sql, " *     ");
    write(" */\n");
    if (!q.parameters.empty()) {
        write("typedef struct {\n");
        members.clear();
        for (const ColumnPlan& v : query_plan.parameters.columns) {
            if (!v.slice) {
                if (write_record_member(v) != 0) return -1;
                continue;
            }
            // A list: the caller's array and its length; of texts an array
            // of pointers, with their lengths or ended by a 0 byte.
            const std::string& member = v.member;
            const bool texts_list = v.text_size > 0;
            if (!members.insert(member).second || !members.insert(member + "Count").second ||
                (texts_list && !members.insert(member + "Lengths").second)) {
                host->report_error("Duplicate member name", v.name.c_str(), __FILE__, __LINE__);
                return -1;
            }
            if (texts_list) {
                format(R"c(    /* %s: Count texts at %s[0], the caller's; %sLengths[i] is the
     * length of %s[i], or %sLengths is NULL for texts ended by a 0 byte; a
     * NULL text is sent as NULL */
    const char *const *%s;
    const unsigned long *%sLengths;
)c",
                       comment_text(v.comment).c_str(), member.c_str(), member.c_str(), member.c_str(),
                       member.c_str(), member.c_str(), member.c_str());
            } else {
                format("    /* %s: Count values at %s[0], the caller's */\n", comment_text(v.comment).c_str(),
                       member.c_str());
                format("    %s *%s;\n", v.c_type.c_str(), member.c_str());
            }
            format("    unsigned int %sCount;\n", member.c_str());
        }
        format("} %sParams;\n\n", name);
    }
    if (!q.results.empty()) {
        write("typedef struct {\n");
        members.clear();
        if (each_column(query_plan.row, &TavrinExtended::write_record_member) != 0) return -1;
        if (q.kind == Query::Kind::one && whole_results)
            format(R"c(    /* The block of the values held whole that %s read into the row
     * last, or NULL in a zeroed row; only %s and %s_Free
     * touch it */
    void *held;
)c",
                   name, name, name);
        format("} %sRow;\n\n", name);
    }
    switch (q.kind) {
        case Query::Kind::one:
            write_lines(R"c(
/* Reads the one row of the query into *row (the parameters are only read);
 * NOT_FOUND when there is none, FUNC_FAIL (21000) when there is more. */
)c");
            format("%s;\n\n", query_signature(q, "int", q.name, q.name + "Row *row").c_str());
            if (whole_results) {
                write_lines(R"c(
/* A value held whole (TEXT, a BLOB, a VARCHAR or VARBINARY of more than
 * 4096 bytes) is a pointer and its length, followed by a 0 byte that the
 * length does not count; NULL and 0 for NULL.  The row owns them: a row
 * starts zeroed (held NULL), a read frees the block in held, the one its
 * previous read allocated, and the free below frees the last one and sets
 * them to NULL. */
)c");
                format("void %s_Free(%sRow *row);\n\n", name, name);
            }
            break;
        case Query::Kind::many:
            format(
                R"c(/* An open query of %s, ended by %s_Close.
 * The members are the generated code's. */
typedef struct {
    MYSQL_STMT *stmt;
    DbSession *session;
    DbStatement taken;
    unsigned long generation;
%s} %sCursor;

)c",
                name, name,
                whole_results ? "    void *held;  /* the block of the values held whole of the row read last */\n" : "",
                name);
            if (whole_results)
                write_lines(R"c(
/* A value held whole (TEXT, a BLOB, a VARCHAR or VARBINARY of more than
 * 4096 bytes) is a pointer and its length, followed by a 0 byte that the
 * length does not count; NULL and 0 for NULL.  The cursor owns them: they
 * hold until the next row is read or the query is closed; copy what is to
 * be kept longer. */
)c");
            write_lines(R"c(
/* Opens the query (the parameters are only read, and may go once it is
 * open); its rows are read whole into the client.  The close ends it, also
 * after a failure. */
)c");
            format("%s;\n\n", query_signature(q, "int", q.name, q.name + "Cursor *cursor").c_str());
            write("/* The next row of an open query into *row; NOT_FOUND when no row is left. */\n");
            format("int %s_Next(%sCursor *cursor, %sRow *row, DbError *err);\n\n", name, name, name);
            write("/* Ends a query; closing it again does nothing. */\n");
            format("void %s_Close(%sCursor *cursor);\n\n", name, name);
            break;
        case Query::Kind::exec:
            write("/* Runs the statement (the parameters are only read). */\n");
            format("%s;\n\n", query_signature(q, "int", q.name, "").c_str());
            break;
        case Query::Kind::execrows:
            write_lines(R"c(
/* Runs the statement (the parameters are only read); *rows gets the rows it
 * changed (NULL when not wanted). */
)c");
            format("%s;\n\n", query_signature(q, "int", q.name, "unsigned long long *rows").c_str());
            break;
        case Query::Kind::execlastid:
            write_lines(R"c(
/* Runs the statement (the parameters are only read); *id gets the
 * auto-increment key of the new row, 0 when it made none (NULL when not
 * wanted). */
)c");
            format("%s;\n\n", query_signature(q, "int", q.name, "unsigned long long *id").c_str());
            break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// <name>.c

int TavrinExtended::write_query_definitions(const Query& q, const QueryPlan& query_plan) {
    const char* name = q.name.c_str();
    const bool whole_results = query_plan.row.wholes != 0;
    const bool slice = has_slice(q);
    // The statement, or its pieces between the lists.
    format("/* The statement of %s */\n", name);
    if (!slice) {
        format("static const char %s_sql[] =\n%s;\n\n", name, literal_lines(q.pieces[0]).c_str());
    } else {
        format("static const char *const %s_pieces[%d] = {\n", name, static_cast<int>(q.pieces.size()));
        for (std::size_t i = 0; i < q.pieces.size(); ++i)
            format("%s%s\n", literal_lines(q.pieces[i]).c_str(), i + 1 < q.pieces.size() ? "," : "");
        write("};\n\n");
    }
    // The places of the parameters not lists in all[].
    const int bound = query_plan.parameters.listed;
    if (bound != 0) {
        format("/* Binds the parameters of %s, the lists apart */\nstatic void %s_bind(MYSQL_BIND *all, %sParams *par)\n{\n",
               name, name, name);
        format("    memset(all, 0, sizeof(MYSQL_BIND) * %d);\n", bound);
        if (each_column(query_plan.parameters, &TavrinExtended::record_param_bind) != 0) return -1;
        for (const ColumnPlan& v : query_plan.parameters.columns) {
            if (v.slice || !v.nullable) continue;
            format("    if (par->%s) all[%d].buffer_type = MYSQL_TYPE_NULL;\n", v.flag.c_str(), v.place);
        }
        write("}\n\n");
    }
    if (!q.results.empty()) {
        RowHelpers row;
        row.buffers = q.name + "Buffers";
        row.bind = q.name + "_bind_row";
        row.finish = q.name + "_finish_row";
        row.record = q.name + "Row";
        if (write_row_helpers(query_plan.row, row) != 0) return -1;
        format("/* The columns of the result of %s, for result_moved */\n", name);
        format("static const char %s_shape[] = \"%s\";\n\n", name, result_shape(query_plan.row).c_str());
    }
    std::string own;
    switch (q.kind) {
        case Query::Kind::one: own = q.name + "Row *row"; break;
        case Query::Kind::many: own = q.name + "Cursor *cursor"; break;
        case Query::Kind::exec: break;
        case Query::Kind::execrows: own = "unsigned long long *rows"; break;
        case Query::Kind::execlastid: own = "unsigned long long *id"; break;
    }
    format("/* %s */\n%s\n{\n", name, query_signature(q, "int", q.name, own).c_str());
    const int markers = static_cast<int>(q.markers.size());
    if (bound != 0) format("    MYSQL_BIND all[%d];\n", bound);
    if (!slice) {
        if (markers != 0) format("    MYSQL_BIND params[%d];\n", markers);
        write("    MYSQL_STMT *stmt;\n");
        if (q.kind == Query::Kind::one) format("    %sBuffers fetched;\n    int ret;\n", name);
        if (q.kind == Query::Kind::one && whole_results) write("    void *held = NULL;\n");
        write("\n");
        if (q.kind == Query::Kind::many) write_cursor_start(whole_results);
    } else {
        // The text and the markers are made at run time: the size of each
        // piece, and of ", ?" for every marker of a list.
        std::size_t pieces = 0;
        for (const std::string& piece : q.pieces) pieces += piece.size();
        write("    size_t size;\n    size_t used = 0;\n    unsigned int n = 0, k, markers = 0;\n");
        write("    MYSQL_BIND *params;\n    char *sql;\n    MYSQL_STMT *stmt;\n");
        if (q.kind == Query::Kind::one) format("    %sBuffers fetched;\n    int ret;\n", name);
        if (q.kind == Query::Kind::one && whole_results) write("    void *held = NULL;\n");
        write("\n");
        if (q.kind == Query::Kind::many) write_cursor_start(whole_results);
        for (const QueryValue& v : q.parameters) {
            if (!v.is_slice) continue;
            const std::string member = member_name(v.name);
            if (v.slice_excludes)
                format(R"c(    if (par->%sCount == 0)
        return keep_error(err, FUNC_FAIL, 0, "22023", "The list %s of NOT IN is empty");
)c",
                       member.c_str(), member.c_str());
            format("    markers += list_markers(par->%sCount);\n", member.c_str());
        }
        format(R"c(    size = %d + (size_t)markers * 3 + 5;
    sql = (char *)malloc(size + sizeof(MYSQL_BIND) * (markers + %d) + 16);
    if (sql == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    params = (MYSQL_BIND *)(void *)(sql + (size + 15) / 16 * 16);
)c",
               static_cast<int>(pieces), markers);
    }
    if (bound != 0) format("    %s_bind(all, par);\n", name);
    int slices_seen = 0;
    for (std::size_t m = 0; m < q.markers.size(); ++m) {
        const std::size_t p = q.markers[m];
        const ColumnPlan& v = query_plan.parameters.columns[p];
        if (!slice) {
            format("    params[%d] = all[%d];\n", static_cast<int>(m), v.place);
            continue;
        }
        if (!v.slice) {
            format("    params[n++] = all[%d];\n", v.place);
            continue;
        }
        // The text up to the list, then a marker for each value of it.
        const std::string& member = v.member;
        format("    sql_put(sql, size, &used, %s_pieces[%d]);\n", name, slices_seen++);
        format(R"c(    if (par->%sCount == 0) sql_put(sql, size, &used, "NULL");
    for (k = 0; k < list_markers(par->%sCount); k++) {
        unsigned int i = k < par->%sCount ? k : par->%sCount - 1;
        sql_put(sql, size, &used, k != 0 ? ", ?" : "?");
        memset(&params[n], 0, sizeof(params[n]));
        params[n].buffer_type = %s;
)c",
               member.c_str(), member.c_str(), member.c_str(), member.c_str(), v.bind_type);
        if (v.text_size > 0)
            format(R"c(        params[n].buffer = (char *)par->%s[i];
        if (par->%s[i] == NULL) params[n].buffer_type = MYSQL_TYPE_NULL;
        else params[n].buffer_length = par->%sLengths != NULL ? par->%sLengths[i] : strlen(par->%s[i]);
)c",
                   member.c_str(), member.c_str(), member.c_str(), member.c_str(), member.c_str());
        else format("        params[n].buffer = &par->%s[i];\n", member.c_str());
        if (v.binds_unsigned) write("        params[n].is_unsigned = 1;\n");
        write("        n++;\n    }\n");
    }
    if (slice) {
        format("    sql_put(sql, size, &used, %s_pieces[%d]);\n", name, slices_seen);
        write("    stmt = run_statement(hMysql, session, sql, used, params, n, 0, 0, err);\n    free(sql);\n");
    } else {
        format("    stmt = run_statement(hMysql, session, %s_sql, sizeof(%s_sql) - 1, %s, %d, 0, 0, err);\n", name,
               name, markers != 0 ? "params" : "NULL", markers);
    }
    write("    if (stmt == NULL) return FUNC_FAIL;\n");
    if (!q.results.empty()) write_moved_check(query_plan.row, "    ", q.name + "_shape", "return FUNC_FAIL;");
    switch (q.kind) {
        case Query::Kind::one:
            format(R"c(    %s_bind_row(&fetched, row);
    if (mysql_stmt_bind_result(stmt, fetched.bind) != 0 || mysql_stmt_store_result(stmt) != 0)
        return end_failed(session, stmt, err);
    ret = mysql_stmt_fetch(stmt);
    if (ret == MYSQL_NO_DATA) {
        end_statement(session, stmt);
        return no_error(err, NOT_FOUND);
    }
    if (ret == 1) return end_failed(session, stmt, err);
    if (mysql_stmt_num_rows(stmt) > 1) {
        end_statement(session, stmt);
        return keep_error(err, FUNC_FAIL, 0, "21000", "The query gave more than one row");
    }
)c",
                   name);
            if (!whole_results) {
                format("    ret = %s_finish_row(&fetched, row, err);\n", name);
            } else {
                // The block read goes to the row, which frees the one before.
                format(R"c(    ret = %s_finish_row(stmt, &fetched, row, &held, err);
    if (ret == FUNC_SUCCESS) {
        release_held(&row->held);
        row->held = held;
    }
)c",
                       name);
            }
            write_lines(R"c(
    end_statement(session, stmt);
    return ret == FUNC_SUCCESS ? no_error(err, FUNC_SUCCESS) : FUNC_FAIL;
}

)c");
            if (whole_results)
                format(R"c(/* Frees the values held whole of a row of %s */
void %s_Free(%sRow *row)
{
    release_held(&row->held);
)c",
                       name, name, name);
            if (whole_results) {
                for (const ColumnPlan& v : query_plan.row.columns) {
                    if (!v.whole) continue;
                    format("    row->%s = NULL;\n    row->%s = 0;\n", v.member.c_str(), v.length_member.c_str());
                }
                write("}\n\n");
            }
            break;
        case Query::Kind::many: {
            const bool held = whole_results;
            format(R"c(    /* Read whole: the rows are taken from the client's copy of the result */
    if (mysql_stmt_store_result(stmt) != 0) return end_failed(session, stmt, err);
    take_statement(session, stmt, &cursor->taken, &cursor->generation);
    cursor->stmt = stmt;
    return no_error(err, FUNC_SUCCESS);
}

/* The next row of %s */
int %s_Next(%sCursor *cursor, %sRow *row, DbError *err)
{
    %sBuffers fetched;
    int ret;

    if (cursor->stmt == NULL) return keep_error(err, FUNC_FAIL, 0, "HY010", "The query is not open");
)c",
                   name, name, name, name, name);
            // The values of the row before are gone from here on, even when this call then finds
            // no further row.
            if (held) write("    release_held(&cursor->held);  /* the values of the row before */\n");
            // The binding is made anew for each row, because fetched is a local of this call and
            // the caller may pass another row each time. Addresses bound by an earlier call are no
            // longer valid.
            format(R"c(    %s_bind_row(&fetched, row);
    if (mysql_stmt_bind_result(cursor->stmt, fetched.bind) != 0) return statement_error(cursor->stmt, err);
    ret = mysql_stmt_fetch(cursor->stmt);
    if (ret == MYSQL_NO_DATA) return no_error(err, NOT_FOUND);
    if (ret == 1) return statement_error(cursor->stmt, err);
)c",
                   name);
            if (held)
                format("    if (%s_finish_row(cursor->stmt, &fetched, row, &cursor->held, err) != FUNC_SUCCESS)\n"
                       "        return FUNC_FAIL;\n",
                       name);
            else format("    if (%s_finish_row(&fetched, row, err) != FUNC_SUCCESS) return FUNC_FAIL;\n", name);
            format(R"c(    return no_error(err, FUNC_SUCCESS);
}

/* Ends a query of %s */
void %s_Close(%sCursor *cursor)
{
    if (cursor->stmt == NULL) return;
)c",
                   name, name, name);
            if (held) write("    release_held(&cursor->held);\n");
            // Clearing stmt is what makes a second _Close return at its first line and a later
            // _Next fail with HY010.
            write_lines(R"c(
    give_back(cursor->session, &cursor->taken, cursor->generation);
    cursor->stmt = NULL;
}

)c");
            break;
        }
        case Query::Kind::exec:
            write("    end_statement(session, stmt);\n    return no_error(err, FUNC_SUCCESS);\n}\n\n");
            break;
        case Query::Kind::execrows:
            write_lines(R"c(
    if (rows != NULL) *rows = (unsigned long long)mysql_stmt_affected_rows(stmt);
    end_statement(session, stmt);
    return no_error(err, FUNC_SUCCESS);
}

)c");
            break;
        case Query::Kind::execlastid:
            write_lines(R"c(
    if (id != NULL) *id = (unsigned long long)mysql_stmt_insert_id(stmt);
    end_statement(session, stmt);
    return no_error(err, FUNC_SUCCESS);
}

)c");
            break;
    }
    return 0;
}

// The cursor closed before anything can fail, so that _Close may follow.
void TavrinExtended::write_cursor_start(bool held) {
    // Every member is set, so the caller may pass a cursor that was never initialised. With stmt
    // at NULL, _Close does nothing and _Next reports that the query is not open.
    write_lines(R"c(
    cursor->stmt = NULL;
    cursor->session = session;
    cursor->taken.stmt = NULL;
    cursor->taken.sql = NULL;
    cursor->generation = 0;
)c");
    // The member exists only in cursors of queries with values held whole, so the flag must come
    // from whole_results, as the header's does.
    if (held) write("    cursor->held = NULL;\n");
}

}  // namespace tavrin
