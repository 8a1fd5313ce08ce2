// The parser of one statement of a query file: recursive descent over the
// tokens of the DDL lexer, one function per rule, its depth bounded by
// nesting_limit.  Operators of more than one character ("<=", "<>", "||")
// are the lexer's one-character tokens standing next to each other.
#include "QueryParser.h"

#include <cstddef>
#include <string>
#include <utility>

#include "Model.h"
#include "generate/Escape.h"

namespace corvenda {
namespace queries {

namespace {

using ddl::Token;

// Changes the ASCII letters a to z and leaves other bytes as they are; used to show keywords in
// messages, so "rollup" would read ROLLUP.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string describe(const Token& t) {
    switch (t.kind) {
        case Token::End: return "the end of the statement";
        case Token::Delimiter: return "the end of the statement";
        case Token::Quoted: return "`" + cut_name(t.text) + "`";
        case Token::String: return "a string";
        case Token::Number: return cut_name(t.text);
        default: return "'" + cut_name(t.text) + "'";
    }
}

// Words that end an expression or a table list where a bare word could
// otherwise be taken as an alias: every reserved word, and these that are
// not reserved.
bool ends_alias(const std::string& word) {
    static const char* const words[] = {"window", "returning", "nowait", "skip", "wait", "rollup"};
    for (const char* w : words)
        if (ddl::is_lower(word, w)) return true;
    // Reserved words stop an alias too: in "SELECT a FROM t" the word after a is FROM, so a gets
    // no alias and FROM is left for the caller.
    return tavrin::is_reserved_word(word);
}

class Parser {
public:
    Parser(const StatementTokens& input, const std::string& text, ParsedStatement& out)
        : t_(input.tokens), in_(input), text_(text), out_(out) {
        // One flag for each ':' comment. marker() and select_item() set the flag of the comment
        // they take, so a flag still false after the parse marks a comment that belonged to
        // neither a marker nor a select item.
        out_.notes_used.assign(input.notes.size(), false);
    }

    // Chooses the rule by the first word. SELECT, INSERT and REPLACE are merely looked at, because
    // select_core() and insert() read that word themselves; UPDATE and DELETE are taken here, and
    // update() and remove() start behind them.
    void statement() {
        Statement& s = out_.statement;
        s.at = here();
        if (is_word(peek(), "select") || (is_punct(peek(), '(') && is_word(peek(1), "select"))) {
            s.kind = Statement::select;
            s.query = select_statement();
        } else if (is_word(peek(), "insert") || is_word(peek(), "replace")) {
            insert();
        } else if (accept_word("update")) {
            update();
        } else if (accept_word("delete")) {
            remove();
        } else if (is_word(peek(), "with")) {
            fail(peek(), "WITH (a common table expression) is not understood; join the tables instead, or use a view");
        } else {
            fail(peek(), "expected SELECT, INSERT, REPLACE, UPDATE or DELETE, found " + describe(peek()));
        }
        // Tested before the check for the end, which would otherwise refuse RETURNING with a
        // general message that offers no way out.
        if (is_word(peek(), "returning"))
            fail(peek(), "RETURNING is not understood; read the row with a SELECT of its own");
        // The rules stop at the first token they cannot use and do not complain about it, so this
        // check is what refuses leftovers: "SELECT 1 2" fails here at the 2.
        if (peek().kind != Token::End) fail(peek(), "expected the end of the statement, found " + describe(peek()));
    }

private:
    // --- tokens -----------------------------------------------------------

    const Token& peek(std::size_t ahead = 0) const {
        // Looking past the last token gives the last token again, so a lookahead of two needs no
        // bounds check of its own. The token list must hold at least one token.
        const std::size_t k = i_ + ahead;
        return k < t_.size() ? t_[k] : t_.back();
    }
    const Token& next() {
        // The reference points into the token vector, not at the cursor, so it stays valid after
        // i_ moves. On the last token the cursor stays put, so a loop over next() has to test for
        // Token::End to finish.
        const Token& t = peek();
        if (i_ + 1 < t_.size()) ++i_;
        return t;
    }
    Position here() const { return at(peek()); }
    static Position at(const Token& t) { return Position{t.line, t.column}; }

    // Marked noreturn because value-returning rules such as primary() end in a call to it.
    [[noreturn]] void fail(const Token& t, const std::string& message) { throw ParseError{at(t), message}; }

    static bool is_word(const Token& t, const char* word) {
        // The kind is tested first, so a backticked `select` is a name and not the keyword.
        return t.kind == Token::Word && ddl::is_lower(t.text, word);
    }
    static bool is_punct(const Token& t, char c) { return t.kind == Token::Punct && t.text[0] == c; }

    bool accept_word(const char* word) {
        // On a mismatch nothing is taken. That lets the accept functions be chained with || or
        // tried one after another for optional words.
        if (!is_word(peek(), word)) return false;
        next();
        return true;
    }
    void expect_word(const char* word) {
        if (!accept_word(word)) fail(peek(), "expected " + upper(word) + ", found " + describe(peek()));
    }
    bool accept_punct(char c) {
        if (!is_punct(peek(), c)) return false;
        next();
        return true;
    }
    void expect_punct(char c) {
        if (!accept_punct(c)) fail(peek(), std::string("expected '") + c + "', found " + describe(peek()));
    }

    // The operator that begins here: the longest of the operators of two or
    // three characters whose tokens stand next to each other, else the one
    // character; empty when no punctuation is here.
    std::string op_here() const {
        // For "<=>" the loop goes from "<" to "<=" to "<=>". For "a<-1" the text "<-" is not in
        // the list, so the answer is "<" and the minus is left for unary().
        if (peek().kind != Token::Punct) return "";
        std::string op = peek().text;
        for (std::size_t k = 1; k < 3; ++k) {
            const Token& a = peek(k - 1);
            const Token& b = peek(k);
            // A gap between the tokens ends the operator: "< =" gives "<", while "<=" gives both
            // characters.
            if (b.kind != Token::Punct || a.end != b.offset) break;
            const std::string longer = op + b.text;
            // The operator grows by one character at a time and stops at the first unknown text,
            // so one of three characters needs its first two in this list as well: "<=>" relies on
            // "<=", and "->>" on "->".
            static const char* const ops[] = {"<=>", "<=", ">=", "<>", "!=", "<<", ">>", "&&", "||", ":=", "->", "->>"};
            bool known = false;
            for (const char* o : ops) known = known || longer == o;
            if (!known) break;
            op = longer;
        }
        return op;
    }
    void skip_op(const std::string& op) {
        // Takes one token for each character, since each punctuation token is a single character.
        for (std::size_t k = 0; k < op.size(); ++k) next();
    }
    bool accept_op(const char* op) {
        // Compares with the longest operator here, not with its beginning: at "||" a request for
        // "|" fails, and nothing is taken. Where no punctuation stands, op_here() is empty and
        // matches no operator.
        if (op_here() != op) return false;
        skip_op(op);
        return true;
    }

