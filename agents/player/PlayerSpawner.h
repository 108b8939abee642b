#pragma once
// Spawns what a scene's players bring on the state authority: each player's
// agent (input authority = that player, registered as the player's object),
// the companion creature beside a player and the AI companion cat. It sits
// on the runner's object; when to spawn is decided by the scene's managers
// through the player manager.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Routine.h"

#include "core/wiring/RequiredLink.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/net/PlayerRef.h"

namespace loom::net {
class NetworkObject;
class NetworkRunner;
}  // namespace loom::net

namespace Quillmoor {
class CatCharacterSO;
}
namespace Quillmoor::Home {
class IsoCatDisplay;
}

namespace Quillmoor::Agents {

class CharacterAgent;

class PlayerSpawner final : public loom::Component {
public:
    LOOM_COMPONENT(PlayerSpawner)

    // The templates (scene data).
    std::string _playerPrefab = "PlayerAgent";
    std::string DedicatedServerPlayer = "DedicatedServerPlayer";
    std::string _sableBeanPrefab = "SableBean";
    std::string _catAIPrefab = "CatAI";
    // The screen cat model of the result screen.
    std::string fairyGUIMirel = "FairyGUIMirel";

    // The screen-cat sequence of the cat display's layer (installed there):
    // a model of the template drawn as the character, with the weapon when
    // one is given, handed to the callback once drawn.
    using ScreenCatSpawned = std::function<void(loom::GameObject*, Home::IsoCatDisplay*)>;
    static inline std::function<loom::Routine(std::string, const CatCharacterSO*, std::optional<int32_t>,
                                              ScreenCatSpawned)>
        spawnScreenCat;

    // The current map's name for the agent's object name in a mission; the
    // maps layer installs it.
    static inline Wiring::RequiredLink<std::string()> currentMapName{
        "PlayerSpawner::currentMapName", Wiring::Road::Device | Wiring::Road::Server | Wiring::Road::Mission};

    // The spawner of the runner that `runner` is; null without one.
    static PlayerSpawner* Of(loom::net::NetworkRunner& runner);

    loom::net::NetworkObject* SpawnPlayer(loom::net::NetworkRunner& runner, loom::net::PlayerRef player);
    loom::net::NetworkObject* SpawnSableBean(loom::net::NetworkRunner& runner, loom::net::PlayerRef player,
                                             loom::Vector3 spawnPosition);
    // Through the networked global character spawner; null when there is none.
    CharacterAgent* SpawnAndPlaceCatAI(loom::Vector3 spawnPosition);

protected:
    // The companion and screen-cat requests of the hub.
    void Awake() override;
    void OnDestroy() override;

private:
    TokenList _tokenList;
};

}  // namespace Quillmoor::Agents
