// The table readers of corvenda-gen: the JSON model, the DDL reader and the
// type mapping they share.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DdlReader.h"
#include "JsonModel.h"
#include "Model.h"
#include "ModelCompare.h"
#include "TypeMap.h"

namespace {

using corvenda::Column;
using corvenda::Model;
using corvenda::ReadError;
using corvenda::Table;

const std::string examples = CORVENDA_EXAMPLES_DIR;

// The one column of "CREATE TABLE t (c <declaration>) <options>".
Column column_of(const std::string& declaration, const std::string& options = "") {
    const Model m = corvenda::read_ddl("CREATE TABLE t (c " + declaration + ") " + options + ";", "t.sql");
    if (m.tables.size() != 1 || m.tables[0].columns.size() != 1) throw std::runtime_error("no single column");
    return m.tables[0].columns[0];
}

TEST(ExampleSchema, JsonModelAndDdlDescribeTheSameTables) {
    const Model json = corvenda::read_json_model(examples + "/shop.json");
    const Model ddl = corvenda::read_ddl_file(examples + "/shop.sql");
    EXPECT_EQ(json.language, "English");
    EXPECT_TRUE(ddl.warnings.empty());
    corvenda_test::expect_same_tables(json, ddl);
    EXPECT_EQ(ddl.tables.size(), 5u);
}

TEST(ExampleSchema, PrintedModelReadsBackUnchanged) {
    Model ddl = corvenda::read_ddl_file(examples + "/shop.sql");
    ddl.language = "Chinese";
    ddl.tables[0].folder = "db1";
    const Model back = corvenda::parse_json_model(corvenda::to_json(ddl), "printed.json");
    EXPECT_EQ(back.language, "Chinese");
    corvenda_test::expect_same_tables(ddl, back);
}

struct TypeCase {
    const char* declaration;
    const char* options;
    const char* type_name;
    int code;
    int length;
    bool is_unsigned;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.declaration << " " << c.options; }

// "CHAR(10) CHARACTER SET latin1" -> CHAR_10_CHARACTER_SET_latin1_
std::string type_case_name(const testing::TestParamInfo<TypeCase>& info) {
    std::string name = std::to_string(info.index) + "_" + info.param.declaration + "_" + info.param.options;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class TypeMapping : public testing::TestWithParam<TypeCase> {};

TEST_P(TypeMapping, GivesCodeTypeNameAndByteLength) {
    const TypeCase& c = GetParam();
    const Column column = column_of(c.declaration, c.options);
    EXPECT_EQ(column.type_name, c.type_name);
    EXPECT_EQ(column.type, c.code);
    EXPECT_EQ(column.length, c.length);
    EXPECT_EQ(column.is_unsigned, c.is_unsigned);
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, TypeMapping,
    testing::Values(
        TypeCase{"TINYINT", "", "tinyint(4)", 4, 0, false},
        TypeCase{"tinyint unsigned", "", "tinyint(3) unsigned", 4, 0, true},
        TypeCase{"BOOL", "", "tinyint(1)", 4, 0, false},
        TypeCase{"BOOLEAN", "", "tinyint(1)", 4, 0, false},
        TypeCase{"SMALLINT", "", "smallint(6)", 9, 0, false},
        TypeCase{"MEDIUMINT UNSIGNED", "", "mediumint(8) unsigned", 10, 0, true},
        TypeCase{"INT", "", "int(11)", 11, 0, false},
        TypeCase{"INTEGER(5) ZEROFILL", "", "int(5) unsigned zerofill", 11, 0, true},
        TypeCase{"BIGINT", "", "bigint(20)", 12, 0, false},
        TypeCase{"SERIAL", "", "bigint(20) unsigned", 12, 0, true},
        TypeCase{"FLOAT", "", "float", 14, 0, false},
        TypeCase{"FLOAT(7,2)", "", "float(7,2)", 14, 0, false},
        TypeCase{"FLOAT(30)", "", "double", 15, 0, false},
        TypeCase{"DOUBLE", "", "double", 15, 0, false},
        TypeCase{"DOUBLE PRECISION(10,3)", "", "double(10,3)", 15, 0, false},
        TypeCase{"REAL", "", "double", 15, 0, false},
        TypeCase{"DECIMAL", "", "decimal(10,0)", 32, 0, false},
        TypeCase{"DECIMAL(18,4)", "", "decimal(18,4)", 32, 0, false},
        TypeCase{"NUMERIC(19)", "", "decimal(19,0)", 34, 0, false},
        TypeCase{"FIXED(30,10) UNSIGNED", "", "decimal(30,10) unsigned", 34, 0, true},
        TypeCase{"CHAR", "", "char(1)", 6, 4, false},
        TypeCase{"CHAR(10)", "", "char(10)", 6, 40, false},
        // Sized for the utf8mb4 connection, whatever the column's own set.
        TypeCase{"CHAR(10) CHARACTER SET latin1", "", "char(10)", 6, 40, false},
        TypeCase{"CHAR(10)", "DEFAULT CHARSET=latin1", "char(10)", 6, 40, false},
        TypeCase{"CHAR(10) COLLATE utf8mb3_bin", "DEFAULT CHARSET=latin1", "char(10)", 6, 40, false},
        TypeCase{"CHAR(10)", "COLLATE=ucs2_general_ci", "char(10)", 6, 40, false},
        TypeCase{"NATIONAL CHAR(5)", "", "char(5)", 6, 20, false},
        TypeCase{"VARCHAR(32) CHARSET utf8", "", "varchar(32)", 7, 128, false},
        TypeCase{"VARCHAR(32) BINARY", "CHARSET=gbk", "varchar(32)", 7, 128, false},
        TypeCase{"ENUM('small','medium','large')", "", "enum('small','medium','large')", 8, 24, false},
        TypeCase{"ENUM('it''s','a\\\\b','x  ')", "CHARSET=latin1", "enum('it''s','a\\\\b','x')", 8, 16, false},
        TypeCase{"SET('r','w','x')", "CHARSET=latin1", "set('r','w','x')", 8, 20, false},
        TypeCase{"DATE", "", "date", 20, 0, false},
        TypeCase{"TIME", "", "time", 21, 0, false},
        TypeCase{"TIME(0)", "", "time", 21, 0, false},
        TypeCase{"TIME(3)", "", "time(3)", 23, 0, false},
        TypeCase{"DATETIME", "", "datetime", 22, 0, false},
        TypeCase{"DATETIME(6)", "", "datetime(6)", 23, 0, false},
        TypeCase{"TIMESTAMP NULL DEFAULT NULL", "", "timestamp", 22, 0, false},
        TypeCase{"TIMESTAMP(2)", "", "timestamp(2)", 23, 0, false},
        TypeCase{"YEAR", "", "year(4)", 24, 0, false},
        TypeCase{"TINYTEXT", "", "tinytext", 34, 0, false},
        TypeCase{"TEXT", "", "text", 34, 0, false},
        TypeCase{"TEXT(100)", "", "text", 34, 0, false},
        TypeCase{"TEXT(60)", "", "tinytext", 34, 0, false},
        TypeCase{"MEDIUMTEXT", "", "mediumtext", 34, 0, false},
        TypeCase{"LONGTEXT", "", "longtext", 34, 0, false},
        TypeCase{"JSON", "", "longtext", 34, 0, false},
        // The extended form's bytes carry their length in bytes.
        TypeCase{"BINARY(4)", "", "binary(4)", 0, 4, false},
        TypeCase{"VARBINARY(10)", "", "varbinary(10)", 0, 10, false},
        TypeCase{"VARCHAR(10) CHARACTER SET binary", "", "varbinary(10)", 0, 10, false},
        TypeCase{"BLOB", "", "blob", 0, 0, false},
        TypeCase{"LONGBLOB", "", "longblob", 0, 0, false},
        TypeCase{"BIT(3)", "", "bit(3)", 0, 0, false},
        TypeCase{"GEOMETRY", "", "geometry", 0, 0, false},
        TypeCase{"POINT NOT NULL", "", "point", 0, 0, false},
        TypeCase{"INET6", "", "inet6", 0, 39, false}),
    type_case_name);

// Beyond the plug-in's codes, which give BINARY, BLOB, BIT and a text of
// CHARACTER SET binary the one code 0, the type map tells what the values
// are; YEAR, which has a code, is told from the numbers too.
TEST(TypeMap, TellsWhatTheValuesAreBeyondThePluginsCodes) {
    using corvenda::ValueKind;
    struct Case {
        const char* type;
        const char* charset;
        int code;
        ValueKind kind;
    };
    const Case cases[] = {
        {"binary(4)", "utf8mb4", 0, ValueKind::bytes},     {"varbinary(8)", "latin1", 0, ValueKind::bytes},
        {"longblob", "utf8mb4", 0, ValueKind::bytes},      {"blob(300)", "utf8mb4", 0, ValueKind::bytes},
        {"char(3)", "binary", 0, ValueKind::bytes},        {"varchar(10)", "binary", 0, ValueKind::bytes},
        {"text", "binary", 0, ValueKind::bytes},           {"json", "binary", 0, ValueKind::bytes},
        {"bit(3)", "utf8mb4", 0, ValueKind::bits},         {"year", "utf8mb4", 24, ValueKind::year},
        {"varchar(10)", "latin1", 7, ValueKind::text},     {"text", "utf8mb4", 34, ValueKind::text},
        {"enum('a')", "binary", 8, ValueKind::text},       {"bigint unsigned", "utf8mb4", 12, ValueKind::number},
        {"decimal(30,2)", "utf8mb4", 34, ValueKind::number}, {"time(3)", "utf8mb4", 23, ValueKind::temporal},
        {"geometry", "utf8mb4", 0, ValueKind::other},      {"uuid", "utf8mb4", 0, ValueKind::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " in " + c.charset);
        const corvenda::MappedType m = corvenda::map_type(corvenda::parse_column_type(c.type), c.charset);
        EXPECT_EQ(m.code, c.code);
        EXPECT_EQ(m.kind, c.kind);
    }
}

// Both readers size a declared text by one rule, which refuses a text whose
// bytes an int cannot count instead of cutting it to a smaller buffer.
TEST(TypeMap, TextCapacityIsRefusedBeyondAnInt) {
    EXPECT_EQ(corvenda::text_capacity(100, 4), 400);
    EXPECT_EQ(corvenda::text_capacity(0, 4), 0);
    EXPECT_EQ(corvenda::text_capacity(INT_MAX / 4, 4), INT_MAX / 4 * 4);
    EXPECT_EQ(corvenda::text_capacity(INT_MAX, 1), INT_MAX);
    for (const auto& refused : {std::make_pair(INT_MAX / 4 + 1LL, 4), std::make_pair(INT_MAX + 1LL, 1),
                                std::make_pair(4294967295LL, 3), std::make_pair(-1LL, 1)}) {
        SCOPED_TRACE(std::to_string(refused.first) + " x " + std::to_string(refused.second));
        try {
            corvenda::text_capacity(refused.first, refused.second);
            ADD_FAILURE() << "not refused";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "the column is too long");
        }
    }
}

// A text takes its length in characters times the longest character of the
// connection's set, in which the server hands every text over.
TEST(DdlReader, SizesTextsForTheConnectionCharacterSet) {
    const std::string ddl =
        "CREATE TABLE t (l VARCHAR(10) CHARACTER SET latin1, g VARCHAR(10) CHARACTER SET gbk,\n"
        "  u CHAR(10) CHARACTER SET utf8mb4, e ENUM('\xc3\xa9t\xc3\xa9','x') CHARACTER SET latin1,\n"
        "  s SET('a','bc','d'), t TEXT) DEFAULT CHARSET=latin1;";
    // connection set: l, g, u, e, s; t is no declared text
    const std::vector<std::pair<const char*, std::vector<int>>> cases = {
        {"utf8mb4", {40, 40, 40, 12, 24}}, {"latin1", {10, 10, 10, 3, 6}},  {"gbk", {20, 20, 20, 6, 12}},
        {"utf8mb3", {30, 30, 30, 9, 18}},  {"utf8", {30, 30, 30, 9, 18}},    {"ujis", {30, 30, 30, 9, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const Model m = corvenda::read_ddl(ddl, "t.sql", c.first);
        const std::vector<Column>& columns = m.tables.at(0).columns;
        ASSERT_EQ(columns.size(), 6u);
        for (std::size_t i = 0; i < c.second.size(); ++i) EXPECT_EQ(columns[i].length, c.second[i]) << columns[i].name;
        EXPECT_EQ(columns[5].length, 0);
    }
    // No connection can take these sets: binary converts nothing, the others
    // the server refuses for a client.
    for (const char* refused : {"binary", "ucs2", "utf16", "utf16le", "utf32", "klingon", "", "LATIN1"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(corvenda::connection_char_bytes(refused), 0);
        EXPECT_THROW(corvenda::read_ddl(ddl, "t.sql", refused), std::invalid_argument);
    }
    const std::string names = corvenda::connection_charset_names();
    EXPECT_EQ(names.find("binary"), std::string::npos);
    EXPECT_NE(names.find("armscii8, ascii, big5, cp1250"), std::string::npos) << names;
    EXPECT_NE(names.find("utf8, utf8mb3, utf8mb4"), std::string::npos) << names;
}

// NULL is allowed unless NOT NULL, a key or auto-increment says otherwise;
// a default is any DEFAULT but DEFAULT NULL.
TEST(DdlReader, NullabilityAndDefaults) {
    const Model m = corvenda::read_ddl(
        "CREATE TABLE t (id INT AUTO_INCREMENT, code CHAR(3), a INT, b INT NULL DEFAULT NULL,\n"
        "  c INT NOT NULL DEFAULT 5, d VARCHAR(4) DEFAULT 'NULL', e DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
        "  f INT NOT NULL, g TIMESTAMP NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP, h INT DEFAULT (1 + 1),\n"
        "  s SERIAL, PRIMARY KEY (id, code));",
        "t.sql");
    ASSERT_EQ(m.tables.size(), 1u);
    // name, nullable, has a default
    const std::vector<std::tuple<const char*, bool, bool>> expected = {
        {"id", false, false}, {"code", false, false}, {"a", true, false}, {"b", true, false},
        {"c", false, true},   {"d", true, true},      {"e", true, true},  {"f", false, false},
        {"g", true, false},   {"h", true, true},      {"s", false, false}};
    const auto& columns = m.tables[0].columns;
    ASSERT_EQ(columns.size(), expected.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].name);
        EXPECT_EQ(columns[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(columns[i].is_nullable, std::get<1>(expected[i]));
        EXPECT_EQ(columns[i].has_default, std::get<2>(expected[i]));
    }
}

TEST(DdlReader, ReadsWhatMysqldumpAndPeopleWrite) {
    const std::string text = R"sql(
/*M!999999\- enable the sandbox mode */
-- MariaDB dump 10.19
/*!40101 SET NAMES utf8mb4 */;
# a hash comment
DROP TABLE IF EXISTS `order line`;
/*!40101 SET @saved_cs_client     = @@character_set_client */;
CREATE TABLE `order line` (
  `id` int(10) unsigned NOT NULL AUTO_INCREMENT COMMENT 'Line ''number''',
  plain_name varchar(20) CHARACTER SET latin1 COLLATE latin1_swedish_ci DEFAULT 'a\'b' COMMENT "say \"hi\"\n",
  `amount` decimal(8,2) GENERATED ALWAYS AS (`id` * 2) VIRTUAL,
  `made` timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  `flag` tinyint(1) DEFAULT b'0' CHECK (`flag` in (0,1)),
  `price` double /*!80023 INVISIBLE */ DEFAULT -1.5e3 COMMENT 'Price',
  `js` longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL CHECK (json_valid(`js`)),
  PRIMARY KEY (`id`) USING BTREE,
  UNIQUE KEY `u` (`plain_name`(10)),
  KEY `k` (`made`,`flag`),
  FULLTEXT KEY `f` (`plain_name`),
  CONSTRAINT `fk` FOREIGN KEY (`id`) REFERENCES `other` (`id`) ON DELETE CASCADE ON UPDATE NO ACTION,
  CONSTRAINT `c` CHECK (`price` > 0)
) ENGINE=InnoDB AUTO_INCREMENT=7 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci COMMENT='Lines, one per product'
  PARTITION BY HASH (`id`) PARTITIONS 4;
/*!40101 SET character_set_client = @saved_cs_client */;
CREATE TABLE IF NOT EXISTS shop.plain (a INT PRIMARY KEY, b SERIAL, c VARCHAR(3)) COMMENT 'x' 'y';
DELIMITER ;;
/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER tr BEFORE INSERT ON plain FOR EACH ROW BEGIN SET NEW.a = 1; SET NEW.c = 'x'; END */;;
DELIMITER ;
CREATE TABLE gone (a INT);
DROP TABLE gone;
CREATE VIEW v AS SELECT a FROM plain;
)sql";
    const Model m = corvenda::read_ddl(text, "dump.sql");
    ASSERT_EQ(m.tables.size(), 2u);

    const Table& t = m.tables[0];
    EXPECT_EQ(t.name, "order line");
    EXPECT_EQ(t.comment, "Lines, one per product");
    ASSERT_EQ(t.columns.size(), 7u);
    EXPECT_EQ(t.columns[0].name, "id");
    EXPECT_EQ(t.columns[0].comment, "Line 'number'");
    EXPECT_TRUE(t.columns[0].is_key);
    EXPECT_TRUE(t.columns[0].is_auto_increment);
    EXPECT_TRUE(t.columns[0].is_unsigned);
    EXPECT_EQ(t.columns[1].name, "plain_name");
    EXPECT_EQ(t.columns[1].comment, "say \"hi\"\n");
    EXPECT_EQ(t.columns[1].length, 80);
    EXPECT_FALSE(t.columns[1].is_key);
    EXPECT_EQ(t.columns[2].name, "amount");
    EXPECT_TRUE(t.columns[2].is_generated);
    EXPECT_EQ(t.columns[3].name, "made");
    EXPECT_EQ(t.columns[5].type_name, "double");
    EXPECT_EQ(t.columns[5].comment, "Price");
    EXPECT_EQ(t.columns[6].type, 34);
    EXPECT_TRUE(m.warnings.empty());

    const Table& p = m.tables[1];
    EXPECT_EQ(p.name, "plain");
    EXPECT_EQ(p.comment, "xy");
    ASSERT_EQ(p.columns.size(), 3u);
    EXPECT_TRUE(p.columns[0].is_key);
    EXPECT_FALSE(p.columns[1].is_key);
    EXPECT_TRUE(p.columns[1].is_auto_increment);
    EXPECT_EQ(p.columns[2].length, 12);
}

TEST(DdlReader, ReadsWhatMysql8DumpWrites) {
    const std::string text = R"sql(
/*!50503 SET character_set_client = utf8mb4 */;
CREATE TABLE `t` (
  `id` int NOT NULL AUTO_INCREMENT,
  `j` json DEFAULT NULL,
  `p` point NOT NULL /*!80003 SRID 4326 */,
  `d` datetime DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `g` int GENERATED ALWAYS AS ((`id` * 2)) STORED,
  `inv` int DEFAULT NULL /*!80023 INVISIBLE */,
  `u` varchar(36) DEFAULT (uuid()),
  `e` enum('a','bc') COLLATE utf8mb4_0900_ai_ci DEFAULT NULL,
  PRIMARY KEY (`id`),
  SPATIAL KEY `p` (`p`),
  KEY `f` ((`id` + 1)),
  CONSTRAINT `c1` CHECK ((`id` > 0))
) ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_0900_ai_ci;
)sql";
    const Model m = corvenda::read_ddl(text, "mysql8.sql");
    const std::vector<Column>& c = m.tables[0].columns;
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0].type_name, "int(11)");
    EXPECT_TRUE(c[0].is_key && c[0].is_auto_increment);
    EXPECT_EQ(c[1].type, 34);
    EXPECT_EQ(c[2].type, 0);
    EXPECT_EQ(c[3].type, 22);
    EXPECT_TRUE(c[4].is_generated && !c[4].is_key);
    EXPECT_EQ(c[5].name, "inv");
    EXPECT_EQ(c[6].length, 144);
    EXPECT_EQ(c[7].length, 8);
    EXPECT_TRUE(m.warnings.empty());
}

