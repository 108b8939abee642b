/*
 * Spawns the hub's visitor cats and its warrior through one gate,
 * SocialHubCharacterSpawn::Character, which returns null on a peer that may not spawn. For
 * visitors, a fetched list starts a coroutine that adds one new player at a time; each spawn
 * request carries a callback that dresses the cat and hooks its death, and that hook starts the
 * respawn, which goes through the same request again. The map by username keeps a player from
 * being added twice. Callbacks that can outlive the visitors' spawner check its _alive flag first.
 */
#include "social/hub/SocialHubSpawners.h"

#include "agents/AgentDirection.h"
#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/records/PlayerUtilities.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/util/RNG.h"
#include "enemies/attacks/CatCharacterAttacks.h"
#include "enemies/components/CharacterBehavior.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/PlayerMirelData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "social/friends/FriendEvents.h"

namespace Quillmoor {

namespace {

// A visitor's or the warrior's z: the characters' plane.
constexpr float kCharacterZ = 2.0f;

// Depth-first search that tests the object itself before its children and stops at the first hit.
// The owner is handed back separately because the interface pointer doesn't tell which object
// carries the bar; it is left untouched when nothing is found.
Agents::IHealthBar* FindHealthBar(loom::GameObject& object, loom::GameObject*& owner) {
    for (const auto& component : object.components()) {
        if (auto* bar = dynamic_cast<Agents::IHealthBar*>(component.get())) {
            owner = &object;
            return bar;
        }
    }
    for (loom::GameObject* child : object.children())
        if (auto* bar = FindHealthBar(*child, owner)) return bar;
    return nullptr;
}

}  // namespace

Agents::CharacterAgent* SocialHubCharacterSpawn::Character(const std::string& characterTemplate,
                                                           std::shared_ptr<Agents::AgentSpawnData> request) {
    const Spawn& set = spawn;
    // A spawn function that has been set takes over completely: the ownership checks below don't
    // run for it.
    if (set) return set(characterTemplate, std::move(request));
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    loom::net::NetworkRunner* runner = spawner ? spawner->runner() : nullptr;
    if (!runner) return nullptr;
    // In the shared hub only the master client owns the hub's characters.
    if (runner->gameMode() == loom::net::GameMode::Shared ? !runner->isSharedModeMasterClient()
                                                          : !spawner->HasStateAuthority())
        return nullptr;
    return spawner->SpawnCharacter(characterTemplate, std::move(request));
}

void SocialHubAIPlayerSpawner::Awake() {
    _initialized = false;
    _spawnPointIndex = 0;
    // Positions are copied once, so moving a point later has no effect; empty handles are skipped.
    for (const auto& point : _randomSpawnPoints)
        if (point) _shuffledRandomSpawnPositions.push_back(point->position());
    // Shuffled once and then used in turn, so the start order varies but no point repeats before
    // all have been used.
    Common::Services::RNG::Shuffle(_shuffledRandomSpawnPositions);
    if (IMessageHub* hub = Hub()) {
        // The callback holds a bare this, so the token is kept for OnDestroy to unsubscribe.
        _tokenList.push_back(hub->Subscribe<RandomPlayersFetchSuccessEvent>(
            [this](const RandomPlayersFetchSuccessEvent& e) { OnRandomPlayersFetchSuccess(e.FriendList); }));
    }
}

void SocialHubAIPlayerSpawner::OnDestroy() {
    // Coroutines go first, as they work on the lists cleared below. Clearing the map only forgets
    // the cats; it doesn't despawn them.
    StopAllCoroutines();
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    _playerFriendDataList.clear();
    _aiPlayerByUsername.clear();
    _randomSpawnPoints.clear();
}

void SocialHubAIPlayerSpawner::OnRandomPlayersFetchSuccess(std::vector<FriendData> list) {
    // A new list replaces the one still being worked through, whose remaining entries are dropped.
    // Players already added stay recorded and count towards the limit for the new list.
    if (_spawnAIPlayerCoroutine) StopCoroutine(_spawnAIPlayerCoroutine);
    _spawnAIPlayerCoroutine =
        StartCoroutine(SpawnAIPlayersFromFriendListCoroutine(std::move(list)),
                       "SocialHubAIPlayerSpawner.SpawnAIPlayersFromFriendListCoroutine");
}

// Takes the list by value, because the coroutine keeps reading it long after the caller has
// returned.
loom::Routine SocialHubAIPlayerSpawner::SpawnAIPlayersFromFriendListCoroutine(std::vector<FriendData> list) {
    loom::WaitForSecondsRealtime second(1.0f);
    for (const FriendData& entry : list) {
        // The size is read before the entry is added: with 5 recorded the sixth still gets in, and
        // the seventh finds 6 > 5 and ends the coroutine.
        if (static_cast<int32_t>(_playerFriendDataList.size()) > MAX_AI_PLAYER_COUNT) co_return;
        bool known = false;
        for (const FriendData& f : _playerFriendDataList) known = known || f.username == entry.username;
        // A known player is passed over without the one-second pause, which only follows an entry
        // that was new.
        if (known) continue;
        _playerFriendDataList.push_back(entry);
        TryAddAIPlayerToSocialHub(entry);
        co_await second;
    }
}

// The fallback matters for respawns only, since TryAddAIPlayerToSocialHub returns early without an
// entrance.
loom::Vector3 SocialHubAIPlayerSpawner::EntrancePosition() const {
    return _socialHubEntrance ? _socialHubEntrance->position() : loom::Vector3{};
}

void SocialHubAIPlayerSpawner::TryAddAIPlayerToSocialHub(const FriendData& friendData) {
    // The username keeps its entry while its cat is dead and waiting to return, so no second cat
    // appears in that time.
    if (_aiPlayerByUsername.count(friendData.username) || !_socialHubEntrance) return;
    loom::Vector3 at = EntrancePosition();
    // Without random points a cat before the start enters at the entrance too.
    if (!_initialized && !_shuffledRandomSpawnPositions.empty()) {
        at = _shuffledRandomSpawnPositions[static_cast<size_t>(_spawnPointIndex)];
        // Wraps around at the end of the list: with three points the index runs 0, 1, 2, 0, so the
        // fourth cat shares the first one's point.
        _spawnPointIndex =
            (_spawnPointIndex + 1) % static_cast<int32_t>(_shuffledRandomSpawnPositions.size());
    }
    _aiPlayerByUsername[friendData.username] = SpawnAIPlayer(at, friendData);
}

Agents::CharacterAgent* SocialHubAIPlayerSpawner::SpawnAIPlayer(loom::Vector3 position,
                                                                const FriendData& friendData) {
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->WithSpawnPosition({position.x, position.y, kCharacterZ});
    // Shared with the callbacks below, because a cat's death can come after this spawner is gone.
    // The flag must be read before this is touched.
    std::shared_ptr<bool> alive = _alive;
    request->WithOnBeforeSpawned(
        [this, alive, friendData](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
            AIPlayerOnBeforeSpawned(*object.gameObject(), friendData, [this, alive, friendData] {
                if (*alive)
                    StartCoroutine(RespawnPlayerCoroutine(friendData),
                                   "SocialHubAIPlayerSpawner.RespawnPlayerCoroutine");
            });
        });
    request->WithBehaviorTreeParameters(std::make_shared<Agents::CharacterBehaviorSpawnParameters>(
        Agents::CharacterBehaviorSpawnParameters().WithAutoStartBehaviorTree(true)));
    return SocialHubCharacterSpawn::Character(_aiPlayer, std::move(request));
}

loom::Routine SocialHubAIPlayerSpawner::RespawnPlayerCoroutine(FriendData friendData) {
    co_await loom::WaitForSecondsRealtime(RespawnWaitSeconds);
    // Calls SpawnAIPlayer directly: TryAddAIPlayerToSocialHub would refuse a username that is
    // still in the map. The new cat takes over the old entry.
    _aiPlayerByUsername[friendData.username] = SpawnAIPlayer(EntrancePosition(), friendData);
}

// Tells two cases apart: a player without a cat gives nullopt, while a drawn cat without details
// gives a look with its fields at their defaults.
std::optional<PlayerMirelDisplayData> SocialHubAIPlayerSpawner::ChooseCatLook(
    const Nullable<std::vector<APINFT>>& nfts) {
    if (!nfts || nfts->empty()) return std::nullopt;
    std::vector<const APINFT*> cats;
    for (const APINFT& nft : *nfts)
        if (nft.IsMirelNFT()) cats.push_back(&nft);
    if (cats.empty()) return std::nullopt;
    // The draw is used as an index, so the upper bound has to be exclusive: three cats need 0, 1
    // or 2.
    const APINFT* chosen = cats[static_cast<size_t>(loom::Random::Range(0, static_cast<int>(cats.size())))];
    return chosen->details ? PlayerUtilities::AttributesToPlayerMirelDisplayData(*chosen->details)
                           : PlayerMirelDisplayData{};
}

void AIPlayerOnBeforeSpawned(loom::GameObject& cat, const FriendData& friendData,
                             std::function<void()> onDeadSequenceEnd) {
    // Shown as plain text: the name tag is no markup.
    if (auto* attack = cat.GetComponent<Enemies::SimpleCatCharacterAttack>())
        attack->Local_SetupPlayerName(friendData.display_name);
    loom::GameObject* barOwner = nullptr;
    // A bar on the cat's root is left alone, because switching off its owner would switch off the
    // whole cat.
    if (FindHealthBar(cat, barOwner) && barOwner && barOwner != &cat) barOwner->SetActive(false);
    if (auto* display = cat.GetComponentInChildren<Home::IsoCatDisplay>(true)) {
        display->initWhenAwake = false;
        if (Home::PlayerMirelData* data = display->CatData()) {
            if (auto look = SocialHubAIPlayerSpawner::ChooseCatLook(friendData.nfts)) {
                data->SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(*look), nullptr);
            } else {
                data->SetupDefaultCatDisplayData();
            }
        }
        // Comes after the data has been filled, so that the display works from the look chosen
        // above.
        display->Local_SetCatDisplay(nullptr);
    }
    if (auto* behavior = cat.GetComponent<Enemies::CharacterBehavior>()) {
        // The handler already in place is kept and runs first, so hooking the respawn doesn't
        // displace it. Both are tested before the call, as calling an empty std::function throws.
        auto previous = std::move(behavior->OnDeadSequenceEnd);
        behavior->OnDeadSequenceEnd = [previous, onDeadSequenceEnd] {
            if (previous) previous();
            if (onDeadSequenceEnd) onDeadSequenceEnd();
        };
    }
    if (auto* direction = cat.GetComponent<Agents::AgentDirection>()) {
        const int x = loom::Random::Range(-1, 1);
        const int y = loom::Random::Range(-1, 1);
        direction->LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection(
            {static_cast<float>(x), static_cast<float>(y)});
    }
}

// Unlike the visitors' request, this one sets no behaviour tree parameters and no callback.
// Without a spawn point the default position is used, still on the characters' plane.
Agents::CharacterAgent* SocialHubNPCSpawner::SpawnWarrior() {
    auto request = std::make_shared<Agents::AgentSpawnData>();
    const loom::Vector3 at = _warriorSpawnPoint ? _warriorSpawnPoint->position() : loom::Vector3{};
    request->WithSpawnPosition({at.x, at.y, kCharacterZ});
    // Holds one warrior at a time, so despawn the current one before spawning another. On a peer
    // that may not spawn, this becomes null.
    _spawnedWarrior = SocialHubCharacterSpawn::Character(_warrior, std::move(request));
    return _spawnedWarrior.Get();
}

void SocialHubNPCSpawner::DespawnWarrior() {
    Agents::CharacterAgent* warrior = _spawnedWarrior.Get();
    // Does nothing when no warrior is held, when it has no network object, or when this spawner
    // has no runner.
    if (!warrior || !warrior->object() || !runner()) return;
    runner()->Despawn(warrior->object());
}

}  // namespace Quillmoor
