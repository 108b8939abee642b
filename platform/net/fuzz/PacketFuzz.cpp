// libFuzzer entry: every input is one packet to the server or the client.
#include "platform/net/fuzz/PacketFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* harness = new loom::net::fuzz::PacketFuzzHarness();
    harness->Feed(data, size);
    return 0;
}
