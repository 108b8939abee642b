// The hit query against its reference: the plain walk over every recorded
// hitbox. A crowd of moving objects with boxes and circles on several
// layers, switched on and off, reshaped, moved between queries, despawned
// and respawned (so that recorded lists change order), is asked the same
// random queries by both searches, as the present, as a remote player sees
// it and at both accuracies; the answers must agree hit for hit and bit for
// bit.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/tests/NetTestKit.h"

using namespace loom;
using namespace loom::net;
using namespace loom::net::testing;

namespace {

// Walks its own loop and turns, so every recorded tick differs.
class Wanderer : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Wanderer)
    float phase = 0;

protected:
    void FixedUpdateNetwork() override {
        const float t = static_cast<float>(runner()->tick()) * 0.05f + phase;
        transform()->SetPosition({9.0f * std::sin(t * 0.7f + phase), 9.0f * std::cos(t * 0.4f), 0});
        transform()->SetRotation(Quaternion::Euler(0, 0, t * 40.0f));
    }
};

struct InputOn : RunnerCallbacks {
    void OnInput(NetworkRunner&, NetworkInput& input) override { input.Set(int32_t{0}); }
};

struct HitRecord {
    Hitbox* hitbox;
    HitboxRoot* root;
    GameObject* object;
    uint32_t x, y;
    bool operator==(const HitRecord&) const = default;
};

std::vector<HitRecord> Records(const std::vector<LagCompensatedHit>& hits) {
    std::vector<HitRecord> out;
    for (const auto& h : hits) {
        HitRecord r{h.hitbox, h.root, h.gameObject, 0, 0};
        std::memcpy(&r.x, &h.point.x, 4);
        std::memcpy(&r.y, &h.point.y, 4);
        out.push_back(r);
    }
    return out;
}

struct LagCompensationSearch : NetFixture {
    LagCompensationSearch() {
        net.SetSeed(11);
        Template("Crowd", [](GameObject& root) {
            root.AddComponent<NetworkObject>();
            root.AddComponent<NetworkTransform>();
            root.AddComponent<Wanderer>();
            root.AddComponent<HitboxRoot>();
            root.AddComponent<Hitbox>();
            for (int i = 0; i < 2; ++i) {
                GameObject* part = GameObject::Create("Part", root.scene());
                part->transform()->SetParent(root.transform());
                part->AddComponent<Hitbox>();
            }
        });
    }
    ~LagCompensationSearch() override {
        for (auto& p : peers) {
            if (p->runner) p->runner->RemoveCallbacks(&input);
        }
    }

    // Random shapes, offsets and layers for every hitbox of a spawned object.
    void Shape(NetworkObject* o) {
        o->GetComponent<Wanderer>()->phase = Uniform(0, 6.28f);
        for (Hitbox* h : o->GetComponent<HitboxRoot>()->hitboxes()) Reshape(*h);
    }
    void Reshape(Hitbox& h) {
        h.type = rng() % 3 == 0 ? HitboxType::Sphere : HitboxType::Box;
        h.boxExtents = {Uniform(0.05f, 1.5f), Uniform(0.05f, 1.5f), 0};
        h.sphereRadius = Uniform(0.05f, 1.2f);
        h.offset = {Uniform(-1, 1), Uniform(-1, 1), 0};
        h.gameObject()->SetLayer(static_cast<int>(rng() % 4));
    }
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // One random change of the kind the game makes between two queries.
    void Disturb(std::vector<NetworkObject*>& crowd, Peer& server) {
        NetworkObject* o = crowd[rng() % crowd.size()];
        const auto& boxes = o->GetComponent<HitboxRoot>()->hitboxes();
        Hitbox* h = boxes[rng() % boxes.size()];
        switch (rng() % 7) {
            case 0:
                h->SetEnabled(!h->enabled());
                break;
            case 1:
                h->gameObject()->SetActive(!h->gameObject()->activeSelf());
                break;
            case 2:
                o->GetComponent<HitboxRoot>()->SetEnabled(!o->GetComponent<HitboxRoot>()->enabled());
                break;
            case 3:
                h->offset = {Uniform(-1, 1), Uniform(-1, 1), 0};
                break;
            case 4:
                Reshape(*h);
                break;
            case 5:
                o->transform()->SetPosition({Uniform(-9, 9), Uniform(-9, 9), 0});
                break;
            default: {
                // Gone, and a newcomer takes another place in the lists.
                server.runner->Despawn(o);
                std::erase(crowd, o);
                NetworkObject* fresh = server.runner->Spawn("Crowd");
                Shape(fresh);
                crowd.push_back(fresh);
            }
        }
    }

