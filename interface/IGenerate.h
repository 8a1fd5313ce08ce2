// The generator the plug-in gives the host.  The host never destroys it.
#pragma once

namespace tavrin {

class ITable;

class IGenerate {
public:
    // slot 0: writes the C file of `table`; 0 when it was written in full,
    // -1 otherwise.
    virtual int generate(ITable* table) = 0;

protected:
    IGenerate() = default;
    IGenerate(const IGenerate&) = default;
    IGenerate& operator=(const IGenerate&) = default;
    ~IGenerate() = default;
};

}  // namespace tavrin
