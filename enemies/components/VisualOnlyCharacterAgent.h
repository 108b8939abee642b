#pragma once
// A networked character that only looks and shoots: character data and
// stats, an optional projectile spawner and animator, and nothing else of a
// character. Hit tests find it like any agent; its health never takes
// damage. Content places it; nothing spawns it by name.

#include <memory>
#include <string_view>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "agents/AgentSpawnData.h"
#include "agents/CharacterAgent.h"
#include "agents/records/CharacterData.h"

namespace Quillmoor::Agents {
class CharacterAnimator;
}

namespace Quillmoor::Enemies {

class VisualOnlyCharacterAgent final : public Agents::Agent {
public:
    LOOM_COMPONENT(VisualOnlyCharacterAgent)

    VisualOnlyCharacterAgent();

    // Editor settings; the services, animator and spawner are taken from the
    // same object when not set.
    bool _logError = true;
    const Agents::CharacterData* _characterData = nullptr;
    Agents::IRuntimeStatService* _runtimeStatService = nullptr;
    Agents::IRuntimeLevelService* _runtimeLevelService = nullptr;
    Agents::CharacterAnimator* _characterAnimator = nullptr;
    Agents::IProjectileSpawner* _projectileSpawner = nullptr;

    // The editor's warnings about missing data or stat service.
    void OnValidate() const;

    // Run by whoever spawns it with spawn data, inside the spawn.
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData);
    void Server_DespawnFromGame();
    void Local_TryPlayAnimation(std::string_view triggerName);
    void Local_TrySetAnimatorBool(std::string_view boolName, bool value);
    bool TryGetCharacterAnimator(Agents::CharacterAnimator*& animator) const;

    const Agents::CharacterData* Data() const { return _characterData; }
    Agents::IRuntimeStatService* RuntimeStat() const override { return _runtimeStatService; }
    Agents::IHealth* GetHealth() override { return _dummyHealth.get(); }
    const std::vector<Agents::IAgentComponent*>& CharacterComponents() const { return _characterComponents; }

protected:
    void Awake() override;
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    void FindParts();

    std::unique_ptr<Agents::IHealth> _dummyHealth;
    Agents::AgentSpawnData::Callback _server_onDespawnedCallback = [] {};
    std::vector<Agents::IAgentComponent*> _characterComponents;
    bool _partsFound = false;
};

}  // namespace Quillmoor::Enemies
