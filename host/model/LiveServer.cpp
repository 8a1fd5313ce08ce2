#include "LiveServer.h"

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DdlReader.h"
#include "Platform.h"
#include "TypeMap.h"

namespace corvenda {

namespace {

// MariaDB Connector/C, loaded when a live server is read rather than when
// corvenda-gen starts: a run on a file neither needs it nor pays for it
// (with the TLS libraries it brings, about 2 MiB and 2 ms at every start).
// The connection and the queries go through its non-blocking calls, so that
// corvenda-gen itself waits on the socket, up to a deadline for each.
struct Client {
    decltype(&::mysql_init) init;
    decltype(&::mysql_options) options;
    decltype(&::mysql_real_connect_start) real_connect_start;
    decltype(&::mysql_real_connect_cont) real_connect_cont;
    decltype(&::mysql_set_character_set_start) set_character_set_start;
    decltype(&::mysql_set_character_set_cont) set_character_set_cont;
    decltype(&::mysql_error) error;
    decltype(&::mysql_real_query_start) real_query_start;
    decltype(&::mysql_real_query_cont) real_query_cont;
    decltype(&::mysql_store_result_start) store_result_start;
    decltype(&::mysql_store_result_cont) store_result_cont;
    decltype(&::mysql_get_socket) get_socket;
    decltype(&::mysql_get_timeout_value_ms) get_timeout_value_ms;
    decltype(&::mysql_num_fields) num_fields;
    decltype(&::mysql_fetch_row) fetch_row;
    decltype(&::mysql_fetch_lengths) fetch_lengths;
    decltype(&::mysql_free_result) free_result;
    decltype(&::mariadb_cancel) cancel;
    decltype(&::mysql_close) close;
    decltype(&::mysql_stmt_init) stmt_init;
    decltype(&::mysql_stmt_prepare_start) stmt_prepare_start;
    decltype(&::mysql_stmt_prepare_cont) stmt_prepare_cont;
    decltype(&::mysql_stmt_param_count) stmt_param_count;
    decltype(&::mysql_stmt_result_metadata) stmt_result_metadata;
    decltype(&::mysql_stmt_error) stmt_error;
    decltype(&::mysql_stmt_close_start) stmt_close_start;
    decltype(&::mysql_stmt_close_cont) stmt_close_cont;
    decltype(&::mysql_fetch_fields) fetch_fields;
};

template <typename Function>
void find(void* library, const char* name, Function& function) {
    void* found = platform::find_function(library, name);
    if (found == nullptr)
        throw ServerError(std::string("the client library ") + CORVENDA_MARIADB_LIBRARY + " has no " + name);
    static_assert(sizeof(function) == sizeof(found), "function and data pointers differ in size");
    std::memcpy(&function, &found, sizeof(function));
}

// The client library, loaded once (it stays for the process's life).
const Client& client() {
    static Client loaded;
    static bool done = false;
    if (done) return loaded;
    std::string why;
    void* library = platform::load_system_library(CORVENDA_MARIADB_LIBRARY, why);
    if (library == nullptr)
        throw ServerError(std::string("cannot load the client library ") + CORVENDA_MARIADB_LIBRARY +
                          " (MariaDB Connector/C), which --server needs: " + why);
    Client c;
    find(library, "mysql_init", c.init);
    find(library, "mysql_options", c.options);
    find(library, "mysql_real_connect_start", c.real_connect_start);
    find(library, "mysql_real_connect_cont", c.real_connect_cont);
    find(library, "mysql_set_character_set_start", c.set_character_set_start);
    find(library, "mysql_set_character_set_cont", c.set_character_set_cont);
    find(library, "mysql_error", c.error);
    find(library, "mysql_real_query_start", c.real_query_start);
    find(library, "mysql_real_query_cont", c.real_query_cont);
    find(library, "mysql_store_result_start", c.store_result_start);
    find(library, "mysql_store_result_cont", c.store_result_cont);
    find(library, "mysql_get_socket", c.get_socket);
    find(library, "mysql_get_timeout_value_ms", c.get_timeout_value_ms);
    find(library, "mysql_num_fields", c.num_fields);
    find(library, "mysql_fetch_row", c.fetch_row);
    find(library, "mysql_fetch_lengths", c.fetch_lengths);
    find(library, "mysql_free_result", c.free_result);
    find(library, "mariadb_cancel", c.cancel);
    find(library, "mysql_close", c.close);
    find(library, "mysql_stmt_init", c.stmt_init);
    find(library, "mysql_stmt_prepare_start", c.stmt_prepare_start);
    find(library, "mysql_stmt_prepare_cont", c.stmt_prepare_cont);
    find(library, "mysql_stmt_param_count", c.stmt_param_count);
    find(library, "mysql_stmt_result_metadata", c.stmt_result_metadata);
    find(library, "mysql_stmt_error", c.stmt_error);
    find(library, "mysql_stmt_close_start", c.stmt_close_start);
    find(library, "mysql_stmt_close_cont", c.stmt_close_cont);
    find(library, "mysql_fetch_fields", c.fetch_fields);
    loaded = c;
    done = true;
    return loaded;
}

using Clock = std::chrono::steady_clock;

// Runs a non-blocking operation of the client library to its end: `start`
// begins it and `resume` goes on with the events that came; both return
// what the library waits for, 0 when it is done.  False when it is not
// done within `seconds` as a whole, however the server dribbles its bytes.
template <typename Start, typename Resume>
bool within(MYSQL* mysql, unsigned seconds, Start start, Resume resume) {
    const Client& my = client();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    int status = start();
    while (status != 0) {
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        int wait = static_cast<int>(left);
        // The library's own timeouts, each shorter.
        bool own = false;
        if ((status & MYSQL_WAIT_TIMEOUT) != 0 && my.get_timeout_value_ms(mysql) < static_cast<unsigned>(wait)) {
            wait = static_cast<int>(my.get_timeout_value_ms(mysql));
            own = true;
        }
        const int events = ((status & MYSQL_WAIT_READ) != 0 ? platform::socket_readable : 0) |
                           ((status & MYSQL_WAIT_WRITE) != 0 ? platform::socket_writable : 0) |
                           ((status & MYSQL_WAIT_EXCEPT) != 0 ? platform::socket_urgent : 0);
        const int came = platform::wait_for_socket(static_cast<std::uintptr_t>(my.get_socket(mysql)), events, wait);
        if (came == 0 && !own) continue;  // the deadline: told above
        status = resume(came == 0 ? MYSQL_WAIT_TIMEOUT
                                  : ((came & platform::socket_readable) != 0 ? MYSQL_WAIT_READ : 0) |
                                        ((came & platform::socket_writable) != 0 ? MYSQL_WAIT_WRITE : 0) |
                                        ((came & platform::socket_urgent) != 0 ? MYSQL_WAIT_EXCEPT : 0));
    }
    return true;
}

std::string field(MYSQL_ROW row, unsigned long* lengths, unsigned i) {
    return row[i] != nullptr ? std::string(row[i], lengths[i]) : std::string();
}

// The rows of the statement `sql`, which is to be answered in whole within
// `seconds`.
std::vector<std::vector<std::string>> query(MYSQL* mysql, const char* sql, unsigned seconds) {
    const Client& my = client();
    const auto late = [seconds] {
        return ServerError("the server did not answer a query within " + std::to_string(seconds) +
                           " seconds (--timeout)");
    };
    int failed = 0;
    const unsigned long length = static_cast<unsigned long>(std::strlen(sql));
    if (!within(mysql, seconds, [&] { return my.real_query_start(&failed, mysql, sql, length); },
                [&](int events) { return my.real_query_cont(&failed, mysql, events); }))
        throw late();
    if (failed != 0) throw ServerError(std::string("the server refused a query: ") + my.error(mysql));
    MYSQL_RES* result = nullptr;
    if (!within(mysql, seconds, [&] { return my.store_result_start(&result, mysql); },
                [&](int events) { return my.store_result_cont(&result, mysql, events); }))
        throw late();
    if (result == nullptr) throw ServerError(std::string("the server sent no result: ") + my.error(mysql));
    std::vector<std::vector<std::string>> rows;
    const unsigned fields = my.num_fields(result);
    while (MYSQL_ROW row = my.fetch_row(result)) {
        unsigned long* lengths = my.fetch_lengths(result);
        std::vector<std::string> values;
        for (unsigned i = 0; i < fields; ++i) values.push_back(field(row, lengths, i));
        rows.push_back(std::move(values));
    }
    my.free_result(result);
    return rows;
}

void wipe(std::string& secret) {
    if (!secret.empty()) platform::wipe(&secret[0], secret.size());
    secret.clear();
}

// `text_bytes`: what one character of a text takes in the generated
// program's buffers (connection_char_bytes).
Column make_column(const std::vector<std::string>& row, int text_bytes) {
    // TABLE_NAME, COLUMN_NAME, COLUMN_COMMENT, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, EXTRA, CHARACTER_SET_NAME,
    // IS_NULLABLE, HAS_DEFAULT
    Column c;
    c.name = row[1];
    c.comment = row[2];
    c.type_name = lower_outside_quotes(row[3]);
    try {
        const MappedType m = map_type(parse_column_type(row[3]), lower_outside_quotes(row[6]));
        c.type = m.code;
        c.is_unsigned = m.is_unsigned;
        c.extended_type = m.extended;
        if (tavrin::is_declared_text_code(m.code))
            c.length = text_capacity(std::strtoll(row[4].c_str(), nullptr, 10), text_bytes);
        else if (m.bytes > 0)
            c.length = static_cast<int>(m.bytes);
    } catch (const std::exception&) {
        // A type this reader does not know, or a text too long for a C
        // buffer, has no C form.
        c.type = 0;
        c.extended_type = 0;
        c.length = 0;
        c.is_unsigned = c.type_name.find(" unsigned") != std::string::npos;
    }
    const std::string extra = lower_outside_quotes(row[5]);
    c.is_auto_increment = extra.find("auto_increment") != std::string::npos;
    c.is_generated = extra.find("virtual generated") != std::string::npos ||
                     extra.find("stored generated") != std::string::npos;
    c.is_nullable = row[7] == "YES";
    c.has_default = row[8] == "1";
    return c;
}

// Whether `table` has a column of that name (an index of MySQL on an
// expression names none).
bool has_column(const Table& table, const std::string& name) {
    for (const Column& c : table.columns)
        if (c.name == name) return true;
    return false;
}

using Rows = std::vector<std::vector<std::string>>;

// Calls each(table, first, end) for every run of rows [first, end) of one
// index or foreign key (equal in their first two fields, the table and the
// name) of a table of the model.
template <class Each>
void each_key(Model& model, const std::map<std::string, std::size_t>& tables, const Rows& rows, Each each) {
    for (std::size_t r = 0; r < rows.size();) {
        std::size_t end = r;
        while (end < rows.size() && rows[end][0] == rows[r][0] && rows[end][1] == rows[r][1]) ++end;
        const auto found = tables.find(rows[r][0]);
        if (found != tables.end()) each(model.tables[found->second], r, end);
        r = end;
    }
}

// TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME of each column of every
// index, in order; an index with an empty COLUMN_NAME is left out.
void add_indexes(Model& model, const std::map<std::string, std::size_t>& tables, const Rows& rows) {
    each_key(model, tables, rows, [&](Table& table, std::size_t r, std::size_t end) {
        Index index;
        index.name = rows[r][1];
        index.is_unique = rows[r][2] == "0";
        bool kept = true;
        for (std::size_t k = r; k < end; ++k) {
            kept = kept && has_column(table, rows[k][3]);
            index.columns.push_back(rows[k][3]);
        }
        if (kept) table.indexes.push_back(std::move(index));
    });
}

// TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME,
// REFERENCED_COLUMN_NAME of each column of every foreign key, in order.
void add_foreign_keys(Model& model, const std::map<std::string, std::size_t>& tables, const Rows& rows) {
    each_key(model, tables, rows, [&](Table& table, std::size_t r, std::size_t end) {
        ForeignKey key;
        key.name = rows[r][1];
        key.referenced_table = rows[r][3];
        bool kept = true;
        for (std::size_t k = r; k < end; ++k) {
            kept = kept && has_column(table, rows[k][2]);
            key.columns.push_back(rows[k][2]);
            key.referenced_columns.push_back(rows[k][4]);
        }
        if (kept) table.foreign_keys.push_back(std::move(key));
    });
}

// A result column of a prepared statement as a column type of the type
// table: the server tells its type, its length in bytes of the
// connection's character set (utf8mb4 here: 4 bytes a character) and its
// flags, from which the type is declared again and mapped as the readers
// map the columns of tables.
PreparedColumn prepared_column(const MYSQL_FIELD& f, int text_bytes) {
    PreparedColumn c;
    c.name.assign(f.name, f.name_length);
    c.is_unsigned = (f.flags & UNSIGNED_FLAG) != 0;
    c.is_nullable = (f.flags & NOT_NULL_FLAG) == 0;
    const bool binary = f.charsetnr == 63;
    const long long characters = binary ? static_cast<long long>(f.length) : static_cast<long long>(f.length) / 4;
    const std::string digits = f.decimals > 0 && f.decimals <= 6 ? "(" + std::to_string(f.decimals) + ")" : "";
    std::string declared;
    switch (f.type) {
        case MYSQL_TYPE_TINY: declared = "tinyint"; break;
        case MYSQL_TYPE_SHORT: declared = "smallint"; break;
        case MYSQL_TYPE_INT24: declared = "mediumint"; break;
        case MYSQL_TYPE_LONG: declared = "int"; break;
        case MYSQL_TYPE_LONGLONG: declared = "bigint"; break;
        case MYSQL_TYPE_FLOAT: declared = "float"; break;
        case MYSQL_TYPE_DOUBLE: declared = "double"; break;
        case MYSQL_TYPE_YEAR: declared = "year"; break;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: declared = "date"; break;
        case MYSQL_TYPE_TIME: declared = "time" + digits; break;
        case MYSQL_TYPE_DATETIME: declared = "datetime" + digits; break;
        case MYSQL_TYPE_TIMESTAMP: declared = "timestamp" + digits; break;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: {
            // The length counts the digits, the point and the sign.
            const long long precision =
                static_cast<long long>(f.length) - (f.decimals > 0 ? 1 : 0) - (c.is_unsigned ? 0 : 1);
            declared = "decimal(" + std::to_string(std::max(precision, 1LL)) + "," + std::to_string(f.decimals) + ")";
            break;
        }
        case MYSQL_TYPE_STRING: declared = (binary ? "binary(" : "char(") + std::to_string(characters) + ")"; break;
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
            declared = (binary ? "varbinary(" : "varchar(") + std::to_string(characters) + ")";
            break;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB: {
            // The TEXT types are told apart by their bytes in their own set:
            // the length, in the connection's, counts those characters.
            const long long bytes = characters;
            declared = bytes <= 255 ? "tiny" : bytes <= 65535 ? "" : bytes <= 16777215 ? "medium" : "long";
            declared += binary ? "blob" : "text";
            break;
        }
        case MYSQL_TYPE_JSON: declared = "json"; break;
        case MYSQL_TYPE_BIT: declared = "bit(" + std::to_string(std::max(1UL, std::min(64UL, f.length))) + ")"; break;
        case MYSQL_TYPE_NULL: c.has_no_type = true; return c;
        default: declared = "geometry"; break;
    }
    if (c.is_unsigned && (f.type == MYSQL_TYPE_TINY || f.type == MYSQL_TYPE_SHORT || f.type == MYSQL_TYPE_INT24 ||
                          f.type == MYSQL_TYPE_LONG || f.type == MYSQL_TYPE_LONGLONG || f.type == MYSQL_TYPE_DECIMAL ||
                          f.type == MYSQL_TYPE_NEWDECIMAL))
        declared += " unsigned";
    try {
        const MappedType m = map_type(parse_column_type(declared), binary ? "binary" : "utf8mb4");
        c.type = m.code;
        c.extended_type = m.extended;
        c.type_name = m.type_name;
        c.is_unsigned = m.is_unsigned;
        if (tavrin::is_declared_text_code(m.code)) c.length = text_capacity(m.characters, text_bytes);
        else if (m.bytes > 0) c.length = static_cast<int>(m.bytes);
    } catch (const std::exception&) {
        // Too long for a C buffer, or no type of the table: no C form.
        c.type = 0;
        c.extended_type = 0;
        c.type_name = declared;
    }
    return c;
}

}  // namespace

struct ServerSession::Connection {
    MYSQL* mysql = nullptr;
    unsigned timeout = 30;
    ~Connection() {
        if (mysql == nullptr) return;
        // An operation given up on may be under way: the connection is cut
        // first, so that closing it waits for nothing.
        client().cancel(mysql);
        client().close(mysql);
    }
};

ServerSession::ServerSession(ServerOptions& o) : text_bytes_(connection_char_bytes(o.text_charset)) {
    if (text_bytes_ == 0) {
        wipe(o.password);
        throw std::invalid_argument(o.text_charset + " is no character set of a connection");
    }
    const Client* loaded = nullptr;
    try {
        loaded = &client();
    } catch (const ServerError&) {
        wipe(o.password);
        throw;
    }
    const Client& my = *loaded;
    connection_.reset(new Connection);
    connection_->mysql = my.init(nullptr);
    if (connection_->mysql == nullptr) {
        wipe(o.password);
        throw ServerError("the client library could not start");
    }
    MYSQL* mysql = connection_->mysql;
    // A server that stops answering, or answers a byte at a time, ends the
    // run instead of holding it: connecting and each statement are given
    // o.timeout seconds as a whole (within()), and every read and write
    // that long by the library too.
    const unsigned timeout = o.timeout;
    connection_->timeout = timeout;
    my.options(mysql, MYSQL_OPT_NONBLOCK, nullptr);
    my.options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    my.options(mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
    my.options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    // The lengths of prepared result columns are counted in its longest
    // character: prepared_column divides by it.
    my.options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The option files are read while connecting; the values given to
    // mysql_real_connect win over theirs.
    if (!o.defaults_file.empty()) my.options(mysql, MYSQL_READ_DEFAULT_FILE, o.defaults_file.c_str());
    my.options(mysql, MYSQL_READ_DEFAULT_GROUP, "corvenda-gen");
    const auto given = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    MYSQL* connected = nullptr;
    const bool in_time = within(
        mysql, timeout,
        [&] {
            return my.real_connect_start(&connected, mysql, given(o.host), given(o.user),
                                         o.has_password ? o.password.c_str() : nullptr, given(o.database), o.port,
                                         given(o.socket), 0);
        },
        [&](int events) { return my.real_connect_cont(&connected, mysql, events); });
    wipe(o.password);
    if (mysql->passwd != nullptr) platform::wipe(mysql->passwd, std::strlen(mysql->passwd));
    if (!in_time)
        throw ServerError("cannot connect to the server: no connection within " + std::to_string(timeout) +
                          " seconds (--timeout)");
    if (connected == nullptr) throw ServerError(std::string("cannot connect to the server: ") + my.error(mysql));
    // An option file's default-character-set replaces the utf8mb4 set above:
    // the names and comments are read in utf8mb4 all the same.
    int refused = 0;
    if (!within(mysql, timeout, [&] { return my.set_character_set_start(&refused, mysql, "utf8mb4"); },
                [&](int events) { return my.set_character_set_cont(&refused, mysql, events); }))
        throw ServerError("the server did not answer within " + std::to_string(timeout) + " seconds (--timeout)");
    if (refused != 0)
        throw ServerError(std::string("the server refused the character set utf8mb4: ") + my.error(mysql));
    const std::vector<std::vector<std::string>> chosen =
        query(mysql, "SELECT DATABASE() IS NOT NULL, DATABASE()", timeout);
    if (chosen.empty() || chosen[0][0] != "1")
        throw ServerError("no database chosen: -D/--database names it, or database= in the [client] or "
                          "[corvenda-gen] group of an option file");
    o.database = chosen[0][1];
    o.connected_host = mysql->host != nullptr ? mysql->host : "";
}

ServerSession::~ServerSession() = default;

bool ServerSession::prepare(const std::string& sql, unsigned& markers, std::vector<PreparedColumn>& columns,
                            std::string& message) {
    const Client& my = client();
    MYSQL* mysql = connection_->mysql;
    const unsigned timeout = connection_->timeout;
    markers = 0;
    columns.clear();
    MYSQL_STMT* stmt = my.stmt_init(mysql);
    if (stmt == nullptr)
        throw ServerError(std::string("the client library could not start a statement: ") + my.error(mysql));
    const auto late = [timeout] {
        return ServerError("the server did not answer a query within " + std::to_string(timeout) +
                           " seconds (--timeout)");
    };
    // Closed in time, or left to the connection's end, which cuts it.
    const auto close = [&] {
        my_bool ignored = 0;
        return within(mysql, timeout, [&] { return my.stmt_close_start(&ignored, stmt); },
                      [&](int events) { return my.stmt_close_cont(&ignored, stmt, events); });
    };
    int failed = 0;
    const unsigned long length = static_cast<unsigned long>(sql.size());
    if (!within(mysql, timeout, [&] { return my.stmt_prepare_start(&failed, stmt, sql.data(), length); },
                [&](int events) { return my.stmt_prepare_cont(&failed, stmt, events); }))
        throw late();
    if (failed != 0) {
        message = my.stmt_error(stmt);
        if (!close()) throw late();
        return false;
    }
    markers = static_cast<unsigned>(my.stmt_param_count(stmt));
    if (MYSQL_RES* result = my.stmt_result_metadata(stmt)) {
        const unsigned count = my.num_fields(result);
        const MYSQL_FIELD* fields = my.fetch_fields(result);
        for (unsigned i = 0; i < count; ++i) columns.push_back(prepared_column(fields[i], text_bytes_));
        my.free_result(result);
    }
    if (!close()) throw late();
    return true;
}

Model read_server(ServerOptions& o) {
    ServerSession session(o);
    return session.read_model();
}

Model ServerSession::read_model() {
    MYSQL* mysql = connection_->mysql;
    const unsigned timeout = connection_->timeout;
    const int text_bytes = text_bytes_;
    Model model;
    std::map<std::string, std::size_t> index;
    for (const auto& row : query(mysql,
                                 "SELECT TABLE_NAME, TABLE_COMMENT FROM information_schema.TABLES"
                                 " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE IN ('BASE TABLE', 'SYSTEM VERSIONED')"
                                 " ORDER BY TABLE_NAME",
                                 timeout)) {
        Table t;
        t.name = row[0];
        t.comment = row[1];
        index[t.name] = model.tables.size();
        model.tables.push_back(std::move(t));
    }
    // The indexes, one row per column; those the model keeps not (FULLTEXT,
    // SPATIAL, and MySQL's on an expression, whose COLUMN_NAME is NULL) are
    // marked by an empty column.
    std::set<std::pair<std::string, std::string>> keys;
    const auto index_rows = query(mysql,
                                  "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, "
                                  " IF(INDEX_TYPE IN ('FULLTEXT', 'SPATIAL'), NULL, COLUMN_NAME)"
                                  " FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()"
                                  " ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX",
                                  timeout);
    for (const auto& row : index_rows)
        if (row[1] == "PRIMARY") keys.emplace(row[0], row[3]);
    for (const auto& row : query(mysql,
                                 "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_COMMENT, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH,"
                                 " EXTRA, CHARACTER_SET_NAME, IS_NULLABLE,"
                                 // MariaDB shows DEFAULT NULL as the text NULL, no default as NULL
                                 " COLUMN_DEFAULT IS NOT NULL AND COLUMN_DEFAULT <> 'NULL'"
                                 " FROM information_schema.COLUMNS"
                                 " WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION",
                                 timeout)) {
        const auto found = index.find(row[0]);
        if (found == index.end()) continue;  // a view
        Table& table = model.tables[found->second];
        Column c = make_column(row, text_bytes);
        c.is_key = keys.count({row[0], row[1]}) != 0;
        table.columns.push_back(std::move(c));
    }
    add_indexes(model, index, index_rows);
    add_foreign_keys(model, index,
                     query(mysql,
                           "SELECT TABLE_NAME, CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME"
                           " FROM information_schema.KEY_COLUMN_USAGE"
                           " WHERE TABLE_SCHEMA = DATABASE() AND REFERENCED_TABLE_NAME IS NOT NULL"
                           " ORDER BY TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION",
                           timeout));
    for (Table& t : model.tables) sort_keys(t);
    return model;
}

}  // namespace corvenda
