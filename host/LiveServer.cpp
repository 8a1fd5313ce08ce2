#include "LiveServer.h"

#include <mysql.h>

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

struct Connection {
    MYSQL* mysql = nullptr;
    ~Connection() {
        if (mysql != nullptr) mysql_close(mysql);
    }
};

std::string field(MYSQL_ROW row, unsigned long* lengths, unsigned i) {
    return row[i] != nullptr ? std::string(row[i], lengths[i]) : std::string();
}

std::vector<std::vector<std::string>> query(MYSQL* mysql, const char* sql) {
    if (mysql_query(mysql, sql) != 0) throw ServerError(std::string("the server refused a query: ") + mysql_error(mysql));
    MYSQL_RES* result = mysql_store_result(mysql);
    if (result == nullptr) throw ServerError(std::string("the server sent no result: ") + mysql_error(mysql));
    std::vector<std::vector<std::string>> rows;
    const unsigned fields = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        unsigned long* lengths = mysql_fetch_lengths(result);
        std::vector<std::string> values;
        for (unsigned i = 0; i < fields; ++i) values.push_back(field(row, lengths, i));
        rows.push_back(std::move(values));
    }
    mysql_free_result(result);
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
        if (tavrin::is_declared_text_code(m.code)) {
            const unsigned long long bytes = std::strtoull(row[4].c_str(), nullptr, 10) * text_bytes;
            c.length = bytes > 0x7fffffffULL ? 0x7fffffff : static_cast<int>(bytes);
        }
    } catch (const std::exception&) {
        // A type this reader does not know has no C form.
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

}  // namespace

Model read_server(ServerOptions& o) {
    const int text_bytes = connection_char_bytes(o.text_charset);
    if (text_bytes == 0) {
        wipe(o.password);
        throw std::invalid_argument(o.text_charset + " is no character set of a connection");
    }
    Connection connection;
    connection.mysql = mysql_init(nullptr);
    if (connection.mysql == nullptr) {
        wipe(o.password);
        throw ServerError("the client library could not start");
    }
    MYSQL* mysql = connection.mysql;
    // A server that stops answering ends the run instead of holding it.
    const unsigned timeout = o.timeout;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!o.defaults_file.empty()) mysql_options(mysql, MYSQL_READ_DEFAULT_FILE, o.defaults_file.c_str());
    mysql_options(mysql, MYSQL_READ_DEFAULT_GROUP, "client");
    const auto given = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    MYSQL* connected = mysql_real_connect(mysql, given(o.host), given(o.user),
                                          o.has_password ? o.password.c_str() : nullptr, o.database.c_str(), o.port,
                                          given(o.socket), 0);
    wipe(o.password);
    if (mysql->passwd != nullptr) platform::wipe(mysql->passwd, std::strlen(mysql->passwd));
    if (connected == nullptr) throw ServerError(std::string("cannot connect to the server: ") + mysql_error(mysql));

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
    for (const auto& row : query(mysql,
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
