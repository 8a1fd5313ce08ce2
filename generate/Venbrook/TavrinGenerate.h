// The generator object the host holds: its IGenerate face forwards to the
// driver of its TavrinCode part, which the host never sees.
#pragma once

#include "../../interface/IGenerate.h"
#include "TavrinCode.h"

namespace tavrin {

class TavrinGenerate : public IGenerate, TavrinCode {
public:
    explicit TavrinGenerate(IHost* host) : TavrinCode(host) {}

    int generate(ITable* table) override { return generate_file(table); }
};

}  // namespace tavrin
