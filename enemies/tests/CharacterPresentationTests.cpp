// Facing set on the host and mirrored on both peers; the fade-out's timing.

#include "EnemyTestKit.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Checks how an enemy looks on both peers: the facing that the host sets and the client copies,
// and the fade of its sprites. SetUp spawns the kShown enemy and lets it settle for five frames.
// ScaleX reads the local scale on the x axis, of the root or of a named child, while inside the
// peer asked for.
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
            // World scale is the product of both: with the root at -1 the bar's own -1 gives 1, so
            // it is not drawn mirrored.
            EXPECT_EQ(ScaleX(peer, "Bar"), c.rootX) << "mirrored back: reads unmirrored in the world";
        }
    }
}

TEST_F(PresentationPeers, AFadeClearsTheSpritesOverItsDurationAndCallsBackAfterTwice) {
    int ended = 0;
    loom::render::SpriteRenderer* sprite = nullptr;
    At(1, [&] {
        sprite =
            On<CharacterAgent>(1)->gameObject()->Find("Sprite")->GetComponent<loom::render::SpriteRenderer>();
        On<CharacterFadeOutEffect>(1)->StartFadeOut(1.0f, [&] { ++ended; });
    });
    // One second is 60 frames; three more make sure that the fade has reached its end.
    devices->RunFrames(63);
    EXPECT_NEAR(sprite->color().a, 0.0f, 1e-4);
    // The fade touches alpha alone, so the colour itself must be unchanged.
    EXPECT_FLOAT_EQ(sprite->color().r, 1.0f);
    EXPECT_EQ(ended, 0);
    // Now 126 frames in, past the 120 that make twice the duration, so the callback has run, and
    // only once.
    devices->RunFrames(63);
    EXPECT_EQ(ended, 1);
    At(1, [&] { On<CharacterFadeOutEffect>(1)->OnSpawned(false); });
    EXPECT_FLOAT_EQ(sprite->color().a, 1.0f) << "a new life starts opaque";
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing

namespace Quillmoor::Enemies::testing {
namespace {

inline constexpr const char* kSpriteDisplay = "EnemiesTest.SpriteDisplay";
inline constexpr const char* kSkeletonDisplay = "EnemiesTest.SkeletonDisplay";

// The older display on a character at x 0 with one sprite and a shadow at
// local x 0.25.
struct DisplayPeers : EnemyPeers {
    // Registers a sprite template and a skeleton template that differ in one flag, then lets the
    // base fixture set up its peers.
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        for (const char* name : {kSpriteDisplay, kSkeletonDisplay}) {
            // The registry is a singleton and SetUp runs for each test, so names registered by an
            // earlier test in the same process are left as they are.
            if (registry.Has(name)) continue;
            // Compares pointers, not text. That works because the loop takes its names from these
            // same two constants; a name from elsewhere would need a string comparison.
            const bool skeleton = name == kSkeletonDisplay;
            // The flag is captured by value, because the builder is kept in the registry after
            // this loop pass has ended.
            registry.Register(name, [skeleton](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<CharacterHealth>();
                loom::GameObject::Create("Sprite", &root)->AddComponent<loom::render::SpriteRenderer>();
                auto* shadow = loom::GameObject::Create("Shadow", &root)->transform();
                shadow->SetLocalPosition({0.25f, 0.0f, 0.0f});
                auto* display = root.AddComponent<CharacterDisplay>();
                display->shadowTransform = shadow;
                display->isSkeletonAnimation = skeleton;
                // Far to the right of a character at x 0, so the starting facing is right; the
                // skeleton test sees this as a flip at spawn.
                display->lookAtPosition = {100.0f, 100.0f, 0.0f};
                root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                    Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
                root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
            });
        }
        EnemyPeers::SetUp();
    }
    void Look(float x) {
        // The look is given on the host alone; the five frames let the client take over the facing
        // before a test compares both peers.
        At(0, [&] { On<CharacterDisplay>(0)->LookAtPosition({x, 1.0f, 0.0f}); });
        devices->RunFrames(5);
    }
    loom::GameObject* Root(size_t peer) { return On<CharacterAgent>(peer)->gameObject(); }
};

TEST_F(DisplayPeers, ASpriteCharacterFacesRightOnlyForATargetStrictlyRightAndMirrorsItsShadowOnce) {
    ASSERT_NE(SpawnEnemy(nullptr, kSpriteDisplay), nullptr);
    devices->RunFrames(5);
    struct Case {
        float targetX;
        bool flipped;
        float shadowX;
    };
    // Level with the character counts as left; the same point twice changes nothing.
    for (const Case c : {Case{2.0f, true, -0.25f}, Case{2.0f, true, -0.25f}, Case{0.0f, false, 0.25f},
                         Case{-3.0f, false, 0.25f}}) {
        Look(c.targetX);
        for (size_t peer : {0u, 1u}) {
            At(peer, [&] {
                EXPECT_EQ(On<CharacterDisplay>(peer)->SpriteFlipX(), c.flipped)
                    << c.targetX << " on " << peer;
                EXPECT_EQ(Root(peer)->Find("Sprite")->GetComponent<loom::render::SpriteRenderer>()->flipX(),
                          c.flipped);
                EXPECT_EQ(Root(peer)->Find("Shadow")->transform()->localPosition().x, c.shadowX);
            });
        }
    }
    At(0, [&] {
        On<CharacterHealth>(0)->Network_SetCurrentHP(0);
        // The last look was to the left, so a living character would flip for this target at 5.
        On<CharacterDisplay>(0)->LookAtPosition({5.0f, 1.0f, 0.0f});
        EXPECT_FALSE(On<CharacterDisplay>(0)->SpriteFlipX()) << "a dead character keeps its facing";
    });
}

TEST_F(DisplayPeers, ASkeletonCharacterMirrorsItsTransformAndTheFlashComesBack) {
    ASSERT_NE(SpawnEnemy(nullptr, kSkeletonDisplay), nullptr);
    devices->RunFrames(5);
    for (size_t peer : {0u, 1u}) {
        // For this display, facing right is a scale of -1 and facing left is 1, the opposite sign
        // to CharacterFlip in the facing test above.
        At(peer,
           [&] { EXPECT_EQ(Root(peer)->transform()->localScale().x, -1.0f) << "flipped once at spawn"; });
    }
    Look(-2.0f);
    for (size_t peer : {0u, 1u}) {
        At(peer, [&] {
            EXPECT_FALSE(On<CharacterDisplay>(peer)->FaceRight());
            EXPECT_EQ(Root(peer)->transform()->localScale().x, 1.0f) << peer;
        });
    }
    auto flash = std::make_shared<loom::render::Material>("Flash");
    auto original = std::make_shared<loom::render::Material>("Original");
    At(1, [&] {
        auto* display = On<CharacterDisplay>(1);
        // Both materials are assigned before the flash. The renderer itself is not given the
        // original here, so finding it there afterwards shows that the display put it back from
        // its own field.
        display->flashMaterial = flash;
        display->originalMaterial = original;
        display->Flash();
        // Checked without running a frame: the flash material is in place as soon as Flash
        // returns.
        EXPECT_EQ(Root(1)->Find("Sprite")->GetComponent<loom::render::SpriteRenderer>()->sharedMaterial(),
                  flash);
    });
    devices->RunFrames(12);  // 0.2 s
    At(1, [&] {
        EXPECT_EQ(Root(1)->Find("Sprite")->GetComponent<loom::render::SpriteRenderer>()->sharedMaterial(),
                  original);
    });
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
