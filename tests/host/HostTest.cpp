// corvenda-gen's side of the plug-in boundary: what the plug-in gets through
// ITable and IColumn, and how an error report of the plug-in is shown.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Host.h"
#include "generate/Extended/TavrinExtended.h"
#include "support/FakeHost.h"

namespace {

using corvenda::Column;
using corvenda::Table;

// A visitor object like the plug-in's: one member operation per walk.
struct Recorder {
    std::vector<std::string> seen;
    std::size_t fail_at = 100;
    int result = -1;
    int visit(tavrin::IColumn* c) {
        if (seen.size() == fail_at) return result;
        seen.push_back(c->name() + "|" + c->comment() + "|" + c->type_name() + "|" + std::to_string(c->type()) + "|" +
                       std::to_string(c->length()) + "|" + std::to_string(c->is_key()) +
                       std::to_string(c->is_auto_increment()) + std::to_string(c->is_generated()) +
                       std::to_string(c->is_unsigned()));
        return 0;
    }
};

Table sample() {
    Table t;
    t.name = "user_info";
    t.comment = "Users";
    t.folder = "db1";
    Column a;
    a.name = "id";
    a.comment = "Key";
    a.type_name = "int(10) unsigned";
    a.type = 11;
    a.is_key = true;
    a.is_auto_increment = true;
    a.is_unsigned = true;
    Column b;
    b.name = "nick";
    b.type_name = "varchar(8)";
    b.type = 7;
    b.length = 32;
    b.is_generated = true;
    t.columns = {a, b};
    return t;
}

TEST(TableView, HandsEveryColumnInOrderOnEveryWalk) {
    const Table t = sample();
    corvenda::TableView view(t);
    tavrin::ITable* table = &view;
    EXPECT_EQ(table->name(), "user_info");
    EXPECT_EQ(table->comment(), "Users");
    EXPECT_EQ(table->folder(), "db1");
    for (int walk = 0; walk < 2; ++walk) {
        Recorder r;
        EXPECT_EQ(table->for_column(tavrin::ColumnVisitor(&r, &Recorder::visit)), 0);
        // A generated column outside the key is no key the database
        // assigns, which slot 8 means to the plug-in.
        EXPECT_EQ(r.seen,
                  (std::vector<std::string>{"id|Key|int(10) unsigned|11|0|1101", "nick||varchar(8)|7|32|0000"}));
    }
}

TEST(TableView, StopsAndFailsWhenTheVisitorFails) {
    const Table t = sample();
    corvenda::TableView view(t);
    for (int result : {-1, 1, 7}) {
        Recorder r;
        r.fail_at = 0;
        r.result = result;
        EXPECT_NE(view.for_column(tavrin::ColumnVisitor(&r, &Recorder::visit)), 0);
        EXPECT_TRUE(r.seen.empty());
    }
    Recorder second;
    second.fail_at = 1;
    EXPECT_NE(view.for_column(tavrin::ColumnVisitor(&second, &Recorder::visit)), 0);
    EXPECT_EQ(second.seen.size(), 1u);
}

// The extended form plans a column of the model with its code there; a
// generated column is computed, and a key the database assigns only in the
// key.
TEST(ExtendedPlan, TakesTheColumnsOfTheModelAsTheyAre) {
    Table t = sample();
    t.columns[1].extended_type = 101;
    t.columns.push_back(t.columns[1]);
    t.columns[2].name = "code";
    t.columns[2].is_key = true;
    const tavrin::ColumnFacts id = tavrin::facts_of(t.columns[0]);
    const tavrin::ColumnFacts nick = tavrin::facts_of(t.columns[1]);
    const tavrin::ColumnFacts code = tavrin::facts_of(t.columns[2]);
    EXPECT_EQ(id.type, 11);
    EXPECT_TRUE(id.is_key && id.is_auto_increment && id.is_unsigned && !id.is_generated && !id.is_computed);
    EXPECT_EQ(nick.type, 101);
    EXPECT_EQ(nick.length, 32);
    EXPECT_TRUE(nick.is_computed && !nick.is_generated);
    EXPECT_TRUE(code.is_computed && code.is_generated);
}

// The plan of a record gives each column its places once: in the record
// and the select list (all but the columns left out), among the insert
// columns (not computed) and among the SET columns (not keys, not
// computed), with the counts the emitters size their arrays by.
TEST(ExtendedPlan, PlacesEachColumnInEveryStatementOnce) {
    const auto column = [](const char* name, int type, int extended, int length) {
        Column c;
        c.name = name;
        c.type = type;
        c.extended_type = extended;
        c.length = length;
        return c;
    };
    Table t;
    t.name = "t";
    t.columns = {column("id", 11, 0, 0), column("shape", 0, 0, 0), column("nick", 7, 0, 20),
                 column("total", 11, 0, 0), column("notes", 34, 101, 0), column("bits", 0, 105, 0)};
    t.columns[0].is_key = t.columns[0].is_auto_increment = true;
    t.columns[3].is_generated = true;
    corvenda_test::Host host;
    tavrin::TavrinExtended generator(&host);
    tavrin::RecordPlan record;
    for (const Column& c : t.columns) record.columns.push_back(generator.plan_column(tavrin::facts_of(c)));
    tavrin::TavrinExtended::count_record(record);
    using H = tavrin::Holding;
    const struct {
        H holding;
        int place, insert_place, set_place;
    } expected[] = {{H::plugin, 0, 0, -1}, {H::none, -1, -1, -1},       {H::plugin, 1, 1, 0},
                    {H::plugin, 2, -1, -1}, {H::whole_text, 3, 2, 1}, {H::bits, 4, 3, 2}};
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        SCOPED_TRACE(t.columns[i].name);
        const tavrin::ColumnPlan& c = record.columns[i];
        EXPECT_EQ(c.holding, expected[i].holding);
        EXPECT_EQ(c.place, expected[i].place);
        EXPECT_EQ(c.insert_place, expected[i].insert_place);
        EXPECT_EQ(c.set_place, expected[i].set_place);
    }
    EXPECT_EQ(record.columns[2].member, "Nick");
    EXPECT_EQ(record.columns[2].flag, "NickIsNull");
    EXPECT_EQ(record.columns[4].length_member, "NotesLength");
    EXPECT_EQ(record.columns[2].text_size, 20);
    EXPECT_TRUE(record.columns[0].number && record.columns[0].flagged && record.columns[0].server_fills);
    EXPECT_EQ(record.listed, 5);
    EXPECT_EQ(record.inserted, 4);
    EXPECT_EQ(record.set_columns, 3);
    EXPECT_EQ(record.keys, 1);
    EXPECT_EQ(record.texts, 1);
    EXPECT_EQ(record.wholes, 1);
    EXPECT_EQ(record.bit_columns, 1);
    EXPECT_EQ(record.fixed, 4);
}