    // A name: plain (not a reserved word), backticked or double-quoted.
    bool is_name(const Token& t) const {
        return (t.kind == Token::Word && !tavrin::is_reserved_word(t.text)) || t.kind == Token::Quoted ||
               (t.kind == Token::String && t.quote == '"');
    }
    std::string name(const char* what) {
        // `what` completes the message, as in "expected a table name, found ...". A reserved word
        // is refused here unless it is quoted.
        if (!is_name(peek())) fail(peek(), std::string("expected ") + what + ", found " + describe(peek()));
        return next().text;
    }

    // The text of the file from token `first` to the token before the
    // current one.
    std::string source_from(std::size_t first) const {
        // No token taken since `first` means no text. Otherwise the slice runs from the start of
        // one token to the end of another, so blanks and comments between them are kept as
        // written.
        if (i_ == 0 || first >= i_) return "";
        const std::size_t begin = t_[first].offset, end = t_[i_ - 1].end;
        return end > begin ? text_.substr(begin, end - begin) : "";
    }

    // The ':' comment right after the token before the current one.
    const Token* note_before_here(int& index) {
        if (i_ == 0) return nullptr;
        // note_after runs parallel to the tokens and holds an index into the notes, negative when
        // no comment follows that token. `index` is handed out so that the caller can set the
        // matching flag in notes_used.
        index = in_.note_after[i_ - 1];
        return index >= 0 ? &in_.notes[static_cast<std::size_t>(index)] : nullptr;
    }

    struct Depth {
        explicit Depth(Parser& p) : p_(p) {
            if (++p_.depth_ > nesting_limit) p_.fail(p_.peek(), too_deep());
        }
        ~Depth() { --p_.depth_; }
        Parser& p_;
    };

    // A chain that the parser reads in a loop (a + b + c, JOINs, UNIONs)
    // builds a tree one level deeper with every link, and the typing and the
    // tree's own destruction recurse through every level: each link counts
    // as a level of nesting until the chain ends.
    struct Chain {
        explicit Chain(Parser& p) : p_(p) {}
        ~Chain() { p_.depth_ -= links_; }
        Chain(const Chain&) = delete;
        Chain& operator=(const Chain&) = delete;
        void link() {
            if (p_.depth_ + 1 > nesting_limit) p_.fail(p_.peek(), too_deep());
            ++p_.depth_;
            ++links_;
        }
        Parser& p_;
        int links_ = 0;
    };

    static std::string too_deep() {
        return "the statement is nested more deeply than " + std::to_string(nesting_limit) +
               " levels (a parenthesis, a subquery, a NOT or a sign is a level, and so is every operator, "
               "JOIN or UNION that follows another); split it, or use IN (...) for a long list";
    }

    // --- SELECT -----------------------------------------------------------

    // A SELECT with its UNIONs, ORDER BY, LIMIT and locking clause.
    std::unique_ptr<Select> select_statement() {
        Depth depth(*this);
        std::unique_ptr<Select> first;
        if (accept_punct('(')) {
            first = select_statement();
            expect_punct(')');
        } else {
            first = select_core();
        }
        Select* last = first.get();
        Chain chain(*this);
        while (accept_word("union")) {
            chain.link();
            if (!accept_word("all")) accept_word("distinct");
            if (is_punct(peek(), '(')) {
                next();
                last->union_next = select_statement();
                expect_punct(')');
            } else {
                last->union_next = select_core();
            }
            last = last->union_next.get();
        }
        if (is_word(peek(), "except") || is_word(peek(), "intersect"))
            fail(peek(), upper(peek().text) + " is not understood; use NOT EXISTS or EXISTS with a subquery");
        order_and_limit(first->order_by, first->limit, &first->offset);
        if (accept_word("for")) {
            if (!accept_word("update")) expect_word("share");
            if (accept_word("of")) {
                name("a table name");
                while (accept_punct(',')) name("a table name");
            }
            if (!accept_word("nowait") && accept_word("skip")) expect_word("locked");
        } else if (accept_word("lock")) {
            expect_word("in");
            expect_word("share");
            expect_word("mode");
        }
        return first;
    }

    // Reads one SELECT from its keyword to HAVING. ORDER BY, LIMIT and locking stay unread,
    // because after a UNION they belong to the whole and select_statement() handles them.
    std::unique_ptr<Select> select_core() {
        std::unique_ptr<Select> s(new Select);
        s->at = here();
        expect_word("select");
        static const char* const modifiers[] = {"all", "distinct", "distinctrow", "high_priority", "straight_join",
                                                "sql_small_result", "sql_big_result", "sql_buffer_result",
                                                "sql_no_cache", "sql_cache", "sql_calc_found_rows"};
        // Passes over the list until a whole round matches nothing, so the modifiers may stand in
        // whatever order they were written. They are taken and not recorded.
        for (bool more = true; more;) {
            more = false;
            for (const char* m : modifiers)
                if (accept_word(m)) more = true;
        }
        do {
            s->items.push_back(select_item());
        } while (accept_punct(','));
        // INTO is looked for at this one place, between the select list and FROM.
        if (is_word(peek(), "into")) fail(peek(), "SELECT ... INTO is not understood; the function hands out the rows");
        if (accept_word("from")) {
            // FROM DUAL leaves `from` null, just as a SELECT with no FROM does, so later steps see
            // one case and not two.
            if (!accept_word("dual")) s->from = table_references();
        }
        if (accept_word("where")) s->where = expr();
        if (accept_word("group")) {
            expect_word("by");
            do {
                s->group_by.push_back(expr());
                // The direction is accepted and dropped; the tree keeps the expression alone.
                if (!accept_word("asc")) accept_word("desc");
            } while (accept_punct(','));
            if (is_word(peek(), "with") && is_word(peek(1), "rollup"))
                fail(peek(), "WITH ROLLUP is not understood; sum up in the program or in a query of its own");
        }
        if (accept_word("having")) s->having = expr();
        if (is_word(peek(), "window")) fail(peek(), "WINDOW is not understood");
        return s;
    }

