#pragma once
// How players meet characters no player drives. `CharacterInteractable`
// makes a character a target of the player's interact controller: a
// networked "may interact" flag, and the controller's range, prompt and
// interact calls forwarded to whatever the character's own logic hooked in
// (a non-player character, the Timido). `CharacterBark` lets it speak short
// lines: automatic ones at random intervals, a greeting when a player first
// comes near, a line (and a sound every time) when hurt, and one when it
// dies. Barks are local presentation, each peer on its own timer.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agents/AgentServices.h"
#include "agents/player/Interaction.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/dialogue/BarkHistory.h"
#include "platform/dialogue/DialogueUI.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/physics/Collision2D.h"

namespace Quillmoor::Agents {
class CharacterAgent;
}

namespace Quillmoor::Enemies {

class CharacterHealth;

class CharacterInteractable final : public loom::net::NetworkBehaviour,
                                    public Agents::ICharacterInteractable,
                                    public Agents::IInteractable {
public:
    LOOM_COMPONENT(CharacterInteractable)

    // Handlers others add; each list is called in the order added.
    template <class... A>
    using Event = std::vector<std::function<void(A...)>>;
    Event<bool> Local_ShowInteractableUICallback;
    Event<> Local_HideInteractableUICallback;
    Event<loom::net::NetworkRunner*, loom::net::PlayerRef> Network_OnInteractCallback;
    Event<loom::net::PlayerRef> Local_OnEnterInteractRangeCallback;
    Event<loom::net::PlayerRef> Local_OnExitInteractRangeCallback;

    bool _isInteractableWhenSpawned = false;

    bool Network_IsInteractable() override { return _network_isInteractable.Get(); }
    void Network_SetInteractable(bool value) { _network_isInteractable = value; }
    bool IsPlayerInRange() const { return _isPlayerInRange; }
    loom::Transform* Local_GetTransform() override { return transform(); }

    void Local_ShowInteractableUI(bool isInteractable) override;
    void Local_HideInteractableUI() override;
    void Local_OnEnterInteractRange(loom::net::PlayerRef player) override;
    void Local_OnExitInteractRange(loom::net::PlayerRef player) override;
    void Server_OnEnterInteractRange(loom::net::PlayerRef) override { _isPlayerInRange = true; }
    void Server_OnExitInteractRange(loom::net::PlayerRef) override { _isPlayerInRange = false; }
    void Network_OnInteract(loom::net::NetworkRunner* runner, loom::net::PlayerRef player) override;
    void Local_OnInteract(loom::net::PlayerRef) override {}

    void OnBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnSpawned(bool) override {}
    void OnFixedUpdate() override {}
    void OnRender() override {}
    void OnDespawned() override {}

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    loom::net::Networked<bool> _network_isInteractable{this, "_network_isInteractable"};
    bool _isPlayerInRange = false;
    TokenList _tokenList;
};

class CharacterBark final : public loom::net::NetworkBehaviour,
                            public Agents::ICharacterBark,
                            public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(CharacterBark)
    static constexpr float MIN_TIME_BETWEEN_HURT_BARK = 0.5f;
    static constexpr const char* DEAD_BARK_CONVERSATION = "DefaultBark/Dead";

    // Editor references; the health and interactable are optional and taken
    // from the object when unset.
    Agents::CharacterAgent* _characterAgent = nullptr;
    CharacterHealth* _characterHealth = nullptr;
    CharacterInteractable* _characterInteractable = nullptr;
    loom::dialogue::IBarkUI* _barkUI = nullptr;
    float _barkMinInterval = 8.0f;
    float _barkMaxInterval = 15.0f;
    std::string _defaultBarkConversationPath;
    std::string _hurtSFX;

    // The actor's id and the conversations of its barks; an empty automatic
    // path takes the default one.
    void SetupDialogue(const std::string& actorId, const std::string& barkConversationPath,
                       const std::string& greetBarkConversationPath = {},
                       const std::string& hurtBarkConversationPath = {});
    void PauseAutoBark(bool isPause);
    void Bark(const loom::dialogue::Subtitle& subtitle);

    const std::string& ActorId() const { return _actorId; }
    const std::string& BarkConversationPath() const { return _barkConversationPath; }
    const std::string& GreetBarkConversationPath() const { return _localGreetBarkConversationPath; }
    const std::string& HurtBarkConversationPath() const { return _localHurtBarkConversationPath; }
    bool HasGreet() const { return _hasGreet; }
    float BarkTimer() const { return _barkTimer; }

    // Each frame's automatic bark; the greeting; the hurt line.
    void TryAutoBark();
    void GreetBark();
    void HurtBark();

    void OnBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override {}
    void OnRender() override { TryAutoBark(); }
    void OnDespawned() override;

    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;

private:
    bool IsDead() const;
    void BarkLine(const std::string& conversation, loom::dialogue::BarkHistory* history);
    void UpdateBarkOnAgentDead();
    float NextInterval() const;

    std::string _actorId;
    std::string _barkConversationPath;
    std::string _localGreetBarkConversationPath;
    std::string _localHurtBarkConversationPath;
    float _barkTimer = 0.0f;
    bool _hasGreet = false;
    bool _isPausingBark = false;
    float _elapsedTimeFromLastHurtBark = -1000.0f;
    loom::dialogue::BarkHistory _barkHistory{loom::dialogue::BarkOrder::Random};
    loom::dialogue::BarkHistory _deadBarkHistory{loom::dialogue::BarkOrder::Random};
    loom::dialogue::BarkHistory _hurtBarkHistory{loom::dialogue::BarkOrder::CustomRandom};
    loom::dialogue::BarkHistory _greetBarkHistory{loom::dialogue::BarkOrder::CustomRandom};
    // Handlers hooked into the health stay behind after a despawn; this
    // switches them off.
    std::shared_ptr<bool> _alive;
};

}  // namespace Quillmoor::Enemies
