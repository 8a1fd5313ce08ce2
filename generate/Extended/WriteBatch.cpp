// The batch functions: insert_<T>_Many, update_<T>_ByKeys and
// select_<T>_ByKeys, on an array of records.  Where MariaDB Connector/C
// talks to a server with array binding (MariaDB's bulk execution), insert
// and update send many records a statement as arrays of the columns' values;
// elsewhere insert sends multi-row statements and update runs one prepared
// statement a record.  The new keys come back exactly: RETURNING where the
// server has it (MariaDB 10.5 and later), else one after the other from the
// first key of a multi-row statement where the server gives them so (an
// InnoDB table keyed by the auto-increment column alone,
// innodb_autoinc_lock_mode 0 or 1), else not at all.  select_<T>_ByKeys
// asks for many keys a statement (an IN list) when the key is one number,
// else runs select_<T>_ByKey a record.
//
// In <table>.h:
//
// /* Inserts count records, as insert_UserInfo inserts one, ...
// int insert_UserInfo_Many(MYSQL *hMysql, DbSession *session, ST_UserInfo *rows, unsigned int count,
//                          unsigned int *done, DbError *err);
//
// In <table>.c (the helpers of every table, server_facts, tuple_put and the
// like, are the runtime's), after the record helpers:
//
// /* The columns insert_UserInfo_Many gives, and their places in all[] */
// static const char insert_head[] = "Insert Into user_info ("
//     "user_name"
//     ...
// static void insert_how(const ST_UserInfo *par, char *how)
// {
//     how[0] = par->IdIsNull ? COLUMN_DEFAULT : COLUMN_VALUE;
// ...
//
// and the functions:
//
// /* Insert records to User information */
// int insert_UserInfo_Many(MYSQL *hMysql, DbSession *session, ST_UserInfo *rows, unsigned int count,
//                          unsigned int *done, DbError *err)
// {
// ...
#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_batches() {
    Function& insert_function = add_function("int", plan.names.insert_many, "Insert records to",
                                             &TavrinExtended::write_insert_many_contract,
                                             &TavrinExtended::write_insert_many_body);
    insert_function.parameters = batch_parameters("unsigned int *done");
    if (plan.record.inserted == 0) insert_function.missing = "has no column to insert";
    Function& update_function = add_function("int", plan.names.update_by_keys, "Update records of",
                                             &TavrinExtended::write_update_by_keys_contract,
                                             &TavrinExtended::write_update_by_keys_body);
    update_function.parameters = batch_parameters("unsigned int *done");
    if (plan.record.keys == 0)
        update_function.missing = "has no key column";
    else if (plan.record.set_columns == 0)
        update_function.missing = "has only key columns";
    Function& select_function = add_function("int", plan.names.select_by_keys, "Select records from",
                                             &TavrinExtended::write_select_by_keys_contract,
                                             &TavrinExtended::write_select_by_keys_body);
    select_function.parameters = batch_parameters("char *found");
    if (plan.record.keys == 0) select_function.missing = "has no key column";
}


// The keys of one multi-row insert are taken as consecutive only where the
// auto-increment column is the table's one key column: in a key of more
// columns an engine other than InnoDB numbers each group of the others on
// its own.  The engine itself is asked at run time (key_step).
bool TavrinExtended::keys_follow() const {
    return plan.server_key.present && plan.number_key.present && plan.number_key.member == plan.server_key.member;
}


// ---------------------------------------------------------------------------
// The helpers of the table's record