    // Shared by SELECT, UPDATE and DELETE. The last two pass a null `offset`, which turns off both
    // ways of writing one: "LIMIT 5, 10" then stops at the comma, and statement() refuses it as
    // text after the end.
    void order_and_limit(std::vector<NodePtr>& order_by, NodePtr& limit, NodePtr* offset) {
        if (accept_word("order")) {
            expect_word("by");
            do {
                order_by.push_back(expr());
                if (!accept_word("asc")) accept_word("desc");
            } while (accept_punct(','));
        }
        if (accept_word("limit")) {
            NodePtr first = limit_value();
            // The comma form puts the offset first: "LIMIT 5, 10" and "LIMIT 10 OFFSET 5" both
            // give limit 10 and offset 5. Markers are still numbered as they stand in the text, so
            // in "LIMIT ?, ?" the earlier marker is the offset.
            if (offset != nullptr && accept_punct(',')) {
                *offset = std::move(first);
                limit = limit_value();
            } else {
                limit = std::move(first);
                if (offset != nullptr && accept_word("offset")) *offset = limit_value();
            }
        }
    }

    // LIMIT and OFFSET take a whole number or a marker.
    NodePtr limit_value() {
        // The kind is set by the branch taken; marker() fills in the kind and position itself. An
        // expression such as 5 + 5 is not read here: the 5 is taken and the plus is left for the
        // caller to refuse.
        NodePtr n(new Node);
        n->at = here();
        if (peek().kind == Token::Number) {
            n->kind = Node::number;
            n->name = next().text;
        } else if (is_punct(peek(), '?')) {
            marker(*n);
        } else {
            fail(peek(), "expected a number or ? after LIMIT or OFFSET, found " + describe(peek()));
        }
        return n;
    }

    SelectItem select_item() {
        SelectItem item;
        item.at = here();
        const std::size_t first = i_;
        if (accept_punct('*')) {
            item.star = true;
        } else if (is_name_or_word(peek()) && is_punct(peek(1), '.') && is_punct(peek(2), '*')) {
            item.star = true;
            item.qualifier = next().text;
            next();
            next();
        } else {
            item.expr = expr();
            item.source = source_from(first);
            if (accept_word("as")) {
                if (!(is_name_or_word(peek()) || peek().kind == Token::String))
                    fail(peek(), "expected a name after AS, found " + describe(peek()));
                item.alias = next().text;
            } else if ((peek().kind == Token::Word && !ends_alias(peek().text)) || peek().kind == Token::Quoted ||
                       (peek().kind == Token::String && peek().quote == '"')) {
                item.alias = next().text;
            }
        }
        if (item.star) {
            item.source = source_from(first);
            item.first_token = first;
            item.end_token = i_;
        }
        int index = -1;
        if (const Token* note = note_before_here(index)) {
            out_.notes_used[static_cast<std::size_t>(index)] = true;
            item.type_at = at(*note);
            std::vector<std::string> words = annotation_words(note->text);
            take_nullability(words, item.type_nullable, item.type_not_null);
            for (const std::string& w : words) item.type += (item.type.empty() ? "" : " ") + w;
            if (item.type.empty()) fail(*note, "expected a type in the comment /*:TYPE*/, found nothing");
        }
        return item;
    }

    // A word of any kind, or a quoted name: what may stand before ".*".
    static bool is_name_or_word(const Token& t) {
        return t.kind == Token::Word || t.kind == Token::Quoted || (t.kind == Token::String && t.quote == '"');
    }

    // Takes a trailing NULL or NOT NULL off the words of an annotation.
    static void take_nullability(std::vector<std::string>& words, bool& nullable, bool& not_null) {
        // Looks from the end: "int null" sets nullable and "int not null" sets not_null, both
        // leaving "int". Without a trailing NULL the words and both flags stay as they were.
        if (!words.empty() && ddl::is_lower(words.back(), "null")) {
            words.pop_back();
            if (!words.empty() && ddl::is_lower(words.back(), "not")) {
                words.pop_back();
                not_null = true;
            } else {
                nullable = true;
            }
        }
    }

    // --- FROM -------------------------------------------------------------

    // Tables joined with commas, each a chain of JOINs: a comma binds less
    // than JOIN, as in MySQL.
    std::unique_ptr<TableRef> table_references() {
        Depth depth(*this);
        std::unique_ptr<TableRef> left = join_chain();
        Chain chain(*this);
        while (is_punct(peek(), ',')) {
            const Position where = here();
            chain.link();
            next();
            left = joined(std::move(left), join_chain(), TableRef::cross, where);
        }
        return left;
    }

    // Takes over both sides and gives the new node the position of the comma or join word, not
    // that of its left table.
    std::unique_ptr<TableRef> joined(std::unique_ptr<TableRef> left, std::unique_ptr<TableRef> right,
                                     TableRef::Join kind, Position where) {
        std::unique_ptr<TableRef> j(new TableRef);
        j->kind = TableRef::join;
        j->at = where;
        j->join_kind = kind;
        j->left = std::move(left);
        j->right = std::move(right);
        return j;
    }

    std::unique_ptr<TableRef> join_chain() {
        std::unique_ptr<TableRef> left = table_factor();
        Chain chain(*this);
        for (;;) {
            const Token& start = peek();
            TableRef::Join kind = TableRef::inner;
            bool needs_condition = false;
            if (is_word(start, "natural"))
                fail(start, "NATURAL JOIN is not understood; write JOIN ... USING (columns) or JOIN ... ON");
            if (accept_word("join") || accept_word("straight_join")) {
            } else if (is_word(start, "inner") || is_word(start, "cross")) {
                next();
                if (is_word(start, "cross")) kind = TableRef::cross;
                expect_word("join");
            } else if (is_word(start, "left") || is_word(start, "right")) {
                next();
                accept_word("outer");
                expect_word("join");
                kind = is_word(start, "left") ? TableRef::left_outer : TableRef::right_outer;
                needs_condition = true;
            } else {
                return left;
            }
            chain.link();
            std::unique_ptr<TableRef> j = joined(std::move(left), table_factor(), kind, at(start));
            if (accept_word("on")) {
                j->on = expr();
            } else if (accept_word("using")) {
                expect_punct('(');
                do {
                    j->using_at.push_back(here());
                    j->using_columns.push_back(name("a column name"));
                } while (accept_punct(','));
                expect_punct(')');
            } else if (needs_condition) {
                fail(peek(), "expected ON or USING after the table of an outer join, found " + describe(peek()));
            }
            left = std::move(j);
        }
    }

