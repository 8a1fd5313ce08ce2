// The query-file reader: the DDL lexer with the comments as tokens cuts the
// file into statements; the comments before a statement hold its
// "-- name:" line and what it does, those inside it the names, types and
// slices of markers and result columns.
#include "QueryReader.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "DdlLexer.h"
#include "Model.h"
#include "NameChecks.h"

namespace corvenda {

using ddl::Token;
using queries::Position;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

Position at(const Token& t) { return Position{t.line, t.column}; }

// Whether a comment is a "-- name:" line (or means to be one).
bool is_header(const Token& comment) {
    if (comment.quote != '-' && comment.quote != '#') return false;
    const std::string text = trimmed(comment.text);
    return text.size() >= 5 && ddl::is_lower(text.substr(0, 5), "name:");
}

const char* const kinds_told = ":one, :many, :exec, :execrows or :execlastid";

// The name and kind of a "-- name: Name :kind" line; why not, when it is
// none.
std::string read_header(const Token& comment, std::string& name, tavrin::Query::Kind& kind) {
    const std::string text = trimmed(comment.text);
    std::size_t i = 5;
    while (i < text.size() && is_blank(text[i])) ++i;
    const std::size_t name_start = i;
    while (i < text.size() && !is_blank(text[i]) && text[i] != ':') ++i;
    name = text.substr(name_start, i - name_start);
    while (i < text.size() && is_blank(text[i])) ++i;
    const std::string rest = text.substr(i);
    if (name.empty() || rest.empty() || rest[0] != ':')
        return std::string("expected -- name: Name :kind, the kind ") + kinds_told;
    const std::string word = ddl::lower(rest.substr(1));
    using Kind = tavrin::Query::Kind;
    static const std::pair<const char*, Kind> known[] = {{"one", Kind::one},
                                                         {"many", Kind::many},
                                                         {"exec", Kind::exec},
                                                         {"execrows", Kind::execrows},
                                                         {"execlastid", Kind::execlastid}};
    for (const auto& k : known)
        if (word == k.first) {
            kind = k.second;
            return query_name_problem(name);
        }
    return "unknown kind " + cut_name(rest) + "; the kind is " + kinds_told;
}

// The places of a token's bytes, which begin at byte `joined` of the pieces
// joined: a span from the token's own place on, and one more after every
// line end in it.
void add_places(const std::string& text, const Token& t, std::size_t joined, std::vector<PlaceSpan>& places) {
    places.push_back(PlaceSpan{joined, at(t)});
    int line = t.line;
    for (std::size_t k = t.offset; k < t.end; ++k)
        if (text[k] == '\n') places.push_back(PlaceSpan{joined + (k - t.offset) + 1, Position{++line, 1}});
}

// The lines a token's text reaches down to.
int last_line(const std::string& text, const Token& t) {
    int line = t.line;
    for (std::size_t k = t.offset; k < t.end; ++k)
        if (text[k] == '\n') ++line;
    return line;
}

// Reads one query from the tokens of its statement (comments in them),
// beginning at `first`, whose tokens it takes.  Problems go to `out`.
class StatementReader {
public:
    StatementReader(const std::string& text, std::vector<Token>& tokens, std::size_t first, ReadQueries& out)
        : text_(text), all_(tokens), first_(first), out_(out) {}

    // False when the statement is not one query's (a "-- name:" line in it).
    bool read(ReadQuery& q) {
        queries::StatementTokens& in = input_;
        bool slice_pending = false;
        const Token* slice_comment = nullptr;
        for (std::size_t k = first_; k < all_.size(); ++k) {
            Token& t = all_[k];
            if (t.kind == Token::Comment) {
                if (is_header(t)) {
                    problem(at(t), "this -- name: line stands inside the statement of " + q.name +
                                       "; end that statement with ;");
                    return false;
                }
                if (t.quote != '*') continue;
                const std::string note = trimmed(t.text);
                if (ddl::is_lower(note, "slice")) {
                    if (slice_pending) problem(at(*slice_comment), "/*slice*/ stands before no ?");
                    slice_pending = true;
                    slice_comment = &t;
                } else if (!note.empty() && note[0] == ':') {
                    if (in.tokens.empty()) {
                        problem(at(t), "this /*:...*/ comment stands after no ? and no column of a select list");
                        continue;
                    }
                    if (in.note_after.back() >= 0) {
                        problem(at(t), "two /*:...*/ comments after one token");
                        continue;
                    }
                    Token kept = t;
                    kept.text = note;
                    in.note_after.back() = static_cast<int>(in.notes.size());
                    in.notes.push_back(std::move(kept));
                }
                continue;
            }
            const bool slice = slice_pending && t.kind == Token::Punct && t.text == "?";
            if (slice_pending && !slice) problem(at(*slice_comment), "/*slice*/ stands before no ?");
            slice_pending = false;
            in.note_after.push_back(-1);
            in.slice_before.push_back(slice);
            if (t.kind == Token::Delimiter || t.kind == Token::End) {
                // The delimiter stays in the reader's tokens, which it goes on after.
                Token end = t;
                end.kind = Token::End;
                end.text.clear();
                in.tokens.push_back(std::move(end));
                break;
            }
            in.tokens.push_back(std::move(t));
        }
        if (in.tokens.empty() || in.tokens.back().kind != Token::End) {
            Token end;
            end.kind = Token::End;
            if (!in.tokens.empty()) {
                end.line = in.tokens.back().line;
                end.column = in.tokens.back().column;
                end.offset = end.end = in.tokens.back().end;
            }
            in.tokens.push_back(end);
            in.note_after.push_back(-1);
            in.slice_before.push_back(false);
        }
        texts(q);
        const std::size_t before = out_.problems.size() + out_.problems_left_off;
        try {
            queries::parse_statement(in, text_, q.syntax);
            for (std::size_t n = 0; n < in.notes.size(); ++n)
                if (!q.syntax.notes_used[n])
                    problem(at(in.notes[n]), "this /*:...*/ comment stands after no ? and no column of a select list");
        } catch (const queries::ParseError& e) {
            problem(e.at, e.message);
        }
        q.parsed = out_.problems.size() + out_.problems_left_off == before;
        return true;
    }

private:
    void problem(Position where, const std::string& message) {
        add_problem(out_.problems, out_.problems_left_off, QueryProblem{where.line, where.column, message});
    }

