// Spawning with physics synchronisation: the spawned object's colliders are
// in the physics world at once, on the spawning peer and on the peers the
// spawn reaches, so a query in the same tick finds it.

#include <string>

#include "NetTestKit.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

const Vector2 kPost{2.0f, 0.0f};

// Hands out instances that lie elsewhere, as a pool's reused ones do; the
// runner then moves them where they spawn.
struct FarPool : NetworkObjectProvider {
    GameObject* AcquireInstance(NetworkRunner& runner, const AcquireInfo& info) override {
        AcquireInfo far = info;
        far.position = {100, 100, 0};
        return DefaultObjectProvider().AcquireInstance(runner, far);
    }
    void ReleaseInstance(NetworkRunner& runner, GameObject* instance, bool isSceneObject) override {
        DefaultObjectProvider().ReleaseInstance(runner, instance, isSceneObject);
    }
};

bool PostThere(NetworkRunner* runner) {
    return runner->GetPhysicsScene2D()->OverlapPoint(kPost) != nullptr;
}

// The server's spawner: spawns the post in the tick asked for and looks for
// it right away.
class Spawner : public SimulationBehaviour {
public:
    bool physicsSync = false;
    int32_t spawnAt = 0;
    int seen = -1;  // -1: not yet looked

protected:
    void FixedUpdateNetwork() override {
        if (runner()->tick() != spawnAt) return;
        runner()->Spawn("Post", kPost, Quaternion::identity(), PlayerRef::None(), {}, std::nullopt,
                        physicsSync);
        seen = PostThere(runner());
    }
};

// A client's look, in the first tick that has the post.
class Looker : public SimulationBehaviour {
public:
    int seen = -1;

protected:
    void FixedUpdateNetwork() override {
        if (seen < 0 && !runner()->objects().empty()) seen = PostThere(runner());
    }
};

struct SpawnPhysics : NetFixture {
    SpawnPhysics() {
        Template("Post", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<physics::CircleCollider2D>()->SetRadius(0.5f);
        });
    }
    FarPool pool;
};

TEST_F(SpawnPhysics, ASyncedSpawnIsFoundInTheSameTickOnEveryPeer) {
    for (bool sync : {false, true}) {
        std::string tag = sync ? "Synced" : "Unsynced";
        auto& server = MakePeer("Server" + tag);
        auto& client = MakePeer("Client" + tag);
        for (Peer* p : {&server, &client}) p->runner->gameObject()->AddComponent<RunnerSimulatePhysics2D>();
        auto sa = Args(server, GameMode::Server);
        auto ca = Args(client, GameMode::Client);
        sa.sessionName = ca.sessionName = "Room" + tag;
        sa.objectProvider = ca.objectProvider = &pool;
        ASSERT_TRUE(Start(server, sa).ok);
        ASSERT_TRUE(Start(client, ca).ok);
        auto* spawner = GameObject::Create("Spawner", server.scene)->AddComponent<Spawner>();
        spawner->physicsSync = sync;
        auto* looker = GameObject::Create("Looker", client.scene)->AddComponent<Looker>();
        server.runner->AddSimulationBehaviour(spawner);
        client.runner->AddSimulationBehaviour(looker);
        spawner->spawnAt = server.runner->tick() + 5;
        Frames(30);
        EXPECT_EQ(spawner->seen, sync ? 1 : 0) << tag << " on the server";
        EXPECT_EQ(looker->seen, sync ? 1 : 0) << tag << " on the client";
        // Either way the next step takes it in.
        EXPECT_TRUE(PostThere(server.runner.Get())) << tag;
        EXPECT_TRUE(PostThere(client.runner.Get())) << tag;
    }
}

}  // namespace
