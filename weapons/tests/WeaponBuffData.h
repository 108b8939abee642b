#pragma once
// This device's agent data with three test buffs: the default buff 1,
// stackable buff 5 (up to 8) and stackable buff 7 (one at a time). Kept in
// a unit of its own: the data manager's header and the player's records
// cannot meet in one.

#include <cstdint>

namespace Quillmoor {
class BuffData;
}

namespace Quillmoor::Weapons::Testing {

void InstallTestBuffData();
BuffData* TestBuff(uint8_t id);

}  // namespace Quillmoor::Weapons::Testing
