// A column as the extended generator sees it: every operation of IColumn at
// its slot, and after them what the extended form of the generated code
// needs to know about NULL and defaults.
//
// The slots of IColumn stay where they are, so an IExtendedColumn is also a
// plain IColumn for the plug-in.  The extended generator (generate/Extended/)
// takes every column its tables hand it for an IExtendedColumn.
#pragma once

#include "IColumn.h"

namespace tavrin {

class IExtendedColumn : public IColumn {
public:
    virtual bool is_nullable() = 0;  // slot 11: the column may hold NULL
    // slot 12: the server fills the column in when a statement leaves it
    // out (a DEFAULT other than NULL; auto-increment is told by slot 7)
    virtual bool has_default() = 0;
    // slot 13: the server computes the column from the others (GENERATED
    // ALWAYS AS): it is read, never written.  A computed column of the key
    // is also told by slot 8, which means a key the database assigns.
    virtual bool is_computed() = 0;

protected:
    IExtendedColumn() = default;
    IExtendedColumn(const IExtendedColumn&) = default;
    IExtendedColumn& operator=(const IExtendedColumn&) = default;
    ~IExtendedColumn() = default;
};

}  // namespace tavrin