// /* The columns insert_UserInfo_Many gives, and their places in all[] */
// static const char insert_head[] = "Insert Into user_info ("
//     "user_name"
//     ", age"
//     ") Values ";
// static const unsigned int insert_field[] = {1, 2};
//
// /* How each of them goes in for a record */
// static void insert_how(const ST_UserInfo *par, char *how)
// {
//     how[0] = COLUMN_VALUE;
//     how[1] = par->AgeIsNull ? COLUMN_NULL : COLUMN_VALUE;
// }
// ...
int TavrinExtended::write_batch_record_helpers(const TableModel& table) {
    const char* record = plan.names.record.c_str();
    if (plan.record.inserted != 0) {
        format("/* The columns %s gives, and their places in all[] */\n", plan.names.insert_many.c_str());
        format("static const char insert_head[] = \"Insert Into %s (\"\n",
               c_literal(sql_identifier(table.name)).c_str());
        write(plan.insert_list);
        write("    \") Values \";\n");
        write_field_list("insert_field", plan.insert_fields);
        if (write_how_function("insert_how", &ColumnPlan::inserted, &TavrinExtended::insert_how_item) != 0) return -1;
        write("}\n\n");
    }
    if (plan.record.inserted != 0 && keys_follow()) {
        // The table's name as a hex literal: no quote or sql_mode changes it
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char c : table.name) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        write_lines(R"c(
/* What key_step asks: how the server gives keys, and the table's engine */
static const char key_facts[] = "Select @@innodb_autoinc_lock_mode, @@auto_increment_increment, @@sql_mode,"
    " (Select Engine From information_schema.TABLES Where Table_Schema = Database()"
)c");
        format("    \" And Table_Name = X'%s')\";\n\n", hex.c_str());
    }
    if (plan.record.keys != 0 && plan.record.set_columns != 0) {
        write("#ifdef LIBMARIADB\n");
        format("/* The statement of %s's arrays, and the places of its parameters in all[] */\n",
               plan.names.update_by_keys.c_str());
        format("static const char update_text[] = \"Update %s Set \"\n",
               c_literal(sql_identifier(table.name)).c_str());
        write(plan.set_list);
        format("    \"%s\";\n", c_literal(plan.where_text).c_str());
        std::vector<int> fields = plan.set_fields;
        fields.insert(fields.end(), plan.key_fields.begin(), plan.key_fields.end());
        write_field_list("update_field", fields);
        if (write_how_function("update_how", &ColumnPlan::set, &TavrinExtended::update_how_item) != 0) return -1;
        for (std::size_t i = plan.set_fields.size(); i < fields.size(); ++i)
            format("    how[%d] = COLUMN_VALUE;\n", static_cast<int>(i));
        write("}\n#endif\n\n");
    }
    if (plan.number_key.present) {
        format(R"c(/* The order of records by their key */
static int key_order(const void *a, const void *b)
{
    const %s *x = *(const %s *const *)a;
    const %s *y = *(const %s *const *)b;
)c",
               record, record, record, record);
        const char* member = plan.number_key.member.c_str();
        format("    return x->%s < y->%s ? -1 : x->%s > y->%s;\n}\n\n", member, member, member, member);
    }
    return 0;
}

// static const unsigned int insert_field[] = {1, 2, 3, ..., 20,
//                                             21, 22};
void TavrinExtended::write_field_list(const char* name, const std::vector<int>& fields) {
    // The opening is kept as a string because its length is also the indent of the lines that
    // follow. For insert_field it has 44 characters, so the 17th number starts a new line after 44
    // spaces, right under the first.
    const std::string opening = std::string("static const unsigned int ") + name + "[] = {";
    write(opening);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The separator is written before each number but the first, which leaves no comma at the
        // end. The index is tested against 16 here, so a list of exactly 16 stays on one line.
        if (i != 0) write(i % 16 == 0 ? ",\n" + std::string(opening.size(), ' ') : std::string(", "));
        write(std::to_string(fields[i]));
    }
    write("};\n");
}