    std::unique_ptr<TableRef> table_factor() {
        if (is_punct(peek(), '(')) {
            // Checked before the parenthesis is taken as grouping, which would read SELECT as a
            // table name and give a less helpful message.
            if (is_word(peek(1), "select") || is_word(peek(1), "with"))
                fail(peek(1), "a derived table (a SELECT in FROM) is not understood; join the tables, or use a view");
            next();
            // Parentheses group tables and leave no node of their own. table_references() counts
            // the nesting level for them.
            std::unique_ptr<TableRef> inner = table_references();
            expect_punct(')');
            return inner;
        }
        if (is_word(peek(), "lateral") || is_word(peek(), "json_table"))
            fail(peek(), upper(peek().text) + " is not understood");
        std::unique_ptr<TableRef> t(new TableRef);
        t->at = here();
        t->name = name("a table name");
        if (accept_punct('.')) {
            // In "db.t" the first name was the database. It is overwritten, and the position moves
            // along with the name, so messages point at the table.
            t->at = here();
            t->name = name("a table name");
        }
        // The partition list is skipped unread; nothing of it reaches the tree.
        if (accept_word("partition")) skip_group();
        if (accept_word("as")) {
            t->alias = name("an alias");
        } else if ((peek().kind == Token::Word && !ends_alias(peek().text)) || peek().kind == Token::Quoted) {
            // A bare word becomes an alias unless ends_alias() says it starts the next clause; a
            // backticked one is taken whatever it spells.
            t->alias = next().text;
        }
        // Index hints change no type.
        while (is_word(peek(), "use") || is_word(peek(), "ignore") || is_word(peek(), "force")) {
            next();
            if (!accept_word("index")) expect_word("key");
            if (accept_word("for")) {
                if (accept_word("join")) {
                } else if (accept_word("order") || accept_word("group")) {
                    expect_word("by");
                } else {
                    fail(peek(), "expected JOIN, ORDER BY or GROUP BY, found " + describe(peek()));
                }
            }
            skip_group();
            accept_punct(',');
        }
        return t;
    }

    // From an opening parenthesis to its partner, markers refused inside.
    void skip_group() {
        // Kept for the message, which names the line and column of the parenthesis that was left
        // open.
        const Token& open = peek();
        expect_punct('(');
        long depth = 1;
        while (depth > 0) {
            const Token& t = peek();
            // Needed for the loop to finish: next() does not move past the last token, so an
            // unclosed group would otherwise go round for good.
            if (t.kind == Token::End)
                fail(t, "expected ')' to close the '(' of " + std::to_string(open.line) + ":" +
                            std::to_string(open.column) + ", found " + describe(t));
            // A skipped marker would get no entry in out_.markers, and the markers after it would
            // be numbered one too low.
            if (is_punct(t, '?')) fail(t, "a ? cannot stand here");
            // For "(a(b))" the depth goes 1, 2, 1, 0, and the closing parenthesis that brings it
            // to 0 is taken as well.
            if (is_punct(t, '(')) ++depth;
            else if (is_punct(t, ')')) --depth;
            next();
        }
    }

    // --- INSERT, UPDATE, DELETE ------------------------------------------

    void insert() {
        Statement& s = out_.statement;
        s.kind = Statement::insert;
        // REPLACE shares the kind insert and differs by this flag alone, so it must be read before
        // next() takes the word.
        s.replace = is_word(peek(), "replace");
        next();
        // One pass in this order, each word at most once; unlike the modifiers of SELECT, they are
        // not accepted in another order.
        for (const char* m : {"low_priority", "delayed", "high_priority", "ignore"}) accept_word(m);
        accept_word("into");
        s.tables.reset(new TableRef);
        s.tables->at = here();
        s.tables->name = name("a table name");
        if (accept_punct('.')) {
            s.tables->at = here();
            s.tables->name = name("a table name");
        }
        if (accept_word("partition")) skip_group();
        // A parenthesis opens the column list unless SELECT follows it; in that case it belongs to
        // the query that supplies the rows, and select_statement() reads it below.
        if (is_punct(peek(), '(') && !is_word(peek(1), "select")) {
            next();
            // Tells an empty list, as in "INSERT INTO t () VALUES ()", from no list at all;
            // `columns` is empty in both cases.
            s.columns_given = true;
            if (!is_punct(peek(), ')')) {
                do {
                    s.columns_at.push_back(here());
                    std::string column = name("a column name");
                    // t.column: the table's own
                    if (accept_punct('.')) {
                        // The position already stored was that of the qualifier, so it is replaced
                        // to match the column name that is kept. The qualifier itself is dropped.
                        s.columns_at.back() = here();
                        column = name("a column name");
                    }
                    s.columns.push_back(std::move(column));
                } while (accept_punct(','));
            }
            expect_punct(')');
        }
        if (accept_word("values") || accept_word("value")) {
            do {
                expect_punct('(');
                std::vector<NodePtr> row;
                // An empty row "()" is allowed and is stored as an empty vector. Row lengths are
                // not compared with the column list here.
                if (!is_punct(peek(), ')')) {
                    do {
                        row.push_back(expr());
                    } while (accept_punct(','));
                }
                expect_punct(')');
                s.rows.push_back(std::move(row));
            } while (accept_punct(','));
        } else if (accept_word("set")) {
            // Refused because SET names its own columns, so a list before it would name them
            // twice.
            if (s.columns_given) fail(peek(), "INSERT ... SET takes no column list");
            assignments(s.set);
        } else if (is_word(peek(), "select") || is_punct(peek(), '(')) {
            s.query = select_statement();
        } else {
            fail(peek(), "expected VALUES, SET or SELECT, found " + describe(peek()));
        }
        if (accept_word("on")) {
            expect_word("duplicate");
            expect_word("key");
            expect_word("update");
            // These are kept apart from s.set, so an INSERT ... SET with this clause has two
            // separate lists.
            assignments(s.on_duplicate);
        }
    }

