// One column of a table, as the host describes it.  Valid only during the
// visitor call that receives it.
#pragma once

#include <string>

namespace tavrin {

// The operations sit at fixed virtual slots that the host defines; the
// reserved operations keep every used operation at its slot and are never
// called by the plug-in.
class IColumn {
public:
    virtual std::string name() = 0;           // slot 0: raw column name
    virtual std::string comment() = 0;        // slot 1: description, may be empty
    virtual std::string type_name() = 0;      // slot 2: declared SQL type text
    virtual int type() = 0;                   // slot 3: column type code (TypeCodes.h)
    virtual int length() = 0;                 // slot 4: declared length of text codes
    virtual void reserved_slot_5() {}         // slot 5
    virtual bool is_key() = 0;                // slot 6: key supplied by the caller
    virtual bool is_auto_increment() = 0;     // slot 7: key assigned by the database
    virtual bool is_generated() = 0;          // slot 8: key assigned by the database
    virtual void reserved_slot_9() {}         // slot 9
    virtual bool is_unsigned() = 0;           // slot 10: integer without sign

protected:
    IColumn() = default;
    IColumn(const IColumn&) = default;
    IColumn& operator=(const IColumn&) = default;
    ~IColumn() = default;
};

}  // namespace tavrin