// /* How each of them goes in for a record */
// static void insert_how(const ST_UserInfo *par, char *how)
// {
//     how[0] = COLUMN_VALUE;
//     how[1] = par->AgeIsNull ? COLUMN_NULL : COLUMN_VALUE;
// (the closing brace is the caller's)
int TavrinExtended::write_how_function(const char* name, bool ColumnPlan::*chosen,
                                       int (TavrinExtended::*item)(const ColumnPlan&)) {
    format(R"c(
/* How each of them goes in for a record */
static void %s(const %s *par, char *how)
{
)c",
           name, plan.names.record.c_str());
    bool reads_par = false;
    for (const ColumnPlan& column : plan.record.columns) reads_par = reads_par || (column.*chosen && column.flagged);
    if (each_column(plan.record, item) != 0) return -1;
    if (!reads_par) write("    (void)par;\n");
    return 0;
}

// A flagged column of an insert is left to its default when it has one, and
// NULL otherwise; of an update NULL when it may be NULL, its default
// otherwise.  A flagged auto-increment key goes in as NULL, which asks for
// a new key in every sql_mode (DEFAULT is 0, and NO_AUTO_VALUE_ON_ZERO
// stores 0).
int TavrinExtended::insert_how_item(const ColumnPlan& column) {
    if (!column.inserted) return 0;
    write_how(column.insert_place, column,
              column.auto_increment || !column.server_fills ? "COLUMN_NULL" : "COLUMN_DEFAULT");
    return 0;
}

int TavrinExtended::update_how_item(const ColumnPlan& column) {
    if (!column.set) return 0;
    write_how(column.set_place, column, column.nullable ? "COLUMN_NULL" : "COLUMN_DEFAULT");
    return 0;
}

//     how[1] = par->AgeIsNull ? COLUMN_NULL : COLUMN_VALUE;
void TavrinExtended::write_how(int index, const ColumnPlan& column, const char* flagged) {
    if (!column.flagged) {
        format("    how[%d] = COLUMN_VALUE;\n", index);
        return;
    }
    format("    how[%d] = par->%s ? %s : COLUMN_VALUE;\n", index, column.flag.c_str(), flagged);
}

// ---------------------------------------------------------------------------
// insert_<T>_Many

void TavrinExtended::write_insert_many_contract(const TableModel&, const Function&) {
    format(R"c(/* Inserts count records, as %s inserts one, many a statement:
 * by array binding where MariaDB Connector/C and the server have it,
 * multi-row statements within the server's max_allowed_packet elsewhere.
 * A flagged member is not read.
)c",
           plan.names.insert.c_str());
    if (keys_follow()) {
        format(R"c( * The key the server gives a record (flagged, or given as 0 where sql_mode
 * has no NO_AUTO_VALUE_ON_ZERO) comes back in it, %s 0, where the
 * server tells it exactly: by RETURNING (MariaDB 10.5 and later), or as
 * consecutive keys of one statement (an InnoDB table,
 * innodb_autoinc_lock_mode 0 or 1, read with auto_increment_increment and
 * the table's engine at each call); elsewhere the flag is 1 and the key is
 * not known.
)c",
               plan.server_key.flag.c_str());
    } else if (plan.server_key.present) {
        format(R"c( * The key the server gives a record (flagged, or given as 0 where sql_mode
 * has no NO_AUTO_VALUE_ON_ZERO) comes back in it, %s 0, where the
 * server tells it by RETURNING (MariaDB 10.5 and later); elsewhere the
 * flag is 1 and the key is not known (in a key of more columns than the
 * auto-increment one an engine may number each group on its own).
)c",
               plan.server_key.flag.c_str());
    }
    if (plan.rereads)
        format(" * Unlike %s, it reads no row back:\n"
               " * the records keep what was sent (but for the keys).\n",
               plan.names.insert.c_str());
    write_lines(R"c(
 * *done (NULL when not wanted) gets the number of records certainly in:
 * count after FUNC_SUCCESS; after FUNC_FAIL those of the statements before
 * the failed one (each statement goes in whole or not at all), or 0 when
 * the caller holds a transaction, which then keeps none of them (also when
 * the server ended it: a deadlock, 1213, rolls it back).
)c");
    if (plan.server_key.present) write(" * After FUNC_FAIL only the records *done counts keep a key the call gave.\n");
    write_batch_unknown_contract();
}