TEST(DdlReader, GeneratedColumnsAreMarkedGenerated) {
    const Model m = corvenda::read_ddl(
        "create table t (a int, b int as (a + 1) stored, c int generated always as (a*2) persistent, "
        "primary key (b), key (c));",
        "t.sql");
    const std::vector<Column>& c = m.tables[0].columns;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_FALSE(c[0].is_generated);
    EXPECT_TRUE(c[1].is_generated && c[1].is_key);
    EXPECT_TRUE(c[2].is_generated && !c[2].is_key);
    EXPECT_EQ(corvenda_test::describe_keys(m.tables[0]), "UNIQUE PRIMARY (b)\nKEY c (c)\n");
    EXPECT_TRUE(m.warnings.empty());
}

TEST(DdlReader, SystemVersionedTableKeepsThePeriodEndOfItsKey) {
    const Model m = corvenda::read_ddl(
        "CREATE TABLE `sv` (\n"
        "  `id` int(11) NOT NULL,\n"
        "  `rs` timestamp(6) GENERATED ALWAYS AS ROW START INVISIBLE,\n"
        "  `re` timestamp(6) GENERATED ALWAYS AS ROW END INVISIBLE,\n"
        "  PRIMARY KEY (`id`,`re`),\n"
        "  PERIOD FOR SYSTEM_TIME (`rs`, `re`)\n"
        ") ENGINE=InnoDB DEFAULT CHARSET=latin1 WITH SYSTEM VERSIONING;",
        "sv.sql");
    const std::vector<Column>& c = m.tables[0].columns;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_TRUE(c[1].is_generated && !c[1].is_key);
    EXPECT_EQ(c[2].name, "re");
    EXPECT_TRUE(c[2].is_key);
    EXPECT_TRUE(c[2].is_generated);
    EXPECT_EQ(c[2].type, 23);
    EXPECT_TRUE(m.warnings.empty());
}

