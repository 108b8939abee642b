#pragma once
// The companion creature's appearance: five trait codes. An empty code means
// no trait in that slot.

#include <string>

namespace Quillmoor {

struct PlayerSableBeanDisplayData {
    std::string B;  // body; H and T may be drawn paired with it
    std::string IB;
    std::string T;
    std::string F;  // face: its number picks the mouth and eye entries
    std::string H;
};

}  // namespace Quillmoor
