#pragma once
// The fractional tick at which a networked object is drawn: for an object
// this peer only mirrors, between the two snapshots it interpolates; for one
// it simulates, its tick plus the part of the next tick already elapsed.

namespace loom::net {
class NetworkObject;
}

namespace Quillmoor::Common::Utilities {

class RenderUtilities {
public:
    // 0 for an object without a runner.
    static float GetFloatTick(const loom::net::NetworkObject& networkObject);
};

}  // namespace Quillmoor::Common::Utilities