TEST(DdlReader, PrimaryKeyNamesColumnsInAnyCaseAndOrder) {
    const Model m = corvenda::read_ddl("CREATE TABLE t (q INT, `Warehouse` INT, item INT, PRIMARY KEY (warehouse, ITEM DESC));",
                                       "t.sql");
    const std::vector<Column>& c = m.tables[0].columns;
    EXPECT_FALSE(c[0].is_key);
    EXPECT_TRUE(c[1].is_key);
    EXPECT_TRUE(c[2].is_key);
}

// Every key, index and foreign key named as MariaDB names it (the server
// test holds the same file to the live server and its dump): unnamed keys
// after their first column (a_2 when a is taken, also by a FULLTEXT key;
// never "primary"), CONSTRAINT c UNIQUE as c, a foreign key's own key left
// out where another key begins with its columns, also one added later, the
// foreign keys as <table>_ibfk_<n> in order.  FULLTEXT keys are not kept,
// nor an engine's foreign keys that it passes over.
TEST(DdlReader, KeysIndexesAndForeignKeysAreThoseTheServerMakes) {
    const Model m = corvenda::read_ddl_file(CORVENDA_KEYS_SCHEMA);
    ASSERT_EQ(m.tables.size(), 4u);
    EXPECT_EQ(corvenda_test::describe_keys(m.tables[0]),
              "UNIQUE PRIMARY (id)\n"
              "KEY about_2 (about)\n"
              "KEY doubled (doubled)\n"
              "UNIQUE email (email)\n"
              "KEY family (family, given)\n"
              "KEY family_2 (family)\n"
              "KEY primary_2 (primary)\n"
              "KEY sponsor (sponsor)\n"
              "UNIQUE uq_card (card)\n"
              "FOREIGN KEY members_ibfk_1 (sponsor) REFERENCES members (id)\n");
    EXPECT_EQ(corvenda_test::describe_keys(m.tables[1]),
              "UNIQUE PRIMARY (isbn)\n"
              "UNIQUE copy_id (copy_id)\n"
              "UNIQUE shelf_place (shelf)\n"
              "UNIQUE uq_title (title, edition)\n");
    EXPECT_EQ(corvenda_test::describe_keys(m.tables[2]),
              "UNIQUE PRIMARY (member_id, day, seq)\n"
              "KEY clerk (clerk, day)\n"
              "KEY ix_isbn_day (isbn, day)\n"
              "KEY seq (seq)\n"
              "UNIQUE uq_loan_book (isbn, member_id, day)\n"
              "FOREIGN KEY fk_clerk (clerk) REFERENCES members (id)\n"
              "FOREIGN KEY fk_loans_book (isbn) REFERENCES books (isbn)\n"
              "FOREIGN KEY loans_ibfk_1 (member_id) REFERENCES members (id)\n"
              "FOREIGN KEY loans_ibfk_2 (clerk) REFERENCES members (id)\n");
    EXPECT_EQ(corvenda_test::describe_keys(m.tables[3]),
              "UNIQUE PRIMARY (id)\n"
              "KEY member (member)\n"
              "UNIQUE ticket (ticket)\n");
    // The primary key that ALTER TABLE adds: key columns, NOT NULL.
    const std::vector<Column>& loans = m.tables[2].columns;
    EXPECT_TRUE(loans[0].is_key && loans[1].is_key && !loans[2].is_key && loans[3].is_key);
    EXPECT_TRUE(m.warnings.empty());
}

