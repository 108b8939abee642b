// libFuzzer entry for the packet and remote-call decoders of the runner
// (built only with clang: see platform/net/WIRE.md).

#include <cstddef>
#include <cstdint>

#include "PacketFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static loom::net::fuzz::PacketHarness harness;
    harness.Run(data, size);
    return 0;
}
