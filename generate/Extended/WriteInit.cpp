// init_<T>: the record a program starts from.  Every member is zero or
// empty, and the flag of every column that may be NULL or that the server
// fills in is 1, so that a column the caller does not set (one added to the
// table since the program was written, say) goes in as NULL or as its
// default rather than as '' or 0.
//
// In <table>.h:
//
// /* Makes the record one to start from: ...
// void init_UserInfo(ST_UserInfo *par);
//
// In <table>.c:
//
// /* Starts a record of User information */
// void init_UserInfo(ST_UserInfo *par)
// {
//     memset(par, 0, sizeof(*par));
//     par->IdIsNull = 1;
//     par->Photo = NULL;
//     par->PhotoIsNull = 1;
//     par->held = NULL;
// }
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_init() {
    add_function("void", plan.names.init_record, "Starts a record of", &TavrinExtended::write_init_contract,
                 &TavrinExtended::write_init_body)
        .parameters = {{plan.names.record + " *par"}};
}

void TavrinExtended::write_init_contract(const TableModel&, const Function&) {
    write(comment_block(
        "Makes the record one to start from: every member 0 or empty, and the flag <Member>IsNull of every "
        "column that may be NULL or that the server fills in set to 1, so that a column the caller leaves alone "
        "goes in as NULL, as its default or with a new key" +
        (plan.record.wholes != 0 ? std::string("; no value held whole and no block (held NULL)") : std::string()) +
        ".  Every record starts here (or from zero bytes, " + plan.names.record +
        " r = {0};, whose flags are 0): the caller then sets the members it gives and clears their flags." +
        (plan.record.wholes != 0
             ? "  It frees nothing: a record that holds a block is given to " + plan.names.free_record + " first."
             : std::string())));
}

int TavrinExtended::write_init_body(const TableModel&, const Function&) {
    write_lines(R"c(
{
    memset(par, 0, sizeof(*par));
)c");
    if (each_column(plan.record, &TavrinExtended::init_item) != 0) return -1;
    if (plan.record.wholes != 0) write("    par->held = NULL;\n");
    write("}\n\n");
    return 0;
}

//     par->Photo = NULL;
//     par->PhotoIsNull = 1;
int TavrinExtended::init_item(const ColumnPlan& column) {
    if (column.left_out) return 0;
    if (column.whole) format("    par->%s = NULL;\n", column.member.c_str());
    if (column.flagged) format("    par->%s = 1;\n", column.flag.c_str());
    return 0;
}

}  // namespace tavrin
