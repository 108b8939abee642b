#pragma once
// One peer reading the shipped content folder: a test starts it, loads its
// assets from `content` and pumps frames in the peer's engine until they are
// done. The scope and the content system go before the devices do.

#include <optional>

#include "EnemyTestKit.h"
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

    std::optional<loom::Engine::Scope> in;
    loom::content::ContentSystem content;
};

}  // namespace Quillmoor::Enemies::testing
