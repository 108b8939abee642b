// The small designer components: sound posts and their repeats, the per-map
// toggles, the rotation swing and the height-layer trigger.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/audio/AudioEngine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "ui/effects/DesignerComponents.h"

namespace Quillmoor::test {
namespace {

using loom::Vector3;
using loom::audio::AudioEngine;

// The engine runs on a manual clock, so time moves by the step a test passes to RunFrames and
// timings are exact. Audio calls are recorded statically, outside the engine, so the constructor
// clears them before a test counts. Logging to stderr is also a global switch, which is why the
// destructor turns it back on.
struct DesignerComponents : ::testing::Test {
    DesignerComponents() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("Map");
        engine.scenes().SetActiveScene(scene);
        AudioEngine::ClearCalls();
    }
    ~DesignerComponents() override { loom::Log::SetStderrEnabled(true); }
    // Without a parent the object becomes a root of the fixture's scene; with one it is created
    // beneath it, as the feet test needs.
    loom::GameObject* Make(const char* name, loom::GameObject* parent = nullptr) {
        return parent ? loom::GameObject::Create(name, parent) : loom::GameObject::Create(name, scene);
    }
    loom::Engine engine;
    loom::Scene* scene = nullptr;
};

TEST_F(DesignerComponents, ASoundPostsAtOnceThenEveryPeriodForItsRepeats) {
    struct Case {
        const char* event;
        int32_t repeat;
        // With a post in the first frame and then one every 2 s, an endless repeat fits five into
        // 10 s; the sixth would fall just past the end. A repeat of 3 is used up long before that.
        int posts;  // over 10 s with a 2 s period
    };
    const Case cases[] = {{"Play_Three", 3, 3}, {"Play_Endless", -1, 5}, {"Play_Never", 0, 0}, {"", 2, 0}};
    for (const Case& c : cases) {
        auto* object = Make("Ambience");
        // The object stays inactive while the fields are set, so the component first runs with its
        // period, repeat and event name in place.
        object->SetActive(false);
        auto* post = object->AddComponent<GenericPostEvent>();
        post->_sfxPlayDuration = 2.0f;
        post->_repeat = c.repeat;
        post->_eventName = c.event;
        AudioEngine::ClearCalls();
        object->SetActive(true);
        engine.RunFrames(1, 0.25);
        if (c.posts > 0) {
            EXPECT_EQ(AudioEngine::PostCount(c.event), 1) << c.event << ": the first frame posts";
        }
        // Together with the first frame this makes 40 frames of 0.25 s, which is 10 s. The total
        // of all posted events is compared, so a post under an empty name would be noticed too.
        engine.RunFrames(39, 0.25);
        EXPECT_EQ(static_cast<int>(AudioEngine::PostedEvents().size()), c.posts) << c.event;
        // The endless post would go on into the next case's count, so the object is destroyed and
        // a frame is run before the loop continues.
        loom::Object::Destroy(object);
        engine.RunFrames(1, 0.25);
    }
}

TEST_F(DesignerComponents, PerMapTogglesShowTheMapsObjectsAndTheFirstEntryElsewhere) {
    auto* helper = Make("Toggles")->AddComponent<ToggleByMapHelper>();
    auto* a = Make("OnlyA");
    auto* b = Make("OnlyB");
    auto* both = Make("Both");  // under A, then under B: the later entry wins
    auto entry = [](int planet, int biome, std::vector<loom::GameObject*> objects) {
        auto e = std::make_shared<ToggleByMapObjects>();
        e->MapID = {planet, biome};
        for (auto* o : objects) e->Objects.emplace_back(o);
        return e;
    };
    // The shared object sits in both entries, so the order of this list decides its state whenever
    // the two entries disagree.
    helper->ToggleList = {entry(1, 1, {a, both}), entry(1, 2, {b, both})};
    struct Case {
        const char* map;
        std::optional<Common::Models::MapId> id;
        bool a, b, both;
    };
    // On map A the first entry switches the shared object on and the second, which does not match,
    // switches it off again. On B the same pass ends with it on. With an unknown map or none, the
    // first entry's objects show, the shared one included, although the second entry lists it as
    // well.
    const Case cases[] = {
        {"A", Common::Models::MapId(1, 1), true, false, false},
        {"B", Common::Models::MapId(1, 2), false, true, true},
        {"other", Common::Models::MapId(2, 1), true, false, true},
        {"none", std::nullopt, true, false, true},
    };
    for (const Case& c : cases) {
        // Apply takes a pointer, and null stands for having no map at all.
        helper->Apply(c.id ? &*c.id : nullptr);
        EXPECT_EQ(a->activeSelf(), c.a) << c.map;
        EXPECT_EQ(b->activeSelf(), c.b) << c.map;
        EXPECT_EQ(both->activeSelf(), c.both) << c.map;
    }
}

// The sign starts at 30 degrees with a swing of 15. Looping, it goes from 30 to 45, then across
// the start to 15, then back to 45; the direction flips after each swing and so is -1 after three.
// Without the loop it stays at 45 and the direction stays 1.
TEST_F(DesignerComponents, ARotationLoopSwingsAboutItsStartAndASingleTurnStops) {
    for (bool loop : {true, false}) {
        auto* object = Make("Sign");
        object->SetActive(false);
        object->transform()->SetEulerAngles({0, 0, 30});
        auto* rotate = object->AddComponent<TweenRotateLoop>();
        rotate->IsLoop = loop;
        rotate->RotateValue = 15.0f;
        rotate->RotateData.Duration = 1.0f;
        rotate->RotateData.EaseType = loom::tween::Ease::Linear;
        object->SetActive(true);
        std::vector<float> ends;
        for (int swing = 0; swing < 3; ++swing) {
            engine.RunFrames(10, 0.1);
            // Ten steps of 0.1 s make one swing of 1 s; rounding removes the small float error
            // left in the angle.
            ends.push_back(std::round(object->transform()->eulerAngles().z));
        }
        EXPECT_EQ(ends, loop ? (std::vector<float>{45, 15, 45}) : (std::vector<float>{45, 45, 45})) << loop;
        EXPECT_EQ(rotate->rotationDirection(), loop ? -1.0f : 1.0f);
        loom::Object::Destroy(object);
        engine.RunFrames(1, 0.1);
    }
}

TEST_F(DesignerComponents, FeetLeavingAHeightAreaMoveTheirPlayerToItsLayer) {
    auto* area = Make("Stairs")->AddComponent<ToggleZPosition>();
    auto* player = Make("Player");
    auto* feet = Make("Feet", player);
    // The tag is what marks a collider as feet. The crate's body below has none, so its exit must
    // be ignored.
    feet->SetTag("PlayerFeet");
    feet->transform()->SetLocalPosition({0, -0.5f, 0});
    player->transform()->SetPosition({3, 2, 0});
    auto* collider = feet->AddComponent<loom::physics::BoxCollider2D>();

    auto* other = Make("Crate");
    auto* otherCollider = Make("Body", other)->AddComponent<loom::physics::BoxCollider2D>();
    area->OnTriggerExit2D(otherCollider);
    EXPECT_EQ(other->transform()->position(), Vector3(0, 0, 0)) << "only the player's feet count";

    area->OnTriggerExit2D(collider);
    // The feet hang 0.5 below the player at (3, 2), so their world position is (3, 1.5). The
    // player takes that x and y, and z becomes 4, the component's own default since the test sets
    // no layer.
    EXPECT_EQ(player->transform()->position(), Vector3(3, 1.5f, 4)) << "the feet's x and y at the layer's z";
    player->transform()->SetPosition({7, 7, 4});
    area->OnTriggerExit2D(collider);
    // The feet are now at y 6.5, so a second move would show as a drop from 7 to 6.5.
    EXPECT_EQ(player->transform()->position(), Vector3(7, 7, 4)) << "already on the layer: nothing moves";
    // A null collider must be tolerated; there is nothing to compare, so reaching the end of the
    // test is the check.
    area->OnTriggerExit2D(nullptr);
}

}  // namespace
}  // namespace Quillmoor::test
