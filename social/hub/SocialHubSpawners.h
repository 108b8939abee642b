#pragma once
// The hub's computer-controlled visitors and its warrior. Up to six cats
// stand for real players of the backend's random sample, each wearing the
// player's display name and the look of one of the player's cat heroes; a
// cat comes back at the entrance ten seconds after its death sequence ends.
// The warrior is a character the onboarding steps remove again. Only the
// peer that owns the hub's characters (a single-player runner, the host, or
// the shared hub's master client) spawns them; the others see proxies.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/AgentSpawnData.h"
#include "core/data/PlayerMirelDisplayData.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "social/friends/FriendData.h"

namespace loom {
class Transform;
}
namespace Quillmoor::Agents {
class CharacterAgent;
}

namespace Quillmoor {

// How the hub spawns its characters; unset: the session's character spawner,
// on the peer that may spawn them only.
struct SocialHubCharacterSpawn {
    using Spawn =
        std::function<Agents::CharacterAgent*(const std::string&, std::shared_ptr<Agents::AgentSpawnData>)>;
    static inline loom::DeviceValue<Spawn> spawn;
    static Agents::CharacterAgent* Character(const std::string& characterTemplate,
                                             std::shared_ptr<Agents::AgentSpawnData> request);
};

class SocialHubAIPlayerSpawner final : public loom::Component {
public:
    LOOM_COMPONENT(SocialHubAIPlayerSpawner)
    // The limit is passed only when the count already exceeds it: six cats.
    static constexpr int32_t MAX_AI_PLAYER_COUNT = 5;
    static constexpr float RespawnWaitSeconds = 10.0f;

    std::string _aiPlayer;
    std::vector<loom::Handle<loom::Transform>> _randomSpawnPoints;
    loom::Handle<loom::Transform> _socialHubEntrance;

    // From now on cats enter at the entrance.
    void Init() { _initialized = true; }
    void OnRandomPlayersFetchSuccess(std::vector<FriendData> list);
    void TryAddAIPlayerToSocialHub(const FriendData& friendData);

    // The cat look of a player: one of its cat heroes drawn with the engine's
    // random generator; none (the default look) without one.
    static std::optional<PlayerMirelDisplayData> ChooseCatLook(const Nullable<std::vector<APINFT>>& nfts);

    const std::vector<FriendData>& playerFriendDataList() const { return _playerFriendDataList; }
    const std::map<std::string, Agents::CharacterAgent*>& aiPlayerByUsername() const {
        return _aiPlayerByUsername;
    }
    const std::vector<loom::Vector3>& shuffledRandomSpawnPositions() const {
        return _shuffledRandomSpawnPositions;
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    loom::Routine SpawnAIPlayersFromFriendListCoroutine(std::vector<FriendData> list);
    loom::Routine RespawnPlayerCoroutine(FriendData friendData);
    Agents::CharacterAgent* SpawnAIPlayer(loom::Vector3 position, const FriendData& friendData);
    loom::Vector3 EntrancePosition() const;

    TokenList _tokenList;
    std::vector<FriendData> _playerFriendDataList;
    std::map<std::string, Agents::CharacterAgent*> _aiPlayerByUsername;
    std::vector<loom::Vector3> _shuffledRandomSpawnPositions;
    int32_t _spawnPointIndex = 0;
    bool _initialized = false;
    loom::RoutineHandle _spawnAIPlayerCoroutine;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~SocialHubAIPlayerSpawner() override { *_alive = false; }
};

// Dresses a visitor cat before it goes live: name tag, no health bar, the
// chosen look, the way back after its death, a random aim.
void AIPlayerOnBeforeSpawned(loom::GameObject& cat, const FriendData& friendData,
                             std::function<void()> onDeadSequenceEnd);

class SocialHubNPCSpawner final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(SocialHubNPCSpawner)
    std::string _warrior;
    loom::Handle<loom::Transform> _warriorSpawnPoint;

    Agents::CharacterAgent* Init() { return SpawnWarrior(); }
    Agents::CharacterAgent* SpawnWarrior();
    void DespawnWarrior();
    Agents::CharacterAgent* spawnedWarrior() const { return _spawnedWarrior.Get(); }

private:
    loom::Handle<Agents::CharacterAgent> _spawnedWarrior;
};

}  // namespace Quillmoor
