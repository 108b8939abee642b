#pragma once
// The character records agents are built on: the character state manager,
// the stat blocks and the character data.

#include <cstdint>
#include <string>

namespace Quillmoor::Agents {

// Stand-in until the records land.
enum class EMultiplicativeCharacterState : int32_t { MovementSpeedMultiplier = 0, MaxHPMultiplier = 2 };
class CharacterStateManager {
public:
    void ApplyMultiplicativeEffect(EMultiplicativeCharacterState, float) {}
    void RemoveMultiplicativeEffect(EMultiplicativeCharacterState, float) {}
    void OnSpawned(const std::string&) {}
    void SetAgentName(const std::string&) {}
    void OnDespawned() {}
};
class CharacterData {};
class AgentStat {
public:
    virtual ~AgentStat() = default;
};

}  // namespace Quillmoor::Agents
