// A table as the extended generator sees it: every operation of ITable at
// its slot, and after them the indexes and foreign keys of the table, which
// the extended form looks rows up by.
//
// The slots of ITable stay where they are, so an IExtendedTable is also a
// plain ITable for the plug-in.  The extended generator (generate/Extended/)
// takes every table it is handed for an IExtendedTable.  Indexes and foreign
// keys are numbered from 0 and come in one order on every call: the primary
// key's index (named PRIMARY) first, then the others by name; the foreign
// keys by name.  Their columns are named as the table's columns are.
#pragma once

#include <string>
#include <vector>

#include "ITable.h"

namespace tavrin {

class IExtendedTable : public ITable {
public:
    virtual int index_count() = 0;                                    // slot 5
    virtual std::string index_name(int index) = 0;                    // slot 6
    virtual bool index_is_unique(int index) = 0;                      // slot 7: no two rows share its values
    virtual std::vector<std::string> index_columns(int index) = 0;    // slot 8: in the index's order
    virtual int foreign_key_count() = 0;                              // slot 9
    virtual std::string foreign_key_name(int key) = 0;                // slot 10
    virtual std::vector<std::string> foreign_key_columns(int key) = 0;  // slot 11
    virtual std::string referenced_table(int key) = 0;                // slot 12
    // slot 13: the columns of referenced_table that foreign_key_columns
    // refer to, the first to the first
    virtual std::vector<std::string> referenced_columns(int key) = 0;

protected:
    IExtendedTable() = default;
    IExtendedTable(const IExtendedTable&) = default;
    IExtendedTable& operator=(const IExtendedTable&) = default;
    ~IExtendedTable() = default;
};

}  // namespace tavrin
