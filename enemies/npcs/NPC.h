#pragma once
// A non-player character: a character agent carrying `NPC`. It has a
// profile, shows its name, is a quest giver and dialogue actor, lets
// players talk to it through the character's interactable, can follow the
// players (counting as a player-side agent meanwhile) and turns its zone
// entries, hits, following and death into quest messages and hub events.
// The NPC manager spawns, lists, hands quests to and removes them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/NPCDefinitions.h"
#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/dialogue/QuestGiver.h"
#include "platform/dialogue/QuestIndicatorManager.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"

namespace Quillmoor::Agents {
class CharacterAgent;
class CharacterAnimator;
class InteractUI;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Enemies {

class CharacterBark;
class CharacterBehavior;
class CharacterHealth;
class CharacterInteractable;
class NPC;

struct NPCSpawnedEvent {
    QM_EVENT(NPCSpawnedEvent);
    NPC* npc = nullptr;
};
struct NPCDeadEvent {
    QM_EVENT(NPCDeadEvent);
    NPC* npc = nullptr;
};

class NPC final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(NPC)
    NPC();
    ~NPC() override;

    // Raised whenever following is switched, with the new value.
    loom::Signal<bool> Local_OnFollowingPlayer;

    // Editor set-up: the profile by content key (or directly), the prompt,
    // the text that shows the name. The agent's components are taken from
    // the object.
    loom::AssetRef<NPCProfile> _npcProfileRef;
    NPCProfile* _npcProfile = nullptr;
    Agents::InteractUI* _PressToTalkUI = nullptr;
    // What the name tag shows.
    std::string _npcNameText;

    NPCProfile* Profile() const;
    loom::dialogue::QuestGiver* QuestGiver() const { return _questGiver.get(); }
    loom::dialogue::QuestIndicatorManager* QuestIndicatorManager() const {
        return _questIndicatorManager.get();
    }
    Agents::CharacterAgent* CharacterAgent() const { return _characterAgent; }
    Agents::CharacterAnimator* CharacterAnimator() const;
    CharacterBehavior* Behavior() const { return _characterBehavior; }
    // The quest giver's id: the profile's id and a count past the first.
    const std::string& RuntimeNpcId() const { return _runtimeNpcId; }
    bool IsPromptShown() const { return _promptShown; }

    void Network_FollowPlayer(bool isFollowPlayer);
    bool IsFollowingPlayer() const;
    void SetupQuest(const std::vector<std::string>& questIds);
    // Whether a conversation may start or replace the running ones: only a
    // no-quests conversation may be replaced.
    static bool CanStartOrOverrideDialogue();
    // The state authority alone may send it (it would advance quest
    // objectives on every peer); it runs on every peer.
    loom::net::Rpc<> RPC_SendGetCollectedInRangeMessage;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    bool IsDead() const;
    void Send(const std::string& message, const std::string& parameter);
    void OnDeath();
    void OnDamaged();
    void OnShowPrompt(bool isInteractable);
    void OnHidePrompt();
    void OnInteract(loom::net::NetworkRunner* runner, loom::net::PlayerRef player);
    void OnEnterRange();
    void OnExitRange();
    void StartDialogue(loom::net::PlayerRef player);
    void OnTeleported();
    void SetPromptShown(bool shown);

    Agents::CharacterAgent* _characterAgent = nullptr;
    CharacterHealth* _characterHealth = nullptr;
    CharacterBehavior* _characterBehavior = nullptr;
    CharacterBark* _characterBark = nullptr;
    CharacterInteractable* _characterInteractable = nullptr;
    std::unique_ptr<loom::dialogue::QuestGiver> _questGiver;
    std::unique_ptr<loom::dialogue::QuestIndicatorManager> _questIndicatorManager;
    std::string _runtimeNpcId;
    bool _promptShown = false;
    TokenList _tokenList;
    std::vector<loom::SignalConnection> _zoneConnections;
    std::shared_ptr<bool> _alive;
};

// A minimap marker of a quest giver: shows its "has a mission" icon while
// the giver holds a quest.
class QuestGiverMiniMap final : public loom::Component {
public:
    LOOM_COMPONENT(QuestGiverMiniMap)
    NPC* _npc = nullptr;
    std::string hasMissionIcon, canInteractIcon, finishedMissionIcon;
    // The sprite key shown.
    std::string shownIcon;

protected:
    void Update() override;
};

}  // namespace Quillmoor::Enemies
