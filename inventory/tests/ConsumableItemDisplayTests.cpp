// The held item's use animation: its speed fits the item's use duration, it
// sorts in front of the cat only while the cat faces the viewer, and the
// editor check reports a missing sorting group.

#include <gtest/gtest.h>

#include "core/util/DirectionHelper.h"
#include "inventory/ConsumableItemDisplay.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/SortingGroup.h"

using namespace Quillmoor;
using namespace loom::animation;

namespace {
// The manual clock moves by the steps the test passes to RunFrames, so the animation advances by
// exact amounts and not by wall time.
loom::EngineOptions ManualTime() {
    loom::EngineOptions o;
    o.clock = std::make_unique<loom::ManualClock>();
    return o;
}
}  // namespace

TEST(ConsumableItemDisplay, PlaysTheUseClipOverTheUseDurationAndSortsByFacing) {
    loom::Engine engine{ManualTime()};
    auto* held = loom::GameObject::Create("Fruit");
    auto* animator = held->AddComponent<Animator>();
    auto controller = std::make_shared<AnimatorController>("Fruit");
    controller->AddParameter("usingSpeed", AnimatorParameterType::Float, 1.0f)
        .AddParameter("useItem", AnimatorParameterType::Trigger);
    int idle = controller->AddClip({"Idle", 1.0f, true, {}});
    int use = controller->AddClip({"UseItem", 1.5f, false, {}});
    controller->AddState("Idle", idle).transitions.push_back({"Use", {{ConditionMode::If, "useItem"}}});
    controller->AddState("Use", use);
    animator->SetRuntimeAnimatorController(controller);
    auto* display = held->AddComponent<Inventory::ConsumableItemDisplay>();
    // No prefab fills these references here, so the test sets the animator and the sorting group
    // by hand before the first call that uses them.
    display->_animator = animator;
    display->_sortingGroup = held->AddComponent<loom::render::SortingGroup>();

    int fronts = 0;
    for (loom::Vector2 look :
         {loom::Vector2{0, -1}, loom::Vector2{0, 1}, loom::Vector2{1, -1}, loom::Vector2{-1, 1}}) {
        display->InitAnimationSpeedAndSorting(2.0f, look);
        EXPECT_EQ(display->_sortingGroup->sortingOrder, DirectionHelper::IsFrontFacing(look) ? 1 : 0)
            << look.x << "," << look.y;
        // The sorting order is 1 in front and 0 behind, so the sum counts the front-facing looks.
        // The two bounds after the loop fail if every look gives the same answer, which the
        // comparison with IsFrontFacing alone would let through.
        fronts += display->_sortingGroup->sortingOrder;
    }
    EXPECT_GT(fronts, 0);
    EXPECT_LT(fronts, 4) << "some facings sort behind";
    EXPECT_FLOAT_EQ(display->UsingSpeed(), 0.75f) << "a 1.5 s clip over 2 s";
    display->StartUseItemAnimation();
    // The parameter's default is 1.0, so reading 0.75 proves that the display wrote its own speed,
    // 1.5 / 2.0, into the animator.
    EXPECT_FLOAT_EQ(animator->GetFloat("usingSpeed"), 0.75f);
    engine.RunFrames(2, 0.05);
    EXPECT_EQ(animator->currentStateName(), "Use");

    // Without an animator only the sorting applies.
    auto* plain = loom::GameObject::Create("Seed")->AddComponent<Inventory::ConsumableItemDisplay>();
    // This display has no sorting group either, so both calls must get by with neither part set,
    // and the speed stays at 1.0.
    plain->InitAnimationSpeedAndSorting(2.0f, {0, -1});
    plain->StartUseItemAnimation();
    EXPECT_FLOAT_EQ(plain->UsingSpeed(), 1.0f);

    auto sink = std::make_shared<loom::CaptureLogSink>();
    loom::Log::AddSink(sink);
    plain->OnValidate();
    display->OnValidate();
    loom::Log::RemoveSink(sink);
    // Both displays are checked, but the one error belongs to the plain one; the other has its
    // group.
    EXPECT_EQ(sink->Count(loom::LogLevel::Error), 1u);
    EXPECT_TRUE(sink->Contains("_sortingGroup is null!"));
}