    void assignments(std::vector<Assignment>& list) {
        do {
            Assignment a;
            a.at = here();
            a.column = name("a column name");
            if (accept_punct('.')) {
                // The first name turns out to be the qualifier. It and its position must be copied
                // before the lines below overwrite them: for "t.a = 1" the result is qualifier t
                // and column a, each with its own position.
                a.qualifier = a.column;
                a.qualifier_at = a.at;
                a.at = here();
                a.column = name("a column name");
            }
            if (!accept_op("=") && !accept_op(":=")) fail(peek(), "expected '=', found " + describe(peek()));
            // The first equals sign is the assignment and expr() reads all that follows, so "a = b
            // = c" sets a to the comparison b = c.
            a.value = expr();
            list.push_back(std::move(a));
        } while (accept_punct(','));
    }

    // Starts behind the word UPDATE. The tables go through the same rules as a FROM clause, so
    // joins and aliases work here too.
    void update() {
        Statement& s = out_.statement;
        s.kind = Statement::update;
        for (const char* m : {"low_priority", "ignore"}) accept_word(m);
        s.tables = table_references();
        expect_word("set");
        assignments(s.set);
        if (accept_word("where")) s.where = expr();
        order_and_limit(s.order_by, s.limit, nullptr);
    }

    // Starts behind the word DELETE and accepts a single table. The table is read by hand and not
    // through table_references(), which would let joins in.
    void remove() {
        Statement& s = out_.statement;
        s.kind = Statement::remove;
        for (const char* m : {"low_priority", "quick", "ignore"}) accept_word(m);
        // Catches "DELETE t FROM t JOIN u", where the tables to delete from are listed before
        // FROM.
        if (!is_word(peek(), "from"))
            fail(peek(), "DELETE of several tables is not understood; delete from one table: DELETE FROM t WHERE ...");
        next();
        s.tables.reset(new TableRef);
        s.tables->at = here();
        s.tables->name = name("a table name");
        if (accept_punct('.')) {
            s.tables->at = here();
            s.tables->name = name("a table name");
        }
        if (accept_word("as")) s.tables->alias = name("an alias");
        else if (peek().kind == Token::Word && !ends_alias(peek().text)) s.tables->alias = next().text;
        // The other two spellings of a delete from several tables, "FROM t USING ..." and "FROM t,
        // u", show themselves after the first table.
        if (is_word(peek(), "using") || is_punct(peek(), ','))
            fail(peek(), "DELETE of several tables is not understood; delete from one table: DELETE FROM t WHERE ...");
        if (accept_word("partition")) skip_group();
        if (accept_word("where")) s.where = expr();
        order_and_limit(s.order_by, s.limit, nullptr);
    }

    // --- expressions ------------------------------------------------------

    NodePtr make(Node::Kind kind, Position where) {
        NodePtr n(new Node);
        n->kind = kind;
        n->at = where;
        return n;
    }

    // args[0] is the left operand and args[1] the right one, and `where` is the position of the
    // operator.
    NodePtr binary_node(Node::Kind kind, const std::string& op, NodePtr left, NodePtr right, Position where) {
        NodePtr n = make(kind, where);
        n->op = op;
        n->args.push_back(std::move(left));
        n->args.push_back(std::move(right));
        return n;
    }

    NodePtr expr() {
        Depth depth(*this);
        NodePtr left = xor_expr();
        Chain chain(*this);
        for (;;) {
            const Position where = here();
            if (!accept_word("or") && !accept_op("||")) return left;
            chain.link();
            left = binary_node(Node::binary, "or", std::move(left), xor_expr(), where);
        }
    }

    NodePtr xor_expr() {
        NodePtr left = and_expr();
        Chain chain(*this);
        for (;;) {
            const Position where = here();
            if (!accept_word("xor")) return left;
            chain.link();
            left = binary_node(Node::binary, "xor", std::move(left), and_expr(), where);
        }
    }

    NodePtr and_expr() {
        NodePtr left = not_expr();
        Chain chain(*this);
        for (;;) {
            const Position where = here();
            if (!accept_word("and") && !accept_op("&&")) return left;
            chain.link();
            left = binary_node(Node::binary, "and", std::move(left), not_expr(), where);
        }
    }

    NodePtr not_expr() {
        const Position where = here();
        if (accept_word("not")) {
            // "NOT NOT a" calls this rule again without going through expr(), so the level is
            // counted here.
            Depth depth(*this);
            NodePtr n = make(Node::unary, where);
            n->op = "not";
            n->args.push_back(not_expr());
            return n;
        }
        // NOT takes a whole predicate: "NOT a = b" is NOT (a = b). The sign "!" is handled in
        // unary() and binds tighter: "!a = b" is (!a) = b.
        return predicate();
    }

    static bool is_comparison(const std::string& op) {
        return op == "=" || op == "<>" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=" ||
               op == "<=>";
    }

    NodePtr predicate() {
        NodePtr left = bit_or();
        Chain chain(*this);
        for (bool built = false;; built = true) {
            // Every predicate after the first takes the ones before it in.
            if (built) chain.link();
            const Position where = here();
            const std::string op = op_here();
            if (is_comparison(op)) {
                skip_op(op);
                NodePtr right;
                if ((is_word(peek(), "any") || is_word(peek(), "all") || is_word(peek(), "some")) &&
                    is_punct(peek(1), '(') && is_word(peek(2), "select")) {
                    next();
                    next();
                    right = make(Node::subquery, here());
                    right->select = select_statement();
                    expect_punct(')');
                } else {
                    right = bit_or();
                }
                left = binary_node(Node::compare, op == "!=" ? "<>" : op, std::move(left), std::move(right), where);
                continue;
            }
            if (accept_word("is")) {
                NodePtr n = make(Node::is, where);
                n->negated = accept_word("not");
                if (!(is_word(peek(), "null") || is_word(peek(), "true") || is_word(peek(), "false") ||
                      is_word(peek(), "unknown")))
                    fail(peek(), "expected NULL, TRUE, FALSE or UNKNOWN after IS, found " + describe(peek()));
                n->name = ddl::lower(next().text);
                n->args.push_back(std::move(left));
                left = std::move(n);
                continue;
            }
            bool negated = false;
            if (is_word(peek(), "not") &&
                (is_word(peek(1), "in") || is_word(peek(1), "between") || is_word(peek(1), "like") ||
                 is_word(peek(1), "regexp") || is_word(peek(1), "rlike"))) {
                next();
                negated = true;
            }
            if (accept_word("in")) {
                left = in_rest(std::move(left), negated, where);
            } else if (accept_word("between")) {
                NodePtr n = make(Node::between, where);
                n->negated = negated;
                n->args.push_back(std::move(left));
                n->args.push_back(bit_or());
                expect_word("and");
                n->args.push_back(bit_or());
                left = std::move(n);
            } else if (is_word(peek(), "like") || is_word(peek(), "regexp") || is_word(peek(), "rlike") ||
                       (is_word(peek(), "sounds") && is_word(peek(1), "like"))) {
                NodePtr n = make(Node::like, where);
                n->op = ddl::lower(next().text);
                if (n->op == "sounds") next();
                n->negated = negated;
                n->args.push_back(std::move(left));
                n->args.push_back(bit_or());
                if (n->op == "like" && accept_word("escape")) n->args.push_back(bit_or());
                left = std::move(n);
            } else {
                if (negated) fail(peek(), "expected IN, BETWEEN, LIKE or REGEXP after NOT, found " + describe(peek()));
                return left;
            }
        }
    }

