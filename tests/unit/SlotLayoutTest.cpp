// The host reaches the plug-in, and the plug-in the host, only through fixed
// virtual slots.  These tests call every used operation through its slot
// number, never through its name, so that a reordered or missing
// declaration in interface/ shows up as a wrong answer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "UnitSupport.h"
#include "generate/Venbrook/TavrinGenerate.h"

namespace {

using namespace corvenda_test;

// On the Itanium C++ ABI (GCC and Clang on Linux, GCC on mingw) a pointer to
// a virtual member function is {1 + byte offset of the slot in the vtable,
// this-adjustment}.
template <class MemberPointer>
MemberPointer slot(std::size_t number) {
    struct {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    } raw{static_cast<std::ptrdiff_t>(1 + number * sizeof(void*)), 0};
    static_assert(sizeof(MemberPointer) == sizeof(raw), "not an Itanium member function pointer");
    MemberPointer pointer;
    std::memcpy(&pointer, &raw, sizeof(raw));
    return pointer;
}

using tavrin::IColumn;
using tavrin::IGenerate;
using tavrin::IHost;
using tavrin::ITable;

TEST(SlotLayout, HostSlots) {
    Host fake("/out/root/", "Chinese");
    IHost* host = &fake;
    EXPECT_EQ((host->*slot<std::string (IHost::*)()>(25))(), "/out/root/");
    EXPECT_EQ((host->*slot<std::string (IHost::*)()>(45))(), "Chinese");
    (host->*slot<void (IHost::*)(const char*, const char*, const char*, int)>(49))("message", "detail", "file.cpp",
                                                                                    42);
    ASSERT_EQ(fake.errors.size(), 1u);
    EXPECT_EQ(fake.errors[0].message, "message");
    EXPECT_EQ(fake.errors[0].detail, "detail");
    EXPECT_EQ(fake.errors[0].source_file, "file.cpp");
    EXPECT_EQ(fake.errors[0].line, 42);
}

TEST(SlotLayout, TableSlots) {
    Table fake("user_info", "User data", {Column("id", 11), Column("name", 7)});
    fake.folder_ = "db1";
    ITable* table = &fake;
    EXPECT_EQ((table->*slot<std::string (ITable::*)()>(0))(), "user_info");
    EXPECT_EQ((table->*slot<std::string (ITable::*)()>(1))(), "User data");
    EXPECT_EQ((table->*slot<std::string (ITable::*)()>(2))(), "db1");

    struct Counter {
        int seen = 0;
        int visit(IColumn*) { return ++seen, 0; }
    } counter;
    const int result = (table->*slot<int (ITable::*)(tavrin::ColumnVisitor)>(4))(
        tavrin::ColumnVisitor(&counter, &Counter::visit));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(counter.seen, 2);
}

// Each flag slot answers for its own flag only.
TEST(SlotLayout, ColumnSlots) {
    Column fake("user_name", 7, "varchar(32)", "Login name");
    fake.len(32);
    IColumn* column = &fake;
    EXPECT_EQ((column->*slot<std::string (IColumn::*)()>(0))(), "user_name");
    EXPECT_EQ((column->*slot<std::string (IColumn::*)()>(1))(), "Login name");
    EXPECT_EQ((column->*slot<std::string (IColumn::*)()>(2))(), "varchar(32)");
    EXPECT_EQ((column->*slot<int (IColumn::*)()>(3))(), 7);
    EXPECT_EQ((column->*slot<int (IColumn::*)()>(4))(), 32);

    const std::size_t flag_slots[] = {6, 7, 8, 10};
    for (const std::size_t set : flag_slots) {
        Column flagged("c", 11);
        if (set == 6) flagged.key();
        if (set == 7) flagged.auto_increment();
        if (set == 8) flagged.generated();
        if (set == 10) flagged.unsigned_flag();
        IColumn* c = &flagged;
        for (const std::size_t asked : flag_slots) {
            EXPECT_EQ((c->*slot<bool (IColumn::*)()>(asked))(), asked == set) << "set " << set << ", asked " << asked;
        }
    }
}

TEST(SlotLayout, GenerateSlot) {
    TempDir dir;
    Host host(dir.path + "/");
    tavrin::TavrinGenerate generator(&host);
    IGenerate* face = &generator;
    Table table("t", "", {Column("id", 11)});
    EXPECT_EQ((face->*slot<int (IGenerate::*)(ITable*)>(0))(&table), 0);
    EXPECT_NE(read_file(dir / "t.c").find("}ST_T;"), std::string::npos);
}

// ---------------------------------------------------------------------------
// ColumnVisitor

// Built and called in one function: the compiler sees through the visitor.
struct Probe {
    int calls = 0;
    IColumn* last = nullptr;
    int answer = 0;
    int visit(IColumn* column) {
        ++calls;
        last = column;
        return answer;
    }
};

TEST(ColumnVisitor, CallsTheBoundOperationOnTheBoundObject) {
    static_assert(std::is_copy_constructible<tavrin::ColumnVisitor>::value, "visitors are passed by value");
    static_assert(std::is_copy_assignable<tavrin::ColumnVisitor>::value, "visitors are plain values");
    static_assert(std::is_invocable_r<int, const tavrin::ColumnVisitor&, IColumn*>::value, "int(IColumn*)");

    Probe first, second;
    second.answer = -1;
    Column column("c", 11);
    tavrin::ColumnVisitor visitor(&first, &Probe::visit);
    const tavrin::ColumnVisitor copy = visitor;
    EXPECT_EQ(copy(&column), 0);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.last, &column);

    visitor = tavrin::ColumnVisitor(&second, &Probe::visit);
    EXPECT_EQ(visitor(&column), -1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(copy(nullptr), 0);  // the copy keeps its own binding
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(first.last, nullptr);
}

// A member pointer into a class with several bases, and to a virtual
// operation, carries more than a code address; the visitor must keep all of it.
struct Left {
    virtual ~Left() = default;
    int left_value = 1;
};
struct Right {
    virtual ~Right() = default;
    virtual int visit(IColumn*) { return 10; }
};
struct Both : Left, Right {
    int visit(IColumn*) override { return 20 + left_value; }
};

TEST(ColumnVisitor, KeepsVirtualAndAdjustedMemberPointers) {
    Both both;
    both.left_value = 5;
    Column column("c", 11);
    EXPECT_EQ(tavrin::ColumnVisitor(&both, &Both::visit)(&column), 25);
    Right* right = &both;
    EXPECT_EQ(tavrin::ColumnVisitor(right, &Right::visit)(&column), 25);
}

TEST(ColumnVisitor, DrivesTheNameWidthPrePass) {
    Host host;
    tavrin::TavrinBase base(&host);
    Column shorter("id", 11), longer("user_name", 7);
    tavrin::ColumnVisitor visitor(&base, &tavrin::TavrinBase::track_name_width);
    EXPECT_EQ(visitor(&longer), 0);
    EXPECT_EQ(visitor(&shorter), 0);
    EXPECT_EQ(base.name_width, 9u);
}

}  // namespace