// The part of the batch functions' contracts on a lost connection
void TavrinExtended::write_batch_unknown_contract() {
    write_lines(R"c(
 * A connection lost when the server may have taken the failed statement's
 * records (outside a transaction; the number 2006, 2013 or 2055 kept)
 * gives SQLSTATE 08007: their outcome is unknown, and *done does not count
 * them. */
)c");
}

int TavrinExtended::write_insert_many_body(const TableModel&, const Function&) {
    const int columns = plan.record.inserted;
    const bool key = plan.server_key.present;
    // " Returning " and the key's name
    const std::string returning =
        key ? " + " + std::to_string(11 + plan.server_key.sql_name.size()) : std::string();
    format(R"c({
    size_t size = sizeof(insert_head) + (size_t)BATCH_ROWS * (%d * 9 + 4)%s;
    MYSQL_BIND all[%d];
    MYSQL_BIND *params;
    MYSQL_STMT *stmt;
    char how[%d];
    char *sql;
)c",
           columns, returning.c_str(), plan.record.listed, columns);
    if (key)
        write_lines(R"c(
    char *asked;
    MYSQL_BIND result[1];
    my_bool key_null;
    unsigned long long key;
    unsigned long step = 0;
    int returning, keys = 0, zero_asks = 1, ret;
)c");
    const bool checked = plan.record.wholes + plan.record.byte_arrays != 0;
    if (key || checked) write("    unsigned int i;\n");
    format(R"c(    unsigned char *memory;
    unsigned int can, start, end, n, limit, in = 0;
    unsigned long max_packet, bytes;
    int arrays, held, ok;

    if (done != NULL) *done = 0;
    if (count == 0) return no_error(err, FUNC_SUCCESS);
    if (server_facts(hMysql, session, &can, &max_packet, err) != 0) return FUNC_FAIL;
)c");
    if (checked) {
        format(R"c(    for (i = 0; i < count; i++) {
        bind_record(all, &rows[i]);
        insert_how(&rows[i], how);
        if (!records_sendable(all, insert_field, how, %d, i, err)) return FUNC_FAIL;
    }
)c",
               columns);
    }
    if (key) {
        // A key of 0 asks for a new one too, unless the server stores 0
        const char* member = plan.server_key.member.c_str();
        const char* flag = plan.server_key.flag.c_str();
        format(R"c(    for (i = 0; i < count; i++)
        if (rows[i].%s || rows[i].%s == 0) keys = 1;
    /* The keys of the new rows: RETURNING, else one after the other from
     * the first of each statement where the server gives them so; arrays
     * where no key is wanted or RETURNING tells them */
    returning = keys && (can & SERVER_RETURNING) != 0;
)c",
               flag, member);
        if (keys_follow()) write("    if (keys && !returning) step = key_step(hMysql, key_facts, &zero_asks);\n");
        write("    arrays = (can & SERVER_ARRAYS) != 0 && (!keys || returning || step == 0);\n");
    } else {
        write("    arrays = (can & SERVER_ARRAYS) != 0;\n");
    }
    format(R"c(    limit = arrays || 65535 / %d > BATCH_ROWS ? BATCH_ROWS : 65535 / %d;
    memory = (unsigned char *)malloc(size + count + 16 +
                                     (arrays ? %d * (sizeof(MYSQL_BIND) + ARRAY_COLUMN)
                                             : sizeof(MYSQL_BIND) * limit * %d));
    if (memory == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    sql = (char *)memory;
    params = (MYSQL_BIND *)(void *)(memory + (size + count + 15) / 16 * 16);
)c",
           columns, columns, columns, columns);
    if (key) {
        format(R"c(    /* How each record asks for a key: 1 by its flag, 2 by a key of 0 the
     * server replaces, 0 it gives its own */
    asked = sql + size;
    for (i = 0; i < count; i++) asked[i] = rows[i].%s ? 1 : rows[i].%s == 0 && zero_asks ? 2 : 0;
)c",
               plan.server_key.flag.c_str(), plan.server_key.member.c_str());
    }
    format(R"c(    if (batch_begin(hMysql, count, &held, err) != 0) return batch_end(FUNC_FAIL, memory, done, 0);
    for (start = 0; start < count; start = end) {
        size_t used = 0;
        n = 0;
        bytes = 1024;
        sql_put(sql, size, &used, insert_head);
        for (end = start; end < count && end - start < limit; end++) {
            unsigned long record;
            bind_record(all, &rows[end]);
            insert_how(&rows[end], how);
            record = record_bytes(all, insert_field, how, %d);
)c",
           columns);
    if (key)
        write("            if (end > start && (bytes + record > max_packet || (!returning && !asked[end] != !asked[start])))\n"
              "                break;\n");
    else
        write("            if (end > start && bytes + record > max_packet) break;\n");
    format(R"c(            bytes += record;
#ifdef LIBMARIADB
            if (arrays) {
                if (end == start) arrays_bind(params, (unsigned char *)(params + %d), all, insert_field, %d);
                arrays_put(params, end - start, all, insert_field, how, %d);
                continue;
            }
#endif
            if (end > start) sql_put(sql, size, &used, ", ");
            tuple_put(sql, size, &used, params, &n, all, insert_field, how, %d);
        }
        if (arrays) {
            for (n = 0; n < %d; n++) sql_put(sql, size, &used, n == 0 ? "(?" : ", ?");
            sql_put(sql, size, &used, ")");
        }
)c",
           columns, columns, columns, columns, columns);
    if (key)
        format("        if (returning) sql_put(sql, size, &used, \" Returning %s\");\n",
               plan.server_key.sql_name.c_str());
    write_lines(R"c(
        if (arrays && arrays_begin(hMysql, held, err) != 0) break;
        stmt = run_statement(hMysql, session, sql, used, params, n, arrays ? end - start : 0, 0, err);
        ok = stmt != NULL;
)c");
    if (key) {
        write_lines(R"c(
        if (ok && returning && mysql_stmt_field_count(stmt) != 0) {
            /* The key of each row, in the order of the records (a server
             * whose array binding sends no rows leaves the keys unknown); a
             * row that fails after them fails the statement, which then
             * took back every row */
            memset(result, 0, sizeof(result));
            result[0].buffer_type = MYSQL_TYPE_LONGLONG;
            result[0].buffer = &key;
            result[0].is_unsigned = 1;
            result[0].is_null = &key_null;
            ret = mysql_stmt_bind_result(stmt, result);
            for (i = start; ret == 0 && (ret = mysql_stmt_fetch(stmt)) == 0; i++)
                if (i < end) {
)c");
        write_key_given("                    ", "key");
        write_lines(R"c(
                }
            if (ret != MYSQL_NO_DATA) ok = statement_error(stmt, err) == 0;
        } else if (ok && step != 0 && asked[start]) {
            /* One after the other from the first */
            key = mysql_stmt_insert_id(stmt);
            for (i = start; i < end; i++, key += step) {
)c");
        write_key_given("                ", "key");
        format(R"c(            }
        } else if (ok) {
            /* Not told: a key of 0 the server replaced is not known */
            for (i = start; i < end; i++)
                if (asked[i] == 2) rows[i].%s = 1;
        }
)c",
               plan.server_key.flag.c_str());
    }
    write_lines(R"c(
        if (stmt != NULL) end_statement(session, stmt);
        if (arrays && arrays_end(hMysql, held, ok, start, end, err) != 0)
            ok = 0;
        else if (!arrays && !ok && !held)
            batch_unknown(err, start, end); /* the statement commits on its own */
)c");
    if (key) {
        write("        if (!ok)\n"
              "            for (i = start; i < end; i++)\n"
              "                if (asked[i]) {\n");
        write_key_taken_back("                    ");
        write("                }\n");
    }
    write_lines(R"c(
        if (!ok) break;
        in = end;
    }
    if (in == count) return batch_end(no_error(err, FUNC_SUCCESS), memory, done, count);
    /* The records before the failed statement went in, unless the caller's
     * transaction keeps none of them */
)c");
    if (key) {
        write("    if (batch_undone(hMysql, held)) {\n"
              "        for (i = 0; i < in; i++)\n"
              "            if (asked[i]) {\n");
        write_key_taken_back("                ");
        write("            }\n        in = 0;\n    }\n");
    } else {
        write("    if (batch_undone(hMysql, held)) in = 0;\n");
    }
    write("    return batch_end(FUNC_FAIL, memory, done, in);\n}\n\n");
    return 0;
}

