#pragma once
// Keeps a boss idle, and unhurt when so set, until its battle starts; joins
// the scene's boss battle so that the battle learns of its death; relays its
// HP to the boss bar; and when the battle triggers it, starts its tree and
// announces the fight with its name and HP on every peer.

#include <string>

#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Agents {
class CharacterAgent;
class ICharacterBehavior;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Enemies {

class CharacterHealth;

class BossBehavior final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(BossBehavior)

    // Editor settings.
    std::string _bossBGMEvent;
    bool _isDamageableOnSpawned = false;
    bool _registerWithBossBattleManager = true;

    const std::string& BossBGMEvent() const { return _bossBGMEvent; }
    // Every peer, by the boss battle after its cut-scene: the tree runs and
    // the boss takes hits on the state authority; every peer hears the
    // battle event.
    void TriggerBoss();

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    Agents::CharacterAgent* Agent() const;
    CharacterHealth* Health() const;
    Agents::ICharacterBehavior* Behavior() const;

    bool _hasHealth = false;
};

}  // namespace Quillmoor::Enemies
