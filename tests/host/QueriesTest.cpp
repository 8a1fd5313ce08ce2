// The query-file reader and the typing of its queries (host/queries/): the
// types and names that parameters and result columns get, and every
// refusal with its line, column and message.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "DdlReader.h"
#include "QueryReader.h"
#include "QueryTyping.h"

namespace {

// The tables the queries are typed against: a key of each integer kind, a
// nullable column of each kind, a BLOB, a column without C form.
const char* const library_ddl = R"sql(
CREATE TABLE members (
    id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    email VARCHAR(64) NOT NULL,
    name VARCHAR(40),
    points INT,
    joined DATE
);
CREATE TABLE books (
    id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    title VARCHAR(200) NOT NULL,
    price DECIMAL(10,2),
    pages SMALLINT UNSIGNED,
    summary TEXT,
    cover BLOB
);
CREATE TABLE loans (
    id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    member_id INT UNSIGNED NOT NULL,
    book_id INT UNSIGNED NOT NULL,
    loaned_at DATETIME NOT NULL,
    returned_at DATETIME NULL
);
CREATE TABLE tags (book_id INT UNSIGNED NOT NULL, tag VARCHAR(20) NOT NULL, PRIMARY KEY (book_id, tag));
CREATE TABLE places (id INT UNSIGNED NOT NULL PRIMARY KEY, spot POINT);
)sql";

// The DDL is parsed on the first call, and the one const model then serves each test of this file,
// so no test can change what another sees. An id of members or books reads int(10) unsigned and an
// id of loans bigint(20) unsigned, so an expected type also shows which of these tables a column
// was taken from.
const corvenda::Model& library() {
    static const corvenda::Model model = corvenda::read_ddl(library_ddl, "library.sql");
    return model;
}

struct Typed {
    tavrin::QueryFile file;
    std::vector<std::string> problems;  // "line:column: message"
};

Typed type_text(const std::string& text, const corvenda::TypingOptions& options = {}) {
    Typed t;
    std::vector<corvenda::QueryProblem> problems;
    t.file = corvenda::type_query_text(text, "q.sql", library(), options, problems);
    for (const corvenda::QueryProblem& p : problems)
        t.problems.push_back((p.warning ? "warning " : "") + std::to_string(p.line) + ":" +
                             std::to_string(p.column) + ": " + p.message);
    return t;
}

// "name type" for each value, ", " between: "?" after a nullable type,
// "[]" after a slice's.
std::string describe(const std::vector<tavrin::QueryValue>& values) {
    // The order of the values is kept, so a comparison with the result also checks the order of
    // parameters or columns. A slice ids of int(10) unsigned reads ids int(10) unsigned[], a
    // nullable points reads points int(11)?, and an empty vector gives the empty text that the
    // cases use for no parameters or no results.
    std::string text;
    for (const tavrin::QueryValue& v : values) {
        if (!text.empty()) text += ", ";
        text += v.name + " " + v.type_name + (v.is_nullable ? "?" : "") + (v.is_slice ? "[]" : "");
    }
    return text;
}

// Every line, the last too, ends in a newline, which is why the expected problem texts end in one.
// No lines give an empty text, so comparing the result with an empty string checks that there are
// no problems and prints them when there are.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// One statement with the types it must get. The fields only point at string literals, which live
// as long as the program, so gtest may copy the cases freely. The query is written without its
// name line and without the closing semicolon; the test adds both.
struct TypingCase {
    const char* what;
    const char* query;  // after "-- name: Get :kind"
    const char* kind;
    // In the form that describe gives, in the order in which the parameters first appear. A
    // question mark is expected where NULL can be stored, as for returned_at in the INSERT, but
    // not where the same column is only compared, as in returned_at < ?, because a comparison with
    // NULL is never true.
    const char* parameters;
    const char* results;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TypingCase. Without it a failing case would be shown as the raw bytes of its pointers.
void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.what; }

class TypingRules : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingRules, GiveParametersAndResultsTheirTypesAndNames) {
    const TypingCase& c = GetParam();
    const Typed t = type_text(std::string("-- name: Get ") + c.kind + "\n" + c.query + ";\n");
    // Fatal, because with a problem in the list the types below say little, and the problem's own
    // text is the more useful failure.
    ASSERT_EQ("", joined(t.problems)) << c.what;
    ASSERT_EQ(1u, t.file.queries.size());
    EXPECT_EQ(c.parameters, describe(t.file.queries[0].parameters)) << c.what;
    EXPECT_EQ(c.results, describe(t.file.queries[0].results)) << c.what;
}