//                     rows[i].Id = (unsigned int)key;
//                     rows[i].IdIsNull = 0;
void TavrinExtended::write_key_given(const char* indent, const char* value) {
    format("%srows[i].%s = (%s)%s;\n%srows[i].%s = 0;\n", indent, plan.server_key.member.c_str(),
           plan.server_key.c_type.c_str(), value, indent, plan.server_key.flag.c_str());
}

//                 rows[i].Id = 0;
//                 rows[i].IdIsNull = asked[i] == 1;
void TavrinExtended::write_key_taken_back(const char* indent) {
    format("%srows[i].%s = 0;\n%srows[i].%s = asked[i] == 1;\n", indent, plan.server_key.member.c_str(), indent,
           plan.server_key.flag.c_str());
}

// ---------------------------------------------------------------------------
// update_<T>_ByKeys

void TavrinExtended::write_update_by_keys_contract(const TableModel&, const Function&) {
    format(R"c(/* Sets the columns of each of count records, as %s does,
 * many records a statement by array binding where MariaDB Connector/C and
 * the server have it, else one prepared statement a record.  A flagged
 * member is not read.  A record whose key has no row changes nothing and
 * is not told.  *done (NULL when not wanted) gets the number of records
 * certainly written: count after FUNC_SUCCESS; after FUNC_FAIL those before
 * the failed statement, or 0 when the caller holds a transaction, which
 * then keeps none of them (also when the server ended it: a deadlock,
 * 1213, rolls it back).
)c",
           plan.names.update_by_key.c_str());
    write_batch_unknown_contract();
}

