// A column visitor: one member operation bound to the object it runs on.
//
// The plug-in hands one of these, by value, to ITable::for_column for every
// walk over a table's columns; the host calls it once per column.  It is a
// plain copyable value that any host can hold and call without knowing the
// class of the bound object.
#pragma once

#include <cstring>

namespace tavrin {

class IColumn;

class ColumnVisitor {
public:
    // Binds `operation` to `object`: calling the visitor with a column calls
    // object->operation(column).
    template <class Object>
    ColumnVisitor(Object* object, int (Object::*operation)(IColumn*)) noexcept
        : object_(object), invoke_(&invoke<Object>) {
        static_assert(sizeof(operation) <= sizeof(operation_),
                      "member operation pointer does not fit the visitor");
        std::memcpy(operation_, &operation, sizeof(operation));
    }

    // 0 lets the walk go on (also for a skipped column); -1 is a failure.
    int operator()(IColumn* column) const { return invoke_(object_, operation_, column); }

private:
    template <class Object>
    static int invoke(void* object, const unsigned char* stored, IColumn* column) {
        int (Object::*operation)(IColumn*);
        std::memcpy(&operation, stored, sizeof(operation));
        return (static_cast<Object*>(object)->*operation)(column);
    }

    void* object_;
    int (*invoke_)(void*, const unsigned char*, IColumn*);
    // Read and written only through memcpy, so pointer alignment is enough.
    // Not std::max_align_t: with mingw-w64 on 32-bit Windows its alignment
    // is 8 or 16 depending on which <stddef.h> came first, so host and
    // plug-in could disagree on the size of a visitor passed by value.
    alignas(void*) unsigned char operation_[4 * sizeof(void*)];
};

// Host and plug-in must agree on the layout of a visitor passed by value.
static_assert(alignof(ColumnVisitor) == alignof(void*), "ColumnVisitor must have pointer alignment");
static_assert(sizeof(ColumnVisitor) == 6 * sizeof(void*), "ColumnVisitor must be six pointers long");

}  // namespace tavrin