// Several expected widths are computed, not copied from a column. SUM of decimal(10,2) gives
// decimal(32,2), 22 more digits; AVG of smallint(5) gives decimal(9,4), 4 more digits, all
// decimals; CONCAT of 64 and 40 characters gives varchar(104); the marker of a LIKE on
// varchar(200) holds 2 * 200 + 2 = 402; a UNION of varchar(64) and varchar(200) takes 200. MAX,
// MIN, SUM and AVG are nullable even over a NOT NULL column, while COUNT is not, unless it stands
// in a scalar subquery.
INSTANTIATE_TEST_SUITE_P(
    Queries, TypingRules,
    ::testing::Values(
        TypingCase{"the issue's first query: = and >=, an inner join",
                   "SELECT l.id, l.loaned_at, l.returned_at, b.title\n"
                   "FROM loans l JOIN books b ON b.id = l.book_id\n"
                   "WHERE l.member_id = ? AND l.loaned_at >= ?\nORDER BY l.loaned_at",
                   ":many", "member_id int(10) unsigned, loaned_at datetime",
                   "id bigint(20) unsigned, loaned_at datetime, returned_at datetime?, title varchar(200)"},
        TypingCase{"UPDATE ... SET with NOW(), a key", "UPDATE loans SET returned_at = NOW() WHERE id = ?", ":execrows",
                   "id bigint(20) unsigned", ""},
        TypingCase{"a slice", "SELECT id, email FROM members WHERE id IN (/*slice*/?)", ":many",
                   "id int(10) unsigned[]", "id int(10) unsigned, email varchar(64)"},
        TypingCase{"LEFT JOINs: the inner sides may be NULL",
                   "SELECT m.email, l.id AS loan_id, b.title FROM members m LEFT JOIN loans l ON l.member_id = m.id "
                   "LEFT JOIN books b ON b.id = l.book_id",
                   ":many", "", "email varchar(64), loan_id bigint(20) unsigned?, title varchar(200)?"},
        TypingCase{"RIGHT JOIN: the left side may be NULL",
                   "SELECT m.email, l.id FROM members m RIGHT OUTER JOIN loans l ON l.member_id = m.id", ":many", "",
                   "email varchar(64)?, id bigint(20) unsigned"},
        TypingCase{
            "a LEFT JOIN of a parenthesized join: both its tables",
            "SELECT m.id, l.loaned_at, b.title FROM members m LEFT JOIN (loans l JOIN books b ON b.id = l.book_id) "
            "ON l.member_id = m.id",
            ":many", "", "id int(10) unsigned, loaned_at datetime?, title varchar(200)?"},
        TypingCase{"a self-join, aliases, LIMIT and OFFSET",
                   "SELECT a.id, b.id AS friend_id FROM members a JOIN members b ON b.points > a.points "
                   "WHERE a.id <> ? LIMIT ? OFFSET ?",
                   ":many", "id int(10) unsigned, limit int(10) unsigned, offset int(10) unsigned",
                   "id int(10) unsigned, friend_id int(10) unsigned"},
        TypingCase{"LIMIT offset, count", "SELECT id FROM books LIMIT ?, ?", ":many",
                   "offset int(10) unsigned, limit int(10) unsigned", "id int(10) unsigned"},
        TypingCase{"aggregates with GROUP BY, HAVING on COUNT, ORDER BY an alias",
                   "SELECT l.member_id, COUNT(*) AS loans, MAX(l.loaned_at) AS last_loan, SUM(b.price) AS spent, "
                   "AVG(b.pages) AS pages, MIN(b.title) AS first_title FROM loans l JOIN books b ON b.id = l.book_id "
                   "GROUP BY l.member_id HAVING COUNT(*) >= ? ORDER BY loans DESC",
                   ":many", "count bigint(21)",
                   "member_id int(10) unsigned, loans bigint(21), last_loan datetime?, spent decimal(32,2)?, "
                   "pages decimal(9,4)?, first_title varchar(200)?"},
        TypingCase{"BETWEEN names its two bounds", "SELECT id FROM loans WHERE loaned_at BETWEEN ? AND ?", ":many",
                   "loaned_at_from datetime, loaned_at_to datetime", "id bigint(20) unsigned"},
        TypingCase{"<>, <, a marker on the left", "SELECT id FROM books WHERE ? < pages AND title <> ?", ":many",
                   "pages smallint(5) unsigned, title varchar(200)", "id int(10) unsigned"},
        TypingCase{"named markers: one parameter; IS NULL lets it be NULL (an optional filter)",
                   "SELECT id FROM loans WHERE (? /*:since*/ IS NULL OR loaned_at >= ? /*:since*/) "
                   "AND member_id = ? /*:who*/",
                   ":many", "since datetime?, who int(10) unsigned", "id bigint(20) unsigned"},
        TypingCase{"a declared type where nothing tells it; a name given",
                   "SELECT id FROM loans WHERE DATE(loaned_at) = ? /*:day date*/", ":many", "day date",
                   "id bigint(20) unsigned"},
        TypingCase{"INSERT: VALUES by position with a column list; a nullable column's marker may be NULL",
                   "INSERT INTO loans (member_id, book_id, loaned_at, returned_at) VALUES (?, ?, NOW(), ?)",
                   ":execlastid", "member_id int(10) unsigned, book_id int(10) unsigned, returned_at datetime?", ""},
        TypingCase{"INSERT without a column list: the table's columns in order; the key may be NULL (auto-increment)",
                   "INSERT INTO books VALUES (?, ?, ?, ?, ?, NULL)", ":exec",
                   "id int(10) unsigned?, title varchar(200), price decimal(10,2)?, pages smallint(5) unsigned?, "
                   "summary text?",
                   ""},
        TypingCase{"INSERT ... SET with ON DUPLICATE KEY UPDATE, VALUES() and COALESCE",
                   "INSERT INTO members SET id = ?, email = ? ON DUPLICATE KEY UPDATE email = VALUES(email), "
                   "points = COALESCE(?, points)",
                   ":exec", "id int(10) unsigned?, email varchar(64), points int(11)?", ""},
        TypingCase{"REPLACE and INSERT ... SELECT",
                   "REPLACE INTO tags (book_id, tag) SELECT b.id, ? FROM books b WHERE b.title = ?", ":execrows",
                   "tag varchar(20), title varchar(200)", ""},
        TypingCase{"DELETE with ORDER BY and LIMIT", "DELETE FROM loans WHERE returned_at < ? ORDER BY id LIMIT ?",
                   ":execrows", "returned_at datetime, limit int(10) unsigned", ""},
        TypingCase{"UPDATE of a join; a column set from itself",
                   "UPDATE members m JOIN loans l ON l.member_id = m.id SET m.points = m.points + ?, m.name = ? "
                   "WHERE l.id = ?",
                   ":exec", "points int(11), name varchar(40)?, id bigint(20) unsigned", ""},
        TypingCase{"LIKE: a pattern holds every character escaped and a % at each end",
                   "SELECT id FROM books WHERE LOWER(title) LIKE LOWER(?) OR summary LIKE ?", ":many",
                   "title varchar(402), summary text", "id int(10) unsigned"},
        TypingCase{"IN of values, NOT IN a slice",
                   "SELECT id FROM books WHERE pages IN (?, ? /*:b*/) AND id NOT IN (/*slice*/? /*:skip*/)", ":many",
                   "pages smallint(5) unsigned, b smallint(5) unsigned, skip int(10) unsigned[]",
                   "id int(10) unsigned"},
        TypingCase{"a row of markers compared with a row of columns",
                   "SELECT id FROM loans WHERE (member_id, book_id) = (?, ?) FOR UPDATE", ":one",
                   "member_id int(10) unsigned, book_id int(10) unsigned", "id bigint(20) unsigned"},
        TypingCase{"correlated EXISTS, date - INTERVAL ? DAY",
                   "SELECT m.id FROM members m WHERE EXISTS (SELECT 1 FROM loans l WHERE l.member_id = m.id AND "
                   "l.loaned_at > ? - INTERVAL ? DAY)",
                   ":many", "loaned_at datetime, days int(11)", "id int(10) unsigned"},
        TypingCase{"IN (SELECT ...), and a scalar subquery as a column (which may be NULL)",
                   "SELECT m.id, (SELECT COUNT(*) FROM loans x WHERE x.member_id = m.id) AS loans FROM members m "
                   "WHERE m.id IN (SELECT member_id FROM loans WHERE book_id = ?)",
                   ":many", "book_id int(10) unsigned", "id int(10) unsigned, loans bigint(21)?"},
        TypingCase{"expressions of known types: literals, NOW, CAST, COALESCE, CASE, arithmetic, CONCAT",
                   "SELECT COUNT(*) AS n, CURDATE() AS today, NOW(3) AS now3, CAST(points AS CHAR(11)) AS p, "
                   "COALESCE(points, 0) AS p0, CASE WHEN points > 0 THEN 'yes' ELSE 'no' END AS positive, "
                   "points + 1 AS p1, CONCAT(email, name) AS both_names, 1.5 AS half FROM members",
                   ":many", "",
                   "n bigint(21), today date, now3 datetime(3), p varchar(11)?, p0 int(11), positive varchar(3), "
                   "p1 bigint(20)?, both_names varchar(104)?, half decimal(2,1)"},
        TypingCase{"declared types of result columns, NULL and NOT NULL; a marker of a declared column",
                   "SELECT DATE_FORMAT(joined, '%Y') AS y /*:char(4)*/, "
                   "CONCAT_WS('/', email, name) AS label /*:varchar(120) not null*/, ? AS tag /*:varchar(8)*/ "
                   "FROM members",
                   ":many", "tag varchar(8)", "y char(4)?, label varchar(120), tag varchar(8)?"},
        TypingCase{
            "UNION: the first SELECT's names, the longer text, NULL from either",
            "SELECT id, email AS label FROM members WHERE id = ? UNION ALL SELECT id, title FROM books ORDER BY id",
            ":many", "id int(10) unsigned", "id int(10) unsigned, label varchar(200)"},
        TypingCase{"JOIN ... USING names its column once", "SELECT book_id, tag FROM tags JOIN loans USING (book_id)",
                   ":many", "", "book_id int(10) unsigned, tag varchar(20)"},
        TypingCase{"values held whole and bytes: TEXT and BLOB both ways",
                   "SELECT summary, cover FROM books WHERE summary LIKE ? AND cover = ?", ":many",
                   "summary text, cover blob", "summary text?, cover blob?"},
        TypingCase{"a query without parameters", "SELECT COUNT(*) AS members FROM members", ":one", "",
                   "members bigint(21)"},
        TypingCase{"backticks, db.table, comments of every kind",
                   "SELECT `m`.`email` -- the login\nFROM shop.members AS m # the people\nWHERE /* the key */ m.id = ?",
                   ":one", "id int(10) unsigned", "email varchar(64)"}));

