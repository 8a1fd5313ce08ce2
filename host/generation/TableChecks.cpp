#include "TableChecks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ChineseText.h"
#include "CommandLine.h"
#include "Messages.h"
#include "NameChecks.h"
#include "Output.h"
#include "TablePatterns.h"
#include "generate/Extended/TavrinExtended.h"
#include "generate/TavrinBase.h"
#include "interface/TypeCodes.h"

namespace corvenda {

namespace {

// What the warning about a column left out adds when the server needs a
// value for it in every insert.
std::string insert_failure(const Table& table, const Column& c) {
    if (c.is_nullable || c.has_default || c.is_auto_increment || c.is_generated) return "";
    return ", and as it is NOT NULL without a default, insert_" + tavrin::TavrinBase::member_name(table.name) +
           " will fail on a server in strict SQL mode (the default)";
}

}  // namespace

std::string prepare(Table& table, const GenerationOptions& o, const std::string& language, std::string& warnings) {
    const auto warning = [&warnings](const std::string& message) { warnings += "warning: " + message + "\n"; };
    // Names in messages, cut when long.
    const auto shown = [](const std::string& name) { return corvenda::cut_name(name); };
    std::string problem = corvenda::placement_problem(table);
    if (problem.empty()) {
        problem = corvenda::identifier_problem(table.name);
        if (!problem.empty()) problem = "the table name cannot be used: " + problem;
    }
    // Every header of the extended form includes the runtime by its name,
    // which a table's header beside it would stand in for (in any case of
    // its letters on Windows).
    const auto lower = [](std::string text) {
        for (char& ch : text)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return text;
    };
    if (problem.empty() && o.extended && lower(table.name) == tavrin::TavrinExtended::runtime_name)
        problem = std::string("the table name cannot be used with --extended: the runtime of the extended form is ") +
                  tavrin::TavrinExtended::runtime_name + ".h and " + tavrin::TavrinExtended::runtime_name + ".c";
    if (!problem.empty()) return problem;
    // The columns kept are moved up in place over those left out.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        Column& c = table.columns[i];
        problem = corvenda::identifier_problem(c.name);
        if (!problem.empty())
            return "the column name " + (c.name.empty() ? "" : corvenda::printable_name(c.name) + " ") +
                   "cannot be used: " + problem;
        // The plug-in leaves out a column whose name no C member can carry;
        // it stays in the table, where it still counts for the layout.  The
        // by-key functions cannot do without a key column's member.
        const bool plain = std::all_of(c.name.begin(), c.name.end(),
                                       [](char b) { return static_cast<unsigned char>(b) < 0x80; });
        // The plug-in's update would set a generated column outside the key;
        // the extended form reads it and writes it never.
        if (c.is_generated && !c.is_key && !o.extended) {
            warning(shown(table.name) + ": column " + shown(c.name) +
                    " is a generated column outside the primary key; left out");
            continue;
        }
        if (!plain) {
            if (c.is_key || c.is_auto_increment)
                return "key column " + shown(c.name) +
                       " has a name that is not plain ASCII, which no C member can carry";
            warning(shown(table.name) + ": column " + shown(c.name) +
                    " has a name that is not plain ASCII, which no C member can carry; left out" +
                    insert_failure(table, c));
            if (kept != i) table.columns[kept] = std::move(c);
            ++kept;
            continue;
        }
        // The extended form has a C form for more types than the plug-in.
        const int code = o.extended ? tavrin::extended_code(c.type, c.extended_type) : c.type;
        // How a message names the column's type; made only for a message.
        const auto type_of = [&c, &shown, code] {
            return c.type_name.empty() ? "of code " + std::to_string(code)
                                       : shown(c.type_name) + " (code " + std::to_string(code) + ")";
        };
        if (o.extended ? !tavrin::is_extended_supported_code(code) : !tavrin::is_supported_code(code)) {
            const std::string type = type_of();
            // The plug-in's form lacks what the extended form has (BLOB, BIT, ...).
            const std::string no_form =
                !o.extended && tavrin::is_extended_supported_code(tavrin::extended_code(c.type, c.extended_type))
                    ? ", which has no C form in the plug-in's form (--extended has one)"
                    : ", which has no C form";
            // Without a key column the functions by key would find every row
            // that shares the other key columns.
            if (c.is_key)
                return "column " + shown(c.name) + " of the primary key has the type " + type + no_form +
                       "; a key column cannot be left out";
            const std::string problem = "column " + shown(c.name) + " has the type " + type + no_form;
            if (!o.skip_unsupported) return problem + "; --skip-unsupported leaves such columns out";
            warning(shown(table.name) + ": " + problem + "; left out" + insert_failure(table, c));
            continue;
        }
        if (tavrin::is_declared_text_code(code) && c.length <= 0)
            return "column " + shown(c.name) + " has the text type " + type_of() + " but no positive length";
        if (o.extended && tavrin::is_sized_extended_code(code) && c.length <= 0)
            return "column " + shown(c.name) + " has the type " + type_of() + " but no positive length";
        if (kept != i) table.columns[kept] = std::move(c);
        ++kept;
    }
    table.columns.resize(kept);
    if (table.columns.empty()) return "no columns to generate";
    if (language == "Chinese") corvenda::to_chinese_text(table, warnings);
    return "";
}

bool is_chosen(const std::vector<std::string>& include, const std::vector<std::string>& exclude,
               const std::string& name) {
    bool chosen = include.empty();
    for (const std::string& p : include) chosen = chosen || corvenda::matches_pattern(p, name);
    for (const std::string& p : exclude) chosen = chosen && !corvenda::matches_pattern(p, name);
    return chosen;
}

int choose_tables(const GenerationOptions& o, Model& model, const std::string& source, std::vector<Table*>& chosen) {
    const std::vector<std::string>& names = o.tables;
    if (model.tables.empty()) {
        error(source + ": no tables");
        return exit_usage;
    }
    std::vector<Table*> named;
    // Which tables are in `named` already, by their place in the input.
    std::vector<bool> picked(model.tables.size());
    for (const std::string& n : names) {
        bool found = false;
        for (std::size_t i = 0; i < model.tables.size(); ++i)
            if (corvenda::matches_pattern(n, model.tables[i].name)) {
                found = true;
                if (!picked[i]) named.push_back(&model.tables[i]);
                picked[i] = true;
            }
        if (!found) {
            std::string meant;
            if (!corvenda::is_pattern(n)) {
                std::vector<std::string> known;
                for (const Table& t : model.tables) known.push_back(t.name);
                meant = corvenda::closest_name(n, known);
            }
            error(source + (corvenda::is_pattern(n) ? ": no table matches " : ": no table named ") + n +
                  (meant.empty() ? "" : "; did you mean " + meant + "?"));
            return exit_usage;
        }
    }
    if (names.empty())
        for (Table& t : model.tables) named.push_back(&t);
    for (const std::string& x : o.exclude)
        if (std::none_of(model.tables.begin(), model.tables.end(),
                         [&](const Table& t) { return corvenda::matches_pattern(x, t.name); }))
            warning(source + ": --exclude " + x + " matches no table");
    chosen.clear();
    for (Table* t : named)
        if (is_chosen({}, o.exclude, t->name)) chosen.push_back(t);
    if (chosen.empty()) {
        error(source + ": no tables left after --exclude");
        return exit_usage;
    }
    for (const std::string& w : model.warnings) {
        const std::size_t colon = w.find(": ");
        if (colon == std::string::npos ? names.empty() : is_chosen(names, o.exclude, w.substr(0, colon))) warning(w);
    }
    return go_on;
}

}  // namespace corvenda
