#pragma once
// The one place characters are put into a networked session, reached as
// NetworkGlobal::CharacterSpawner(). It also keeps, on every peer, the
// characters spawned and not yet despawned as this peer saw them, and offers
// bulk operations over them.

#include <memory>
#include <string>
#include <vector>

#include "agents/AgentSpawnData.h"
#include "agents/INetworkGlobalService.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Agents {

class CharacterAgent;
class FactionSO;

class CharacterSpawner : public loom::net::NetworkBehaviour, public Networking::INetworkGlobalService {
public:
    LOOM_COMPONENT(CharacterSpawner)

    void SetPlayerFaction(const FactionSO* faction) { _playerFactionSO = faction; }

    void OnSpawned() override;
    void OnFixedUpdate() override {}
    void OnRender() override {}

    // State authority only. Spawns the character template (a networked
    // template's name) with the request; none on failure, after an error.
    CharacterAgent* SpawnCharacter(const std::string& characterTemplate,
                                   std::shared_ptr<AgentSpawnData> spawnData);

    void Local_TryAddToCharactersInGame(CharacterAgent* character);
    void Local_TryRemoveFromCharactersInGame(CharacterAgent* character);
    const std::vector<CharacterAgent*>& Local_GetAllCharacterAgents() const {
        return _local_characterAgentsInGame;
    }

    void Network_DespawnAllCharacters();
    void Network_DespawnAllEnemies();
    void Network_KillAllEnemies();
    void Network_DealALotOfDamageToAllCharacters();
    void Network_HealALotOfHealthToAllCharacters();

private:
    std::vector<CharacterAgent*> Enemies() const;

    const FactionSO* _playerFactionSO = nullptr;
    std::vector<CharacterAgent*> _local_characterAgentsInGame;
};

}  // namespace Quillmoor::Agents
