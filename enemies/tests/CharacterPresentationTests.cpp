// Facing set on the host and mirrored on both peers; the fade-out's timing.

#include "EnemyTestKit.h"

namespace Quillmoor::Enemies::testing {
namespace {

struct PresentationPeers : EnemyPeers {
    void SetUp() override {
        EnemyPeers::SetUp();
        ASSERT_NE(SpawnEnemy(std::make_shared<Agents::AgentSpawnData>(), kShown), nullptr);
        devices->RunFrames(5);
    }
    float ScaleX(size_t peer, const char* child = nullptr) {
        auto in = devices->Enter(peer);
        loom::Transform* t = On<CharacterAgent>(peer)->transform();
        if (child) t = t->gameObject()->Find(child)->transform();
        return t->localScale().x;
    }
};

TEST_F(PresentationPeers, FacingFollowsTheTargetAndKeepsExcludedChildrenReadable) {
    struct Case {
        float targetX;
        float rootX;
    };
    // The character stands at x 0; level counts as right.
    for (const Case c : {Case{-2.0f, -1.0f}, Case{-3.0f, -1.0f}, Case{0.0f, 1.0f}, Case{5.0f, 1.0f}}) {
        At(0, [&] { On<CharacterFlip>(0)->Server_LookAtPosition({c.targetX, 1.0f, 0.0f}); });
        devices->RunFrames(5);
        for (size_t peer : {0u, 1u}) {
            EXPECT_EQ(ScaleX(peer), c.rootX) << c.targetX << " on " << peer;
            EXPECT_EQ(ScaleX(peer, "Bar"), c.rootX) << "mirrored back: reads unmirrored in the world";
        }
    }
}

TEST_F(PresentationPeers, AFadeClearsTheSpritesOverItsDurationAndCallsBackAfterTwice) {
    int ended = 0;
    loom::render::SpriteRenderer* sprite = nullptr;
    At(1, [&] {
        sprite = On<CharacterAgent>(1)->gameObject()->Find("Sprite")->GetComponent<loom::render::SpriteRenderer>();
        On<CharacterFadeOutEffect>(1)->StartFadeOut(1.0f, [&] { ++ended; });
    });
    devices->RunFrames(63);
    EXPECT_NEAR(sprite->color().a, 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(sprite->color().r, 1.0f);
    EXPECT_EQ(ended, 0);
    devices->RunFrames(63);
    EXPECT_EQ(ended, 1);
    At(1, [&] { On<CharacterFadeOutEffect>(1)->OnSpawned(false); });
    EXPECT_FLOAT_EQ(sprite->color().a, 1.0f) << "a new life starts opaque";
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
