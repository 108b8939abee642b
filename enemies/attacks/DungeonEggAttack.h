#pragma once
// The dungeon egg fights no one; it only carries a networked stage that its
// spawner may set before it appears. Nothing reacts to the stage yet.

#include <cstdint>

#include "enemies/attacks/CharacterAttack.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Enemies {

enum class EggStage : int32_t { Stage1 = 0, Stage2 = 1, Stage3 = 2, Stage4 = 3 };

class DungeonEggAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(DungeonEggAttack)

    // On the spawning peer, before the egg spawns.
    void Server_SetEggStageBeforeSpawned(EggStage eggStage) { _networkedEggStage = eggStage; }
    EggStage Stage() const { return _networkedEggStage.Get(); }

private:
    loom::net::Networked<EggStage> _networkedEggStage{this, "_networkedEggStage"};
};

}  // namespace Quillmoor::Enemies