// A query's parameters and row are planned as a table's record: a list
// (IN (/*slice*/?)) is bound apart and takes no place in all[], so the
// parameters after it bind at the places before it.
TEST(ExtendedPlan, AQueryListTakesNoPlaceAmongTheParameters) {
    const auto value = [](const char* name, int type, int length, bool slice) {
        tavrin::QueryValue v;
        v.name = name;
        v.type = type;
        v.length = length;
        v.is_slice = slice;
        v.is_nullable = !slice;
        return v;
    };
    tavrin::Query q;
    q.name = "Find";
    q.kind = tavrin::Query::Kind::many;
    q.parameters = {value("since", 11, 0, false), value("ids", 11, 0, true), value("nick", 7, 10, false)};
    q.results = {value("id", 11, 0, false), value("body", 34, 0, false)};
    q.results[1].extended_type = 101;
    corvenda_test::Host host;
    tavrin::TavrinExtended generator(&host);
    const tavrin::QueryPlan plan = generator.plan_query(q);
    ASSERT_EQ(plan.parameters.columns.size(), 3u);
    EXPECT_EQ(plan.parameters.columns[0].place, 0);
    EXPECT_TRUE(plan.parameters.columns[1].slice);
    EXPECT_EQ(plan.parameters.columns[1].place, -1);
    EXPECT_EQ(plan.parameters.columns[2].place, 1);
    EXPECT_EQ(plan.parameters.listed, 2);
    EXPECT_EQ(plan.parameters.texts, 1);
    EXPECT_EQ(plan.parameters.columns[2].flag, "NickIsNull");
    EXPECT_EQ(plan.row.listed, 2);
    EXPECT_EQ(plan.row.wholes, 1);
    EXPECT_EQ(plan.row.fixed, 1);
    EXPECT_EQ(plan.row.read_name, "Find");
}

TEST(HostContext, KeepsReportsOfTheTableWithSourcePosition) {
    corvenda::HostContext host("out/.corvenda-x/", "Chinese", "out/");
    tavrin::IHost* h = &host;
    EXPECT_EQ(h->output_dir(), "out/.corvenda-x/");
    EXPECT_EQ(h->language(), "Chinese");
    host.begin_table("orders");
    h->report_error("Column type is null", "total", "TavrinCode.cpp", 120);
    // A failed write names the file where it belongs, with the reason.
    errno = ENOSPC;
    h->report_error("write fail", "out/.corvenda-x/db/orders.c", "TavrinBase.cpp", 9);
    EXPECT_EQ(host.reports_text(),
              "error: orders: Column type is null total (TavrinCode.cpp:120)\n"
              "error: orders: write fail out/db/orders.c: " + std::string(std::strerror(ENOSPC)) +
                  " (TavrinBase.cpp:9)\n");
    EXPECT_EQ(host.reports(), 2);
    host.begin_table("next");
    EXPECT_EQ(host.reports(), 0);
    EXPECT_EQ(host.reports_text(), "");
}

}  // namespace