// SELECT t.* and SELECT *: every column of the table, in order, of the
// inner side of an outer join NULL flagged; the statement sent names them,
// so that a column added to a table later stays out of the result.
TEST(Queries, StarTakesEveryColumnInOrder) {
    const Typed t = type_text(
        "-- name: Get :many\nSELECT m.email AS who, l.* FROM members m LEFT JOIN loans l ON l.member_id = m.id;\n"
        "-- name: All :many\nSELECT * FROM members;\n"
        "-- name: Some :many\nSELECT * FROM members m WHERE m.id IN (/*slice*/?) ORDER BY m.id;\n");
    ASSERT_EQ("", joined(t.problems));
    EXPECT_EQ("who varchar(64), id bigint(20) unsigned?, member_id int(10) unsigned?, book_id int(10) unsigned?, "
              "loaned_at datetime?, returned_at datetime?",
              describe(t.file.queries[0].results));
    EXPECT_EQ("id int(10) unsigned, email varchar(64), name varchar(40)?, points int(11)?, joined date?",
              describe(t.file.queries[1].results));
    EXPECT_EQ("SELECT m.email AS who, `l`.`id`, `l`.`member_id`, `l`.`book_id`, `l`.`loaned_at`, `l`.`returned_at` "
              "FROM members m LEFT JOIN loans l ON l.member_id = m.id",
              t.file.queries[0].pieces.at(0));
    EXPECT_EQ("SELECT `members`.`id`, `members`.`email`, `members`.`name`, `members`.`points`, `members`.`joined` "
              "FROM members",
              t.file.queries[1].pieces.at(0));
    ASSERT_EQ(2u, t.file.queries[2].pieces.size());
    EXPECT_EQ("SELECT `m`.`id`, `m`.`email`, `m`.`name`, `m`.`points`, `m`.`joined` FROM members m WHERE m.id IN (",
              t.file.queries[2].pieces[0]);
    EXPECT_EQ(") ORDER BY m.id", t.file.queries[2].pieces[1]);
}

