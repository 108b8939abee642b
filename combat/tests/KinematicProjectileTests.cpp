// The simple box kind: its record, its analytic flight, its life time and
// its pooled visual.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "combat/projectiles/KinematicProjectiles.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Templates.h"
#include "platform/render/TrailRenderer.h"

namespace Quillmoor::Core::Projectiles {
namespace {

// Sets only the number of the parameter. The other members keep their defaults.
FireParameter Number(float value) {
    FireParameter p;
    p.Number = value;
    return p;
}

TEST(SimpleKinematicBox, FliesAnalyticallyAndLivesTheShorterOfDistanceAndTime) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* box = loom::GameObject::Create("Box")->AddComponent<SimpleKinematicBoxProjectile>();
    // Speed 10 over at most 20 units gives 2 seconds of flight, which is 120 ticks at 60 ticks a
    // second.
    box->_defaultSpeed = 10.0f;
    box->_maxDistance = 20.0f;
    ProjectileContext context(nullptr, 0, nullptr);  // 60 ticks a second without a runner

    struct Case {
        const char* name;
        FireParameters parameters;
        int32_t lifeTicks;
        // The life comes from the default speed, so a multiplier of 2 flies 20 units a second for
        // the same 120 ticks and ends at 40. At zero speed no distance is ever used up, and the
        // time limit of 300 ticks, 5 seconds, decides instead.
        float xAtEnd;
    } cases[] = {
        {"default speed", {}, 120, 20.0f},
        {"speed multiplier flies further in the same time", {{"speedMultiplier", Number(2.0f)}}, 120, 40.0f},
        {"zero speed stays and lives its whole time", {{"speed", Number(0.0f)}}, 300, 0.0f},
    };
    for (const auto& c : cases) {
        ProjectileNetworkData data = box->Network_GetFireData(nullptr, {0, 0, 0}, {1, 0, 0}, c.parameters);
        // No spawner is involved, so the fire tick is set by hand. MaxLiveTimeTicks is a length
        // and not a tick number: the default case ends at tick 10 + 120 = 130.
        data.FireTick = 10;
        EXPECT_EQ(data.MaxLiveTimeTicks, c.lifeTicks) << c.name;
        context.FloatTick = 10.0f + static_cast<float>(c.lifeTicks);
        EXPECT_NEAR(box->GetRenderPosition(context, data).x, c.xAtEnd, 1e-3f) << c.name;
        context.FloatTick = 5.0f;  // before the fire tick: at the fire point
        EXPECT_FLOAT_EQ(box->GetRenderPosition(context, data).x, 0.0f) << c.name;
    }

    // The step ends the record at its last tick and the position stops there.
    ProjectileNetworkData data = box->Network_GetFireData(nullptr, {1, 2, 0}, {0, 1, 0}, {});
    // Firing at tick 0 makes the finish tick equal to the life in ticks.
    data.FireTick = 0;
    ProjectileLocalNetworkData local;
    const ProjectileActionDataList none;
    // The bound lies ten ticks past the expected end, so a record that never finishes fails the
    // check below and does not loop forever.
    for (int tick = 1; tick <= 130 && !data.IsFinished(); ++tick) {
        context.FloatTick = static_cast<float>(tick);
        box->Network_OnFixedUpdate(context, data, local, none);
    }
    ASSERT_TRUE(data.IsFinished());
    EXPECT_EQ(data.FinishTick, 120);
    // Tick 200 is well past the finish at 120. The position must stay where the flight ended: 2 +
    // 10 units a second * 2 seconds = 22 in y.
    context.FloatTick = 200.0f;
    EXPECT_NEAR(box->GetRenderPosition(context, data).y, 22.0f, 1e-3f);
    // Running out of life is not an impact, so whoever reads the record can tell the two endings
    // apart.
    EXPECT_FALSE(data.HasImpacted());
}

TEST(SimpleKinematicBox, TurnsWithItsFlightOnlyWhenAsked) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* box = loom::GameObject::Create("Box")->AddComponent<SimpleKinematicBoxProjectile>();
    // A velocity of zero has no heading, so the direction has to come from the fire direction
    // here.
    ProjectileNetworkData data = box->Network_GetFireData(nullptr, {}, {0, 1, 0}, {{"speed", Number(0.0f)}});
    EXPECT_FLOAT_EQ(box->GetLocalDirection(data).y, 1.0f) << "no speed: the fire direction";
    data = box->Network_GetFireData(nullptr, {}, {0, 1, 0}, {});
    // The result is the velocity and is not normalised: direction 1 times speed 10. No speed is
    // set in this test, so the value also pins the component's own default.
    EXPECT_FLOAT_EQ(box->GetLocalDirection(data).y, 10.0f) << "the fire velocity";
    // With the flag off the flight direction is ignored and the visual keeps the x axis, although
    // the shot goes along y.
    box->_initializeRotationWithFireDirection = false;
    EXPECT_FLOAT_EQ(box->GetLocalDirection(data).x, 1.0f);
}