// Of ALTER TABLE only ADD of keys is read; whatever else it does is passed
// over with a warning, but DISABLE and ENABLE KEYS, which change nothing.
// A nullable column that becomes a key column is NOT NULL.
TEST(DdlReader, AlterTableAddsKeysAndWarnsOfTheRest) {
    const Model m = corvenda::read_ddl(
        "CREATE TABLE t (a INT, b INT);\n"
        "/*!40000 ALTER TABLE t DISABLE KEYS */;\n"
        "ALTER TABLE t ADD COLUMN c INT, ADD PRIMARY KEY (a), MODIFY b BIGINT, ADD UNIQUE KEY IF NOT EXISTS u (b);\n"
        "ALTER TABLE other ADD KEY (x);\n"
        "CREATE INDEX i ON t (b);\n",
        "t.sql");
    ASSERT_EQ(m.tables.size(), 1u);
    EXPECT_EQ(corvenda_test::describe_keys(m.tables[0]), "UNIQUE PRIMARY (a)\nKEY i (b)\nUNIQUE u (b)\n");
    EXPECT_TRUE(m.tables[0].columns[0].is_key);
    EXPECT_FALSE(m.tables[0].columns[0].is_nullable);
    EXPECT_EQ(m.warnings,
              (std::vector<std::string>{
                  "t: ALTER TABLE ADD on line 3 is passed over; of ALTER TABLE only ADD of keys, indexes and foreign "
                  "keys is read",
                  "t: ALTER TABLE MODIFY on line 3 is passed over; of ALTER TABLE only ADD of keys, indexes and "
                  "foreign keys is read"}));
}

struct ErrorCase {
    const char* text;
    int line;
    int column;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.text; }

class DdlErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(DdlErrors, NameLineColumnAndWhatWasExpected) {
    const ErrorCase& c = GetParam();
    try {
        corvenda::read_ddl(c.text, "bad.sql");
        FAIL() << "no error for: " << c.text;
    } catch (const ReadError& e) {
        EXPECT_EQ(e.file(), "bad.sql");
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_EQ(e.column(), c.column) << e.what();
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(std::string(e.what()),
                  "bad.sql:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DdlErrors,
    testing::Values(
        ErrorCase{"CREATE TABLE t (\n  a INT,\n  b FROB(3)\n);", 3, 5, "unknown column type FROB"},
        ErrorCase{"CREATE TABLE t (a INT", 1, 22, "expected a column attribute, found the end of the file"},
        ErrorCase{"CREATE TABLE t (a INT;\nSELECT 1;", 1, 22,
                  "expected a column attribute, found the end of the statement"},
        ErrorCase{"CREATE TABLE t (a INT COMMENT 'x)", 1, 31, "unterminated string"},
        ErrorCase{"CREATE TABLE `t (a INT)", 1, 14, "unterminated quoted name"},
        // A text that cannot be cut is the fault told, wherever it stands.
        ErrorCase{"CREATE TABLE t (b FROB);\nCREATE TABLE u (a INT COMMENT 'x);", 2, 31, "unterminated string"},
        ErrorCase{"/* never closed\nCREATE TABLE t (a INT);", 1, 1, "unterminated comment"},
        ErrorCase{"SET x = 1;\n/*!40101 CREATE TABLE t (a INT);", 2, 1, "unterminated comment"},
        ErrorCase{"CREATE TABLE t (a INT NOT 5)", 1, 27, "expected NULL, found '5'"},
        ErrorCase{"CREATE TABLE t (a INT, b INT) ; CREATE TABLE t (c INT);", 1, 46, "table t is defined twice"},
        ErrorCase{"CREATE TABLE t (a INT, A INT)", 1, 24, "column A is defined twice"},
        ErrorCase{"CREATE TABLE t (a INT PRIMARY KEY, b INT, PRIMARY KEY (b))", 1, 43, "table t has two primary keys"},
        ErrorCase{"CREATE TABLE t (a INT, PRIMARY KEY (z))", 1, 37,
                  "PRIMARY KEY names column z, which the table does not have"},
        ErrorCase{"CREATE TABLE t (a INT, KEY k (a, Z))", 1, 34, "KEY names column Z, which the table does not have"},
        ErrorCase{"CREATE TABLE t (a INT UNIQUE, b INT REFERENCES u (x), FOREIGN KEY (a, b) REFERENCES u (x))", 1, 55,
                  "FOREIGN KEY has 2 columns but refers to 1"},
        ErrorCase{"CREATE TABLE t (a INT, b INT, KEY k (a), UNIQUE k (b))", 1, 42, "table t has two keys named k"},
        ErrorCase{"CREATE TABLE t (a INT, b INT, PRIMARY KEY (a, b, A))", 1, 50, "PRIMARY KEY names column a twice"},
        ErrorCase{"CREATE TABLE t (a INT PRIMARY KEY, b INT);\nALTER TABLE t ADD PRIMARY KEY (b);", 2, 19,
                  "table t has two primary keys"},
        ErrorCase{"CREATE TABLE t (a INT);\nCREATE INDEX i ON t (b);", 2, 22,
                  "KEY names column b, which the table does not have"},
        ErrorCase{"CREATE TABLE t (a VARCHAR)", 1, 19, "VARCHAR needs a length"},
        ErrorCase{"CREATE TABLE t (a CHAR(300))", 1, 19, "CHAR argument 300 is out of range (0 to 255)"},
        ErrorCase{"CREATE TABLE t (a DECIMAL(70,2))", 1, 19, "DECIMAL argument 70 is out of range (1 to 65)"},
        ErrorCase{"CREATE TABLE t (a DATE UNSIGNED)", 1, 19, "UNSIGNED and ZEROFILL apply to numbers only"},
        ErrorCase{"CREATE TABLE t (a ENUM(1,2))", 1, 24, "expected a quoted value, found '1'"},
        ErrorCase{"CREATE TABLE t (a INT(99999999999999))", 1, 23, "number 99999999999999 is too large"},
        ErrorCase{"CREATE TABLE t (a CHAR(2) CHARACTER SET klingon)", 1, 41, "unknown character set klingon"},
        ErrorCase{"CREATE TABLE t (a INT) DEFAULT CHARSET=klingon", 1, 40, "unknown character set klingon"},
        ErrorCase{"CREATE TABLE t LIKE u;", 1, 16, "CREATE TABLE ... LIKE is not understood; give the columns"},
        ErrorCase{"CREATE TABLE t AS SELECT 1;", 1, 16, "CREATE TABLE ... SELECT is not understood; give the columns"},
        ErrorCase{"CREATE TABLE t (a INT CHECK (a > 0)", 1, 36,
                  "expected a column attribute, found the end of the file"},
        ErrorCase{"CREATE TABLE t (a INT DEFAULT (1 + (2)", 1, 39,
                  "expected ')' to close the '(' of line 1, found the end of the file"},
        ErrorCase{"DELIMITER\nCREATE TABLE t (a INT);", 1, 1, "DELIMITER needs a delimiter"}));

// A byte order mark before the text is no part of it, nor of the columns
// counted in messages.
TEST(DdlReader, PassesOverAByteOrderMark) {
    const Model m = corvenda::read_ddl("\xEF\xBB\xBF" "CREATE TABLE t (a INT);", "bom.sql");
    ASSERT_EQ(m.tables.size(), 1u);
    EXPECT_EQ(m.tables[0].name, "t");
    try {
        corvenda::read_ddl("\xEF\xBB\xBF" "CREATE TABLE t (a FROB);", "bom.sql");
        FAIL() << "FROB read";
    } catch (const ReadError& e) {
        EXPECT_EQ(std::string(e.what()), "bom.sql:1:19: unknown column type FROB");
    }
}

// What no server takes is refused as soon as the reader comes to it, so that
// an input that cannot be a model takes no memory of one: a table of more
// than 4096 columns, an ENUM of more than 65535 values, a SET of more than
// 64, a key of more than 32 columns, more than 64 keys in a table.
TEST(DdlReader, RefusesWhatNoServerTakes) {
    // "<start><item>0, <item>1, ... <item>n-1<end>"
    const auto list = [](const char* start, int n, const char* item, const char* after, const char* end) {
        std::string text = start;
        for (int i = 0; i < n; ++i) text += (i == 0 ? "" : ", ") + (item + std::to_string(i)) + after;
        return text + end;
    };
    EXPECT_EQ(corvenda::read_ddl(list("CREATE TABLE t (", 4096, "c", " INT", ");"), "t.sql").tables[0].columns.size(),
              4096u);
    EXPECT_EQ(corvenda::read_ddl(list("CREATE TABLE t (a SET(", 64, "'v", "'", "));"), "t.sql").tables.size(), 1u);
    // text | message | where it points: the first item too many
    const struct {
        std::string text;
        const char* message;
        const char* at;
    } cases[] = {
        {list("CREATE TABLE t (", 4097, "c", " INT", ");"), "table t has more than 4096 columns, the most a server takes",
         "c4096 INT"},
        {list("CREATE TABLE t (a ENUM(", 65536, "'v", "'", "));"), "ENUM takes at most 65535 values", "'v65535'"},
        {list("CREATE TABLE t (a SET(", 65, "'v", "'", "));"), "SET takes at most 64 values", "'v64'"},
        {list("CREATE TABLE t (a INT, PRIMARY KEY (", 4097, "a", "", "));"),
         "a key names more than 32 columns, the most a server takes", "a32, "},
        {list("CREATE TABLE t (a INT, ", 65, "KEY k", " (a)", ");"), "table t has more keys than the 64 a server takes",
         "KEY k64 (a)"},
        {list("CREATE TABLE t (a INT, b INT, ", 129, "FOREIGN KEY f", " (a) REFERENCES u (x)", ");"),
         "table t has more keys than the 64 a server takes", "FOREIGN KEY f128 "},
    };
    for (const auto& c : cases) {
        try {
            corvenda::read_ddl(c.text, "t.sql");
            ADD_FAILURE() << "no error for " << c.text.substr(0, 40);
        } catch (const ReadError& e) {
            EXPECT_EQ(e.message(), c.message) << e.what();
            EXPECT_EQ(c.text.compare(static_cast<std::size_t>(e.column() - 1), std::strlen(c.at), c.at), 0) << e.what();
        }
    }
}

struct JsonErrorCase {
    const char* text;
    const char* what;
};

void PrintTo(const JsonErrorCase& c, std::ostream* os) { *os << c.text; }

class JsonErrors : public testing::TestWithParam<JsonErrorCase> {};

TEST_P(JsonErrors, NameTheFileTheTableAndTheKey) {
    const JsonErrorCase& c = GetParam();
    try {
        corvenda::parse_json_model(c.text, "m.json");
        FAIL() << "no error for: " << c.text;
    } catch (const ReadError& e) {
        EXPECT_EQ(std::string(e.what()), c.what);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonErrors,
    testing::Values(
        JsonErrorCase{"{\"tables\": [\n  {\"name\": \"t\", \"columns\": [",
                      "m.json:2:29: syntax error while parsing value - unexpected end of input; expected '[', '{', "
                      "or a literal"},
        JsonErrorCase{"", "m.json:1:1: syntax error while parsing value - unexpected end of input; expected '[', '{', "
                          "or a literal"},
        JsonErrorCase{"[1]", "m.json: the model must be a JSON object"},
        JsonErrorCase{"{\"tabels\": []}", "m.json: unknown key \"tabels\""},
        JsonErrorCase{"{\"language\": \"French\"}", "m.json: key \"language\" must be \"English\" or \"Chinese\""},
        JsonErrorCase{"{\"tables\": {}}", "m.json: key \"tables\" must be an array"},
        JsonErrorCase{"{\"tables\": [{\"comment\": \"x\"}]}", "m.json: table 1: key \"name\" is missing"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"\"}]}", "m.json: table 1: key \"name\" must not be empty"},
        JsonErrorCase{"{\"tables\": [{\"name\": 5}]}", "m.json: table 1: key \"name\" must be a string"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"colour\": 1}]}", "m.json: table \"t\": unknown key \"colour\""},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"folder\": null}]}",
                      "m.json: table \"t\": key \"folder\" must be a string"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\"}]}]}",
                      "m.json: table \"t\": column \"c\": key \"type\" is missing"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": \"int\"}]}]}",
                      "m.json: table \"t\": column \"c\": key \"type\" must be a whole number"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 1.5}]}]}",
                      "m.json: table \"t\": column \"c\": key \"type\" must be a whole number"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11, \"length\": "
                      "4294967296}]}]}",
                      "m.json: table \"t\": column \"c\": key \"length\" is out of range"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11, \"is_key\": 1}]}]}",
                      "m.json: table \"t\": column \"c\": key \"is_key\" must be true or false"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"type\": 11}]}]}",
                      "m.json: table \"t\": column 1: key \"name\" is missing"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11, \"size\": 3}]}]}",
                      "m.json: table \"t\": column \"c\": unknown key \"size\""},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11}, {\"name\": "
                      "\"c\", \"type\": 4}]}]}",
                      "m.json: table \"t\": column \"c\": appears twice"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\"}, {\"name\": \"t\"}]}", "m.json: table \"t\": appears twice"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"indexes\": {}}]}",
                      "m.json: table \"t\": key \"indexes\" must be an array"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"indexes\": [{\"columns\": []}]}]}",
                      "m.json: table \"t\": index 1: key \"name\" is missing"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"indexes\": [{\"name\": \"i\"}]}]}",
                      "m.json: table \"t\": index \"i\": key \"columns\" is missing"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"indexes\": [{\"name\": \"i\", \"columns\": [1]}]}]}",
                      "m.json: table \"t\": index \"i\": key \"columns\" must be an array of column names"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"indexes\": [{\"name\": \"i\", \"columns\": [], \"kind\": 1}]}]}",
                      "m.json: table \"t\": index \"i\": unknown key \"kind\""},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"indexes\": [{\"name\": \"i\", \"columns\": []}]}]}",
                      "m.json: table \"t\": index \"i\": key \"columns\" must not be empty"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11}], \"indexes\": "
                      "[{\"name\": \"i\", \"columns\": [\"C\"]}]}]}",
                      "m.json: table \"t\": index \"i\": key \"columns\" names column \"C\", which the table does not have"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11}], \"foreign_keys\": "
                      "[{\"name\": \"f\", \"columns\": [\"c\", \"c\"], \"referenced_table\": \"u\", "
                      "\"referenced_columns\": [\"a\", \"b\"]}]}]}",
                      "m.json: table \"t\": foreign key \"f\": key \"columns\" names column \"c\" twice"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11}], \"indexes\": "
                      "[{\"name\": \"i\", \"columns\": [\"c\"]}, {\"name\": \"I\", \"columns\": [\"c\"]}]}]}",
                      "m.json: table \"t\": index \"I\": appears twice"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11, \"is_key\": true}, "
                      "{\"name\": \"d\", \"type\": 11}], \"indexes\": [{\"name\": \"PRIMARY\", \"is_unique\": true, "
                      "\"columns\": [\"c\", \"d\"]}]}]}",
                      "m.json: table \"t\": index \"PRIMARY\": the index PRIMARY must be unique and name the key columns, "
                      "each once"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11}], \"foreign_keys\": "
                      "[{\"name\": \"f\", \"columns\": [\"c\"], \"referenced_table\": \"u\"}]}]}",
                      "m.json: table \"t\": foreign key \"f\": key \"referenced_columns\" is missing"},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11}], \"foreign_keys\": "
                      "[{\"name\": \"f\", \"columns\": [\"c\"], \"referenced_table\": \"u\", \"referenced_columns\": "
                      "[\"a\", \"b\"]}]}]}",
                      "m.json: table \"t\": foreign key \"f\": key \"referenced_columns\" must name as many columns as "
                      "key \"columns\""},
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 11}], \"foreign_keys\": "
                      "[{\"name\": \"f\", \"columns\": [\"c\"], \"referenced_table\": \"\", \"referenced_columns\": [\"a\"]}]}]}",
                      "m.json: table \"t\": foreign key \"f\": key \"referenced_table\" must not be empty"},
        // A number too large for a double escaped as another exception (found
        // by the fuzzer).
        JsonErrorCase{"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 1e999}]}]}",
                      "m.json: number overflow parsing '1e999'"},
        JsonErrorCase{"-88e88887", "m.json: number overflow parsing '-88e88887'"}));

