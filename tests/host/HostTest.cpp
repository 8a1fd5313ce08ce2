// corvenda-gen's side of the plug-in boundary: what the plug-in gets through
// ITable and IColumn, and how an error report of the plug-in is shown.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Host.h"
#include "generate/Extended/Plan.h"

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