    // Starts behind the word IN. In both forms args[0] is the tested value; a subquery goes into
    // `select`, and the elements of a list follow from args[1] on, so "a IN (1, 2)" has three
    // arguments.
    NodePtr in_rest(NodePtr left, bool negated, Position where) {
        expect_punct('(');
        if (is_word(peek(), "select") || (is_punct(peek(), '(') && is_word(peek(1), "select"))) {
            NodePtr n = make(Node::in_select, where);
            n->negated = negated;
            n->args.push_back(std::move(left));
            n->select = select_statement();
            expect_punct(')');
            return n;
        }
        NodePtr n = make(Node::in_list, where);
        n->negated = negated;
        n->args.push_back(std::move(left));
        do {
            n->args.push_back(expr());
        } while (accept_punct(','));
        expect_punct(')');
        return n;
    }

    // The operators of bit_or and below, from the weakest to the strongest.
    NodePtr bit_or() { return operators(0); }

    NodePtr operators(int level) {
        static const char* const levels[][6] = {
            {"|", nullptr},
            {"&", nullptr},
            {"<<", ">>", nullptr},
            {"+", "-", nullptr},
            {"*", "/", "%", "div", "mod", nullptr},
            {"^", nullptr},
        };
        constexpr int count = sizeof(levels) / sizeof(levels[0]);
        if (level == count) return unary();
        NodePtr left = operators(level + 1);
        Chain chain(*this);
        for (;;) {
            const Position where = here();
            std::string found;
            const std::string op = op_here();
            for (const char* const* o = levels[level]; *o != nullptr; ++o) {
                const std::string candidate = *o;
                if (candidate[0] >= 'a' && candidate[0] <= 'z' ? is_word(peek(), *o) : op == candidate)
                    found = candidate;
            }
            if (found.empty()) return left;
            chain.link();
            if (found[0] >= 'a') next();
            else skip_op(found);
            left = binary_node(Node::binary, found, std::move(left), operators(level + 1), where);
        }
    }

    NodePtr unary() {
        const Position where = here();
        const std::string op = op_here();
        if (op == "-" || op == "+" || op == "~" || op == "!") {
            // Chains such as "- - 1" come back to this rule without passing expr(), so each sign
            // counts a level.
            Depth depth(*this);
            skip_op(op);
            NodePtr n = make(Node::unary, where);
            n->op = op;
            n->args.push_back(unary());
            return n;
        }
        if (accept_word("binary")) {
            Depth depth(*this);
            NodePtr n = make(Node::unary, where);
            n->op = "binary";
            n->args.push_back(unary());
            return n;
        }
        NodePtr n = primary();
        // The collation is read past and not recorded. It belongs to the operand just read, so in
        // "a = b COLLATE c" it goes with b.
        if (accept_word("collate")) {
            if (peek().kind == Token::String) next();
            else name("a collation");
        }
        return n;
    }

    void marker(Node& n) {
        // Saved before next(), because slice_before and note_after are indexed by the token of the
        // "?" itself.
        const std::size_t token = i_;
        n.kind = Node::marker;
        n.at = here();
        next();
        // Markers are numbered from 0 in the order of the text. The number matches the entry
        // pushed at the end of this function, and no other marker may be parsed between the two.
        n.index = static_cast<int>(out_.markers.size());
        MarkerNote note;
        note.at = n.at;
        note.slice = in_.slice_before[token];
        const int index = in_.note_after[token];
        if (index >= 0) {
            const Token& comment = in_.notes[static_cast<std::size_t>(index)];
            out_.notes_used[static_cast<std::size_t>(index)] = true;
            std::vector<std::string> words = annotation_words(comment.text);
            if (words.empty()) fail(comment, "expected a name in the comment /*:name*/, found nothing");
            // The first word is the name and the rest is the type: "id bigint null" gives the name
            // id, the type bigint and nullable. The type may be missing, and a NOT NULL is taken
            // off without being recorded.
            note.name = words[0];
            words.erase(words.begin());
            bool not_null = false;
            take_nullability(words, note.nullable, not_null);
            note.type_at = Position{comment.line, comment.column};
            for (const std::string& w : words) note.type += (note.type.empty() ? "" : " ") + w;
        }
        out_.markers.push_back(std::move(note));
    }

