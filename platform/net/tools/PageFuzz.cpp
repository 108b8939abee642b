// libFuzzer entry for the directory's session list page and status reply
// decoders (built only with clang: see platform/net/WIRE.md).

#include <cstddef>
#include <cstdint>

#include "PageFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!loom::net::fuzz::CheckListPage(data, size)) __builtin_trap();
    if (!loom::net::fuzz::CheckStatus(data, size)) __builtin_trap();
    return 0;
}
