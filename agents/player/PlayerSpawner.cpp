/*
 * Creates player agents, companion creatures and AI cats on the runner, and answers hub requests
 * for companions and screen cats. Awake subscribes to those requests and OnDestroy ends them
 * together with any running screen-cat sequence. SpawnPlayer creates and registers an agent but
 * does not place it; PlayerManager lists the agent and moves it afterwards. AI cats take another
 * path, through the scene's character spawner, with their behavior data prepared before the spawn.
 */
#include "agents/player/PlayerSpawner.h"

#include <memory>

#include "agents/AgentManager.h"
#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "core/boot/SessionProps.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/services/Logger.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Agents {

using Maps::Models::GameContext;

namespace {
std::string PositionText(const loom::Vector3& p) {
    return loom::Format("({0}, {1}, {2})", p.x, p.y, p.z);
}
}  // namespace

// The callbacks capture this, so the tokens collected here must be released in OnDestroy. Without
// a hub nothing is subscribed and requests go unanswered.
void PlayerSpawner::Awake() {
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    _tokenList.push_back(
        hub->Subscribe<HomeSpaceSpawnSableBeanEvent>([this](const HomeSpaceSpawnSableBeanEvent& e) {
            // The event carries a position but no player, so the local player and the runner come
            // from the manager. With no manager or runner the request is dropped.
            PlayerManager* players = PlayerManager::Instance();
            loom::net::NetworkRunner* runner = players ? players->runner() : nullptr;
            if (runner) SpawnSableBean(*runner, players->LocalPlayerRef, e.SpawnPosition);
        }));
    _tokenList.push_back(
        hub->Subscribe<SimpleSpawnFairyGUIMirelEvent>([this](const SimpleSpawnFairyGUIMirelEvent& e) {
            loom::GameObject* model =
                loom::Instantiate(fairyGUIMirel, e.SpawnPosition, loom::Quaternion::identity());
            // No reference to the model is kept here, so the callback is how the requester gets
            // hold of it.
            if (e.OnFairyguiCatSpawned) e.OnFairyguiCatSpawned(model);
        }));
    _tokenList.push_back(hub->Subscribe<SpawnFairyGUIMirelEvent>([this](const SpawnFairyGUIMirelEvent& e) {
        // The function is installed from elsewhere and may be empty; calling an empty
        // std::function would throw.
        if (!spawnScreenCat) {
            Logger::LogError("PlayerSpawner: no screen cat models in this build.");
            return;
        }
        // Started on this component, so StopAllCoroutines in OnDestroy also ends a sequence that
        // is still running.
        StartCoroutine(spawnScreenCat(fairyGUIMirel, e.CatCharacterSO, e.WeaponID, e.OnCatDisplaySet),
                       "SpawnFairyGUIMirelCoroutine");
    }));
}

void PlayerSpawner::OnDestroy() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    StopAllCoroutines();
}

// Also null when the runner has no game object or that object carries no spawner.
PlayerSpawner* PlayerSpawner::Of(loom::net::NetworkRunner& runner) {
    return runner.gameObject() ? runner.gameObject()->GetComponent<PlayerSpawner>() : nullptr;
}

loom::net::NetworkObject* PlayerSpawner::SpawnPlayer(loom::net::NetworkRunner& runner,
                                                     loom::net::PlayerRef player) {
    // The player passed here becomes the input authority, which PlayerManager::TryGetPlayer
    // compares to find the agent. The callback lets the agent prepare itself before it counts as
    // spawned.
    loom::net::NetworkObject* object = runner.Spawn(
        _playerPrefab, {}, loom::Quaternion::identity(), player,
        [](loom::net::NetworkRunner&, loom::net::NetworkObject& spawned) {
            if (auto* agent = spawned.gameObject()->GetComponent<PlayerAgent>()) agent->OnBeforeSpawned();
        },
        std::nullopt, true);
    if (!object) {
        Logger::LogError("PlayerSpawner.SpawnPlayer(): could not spawn " + _playerPrefab + " for " +
                         player.ToString());
        return nullptr;
    }
    // Only missions give the object a descriptive name. For player 2 with no map-name function
    // installed it reads "Player[ID:2][Map:]".
    if (GameContext::CurrentGameState() == Attribute::EGameState::MainGame)
        object->gameObject()->SetName(loom::Format("Player[ID:{0}][Map:{1}]", player.raw,
                                                   currentMapName ? currentMapName() : std::string()));
    // PlayerManager::OnPlayerLeft finds the agent through this registration; without it a leaving
    // player's agent would be neither unlisted nor despawned.
    runner.SetPlayerObject(player, object);
    Logger::Log(loom::Format("PlayerSpawner.SpawnPlayer(): Player ID {0} spawned! Note: Not yet placed.",
                             player.raw));
    return object;
}

// Leaves the player's registered object alone, so that keeps pointing at the agent and not at the
// creature.
loom::net::NetworkObject* PlayerSpawner::SpawnSableBean(loom::net::NetworkRunner& runner,
                                                        loom::net::PlayerRef player,
                                                        loom::Vector3 spawnPosition) {
    loom::net::NetworkObject* object =
        runner.Spawn(_sableBeanPrefab, spawnPosition, loom::Quaternion::identity(), player);
    Logger::Log("PlayerSpawner.SpawnSableBean(): Spawned SableBean at " + PositionText(spawnPosition));
    return object;
}

CharacterAgent* PlayerSpawner::SpawnAndPlaceCatAI(loom::Vector3 spawnPosition) {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner) {
        Logger::LogError("PlayerSpawner.SpawnAndPlaceCatAI(): no character spawner in the scene");
        return nullptr;
    }
    auto parameters = std::make_shared<CharacterBehaviorSpawnParameters>();
    const auto& props = GameContext::SessionProps();
    // Both the session properties and the quest ID are optional; without them the parameters carry
    // no external behavior tree.
    if (props && props->QuestId) parameters->WithExternalBehaviorTree(*props->QuestId);
    auto spawnData = std::make_shared<AgentSpawnData>();
    // The callback fills the behavior's "Players" list with the player-side cats before the cat is
    // spawned, so its tree can start with them known. An object without a CharacterAgent or
    // behavior, or a behavior without that list, is left as it is.
    spawnData->WithSpawnPosition(spawnPosition)
        .WithBehaviorTreeParameters(parameters)
        .WithOnBeforeSpawned([](loom::net::NetworkRunner&, loom::net::NetworkObject& spawned) {
            auto* character = spawned.gameObject()->GetComponent<CharacterAgent>();
            ICharacterBehavior* behavior = nullptr;
            if (!character || !character->TryGetCharacterBehavior(behavior)) return;
            if (AgentList* players = behavior->Server_TryGetAgentListVariable("Players"))
                *players = AgentManager::PlayerSideCats();
        });
    // The result is returned unchecked; Server_SpawnAndPlaceCatAIs tests it for null before
    // listing the cat.
    CharacterAgent* cat = spawner->SpawnCharacter(_catAIPrefab, spawnData);
    Logger::Log("PlayerSpawner.SpawnAndPlaceCatAI(): Spawned catAI at " + PositionText(spawnPosition));
    return cat;
}

}  // namespace Quillmoor::Agents