    // The text sent to the server, cut at the slices, and the text of the
    // comment, both from the tokens without the comments: a gap between two
    // tokens becomes one space, in the comment a line end with the
    // indentation of the next line.
    void texts(ReadQuery& q) {
        const std::vector<Token>& t = input_.tokens;
        q.pieces.assign(1, "");
        q.places.clear();
        q.spans.assign(t.size(), ReadQuery::Span());
        q.sql.clear();
        const int indent = t.empty() ? 1 : t[0].column;
        bool gap_taken = false;  // the gap before a slice's marker, and after it, are left out
        std::size_t joined = 0;  // the bytes of the pieces so far
        for (std::size_t k = 0; k + 1 < t.size(); ++k) {
            const Token& token = t[k];
            if (k > 0) {
                const Token& before = t[k - 1];
                if (token.line > last_line(text_, before))
                    q.sql += "\n" + std::string(static_cast<std::size_t>(std::max(0, token.column - indent)), ' ');
                else if (token.offset > before.end && !input_.slice_before[k] && !gap_taken &&
                         !(has_comment(before.end, token.offset) && hugs(before, token)))
                    q.sql += " ";
                if (token.offset > before.end && !input_.slice_before[k] && !gap_taken &&
                    !(has_comment(before.end, token.offset) && hugs(before, token))) {
                    q.pieces.back() += ' ';
                    q.places.push_back(PlaceSpan{joined++, at(token)});
                }
            }
            q.sql.append(text_, token.offset, token.end - token.offset);
            gap_taken = input_.slice_before[k];
            if (gap_taken) {
                q.pieces.emplace_back();
                q.spans[k].piece = q.pieces.size() - 1;
                continue;
            }
            q.spans[k].piece = q.pieces.size() - 1;
            q.spans[k].begin = q.pieces.back().size();
            q.pieces.back().append(text_, token.offset, token.end - token.offset);
            q.spans[k].end = q.pieces.back().size();
            add_places(text_, token, joined, q.places);
            joined += token.end - token.offset;
        }
    }

    // Whether the text between two tokens holds more than blanks: a comment
    // taken out.
    bool has_comment(std::size_t begin, std::size_t end) const {
        for (std::size_t k = begin; k < end; ++k)
            if (!is_blank(text_[k])) return true;
        return false;
    }

    // Tokens that stand together without a space: "(" before, ")" or ","
    // after.
    static bool hugs(const Token& before, const Token& token) {
        const auto punct = [](const Token& t, char c) { return t.kind == Token::Punct && t.text[0] == c; };
        return punct(before, '(') || punct(token, ')') || punct(token, ',') || token.kind == Token::End;
    }

    const std::string& text_;
    std::vector<Token>& all_;  // its tokens are taken
    std::size_t first_;
    ReadQueries& out_;
    queries::StatementTokens input_;
};

}  // namespace

Position place_of(const ReadQuery& q, std::size_t byte) {
    const auto after = std::upper_bound(q.places.begin(), q.places.end(), byte,
                                        [](std::size_t b, const PlaceSpan& span) { return b < span.from; });
    std::size_t size = 0;
    for (const std::string& piece : q.pieces) size += piece.size();
    if (after == q.places.begin() || byte >= size) return q.statement_at;
    const PlaceSpan& span = *(after - 1);
    return Position{span.at.line, span.at.column + static_cast<int>(byte - span.from)};
}

void add_problem(std::vector<QueryProblem>& problems, std::size_t& left_off, QueryProblem problem) {
    if (problems.size() < problem_limit) problems.push_back(std::move(problem));
    else ++left_off;
}

std::string problem_text(const std::string& source, const QueryProblem& problem) {
    if (problem.line == 0) return source + ": " + problem.message;
    return source + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " +
           problem.message;
}

