// A column visitor: one member operation bound to the object it runs on.
//
// The plug-in hands one of these, by value, to ITable::for_column for every
// walk over a table's columns; the host calls it once per column.  It is a
// plain copyable value that any host can hold and call without knowing the
// class of the bound object.
#pragma once

namespace tavrin {

class IColumn;

class ColumnVisitor {
public:
    // Binds `operation` to `object`: calling the visitor with a column calls
    // object->operation(column).
    template <class Object>
    ColumnVisitor(Object* object, int (Object::*operation)(IColumn*)) noexcept
        : object_(object), invoke_(&invoke<Object>), operation_(reinterpret_cast<Operation>(operation)) {
        static_assert(sizeof(operation) == sizeof(Operation),
                      "member operation pointer does not fit the visitor");
    }

    // 0 lets the walk go on (also for a skipped column); -1 is a failure.
    int operator()(IColumn* column) const { return invoke_(object_, operation_, column); }

    // The form the member operation is kept in.  Any member operation pointer
    // converts to this type and back unchanged; invoke converts it back to
    // the type it came from.  (Keeping it as a typed value, not as bytes, also
    // lets the compiler see through a visitor built and called in one
    // function, instead of warning about it.)
    struct Anything {};
    using Operation = int (Anything::*)(IColumn*);

private:
    template <class Object>
    static int invoke(void* object, Operation stored, IColumn* column) {
        const auto operation = reinterpret_cast<int (Object::*)(IColumn*)>(stored);
        return (static_cast<Object*>(object)->*operation)(column);
    }

    void* object_;
    int (*invoke_)(void*, Operation, IColumn*);
    Operation operation_;
};

// Host and plug-in must agree on the layout of a visitor passed by value:
// the bound object and its call, one pointer each, and the member operation.
// A member operation pointer of a class with single inheritance is two
// pointers long in the Itanium C++ ABI (gcc, clang, mingw) and one in
// Microsoft's; built with /vmg it is four words, which 32-bit Visual C++
// aligns to 8 bytes.  So the visitor is 16 bytes on 32-bit Windows with
// mingw, 12 with Visual C++ and 24 with Visual C++ and /vmg: host and
// plug-in are built alike.
static_assert(alignof(ColumnVisitor) ==
                  (alignof(ColumnVisitor::Operation) > alignof(void*) ? alignof(ColumnVisitor::Operation)
                                                                      : alignof(void*)),
              "ColumnVisitor must have the alignment of its members");
static_assert(sizeof(ColumnVisitor) == 2 * sizeof(void*) + sizeof(ColumnVisitor::Operation),
              "ColumnVisitor must be the bound object, its call and the member operation");

}  // namespace tavrin