struct RefusalCase {
    const char* what;
    // Written out with its name line, unlike the query of a TypingCase, because in some cases the
    // fault lies in the name line itself, or in how two name lines and their statements follow
    // each other.
    const char* file;      // the whole query file
    // Wording, place and suggested remedy are all compared, so a change of a message in the reader
    // or the typing has to be made here as well.
    const char* problems;  // "line:column: message" lines
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

// A fixture of its own, because TestWithParam fixes one parameter type per class.
class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameLineColumnAndWhatToWrite) {
    const RefusalCase& c = GetParam();
    // Comparing the joined list as a whole also checks that a fault is told once: a follow-up
    // problem, say about a type that is unknown because its column is, would add a line and fail
    // the case.
    EXPECT_EQ(c.problems, joined(type_text(c.file).problems)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Queries, Refusals,
    ::testing::Values(
        RefusalCase{"a misspelt column", "-- name: Get :many\nSELECT l.loan_at FROM loans l;\n",
                    "2:10: table loans (l) has no column loan_at; did you mean loaned_at?\n"},
        RefusalCase{"an unknown column without a table", "-- name: Get :many\nSELECT id FROM books WHERE titel = ?;\n",
                    "2:28: unknown column titel; did you mean title?\n"},
        RefusalCase{"an unknown table", "-- name: Get :many\nSELECT id FROM book;\n",
                    "2:16: no table book; did you mean books?\n"},
        RefusalCase{"a table in another case", "-- name: Get :many\nSELECT id FROM Books;\n",
                    "2:16: no table Books; the table is books (names of tables are told apart by case)\n"},
        RefusalCase{"an unknown alias", "-- name: Get :many\nSELECT x.id FROM books b;\n",
                    "2:8: no table or alias x in the statement; did you mean b?\n"},
        RefusalCase{"an unknown alias of a SET column", "-- name: Set :exec\nUPDATE books b SET x.title = 'T';\n",
                    "2:20: no table or alias x in the statement; did you mean b?\n"},
        RefusalCase{"an ambiguous column",
                    "-- name: Get :many\nSELECT id FROM books JOIN loans ON book_id = books.id;\n",
                    "2:8: column id is ambiguous: it is in books and in loans; write books.id or loans.id\n"},
        RefusalCase{"two tables of one name", "-- name: Get :many\nSELECT 1 AS one FROM books JOIN books ON 1 = 1;\n",
                    "2:33: books names two tables of the statement; give one of them an alias\n"},
        RefusalCase{"a marker whose type nothing tells",
                    "-- name: Get :many\nSELECT id FROM loans WHERE DATE(loaned_at) = DATE(?);\n",
                    "2:51: the type of this ? cannot be told from where it stands; give it: ? /*:name TYPE*/, e.g. ? "
                    "/*:since datetime*/\n"},
        RefusalCase{"a marker typed by a CAST, but without a name",
                    "-- name: Get :many\nSELECT id FROM loans WHERE loaned_at > CAST(? AS DATE);\n",
                    "2:45: this ? has no column to take its name from; name it: ? /*:name*/\n"},
        RefusalCase{"two markers that would be one member",
                    "-- name: Get :many\nSELECT id FROM loans WHERE loaned_at > ? AND loaned_at < ?;\n",
                    "2:58: this ? and the one at 2:40 would both be the member LoanedAt of the parameters; name one of "
                    "them: ? /*:other_name*/\n"},
        RefusalCase{"a named marker of two types",
                    "-- name: Get :many\nSELECT id FROM loans WHERE loaned_at > ? /*:t*/ OR member_id = ? /*:t*/;\n",
                    "2:64: the parameter t is int(10) unsigned here and datetime at 2:40; give its type: ? /*:t "
                    "TYPE*/\n"},
        RefusalCase{"a declared type that is none (the marker takes the type from where it stands)",
                    "-- name: Get :many\nSELECT id FROM loans WHERE DATE(loaned_at) = ? /*:day frob*/;\n",
                    "2:48: the type frob cannot be read: unknown column type frob\n"},
        RefusalCase{"a declared type without C form", "-- name: Get :many\nSELECT id AS c /*:point*/ FROM books;\n",
                    "2:16: the type point has no C form\n"},
        RefusalCase{"a result column without a name", "-- name: Get :many\nSELECT COUNT(*) FROM books;\n",
                    "2:8: the result column COUNT(*) has no name; give it one: COUNT(*) AS name\n"},
        RefusalCase{"a result column of no type the reader knows",
                    "-- name: Get :many\nSELECT DATE_FORMAT(joined, '%Y') AS y FROM members;\n",
                    "2:8: the type of DATE_FORMAT(joined, '%Y') is not one the reader can tell; give it: "
                    "DATE_FORMAT(joined, '%Y') AS y /*:TYPE*/, e.g. /*:varchar(80)*/, or CAST(... AS TYPE)\n"},
        RefusalCase{"two result columns of one member",
                    "-- name: Get :many\nSELECT b.id, l.id FROM books b JOIN loans l ON l.book_id = b.id;\n",
                    "2:14: the result columns b.id and l.id would both be the member Id; give one of them another "
                    "name: l.id AS other_name\n"},
        RefusalCase{"a column without C form", "-- name: Get :many\nSELECT * FROM places;\n",
                    "2:8: the result column spot has the type point, which has no C form\n"},
        RefusalCase{"a SELECT of an exec kind", "-- name: Get :exec\nSELECT id FROM books;\n",
                    "1:1: a SELECT gives rows: make the query :one or :many\n"},
        RefusalCase{"an UPDATE that is to give rows", "-- name: Get :one\nUPDATE books SET pages = ? WHERE id = ?;\n",
                    "1:1: an UPDATE gives no rows: make the query :exec, :execrows or :execlastid\n"},
        RefusalCase{"a new key of a DELETE", "-- name: Get :execlastid\nDELETE FROM books WHERE id = ?;\n",
                    "1:1: a DELETE gives no new key: make the query :exec or :execrows\n"},
        RefusalCase{"a new key of a table without AUTO_INCREMENT",
                    "-- name: Get :execlastid\nINSERT INTO tags (book_id, tag) VALUES (?, ?);\n",
                    "1:1: table tags has no AUTO_INCREMENT column, so the insert gives no new key: make the query "
                    ":exec\n"},
        RefusalCase{"a slice beside other values",
                    "-- name: Get :many\nSELECT id FROM books WHERE id IN (1, /*slice*/?);\n",
                    "2:47: a /*slice*/ ? stands alone in its IN list: x IN (/*slice*/?)\n"},
        RefusalCase{"a slice outside IN", "-- name: Get :many\nSELECT id FROM books WHERE id = /*slice*/?;\n",
                    "2:42: a /*slice*/ ? stands only alone in an IN list: x IN (/*slice*/?)\n"},
        RefusalCase{"/*slice*/ before no marker",
                    "-- name: Get :many\nSELECT id FROM books WHERE id IN (/*slice*/ 1);\n",
                    "2:35: /*slice*/ stands before no ?\n"},
        RefusalCase{"a note after no marker", "-- name: Get :many\nSELECT id FROM books WHERE id = 1 /*:one*/;\n",
                    "2:35: this /*:...*/ comment stands after no ? and no column of a select list\n"},
        RefusalCase{"the values of a row", "-- name: Get :exec\nINSERT INTO tags (book_id, tag) VALUES (?);\n",
                    "2:41: the row has 1 values for 2 columns\n"},
        RefusalCase{"the columns of a UNION",
                    "-- name: Get :many\nSELECT id FROM books UNION SELECT id, title FROM books;\n",
                    "2:28: this SELECT of the UNION has 2 columns, the first 1\n"},
        RefusalCase{"the types of a UNION", "-- name: Get :many\nSELECT id FROM books UNION SELECT title FROM books;\n",
                    "2:35: column 1 of the UNION is int(10) unsigned in the first SELECT and varchar(200) here; CAST "
                    "them to one type\n"},
        RefusalCase{"a syntax error", "-- name: Get :many\nSELECT id FROM books WHERE id = = 1;\n",
                    "2:33: expected an expression, found '='\n"},
        RefusalCase{
            "WITH", "-- name: Get :many\nWITH x AS (SELECT 1) SELECT * FROM x;\n",
            "2:1: WITH (a common table expression) is not understood; join the tables instead, or use a view\n"},
        RefusalCase{"a derived table", "-- name: Get :many\nSELECT x.id FROM (SELECT id FROM books) x;\n",
                    "2:19: a derived table (a SELECT in FROM) is not understood; join the tables, or use a view\n"},
        RefusalCase{"NATURAL JOIN", "-- name: Get :many\nSELECT id FROM tags NATURAL JOIN loans;\n",
                    "2:21: NATURAL JOIN is not understood; write JOIN ... USING (columns) or JOIN ... ON\n"},
        RefusalCase{"RETURNING", "-- name: Get :exec\nDELETE FROM books WHERE id = ? RETURNING title;\n",
                    "2:32: RETURNING is not understood; read the row with a SELECT of its own\n"},
        RefusalCase{"a window function",
                    "-- name: Get :many\nSELECT ROW_NUMBER() OVER (ORDER BY id) AS n FROM books;\n",
                    "2:21: window functions (OVER) are not understood\n"},
        RefusalCase{"a variable", "-- name: Get :many\nSELECT id FROM books WHERE id = @id;\n",
                    "2:33: user and system variables (@name) are not understood; pass a value as ?\n"},
        RefusalCase{
            "DELETE of two tables", "-- name: Get :exec\nDELETE b FROM books b;\n",
            "2:8: DELETE of several tables is not understood; delete from one table: DELETE FROM t WHERE ...\n"},
        RefusalCase{"a statement that is no query", "-- name: Get :exec\nDROP TABLE books;\n",
                    "2:1: expected SELECT, INSERT, REPLACE, UPDATE or DELETE, found 'DROP'\n"},
        RefusalCase{"an unknown kind", "-- name: Get :all\nSELECT id FROM books;\n",
                    "1:1: unknown kind :all; the kind is :one, :many, :exec, :execrows or :execlastid\n"},
        RefusalCase{"a name line without a kind", "-- name: Q\nSELECT id FROM books;\n",
                    "1:1: expected -- name: Name :kind, the kind :one, :many, :exec, :execrows or :execlastid\n"},
        RefusalCase{
            "a query name in lower case", "-- name: getBook :one\nSELECT id FROM books;\n",
            "1:1: the query name getBook does not begin with an upper-case letter (GetAuthor, LoansOfMember)\n"},
        RefusalCase{"a query name like a macro", "-- name: EOF :one\nSELECT id FROM books;\n",
                    "1:1: the query name EOF has no lower-case letter, as a C macro might (GetAuthor)\n"},
        RefusalCase{"a query name with _", "-- name: Get_Book :one\nSELECT id FROM books;\n",
                    "1:1: the query name Get_Book is no name of letters and digits (GetAuthor, LoansOfMember)\n"},
        RefusalCase{"a query name of the generated code", "-- name: DbError :one\nSELECT id FROM books;\n",
                    "1:1: the query name DbError is a type of the generated code\n"},
        RefusalCase{"a query named as the record of another",
                    "-- name: Get :one\nSELECT id FROM books;\n-- name: GetRow :one\nSELECT id FROM books;\n",
                    "3:1: the query GetRow and the GetRow record of the query Get (line 1) would have one name; "
                    "name it otherwise\n"},
        RefusalCase{"a query defined twice",
                    "-- name: Get :one\nSELECT id FROM books;\n-- name: Get :one\nSELECT id FROM books;\n",
                    "3:1: the query Get is defined twice, first on line 1\n"},
        RefusalCase{"a statement without a name line", "SELECT id FROM books;\n",
                    "1:1: a statement without a -- name: line; begin it with -- name: Name :kind\n"},
        RefusalCase{"a name line without a statement", "-- name: Get :one\n-- name: Other :one\nSELECT 1 AS one;\n",
                    "1:1: this query has no statement; end it with ;\n"},
        RefusalCase{"a statement that does not end before the next name line",
                    "-- name: Get :one\nSELECT id FROM books\n-- name: Other :one\nSELECT 1 AS one;\n",
                    "3:1: this -- name: line stands inside the statement of Get; end that statement with ;\n"},
        RefusalCase{"an unterminated string", "-- name: Get :one\nSELECT id FROM books WHERE title = 'x;\n",
                    "2:36: unterminated string\n"},
        RefusalCase{"no query at all", "-- just a comment\n",
                    "1:1: no query; each begins with -- name: Name :kind\n"}));

// One file with several faulty queries: each is told, in the order of the
// file, and the sound one is typed all the same.
TEST(Queries, EveryProblemOfAFileIsListed) {
    const Typed t = type_text(
        "-- name: Ax :many\nSELECT nope FROM books;\n"
        "-- name: Bx :one\nSELECT id FROM members WHERE id = ?;\n"
        "-- name: Cx :exec\nUPDATE books SET title = ? WHERE pages = DATE(?);\n"
        "-- name: Dx :many\nSELECT FROM books;\n");
    EXPECT_EQ("2:8: unknown column nope\n"
              "6:47: the type of this ? cannot be told from where it stands; give it: ? /*:name TYPE*/, e.g. ? "
              "/*:since datetime*/\n"
              "8:8: expected an expression, found 'FROM'\n",
              joined(t.problems));
    // Three of the four queries remain. Ax keeps its place in spite of its unknown column, so Bx
    // is still at index 1; a caller must therefore look at the problems and not take a listed
    // query for a sound one. The check is fatal because queries[1] is read next.
    ASSERT_EQ(3u, t.file.queries.size());
    EXPECT_EQ("Bx", t.file.queries[1].name);
    EXPECT_EQ("id int(10) unsigned", describe(t.file.queries[1].parameters));
}

// What the generator gets besides the types: the text cut at the slices,
// the statement for the comment, the comment lines, and which parameter
// every marker binds.
TEST(Queries, TextsAndMarkersForTheGenerator) {
    const Typed t = type_text(
        "-- name: Pick :many\n"
        "-- The books of some ids, or of one title.\n"
        "--  Two lines.\n"
        "SELECT id FROM books\n"
        "  WHERE (id IN (/*slice*/ ? /*:ids*/) AND title = ? /*:t*/)\n"
        "     OR title = ? /*:t*/ OR pages > ?;\n");
    ASSERT_EQ("", joined(t.problems));
    const tavrin::Query& q = t.file.queries[0];
    EXPECT_EQ("Pick", q.name);
    EXPECT_EQ(tavrin::Query::Kind::many, q.kind);
    EXPECT_EQ(1, q.line);
    // The two dashes and one space after them are cut from each comment line, and the lines are
    // joined by a newline with none at the end. A second space is content: the line with two
    // spaces after its dashes keeps one.
    EXPECT_EQ("The books of some ids, or of one title.\n Two lines.", q.doc);
    // The line breaks and the indentation of the source stay, while the slice and name notes go
    // together with the spaces around them, so the first marker shrinks to (?). The closing
    // semicolon is not part of the text.
    EXPECT_EQ("SELECT id FROM books\n  WHERE (id IN (?) AND title = ?)\n     OR title = ? OR pages > ?", q.sql);
    ASSERT_EQ(2u, q.pieces.size());
    // The marker of the slice itself is in neither piece: the first ends right after the opening
    // parenthesis and the second begins with the closing one, which leaves the gap for the slice's
    // values. Unlike in q.sql, each line break and its indentation are folded into one space. The
    // other markers stay in the text.
    EXPECT_EQ("SELECT id FROM books WHERE (id IN (", q.pieces[0]);
    EXPECT_EQ(") AND title = ?) OR title = ? OR pages > ?", q.pieces[1]);
    // Three parameters for four markers, because both markers named t are one parameter. The last
    // has no name of its own and takes that of the column it is compared with, pages.
    EXPECT_EQ("ids int(10) unsigned[], t varchar(200), pages smallint(5) unsigned", describe(q.parameters));
    // One entry for each marker in the order of the text, each an index into q.parameters: ids is
    // 0, t is 1 twice, pages is 2. A value for t thus has to be bound at two places. The extra
    // parentheses keep the preprocessor from splitting the macro's argument at the commas inside
    // the braces.
    EXPECT_EQ((std::vector<std::size_t>{0, 1, 1, 2}), q.markers);
    // The name of the file without its extension, as type_text passes q.sql.
    EXPECT_EQ("q", t.file.name);
}

// An INSERT that leaves out a NOT NULL column without a default is warned
// about where the code is generated, not found when the server refuses the
// row in strict mode; the file is generated all the same.
TEST(Queries, AnInsertThatLeavesOutARequiredColumnIsWarnedAbout) {
    const std::string warned = "warning 2:13: the INSERT leaves out the column ";
    const std::string strict =
        ", which is NOT NULL without a default: a server in strict SQL mode (the default) refuses the row; give it a "
        "value";
    struct Case {
        const char* statement;
        std::string problems;
    };
    const Case cases[] = {
        {"INSERT INTO members (name) VALUES (?)", warned + "email" + strict},
        {"INSERT INTO members SET name = ?", warned + "email" + strict},
        {"INSERT INTO loans (member_id) SELECT id FROM members",
         warned + "book_id" + strict + "\n" + warned + "loaned_at" + strict},
        {"REPLACE INTO members (name) VALUES (?)",
         "warning 2:14: the REPLACE leaves out the column email" + strict},
        // The key is auto-increment, the rest nullable: nothing to tell.
        {"INSERT INTO members (email) VALUES (?)", ""},
        {"INSERT INTO members SET email = ?", ""},
        {"INSERT INTO members VALUES (?, ?, ?, ?, ?)", ""},
        {"INSERT INTO loans (member_id, book_id, loaned_at) VALUES (?, ?, NOW())", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.problems.empty() ? "" : c.problems + "\n", joined(type_text(std::string("-- name: Add :exec\n") + c.statement + ";\n").problems))
            << c.statement;
}

std::string repeated(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

// Deep nesting is refused, never a crash: the parser's recursion and that of
// the typing, which walks the tree, are bounded.  A chain (a + b + ...,
// JOINs, UNIONs) makes the tree one level deeper with every link, so its
// links count as levels too; a file of 12 KB crashed the typing before.
TEST(Queries, DeepNestingAndLongChainsAreRefused) {
    const std::string head = "-- name: Get :many\n";
    const std::vector<std::string> deep = {
        "SELECT id FROM books WHERE id = " + repeated("(", 5000) + "1" + repeated(")", 5000),
        "SELECT id" + repeated("+id", 6000) + " AS n FROM books",
        "SELECT id FROM books" + repeated(" UNION ALL SELECT id FROM books", 10000),
        "SELECT b.id FROM books b" + repeated(" JOIN books", 30000),
        "SELECT b.id FROM books b" + repeated(", books", 5000),
        "SELECT id FROM books WHERE id = 1" + repeated(" OR id = 1", 5000),
        "SELECT id FROM books WHERE id = 1" + repeated(" AND id = 1", 5000),
        "SELECT id FROM books WHERE id = 1" + repeated(" XOR id = 1", 5000),
        "SELECT id FROM books WHERE id" + repeated(" = id", 5000),
        "SELECT id FROM books WHERE id" + repeated(" IS NULL", 5000),
        "SELECT id FROM books WHERE " + repeated("NOT ", 5000) + "id",
        "SELECT " + repeated("(SELECT ", 2000) + "1" + repeated(")", 2000) + " AS n",
        "SELECT id FROM books WHERE " + repeated("(id + ", 2000) + "1" + repeated(")", 2000) + " = 1",
    };
    for (const std::string& statement : deep) {
        const Typed t = type_text(head + statement + ";\n");
        ASSERT_EQ(1u, t.problems.size()) << statement.substr(0, 60);
        EXPECT_EQ(0u, t.problems[0].find("2:")) << t.problems[0];
        EXPECT_NE(std::string::npos, t.problems[0].find("nested more deeply than 250 levels")) << t.problems[0];
    }
    const std::vector<std::string> fine = {
        "SELECT id FROM books WHERE id = " + repeated("(", 20) + "?" + repeated(")", 20),
        "SELECT id" + repeated("+id", 200) + " AS n FROM books",
        "SELECT id FROM books" + repeated(" UNION ALL SELECT id FROM books", 200),
        "SELECT b.id FROM books b" + repeated(" JOIN books USING (id)", 1) + repeated(" CROSS JOIN tags", 100),
        "SELECT id FROM books WHERE id = ?" + repeated(" OR id = ?", 200),
    };
    for (const std::string& statement : fine) {
        const Typed t = type_text(head + statement + ";\n");
        for (const std::string& p : t.problems)
            EXPECT_EQ(std::string::npos, p.find("nested")) << p;
    }
}

// With a server (--server) the statement is prepared there: the result
// columns take the server's types (an expression needs none declared), a
// statement the server refuses is a problem at the place its message
// names, and a result the model does not match is told.
TEST(Queries, TheServersWordOnTheStatement) {
    // The callback in these options plays the server, so the test needs no connection.
    corvenda::TypingOptions o;
    std::vector<std::string> sent;
    // The one result column that the callback reports for each statement it accepts, whatever that
    // statement selects. It fits the first query and not the last, so both outcomes come from the
    // same column.
    corvenda::PreparedColumn label;
    label.name = "label";
    label.type = 7;
    label.type_name = "varchar(104)";
    label.length = 416;
    label.is_nullable = true;
    // The callback returns true with the number of markers and the result columns filled in, or
    // false with the server's message. It holds sent and label by reference, so both must outlive
    // the call of type_text.
    o.prepare = [&](const std::string& sql, unsigned& markers, std::vector<corvenda::PreparedColumn>& columns,
                    std::string& message) {
        sent.push_back(sql);
        if (sql.find("COUNTT") != std::string::npos) {
            // The function's name stands here without quotes and with its database in front, and
            // the problem is expected at the start of the statement, 4:1.
            message = "FUNCTION corvenda_test.COUNTT does not exist";
            return false;
        }
        if (sql.find("LEFT") != std::string::npos) {
            message = "Incorrect parameter count in the call to native function 'LEFT'";
            return false;
        }
        // Counting question marks is enough, since none of this test's statements has one inside a
        // string.
        markers = static_cast<unsigned>(std::count(sql.begin(), sql.end(), '?'));
        columns = {label};
        return true;
    };
    const Typed t = type_text(
        "-- name: Ax :many\nSELECT CONCAT_WS('/', email, name) AS label FROM members WHERE id IN (/*slice*/?);\n"
        "-- name: Bx :many\nSELECT COUNTT(*) AS n FROM books;\n"
        "-- name: Cx :many\nSELECT id,\n  LEFT(title) AS t FROM books;\n"
        "-- name: Dx :many\nSELECT id, title FROM books;\n",
        o);
    EXPECT_EQ("4:1: the server refuses the statement: FUNCTION corvenda_test.COUNTT does not exist\n"
              "7:3: the server refuses the statement: Incorrect parameter count in the call to native function "
              "'LEFT'\n"
              "9:1: the server gives 1 result columns, the reader 2 from the model: is the model the server's?\n",
              joined(t.problems));
    // All four were sent, so a refusal does not keep later statements from the server.
    ASSERT_EQ(4u, sent.size());
    // The text sent is the one without notes, with a single marker in place of the slice, as in
    // q.sql: the number of values is not known yet when the statement is prepared.
    EXPECT_EQ("SELECT CONCAT_WS('/', email, name) AS label FROM members WHERE id IN (?)", sent[0]);
    // The type and the question mark are the callback's. Without a server such an expression needs
    // a declared type, as the refusal of DATE_FORMAT shows.
    EXPECT_EQ("label varchar(104)?", describe(t.file.queries[0].results));
}

}  // namespace