    std::mt19937 rng{20261228};
    InputOn input;
};

TEST_F(LagCompensationSearch, GivesTheReferenceHitsForPresentAndPastViewsThroughChanges) {
    net.SetConditions({0.08, 0.02, 0.0});
    auto& server = MakePeer("Server");
    auto& client = MakePeer("Client");
    ASSERT_TRUE(Start(server, GameMode::Server).ok);
    client.runner->SetProvideInput(true);
    client.runner->AddCallbacks(&input);
    ASSERT_TRUE(Start(client, GameMode::Client).ok);
    std::vector<NetworkObject*> crowd;
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(server.runner->Spawn("Crowd"));
        Shape(crowd.back());
    }
    Frames(30);
    const PlayerRef remote = client.runner->localPlayer();
    ASSERT_TRUE(remote.IsRealPlayer());
    LagCompensation& search = server.runner->lagCompensation();
    std::vector<LagCompensatedHit> fast, reference, both;
    LagCompensation::SearchComparison compared;
    int queries = 0, hits = 0, pastDiffers = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        for (int q = 0; q < 60; ++q) {
            if (q % 6 == 5) Disturb(crowd, server);
            const bool box = rng() % 2 == 0;
            const Vector3 centre(Uniform(-11, 11), Uniform(-11, 11), 0);
            const Vector3 half(Uniform(0, 2.5f), Uniform(0, 2.5f), 0);
            const Quaternion turn = Quaternion::Euler(0, 0, Uniform(-180, 180));
            const float radius = Uniform(0, 2.5f);
            const physics::LayerMask mask = rng() % 3 == 0
                                                ? physics::LayerMask::All()
                                                : physics::LayerMask(static_cast<uint32_t>(rng() % 16));
            const bool subTick = rng() % 2 == 0;
            std::vector<HitRecord> seen[2];
            for (PlayerRef who : {PlayerRef::None(), remote}) {
                for (int pass = 0; pass < 2; ++pass) {
                    search.SetReferenceSearch(pass == 1);
                    auto& out = pass == 0 ? fast : reference;
                    const int n = box ? search.OverlapBox(centre, half, turn, who, out, mask, subTick)
                                      : search.OverlapSphere(centre, radius, who, out, mask, subTick);
                    ASSERT_EQ(n, static_cast<int>(out.size()));
                }
                search.SetReferenceSearch(false);
                ASSERT_EQ(Records(fast), Records(reference))
                    << "frame " << frame << " query " << q << (who == remote ? " past" : " present");
                // Both at once, as a benchmark compares them: the search's hits, found the same.
                search.CompareSearches(&compared);
                const int n = box ? search.OverlapBox(centre, half, turn, who, both, mask, subTick)
                                  : search.OverlapSphere(centre, radius, who, both, mask, subTick);
                search.CompareSearches(nullptr);
                ASSERT_EQ(n, static_cast<int>(both.size()));
                ASSERT_EQ(Records(both), Records(fast));
                seen[who == remote ? 1 : 0] = Records(fast);
                hits += static_cast<int>(fast.size());
                ++queries;
            }
            if (seen[0] != seen[1]) ++pastDiffers;
        }
    }
    // Not a vacuous agreement: many queries hit, and the remote player's
    // view is not the present.
    EXPECT_GT(hits, queries / 2);
    EXPECT_GT(pastDiffers, 100);
    EXPECT_EQ(compared.queries, queries);
    EXPECT_EQ(compared.differing, 0);
    EXPECT_GT(compared.searchSeconds, 0);
    EXPECT_GT(compared.referenceSeconds, 0);
}

}  // namespace
