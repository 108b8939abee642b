#pragma once
// Floating point that every peer computes to the same bits, whatever options
// a file is built with. A file of deterministic code includes this header and
// puts QUILLMOOR_STRICT_FLOAT_FILE after its last include:
//
//  - evaluation in a wider precision than declared is refused at compile time;
//  - contraction into fused multiply-adds, which skips the rounding of the
//    product, is off for the rest of the file: GCC honours its optimize
//    pragma over any -ffp-contract, clang the standard pragma over every
//    setting but -ffp-contract=fast, which disregards pragmas;
//  - so a product that feeds a sum goes through Rounded() as well, which no
//    compiler can fuse.
//
// The known values are checked by a build of their test with contraction
// forced on (quillmoor_determinism_check).

#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0, "peers must evaluate floating point in the declared precision");

#if defined(__clang__) || !defined(__GNUC__)
#define QUILLMOOR_STRICT_FLOAT_FILE _Pragma("STDC FP_CONTRACT OFF")
#else
#define QUILLMOOR_STRICT_FLOAT_FILE _Pragma("GCC optimize(\"fp-contract=off\")")
#endif

namespace Quillmoor::Common::Utilities {

// `v` rounded to its type and stored where the optimiser can't look through,
// so the operation that made it is never fused with the one that uses it.
template <class T>
inline T Rounded(T v) {
    volatile T stored = v;
    return stored;
}

}  // namespace Quillmoor::Common::Utilities
