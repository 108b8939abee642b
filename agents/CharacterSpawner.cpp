/*
 * Spawns characters through the network runner and keeps this peer's list of those in the game.
 * SpawnCharacter does not touch that list; characters enter and leave it through the two Local_
 * methods. On the state authority a successful spawn is also announced on the message hub. The
 * bulk operations work from the list, those on enemies through a filter by faction hostility.
 */
#include "agents/CharacterSpawner.h"

#include <algorithm>

#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/Factions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Agents {

// Starts the list afresh, so anything added before this call is dropped.
void CharacterSpawner::OnSpawned() {
    _local_characterAgentsInGame = {};
}

// Without a runner or template nothing is spawned, while missing spawn data is replaced by
// defaults. The result is also null when the spawned object carries no CharacterAgent.
CharacterAgent* CharacterSpawner::SpawnCharacter(const std::string& characterTemplate,
                                                 std::shared_ptr<AgentSpawnData> spawnData) {
    if (!runner()) {
        Logger::LogError("CharacterSpawner.SpawnCharacter(): Runner null!");
        return nullptr;
    }
    if (characterTemplate.empty()) {
        Logger::LogError("CharacterSpawner.SpawnCharacter(): characterPrefab null! Not spawning...");
        return nullptr;
    }
    if (!spawnData) {
        Logger::LogError(
            "CharacterSpawner.SpawnCharacter(): spawnData null! Creating spawn data with default values...");
        spawnData = std::make_shared<AgentSpawnData>();
    }
    try {
        loom::net::NetworkObject* spawned =
            runner()->Spawn(characterTemplate, spawnData->SpawnPosition, spawnData->SpawnRotation,
                            spawnData->SpawnInputAuthority,
                            [spawnData](loom::net::NetworkRunner& r, loom::net::NetworkObject& object) {
                                // The character takes its data first and the request's own
                                // delegate runs second, so the delegate can adjust what the
                                // character has set up.
                                if (auto* character = object.GetComponent<CharacterAgent>())
                                    character->OnBeforeSpawned(*spawnData);
                                if (spawnData->OnBeforeSpawnedDelegate)
                                    spawnData->OnBeforeSpawnedDelegate(r, object);
                            });
        CharacterAgent* character = spawned ? spawned->GetComponent<CharacterAgent>() : nullptr;
        // Published after Spawn has returned, so subscribers receive a finished character pointer
        // along with the data it was spawned from.
        if (character && HasStateAuthority()) {
            if (auto* hub = MessageHubSingleton::Instance()) {
                CharacterSpawnedServerEvent e;
                e.CharacterInstance = character;
                e.SpawnData = spawnData;
                hub->Publish(e);
            }
        }
        return character;
    } catch (const std::exception& e) {
        // Exceptions derived from std::exception end here, whether from the spawn, the callback or
        // a hub subscriber; the caller then sees null, even if the object had already been
        // spawned.
        Logger::LogException(e, ELogCategory::NoCategory);
        return nullptr;
    }
}

void CharacterSpawner::Local_TryAddToCharactersInGame(CharacterAgent* character) {
    if (!character) return;
    // Keeps each character in the list at most once, which lets removal erase a single entry.
    if (std::find(_local_characterAgentsInGame.begin(), _local_characterAgentsInGame.end(), character) !=
        _local_characterAgentsInGame.end()) {
        Logger::LogError("TryAdd: CharacterSpawner already contains character " +
                         character->gameObject()->name() + "! Not adding...");
        return;
    }
    _local_characterAgentsInGame.push_back(character);
}

void CharacterSpawner::Local_TryRemoveFromCharactersInGame(CharacterAgent* character) {
    if (!character) return;
    auto it = std::find(_local_characterAgentsInGame.begin(), _local_characterAgentsInGame.end(), character);
    if (it == _local_characterAgentsInGame.end()) {
        Logger::LogError("TryRemove: CharacterSpawner does not contain character " +
                         character->gameObject()->name() + "! Not removing...");
        return;
    }
    _local_characterAgentsInGame.erase(it);
}

// Builds a new vector on each call, so callers may change the live list while looping over the
// result. Null entries and characters without a faction member are left out, and without a faction
// manager the result is empty.
std::vector<CharacterAgent*> CharacterSpawner::Enemies() const {
    std::vector<CharacterAgent*> enemies;
    FactionManager* manager = FactionManager::Instance();
    if (!manager) return enemies;
    Faction* players = manager->GetFaction(_playerFactionSO);
    for (CharacterAgent* character : _local_characterAgentsInGame) {
        if (!character || !character->FactionMember()) continue;
        Faction* faction = character->FactionMember()->GetFaction();
        // Hostility may be one-sided, so both directions are asked: a faction that is not hostile
        // to the players still counts if the players are hostile to it.
        if (manager->GetRelationship(faction, players) == ERelationship::Hostile ||
            manager->GetRelationship(players, faction) == ERelationship::Hostile) {
            enemies.push_back(character);
        }
    }
    return enemies;
}

void CharacterSpawner::Network_DespawnAllCharacters() {
    if (!runner()) return;
    // Loops over a copy, because a despawn that leads to Local_TryRemoveFromCharactersInGame would
    // erase from the live list and invalidate its iterators.
    for (CharacterAgent* character : std::vector<CharacterAgent*>(_local_characterAgentsInGame)) {
        if (character && character->object()) runner()->Despawn(character->object());
    }
}

void CharacterSpawner::Network_DespawnAllEnemies() {
    if (!runner()) return;
    for (CharacterAgent* character : Enemies()) {
        if (character->object()) runner()->Despawn(character->object());
    }
}

void CharacterSpawner::Network_KillAllEnemies() {
    // Sets health to zero directly instead of dealing damage, and needs no runner, unlike the
    // despawn methods.
    for (CharacterAgent* character : Enemies()) character->GetHealth()->Network_SetCurrentHP(0);
}

void CharacterSpawner::Network_DealALotOfDamageToAllCharacters() {
    for (CharacterAgent* character : std::vector<CharacterAgent*>(_local_characterAgentsInGame)) {
        // The damage function is a replaceable hook; while it is unset this method does nothing.
        // The list is copied here too, in case a death removes its character.
        if (character && DamageRecords::DealDefaultDamage) {
            DamageRecords::DealDefaultDamage(*character->GetHealth(), 10000, EAttribute::Strength);
        }
    }
}

void CharacterSpawner::Network_HealALotOfHealthToAllCharacters() {
    // Walks the live list without a copy, so healing must not add or remove characters.
    for (CharacterAgent* character : _local_characterAgentsInGame) {
        if (character) character->GetHealth()->Network_Heal(10000);
    }
}

}  // namespace Quillmoor::Agents
