// The typing of a query file's queries: the scopes of the statements (their
// tables and aliases, the inner sides of outer joins), the type of every
// expression where it can be told, the types and names that flow from a
// column to the markers beside it, then the parameters and result columns
// of each query, checked as members of C records.
#include "QueryTyping.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "CommandLine.h"
#include "DdlReader.h"
#include "NameChecks.h"
#include "Options.h"
#include "TypeMap.h"
#include "generate/TavrinBase.h"
#include "interface/TypeCodes.h"

namespace corvenda {

namespace {

using namespace queries;
namespace code = tavrin::type_code;

std::string lower(const std::string& text) { return ddl::lower(text); }

// Compares column names, result names and table names without regard to case. Qualifiers and
// aliases do not go through here: add_sources, resolve and target compare them exactly, so `L.id`
// does not find the alias `l`.
bool same_name(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// What the values of a type are, as far as the typing asks.
enum class Family { unknown, integer, decimal, floating, text, temporal, year, other, interval };

// The type of a value: a column's, a declared one, or an expression's.
struct Type {
    // False means the typing cannot tell the type; the rest of the struct may then still say
    // something, as `nullable` does for a NULL literal or `family` for an INTERVAL. Code that uses
    // the type as a source for markers tests this first.
    bool known = false;
    int code = 0;
    int extended_type = 0;  // Column::extended_type
    int length = 0;         // byte capacity of a declared text or of sized bytes
    std::string type_name;
    bool is_unsigned = false;
    // Whether the value may be NULL. For a marker it is cleared in assign, because a parameter's
    // own nullability is kept in Marker::nullable.
    bool nullable = false;
    Family family = Family::unknown;
    int digits = 0;  // numbers: the precision of a decimal, the digits of an integer type
    int scale = 0;
    // Becomes the name of an unnamed marker beside the value. Expressions that compute something
    // new clear it, so that `-l.amount` is not taken for the column itself.
    std::string column;  // the column's own name, when the value is one column's
    std::string origin;  // what the value is, for comments and messages: "l.member_id"
    // A column that is not there (told already): the markers beside it are
    // not told of again.
    bool failed = false;
};

// Decimal digits of the largest value of each integer type; known_function adds to them for SUM
// and AVG. A signed medium ends at 8388607 (7 digits), an unsigned one at 16777215 (8). Codes
// without a case of their own count as 64-bit: 19 digits signed, 20 unsigned.
int integer_digits(int type_code, bool is_unsigned) {
    switch (type_code) {
        case code::tiny: return 3;
        case code::small: return 5;
        case code::medium: return is_unsigned ? 8 : 7;
        case code::integer: return 10;
        default: return is_unsigned ? 20 : 19;
    }
}

// The precision and scale of "decimal(p,s)".
void decimal_digits(const std::string& type_name, int& digits, int& scale) {
    // Works on the type's text: "decimal(12,2)" gives 12 and 2, since atoi stops at the comma and
    // at the parenthesis. Without parentheses the SQL default of (10,0) stays, and without a comma
    // the scale stays 0.
    const std::size_t open = type_name.find('(');
    digits = 10;
    scale = 0;
    if (open == std::string::npos) return;
    digits = std::atoi(type_name.c_str() + open + 1);
    const std::size_t comma = type_name.find(',', open);
    if (comma != std::string::npos) scale = std::atoi(type_name.c_str() + comma + 1);
}

// Groups type codes by what the typing does with them. The code alone is not enough for long_text,
// so the type's name has to be passed too.
Family family_of(int type_code, const std::string& type_name) {
    switch (type_code) {
        case code::tiny: case code::small: case code::medium: case code::integer: case code::big:
        case code::big_alias:
            return Family::integer;
        case code::single: case code::real: case code::real_alias: return Family::floating;
        case code::decimal: return Family::decimal;
        // This code carries both long texts and decimals, and only the name tells them apart.
        // Treating a decimal as text would stop binary() from handing its type to a marker beside
        // it and would leave SUM and AVG without a type.
        case code::long_text:
            return type_name.compare(0, 7, "decimal") == 0 || type_name.compare(0, 7, "numeric") == 0 ? Family::decimal
                                                                                                 : Family::text;
        case code::fixed_text: case code::varying_text: case code::value_text: return Family::text;
        case code::date: case code::time_of_day: case code::date_time: case code::fraction_time:
            return Family::temporal;
        // Kept apart from the integers because its digits are not set by integer_digits; SUM and
        // AVG count a year as 4 digits.
        case code::year: return Family::year;
        default: return Family::other;
    }
}

// Derives family, digits and scale from the other fields, so it has to run after code,
// extended_type, type_name and is_unsigned are set. An extended type outranks the code: whole_text
// is text, every other non-zero extended type is `other`.
void set_family(Type& t) {
    t.family = t.extended_type == code::whole_text ? Family::text
               : t.extended_type != 0              ? Family::other
                                                   : family_of(t.code, t.type_name);
    if (t.family == Family::integer) t.digits = integer_digits(t.code, t.is_unsigned);
    if (t.family == Family::decimal) decimal_digits(t.type_name, t.digits, t.scale);
}

// A marker of the statement, with what the typing found out about it.
struct Marker {
    // What the reader found in the comments beside the ?, copied, so the query's syntax stays
    // untouched.
    MarkerNote note;
    // Set once the marker has a type, from a declaration or from its place. From then on assign
    // leaves type and name alone.
    bool typed = false;
    // The type came from the marker's own comment. In parameters() such a type outranks the ones
    // derived from places for the same name.
    bool declared = false;
    Type type;
    std::string name;  // derived from where it stands: the column's name, "limit"
    // The parameter may be sent as NULL: declared so, or standing where may_be_null was called for
    // it. It is independent of type.nullable.
    bool nullable = false;
    // Set by in_list when the slice stands in an IN list, also when a problem was already told
    // about that list. type() reports the slices where it is still false.
    bool slice_ok = false;
    // The slice belongs to a NOT IN; passed on to the parameter as slice_excludes.
    bool excludes = false;
    bool excused = false;  // untyped because of a problem told already
};

// A result column of a select.
struct Result {
    // The alias, else the column's name; empty for an unnamed expression, which check_results
    // reports.
    std::string name;
    Type type;
    Position at;
    // For a column from `*` this is "table.column", otherwise the item's text as written; it is
    // used in messages and as the comment of the result value.
    std::string origin;
};

// A table of a statement, as the statement names it.
struct Source {
    std::string name;  // the alias, else the table's name
    // Points into the model, which has to outlive the scope. add_sources puts a source into a
    // scope only after find_table gave it a table, so code walking the sources does not test for
    // null.
    const Table* table = nullptr;
    bool outer = false;  // the inner side of an outer join: every column may be NULL
};

// What names can mean at one place of a statement. Scopes form a chain through `outer`: resolve
// starts at the innermost one and goes outwards, which is how a correlated subquery reaches the
// tables around it. Copies are cheap in meaning: select() copies a scope to add aliases for its
// later clauses.
struct Scope {
    std::vector<Source> sources;
    // Columns named by a USING of this scope. resolve lets such a column stand in several tables
    // without calling it ambiguous.
    std::vector<std::string> using_columns;  // lower case
    // Not owned; it points to the scope of the select around this one, which lives on the caller's
    // stack while the inner select is typed.
    const Scope* outer = nullptr;
    // The result columns of the select, which GROUP BY, HAVING and ORDER BY
    // may name; ORDER BY looks at them before the tables.
    const std::vector<Result>* aliases = nullptr;
    // Set for ORDER BY alone: a name is looked up among the result columns before the tables. For
    // GROUP BY and HAVING the tables come first.
    bool aliases_first = false;
};

// A problem that a server could take away: a result column whose type the
// typing cannot tell.
struct Found {
    QueryProblem problem;
    // True for a missing result type, the one kind of problem on_server can settle. Problems
    // without it keep the statement from being prepared at all.
    bool needs_type = false;
};

class Typer {
public:
    // Keeps references to the model and the options and pointers to the model's tables, so both
    // have to outlive the object, and the model's table list must not change meanwhile. Should a
    // table name occur twice, emplace keeps the first.
    Typer(const Model& model, const TypingOptions& options) : model_(model), options_(options) {
        for (const Table& t : model.tables) tables_.emplace(t.name, &t);
    }

    // Types one query into `out`; its problems are added to `problems`.
    void type(const ReadQuery& q, tavrin::Query& out, std::vector<QueryProblem>& problems) {
        found_.clear();
        markers_.clear();
        results_.clear();
        stars_.clear();
        broken_ = false;
        for (const MarkerNote& note : q.syntax.markers) {
            Marker m;
            m.note = note;
            if (!note.type.empty()) {
                std::string why;
                m.type = declared(note.type, why);
                if (!why.empty()) problem(note.type_at, why);
                m.typed = m.declared = m.type.known;
            }
            m.nullable = note.nullable;
            markers_.push_back(std::move(m));
        }
        const Statement& st = q.syntax.statement;
        statement(q, st);
        for (const Marker& m : markers_)
            if (m.note.slice && !m.slice_ok)
                problem(m.note.at, "a /*slice*/ ? stands only alone in an IN list: x IN (/*slice*/?)");

        out.name = q.name;
        out.kind = q.kind;
        out.line = q.at.line;
        out.doc = q.doc;
        parameters(out);
        bool needs_type = false;
        bool others = false;
        for (const Found& f : found_)
            if (!f.problem.warning) (f.needs_type ? needs_type : others) = true;
        if (options_.prepare && !others) on_server(q, st, needs_type);
        for (const Result& r : results_) out.results.push_back(value_of(r.name, r.type, r.origin));
        check_results(out);
        for (const Found& f : found_) problems.push_back(f.problem);
    }

private:
    // --- problems ---------------------------------------------------------

    void problem(Position at, const std::string& message, bool needs_type = false) {
        found_.push_back(Found{QueryProblem{at.line, at.column, message}, needs_type});
    }
    void warn(Position at, const std::string& message) {
        found_.push_back(Found{QueryProblem{at.line, at.column, message, true}, false});
    }

    // --- types --------------------------------------------------------------

    // A type as declared in a comment or a CAST ("varchar(80)", "int
    // unsigned"), mapped as a table's column of that type; `why` when it is
    // none or has no C form.
    Type declared(const std::string& text, std::string& why) {
        // Starts unknown and becomes known only at the end, so each early return gives back a type
        // that is not used for markers.
        Type t;
        try {
            const MappedType m = map_type(parse_column_type(text), "utf8mb4");
            t.code = m.code;
            t.extended_type = m.extended;
            t.type_name = m.type_name;
            t.is_unsigned = m.is_unsigned;
            // A text's length is a capacity in bytes, worked out from its characters and the
            // configured bytes per character; other sized types bring their bytes along. Types
            // with neither keep length 0.
            if (tavrin::is_declared_text_code(m.code)) t.length = text_capacity(m.characters, options_.text_bytes);
            else if (m.bytes > 0) t.length = static_cast<int>(m.bytes);
        } catch (const ReadError& e) {
            why = "the type " + text + " cannot be read: " + e.message();
            return t;
        } catch (const std::invalid_argument& e) {
            why = "the type " + text + " cannot be used: " + e.what();
            return t;
        }
        // The type was read, but there may be no C member for it. Stopping here tells the problem
        // at the declaration, where the user can change it.
        if (!tavrin::is_extended_supported_code(tavrin::extended_code(t.code, t.extended_type))) {
            why = "the type " + text + " has no C form";
            return t;
        }
        // The fields set_family reads are all filled by now; family, digits and scale follow from
        // them.
        t.known = true;
        set_family(t);
        return t;
    }

    // A type the typing itself gives ("bigint(21)", "datetime").
    Type named(const std::string& text, bool nullable) {
        std::string why;
        // `why` is dropped here: the texts come from the typing, not from the query file. Should
        // one be refused all the same, as a literal too long for varchar might be, the result is
        // simply an unknown type.
        Type t = declared(text, why);
        t.nullable = nullable;
        t.origin.clear();
        return t;
    }

    // The type of CAST(x AS type) and CONVERT(x, type): MariaDB's names of
    // the types a value can be converted to, as a column's.
    Type cast_to(const std::string& written, const Type& from, Position at) {
        // Works on the first word, split at its parenthesis: "DECIMAL(10,2)" becomes base
        // "decimal" and args "(10,2)", which are put together again as a column type. Words after
        // the first are not needed for the names listed below.
        std::vector<std::string> words = annotation_words(written);
        for (std::string& w : words) w = lower(w);
        std::string first = words.empty() ? "" : words[0];
        const std::size_t open = first.find('(');
        const std::string base = first.substr(0, open);
        const std::string args = open == std::string::npos ? "" : first.substr(open);
        std::string as;
        // CAST gives a 64-bit integer whatever the width of the source, hence bigint.
        if (base == "signed" || base == "integer" || base == "int") as = "bigint";
        else if (base == "unsigned") as = "bigint unsigned";
        else if (base == "char" || base == "nchar" || base == "varchar") {
            // With a length, CHAR(10) is taken as varchar(10). Without one the length has to come
            // from the value: a declared text keeps its capacity and only its code becomes
            // varying_text. For a number or a marker there is nothing to take it from.
            if (!args.empty()) {
                as = "varchar" + args;
            } else if (from.known && from.family == Family::text && tavrin::is_declared_text_code(from.code) &&
                       from.extended_type == 0) {
                Type t = from;
                t.code = code::varying_text;
                return t;
            } else {
                // The caller gets an unknown type back. In a select list the growth of found_ then
                // keeps a second message about the same item from being added.
                problem(at, "CAST(... AS CHAR) needs a length here: CAST(... AS CHAR(n))");
                return Type();
            }
        } else if (base == "decimal" || base == "numeric" || base == "dec" || base == "fixed") as = "decimal" + args;
        else if (base == "double" || base == "real") as = "double";
        else if (base == "float") as = "float";
        else if (base == "date" || base == "datetime" || base == "time" || base == "timestamp") as = base + args;
        else if (base == "json") as = "longtext";
        else as = written;
        // A type name not listed above is tried as a column type as written, and declared() says
        // what is wrong when it is none.
        std::string why;
        Type t = declared(as, why);
        if (!why.empty()) problem(at, why);
        return t;
    }

    // The type of conditions and truth values. A NULL operand makes most of them NULL, so callers
    // pass on whether one may occur.
    Type int_result(bool nullable) { return named("int(1)", nullable); }

    // --- scopes -----------------------------------------------------------

    const Table* find_table(const std::string& name, Position at) {
        // Looks for the exact name first. If that fails, a table that differs only in case is
        // named in the message, and otherwise the closest name. Null means the problem has been
        // told, so callers only have to stop.
        const auto found = tables_.find(name);
        if (found != tables_.end()) return found->second;
        std::vector<std::string> names;
        for (const Table& t : model_.tables) {
            if (same_name(t.name, name)) {
                problem(at,
                        "no table " + name + "; the table is " + t.name + " (names of tables are told apart by case)");
                return nullptr;
            }
            // Collected for closest_name; the loop runs to its end only when no table differs by
            // case alone.
            names.push_back(t.name);
        }
        // An empty result means nothing was close enough to suggest, and the message then just
        // names the model.
        const std::string near = closest_name(name, names);
        problem(at, "no table " + name + (near.empty() ? " in the model" : "; did you mean " + near + "?"));
        return nullptr;
    }

    // Column names ignore case, unlike the table names in find_table. The pointer goes into the
    // model; null when there is no such column, which is left to the caller to report.
    static const Column* find_column(const Table& table, const std::string& name) {
        for (const Column& c : table.columns)
            if (same_name(c.name, name)) return &c;
        return nullptr;
    }

    // The type of a column as this statement sees it. A NOT NULL column becomes nullable when its
    // table is on the inner side of an outer join, since rows without a match give NULL there.
    Type column_type(const Source& s, const Column& c) {
        Type t;
        t.known = true;
        t.code = c.type;
        t.extended_type = c.extended_type;
        t.length = c.length;
        t.type_name = c.type_name;
        t.is_unsigned = c.is_unsigned;
        t.nullable = c.is_nullable || s.outer;
        // Column and origin differ in use: "member_id" can name a marker, "l.member_id" goes into
        // comments and messages.
        t.column = c.name;
        t.origin = s.name + "." + c.name;
        set_family(t);
        return t;
    }

    // Adds the tables of `r` to `scope`, in their order; the joins, for
    // their ON and USING, to `joins`.  False when a table is unknown.
    bool add_sources(const TableRef& r, Scope& scope, std::vector<const TableRef*>& joins) {
        if (r.kind == TableRef::table) {
            const Table* table = find_table(r.name, r.at);
            if (table == nullptr) return false;
            Source s;
            // An alias replaces the table's name: after `loan AS l` the qualifier `loan` no longer
            // matches this source.
            s.name = r.alias.empty() ? r.name : r.alias;
            s.table = table;
            // Two sources of one name would make a qualifier point to either. A table joined with
            // itself therefore needs an alias on at least one side.
            for (const Source& other : scope.sources)
                if (other.name == s.name) {
                    problem(r.at, s.name + " names two tables of the statement; give one of them an alias");
                    return false;
                }
            scope.sources.push_back(s);
            return true;
        }
        // The sources of a join are a run of the vector: [begin, middle) came from the left side
        // and [middle, end) from the right. This works because the recursion only appends.
        const std::size_t begin = scope.sources.size();
        if (!add_sources(*r.left, scope, joins)) return false;
        const std::size_t middle = scope.sources.size();
        if (!add_sources(*r.right, scope, joins)) return false;
        const std::size_t end = scope.sources.size();
        // Marks the whole side, not one table: in `a LEFT JOIN (b JOIN c)` both b and c become
        // nullable. In `a LEFT JOIN b RIGHT JOIN c`, b is marked by the inner join, and then a and
        // b by the outer one.
        if (r.join_kind == TableRef::left_outer)
            for (std::size_t k = middle; k < end; ++k) scope.sources[k].outer = true;
        if (r.join_kind == TableRef::right_outer)
            for (std::size_t k = begin; k < middle; ++k) scope.sources[k].outer = true;
        // Added after both sides, so inner joins come before the join around them, and make_scope
        // types their ON conditions in that order.
        joins.push_back(&r);
        return true;
    }

    // The scope of the tables `from`, with `outer` around it; false when a
    // table is unknown.
    bool make_scope(const TableRef* from, const Scope* outer, Scope& scope) {
        // Set before anything else, as the ON conditions typed below may name tables of the select
        // around this one.
        scope.outer = outer;
        if (from == nullptr) return true;
        std::vector<const TableRef*> joins;
        if (!add_sources(*from, scope, joins)) {
            // Remembered for the whole query, not just this scope: markers that stay untyped may
            // owe it to the unknown table, and parameters() then keeps quiet about them.
            broken_ = true;
            return false;
        }
        // Conditions are typed after all tables are in the scope and their `outer` flags are
        // final; typed earlier, a column could be missing or wrongly NOT NULL.
        for (const TableRef* j : joins) {
            if (j->on) condition(*j->on, scope);
            for (std::size_t k = 0; k < j->using_columns.size(); ++k) {
                const std::string& name = j->using_columns[k];
                // Counts the tables that have the column; below two there is nothing to join on.
                int sides = 0;
                for (const Source& s : scope.sources)
                    if (find_column(*s.table, name) != nullptr) ++sides;
                if (sides < 2) problem(j->using_at[k], "USING (" + name + ") needs the column in both tables joined");
                // Entered even after a problem, so that later uses of the column are not also
                // called ambiguous.
                scope.using_columns.push_back(lower(name));
            }
        }
        return true;
    }

    // Finds what a column name stands for, scope by scope from the inside out. Each failing path
    // adds one problem and returns failed(), so callers can excuse the markers beside the column
    // instead of complaining of them again.
    Type resolve(const Node& n, const Scope& scope) {
        std::vector<std::string> known;  // for "did you mean"
        for (const Scope* s = &scope; s != nullptr; s = s->outer) {
            // A qualified name is settled by the first source with that name. If the column is
            // missing there, the search stops: an inner alias hides an outer one of the same name.
            if (!n.qualifier.empty()) {
                for (const Source& source : s->sources) {
                    if (source.name != n.qualifier) continue;
                    if (const Column* c = find_column(*source.table, n.name)) return column_type(source, *c);
                    std::vector<std::string> names;
                    for (const Column& c : source.table->columns) names.push_back(c.name);
                    const std::string near = closest_name(n.name, names);
                    problem(n.at, "table " + source.table->name +
                                      (source.name != source.table->name ? " (" + source.name + ")" : "") +
                                      " has no column " + n.name +
                                      (near.empty() ? "" : "; did you mean " + near + "?"));
                    return failed();
                }
                continue;
            }
            // For ORDER BY: in `SELECT -price AS price ... ORDER BY price` the name means the
            // result column, not the table's.
            if (s->aliases_first && s->aliases != nullptr)
                for (const Result& r : *s->aliases)
                    if (same_name(r.name, n.name)) return r.type;
            const Source* found = nullptr;
            const Column* column = nullptr;
            for (const Source& source : s->sources) {
                // Gathers the names of every table passed on the way, so the suggestion at the end
                // can also come from an outer scope.
                for (const Column& c : source.table->columns) known.push_back(c.name);
                const Column* c = find_column(*source.table, n.name);
                if (c == nullptr) continue;
                // A second table with the same column is an error unless USING joined the two on
                // it. In the USING case the first table's column stands for both.
                if (found != nullptr && std::find(s->using_columns.begin(), s->using_columns.end(), lower(n.name)) ==
                                            s->using_columns.end()) {
                    problem(n.at, "column " + n.name + " is ambiguous: it is in " + found->name + " and in " +
                                      source.name + "; write " + found->name + "." + n.name + " or " + source.name +
                                      "." + n.name);
                    return failed();
                }
                // The first match is kept and the loop goes on, because ambiguity shows only once
                // the remaining tables have been looked at.
                if (found == nullptr) {
                    found = &source;
                    column = c;
                }
            }
            // A match ends the search here, so a column of the inner tables hides one of the same
            // name outside, without being ambiguous.
            if (found != nullptr) return column_type(*found, *column);
            if (s->aliases != nullptr)
                for (const Result& r : *s->aliases)
                    if (same_name(r.name, n.name)) return r.type;
        }
        // Reached when no scope had a source of that name. The suggestion is drawn from the
        // aliases and tables of all scopes, and the position is the qualifier's, not the column's.
        if (!n.qualifier.empty()) {
            std::vector<std::string> names;
            for (const Scope* s = &scope; s != nullptr; s = s->outer)
                for (const Source& source : s->sources) names.push_back(source.name);
            const std::string near = closest_name(n.qualifier, names);
            problem(n.qualifier_at, "no table or alias " + n.qualifier + " in the statement" +
                              (near.empty() ? "" : "; did you mean " + near + "?"));
            return failed();
        }
        const std::string near = closest_name(n.name, known);
        problem(n.at, "unknown column " + n.name + (near.empty() ? "" : "; did you mean " + near + "?"));
        return failed();
    }

    // An unknown type with a reason already told. It differs from Type() in what expect and assign
    // do with it: the markers are excused rather than left to be reported.
    static Type failed() {
        Type t;
        t.failed = true;
        return t;
    }

    // The markers in `n` are untyped because of a problem told already.
    void excuse(const Node& n) {
        // Goes through all arguments, whatever the operator, but not into a subselect, which is
        // held in `select` and not in `args`.
        if (Marker* m = marker_of(n)) m->excused = true;
        for (const NodePtr& a : n.args) excuse(*a);
    }

    // --- markers ------------------------------------------------------------

    // Gives the marker the type and name of where it stands, unless it has
    // them already (the first place wins; a declared type always).
    void assign(int index, const Type& t, const std::string& name) {
        // A failed type excuses the marker even if it stays untyped; a later place may still type
        // it. Being excused only matters in parameters() for a marker that has no type by then.
        Marker& m = markers_[static_cast<std::size_t>(index)];
        if (t.failed) m.excused = true;
        if (!t.known || m.typed) return;
        m.typed = true;
        m.type = t;
        // That the neighbouring column may be NULL says nothing about sending NULL: `x = ?` with
        // NULL finds no row. may_be_null decides about that separately.
        m.type.nullable = false;
        // The name may be empty, as for a marker beside a literal or inside a CAST. The marker is
        // then typed but nameless, and parameters() asks for a name.
        if (m.name.empty()) m.name = name;
    }

    // Null unless the node itself is a marker; nested ones are not looked for. The pointer stays
    // good for the query, as markers_ does not grow while the statement is walked.
    Marker* marker_of(const Node& n) {
        return n.kind == Node::marker ? &markers_[static_cast<std::size_t>(n.index)] : nullptr;
    }

    // The operators through which a number's type is passed down to both operands. AND, OR and XOR
    // are left out, since their operands are conditions.
    static bool is_arithmetic(const std::string& op) {
        return op == "+" || op == "-" || op == "*" || op == "/" || op == "%" || op == "div" || op == "mod" ||
               op == "|" || op == "&" || op == "^" || op == "<<" || op == ">>";
    }

    // Functions whose value has the type of their arguments: a marker among
    // the arguments takes the type expected of the whole.
    static bool passes_type(const std::string& f) {
        static const char* const names[] = {"coalesce", "ifnull", "nullif", "greatest", "least", "upper", "lower",
                                            "ucase",    "lcase",  "trim",   "ltrim",    "rtrim", "abs"};
        // Expects the name in lower case already; both the list and the callers use that form.
        for (const char* n : names)
            if (f == n) return true;
        return false;
    }

    // Hands the type (and the name) expected of `n` to the markers in it
    // that take it from there.
    void expect(const Node& n, const Type& t, const std::string& name) {
        // Walks down from a value whose type is known from its surroundings to the markers that
        // share it. Kinds without a case take nothing: a marker inside a subquery, a CAST or a
        // comparison has its type from its own place.
        if (t.failed) {
            excuse(n);
            return;
        }
        // Nothing to hand on. This lets callers pass the type of the other operand without testing
        // it first.
        if (!t.known) return;
        switch (n.kind) {
            case Node::marker: assign(n.index, t, name); break;
            case Node::unary:
                // A sign keeps the type; NOT and ~ do not, so nothing goes through them.
                if (n.op == "-" || n.op == "+") expect(*n.args[0], t, name);
                break;
            case Node::binary:
                // In `l.fee > ? * 2` the numeric type of fee reaches the marker through the
                // product. A text or temporal type says nothing about the factors and is held
                // back.
                if (is_arithmetic(n.op) && (t.family == Family::integer || t.family == Family::decimal ||
                                            t.family == Family::floating))
                    for (const NodePtr& a : n.args) expect(*a, t, name);
                // date - INTERVAL n DAY: the date is of the type expected
                if ((n.op == "+" || n.op == "-") && t.family == Family::temporal)
                    for (std::size_t k = 0; k < 2; ++k)
                        if (n.args[1 - k]->kind == Node::interval) expect(*n.args[k], t, name);
                break;
            case Node::function: {
                // Two groups pass a type on: functions that return one of their arguments or a
                // form of it, through all arguments, and the date functions, through the first
                // argument alone, since their second is an interval.
                const std::string f = lower(n.name);
                if (passes_type(f)) {
                    for (const NodePtr& a : n.args) expect(*a, t, name);
                } else if ((f == "date_add" || f == "date_sub" || f == "adddate" || f == "subdate") &&
                           !n.args.empty()) {
                    expect(*n.args[0], t, name);
                }
                break;
            }
            case Node::case_when:
                // The results stand at every second place, after each WHEN: for [a, b, c, d] they
                // are b and d, and with an operand in front the count starts at 2. The ELSE is
                // last and is handled on its own. The WHEN values are typed in case_when().
                for (std::size_t k = n.case_operand ? 2 : 1; k < n.args.size(); k += 2) expect(*n.args[k], t, name);
                if (n.case_else) expect(*n.args.back(), t, name);
                break;
            default: break;
        }
    }

    // Markers in `n` that may be sent as NULL: the operand of IS NULL and
    // <=>, the arguments of COALESCE and IFNULL.
    void may_be_null(const Node& n) {
        // Affects a marker standing there by itself. In `? + 1 IS NULL` the argument is the sum,
        // so the marker inside keeps its nullability.
        if (Marker* m = marker_of(n)) m->nullable = true;
    }

    // --- expressions -----------------------------------------------------

    // Types a condition (WHERE, ON, HAVING): its markers and columns.
    void condition(const Node& n, const Scope& scope) { (void)eval(n, scope); }

    // The type of `n`, where it can be told; the markers in it typed by
    // their neighbours.
    Type eval(const Node& n, const Scope& scope) {
        // Each case first types its operands and then lets expect() hand types across. The order
        // matters: a marker still evaluates as unknown in the first step, and so cannot pass for
        // the source of its own type.
        switch (n.kind) {
            case Node::number: return number_type(n.name);
            case Node::text: {
                long long characters = 0;
                // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx
                // and are skipped, so "né" (3 bytes) counts as 2. An empty literal becomes
                // varchar(1), because a text of length 0 could not be a result member.
                for (const unsigned char c : n.value)
                    if ((c & 0xC0) != 0x80) ++characters;
                return named("varchar(" + std::to_string(std::max(1LL, characters)) + ")", false);
            }
            case Node::null: {
                // NULL fits any type, so the type stays unknown, but it makes the expression
                // around it nullable.
                Type t;
                t.nullable = true;
                return t;
            }
            case Node::boolean: return int_result(false);
            case Node::marker: {
                const Marker& m = markers_[static_cast<std::size_t>(n.index)];
                return m.typed ? m.type : Type();
            }
            case Node::column: return resolve(n, scope);
            case Node::star: return Type();
            case Node::function: return function(n, scope);
            case Node::unary: {
                // What a unary operator gives: NOT a truth value, ~ an unsigned 64-bit number, a
                // minus the operand's type made signed. The others keep the operand's type but
                // lose its column name.
                const Type a = eval(*n.args[0], scope);
                if (n.op == "not" || n.op == "!") return int_result(a.nullable);
                if (n.op == "~") return named("bigint(20) unsigned", a.nullable);
                if (n.op == "-" && a.known && a.family == Family::integer) {
                    Type t = a;
                    t.is_unsigned = false;
                    // An unsigned value may be too large for the signed type of the same width, so
                    // its negation is given bigint.
                    if (a.is_unsigned) t = named("bigint(20)", a.nullable);
                    t.column.clear();
                    return t;
                }
                Type t = a;
                t.column.clear();
                return t;
            }
            case Node::binary: return binary(n, scope);
            case Node::compare: return compare(n, scope);
            case Node::is: {
                (void)eval(*n.args[0], scope);
                // `? IS NULL` makes sense only if NULL can be sent. The test itself answers yes or
                // no, so the result is not nullable.
                may_be_null(*n.args[0]);
                return int_result(false);
            }
            case Node::in_list: return in_list(n, scope);
            case Node::in_select: {
                // Types flow both ways: the left side's to a marker in the subquery's first
                // column, and that column's to a marker on the left, as in `? IN (SELECT m.id FROM
                // ...)`, where the marker becomes `id`.
                const Type a = eval(*n.args[0], scope);
                const Type first = subquery(*n.select, scope);
                if (a.known) expect_subquery(*n.select, a);
                expect(*n.args[0], first, first.column);
                return int_result(a.nullable || first.nullable);
            }
            case Node::between: {
                // Any of the three may give the type, the first known one in order. In `? BETWEEN
                // l.start_at AND l.end_at` it is start_at that types and names the marker.
                Type t[3];
                for (int k = 0; k < 3; ++k) t[k] = eval(*n.args[static_cast<std::size_t>(k)], scope);
                const Type* known = nullptr;
                for (const Type& each : t)
                    if (each.known && known == nullptr) known = &each;
                if (known != nullptr) {
                    const Type base = *known;
                    // The bounds get the column's name with a suffix, since two markers of the
                    // same name would clash as members: `l.loan_at BETWEEN ? AND ?` gives
                    // loan_at_from and loan_at_to. With no column there is no name to build on,
                    // and it stays empty.
                    const std::string& column = t[0].known ? t[0].column : base.column;
                    expect(*n.args[0], base, column);
                    expect(*n.args[1], base, column.empty() ? "" : column + "_from");
                    expect(*n.args[2], base, column.empty() ? "" : column + "_to");
                }
                return int_result(t[0].nullable || t[1].nullable || t[2].nullable);
            }
            case Node::like: {
                // The column types the pattern and the pattern types the value, so in `? LIKE
                // m.mask` the marker takes mask's type. Only text does this; a number before LIKE
                // leaves the pattern untyped.
                const Type a = eval(*n.args[0], scope);
                const Type pattern = eval(*n.args[1], scope);
                if (a.known && a.family == Family::text) {
                    // A pattern holds up to every character escaped and a
                    // % on either side.
                    Type p = a;
                    // The bound on the length keeps the doubling below within an int: 2 * 2^29 is
                    // 2^30, with room left for the two wildcards.
                    if (tavrin::is_declared_text_code(a.code) && a.extended_type == 0 && a.length <= (1 << 29)) {
                        p.code = code::varying_text;
                        // Lengths are bytes: with 320 bytes and 4 bytes per character it becomes 2
                        // * 320 + 2 * 4 = 648, and the name says varchar(162). The name has to
                        // follow, as it appears in messages and in the parameter. The max guards
                        // the division against 0.
                        p.length = 2 * a.length + 2 * options_.text_bytes;
                        p.type_name = "varchar(" + std::to_string(p.length / std::max(1, options_.text_bytes)) + ")";
                    }
                    expect(*n.args[1], p, a.column);
                }
                if (pattern.known && pattern.family == Family::text) expect(*n.args[0], pattern, pattern.column);
                if (n.args.size() > 2) {
                    (void)eval(*n.args[2], scope);
                    // ESCAPE takes a single character, so a marker there needs no column to be
                    // typed and named.
                    expect(*n.args[2], named("char(1)", false), "escape");
                }
                return int_result(a.nullable || pattern.nullable);
            }
            case Node::case_when: return case_when(n, scope);
            case Node::cast: {
                const Type a = eval(*n.args[0], scope);
                // The source's type is needed first: CHAR without a length takes its capacity from
                // it.
                Type t = cast_to(n.type, a, n.at);
                if (!t.known) return t;
                // An operand of unknown type, such as an untyped marker, might be NULL. A temporal
                // target is nullable in any case, because a value that is no date is converted to
                // NULL.
                t.nullable = a.nullable || !a.known || t.family == Family::temporal;
                if (n.args[0]->kind == Node::text) t.nullable = t.family == Family::temporal;
                // A marker in `CAST(? AS DATE)` takes the target's type. The cast has no column to
                // name it after, so the marker has to be named in its comment.
                expect(*n.args[0], t, "");
                t.origin.clear();
                return t;
            }
            case Node::subquery: {
                // A scalar subquery without a row is NULL, whatever its column says. The column
                // name is dropped, since the value is no longer simply that column.
                Type t = subquery(*n.select, scope);
                t.nullable = true;
                t.column.clear();
                return t;
            }
            case Node::exists: {
                (void)subquery(*n.select, scope);
                return int_result(false);
            }
            case Node::interval: {
                (void)eval(*n.args[0], scope);
                // For the units of a single number, a marker becomes an int named after the unit:
                // `INTERVAL ? DAY` gives `days`. Compound units such as DAY_HOUR take a text and
                // are not in the list, so a marker there needs a declaration.
                static const char* const whole[] = {"microsecond", "second", "minute", "hour", "day",
                                                    "week",        "month",  "quarter", "year"};
                for (const char* u : whole)
                    if (n.name == u) expect(*n.args[0], named("int(11)", false), n.name + "s");
                // An interval has a family but is not `known`: it must not type a marker, while
                // binary() still recognises it and gives the result the date's type.
                Type t;
                t.family = Family::interval;
                return t;
            }
            case Node::row: {
                // The elements are typed for their markers and columns, but a row as a whole has
                // no type. compare() handles two rows of equal length itself.
                for (const NodePtr& a : n.args) (void)eval(*a, scope);
                return Type();
            }
            case Node::default_value:
            case Node::values_of:
                return Type();
        }
        return Type();
    }

    // 12 int, 12345678901 bigint, 1.50 decimal(3,2), 1e3 double, 0x1F bigint unsigned.
    Type number_type(const std::string& text) {
        // Has to come before the test for an exponent, because hexadecimal digits include e: 0x1E
        // is no double.
        if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X' || text[1] == 'b' || text[1] == 'B'))
            return named("bigint(20) unsigned", false);
        if (text.find_first_of("eE") != std::string::npos) return named("double", false);
        const std::size_t point = text.find('.');
        if (point != std::string::npos) {
            // The digits after the point are the scale and all characters but the point the
            // precision: "1.50" has 4 characters, so precision 3 and scale 2. The limits 65 and 38
            // are those of the server's decimal.
            const int scale = static_cast<int>(text.size() - point - 1);
            const int precision = std::min(65, std::max(1, static_cast<int>(text.size()) - 1));
            return named("decimal(" + std::to_string(precision) + "," + std::to_string(std::min(scale, 38)) + ")",
                         false);
        }
        // Nine digits fit an int whatever they are (at most 999999999); from ten on the value may
        // exceed 2147483647, so bigint is taken without looking at it.
        return named(text.size() <= 9 ? "int(11)" : "bigint(20)", false);
    }

    // Types an operator with two operands and its markers. The result follows the wider operand,
    // and stays unknown where the precision depends on the server's rules.
    Type binary(const Node& n, const Scope& scope) {
        const Type a = eval(*n.args[0], scope);
        const Type b = eval(*n.args[1], scope);
        // Returns before any type is handed across: the two sides are separate conditions, and in
        // `a = 1 AND ?` the marker has nothing to do with the left one.
        if (n.op == "and" || n.op == "or" || n.op == "xor") return int_result(a.nullable || b.nullable);
        // A marker beside a number takes its type; beside an interval, the
        // date's.
        if (a.known && a.family != Family::text) expect(*n.args[1], a, a.column);
        // The other direction: `? + l.fee` types the left marker. A text operand is skipped on
        // both sides, because arithmetic converts it to a number and its type does not tell what
        // the marker is.
        if (b.known && b.family != Family::text) expect(*n.args[0], b, b.column);
        const bool nullable = a.nullable || b.nullable;
        // `date + INTERVAL` and `INTERVAL + date` both keep the date's type. These lines must come
        // before the test for unknown types, as an interval is not `known`.
        if (a.family == Family::interval && b.known) return without_column(b, nullable);
        if (b.family == Family::interval && a.known) return without_column(a, nullable);
        if (!a.known || !b.known) return Type();
        if (n.op == "|" || n.op == "&" || n.op == "^" || n.op == "<<" || n.op == ">>")
            return named("bigint(20) unsigned", nullable);
        // Floating outranks the rest: with one such operand the result is a double. The order of
        // the tests matters, since integer arithmetic is only considered afterwards.
        if (a.family == Family::floating || b.family == Family::floating) return named("double", nullable);
        // Division is left out because `/` of two integers gives a decimal. One unsigned operand
        // makes the result unsigned.
        if (a.family == Family::integer && b.family == Family::integer && n.op != "/")
            return named(a.is_unsigned || b.is_unsigned ? "bigint(20) unsigned" : "bigint(20)", nullable);
        return Type();  // decimals and /: the server's rules of precision, which a declared type tells
    }

    // Takes the type by value and changes the copy, so the operand's own type stays as it is.
    // Type, length and origin are kept.
    static Type without_column(Type t, bool nullable) {
        t.column.clear();
        t.nullable = nullable;
        return t;
    }

    // The main source of marker types: `l.member_id = ?` evaluates both sides and then hands each
    // side's type and column name to the other, so it does not matter on which side the marker
    // stands.
    Type compare(const Node& n, const Scope& scope) {
        const Node& left = *n.args[0];
        const Node& right = *n.args[1];
        // (a, b) = (?, ?): element by element
        if (left.kind == Node::row && right.kind == Node::row && left.args.size() == right.args.size()) {
            // Pairs the elements by position, so each marker takes the type and name of its own
            // counterpart. Rows of different lengths do not get here and fall through to the plain
            // comparison, where a row has no type.
            bool nullable = false;
            for (std::size_t k = 0; k < left.args.size(); ++k) {
                const Type a = eval(*left.args[k], scope);
                const Type b = eval(*right.args[k], scope);
                expect(*right.args[k], a, a.column);
                expect(*left.args[k], b, b.column);
                nullable = nullable || a.nullable || b.nullable;
                if (n.op == "<=>") {
                    may_be_null(*left.args[k]);
                    may_be_null(*right.args[k]);
                }
            }
            // `<=>` treats NULL as a value that can be compared and answers 0 or 1, so its result
            // is not nullable, whatever the operands are.
            return int_result(nullable && n.op != "<=>");
        }
        const Type a = eval(left, scope);
        Type b;
        // Goes to subquery() directly rather than through eval(), which would clear the column
        // name: in `? = (SELECT m.id ...)` the marker can then be called `id`. expect() does not
        // enter subqueries, so the other direction needs expect_subquery.
        if (right.kind == Node::subquery) {
            b = subquery(*right.select, scope);
            if (a.known) expect_subquery(*right.select, a);
        } else {
            b = eval(right, scope);
        }
        expect(right, a, a.column);
        expect(left, b, b.column);
        if (n.op == "<=>") {
            // With `<=>` a NULL parameter finds the NULL rows, so sending one is meaningful here,
            // unlike with `=`.
            may_be_null(left);
            may_be_null(right);
            return int_result(false);
        }
        return int_result(a.nullable || b.nullable);
    }

    Type in_list(const Node& n, const Scope& scope) {
        // Two passes: the first types the items and finds the first known type among them, the
        // second hands out the type that counts. That is the left side's, or, if unknown, the
        // first known item's.
        Type a = eval(*n.args[0], scope);
        bool nullable = a.nullable;
        Type first;
        for (std::size_t k = 1; k < n.args.size(); ++k) {
            const Node& item = *n.args[k];
            if (Marker* m = marker_of(item)) {
                if (m->note.slice) {
                    // args holds the left side too, so 2 means exactly one item in the list. A
                    // slice is expanded to a varying number of values, hence the rule that it
                    // stands alone.
                    if (n.args.size() != 2) {
                        problem(m->note.at, "a /*slice*/ ? stands alone in its IN list: x IN (/*slice*/?)");
                        m->slice_ok = true;  // told
                    } else {
                        m->slice_ok = true;
                        // Keeps an earlier true: once the marker was met in a NOT IN it stays
                        // excluding.
                        m->excludes = m->excludes || n.negated;
                    }
                }
            }
            const Type t = eval(item, scope);
            nullable = nullable || t.nullable;
            if (t.known && !first.known) first = t;
        }
        // `? IN (l.a, l.b)` types the left marker from l.a. From here on that type serves the
        // other items as well, so a later marker in the list takes it too.
        if (!a.known && first.known) {
            expect(*n.args[0], first, first.column);
            a = first;
        }
        // Runs over literals and columns as well, for which expect() does nothing. Each unnamed
        // marker gets the same name, so two of them in one list have to be named apart.
        for (std::size_t k = 1; k < n.args.size(); ++k) expect(*n.args[k], a, a.column);
        return int_result(nullable);
    }

    // Types the operand, the WHEN values and the results in turn. The first result of a known type
    // decides for the whole CASE and is handed to markers among the other results.
    Type case_when(const Node& n, const Scope& scope) {
        std::size_t k = 0;
        Type operand;
        if (n.case_operand) operand = eval(*n.args[k++], scope);
        Type result;
        // Without an ELSE, a row that matches no WHEN gives NULL.
        bool nullable = !n.case_else;
        std::vector<const Node*> results;
        // Leaves the ELSE out of the pairs. For CASE x WHEN a THEN b ELSE c there are 4 arguments,
        // end is 3, and the loop takes the one pair at 1 and 2.
        const std::size_t end = n.case_else ? n.args.size() - 1 : n.args.size();
        for (; k + 1 < end; k += 2) {
            const Type when = eval(*n.args[k], scope);
            // With an operand, WHEN holds a value compared with it, so types flow between the two:
            // `CASE l.state WHEN ? ...` types the marker from state, and `CASE ? WHEN l.state ...`
            // the other way. Without an operand WHEN is a condition and needs nothing.
            if (n.case_operand) {
                expect(*n.args[k], operand, operand.column);
                if (!operand.known && when.known && n.args[0]->kind == Node::marker)
                    expect(*n.args[0], when, when.column);
            }
            results.push_back(n.args[k + 1].get());
        }
        if (n.case_else) results.push_back(n.args.back().get());
        for (const Node* r : results) {
            const Type t = eval(*r, scope);
            nullable = nullable || t.nullable || (!t.known && r->kind == Node::null);
            if (t.known && !result.known) result = t;
        }
        if (!result.known) return Type();
        // Done after all results were seen, so in `THEN ? ELSE l.name` the marker takes its type
        // from the later branch. It has to precede the clearing of the column, which gives the
        // marker its name.
        for (const Node* r : results) expect(*r, result, result.column);
        result.nullable = nullable;
        result.column.clear();
        return result;
    }

    // The first result column's type of a subquery, typed in a scope of its
    // own inside `scope`.
    Type subquery(const Select& s, const Scope& scope) {
        // The results stay local: only the outermost select fills results_. The subquery's
        // markers, however, land in the shared markers_, so they become parameters of the query
        // like the others.
        std::vector<Result> results;
        select(s, &scope, results);
        return results.empty() ? Type() : results[0].type;
    }

    // The markers of the first result column of a subquery compared with a
    // value take its type: x IN (SELECT ? ...) is rare, but typed alike.
    void expect_subquery(const Select& s, const Type& t) {
        // An item that is `*` has no expression and is passed over.
        if (!s.items.empty() && s.items[0].expr) expect(*s.items[0].expr, t, t.column);
    }

    // The functions the typing knows the type of.
    Type function(const Node& n, const Scope& scope) {
        // The wrapper adds a name where known_function left none: `YEAR(l.loan_at) = ?` gives
        // `loan_at`. Only direct arguments are looked at, so LENGTH(TRIM(m.name)) yields `length`.
        // COUNT is excepted, because a number of rows is not a value of the column counted.
        Type t = known_function(n, scope);
        // A marker beside the value takes its name from the column in it,
        // else from the function: COUNT(*) > ? is "count".
        if (t.known && t.column.empty()) {
            for (const NodePtr& a : n.args)
                if (a->kind == Node::column && lower(n.name) != "count") {
                    t.column = a->name;
                    break;
                }
            if (t.column.empty()) t.column = lower(n.name);
        }
        return t;
    }

    // Types all arguments first, so that columns are checked and nested markers typed even when
    // the function is not known. An unknown type is returned for functions not listed, and a
    // select item then needs a declared type or the server.
    Type known_function(const Node& n, const Scope& scope) {
        const std::string f = lower(n.name);
        std::vector<Type> args;
        for (const NodePtr& a : n.args) args.push_back(eval(*a, scope));
        // Gives an unknown type for an argument that is missing, so a function called with too few
        // does not read past the vector; the complaint is left to the server.
        const auto arg = [&args](std::size_t k) { return k < args.size() ? args[k] : Type(); };
        bool any_nullable = false, all_nullable = !args.empty();
        for (const Type& t : args) {
            any_nullable = any_nullable || t.nullable;
            all_nullable = all_nullable && t.nullable;
        }
        if (f == "count") return named("bigint(21)", false);
        // Functions returning one of their arguments. The first known type is the result's and
        // goes to the markers among the others: `COALESCE(?, m.name)` types the marker from name.
        // For IF the search starts at 1, behind the condition; NULLIF returns its first argument
        // or NULL, so only that one gives the type.
        if (f == "coalesce" || f == "ifnull" || f == "nullif" || f == "greatest" || f == "least" || f == "if") {
            const std::size_t from = f == "if" ? 1 : 0;
            const std::size_t to = f == "nullif" ? 1 : args.size();
            Type t;
            for (std::size_t k = from; k < to; ++k)
                if (args[k].known && !t.known) t = args[k];
            if (!t.known) return Type();
            for (std::size_t k = from; k < args.size(); ++k) expect(*n.args[k], t, t.column);
            // All but the last argument may be NULL, since the function exists to step over them.
            // The last one is the fallback and stays as it is.
            if (f == "coalesce" || f == "ifnull")
                for (std::size_t k = 0; k + 1 < n.args.size(); ++k) may_be_null(*n.args[k]);
            bool nullable = any_nullable;
            if (f == "coalesce" || f == "ifnull") {
                // One argument known to be NOT NULL is enough to rule out NULL. An argument of
                // unknown type, such as a marker not yet typed, does not count as one.
                nullable = true;
                for (const Type& a : args)
                    if (a.known && !a.nullable) nullable = false;
            }
            if (f == "nullif") nullable = true;
            // IF returns its second or third argument; a NULL condition just counts as false, so
            // it plays no part here.
            if (f == "if") nullable = arg(1).nullable || arg(2).nullable;
            t.nullable = nullable;
            t.column.clear();
            return t;
        }
        if (f == "min" || f == "max") {
            Type t = arg(0);
            if (!t.known) return t;
            // Over no rows the result is NULL, even for a NOT NULL column.
            t.nullable = true;
            t.column.clear();
            return t;
        }
        if (f == "sum" || f == "avg") {
            const Type a = arg(0);
            if (!a.known) return Type();
            // The server's rule for exact numbers: SUM adds 22 digits of precision, AVG 4 digits
            // of precision and 4 of scale. An int (10 digits) gives decimal(32,0) and
            // decimal(14,4), a decimal(10,2) gives decimal(32,2) and decimal(14,6).
            const int more = f == "sum" ? 22 : 4;
            const int scale_more = f == "sum" ? 0 : 4;
            if (a.family == Family::floating) return named("double", true);
            if (a.family == Family::integer || a.family == Family::year || a.family == Family::decimal) {
                const int digits = a.family == Family::decimal ? a.digits : a.family == Family::year ? 4 : a.digits;
                const int scale = std::min(38, (a.family == Family::decimal ? a.scale : 0) + scale_more);
                // Cut at the largest precision of 65, and kept above the scale so that at least
                // one digit stands before the point.
                const int precision = std::min(65, std::max(digits + more, scale + 1));
                return named("decimal(" + std::to_string(precision) + "," + std::to_string(scale) + ")", true);
            }
            return Type();
        }
        if (f == "upper" || f == "lower" || f == "ucase" || f == "lcase" || f == "trim" || f == "ltrim" ||
            f == "rtrim" || f == "reverse") {
            // The length is kept: none of these is expected to make the text longer in characters.
            // An argument that is not text gives no type here.
            Type t = arg(0);
            if (!t.known || t.family != Family::text) return Type();
            t.column.clear();
            return t;
        }
        if (f == "concat") {
            // Adds the byte capacities and turns them back into characters: 320 and 80 bytes at 4
            // bytes each give varchar(100). One argument without a declared length, a number or a
            // marker for instance, leaves the whole type open.
            long long bytes = 0;
            for (const Type& t : args) {
                if (!t.known || t.family != Family::text || !tavrin::is_declared_text_code(t.code) ||
                    t.extended_type != 0)
                    return Type();
                bytes += t.length;
            }
            const long long characters = std::max(1LL, bytes / std::max(1, options_.text_bytes));
            // Beyond what a varchar can declare; the sum is a long long, so it does not overflow
            // on the way here.
            if (characters > 65535) return Type();
            return named("varchar(" + std::to_string(characters) + ")", any_nullable);
        }
        if (f == "length" || f == "char_length" || f == "character_length" || f == "octet_length" ||
            f == "bit_length")
            return named("int(10)", any_nullable);
        if (f == "now" || f == "current_timestamp" || f == "localtime" || f == "localtimestamp" || f == "sysdate" ||
            f == "utc_timestamp")
            return named("datetime" + fraction(n), false);
        if (f == "curdate" || f == "current_date" || f == "utc_date") return named("date", false);
        if (f == "curtime" || f == "current_time" || f == "utc_time") return named("time" + fraction(n), false);
        // Nullable even for a NOT NULL argument: a text that is no date gives NULL. The same holds
        // for the parts of a date below.
        if (f == "date") return named("date", true);
        if (f == "year" || f == "month" || f == "day" || f == "dayofmonth" || f == "hour" || f == "minute" ||
            f == "second" || f == "dayofweek" || f == "weekday" || f == "dayofyear" || f == "week" ||
            f == "quarter" || f == "datediff")
            return named("int(11)", true);
        if (f == "timestampdiff") return named("bigint(21)", true);
        if (f == "date_add" || f == "date_sub" || f == "adddate" || f == "subdate") {
            // Keeps the type of the date given: a datetime stays a datetime. For a marker the type
            // is unknown here; it comes later, when expect() passes through the function from
            // outside.
            Type t = arg(0);
            if (!t.known || t.family != Family::temporal) return Type();
            t.nullable = true;
            t.column.clear();
            return t;
        }
        if (f == "abs") {
            const Type a = arg(0);
            // Integers are widened to bigint, the other numbers keep their type. Text is left
            // open.
            if (a.family == Family::integer) return named("bigint(20)", a.nullable);
            if (a.family == Family::floating || a.family == Family::decimal) return without_column(a, a.nullable);
            return Type();
        }
        if (f == "last_insert_id") return named("bigint(21) unsigned", false);
        if (f == "row_count" || f == "found_rows") return named("bigint(21)", false);
        return Type();
    }

    // NOW(3): "(3)"
    static std::string fraction(const Node& n) {
        // Only a literal number is used; NOW() and NOW(0) both give plain "datetime", NOW(3) gives
        // "datetime(3)".
        if (n.args.empty() || n.args[0]->kind != Node::number) return "";
        const std::string& digits = n.args[0]->name;
        return digits == "0" ? "" : "(" + digits + ")";
    }

    // --- statements -------------------------------------------------------

    // Types a select (and the selects of its UNION) into `results`, in a
    // scope inside `outer`.
    void select(const Select& s, const Scope* outer, std::vector<Result>& results) {
        Scope scope;
        const bool tables_known = make_scope(s.from.get(), outer, scope);
        for (const SelectItem& item : s.items) {
            if (item.star) {
                star(item, scope, tables_known, results);
                continue;
            }
            Result r;
            r.at = item.at;
            r.origin = item.source;
            const std::size_t before = found_.size();
            r.type = tables_known ? eval(*item.expr, scope) : Type();
            const bool told = found_.size() != before;
            r.name = item.alias;
            if (r.name.empty() && item.expr->kind == Node::column) r.name = item.expr->name;
            if (!item.type.empty()) {
                std::string why;
                Type t = declared(item.type, why);
                if (!why.empty()) problem(item.type_at, why);
                t.nullable = item.type_not_null ? false : item.type_nullable || !r.type.known || r.type.nullable;
                // SELECT ? AS n /*:int*/: the marker is of the type declared.
                expect(*item.expr, t, r.name);
                r.type = t;
            } else if (tables_known && !r.type.known && !told) {
                const std::string source = cut_name(item.source);
                problem(item.at,
                        "the type of " + source + " is not one the reader can tell; give it: " + source +
                            " AS " + (r.name.empty() ? "name" : r.name) +
                            " /*:TYPE*/, e.g. /*:varchar(80)*/, or CAST(... AS TYPE)",
                        true);
            }
            r.type.origin = item.source;
            results.push_back(std::move(r));
        }
        if (!tables_known) return;
        if (s.where) condition(*s.where, scope);
        Scope named_scope = scope;
        named_scope.aliases = &results;
        for (const NodePtr& g : s.group_by) (void)eval(*g, named_scope);
        if (s.having) condition(*s.having, named_scope);
        if (s.union_next) {
            std::vector<Result> other;
            select(*s.union_next, outer, other);
            if (other.size() != results.size()) {
                problem(s.union_next->at, "this SELECT of the UNION has " + std::to_string(other.size()) +
                                              " columns, the first " + std::to_string(results.size()));
            } else {
                for (std::size_t k = 0; k < results.size(); ++k) {
                    Type& t = results[k].type;
                    const Type& u = other[k].type;
                    if (!t.known || !u.known) continue;
                    if (t.code != u.code || t.is_unsigned != u.is_unsigned)
                        problem(other[k].at, "column " + std::to_string(k + 1) + " of the UNION is " + t.type_name +
                                                 " in the first SELECT and " + u.type_name +
                                                 " here; CAST them to one type");
                    t.nullable = t.nullable || u.nullable;
                    if (u.length > t.length) {
                        t.length = u.length;
                        t.type_name = u.type_name;
                    }
                }
            }
        }
        Scope ordered = named_scope;
        ordered.aliases_first = true;
        for (const NodePtr& o : s.order_by) (void)eval(*o, ordered);
        limit(s.limit.get(), "limit");
        limit(s.offset.get(), "offset");
    }

    // Types the ? of LIMIT or OFFSET, which has no column beside it. A literal number needs
    // nothing, and an absent clause comes as null. Both clauses use an unsigned int and bring
    // their own name, so `LIMIT ? OFFSET ?` needs no comments.
    void limit(const Node* n, const char* name) {
        if (n == nullptr || n->kind != Node::marker) return;
        Type t = named("int(10) unsigned", false);
        t.origin = name[0] == 'l' ? "LIMIT" : "OFFSET";
        assign(n->index, t, name);
    }

    void star(const SelectItem& item, const Scope& scope, bool tables_known, std::vector<Result>& results) {
        if (!tables_known) return;
        if (scope.sources.empty()) {
            problem(item.at, "* without a table");
            return;
        }
        if (item.qualifier.empty() && !scope.using_columns.empty()) {
            problem(item.at, "SELECT * with JOIN ... USING lists the columns in an order of its own; name the columns");
            return;
        }
        bool found = false;
        std::string columns;
        for (const Source& s : scope.sources) {
            if (!item.qualifier.empty() && s.name != item.qualifier) continue;
            found = true;
            for (const Column& c : s.table->columns) {
                columns += (columns.empty() ? "" : ", ") + quoted_name(s.name) + "." + quoted_name(c.name);
                Result r;
                r.at = item.at;
                r.name = c.name;
                r.type = column_type(s, c);
                r.origin = r.type.origin;
                results.push_back(std::move(r));
            }
        }
        if (!found) problem(item.at, "no table or alias " + item.qualifier + " in the statement");
        else if (!columns.empty()) stars_[item.first_token] = {item.end_token, columns};
    }

    // `name` as an identifier of MariaDB: `na``me`
    static std::string quoted_name(const std::string& name) {
        std::string out = "`";
        for (const char c : name) out += c == '`' ? "``" : std::string(1, c);
        return out + "`";
    }

 public:
    // The text sent with every * and t.* of the statement replaced by its
    // columns, the last first so that the places of those before hold.
    void expand_stars(const ReadQuery& q, std::vector<std::string>& pieces) const {
        for (auto star = stars_.rbegin(); star != stars_.rend(); ++star) {
            const std::size_t first = star->first, end = star->second.first;
            if (end <= first || end > q.spans.size()) continue;
            const ReadQuery::Span& from = q.spans[first];
            const ReadQuery::Span& to = q.spans[end - 1];
            if (from.piece != to.piece || from.piece >= pieces.size() || to.end < from.begin) continue;
            pieces[from.piece].replace(from.begin, to.end - from.begin, star->second.second);
        }
    }

 private:
    // The column of a SET or of an INSERT list, and its type.
    const Column* target(const Scope& scope, const std::string& qualifier, const std::string& name, Position at,
                         const Source** source, Position qualifier_at = Position()) {
        // Returns the column and sets `source` to its table; both stay null when nothing matches,
        // and the problem has then been told.
        for (const Source& s : scope.sources) {
            if (!qualifier.empty() && s.name != qualifier) continue;
            if (const Column* c = find_column(*s.table, name)) {
                *source = &s;
                return c;
            }
        }
        // Builds a column node for the missing name only to let resolve() phrase the problem, with
        // its suggestions for tables and columns. Its type is of no interest.
        Node n;
        n.kind = Node::column;
        n.qualifier = qualifier;
        n.name = name;
        n.at = at;
        n.qualifier_at = qualifier.empty() ? at : qualifier_at;
        (void)resolve(n, scope);  // says what is wrong
        return nullptr;
    }

    // `column = value`: the value's markers take the column's type and name,
    // and may be NULL where the column may.
    void assignment(const Node& value, const Source& s, const Column& c, const Scope& scope) {
        (void)eval(value, scope);
        // The second step after eval(): in `a = b + ?` the marker has its type from b by now, and
        // expect() changes only what is still open.
        into_column(value, s, c);
    }

    // The markers of a value that goes into a column (typed already).
    void into_column(const Node& value, const Source& s, const Column& c) {
        // The value is written into the table itself, so the column's type is taken without the
        // nullability an outer join would add.
        Source own = s;
        own.outer = false;
        expect(value, column_type(own, c), c.name);
        // NULL for an AUTO_INCREMENT column asks the server for the next key, so a parameter may
        // be NULL there although the column is NOT NULL.
        if (c.is_nullable || c.is_auto_increment) may_be_null(value);
    }

    void statement(const ReadQuery& q, const Statement& st) {
        using Kind = tavrin::Query::Kind;
        const bool rows = tavrin::reads_rows(q.kind);
        const char* what = st.kind == Statement::insert ? (st.replace ? "a REPLACE" : "an INSERT")
                           : st.kind == Statement::update ? "an UPDATE"
                                                          : "a DELETE";
        if (st.kind == Statement::select && !rows)
            problem(q.at, "a SELECT gives rows: make the query :one or :many");
        if (st.kind != Statement::select && rows)
            problem(q.at, std::string(what) + " gives no rows: make the query :exec, :execrows or :execlastid");
        if (q.kind == Kind::execlastid && st.kind != Statement::insert)
            problem(q.at, std::string(what) + " gives no new key: make the query :exec or :execrows");
        switch (st.kind) {
            case Statement::select: select(*st.query, nullptr, results_); break;
            case Statement::insert: insert(q, st); break;
            case Statement::update: {
                Scope scope;
                if (!make_scope(st.tables.get(), nullptr, scope)) return;
                for (const Assignment& a : st.set) {
                    const Source* s = nullptr;
                    if (const Column* c = target(scope, a.qualifier, a.column, a.at, &s, a.qualifier_at))
                        assignment(*a.value, *s, *c, scope);
                }
                if (st.where) condition(*st.where, scope);
                for (const NodePtr& o : st.order_by) (void)eval(*o, scope);
                limit(st.limit.get(), "limit");
                break;
            }
            case Statement::remove: {
                Scope scope;
                if (!make_scope(st.tables.get(), nullptr, scope)) return;
                if (st.where) condition(*st.where, scope);
                for (const NodePtr& o : st.order_by) (void)eval(*o, scope);
                limit(st.limit.get(), "limit");
                break;
            }
        }
    }

    void insert(const ReadQuery& q, const Statement& st) {
        Scope scope;
        if (!make_scope(st.tables.get(), nullptr, scope)) return;
        const Source& table = scope.sources[0];
        if (q.kind == tavrin::Query::Kind::execlastid &&
            std::none_of(table.table->columns.begin(), table.table->columns.end(),
                         [](const Column& c) { return c.is_auto_increment; }))
            problem(q.at, "table " + table.table->name +
                              " has no AUTO_INCREMENT column, so the insert gives no new key: make the query :exec");
        std::vector<const Column*> columns;
        if (st.columns_given) {
            for (std::size_t k = 0; k < st.columns.size(); ++k) {
                const Source* s = nullptr;
                columns.push_back(target(scope, "", st.columns[k], st.columns_at[k], &s));
            }
        } else {
            for (const Column& c : table.table->columns) columns.push_back(&c);
        }
        for (const std::vector<NodePtr>& row : st.rows) {
            if (row.size() != columns.size()) {
                problem(row.empty() ? st.at : row[0]->at,
                        "the row has " + std::to_string(row.size()) + " values for " + std::to_string(columns.size()) +
                            " columns");
                for (const NodePtr& value : row) excuse(*value);
                continue;
            }
            for (std::size_t k = 0; k < row.size(); ++k) {
                if (columns[k] != nullptr) assignment(*row[k], table, *columns[k], scope);
                else (void)eval(*row[k], scope);
            }
        }
        std::vector<const Column*> named;  // the columns the statement names
        for (const Assignment& a : st.set) {
            const Source* s = nullptr;
            const Column* c = target(scope, a.qualifier, a.column, a.at, &s, a.qualifier_at);
            if (c != nullptr) assignment(*a.value, *s, *c, scope);
            named.push_back(c);
        }
        // A column the statement leaves out gets its default, or NULL: one
        // that is NOT NULL without a default fails the row in strict mode,
        // the server's default.
        if (st.columns_given) named = columns;
        if (st.columns_given || !st.set.empty())
            for (const Column& c : table.table->columns)
                if (!c.is_nullable && !c.has_default && !c.is_auto_increment && !c.is_generated &&
                    std::find(named.begin(), named.end(), &c) == named.end())
                    warn(st.tables->at, std::string(st.replace ? "the REPLACE" : "the INSERT") +
                                            " leaves out the column " + cut_name(c.name) +
                                            ", which is NOT NULL without a default: a server in strict SQL mode "
                                            "(the default) refuses the row; give it a value");
        if (st.query) {
            // The SELECT's columns go into the table's: no record needs their
            // types or names.
            std::vector<Result> results;
            const std::size_t before = found_.size();
            select(*st.query, nullptr, results);
            found_.erase(std::remove_if(found_.begin() + static_cast<long>(before), found_.end(),
                                        [](const Found& f) { return f.needs_type; }),
                         found_.end());
            if (results.size() != columns.size())
                problem(st.query->at, "the SELECT gives " + std::to_string(results.size()) + " columns for " +
                                          std::to_string(columns.size()));
            for (std::size_t k = 0; k < st.query->items.size() && k < columns.size(); ++k)
                if (st.query->items[k].expr && columns[k] != nullptr)
                    into_column(*st.query->items[k].expr, table, *columns[k]);
        }
        for (const Assignment& a : st.on_duplicate) {
            const Source* s = nullptr;
            const Column* c = target(scope, a.qualifier, a.column, a.at, &s, a.qualifier_at);
            if (c == nullptr) continue;
            if (a.value->kind == Node::values_of) {
                const Source* from = nullptr;
                (void)target(scope, "", a.value->name, a.value->at, &from);
            }
            assignment(*a.value, *s, *c, scope);
        }
    }

    // --- parameters and results -------------------------------------------

    tavrin::QueryValue value_of(const std::string& name, const Type& t, const std::string& origin) {
        // Puts a typed value into the form the generator reads. is_slice and slice_excludes are
        // not part of a type and are set by parameters() afterwards.
        tavrin::QueryValue v;
        v.name = name;
        v.comment = origin;
        v.type_name = t.type_name;
        v.type = t.code;
        v.extended_type = t.extended_type;
        v.length = t.length;
        v.is_unsigned = t.is_unsigned;
        v.is_nullable = t.nullable;
        return v;
    }

    // The parameters of the query, one per name (a named marker) or per
    // marker (an unnamed one), in the order of their first markers.
    void parameters(tavrin::Query& out) {
        std::map<std::string, std::size_t> by_name;  // lower-case given name -> parameter
        // Runs in parallel with out.parameters: first_at[k] and declared[k] belong to parameter k,
        // so all three grow together at the end of the loop. The name `declared` hides the method
        // of that name within this function.
        std::vector<Position> first_at;
        std::vector<bool> declared;
        // A named marker that nothing types takes the type of another of its
        // name: a declared one first.
        std::map<std::string, const Marker*> typed;
        // Picks one typed marker per name, keyed in lower case. A declared one replaces a derived
        // one, and among equals the first stays.
        for (const Marker& m : markers_) {
            if (m.note.name.empty() || !m.typed) continue;
            const Marker*& by = typed[lower(m.note.name)];
            if (by == nullptr || (m.declared && !by->declared)) by = &m;
        }
        for (Marker& m : markers_) {
            if (m.note.name.empty() || m.typed) continue;
            const auto found = typed.find(lower(m.note.name));
            if (found == typed.end()) continue;
            m.typed = true;
            m.type = found->second->type;
        }
        // Each marker ends in one of three ways: a problem, a further use of a known parameter, or
        // a new parameter. out.markers gets the parameter's index for the last two, so the values
        // can be sent in the order of the ?.
        for (Marker& m : markers_) {
            const std::string& given = m.note.name;
            if (!given.empty()) {
                const std::string why = given_name_problem(given);
                if (!why.empty()) {
                    problem(m.note.type_at, why);
                    continue;
                }
            }
            // A name given in the comment wins over the one derived from the place.
            const std::string name = given.empty() ? m.name : given;
            // The cause, a missing column or table or a row of the wrong length, was told already;
            // a request for a type would only mislead.
            if (!m.typed && (m.excused || broken_)) continue;
            if (!m.typed) {
                problem(m.note.at, "the type of this ? cannot be told from where it stands; give it: ? /*:" +
                                       (name.empty() ? std::string("name") : name) +
                                       " TYPE*/, e.g. ? /*:since datetime*/");
                continue;
            }
            if (name.empty()) {
                problem(m.note.at, "this ? has no column to take its name from; name it: ? /*:name*/");
                continue;
            }
            // Unnamed markers are not merged, even with equal derived names: in `a = ? OR a = ?`
            // they may be meant to differ. The clash is found below, where the members are
            // checked.
            const auto known = given.empty() ? by_name.end() : by_name.find(lower(given));
            if (known != by_name.end()) {
                tavrin::QueryValue& p = out.parameters[known->second];
                // Two derived types have to agree in code and signedness. Once one of them is
                // declared, the declaration decides and no comparison is needed.
                if (!m.declared && !declared[known->second] &&
                    (p.type != m.type.code || p.is_unsigned != m.type.is_unsigned))
                    problem(m.note.at, "the parameter " + given + " is " + m.type.type_name + " here and " +
                                           p.type_name + " at " + std::to_string(first_at[known->second].line) + ":" +
                                           std::to_string(first_at[known->second].column) +
                                           "; give its type: ? /*:" + given + " TYPE*/");
                if (p.is_slice != m.note.slice)
                    problem(m.note.at, "the parameter " + given + " is a slice at one ? and a value at another");
                // One member serves all uses, so it may be NULL, or exclude, as soon as one of its
                // markers asks for it.
                p.is_nullable = p.is_nullable || m.nullable;
                p.slice_excludes = p.slice_excludes || m.excludes;
                // A declaration met after the parameter was made replaces its type. value_of
                // builds a fresh value, so what was gathered from the markers so far is saved
                // before and put back after.
                if (m.declared && !declared[known->second]) {
                    const bool nullable = p.is_nullable;
                    const std::string comment = p.comment;
                    const bool slice = p.is_slice, excludes = p.slice_excludes;
                    p = value_of(given, m.type, comment);
                    p.is_nullable = nullable;
                    p.is_slice = slice;
                    p.slice_excludes = excludes;
                    declared[known->second] = true;
                }
                // For the names since, id, since the markers list is 0, 1, 0 while there are two
                // parameters.
                out.markers.push_back(known->second);
                continue;
            }
            tavrin::QueryValue p = value_of(name, m.type, m.type.origin);
            p.is_nullable = m.nullable;
            p.is_slice = m.note.slice;
            p.slice_excludes = m.excludes;
            // The index is taken before the push_back below, when size() is still the place the
            // parameter will have.
            if (!given.empty()) by_name.emplace(lower(given), out.parameters.size());
            first_at.push_back(m.note.at);
            declared.push_back(m.declared);
            out.markers.push_back(out.parameters.size());
            out.parameters.push_back(std::move(p));
        }
        // The members of the record: every name, flag and count once.
        std::map<std::string, std::size_t> members;
        for (std::size_t k = 0; k < out.parameters.size(); ++k) {
            const tavrin::QueryValue& p = out.parameters[k];
            // A parameter without a usable name or type was reported by supported() and takes no
            // part in the search for clashes.
            if (!supported(p, first_at[k], "the parameter " + p.name)) continue;
            const std::string member = tavrin::TavrinBase::member_name(p.name);
            std::vector<std::string> names{member};
            // A nullable parameter has a flag member beside it and a slice a count, so the clash
            // may be with those: a parameter whose member is `xIsNull` collides with a nullable
            // `x`.
            if (p.is_nullable) names.push_back(member + "IsNull");
            if (p.is_slice) names.push_back(member + "Count");
            for (const std::string& n : names) {
                // emplace leaves an existing entry alone and returns it, which gives the index of
                // the parameter that took the name first, and so the place to point to.
                const auto clash = members.emplace(n, k);
                if (!clash.second) {
                    const Position& other = first_at[clash.first->second];
                    problem(first_at[k], "this ? and the one at " + std::to_string(other.line) + ":" +
                                             std::to_string(other.column) + " would both be the member " + n +
                                             " of the parameters; name one of them: ? /*:other_name*/");
                }
            }
        }
    }

    // Returns the complaint, or an empty text when the name is usable. A digit is allowed
    // everywhere but in front. Whether the name is also free of other obstacles is left to
    // supported().
    static std::string given_name_problem(const std::string& name) {
        const auto ok = [](char c, bool first) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (!first && c >= '0' && c <= '9');
        };
        for (std::size_t k = 0; k < name.size(); ++k)
            if (!ok(name[k], k == 0))
                return "the name " + name + " of a ? is no name of ASCII letters, digits and _ (since, member_id)";
        return "";
    }

    // Whether a value has a C form and a name a member can carry.
    bool supported(const tavrin::QueryValue& v, Position at, const std::string& what) {
        // The tests go from the name to the type and stop at the first failure, so each value gets
        // at most one message. The later name tests run only while `why` is empty, which keeps the
        // first reason.
        std::string why = identifier_problem(v.name);
        if (why.empty() &&
            std::any_of(v.name.begin(), v.name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            why = "it is not plain ASCII, which no C member can carry";
        if (why.empty() && tavrin::TavrinBase::member_name(v.name).empty()) why = "it gives no C name";
        if (!why.empty()) {
            problem(at, what + " cannot be a member: " + why + "; give it another name");
            return false;
        }
        const int code = tavrin::extended_code(v.type, v.extended_type);
        if (!tavrin::is_extended_supported_code(code)) {
            problem(at, what + " has the type " + v.type_name + ", which has no C form");
            return false;
        }
        // A sized type becomes a buffer in the record, and without a positive length there is
        // nothing to dimension it with.
        if (tavrin::is_sized_extended_code(code) && v.length <= 0) {
            problem(at, what + " has the text type " + v.type_name + " but no positive length");
            return false;
        }
        return true;
    }

    // The counterpart of the member check in parameters(), for the result record. It reads names
    // and types from out.results and positions from results_, which have the same order, as the
    // one was copied from the other.
    void check_results(tavrin::Query& out) {
        std::map<std::string, std::size_t> members;
        for (std::size_t k = 0; k < out.results.size() && k < results_.size(); ++k) {
            const tavrin::QueryValue& r = out.results[k];
            const Position at = results_[k].at;
            // A derived value such as `a + b` has no name of its own; the message repeats the
            // expression and shows where the alias goes.
            if (r.name.empty()) {
                problem(at, "the result column " + results_[k].origin + " has no name; give it one: " +
                                results_[k].origin + " AS name");
                continue;
            }
            if (!results_[k].type.known && r.type == 0 && r.extended_type == 0) continue;  // told already
            if (!supported(r, at, "the result column " + r.name)) continue;
            const std::string member = tavrin::TavrinBase::member_name(r.name);
            std::vector<std::string> names{member};
            // The flag takes a member name too, so a column aliased like another's flag is a
            // clash. Results have no slices and hence no count.
            if (r.is_nullable) names.push_back(member + "IsNull");
            for (const std::string& n : names) {
                const auto clash = members.emplace(n, k);
                if (!clash.second)
                    problem(at, "the result columns " + out.results[clash.first->second].comment + " and " + r.comment +
                                    " would both be the member " + n + "; give one of them another name: " +
                                    r.comment + " AS other_name");
            }
        }
    }

    // Prepares the statement on the server: a statement it refuses is a
    // problem, with its message; the result columns take the types the
    // server gives them.
    void on_server(const ReadQuery& q, const Statement& st, bool needs_type) {
        std::string sql;
        std::vector<Position> slices;
        for (const Marker& m : markers_)
            if (m.note.slice) slices.push_back(m.note.at);
        for (std::size_t k = 0; k < q.pieces.size(); ++k) {
            if (k > 0) sql += '?';
            sql += q.pieces[k];
        }
        // The place in the file of a byte of `sql`: a list's ? is its
        // marker's, the pieces' bytes the reader's.
        const auto place = [&](std::size_t at) {
            std::size_t joined = 0;
            for (std::size_t k = 0; k < q.pieces.size(); ++k) {
                if (k > 0 && at-- == 0) return k - 1 < slices.size() ? slices[k - 1] : q.statement_at;
                if (at < q.pieces[k].size()) return place_of(q, joined + at);
                at -= q.pieces[k].size();
                joined += q.pieces[k].size();
            }
            return q.statement_at;
        };
        unsigned markers = 0;
        std::vector<PreparedColumn> columns;
        std::string message;
        if (!options_.prepare(sql, markers, columns, message)) {
            // The server's message is what is wrong with an expression, not
            // the lack of a declared type.
            found_.erase(std::remove_if(found_.begin(), found_.end(), [](const Found& f) { return f.needs_type; }),
                         found_.end());
            problem(server_place(sql, place, message, q.statement_at), "the server refuses the statement: " + message);
            return;
        }
        if (markers != markers_.size()) {
            problem(q.statement_at, "the server counts " + std::to_string(markers) + " markers, the reader " +
                                        std::to_string(markers_.size()));
            return;
        }
        if (st.kind != Statement::select) return;
        if (columns.size() != results_.size()) {
            problem(q.statement_at, "the server gives " + std::to_string(columns.size()) +
                                        " result columns, the reader " + std::to_string(results_.size()) +
                                        " from the model: is the model the server's?");
            return;
        }
        if (needs_type)
            found_.erase(std::remove_if(found_.begin(), found_.end(), [](const Found& f) { return f.needs_type; }),
                         found_.end());
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const PreparedColumn& c = columns[k];
            Result& r = results_[k];
            if (c.has_no_type) {
                problem(r.at, "the server gives " + r.origin + " no type; CAST it: CAST(... AS TYPE)");
                continue;
            }
            r.type.known = true;
            r.type.code = c.type;
            r.type.extended_type = c.extended_type;
            r.type.type_name = c.type_name;
            r.type.length = c.length;
            r.type.is_unsigned = c.is_unsigned;
            r.type.nullable = c.is_nullable;
        }
    }

    // Where in the file the server's message points: the text after "near"
    // or the first name it quotes, found in the statement sent; else the
    // statement's beginning.
    template <typename Place>
    static Position server_place(const std::string& sql, const Place& place, const std::string& message,
                                 Position otherwise) {
        std::string quoted;
        std::size_t open = message.find("near '");
        if (open != std::string::npos) open += 5;
        else open = message.find('\'');
        if (open != std::string::npos) {
            const std::size_t close = message.find('\'', open + 1);
            if (close != std::string::npos) quoted = message.substr(open + 1, close - open - 1);
        }
        // A quoted name "l.loan_at": its last part is what the statement has.
        if (quoted.empty()) return otherwise;
        std::size_t at = sql.find(quoted);
        if (at == std::string::npos) {
            const std::size_t dot = quoted.rfind('.');
            if (dot != std::string::npos) at = sql.find(quoted.substr(dot + 1));
        }
        if (at == std::string::npos) return otherwise;
        return place(at);
    }

    const Model& model_;
    const TypingOptions& options_;
    std::map<std::string, const Table*> tables_;
    std::vector<Found> found_;
    std::vector<Marker> markers_;
    std::vector<Result> results_;
    // The columns each * and t.* stands for, by its first token: the
    // statement sent names them, so that a column added to a table later
    // does not come into a result the code was generated without.
    std::map<std::size_t, std::pair<std::size_t, std::string>> stars_;
    bool broken_ = false;  // a table of the statement is unknown: its markers are not told of
};

// The typing of one file's queries, one at a time as they come: their
// problems in the order of their places, the first problem_limit of the
// reader's and of the typing's, of which the first problem_limit are kept,
// the others counted.
class FileTyping {
public:
    FileTyping(const std::string& source, const Model& model, const TypingOptions& options)
        : typer_(model, options) {
        file_.source = source;
        std::string name = source;
        const std::size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos) name.erase(0, slash + 1);
        if (ends_with(name, ".sql")) name.erase(name.size() - 4);
        file_.name = name;
    }

    // Types `q`, taking its texts.
    void type(ReadQuery& q) {
        if (!q.parsed) return;
        tavrin::Query typed;
        found_.clear();
        typer_.type(q, typed, found_);
        const bool failed = std::any_of(found_.begin(), found_.end(), [](const QueryProblem& p) { return !p.warning; });
        // A query with an error is never generated: of it only its name
        // and line are kept, which the other query files are checked
        // against.
        if (failed) {
            typed.parameters = std::vector<tavrin::QueryValue>();
            typed.markers = std::vector<std::size_t>();
            typed.results = std::vector<tavrin::QueryValue>();
        } else {
            typed.sql = std::move(q.sql);
            typed.pieces = std::move(q.pieces);
            typer_.expand_stars(q, typed.pieces);
        }
        for (QueryProblem& p : found_) add_problem(problems_, left_off_, std::move(p));
        file_.queries.push_back(std::move(typed));
    }

    tavrin::QueryFile finish(const ReadQueries& read, std::vector<QueryProblem>& problems) {
        problems = read.problems;
        problems.insert(problems.end(), problems_.begin(), problems_.end());
        std::size_t left_off = read.problems_left_off + left_off_;
        std::stable_sort(problems.begin(), problems.end(), [](const QueryProblem& a, const QueryProblem& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        if (problems.size() > problem_limit) {
            left_off += problems.size() - problem_limit;
            problems.resize(problem_limit);
        }
        if (left_off != 0)
            problems.push_back(QueryProblem{0, 0, "... and " + std::to_string(left_off) + " more problems"});
        return std::move(file_);
    }

private:
    Typer typer_;
    tavrin::QueryFile file_;
    std::vector<QueryProblem> found_, problems_;
    std::size_t left_off_ = 0;
};

}  // namespace

tavrin::QueryFile type_queries(ReadQueries read, const std::string& source, const Model& model,
                               const TypingOptions& options, std::vector<QueryProblem>& problems) {
    FileTyping typing(source, model, options);
    for (ReadQuery& q : read.queries) {
        typing.type(q);
        q = ReadQuery();
    }
    return typing.finish(read, problems);
}

tavrin::QueryFile type_query_text(const std::string& text, const std::string& source, const Model& model,
                                  const TypingOptions& options, std::vector<QueryProblem>& problems) {
    FileTyping typing(source, model, options);
    ReadQueries read;
    read_queries(text, source, read, [&typing](ReadQuery& q) { typing.type(q); });
    return typing.finish(read, problems);
}

tavrin::QueryFile read_query_file(const std::string& path, const Model& model, const TypingOptions& options,
                                  std::vector<std::string>& problems) {
    const std::string text = read_file(path);
    std::vector<QueryProblem> found;
    tavrin::QueryFile file = type_query_text(text, path, model, options, found);
    for (const QueryProblem& p : found) problems.push_back(problem_text(path, p));
    return file;
}

}  // namespace corvenda
