// The live-server source against the private test server: the model read
// from information_schema equals the model the DDL reader makes of the same
// schema, table by table and column by column.
#include <gtest/gtest.h>
#include <mysql.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DdlReader.h"
#include "JsonModel.h"
#include "LiveServer.h"
#include "Model.h"
#include "ModelCompare.h"
#include "TypeMap.h"

namespace {

// Both the client library and the mysqldump command connect through this socket, so they reach the
// same server.
const char* const socket_path = CORVENDA_SERVER_SOCKET;

// Built anew for each call, because read_server empties the password in the options it is given,
// as the wrong-password test checks; a shared set would serve only once.
corvenda::ServerOptions options(const std::string& database) {
    corvenda::ServerOptions o;
    o.socket = socket_path;
    o.user = "corvenda";
    o.has_password = true;
    o.password = "corvenda-test";
    o.database = database;
    return o;
}

corvenda::Model live(const std::string& database) {
    corvenda::ServerOptions o = options(database);
    return corvenda::read_server(o);
}

// Runs a script of statements on the server, in `database` (created afresh).
void load(const std::string& database, const std::string& script) {
    // gtest's fatal assertions need a function that returns void, and they leave only load: a test
    // goes on after a failed load, so its later failures may be mere consequences of the first.
    MYSQL* mysql = mysql_init(nullptr);
    ASSERT_NE(mysql, nullptr);
    // No database is chosen here, since the script below creates it. Without
    // CLIENT_MULTI_STATEMENTS the server would take the whole script for one statement and refuse
    // it.
    ASSERT_NE(mysql_real_connect(mysql, nullptr, "corvenda", "corvenda-test", nullptr, 0, socket_path,
                                 CLIENT_MULTI_STATEMENTS),
              nullptr)
        << mysql_error(mysql);
    // Dropping first makes a second run start from the same state. The explicit default character
    // set keeps columns that name none from depending on the server's configuration.
    const std::string sql = "DROP DATABASE IF EXISTS `" + database + "`; CREATE DATABASE `" + database +
                            "` DEFAULT CHARSET utf8mb4; USE `" + database + "`;\n" + script;
    ASSERT_EQ(mysql_query(mysql, sql.c_str()), 0) << mysql_error(mysql);
    int status = 0;
    // Each result has to be taken before the next can be asked for, or the client library reports
    // commands out of sync. mysql_next_result gives 0 while there are more results, -1 after the
    // last and a positive value when a statement failed, so a loop that ends in anything but -1
    // means that the script stopped midway.
    do {
        if (MYSQL_RES* r = mysql_store_result(mysql)) mysql_free_result(r);
        status = mysql_next_result(mysql);
    } while (status == 0);
    EXPECT_EQ(status, -1) << mysql_error(mysql);
    mysql_close(mysql);
}

TEST(LiveServer, TestSchemaMatchesItsDdlFile) {
    corvenda_test::expect_same_tables(corvenda::read_ddl_file(CORVENDA_SERVER_SCHEMA), live("corvenda_test"));
}

TEST(LiveServer, TestSchemaMatchesItsMysqldumpOutput) {
    const std::string dump = CORVENDA_DUMP_FILE;
    // The option --no-defaults has to come first, and keeps option files on the machine from
    // changing the output. The shell writes the dump to the file that the DDL reader then reads.
    const std::string command = std::string(CORVENDA_MYSQLDUMP) + " --no-defaults --no-data --routines -S " +
                                socket_path + " -u corvenda -pcorvenda-test corvenda_test > " + dump;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const corvenda::Model from_dump = corvenda::read_ddl_file(dump);
    // A dump carries more than table definitions, such as version comments; the reader has to get
    // through it without a warning.
    EXPECT_TRUE(from_dump.warnings.empty());
    corvenda_test::expect_same_tables(from_dump, live("corvenda_test"));
}

TEST(LiveServer, ExampleSchemaMatchesTheDdlAndTheJsonModel) {
    const std::string examples = CORVENDA_EXAMPLES_DIR;
    load("corvenda_host_model", corvenda::read_file(examples + "/shop.sql"));
    const corvenda::Model server = live("corvenda_host_model");
    corvenda_test::expect_same_tables(corvenda::read_ddl_file(examples + "/shop.sql"), server);
    corvenda_test::expect_same_tables(corvenda::read_json_model(examples + "/shop.json"), server);
}

TEST(LiveServer, LeavesOutGeneratedColumnsAndKeepsTypesWithoutCForm) {
    const std::string ddl =
        "CREATE TABLE extras (\n"
        "  id INT UNSIGNED ZEROFILL NOT NULL,\n"
        "  doubled INT AS (id * 2) VIRTUAL,\n"
        "  stored_sum BIGINT GENERATED ALWAYS AS (id + 1) STORED,\n"
        "  picture BLOB,\n"
        "  flags BIT(4),\n"
        "  nick NATIONAL VARCHAR(10) COMMENT 'Kurzname',\n"
        "  tags SET('red','green') CHARACTER SET latin1,\n"
        "  money NUMERIC(19,2),\n"
        "  at TIME(4),\n"
        "  big SERIAL,\n"
        "  PRIMARY KEY (id)\n"
        ") DEFAULT CHARSET=ucs2 COMMENT='Odd types';\n";
    load("corvenda_host_extras", ddl);
    const corvenda::Model server = live("corvenda_host_extras");
    const corvenda::Model from_ddl = corvenda::read_ddl(ddl, "extras.sql");
    corvenda_test::expect_same_tables(from_ddl, server);
    EXPECT_EQ(server.warnings, from_ddl.warnings);
    // Equal lists could both be empty; the count makes sure that the warnings are really given.
    EXPECT_EQ(server.warnings.size(), 2u);
}

// The types beyond the plug-in's codes: the code of the extended form and
// the bytes that a server reports agree with the DDL reader.
TEST(LiveServer, ExtendedTypesMatchTheDdl) {
    const std::string ddl =
        "CREATE TABLE beyond (\n"
        "  id BINARY(16) NOT NULL,\n"
        "  tag VARBINARY(300),\n"
        "  tiny TINYBLOB,\n"
        "  data LONGBLOB,\n"
        "  flags BIT(64),\n"
        "  a4 INET4,\n"
        "  a6 INET6,\n"
        "  u UUID,\n"
        "  bc CHAR(3) CHARACTER SET binary,\n"
        "  bv VARCHAR(6) CHARACTER SET binary,\n"
        "  bt TEXT CHARACTER SET binary,\n"
        "  doc JSON,\n"
        "  body MEDIUMTEXT,\n"
        "  essay VARCHAR(2000),\n"
        "  place POINT,\n"
        "  PRIMARY KEY (id)\n"
        ");\n";
    load("corvenda_host_beyond", ddl);
    const corvenda::Model server = live("corvenda_host_beyond");
    corvenda_test::expect_same_tables(corvenda::read_ddl(ddl, "beyond.sql"), server);
    ASSERT_EQ(server.tables.size(), 1u);
    // Checked on its own because the comparison above would pass if both sources made the same
    // mistake. BINARY(16) counts bytes, hence the length 16.
    EXPECT_EQ(server.tables[0].columns[0].extended_type, tavrin::type_code::fixed_bytes);
    EXPECT_EQ(server.tables[0].columns[0].length, 16);
}

// Which columns may hold NULL and which the server fills in when they are
// left out: what information_schema says agrees with the DDL reader.
TEST(LiveServer, NullabilityAndDefaultsMatchTheDdl) {
    // Some columns look alike and differ: none has a default of NULL, word the four-letter string
    // NULL. id and code are in the primary key, which makes id NOT NULL though its definition does
    // not say so.
    const std::string ddl =
        "CREATE TABLE defaults (\n"
        "  id INT AUTO_INCREMENT,\n"
        "  code CHAR(3) NOT NULL,\n"
        "  plain INT,\n"
        "  none INT NULL DEFAULT NULL,\n"
        "  five INT NOT NULL DEFAULT 5,\n"
        "  quote VARCHAR(10) DEFAULT 'it''s',\n"
        "  word VARCHAR(10) DEFAULT 'NULL',\n"
        "  stamp TIMESTAMP,\n"
        "  fixed_stamp TIMESTAMP NOT NULL,\n"
        "  made DATETIME(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3),\n"
        "  money DECIMAL(8,2) NOT NULL DEFAULT 0.00,\n"
        "  expr INT DEFAULT (1 + 1),\n"
        "  PRIMARY KEY (id, code)\n"
        ");\n";
    load("corvenda_host_defaults", ddl);
    corvenda_test::expect_same_tables(corvenda::read_ddl(ddl, "defaults.sql"), live("corvenda_host_defaults"));
}

TEST(LiveServer, SystemVersionedTableMatchesItsDdl) {
    const std::string ddl =
        "CREATE TABLE sv (\n"
        "  id INT NOT NULL,\n"
        "  x VARCHAR(5),\n"
        "  rs TIMESTAMP(6) GENERATED ALWAYS AS ROW START INVISIBLE,\n"
        "  re TIMESTAMP(6) GENERATED ALWAYS AS ROW END INVISIBLE,\n"
        "  PRIMARY KEY (id, re),\n"
        "  PERIOD FOR SYSTEM_TIME (rs, re)\n"
        ") DEFAULT CHARSET=latin1 WITH SYSTEM VERSIONING;\n";
    load("corvenda_host_versioned", ddl);
    const corvenda::Model server = live("corvenda_host_versioned");
    const corvenda::Model from_ddl = corvenda::read_ddl(ddl, "sv.sql");
    corvenda_test::expect_same_tables(from_ddl, server);
    EXPECT_EQ(server.warnings, from_ddl.warnings);
}

// Every set that --charset takes is one a connection can use, and one
// character of it takes as many bytes as corvenda-gen sizes for; the sets
// it refuses the server refuses too (but binary, which converts nothing);
// the client library connects with the default set unless told otherwise.
TEST(LiveServer, ConnectionCharacterSetsAreTheServers) {
    std::vector<std::string> names;
    // The added separator gives the last name an end like the others. With two names of one letter
    // the loop takes the first at 0 and the second at 3, then finds no further separator and
    // stops.
    const std::string list = corvenda::connection_charset_names() + ", ";
    for (std::size_t at = 0, comma; (comma = list.find(", ", at)) != std::string::npos; at = comma + 2)
        names.push_back(list.substr(at, comma - at));
    EXPECT_GE(names.size(), 30u);
    for (const char* refused : {"ucs2", "utf16", "utf16le", "utf32"}) names.push_back(refused);
    // Empty: the client library's own choice, which is the default.
    names.push_back("");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        MYSQL* mysql = mysql_init(nullptr);
        ASSERT_NE(mysql, nullptr);
        // The option takes effect only when set before the connection is made.
        if (!name.empty()) mysql_options(mysql, MYSQL_SET_CHARSET_NAME, name.c_str());
        const std::string set = name.empty() ? corvenda::default_text_charset : name;
        const bool connected =
            mysql_real_connect(mysql, nullptr, "corvenda", "corvenda-test", nullptr, 0, socket_path, 0) != nullptr;
        // Both directions are checked: a set with a size must connect, one without must be
        // refused.
        EXPECT_EQ(connected, corvenda::connection_char_bytes(set) > 0) << mysql_error(mysql);
        if (connected) {
            // Asking by the session's character_set_results shows which set is really in use, not
            // just which was asked for.
            ASSERT_EQ(mysql_query(mysql, "SELECT MAXLEN, CHARACTER_SET_NAME FROM information_schema.CHARACTER_SETS"
                                         " WHERE CHARACTER_SET_NAME = @@character_set_results"),
                      0)
                << mysql_error(mysql);
            MYSQL_RES* result = mysql_store_result(mysql);
            ASSERT_NE(result, nullptr);
            MYSQL_ROW row = mysql_fetch_row(result);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(std::atoi(row[0]), corvenda::connection_char_bytes(set));
            // utf8 is the server's name for utf8mb3.
            EXPECT_EQ(std::string(row[1]), set == "utf8" ? "utf8mb3" : set);
            mysql_free_result(result);
        }
        // The handle comes from mysql_init and has to be closed after a failed connection too.
        mysql_close(mysql);
    }
}

TEST(LiveServer, WrongPasswordIsRefusedAndTheGivenOneWiped) {
    corvenda::ServerOptions o = options("corvenda_test");
    o.password = "not-the-password";
    try {
        corvenda::read_server(o);
        FAIL() << "connected with a wrong password";
    } catch (const corvenda::ServerError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot connect to the server: Access denied"), std::string::npos)
            << e.what();
        // The message may carry the server's reason but not the password.
        EXPECT_EQ(std::string(e.what()).find("not-the-password"), std::string::npos);
    }
    // Checked after the catch, so the wiping has to happen when connecting fails as well.
    EXPECT_TRUE(o.password.empty());
}

TEST(LiveServer, UnknownDatabaseIsRefused) {
    // The login is valid, so an unknown database has to be an error of its own and not an empty
    // model.
    EXPECT_THROW(live("corvenda_no_such_database"), corvenda::ServerError);
}

}  // namespace
