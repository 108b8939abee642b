#pragma once
// What a client of ours claims beyond its account with --claim-beyond 1, to
// try a dedicated server that holds each player to its account: it hands
// over 9,999 of every fruit at the round's start and reports 9,999 left at
// its end, asks for a weapon its account does not hold,
// then asks for its own weapons at level 255 with strength 9,999 and valor
// level 0, and says its companion has 1,000,000 experience. It says each
// record the server gives its room player, "record cat C valor V strength S
// weapon W level L", and each level the server gives its companion,
// "companion level N".

#include <cstdint>
#include <string>

#include "agents/records/PlayerStateNetworkData.h"

namespace Quillmoor::Networking {
class RoomPlayer;
}

namespace Quillmoor::Tools {

class ClaimsBeyondAccount {
public:
    // The hand-over and the end's fruit report: installed after the
    // device's own item links.
    static void ClaimEveryFruit();
    // One frame with the client's room player; true once both records were
    // asked for (the server's first record came before them).
    bool Step(Networking::RoomPlayer& mine);

private:
    std::string _said;
    int32_t _companionLevel = 0;
    bool _asked = false;
};

}  // namespace Quillmoor::Tools
