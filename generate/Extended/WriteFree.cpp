// free_<T>: releases the values held whole that the last read into a record
// allocated.  Only a table with a column held whole (TEXT, BLOB, a long
// VARCHAR) gets it.
//
// In <table>.h:
//
// /* Frees the block of values held whole that select_UserInfo_ByKey read into
//  * the record ...
// void free_UserInfo(ST_UserInfo *par);
//
// In <table>.c:
//
// /* Frees the values held whole of User information */
// void free_UserInfo(ST_UserInfo *par)
// {
//     release_held(&par->held);
//     par->Photo = NULL;
//     par->PhotoLength = 0;
// }
#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"

namespace tavrin {

void TavrinExtended::describe_free() {
    if (plan.record.wholes == 0) return;
    add_function("void", plan.names.free_record, "Frees the values held whole of", &TavrinExtended::write_free_contract,
                 &TavrinExtended::write_free_body)
        .parameters = {{plan.names.record + " *par"}};
}

void TavrinExtended::write_free_contract(const TableModel&, const Function&) {
    format(R"c(/* Frees the block in held, the one the last read into the record
 * allocated, and sets held and every value held whole to NULL and 0; a
 * pointer the caller set is forgotten, never freed.  Again, or on a record
 * that holds no block (from %s, zeroed, or a record of a page),
 * it frees nothing.  A record that does not start from %s or
 * zero bytes must not be given to it. */
)c",
           plan.names.init_record.c_str(), plan.names.init_record.c_str());
}

int TavrinExtended::write_free_body(const TableModel&, const Function&) {
    write_lines(R"c(
{
    release_held(&par->held);
)c");
    if (each_column(plan.record, &TavrinExtended::free_item) != 0) return -1;
    write("}\n\n");
    return 0;
}

//     par->Photo = NULL;
//     par->PhotoLength = 0;
int TavrinExtended::free_item(const ColumnPlan& column) {
    if (column.left_out || !column.whole) return 0;
    format("    par->%s = NULL;\n    par->%s = 0;\n", column.member.c_str(), column.length_member.c_str());
    return 0;
}

}  // namespace tavrin
