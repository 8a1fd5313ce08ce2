// The plan of a record, made once per table and once per record of a query:
// the one table of how each extended code is held, and every column's
// names, types, places and facts.
#include "generate/Extended/Plan.h"

#include <utility>

#include "generate/Escape.h"
#include "generate/Extended/TavrinExtended.h"
#include "interface/TypeCodes.h"

namespace tavrin {

namespace {

// How the extended codes beyond the plug-in's are held.  `sized`: the
// column needs a positive length (bytes of no size have no C form); a
// longer one than whole_above is held as `above`.
struct HoldingRow {
    int code;
    Holding held;
    bool sized;
    Holding above;
};

constexpr HoldingRow holding_rows[] = {
    {type_code::whole_text, Holding::whole_text, false, Holding::whole_text},
    {type_code::whole_bytes, Holding::whole_bytes, false, Holding::whole_bytes},
    {type_code::bits, Holding::bits, false, Holding::bits},
    {type_code::fixed_bytes, Holding::fixed_bytes, true, Holding::fixed_bytes},
    {type_code::varying_bytes, Holding::fixed_bytes, true, Holding::whole_bytes},
};

bool has_non_ascii_name(const std::string& name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

}  // namespace

Holding holding_of(int code, int length, bool supported) {
    for (const HoldingRow& row : holding_rows) {
        if (row.code != code) continue;
        if (row.sized && length <= 0) return Holding::none;
        return length > whole_above ? row.above : row.held;
    }
    // The plug-in's codes: its member, or a declared text held whole.
    if (!supported) return Holding::none;
    if (is_declared_text_code(code) && length > whole_above) return Holding::whole_text;
    return Holding::plugin;
}

ColumnFacts facts_of(const ColumnModel& column) {
    ColumnFacts facts;
    facts.name = column.name;
    facts.comment = column.comment;
    facts.type_name = column.type_name;
    facts.type = extended_code(column.type, column.extended_type);
    facts.length = column.length;
    facts.is_key = column.is_key;
    facts.is_auto_increment = column.is_auto_increment;
    facts.is_generated = column.is_generated && column.is_key;
    facts.is_unsigned = column.is_unsigned;
    facts.is_nullable = column.is_nullable;
    facts.has_default = column.has_default;
    facts.is_computed = column.is_generated;
    return facts;
}

ColumnPlan TavrinExtended::plan_column(ColumnFacts given) {
    ColumnPlan c;
    c.column = FactsColumn(std::move(given));
    IColumn* column = c.as_column();
    const ColumnFacts& facts = c.column.facts();
    c.name = facts.name;
    c.sql_name = sql_name_literal(facts.name);
    c.member = member_name(facts.name);
    c.flag = c.member + "IsNull";
    c.length_member = c.member + "Length";
    c.comment = facts.comment;
    c.length = facts.length;
    c.holding = holding_of(facts.type, facts.length, !is_unsupported_type(column));
    c.non_ascii_name = has_non_ascii_name(facts.name);
    c.left_out = c.holding == Holding::none || c.non_ascii_name;
    c.key = is_key_column(column);
    c.auto_increment = facts.is_auto_increment;
    c.nullable = facts.is_nullable;
    c.has_default = facts.has_default;
    c.computed = facts.is_computed;
    c.flagged = c.nullable || c.has_default || c.auto_increment;
    c.server_fills = c.has_default || c.auto_increment;
    c.inserted = !facts.is_generated && !c.computed && !c.left_out;
    c.set = !c.key && !c.computed && !c.left_out;
    c.whole = c.holding == Holding::whole_text || c.holding == Holding::whole_bytes;
    if (c.holding == Holding::plugin) {
        c.c_type = c_type_name(column);
        c.bind_type = bind_buffer_type(column);
        c.binds_unsigned = binds_unsigned(column);
        c.text_size = string_buffer_size(column);
        if (c.text_size < 0) c.text_size = 0;
        switch (query_conversion(column)) {
            case Conversion::to_int:
            case Conversion::to_unsigned_int:
            case Conversion::to_long_long:
            case Conversion::to_unsigned_long_long:
                c.number = true;
                break;
            case Conversion::none:
            case Conversion::to_double:
            case Conversion::copy_text:
                break;
        }
    }
    return c;
}

void TavrinExtended::count_record(RecordPlan& columns_of) {
    columns_of.listed = columns_of.inserted = columns_of.set_columns = columns_of.keys = columns_of.texts =
        columns_of.wholes = columns_of.byte_arrays = columns_of.bit_columns = columns_of.fixed = 0;
    for (ColumnPlan& c : columns_of.columns) {
        if (c.left_out || c.slice) continue;
        c.place = columns_of.listed++;
        switch (c.holding) {
            case Holding::whole_text: case Holding::whole_bytes: ++columns_of.wholes; break;
            case Holding::fixed_bytes: ++columns_of.byte_arrays; break;
            case Holding::bits: ++columns_of.bit_columns; break;
            case Holding::plugin: if (c.text_size > 0) ++columns_of.texts; break;
            case Holding::none: break;
        }
        if (!c.whole) ++columns_of.fixed;
        if (c.key) ++columns_of.keys;
        if (c.inserted) c.insert_place = columns_of.inserted++;
        if (c.set) c.set_place = columns_of.set_columns++;
    }
}

}  // namespace tavrin
