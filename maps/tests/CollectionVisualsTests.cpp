// What a rendering peer shows of a collection (dissolve, bar, the flying
// particle) and the hidden trap's progress and proximity triggers.

#include <gtest/gtest.h>

#include "agents/CharacterEvents.h"
#include "core/hub/MessageHubSingleton.h"
#include "maps/resources/CollectionUtility.h"
#include "maps/resources/CollectionVisuals.h"
#include "maps/resources/ResourceActions.h"
#include "maps/tests/MapFixture.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/widgets/Canvas.h"
#include "platform/render/widgets/Slider.h"

namespace Quillmoor::Maps {
namespace {

struct Visuals : Testing::MapFixture {
    // Stderr logging is process-wide, so it is switched off here and back on in the destructor;
    // otherwise the tests that run after this one would stay silent. Trap inherits both halves.
    Visuals() { loom::Log::SetStderrEnabled(false); }
    ~Visuals() override { loom::Log::SetStderrEnabled(true); }
};

// The amount runs linearly from start to end: progress 0.5 gives 0.2 + 0.5 × (0.8 − 0.2) = 0.5.
// Progress past 1 is held at the end value, so 1.5 still shows 0.8.
TEST_F(Visuals, DissolveFollowsTheProgressBetweenItsStartAndEnd) {
    auto* sprite = loom::GameObject::Create("Sprite", scene);
    auto* renderer = sprite->AddComponent<loom::render::SpriteRenderer>();
    auto* control = sprite->AddComponent<DissolveControl>();
    std::vector<DissolveControlData> list{DissolveControlData(control, 0.2f, 0.8f)};
    for (auto [progress, shown] :
         std::vector<std::pair<float, float>>{{0, 0.2f}, {0.5f, 0.5f}, {1, 0.8f}, {1.5f, 0.8f}}) {
        CollectionUtility::SetDissolveAmount(&list, progress);
        EXPECT_FLOAT_EQ(control->DissolveAmount(), shown) << "progress " << progress;
        loom::render::MaterialPropertyBlock block;
        // Reading the block back from the renderer proves that the amount reaches what is drawn,
        // not just the control's own field.
        renderer->GetPropertyBlock(block);
        EXPECT_FLOAT_EQ(block.GetFloat(DissolveControl::DissolveAmountProperty), shown);
    }
    CollectionUtility::SetDissolveAmount(nullptr, 1);  // nothing to do, nothing fails
}

// The limit itself is excluded: 0.05 hides the slider and 0.06 shows it. The slider's value is
// written in both cases, so a hidden bar still holds the current progress.
TEST_F(Visuals, TheBarShowsAboveFivePercentOnly) {
    auto* barObject = loom::GameObject::Create("Bar", scene);
    // The slider sits on a child object because hiding switches that object off; the bar's own
    // object is not the one being checked.
    auto* sliderObject = loom::GameObject::Create("Slider", barObject);
    auto* bar = barObject->AddComponent<SimpleProgressBar>();
    bar->slider = sliderObject->AddComponent<loom::render::Slider>();
    for (auto [value, shown] :
         std::vector<std::pair<float, bool>>{{0.05f, false}, {0.06f, true}, {0, false}}) {
        bar->SetProgress(value, 1);
        EXPECT_EQ(sliderObject->activeSelf(), shown) << value;
        EXPECT_FLOAT_EQ(bar->slider->value(), value);
    }
}

TEST_F(Visuals, AShownBarDrawsWithTheMainCameraOfTheMomentItIsShown) {
    auto* barObject = loom::GameObject::Create("Bar", scene);
    auto* bar = barObject->AddComponent<SimpleProgressBar>();
    bar->slider = barObject->AddComponent<loom::render::Slider>();
    bar->canvas = barObject->AddComponent<loom::render::Canvas>();
    bar->SetProgress(0.5f, 1);
    EXPECT_FALSE(bar->canvas->worldCamera) << "no main camera yet";
    auto* cameraObject = loom::GameObject::Create("Camera", scene);
    cameraObject->SetTag("MainCamera");
    auto* first = cameraObject->AddComponent<loom::render::Camera>();
    // The slider was already showing at 0.5, yet this call still finds the camera: a bar without a
    // camera keeps looking on later calls and does not wait to be hidden first.
    bar->SetProgress(0.6f, 1);
    EXPECT_EQ(bar->canvas->worldCamera.Get(), first);
    loom::Object::Destroy(cameraObject);
    // A frame has to pass so that the destroyed camera is really gone before the second one takes
    // over the tag.
    engine.RunFrame();
    auto* secondObject = loom::GameObject::Create("Camera2", scene);
    secondObject->SetTag("MainCamera");
    auto* second = secondObject->AddComponent<loom::render::Camera>();
    // Dropping to 0 hides the bar, so the next call shows it afresh and has to bind the camera
    // that is main at that moment.
    bar->SetProgress(0, 1);
    bar->SetProgress(0.7f, 1);
    EXPECT_EQ(bar->canvas->worldCamera.Get(), second) << "bound again once the first camera went";
}

TEST_F(Visuals, TheParticleFollowsAMovingTargetThenGoes) {
    auto* targetObject = loom::GameObject::Create("Player", scene);
    targetObject->transform()->SetPosition({10, 0, 0});
    auto* particle = loom::GameObject::Create("Particle", scene)->AddComponent<FlyToTarget>();
    particle->timeNeeded = 1;
    particle->SetTarget(targetObject->transform());
    // The handle turns false once the object is destroyed, which the raw pointer could never tell;
    // it has to be taken while the particle is still alive.
    loom::Handle<loom::GameObject> handle(particle->gameObject());
    engine.RunFrames(30, 1.0 / 60.0);
    particle->Step();
    // 30 frames of 1/60 s are half of the one second needed, so the particle is 5 of 10 units
    // along. One frame is worth about 0.17 units, so the tolerance of 0.1 does not hide an error
    // of a whole frame.
    EXPECT_NEAR(particle->transform()->position().x, 5.0f, 0.1f);
    targetObject->transform()->SetPosition({0, 10, 0});
    // 30 + 40 frames exceed the 60 that one second takes, so the next step ends the flight, and it
    // must end at the place the target moved to.
    engine.RunFrames(40, 1.0 / 60.0);
    particle->Step();
    EXPECT_NEAR(particle->transform()->position().y, 10.0f, 1e-4f) << "at the target's current place";
    engine.RunFrame();
    EXPECT_FALSE(handle) << "gone after its time";
}

// Listens on the hub in place of the real spawner and records what the trap asks for. The hub has
// to exist and be subscribed to before a trap fires, hence the constructor. The subscription
// captures this, so the fixture must not be copied or moved.
struct Trap : Visuals {
    Trap() {
        auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        hub->Subscribe<Agents::ServerAddSpawnEnemyToQueueEvent>(
            [this](Agents::ServerAddSpawnEnemyToQueueEvent& e) {
                amounts.push_back(e.SpawnEnemyData->SpawnAmount());
                pursuits.push_back(e.SpawnEnemyData->IsAutoPursuit());
                float minRange = -1, maxRange = -1;
                if (e.SpawnEnemyData->TryGetSpawnRange(minRange, maxRange))
                    ranges.push_back({minRange, maxRange});
            });
    }
    ResourcesHiddenAction* Make(int32_t nearby, int32_t percentage, int32_t max) {
        auto* object = loom::GameObject::Create("Trap", scene);
        // The component is added while its object is inactive so that the fields below are set
        // before activation; the trigger collider takes its radius from NearbyDistance at that
        // point.
        object->SetActive(false);
        auto* trap = object->AddComponent<ResourcesHiddenAction>();
        trap->NearbyDistance = nearby;
        trap->CollectTriggerPercentage = percentage;
        trap->MaxTriggerAmount = max;
        trap->spawnRadiusMin = 2;
        trap->spawnRadiusMax = 4;
        trap->SpawnEnemyList = {{{}, 3, true}, {{}, 1, false}};
        object->SetActive(true);
        return trap;
    }
    std::vector<int32_t> amounts;
    std::vector<bool> pursuits;
    // Filled only when the event carries a range, so this list can be shorter than the other two.
    std::vector<std::pair<float, float>> ranges;
};

// The threshold is inclusive: 50 percent fires at 0.5. Then 0.7 is still above it and does
// nothing, 0.0 re-arms, 0.6 fires a second time, 0.1 re-arms, and 0.9 is refused because the
// maximum of 2 is used up. The spawned column is a running total, not a count per step.
TEST_F(Trap, FiresPastItsPercentageReArmsBelowItAndStopsAtItsMaximum) {
    ResourcesHiddenAction* trap = Make(3, 50, 2);
    auto* trigger = trap->gameObject()->GetComponent<loom::physics::CircleCollider2D>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_FLOAT_EQ(trigger->radius(), 3.0f);
    EXPECT_TRUE(trigger->isTrigger());
    loom::ScopedLogCapture log;
    const struct {
        float progress;
        int32_t spawned;
    } steps[] = {{0.49f, 0}, {0.5f, 1}, {0.7f, 1}, {0.0f, 1}, {0.6f, 2}, {0.1f, 2}, {0.9f, 2}};
    for (const auto& s : steps) {
        trap->TryTriggerAction(s.progress);
        // The count is read a few frames after the trigger, which leaves time for spawn work that
        // does not finish inside the call.
        engine.RunFrames(3, 1.0 / 60.0);
        EXPECT_EQ(trap->TriggeredAmount(), s.spawned) << "progress " << s.progress;
    }
    EXPECT_EQ(amounts, (std::vector<int32_t>{3, 1, 3, 1})) << "each entry of the list, in order, per spawn";
    EXPECT_EQ(pursuits, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(ranges, (std::vector<std::pair<float, float>>(4, {2.0f, 4.0f})))
        << "the band around the spawn centre";
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning,
                              "Triggering1 Spawn Enemy Action Already Triggered. Therefore, Ignore."));
}

// A distance of −1 adds no collider and a percentage of −1 keeps even full progress from firing,
// although the maximum of 5 would still allow it.
TEST_F(Trap, WithoutDistanceOrPercentageNothingTriggers) {
    ResourcesHiddenAction* trap = Make(-1, -1, 5);
    EXPECT_EQ(trap->gameObject()->GetComponent<loom::physics::CircleCollider2D>(), nullptr);
    trap->TryTriggerAction(1.0f);
    engine.RunFrames(3, 1.0 / 60.0);
    EXPECT_TRUE(amounts.empty());
    // A player nearby without a session holding state authority does nothing.
    auto* player = loom::GameObject::Create("Feet", scene);
    // The player layer is set on purpose: a collider on another layer might be turned away for
    // that reason alone, and the session condition would go untested.
    player->SetLayer(ResourcesHiddenAction::PlayerLayer);
    auto* collider = player->AddComponent<loom::physics::CircleCollider2D>();
    // Called by hand, since this trap has no collider that could report the contact.
    trap->OnTriggerEnter2D(collider);
    engine.RunFrames(3, 1.0 / 60.0);
    EXPECT_TRUE(amounts.empty());
}

}  // namespace
}  // namespace Quillmoor::Maps
