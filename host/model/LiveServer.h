// The live-server source: the tables of one database, read from
// information_schema through MariaDB Connector/C.
#pragma once

#include <stdexcept>
#include <string>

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

// The base tables of options.database, in the order of their names.  The
// client library reads the groups [client] and [corvenda-gen] (and its own
// [client-server] and [client-mariadb]) of the usual option files, or of
// options.defaults_file alone, as mysqldump reads [client] and [mysqldump]:
// the database among the rest, when options.database is empty.  Options
// given here take precedence.  ServerError when no database is chosen
// either way.
Model read_server(ServerOptions& options);

}  // namespace corvenda
