// The live-server source: the tables of one database, read from
// information_schema through MariaDB Connector/C.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Model.h"
#include "TypeMap.h"

namespace corvenda {

struct ServerOptions {
    std::string host;           // empty: the client library's default
    std::string user;
    std::string socket;
    std::string defaults_file;  // read instead of the usual option files
    std::string database;       // empty: the option files' (read_server sets it to the one read)
    unsigned port = 0;
    unsigned timeout = 30;      // seconds for connecting, and for each statement, as a whole
    bool has_password = false;
    std::string password;       // wiped by read_server once it has connected
    // The connection character set of the generated program, which sizes its
    // texts (connection_char_bytes in TypeMap.h).
    std::string text_charset = default_text_charset;
    // Set by read_server: the host connected to, as the client library
    // names it ("localhost" for a socket).
    std::string connected_host;
};

// The server could not be reached or refused us.
class ServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A column of a statement's result as the server describes it when it
// prepares the statement (mysql_stmt_result_metadata), in the terms of a
// table's column.
struct PreparedColumn {
    std::string name;       // as the server names it: the alias, the column, or the expression's text
    int type = 0;           // type code; 0 for a type without a C form
    int extended_type = 0;  // the code in the extended form, as a table's column has it (Column::extended_type)
    std::string type_name;  // "varchar(64)", "decimal(32,2)", "bigint(21)"
    int length = 0;         // byte capacity of a declared text or of bytes, sized as the readers size it
    bool is_unsigned = false;
    bool is_nullable = false;
    bool has_no_type = false;  // the server gives it none (MYSQL_TYPE_NULL: a bare NULL or ?)
};

// One connection to the server, open while the object lives: the tables of
// the database, and the statements of query files prepared on it.
class ServerSession {
public:
    // Connects (ServerError when it cannot, or when no database is chosen),
    // wipes options.password, and sets options.database and
    // options.connected_host to what the connection has.  The option files
    // are read as read_server tells.
    explicit ServerSession(ServerOptions& options);
    ~ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    // The base tables of options.database, in the order of their names.
    Model read_model();

    // Prepares `sql` and closes it again, executing nothing: true with the
    // number of its markers and its result columns (none for a statement
    // without rows); false with the server's message (ServerError when the
    // connection fails).
    bool prepare(const std::string& sql, unsigned& markers, std::vector<PreparedColumn>& columns,
                 std::string& message);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    int text_bytes_;
};

// The base tables of options.database, in the order of their names.  The
// client library reads the groups [client] and [corvenda-gen] (and its own
// [client-server] and [client-mariadb]) of the usual option files, or of
// options.defaults_file alone, as mysqldump reads [client] and [mysqldump]:
// the database among the rest, when options.database is empty.  Options
// given here take precedence.  ServerError when no database is chosen
// either way.  ServerSession(options).read_model().
Model read_server(ServerOptions& options);

}  // namespace corvenda
