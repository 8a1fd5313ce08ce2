// Checks that the host model of the server tests (model.json) describes the
// tables that schema.sql created on the server, column by column, as a host
// would: names and comments, the declared type text, the type code, the text
// length, the key flags and the unsigned flag.  So the two files cannot drift
// apart unnoticed.
//
//   corvenda_server_check_model MODEL.json SOCKET
#include <mysql.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

int failures = 0;

void mismatch(const std::string& table, const std::string& column, const char* what, const std::string& model,
              const std::string& server) {
    ++failures;
    std::fprintf(stderr, "model.json, table %s%s%s: %s is \"%s\" in the model, \"%s\" on the server\n",
                 table.c_str(), column.empty() ? "" : ", column ", column.c_str(), what, model.c_str(),
                 server.c_str());
}

// The host's type code of a server column.
int type_code(const std::string& data_type, long precision) {
    static const std::map<std::string, int> codes = {
        {"tinyint", 4},  {"smallint", 9}, {"mediumint", 10}, {"int", 11},       {"bigint", 12},
        {"float", 14},   {"double", 15},  {"char", 6},       {"varchar", 7},    {"enum", 8},
        {"set", 8},      {"date", 20},    {"time", 21},      {"datetime", 22},  {"timestamp", 22},
        {"year", 24},    {"text", 34}};
    if (data_type == "decimal") return precision <= 18 ? 32 : 34;
    auto it = codes.find(data_type);
    return it == codes.end() ? -1 : it->second;
}

// Codes the model may use in place of the mapped one: the other codes of the
// same kind that a host may hand over (8-byte integers, doubles, 30-byte texts).
bool same_kind(int mapped, int model, long text_length) {
    if (mapped == model) return true;
    return (mapped == 12 && model == 13) || (mapped == 15 && model == 18) ||
           (mapped == 7 && model == 23 && text_length == 30);
}

std::string text(const char* value) { return value == nullptr ? "" : value; }

std::string quote_string(MYSQL* db, const std::string& value) {
    std::vector<char> out(value.size() * 2 + 1);
    mysql_real_escape_string(db, out.data(), value.c_str(), value.size());
    return "'" + std::string(out.data()) + "'";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODEL.json SOCKET\n", argv[0]);
        return 2;
    }
    nlohmann::json model;
    try {
        std::ifstream in(argv[1]);
        model = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bad model %s: %s\n", argv[1], e.what());
        return 1;
    }

    MYSQL* db = mysql_init(nullptr);
    if (db == nullptr || mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4") != 0 ||
        mysql_real_connect(db, nullptr, "corvenda", "corvenda-test", "corvenda_test", 0, argv[2], 0) == nullptr) {
        std::fprintf(stderr, "cannot connect through %s: %s\n", argv[2], db ? mysql_error(db) : "no memory");
        return 1;
    }

    for (const auto& table : model.at("tables")) {
        const std::string name = table.at("name").get<std::string>();
        const std::string query =
            "SELECT t.TABLE_COMMENT, c.COLUMN_NAME, c.COLUMN_COMMENT, c.COLUMN_TYPE, c.DATA_TYPE,"
            " IFNULL(c.CHARACTER_OCTET_LENGTH, 0), IFNULL(c.NUMERIC_PRECISION, 0), c.COLUMN_KEY, c.EXTRA"
            " FROM information_schema.TABLES t JOIN information_schema.COLUMNS c USING (TABLE_SCHEMA, TABLE_NAME)"
            " WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = " + quote_string(db, name) +
            " ORDER BY c.ORDINAL_POSITION";
        if (mysql_query(db, query.c_str()) != 0) {
            std::fprintf(stderr, "query failed: %s\n", mysql_error(db));
            return 1;
        }
        MYSQL_RES* res = mysql_store_result(db);
        std::vector<std::vector<std::string>> rows;
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            std::vector<std::string> r;
            for (int i = 0; i < 9; ++i) r.push_back(text(row[i]));
            rows.push_back(r);
        }
        mysql_free_result(res);
        if (rows.empty()) {
            mismatch(name, "", "the table", "present", "missing");
            continue;
        }
        if (table.value("comment", std::string()) != rows[0][0])
            mismatch(name, "", "the comment", table.value("comment", std::string()), rows[0][0]);

        const auto& columns = table.at("columns");
        if (columns.size() != rows.size())
            mismatch(name, "", "the number of columns", std::to_string(columns.size()), std::to_string(rows.size()));
        for (std::size_t i = 0; i < columns.size() && i < rows.size(); ++i) {
            const auto& c = columns[i];
            const auto& r = rows[i];
            const std::string column = c.at("name").get<std::string>();
            if (column != r[1]) {
                mismatch(name, column, "the name", column, r[1]);
                continue;
            }
            const bool key = r[7] == "PRI";
            const bool auto_increment = r[8].find("auto_increment") != std::string::npos;
            const bool is_unsigned = r[3].find(" unsigned") != std::string::npos;
            const long octets = std::stol(r[5]);
            const int mapped = type_code(r[4], std::stol(r[6]));
            const bool text_type = r[4] == "char" || r[4] == "varchar" || r[4] == "enum" || r[4] == "set";
            auto flag = [](bool b) { return std::string(b ? "true" : "false"); };

            if (c.value("comment", std::string()) != r[2])
                mismatch(name, column, "the comment", c.value("comment", std::string()), r[2]);
            if (c.at("type_name").get<std::string>() != r[3])
                mismatch(name, column, "type_name", c.at("type_name").get<std::string>(), r[3]);
            if (!same_kind(mapped, c.at("type").get<int>(), octets))
                mismatch(name, column, "the type code", std::to_string(c.at("type").get<int>()),
                         std::to_string(mapped) + " for " + r[4]);
            if (text_type && c.value("length", 0) != octets)
                mismatch(name, column, "the length", std::to_string(c.value("length", 0)), std::to_string(octets));
            if (c.value("is_key", false) != (key && !auto_increment))
                mismatch(name, column, "is_key", flag(c.value("is_key", false)), flag(key && !auto_increment));
            if (c.value("is_auto_increment", false) != auto_increment)
                mismatch(name, column, "is_auto_increment", flag(c.value("is_auto_increment", false)),
                         flag(auto_increment));
            if (c.value("is_unsigned", false) != is_unsigned)
                mismatch(name, column, "is_unsigned", flag(c.value("is_unsigned", false)), flag(is_unsigned));
        }
    }
    mysql_close(db);
    mysql_library_end();
    if (failures == 0) std::printf("model.json describes the tables of the server\n");
    return failures == 0 ? 0 : 1;
}
