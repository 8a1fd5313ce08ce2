// A column as the extended generator sees it: every operation of IColumn at
// its slot, and after them what the extended form of the generated code
// needs to know about NULL, defaults and the types beyond the plug-in's
// codes.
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
    // slot 13: the column's type code in the extended form when it is not
    // type(): one of the extended codes of TypeCodes.h (BINARY, BLOB, BIT,
    // TEXT held whole), or a code of the plug-in for a type that has none of
    // its own (INET6 a text of length() bytes); 0 when type() says it all
    virtual int extended_type() = 0;

protected:
    IExtendedColumn() = default;
    IExtendedColumn(const IExtendedColumn&) = default;
    IExtendedColumn& operator=(const IExtendedColumn&) = default;
    ~IExtendedColumn() = default;
};

}  // namespace tavrin