TEST(SimpleKinematicBox, APooledVisualComesBackWithoutTheTrailOfItsLastFlight) {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::ScopedLogCapture log;  // a cache without factions, visuals made on demand
    // The cache is reached through this component, so it has to exist before the cache is asked
    // for.
    loom::GameObject::Create("Global")->AddComponent<Global>();
    ObjectCache* cache = Global::ObjectCache();
    ASSERT_NE(cache, nullptr);
    loom::TemplateRegistry::Instance().Register("TrailShot", [](loom::GameObject& root) {
        // 30 units a second is half a unit a tick, enough movement for the trail to take new
        // points.
        root.AddComponent<SimpleKinematicBoxProjectile>()->_defaultSpeed = 30.0f;
        loom::GameObject::Create("Trail", &root)->AddComponent<loom::render::TrailRenderer>();
    });
    ProjectileContext context(nullptr, 0, nullptr);

    // A first flight along x from the origin draws its trail.
    auto* first = cache->Get("TrailShot", true, true)->GetComponent<SimpleKinematicBoxProjectile>();
    ProjectileNetworkData flight = first->Network_GetFireData(nullptr, {0, 0, 0}, {1, 0, 0}, {});
    first->Local_Activate(context, flight);
    // OnRender moves the visual and the frame after it lets the trail see the new position.
    // Without a frame for each tick the trail would not get a point for each step.
    for (int tick = 0; tick < 20; ++tick) {
        context.FloatTick = static_cast<float>(tick);
        first->OnRender(context, flight, nullptr);
        engine.RunFrames(1);
    }
    auto* trail = first->GetComponentInChildren<loom::render::TrailRenderer>(true);
    ASSERT_GT(trail->positionCount(), 10);
    first->Local_Discard(context);
    engine.RunFrames(30);  // its fade, then back to the pool
    // The visual must be back in the pool before it is asked for again, otherwise the cache could
    // not hand out this same instance.
    ASSERT_FALSE(first->gameObject()->activeSelf());
    EXPECT_GT(trail->positionCount(), 10) << "a pooled visual does not draw, so it keeps its points";

    // Taken again for a shot far away: the old flight is gone on activation,
    // and what it draws starts at its new fire point.
    auto* again = cache->Get("TrailShot", true, true)->GetComponent<SimpleKinematicBoxProjectile>();
    ASSERT_EQ(again, first) << "the pool hands out the same instance";
    // The first flight ran along y = 0 and this one runs along y = 50, so the y of a point is
    // enough to tell which flight it belongs to.
    ProjectileNetworkData data = again->Network_GetFireData(nullptr, {0, 50, 0}, {1, 0, 0}, {});
    again->Local_Activate(context, data);
    // Read before any frame has run, so it is the activation itself that has to empty the trail.
    EXPECT_EQ(trail->positionCount(), 0);
    engine.RunFrames(1);
    const auto points = trail->positions();
    // This also holds for an empty trail. It rules out old points and does not ask for new ones.
    EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](loom::Vector3 p) {
        return std::abs(p.y - 50.0f) < 1e-4f;
    })) << "no point of the last flight is left";
    // The registry is a single shared instance that outlives the engine of this test, so the name
    // is taken out again.
    loom::TemplateRegistry::Instance().Remove("TrailShot");
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