TEST(JsonModel, KeysLeftOutAreEmptyZeroAndFalse) {
    const Model m = corvenda::parse_json_model(
        "{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 7}]}, {\"name\": \"u\"}]}", "m.json");
    EXPECT_EQ(m.language, "");
    ASSERT_EQ(m.tables.size(), 2u);
    EXPECT_EQ(m.tables[0].comment, "");
    EXPECT_EQ(m.tables[0].folder, "");
    const Column& c = m.tables[0].columns[0];
    EXPECT_EQ(c.comment, "");
    EXPECT_EQ(c.type_name, "");
    EXPECT_EQ(c.type, 7);
    EXPECT_EQ(c.length, 0);
    EXPECT_FALSE(c.is_key || c.is_auto_increment || c.is_generated || c.is_unsigned);
    EXPECT_EQ(c.extended_type, 0);
    EXPECT_TRUE(m.tables[1].columns.empty());
}

// The extended form's code of a column is read by both readers of a JSON
// model (the quick scanner and, for a model it declines, nlohmann-json's
// document), and printed only where it is not 0: a model without such
// columns prints as before.
TEST(JsonModel, ExtendedTypeIsReadAndPrintedOnlyWhereGiven) {
    const std::string columns = "[{\"name\": \"b\", \"type\": 0, \"extended_type\": 104}, {\"name\": \"c\", \"type\": 7}]";
    // A key given twice is declined by the scanner.
    for (const char* declined : {"", ", \"folder\": \"\", \"folder\": \"\""}) {
        SCOPED_TRACE(*declined ? "read as a document" : "read by the scanner");
        const Model m = corvenda::parse_json_model(
            "{\"tables\": [{\"name\": \"t\"" + std::string(declined) + ", \"columns\": " + columns + "}]}", "m.json");
        ASSERT_EQ(m.tables.size(), 1u);
        ASSERT_EQ(m.tables[0].columns.size(), 2u);
        EXPECT_EQ(m.tables[0].columns[0].extended_type, 104);
        EXPECT_EQ(m.tables[0].columns[1].extended_type, 0);
        const std::string printed = corvenda::to_json(m);
        EXPECT_NE(printed.find("\"has_default\": false, \"extended_type\": 104}"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("extended_type"), printed.rfind("extended_type")) << printed;
        corvenda_test::expect_same_tables(m, corvenda::parse_json_model(printed, "printed.json"));
    }
}

// Every field of a column (CORVENDA_COLUMN_FIELDS) tells two columns apart,
// is printed by --print-model and read back by both readers of a JSON
// model: each field in turn set to a value of its own.
void set_field(std::string& field) { field = "x y"; }
void set_field(int& field) { field = 105; }
void set_field(bool& field) { field = true; }

TEST(JsonModel, EveryFieldOfAColumnIsComparedPrintedAndRead) {
    Column plain;
    plain.name = "c";
    plain.type = 7;
    std::vector<std::pair<const char*, Column>> changed;
#define CORVENDA_CHANGE_FIELD(type, field, shown) \
    changed.emplace_back(#field, plain);          \
    set_field(changed.back().second.field);
    CORVENDA_COLUMN_FIELDS(CORVENDA_CHANGE_FIELD)
#undef CORVENDA_CHANGE_FIELD
    for (const auto& one : changed) {
        SCOPED_TRACE(one.first);
        EXPECT_NE(one.second, plain);
        Model m;
        m.tables.emplace_back();
        m.tables.back().name = "t";
        m.tables.back().columns = {one.second, plain};
        m.tables.back().columns[1].name = "d";
        const std::string printed = corvenda::to_json(m);
        EXPECT_NE(printed.find(std::string("\"") + one.first + "\": "), std::string::npos) << printed;
        for (const Model& read : {corvenda::parse_json_model(printed, "m.json"),
                                  corvenda::parse_json_document(printed, "m.json")}) {
            ASSERT_EQ(read.tables.size(), 1u);
            EXPECT_EQ(read.tables[0].columns, m.tables[0].columns);
        }
    }
}

// A key given twice in one object: the last one counts, a first one of the
// wrong type included.
TEST(JsonModel, KeyGivenTwiceKeepsTheLast) {
    const Model m = corvenda::parse_json_model(
        "{\"language\": \"Chinese\", \"language\": \"English\", \"tables\": [{\"name\": 1, \"comment\": \"x\", "
        "\"name\": \"b\", \"columns\": [{\"name\": \"c\", \"type\": 7, \"is_key\": 0, \"type\": 11, \"is_key\": "
        "true}], \"comment\": \"y\"}]}",
        "m.json");
    EXPECT_EQ(m.language, "English");
    ASSERT_EQ(m.tables.size(), 1u);
    EXPECT_EQ(m.tables[0].name, "b");
    EXPECT_EQ(m.tables[0].comment, "y");
    ASSERT_EQ(m.tables[0].columns.size(), 1u);
    EXPECT_EQ(m.tables[0].columns[0].type, 11);
    EXPECT_TRUE(m.tables[0].columns[0].is_key);
}

class Told : public corvenda::ModelListener {
public:
    void language_read(const std::string&) override {}
    void table_read(Table& table) override { names += table.name + " "; }
    void start_over() override { names += "(over) "; }
    std::string names;
};

// A model with indexes and foreign keys is read as the parser goes, each
// table told as soon as it is read; their order is the model's, whatever
// the file's.
TEST(JsonModel, IndexesAndForeignKeysAreReadAsTheParserGoes) {
    Told told;
    const Model m = corvenda::read_json_model(examples + "/shop.json", &told);
    EXPECT_EQ(told.names, "customers products orders order_items audit_log ");
    const Model shuffled = corvenda::parse_json_model(
        "{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"a\", \"type\": 11, \"is_key\": true}], "
        "\"foreign_keys\": [{\"name\": \"f2\", \"columns\": [\"a\"], \"referenced_table\": \"u\", \"referenced_columns\": "
        "[\"x\"]}, {\"name\": \"f1\", \"columns\": [\"a\"], \"referenced_table\": \"u\", \"referenced_columns\": [\"y\"]}], "
        "\"indexes\": [{\"name\": \"b\", \"columns\": [\"a\"]}, {\"name\": \"PRIMARY\", \"is_unique\": true, "
        "\"columns\": [\"a\"]}, {\"name\": \"A\", \"columns\": [\"a\"]}]}]}",
        "m.json");
    EXPECT_EQ(corvenda_test::describe_keys(shuffled.tables[0]),
              "UNIQUE PRIMARY (a)\nKEY A (a)\nKEY b (a)\n"
              "FOREIGN KEY f1 (a) REFERENCES u (y)\nFOREIGN KEY f2 (a) REFERENCES u (x)\n");
}

// A model without indexes and foreign keys prints as it did before them.
TEST(JsonModel, ModelWithoutKeysPrintsWithoutThem) {
    Model m = corvenda::parse_json_model("{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"a\", \"type\": 11}]}]}",
                                         "m.json");
    EXPECT_EQ(corvenda::to_json(m),
              "{\n  \"tables\": [\n    {\"name\": \"t\", \"comment\": \"\", \"folder\": \"\",\n     \"columns\": [\n"
              "        {\"name\": \"a\", \"comment\": \"\", \"type_name\": \"\", \"type\": 11, \"length\": 0, \"is_key\": false, "
              "\"is_auto_increment\": false, \"is_generated\": false, \"is_unsigned\": false, \"is_nullable\": false, "
              "\"has_default\": false}\n     ]}\n  ]\n}\n");
}

// A model that the quick reading declines is read again as the parser goes,
// keeping no document: of an array or object where a model has none only
// its kind, of the keys a model does not have only the first by name, and
// each table and column once it has ended.  That gives the model or the
// message of the reading of the whole document, also where it cuts short:
// keys twice, a table's name after a faulty column, the first faulty table
// of several.  What cannot be a model ends the reading where it begins: more
// columns than a server takes, a zero byte (which nlohmann-json takes for
// the end of the text), and a stretch of more than 1 MiB without a string or
// a number (which nlohmann-json would keep and copy into its message).
TEST(JsonModel, ReadingAsItGoesAgreesWithTheWholeDocument) {
    std::string many = "{\"tables\": [{\"name\": \"t\", \"columns\": [";
    for (int i = 0; i < 4097; ++i) many += (i == 0 ? "" : ", ") + ("{\"name\": \"c" + std::to_string(i)) + "\", \"type\": 11}";
    const std::string stretch(std::size_t(1) << 21, '[');
    // text | the message, empty for a model
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"tables\": [{\"columns\": [{\"type\": 1}], \"name\": \"t\"}]}",
         "m.json: table \"t\": column 1: key \"name\" is missing"},
        {"{\"tables\": [{\"name\": \"t\", \"zz\": 1, \"aa\": {\"x\": [1, {\"y\": 2}]}, \"ab\": 3}]}",
         "m.json: table \"t\": unknown key \"aa\""},
        {"{\"tables\": [{\"name\": \"t\", \"columns\": [[1]]}], \"language\": [[\"English\"]]}",
         "m.json: key \"language\" must be a string"},
        {"{\"tables\": [{\"name\": \"t\", \"columns\": [{\"name\": \"c\", \"type\": 1}, 5, {\"bad\": 1}]}]}",
         "m.json: table \"t\": column 2: a column must be a JSON object"},
        {"{\"tables\": [{\"name\": \"t\", \"comment\": {\"a\": [[[]]]}}, {\"name\": 5}]}",
         "m.json: table \"t\": key \"comment\" must be a string"},
        {"{\"tables\": [{\"name\": \"t\"}, [], {\"name\": 5}]}", "m.json: table 2: a table must be a JSON object"},
        {"{\"tables\": [{\"name\": 1}], \"tables\": [{\"name\": \"u\", \"columns\": [{\"name\": 1}], "
         "\"columns\": [{\"name\": \"c\", \"type\": 11, \"type\": 7}]}]}",
         ""},
        {"{\"tables\": [{\"name\": \"t\"}], \"tables\": {\"name\": \"t\"}}", "m.json: key \"tables\" must be an array"},
        {"[{\"tables\": []}]", "m.json: the model must be a JSON object"},
        {"{\"a\": {\"tables\": [{\"name\": 1}]}, \"tables\": []}", "m.json: unknown key \"a\""},
        {"{\"tables\": [{\"name\": \"caf\\u00e9\", \"columns\": [{\"name\": \"c\", \"type\": 11}]}]}", ""},
        // Indexes and foreign keys are kept whole, the last of a key given twice.
        {"{\"tables\": [{\"name\": \"caf\\u00e9\", \"indexes\": [{\"name\": \"i\", \"columns\": [\"x\"]}], \"indexes\": "
         "[{\"name\": \"j\", \"columns\": [\"c\"], \"is_unique\": true, \"columns\": [\"c\"]}], \"columns\": [{\"name\": "
         "\"c\", \"type\": 11}], \"foreign_keys\": [{\"name\": \"f\", \"columns\": [\"c\"], \"referenced_table\": \"u\", "
         "\"referenced_columns\": [\"k\"]}]}]}",
         ""},
        {"{\"tables\": [{\"name\": \"t\", \"indexes\": [{\"name\": \"i\", \"columns\": [\"x\"], \"kind\": [[1]]}], "
         "\"columns\": [{\"name\": \"c\", \"type\": 11}]}]}",
         "m.json: table \"t\": index \"i\": unknown key \"kind\""},
        {"{\"tables\": [{\"name\": \"t\", \"indexes\": [{\"name\": \"i\", \"columns\": [\"x\"]}], "
         "\"columns\": [{\"name\": \"c\", \"type\": 1.5}]}]}",
         "m.json: table \"t\": column \"c\": key \"type\" must be a whole number"},
        {many + "]}]}", "m.json: table \"t\": more than 4096 columns, the most a server takes"},
        {std::string("{\"tables\": []}\0{", 16), "m.json:1:15: a zero byte, which is no JSON"},
        {"{\"tables\": [" + stretch + "]}", "m.json:1:10: more than 1 MiB without a string or a number, which no model holds"},
        {"{\"tables\": 5 x" + stretch, "m.json:1:14: syntax error while parsing object - invalid literal; last read: '5 x'; "
                                       "expected '}'"},
    };
    for (const auto& c : cases) {
        std::string error, document_error;
        Model model, document;
        try {
            model = corvenda::parse_json_model(c.first, "m.json");
        } catch (const ReadError& e) {
            error = e.what();
        }
        try {
            document = corvenda::parse_json_document(c.first, "m.json");
        } catch (const ReadError& e) {
            document_error = e.what();
        }
        const std::string shown = c.first.substr(0, 80);
        EXPECT_EQ(error, c.second) << shown;
        EXPECT_EQ(document_error, c.second) << shown;
        EXPECT_TRUE(model.tables == document.tables) << shown;
        if (c.second.empty()) {
            EXPECT_EQ(model.tables.size(), 1u) << shown;
        }
    }
}

