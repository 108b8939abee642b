#pragma once
// What the round's start asks of the enemy waves: every peer prepares the
// same wave definition, only the state authority runs it.

namespace Quillmoor::Maps {
class WaveSO;
}

namespace Quillmoor::Missions {

class IRoundEnemyGenerator {
public:
    virtual ~IRoundEnemyGenerator() = default;
    virtual void Initialize(Maps::WaveSO* waveSO) = 0;
    virtual void Server_StartGenerator() = 0;
};

}  // namespace Quillmoor::Missions