int TavrinExtended::write_update_by_keys_body(const TableModel&, const Function&) {
    const int columns = plan.record.set_columns + plan.record.keys;
    format(R"c({
    MYSQL_BIND all[%d];
    unsigned char *memory = NULL;
    unsigned int can, in = 0;
    unsigned long max_packet;
    int held;

    if (done != NULL) *done = 0;
    if (count == 0) return no_error(err, FUNC_SUCCESS);
    if (server_facts(hMysql, session, &can, &max_packet, err) != 0) return FUNC_FAIL;
    if (batch_begin(hMysql, count, &held, err) != 0) return FUNC_FAIL;
#ifdef LIBMARIADB
    if ((can & SERVER_ARRAYS) != 0) {
        /* Many records a statement */
        MYSQL_BIND *params;
        MYSQL_STMT *stmt;
        char how[%d];
        unsigned int start, end;
        unsigned long bytes;
)c",
           plan.record.listed, columns);
    if (plan.record.wholes + plan.record.byte_arrays != 0) {
        format(R"c(        for (start = 0; start < count; start++) {
            bind_record(all, &rows[start]);
            update_how(&rows[start], how);
            if (!records_sendable(all, update_field, how, %d, start, err)) return FUNC_FAIL;
        }
)c",
               columns);
    }
    format(R"c(        memory = (unsigned char *)malloc(%d * (sizeof(MYSQL_BIND) + ARRAY_COLUMN));
        if (memory == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
        params = (MYSQL_BIND *)(void *)memory;
        for (start = 0; start < count; start = end) {
            bytes = 1024;
            for (end = start; end < count && end - start < BATCH_ROWS; end++) {
                unsigned long record;
                bind_record(all, &rows[end]);
                update_how(&rows[end], how);
                record = record_bytes(all, update_field, how, %d);
                if (end > start && bytes + record > max_packet) break;
                bytes += record;
                if (end == start) arrays_bind(params, (unsigned char *)(params + %d), all, update_field, %d);
                arrays_put(params, end - start, all, update_field, how, %d);
            }
            if (arrays_begin(hMysql, held, err) != 0) break;
            stmt = run_statement(hMysql, session, update_text, sizeof(update_text) - 1, params, %d, end - start,
                                 0, err);
            if (stmt != NULL) end_statement(session, stmt);
            if (arrays_end(hMysql, held, stmt != NULL, start, end, err) != 0) break;
            in = end;
        }
    } else
#endif
    {
        /* One record a statement */
        (void)all;
        (void)max_packet;
        for (in = 0; in < count; in++)
)c",
           columns, columns, columns, columns, columns, columns);
    format("            if (%s(hMysql, session, &rows[in], err) == FUNC_FAIL) {\n", plan.names.update_by_key.c_str());
    write_lines(R"c(
                if (!held) batch_unknown(err, in, in + 1); /* the statement commits on its own */
                break;
            }
    }
    if (in == count) return batch_end(no_error(err, FUNC_SUCCESS), memory, done, count);
    if (batch_undone(hMysql, held)) in = 0;
    return batch_end(FUNC_FAIL, memory, done, in);
}

)c");
    return 0;
}

