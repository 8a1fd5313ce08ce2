// One table, as the host describes it: the argument of IGenerate::generate.
#pragma once

#include <string>

#include "ColumnVisitor.h"

namespace tavrin {

class ITable {
public:
    virtual std::string name() = 0;      // slot 0: raw table name
    virtual std::string comment() = 0;   // slot 1: description, may be empty
    virtual std::string folder() = 0;    // slot 2: sub-directory under the output root, may be empty
    virtual void reserved_slot_3() {}    // slot 3
    // slot 4: calls `visitor` once per column, in the same order on every
    // call.  Nonzero means failure, and is returned whenever the visitor
    // returned nonzero.
    virtual int for_column(ColumnVisitor visitor) = 0;

protected:
    ITable() = default;
    ITable(const ITable&) = default;
    ITable& operator=(const ITable&) = default;
    ~ITable() = default;
};

}  // namespace tavrin
