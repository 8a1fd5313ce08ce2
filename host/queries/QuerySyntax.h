// The syntax of one statement of a query file, as the query parser
// (QueryParser.h) reads it and the typing (QueryTyping.h) walks it: only
// what the typing needs to know (which tables, which columns, where every
// marker stands), not a form to print the statement again.  The statement
// text sent to the server is the file's own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace corvenda {
namespace queries {

// A place in the query file, counted from 1.
struct Position {
    int line = 0;
    int column = 0;
};

struct Select;

// What a marker's comments say: `/*slice*/ ?` and `? /*:name TYPE*/`.
struct MarkerNote {
    Position at;                 // of the ?
    bool slice = false;
    std::string name;            // given in /*:name*/; empty when none
    std::string type;            // given in /*:name TYPE*/, as written; empty when none
    Position type_at;
    bool nullable = false;       // /*:name TYPE NULL*/
};

// One node of an expression.
struct Node {
    enum Kind {
        number,     // 12, 1.5, 0x1F
        text,       // 'abc'
        null,       // NULL
        boolean,    // TRUE, FALSE
        marker,     // ?: `index` is its number among the statement's markers
        column,     // qualifier.name or name
        star,       // the * of COUNT(*)
        function,   // name(args); `distinct` for COUNT(DISTINCT x)
        unary,      // op arg: -, +, ~, !, NOT, BINARY
        binary,     // arg op arg: arithmetic and bit operators, AND, OR, XOR
        compare,    // arg op arg: =, <>, !=, <, <=, >, >=, <=>
        is,         // arg IS [NOT] NULL/TRUE/FALSE/UNKNOWN: `name` the word
        in_list,    // args[0] [NOT] IN (args[1..])
        in_select,  // args[0] [NOT] IN (select)
        between,    // args[0] [NOT] BETWEEN args[1] AND args[2]
        like,       // args[0] [NOT] LIKE args[1] [ESCAPE args[2]]; also REGEXP, RLIKE (op)
        case_when,  // CASE [operand] WHEN a THEN b ... [ELSE c] END
        cast,       // CAST(args[0] AS type), CONVERT(args[0], type): `type` as written
        subquery,   // (select), a scalar
        exists,     // EXISTS (select)
        interval,   // INTERVAL args[0] unit: `name` the unit
        row,        // (a, b, ...)
        default_value,  // DEFAULT, DEFAULT(column): `name` the column
        values_of,  // VALUES(column) in ON DUPLICATE KEY UPDATE: `name` the column
    };

    Kind kind = number;
    Position at;
    std::string op;         // operator, lower case: "=", "+", "and", "not", "like"
    std::string qualifier;  // column: the table or alias, empty when none
    Position qualifier_at;
    std::string name;       // column and function names as written; the literal of a number; the word of IS
    std::string value;      // a text literal's value
    std::string type;       // cast: the type as written, "char(10)", "signed"
    bool negated = false;   // NOT IN, NOT BETWEEN, NOT LIKE, IS NOT
    bool distinct = false;  // COUNT(DISTINCT x)
    bool case_operand = false;  // CASE x WHEN ...: args[0] is the operand
    bool case_else = false;     // the last of args is the ELSE
    int index = -1;             // marker
    std::vector<std::unique_ptr<Node>> args;
    std::unique_ptr<Select> select;  // in_select, subquery, exists
    std::string source;  // the text of the expression as written, for messages (select items only)
};

using NodePtr = std::unique_ptr<Node>;

// One item of a select list.
struct SelectItem {
    Position at;
    bool star = false;       // * or qualifier.*
    std::string qualifier;   // of qualifier.*
    NodePtr expr;
    std::string alias;       // AS alias; empty when none
    std::string type;        // /*:TYPE*/ after the item, as written; empty when none
    Position type_at;
    bool type_nullable = false;  // /*:TYPE NULL*/: the declared column may be NULL
    bool type_not_null = false;  // /*:TYPE NOT NULL*/
    std::string source;      // the expression's text as written (without its alias), for messages
    // * and qualifier.*: its tokens in the statement's, [first_token,
    // end_token), which the statement sent replaces with the columns.
    std::size_t first_token = 0;
    std::size_t end_token = 0;
};

// A table of FROM, or a join of two.
struct TableRef {
    enum Kind { table, join } kind = table;
    Position at;
    std::string name;   // table: its name (the last part of db.table)
    std::string alias;  // table: AS alias; empty when none
    // join: left and right, how they are joined, and ON or USING
    enum Join { inner, cross, left_outer, right_outer } join_kind = inner;
    std::unique_ptr<TableRef> left, right;
    NodePtr on;
    std::vector<std::string> using_columns;
    std::vector<Position> using_at;
};

struct Select {
    Position at;
    std::vector<SelectItem> items;
    std::unique_ptr<TableRef> from;  // null without FROM
    NodePtr where;
    std::vector<NodePtr> group_by;
    NodePtr having;
    std::vector<NodePtr> order_by;
    NodePtr limit, offset;
    // SELECT ... UNION [ALL] SELECT ...: the next select of the union; the
    // ORDER BY and LIMIT of the whole union stand on the last.
    std::unique_ptr<Select> union_next;
};

// SET column = value, in UPDATE, INSERT ... SET and ON DUPLICATE KEY UPDATE.
struct Assignment {
    Position at;            // of the column
    Position qualifier_at;  // of the qualifier, when there is one
    std::string qualifier;
    std::string column;
    NodePtr value;
};

struct Statement {
    enum Kind { select, insert, update, remove } kind = select;
    Position at;
    std::unique_ptr<Select> query;  // select; the SELECT of INSERT ... SELECT
    // insert: INSERT or REPLACE INTO table [(columns)] VALUES (...), ... |
    // SET ... | SELECT ...; [ON DUPLICATE KEY UPDATE ...]
    bool replace = false;
    std::unique_ptr<TableRef> tables;  // insert and remove: the table; update: the tables
    std::vector<std::string> columns;
    std::vector<Position> columns_at;
    bool columns_given = false;
    std::vector<std::vector<NodePtr>> rows;
    std::vector<Assignment> set;           // update, insert ... SET
    std::vector<Assignment> on_duplicate;  // insert
    NodePtr where;                         // update, remove
    std::vector<NodePtr> order_by;         // update, remove
    NodePtr limit;                         // update, remove
};

}  // namespace queries
}  // namespace corvenda