// ---------------------------------------------------------------------------
// select_<T>_ByKeys

void TavrinExtended::write_select_by_keys_contract(const TableModel&, const Function&) {
    format(R"c(/* Reads the row of each of count records' keys into the record, as
 * %s does; %s
 * found[i] (NULL when not wanted) gets 1 when rows[i] was found, else 0 and
 * the record stays as it was.  NOT_FOUND when a key has no row. */
)c",
           plan.names.select_by_key.c_str(),
           plan.number_key.present ? "many keys a statement (an IN list of up to 1000)." : "one statement a record.");
}

int TavrinExtended::write_select_by_keys_body(const TableModel&, const Function&) {
    if (!plan.number_key.present) {
        format(R"c({
    unsigned int i, got = 0;
    int ret;

    for (i = 0; i < count; i++) {
        ret = %s(hMysql, session, &rows[i], err);
        if (ret == FUNC_FAIL) return FUNC_FAIL;
        if (found != NULL) found[i] = ret == FUNC_SUCCESS;
        if (ret == FUNC_SUCCESS) got++;
    }
    return no_error(err, got == count ? FUNC_SUCCESS : NOT_FOUND);
}

)c",
               plan.names.select_by_key.c_str());
        return 0;
    }
    const std::string in_list = plan.where_text.substr(0, plan.where_text.size() - 4) + " In (";  // " Where id In ("
    const char* record = plan.names.record.c_str();
    format(R"c({
    size_t size = sizeof(select_text) + sizeof("%s)") + BATCH_ROWS * 3;
    MYSQL_BIND all[%d];
    ResultRow fetched;
    MYSQL_BIND *params;
    MYSQL_STMT *stmt;
    %s row, *probe = &row, **order, **match, **last;
    char *sql;
    unsigned char *memory;
    unsigned int start, end, i, got = 0;
    size_t offset;
    int ret = 0, failed = 0;
)c",
           c_literal(in_list).c_str(), plan.record.listed, record);
    if (plan.record.wholes != 0) format("    %s copy;\n    void *held;\n", record);
    format(R"c(
    if (found != NULL) memset(found, 0, count);
    if (count == 0) return no_error(err, FUNC_SUCCESS);
    memory = (unsigned char *)malloc(BATCH_ROWS * (sizeof(MYSQL_BIND) + sizeof(%s *)) + size);
    if (memory == NULL) return keep_error(err, FUNC_FAIL, 0, "HY001", "Out of memory");
    params = (MYSQL_BIND *)(void *)memory;
    order = (%s **)(void *)(memory + BATCH_ROWS * sizeof(MYSQL_BIND));
    sql = (char *)(memory + BATCH_ROWS * (sizeof(MYSQL_BIND) + sizeof(%s *)));
    for (start = 0; start < count; start = end) {
        size_t used = 0;
        end = count - start < BATCH_ROWS ? count : start + BATCH_ROWS;
        sql_put(sql, size, &used, select_text);
)c",
           record, record, record);
    format("        sql_put(sql, size, &used, \"%s\");\n", c_literal(in_list).c_str());
    format(R"c(        /* The key of each record, bound where the first one's is */
        bind_record(all, &rows[start]);
        offset = (size_t)((char *)all[%d].buffer - (char *)&rows[start]);
        for (i = start; i < end; i++) {
            params[i - start] = all[%d];
            params[i - start].buffer = (char *)&rows[i] + offset;
            sql_put(sql, size, &used, i != start ? ", ?" : "?");
            order[i - start] = &rows[i];
        }
        sql_put(sql, size, &used, ")");
        qsort(order, end - start, sizeof(*order), key_order);
        stmt = run_statement(hMysql, session, sql, used, params, end - start, 0, 0, err);
        if (stmt == NULL) break;
)c",
           plan.key_fields.front(), plan.key_fields.front());
    write_moved_check(plan.record, "        ", "select_shape", "break;");
    format(R"c(        memset(&row, 0, sizeof(row));
        bind_result_row(&fetched, &row);
        if (mysql_stmt_bind_result(stmt, fetched.bind) != 0) {
            end_failed(session, stmt, err);
            break;
        }
        /* Each row into every record of its key */
        while (!failed && ((ret = mysql_stmt_fetch(stmt)) == 0 || ret == MYSQL_DATA_TRUNCATED)) {
            match = (%s **)bsearch(&probe, order, end - start, sizeof(*order), key_order);
            if (match == NULL) continue;
            while (match > order && key_order(match - 1, &probe) == 0) match--;
)c",
           record);
    if (plan.record.wholes == 0) {
        write_lines(R"c(
            if (finish_result_row(&fetched, &row, err) != FUNC_SUCCESS) {
                failed = 1;
                break;
            }
            for (last = order + (end - start); match < last && key_order(match, &probe) == 0; match++) {
                if (found != NULL) found[*match - rows] = 1;
                **match = row;
                got++;
            }
)c");
    } else {
        // Here each record needs a block of its own, so the row is finished again for each match,
        // from a fresh copy. Sharing one block would have several records free the same memory.
        write_lines(R"c(
            for (last = order + (end - start); match < last && key_order(match, &probe) == 0; match++) {
                copy = row;
)c");
        // Each record gets a block of its own, and frees the one it held.
        write_lines(R"c(
                held = NULL;
                if (finish_result_row(stmt, &fetched, &copy, &held, err) != FUNC_SUCCESS) {
                    release_held(&held);
                    failed = 1;
                    break;
                }
                release_held(&(*match)->held);
                copy.held = held;
                if (found != NULL) found[*match - rows] = 1;
                **match = copy;
                got++;
            }
)c");
    }
    // A fetch result of 1 is an error whose text must be taken from the statement before it is
    // ended; when failed is set, err was already filled. Each break leaves start at the group that
    // failed, below count, which is how the last test tells a failure from a finished loop. got
    // counts records, not rows, so duplicate keys still add up to count.
    write_lines(R"c(
        }
        if (failed || ret == 1) {
            if (!failed) statement_error(stmt, err);
            end_statement(session, stmt);
            break;
        }
        end_statement(session, stmt);
    }
    free(memory);
    if (start < count) return FUNC_FAIL;
    return no_error(err, got == count ? FUNC_SUCCESS : NOT_FOUND);
}

)c");
    return 0;
}

}  // namespace tavrin
