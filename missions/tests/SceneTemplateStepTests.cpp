// A map's own scene object: only the state authority spawns it, every peer
// then sees the one networked copy, and a name that is no registered
// template spawns nothing and says so in one error line.

#include <string>

#include "agents/tests/AgentTestKit.h"
#include "missions/SetupSteps.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"

namespace Quillmoor::Missions::testing {
namespace {

// Calls SpawnSceneTemplateStep::Server_Spawn on a host and a client and counts what each scene
// then holds. SetUp registers a template that carries just a NetworkObject and then starts the two
// peers. SpawnOn makes the call from inside one peer, and Copies counts the objects made from that
// template there, after enough frames for a spawn to travel.
constexpr const char* kSceneObject = "MissionsTest.MapSceneObject";

struct SceneTemplateStep : Agents::testing::DevicesFixture {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is one shared instance that outlives a test, so a second SetUp finds the
        // name already there.
        if (!registry.Has(kSceneObject))
            registry.Register(kSceneObject,
                              [](loom::GameObject& root) { root.AddComponent<loom::net::NetworkObject>(); });
        // The list order gives the peer numbers: 0 is the host, 1 the client.
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
    }
    bool SpawnOn(size_t peer, const std::string& name) {
        auto in = devices->Enter(peer);
        return SpawnSceneTemplateStep::Server_Spawn(peers[peer].runner.Get(), name);
    }
    int Copies(size_t peer) {
        auto in = devices->Enter(peer);
        int n = 0;
        for (auto* object : peers[peer].scene->FindObjectsOfType<loom::net::NetworkObject>())
            if (object->templateName() == kSceneObject) ++n;
        return n;
    }
};

TEST_F(SceneTemplateStep, OnlyTheStateAuthoritySpawnsItAndEveryPeerSeesTheOneCopy) {
    EXPECT_FALSE(SpawnOn(1, kSceneObject)) << "a client spawns nothing";
    // Ten frames give a wrongly made object time to reach the host before its count is checked.
    devices->RunFrames(10);
    EXPECT_EQ(Copies(0), 0);
    EXPECT_TRUE(SpawnOn(0, kSceneObject));
    devices->RunFrames(10);
    EXPECT_EQ(Copies(0), 1);
    EXPECT_EQ(Copies(1), 1);
}

TEST_F(SceneTemplateStep, ANameThatIsNoRegisteredTemplateSpawnsNothingWithOneErrorLine) {
    for (const std::string name : {"Templates/Campaigns/Nowhere.json", ""}) {
        SCOPED_TRACE(name);
        auto in = devices->Enter(0);
        // A fresh capture for each name keeps the count at one; a shared one would reach two.
        loom::ScopedLogCapture log;
        EXPECT_FALSE(SpawnSceneTemplateStep::Server_Spawn(peers[0].runner.Get(), name));
        EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u);
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "is not a registered template"));
    }
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
