#include "LiveServer.h"

#include <mysql.h>

#include <algorithm>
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
struct Client {
    decltype(&::mysql_init) init;
    decltype(&::mysql_options) options;
    decltype(&::mysql_real_connect) real_connect;
    decltype(&::mysql_error) error;
    decltype(&::mysql_query) query;
    decltype(&::mysql_store_result) store_result;
    decltype(&::mysql_num_fields) num_fields;
    decltype(&::mysql_fetch_row) fetch_row;
    decltype(&::mysql_fetch_lengths) fetch_lengths;
    decltype(&::mysql_free_result) free_result;
    decltype(&::mysql_close) close;
    decltype(&::mysql_stmt_init) stmt_init;
    decltype(&::mysql_stmt_prepare) stmt_prepare;
    decltype(&::mysql_stmt_param_count) stmt_param_count;
    decltype(&::mysql_stmt_result_metadata) stmt_result_metadata;
    decltype(&::mysql_stmt_error) stmt_error;
    decltype(&::mysql_stmt_close) stmt_close;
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
    find(library, "mysql_real_connect", c.real_connect);
    find(library, "mysql_error", c.error);
    find(library, "mysql_query", c.query);
    find(library, "mysql_store_result", c.store_result);
    find(library, "mysql_num_fields", c.num_fields);
    find(library, "mysql_fetch_row", c.fetch_row);
    find(library, "mysql_fetch_lengths", c.fetch_lengths);
    find(library, "mysql_free_result", c.free_result);
    find(library, "mysql_close", c.close);
    find(library, "mysql_stmt_init", c.stmt_init);
    find(library, "mysql_stmt_prepare", c.stmt_prepare);
    find(library, "mysql_stmt_param_count", c.stmt_param_count);
    find(library, "mysql_stmt_result_metadata", c.stmt_result_metadata);
    find(library, "mysql_stmt_error", c.stmt_error);
    find(library, "mysql_stmt_close", c.stmt_close);
    find(library, "mysql_fetch_fields", c.fetch_fields);
    loaded = c;
    done = true;
    return loaded;
}

std::string field(MYSQL_ROW row, unsigned long* lengths, unsigned i) {
    return row[i] != nullptr ? std::string(row[i], lengths[i]) : std::string();
}

std::vector<std::vector<std::string>> query(MYSQL* mysql, const char* sql) {
    const Client& my = client();
    if (my.query(mysql, sql) != 0) throw ServerError(std::string("the server refused a query: ") + my.error(mysql));
    MYSQL_RES* result = my.store_result(mysql);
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
        if (tavrin::is_declared_text_code(m.code))
            c.length = text_capacity(std::strtoll(row[4].c_str(), nullptr, 10), text_bytes);
    } catch (const std::exception&) {
        // A type this reader does not know, or a text too long for a C
        // buffer, has no C form.
        c.type = 0;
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
            const long long precision = static_cast<long long>(f.length) - (f.decimals > 0 ? 1 : 0) -
                                        (c.is_unsigned ? 0 : 1);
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
            const long long bytes = binary ? characters : characters * 4;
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
        c.type_name = m.type_name;
        c.is_unsigned = m.is_unsigned;
        if (tavrin::is_declared_text_code(m.code)) c.length = text_capacity(m.characters, text_bytes);
    } catch (const std::exception&) {
        // Too long for a C buffer, or no type of the table: no C form.
        c.type = 0;
        c.type_name = declared;
    }
    return c;
}

}  // namespace

struct ServerSession::Connection {
    MYSQL* mysql = nullptr;
    ~Connection() {
        if (mysql != nullptr) client().close(mysql);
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
    // A server that stops answering ends the run instead of holding it.
    const unsigned timeout = o.timeout;
    my.options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    my.options(mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
    my.options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    // The lengths of prepared result columns are counted in its longest
    // character: prepared_column divides by it.
    my.options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!o.defaults_file.empty()) my.options(mysql, MYSQL_READ_DEFAULT_FILE, o.defaults_file.c_str());
    my.options(mysql, MYSQL_READ_DEFAULT_GROUP, "client");
    const auto given = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    MYSQL* connected = my.real_connect(mysql, given(o.host), given(o.user),
                                          o.has_password ? o.password.c_str() : nullptr, o.database.c_str(), o.port,
                                          given(o.socket), 0);
    wipe(o.password);
    if (mysql->passwd != nullptr) platform::wipe(mysql->passwd, std::strlen(mysql->passwd));
    if (connected == nullptr) throw ServerError(std::string("cannot connect to the server: ") + my.error(mysql));
}

ServerSession::~ServerSession() = default;

bool ServerSession::prepare(const std::string& sql, unsigned& markers, std::vector<PreparedColumn>& columns,
                            std::string& message) {
    const Client& my = client();
    markers = 0;
    columns.clear();
    MYSQL_STMT* stmt = my.stmt_init(connection_->mysql);
    if (stmt == nullptr) throw ServerError(std::string("the client library could not start a statement: ") +
                                           my.error(connection_->mysql));
    if (my.stmt_prepare(stmt, sql.data(), static_cast<unsigned long>(sql.size())) != 0) {
        message = my.stmt_error(stmt);
        my.stmt_close(stmt);
        return false;
    }
    markers = static_cast<unsigned>(my.stmt_param_count(stmt));
    if (MYSQL_RES* result = my.stmt_result_metadata(stmt)) {
        const unsigned count = my.num_fields(result);
        const MYSQL_FIELD* fields = my.fetch_fields(result);
        for (unsigned i = 0; i < count; ++i) columns.push_back(prepared_column(fields[i], text_bytes_));
        my.free_result(result);
    }
    my.stmt_close(stmt);
    return true;
}

Model read_server(ServerOptions& o) {
    ServerSession session(o);
    return session.read_model();
}

Model ServerSession::read_model() {
    MYSQL* mysql = connection_->mysql;
    const int text_bytes = text_bytes_;
    Model model;
    std::map<std::string, std::size_t> index;
    for (const auto& row : query(mysql,
                                 "SELECT TABLE_NAME, TABLE_COMMENT FROM information_schema.TABLES"
                                 " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE IN ('BASE TABLE', 'SYSTEM VERSIONED')"
                                 " ORDER BY TABLE_NAME")) {
        Table t;
        t.name = row[0];
        t.comment = row[1];
        index[t.name] = model.tables.size();
        model.tables.push_back(std::move(t));
    }
    std::set<std::pair<std::string, std::string>> keys;
    for (const auto& row : query(mysql,
                                 "SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.STATISTICS"
                                 " WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME = 'PRIMARY'"))
        keys.emplace(row[0], row[1]);
    for (const auto& row :
         query(mysql,
               "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_COMMENT, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH,"
               " EXTRA, CHARACTER_SET_NAME, IS_NULLABLE,"
               // MariaDB shows DEFAULT NULL as the text NULL, no default as NULL
               " COLUMN_DEFAULT IS NOT NULL AND COLUMN_DEFAULT <> 'NULL'"
               " FROM information_schema.COLUMNS"
               " WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION")) {
        const auto found = index.find(row[0]);
        if (found == index.end()) continue;  // a view
        Table& table = model.tables[found->second];
        Column c = make_column(row, text_bytes);
        c.is_key = keys.count({row[0], row[1]}) != 0;
        if (c.is_generated && !c.is_key) {
            model.warnings.push_back(table.name + ": column " + c.name +
                                     " is a generated column outside the primary key; left out");
            continue;
        }
        table.columns.push_back(std::move(c));
    }
    return model;
}

}  // namespace corvenda