std::string query_name_problem(const std::string& raw) {
    const std::string name = printable_name(raw);
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    bool lower = false;
    for (const char c : raw) {
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return "the query name " + name + " is no name of letters and digits (GetAuthor, LoansOfMember)";
        lower = lower || (c >= 'a' && c <= 'z');
    }
    if (raw.empty() || !(raw[0] >= 'A' && raw[0] <= 'Z'))
        return "the query name " + name + " does not begin with an upper-case letter (GetAuthor, LoansOfMember)";
    if (!lower) return "the query name " + name + " has no lower-case letter, as a C macro might (GetAuthor)";
    if (raw == "DbError" || raw == "DbSession" || raw == "DbStatement") return "the query name " + name + " is a type of the generated code";
    return "";
}

ReadQueries read_queries(const std::string& text, const std::string& source) {
    ReadQueries out;
    read_queries(text, source, out, [&out](ReadQuery& q) { out.queries.push_back(std::move(q)); });
    return out;
}

void read_queries(const std::string& text, const std::string& source, ReadQueries& out,
                  const std::function<void(ReadQuery&)>& each) {
    std::size_t read = 0;
    const auto problem = [&out](Position where, const std::string& message) {
        add_problem(out.problems, out.problems_left_off, QueryProblem{where.line, where.column, message});
    };
    std::map<std::string, int> lines;  // query name -> line of its first definition
    ddl::Lexer lexer(text, source, true);
    std::vector<Token> tokens;
    try {
        do {
            // The tokens of the next statement, up to its delimiter.
            // Beyond statement_token_limit, the one token kept last is
            // overwritten up to the delimiter.
            tokens.clear();
            bool too_long = false;
            do {
                if (tokens.size() < statement_token_limit) tokens.emplace_back();
                else too_long = true;
                lexer.next(tokens.back());
            } while (tokens.back().kind != Token::Delimiter && tokens.back().kind != Token::End);
            // The comments before the statement: the "-- name:" line, then
            // what the query does.
            const Token* header = nullptr;
            std::string doc;
            std::size_t first = 0;
            for (; first < tokens.size() && tokens[first].kind == Token::Comment; ++first) {
                const Token& c = tokens[first];
                if (is_header(c)) {
                    if (header != nullptr) {
                        problem(at(*header), "this query has no statement; end it with ;");
                    }
                    header = &c;
                    doc.clear();
                } else if (header != nullptr) {
                    std::string line = c.text;
                    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
                    doc += (doc.empty() ? "" : "\n") + line;
                }
            }
            const Token& start = tokens[first];
            if (start.kind == Token::End || start.kind == Token::Delimiter) {
                if (header != nullptr) problem(at(*header), "this query has no statement; end it with ;");
                continue;
            }
            if (header == nullptr) {
                problem(at(start), "a statement without a -- name: line; begin it with -- name: Name :kind");
                continue;
            }
            if (too_long) {
                problem(at(start), "the statement has more than " + std::to_string(statement_token_limit) +
                                       " tokens; split it, or pass a long list as one IN (/*slice*/?)");
                continue;
            }
            ReadQuery q;
            q.at = at(*header);
            q.statement_at = at(start);
            q.doc = doc;
            const std::string why = read_header(*header, q.name, q.kind);
            if (!why.empty()) {
                problem(q.at, why);
                continue;
            }
            const auto known = lines.emplace(q.name, q.at.line);
            if (!known.second)
                problem(q.at, "the query " + cut_name(q.name) + " is defined twice, first on line " +
                                  std::to_string(known.first->second));
            // A query's records are <Name>Params, <Name>Row, <Name>Cursor
            // and <Name>Buffers: no other query of the file may be named so.
            for (const char* suffix : {"Params", "Row", "Cursor", "Buffers"}) {
                const std::string tail = suffix;
                const auto named = [&](const std::string& owner, const std::string& record, int line) {
                    problem(q.at, "the query " + cut_name(q.name) + " and the " + cut_name(record) +
                                      " record of the query " + cut_name(owner) + " (line " + std::to_string(line) +
                                      ") would have one name; name it otherwise");
                };
                const auto longer = lines.find(q.name + tail);
                if (longer != lines.end()) named(q.name, longer->first, longer->second);
                if (q.name.size() > tail.size() && q.name.compare(q.name.size() - tail.size(), tail.size(), tail) == 0) {
                    const auto shorter = lines.find(q.name.substr(0, q.name.size() - tail.size()));
                    if (shorter != lines.end()) named(shorter->first, q.name, shorter->second);
                }
            }
            StatementReader reader(text, tokens, first, out);
            if (reader.read(q)) {
                ++read;
                each(q);
            }
        } while (tokens.back().kind != Token::End);
    } catch (const ReadError& e) {
        add_problem(out.problems, out.problems_left_off, QueryProblem{e.line(), e.column(), e.message()});
    }
    if (read == 0 && out.problems.empty())
        out.problems.push_back(QueryProblem{1, 1, "no query; each begins with -- name: Name :kind"});
}

}  // namespace corvenda
