// The text of the runtime of the extended form, generate/runtime/
// corvenda_runtime.h and corvenda_runtime.c, which corvenda-gen writes into
// every output root beside the tables' files.  The build embeds the two
// files (cmake/EmbedRuntime.cmake), in pieces that follow one another.
#pragma once

#include <cstddef>

namespace tavrin {

struct RuntimeText {
    const char* const* pieces;
    std::size_t count;
};

extern const RuntimeText runtime_header;
extern const RuntimeText runtime_source;

}  // namespace tavrin