    // Reads one operand. The order of the tests matters: the words with a syntax of their own come
    // first, then function calls, and what is left is tried as a column.
    NodePtr primary() {
        const Token& t = peek();
        const Position where = at(t);
        if (t.kind == Token::Number) {
            NodePtr n = make(Node::number, where);
            n->name = next().text;
            return n;
        }
        // Single quotes alone make a text here; a double-quoted string counts as a name and ends
        // up in column_ref().
        if (t.kind == Token::String && t.quote == '\'') return text_literal(where);
        if (is_punct(t, '?')) {
            NodePtr n(new Node);
            marker(*n);
            return n;
        }
        if (is_punct(t, '@')) fail(t, "user and system variables (@name) are not understood; pass a value as ?");
        if (is_punct(t, '(')) {
            next();
            if (is_word(peek(), "select") || is_word(peek(), "with") ||
                (is_punct(peek(), '(') && is_word(peek(1), "select"))) {
                NodePtr n = make(Node::subquery, where);
                n->select = select_statement();
                expect_punct(')');
                return n;
            }
            NodePtr first = expr();
            // Parentheses around one expression leave no node: "(a)" is just a, while "(a, b)"
            // becomes a row of two.
            if (!is_punct(peek(), ',')) {
                expect_punct(')');
                return first;
            }
            NodePtr row = make(Node::row, where);
            row->args.push_back(std::move(first));
            while (accept_punct(',')) row->args.push_back(expr());
            expect_punct(')');
            return row;
        }
        if (t.kind == Token::Word) {
            const std::string w = ddl::lower(t.text);
            if (w == "null") {
                next();
                return make(Node::null, where);
            }
            if (w == "true" || w == "false") {
                NodePtr n = make(Node::boolean, where);
                n->name = ddl::lower(next().text);
                return n;
            }
            if (w == "exists") {
                next();
                expect_punct('(');
                NodePtr n = make(Node::exists, where);
                n->select = select_statement();
                expect_punct(')');
                return n;
            }
            if (w == "case") return case_expr();
            if (w == "interval") {
                next();
                NodePtr n = make(Node::interval, where);
                // The amount is a full expression, and the unit after it must be a word: "INTERVAL
                // 1 DAY" gives the argument 1 and the name day.
                n->args.push_back(expr());
                if (peek().kind != Token::Word)
                    fail(peek(), "expected the unit of the INTERVAL, found " + describe(peek()));
                n->name = ddl::lower(next().text);
                return n;
            }
            if (w == "default") {
                next();
                NodePtr n = make(Node::default_value, where);
                // Bare DEFAULT leaves the name empty; DEFAULT(column) fills it.
                if (accept_punct('(')) {
                    n->name = name("a column name");
                    expect_punct(')');
                }
                return n;
            }
            if (w == "values" && is_punct(peek(1), '(')) {
                next();
                next();
                NodePtr n = make(Node::values_of, where);
                n->name = name("a column name");
                expect_punct(')');
                return n;
            }
            if ((w == "date" || w == "time" || w == "timestamp") && peek(1).kind == Token::String) {
                next();
                NodePtr n = text_literal(where);
                // A typed literal such as TIME '10:00' becomes a cast of a text, so it is treated
                // like CAST('10:00' AS TIME). TIMESTAMP is given the type datetime.
                n->kind = Node::cast;
                n->type = w == "timestamp" ? "datetime" : w;
                NodePtr value = make(Node::text, where);
                value->value = n->value;
                n->args.push_back(std::move(value));
                return n;
            }
            // _utf8mb4'x', N'x', X'0F', B'01'
            if ((w[0] == '_' || w == "n" || w == "x" || w == "b") && peek(1).kind == Token::String &&
                peek(1).offset == t.end) {
                next();
                NodePtr n = text_literal(where);
                // Hexadecimal and bit strings count as numbers. Their digits stay in `value`,
                // whereas a plain number keeps its text in `name`.
                if (w == "x" || w == "b") n->kind = Node::number;
                return n;
            }
            // These may be called without parentheses. When a parenthesis follows, the loop passes
            // them by and function_call() reads them.
            static const char* const bare_functions[] = {"current_timestamp", "current_date", "current_time",
                                                         "localtime", "localtimestamp", "utc_date", "utc_time",
                                                         "utc_timestamp", "current_user"};
            for (const char* f : bare_functions)
                if (w == f && !is_punct(peek(1), '(')) {
                    NodePtr n = make(Node::function, where);
                    n->name = next().text;
                    return n;
                }
            // A parenthesis that touches the word makes it a call even when the word is reserved,
            // as in LEFT(s, 2). With a blank between, the next line lets unreserved words through.
            if (is_punct(peek(1), '(') && peek(1).offset == t.end) return function_call();
            if (is_punct(peek(1), '(') && !tavrin::is_reserved_word(t.text)) return function_call();
        }
        // A reserved word is accepted as a qualifier when a '.' follows it, which no other use of
        // the word would allow.
        if (is_name(t) || ((t.kind == Token::Word) && is_punct(peek(1), '.'))) return column_ref();
        fail(t, "expected an expression, found " + describe(t));
    }

    NodePtr text_literal(Position where) {
        NodePtr n = make(Node::text, where);
        if (peek().kind != Token::String) fail(peek(), "expected a string, found " + describe(peek()));
        // Adjacent strings are joined as in SQL: 'a' 'b' is the one text ab. The following ones
        // must be single-quoted, since a double-quoted string may be an alias.
        n->value = next().text;
        while (peek().kind == Token::String && peek().quote == '\'') n->value += next().text;
        return n;
    }

    NodePtr column_ref() {
        NodePtr n = make(Node::column, here());
        // Starts out equal to `at`, the first name. When a '.' follows, `at` moves on to the
        // column, and this stays on the qualifier for messages about the table.
        n->qualifier_at = n->at;
        std::string first = next().text;
        if (!accept_punct('.')) {
            n->name = std::move(first);
            return n;
        }
        n->at = here();
        std::string second = name_or_word("a column name");
        if (accept_punct('.')) {
            // db.table.column
            n->qualifier_at = n->at;
            // One more name, so everything shifts: the second name becomes the qualifier, the
            // third the column, and the database name in `first` is dropped.
            n->at = here();
            n->qualifier = std::move(second);
            n->name = name_or_word("a column name");
            return n;
        }
        n->qualifier = std::move(first);
        n->name = std::move(second);
        return n;
    }

    // After a '.', any word is a name, reserved or not.
    std::string name_or_word(const char* what) {
        if (!is_name_or_word(peek())) fail(peek(), std::string("expected ") + what + ", found " + describe(peek()));
        return next().text;
    }

    NodePtr case_expr() {
        NodePtr n = make(Node::case_when, here());
        next();
        if (!is_word(peek(), "when")) {
            // The arguments lie flat in one list: operand if present, then WHEN and THEN in pairs,
            // then ELSE if present. The two flags say whether the ends are there: "CASE a WHEN 1
            // THEN 2 ELSE 3 END" is a, 1, 2, 3 with both set.
            n->case_operand = true;
            n->args.push_back(expr());
        }
        // Requires at least one WHEN, which the loop below would not insist on.
        if (!is_word(peek(), "when")) fail(peek(), "expected WHEN, found " + describe(peek()));
        while (accept_word("when")) {
            n->args.push_back(expr());
            expect_word("then");
            n->args.push_back(expr());
        }
        if (accept_word("else")) {
            n->case_else = true;
            n->args.push_back(expr());
        }
        expect_word("end");
        return n;
    }