// Every cut of the example files either reads or gives a ReadError: no
// crash, no hang, no other exception.
TEST(Readers, EveryTruncationOfTheExamplesReadsOrFailsCleanly) {
    const std::string sql = corvenda::read_file(examples + "/shop.sql");
    const std::string json = corvenda::read_file(examples + "/shop.json");
    std::size_t sql_errors = 0, json_errors = 0;
    for (std::size_t n = 0; n <= sql.size(); ++n) {
        try {
            corvenda::read_ddl(sql.substr(0, n), "cut.sql");
        } catch (const ReadError&) {
            ++sql_errors;
        }
    }
    for (std::size_t n = 0; n < json.size(); ++n) {
        try {
            corvenda::parse_json_model(json.substr(0, n), "cut.json");
        } catch (const ReadError&) {
            ++json_errors;
        }
    }
    EXPECT_GT(sql_errors, 0u);
    EXPECT_EQ(json_errors, json.size() - 1);  // only the text without its final line feed is whole
}

TEST(Readers, DeepNestingIsNoProblem) {
    const std::string parens(200000, '(');
    EXPECT_THROW(corvenda::read_ddl("CREATE TABLE t (a INT DEFAULT " + parens, "deep.sql"), ReadError);
    const std::string arrays(200000, '[');
    EXPECT_THROW(corvenda::parse_json_model(arrays, "deep.json"), ReadError);
    EXPECT_THROW(corvenda::parse_json_model("{\"tables\": " + arrays + std::string(200000, ']') + "}", "deep.json"),
                 ReadError);
}

TEST(ColumnType, LiveServerFormsReadLikeDdl) {
    const corvenda::SqlType t = corvenda::parse_column_type("decimal(20,4) unsigned zerofill");
    EXPECT_EQ(t.name, "decimal");
    EXPECT_EQ(t.numbers, (std::vector<long long>{20, 4}));
    EXPECT_TRUE(t.is_unsigned);
    EXPECT_TRUE(t.zerofill);
    const corvenda::SqlType e = corvenda::parse_column_type("enum('a;b','it''s')");
    EXPECT_EQ(e.values, (std::vector<std::string>{"a;b", "it's"}));
    EXPECT_THROW(corvenda::parse_column_type("int(11) frob"), ReadError);
    EXPECT_THROW(corvenda::parse_column_type("xml"), ReadError);
}

}  // namespace
