#pragma once
// One peer reading the shipped content folder: a test starts it, loads its
// assets from `content` and pumps frames in the peer's engine until they are
// done. The scope and the content system go before the devices do.

#include <memory>
#include <optional>

#include "EnemyTestKit.h"
#include "agents/AgentSpawnData.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "combat/tests/ShippedContent.h"
#include "platform/content/ContentSystem.h"

namespace Quillmoor::Enemies::testing {

struct ShippedContentFixture : DevicesFixture {
    // Starts a single peer (with the global object unless asked otherwise),
    // enters its engine and opens the content folder under `cacheName`.
    void StartWithShippedContent(const char* cacheName, bool spawnGlobal = true) {
        StartPeers({loom::net::GameMode::Single});
        if (spawnGlobal) Spawn(0, kGlobal);
        in.emplace(devices->engine(0));
        ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(devices->engine(0), content, cacheName));
    }

    // Runs up to 600 frames, stopping once `done` says so.
    template <class Done>
    void Pump(Done done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            in.reset();
            devices->RunFrame();
            in.emplace(devices->engine(0));
        }
    }

    // Whether every load of `loads` has finished.
    template <class Loads>
    static bool AllDone(const Loads& loads) {
        for (const auto& load : loads)
            if (!load.IsDone()) return false;
        return true;
    }

    // A character of `templateName` at (0, 0, 2) through the global spawner; null when it does not spawn.
    static Agents::CharacterAgent* SpawnAtOrigin(const char* templateName) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({0.0f, 0.0f, 2.0f});
        return Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(templateName, request);
    }

    std::optional<loom::Engine::Scope> in;
    loom::content::ContentSystem content;
};

}  // namespace Quillmoor::Enemies::testing