    // The type of CAST and CONVERT, as written: "char(10)", "signed integer".
    std::string cast_type() {
        const std::size_t first = i_;
        if (peek().kind != Token::Word) fail(peek(), "expected a type, found " + describe(peek()));
        next();
        // A type may have several words, as "signed integer" does, so words are taken until one
        // that begins a character set or collation.
        while (peek().kind == Token::Word && !is_word(peek(), "character") && !is_word(peek(), "charset") &&
               !is_word(peek(), "collate"))
            next();
        if (is_punct(peek(), '(')) {
            next();
            // Numbers and commas are all that may stand inside; the end of the statement is
            // neither, so an unclosed parenthesis fails here instead of looping.
            while (!is_punct(peek(), ')')) {
                if (peek().kind != Token::Number && !is_punct(peek(), ','))
                    fail(peek(), "expected a number, found " + describe(peek()));
                next();
            }
            next();
        }
        // Cut before the character set is read, which is checked but not kept: "char(10) charset
        // utf8mb4" gives "char(10)".
        std::string type = source_from(first);
        if (accept_word("character")) {
            expect_word("set");
            name("a character set");
        } else if (accept_word("charset")) {
            name("a character set");
        }
        if (accept_word("collate")) name("a collation");
        return type;
    }

    // The name keeps its spelling in the node, and a lower-case copy picks out the functions whose
    // arguments are not a plain list. EXTRACT keeps its unit in `op`.
    NodePtr function_call() {
        NodePtr n = make(Node::function, here());
        n->name = next().text;
        const std::string f = ddl::lower(n->name);
        expect_punct('(');
        if (f == "cast" || f == "convert") {
            n->kind = Node::cast;
            n->args.push_back(expr());
            if (f == "convert" && accept_word("using")) {
                // CONVERT(x USING charset) changes no type, so it goes back to being a function
                // with the one argument and no `type`.
                n->kind = Node::function;
                name("a character set");
            } else {
                if (f == "cast") expect_word("as");
                else expect_punct(',');
                n->type = cast_type();
            }
            expect_punct(')');
            return over(n);
        }
        if (f == "extract") {
            if (peek().kind != Token::Word) fail(peek(), "expected a unit, found " + describe(peek()));
            n->op = ddl::lower(next().text);
            expect_word("from");
            n->args.push_back(expr());
            expect_punct(')');
            return n;
        }
        if (f == "trim") {
            if (!accept_word("both") && !accept_word("leading")) accept_word("trailing");
            // Either part may be missing: TRIM(s) and TRIM(LEADING FROM s) have s alone, TRIM(BOTH
            // 'x' FROM s) has 'x' and s. The side is not recorded.
            if (!is_word(peek(), "from")) n->args.push_back(expr());
            if (accept_word("from")) n->args.push_back(expr());
            expect_punct(')');
            return n;
        }
        if (f == "position") {
            // Read with bit_or() because expr() would reach predicate(), which would take the IN
            // as its own operator.
            n->args.push_back(bit_or());
            expect_word("in");
            n->args.push_back(expr());
            expect_punct(')');
            return n;
        }
        if (accept_word("distinct")) n->distinct = true;
        else accept_word("all");
        if (is_punct(peek(), '*')) {
            n->args.push_back(make(Node::star, here()));
            next();
        } else if (!is_punct(peek(), ')')) {
            do {
                n->args.push_back(expr());
                // SUBSTRING(s FROM 2 FOR 3) gives the arguments s, 2, 3, the same as the form with
                // commas.
                if ((f == "substring" || f == "substr" || f == "mid") && accept_word("from")) {
                    n->args.push_back(expr());
                    if (accept_word("for")) n->args.push_back(expr());
                }
                if (f == "char" && accept_word("using")) name("a character set");
            } while (accept_punct(','));
        }
        if (f == "group_concat") {
            if (accept_word("order")) {
                expect_word("by");
                do {
                    // The ORDER BY expressions are appended to the same list, so the arguments of
                    // a GROUP_CONCAT may go beyond the values it joins.
                    n->args.push_back(expr());
                    if (!accept_word("asc")) accept_word("desc");
                } while (accept_punct(','));
            }
            // The separator must be a string; it is read past and not stored.
            if (accept_word("separator")) {
                if (peek().kind != Token::String)
                    fail(peek(), "expected a string after SEPARATOR, found " + describe(peek()));
                next();
            }
        }
        expect_punct(')');
        return over(n);
    }

    // Passes a finished call through unless OVER follows. It takes the node by reference and moves
    // it out, so the caller's pointer is empty afterwards and must be returned at once.
    NodePtr over(NodePtr& n) {
        if (is_word(peek(), "over")) fail(peek(), "window functions (OVER) are not understood");
        return std::move(n);
    }

    // These are references, so the tokens, the text and the result must outlive the parser.
    const std::vector<Token>& t_;
    const StatementTokens& in_;
    const std::string& text_;
    ParsedStatement& out_;
    // Index of the current token. next() alone changes it, by one at a time, and it stays below
    // the number of tokens.
    std::size_t i_ = 0;
    int depth_ = 0;
};

}  // namespace

// Throws ParseError at the first problem, and `parsed` then holds whatever was built so far. Pass
// a fresh one: marker numbers come from the size of its list, so entries already there would shift
// them.
void parse_statement(const StatementTokens& tokens, const std::string& text, ParsedStatement& parsed) {
    Parser(tokens, text, parsed).statement();
}

// Splits at blanks outside parentheses: ":decimal(10, 2) unsigned" gives "decimal(10, 2)" and
// "unsigned", so the blank after the comma does not break the type apart. The ':' in front is
// dropped when there is one.
std::vector<std::string> annotation_words(const std::string& comment) {
    std::vector<std::string> words;
    std::size_t i = comment.empty() || comment[0] != ':' ? 0 : 1;
    int depth = 0;
    std::string word;
    for (; i < comment.size(); ++i) {
        const char c = comment[i];
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        // A ')' with no partner leaves the depth at 0, so later blanks still separate words. After
        // a '(' that is not closed, the rest of the comment is one word.
        if (c == '(') ++depth;
        else if (c == ')' && depth > 0) --depth;
        if (blank && depth == 0) {
            if (!word.empty()) words.push_back(std::move(word));
            // Clearing gives the moved-from string a known empty state before it is used again.
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank behind it, so it is added here.
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace queries
}  // namespace corvenda
