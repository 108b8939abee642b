#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace Quillmoor::Networking::Models {

// A region of the realtime networking service and the address of a server in
// it, which the region ping measures.
struct RegionIp {
    RegionIp(std::string regionCode, std::string displayName, std::string address)
        : region(std::move(regionCode)), regionName(std::move(displayName)), ip(std::move(address)) {}

    std::string region;
    std::string regionName;
    std::string ip;
    // Written by the region ping; the largest value when the region does not answer.
    int32_t ping = std::numeric_limits<int32_t>::max();
};

}  // namespace Quillmoor::Networking::Models

namespace Quillmoor::Core {

struct NetworkRuntimeContext {
    explicit NetworkRuntimeContext(int32_t tickRate)
        : TickRate(tickRate), DeltaTime(tickRate > 0 ? 1.0f / static_cast<float>(tickRate) : 0.0f) {}
    int32_t TickRate;
    float DeltaTime;
};

}  // namespace Quillmoor::Core
