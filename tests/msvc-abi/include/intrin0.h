// Stand-in for Visual C++'s intrin0.h, the intrinsics Microsoft's C++
// library uses: clang's intrin.h declares them all.
#pragma once

#include <intrin.h>
