// The homing, lob and area kinds stepped tick by tick from their records,
// and the orbit and hover movers of visuals.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/projectiles/LobAndAreaProjectiles.h"
#include "combat/projectiles/OrbitAndHover.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Core::Projectiles {
namespace {

// Sets only the position of the parameter. The other members keep their defaults.
FireParameter At(loom::Vector3 position) {
    FireParameter p;
    p.Position = position;
    return p;
}

// Steps a kind from its fire tick until it finishes (or `lastTick`).
template <class Kind>
void StepUntilFinished(Kind& kind, ProjectileContext& context, ProjectileNetworkData& data, int lastTick) {
    // The local state is new on each call, so anything that has to last between calls must be in
    // the record.
    ProjectileLocalNetworkData local;
    const ProjectileActionDataList none;
    // The fire tick itself is the first step. The bound ends the loop for a kind that never
    // finishes, and the check of the finish tick then fails.
    for (int tick = data.FireTick; tick <= lastTick && !data.IsFinished(); ++tick) {
        // The context carries the current time, so it has to be moved on before the step reads it.
        context.FloatTick = static_cast<float>(tick);
        kind.Network_OnFixedUpdate(context, data, local, none);
    }
}

TEST(LobProjectile, LandsAfterItsFlightTimeOnItsTargetWithTheArcAtHalfTime) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* lob = loom::GameObject::Create("Lob")->AddComponent<KinematicLobProjectile>();
    ProjectileContext context(nullptr, 0, nullptr);  // 60 ticks a second without a runner

    ProjectileNetworkData data =
        lob->Network_GetFireData(nullptr, {1, 1, 0}, {1, 0, 0}, {{"lobTargetPosition", At({7, 9, 0})}});
    // The flight takes 1.5 seconds, which is 90 ticks: fired at 100, it lands at 190 and is half
    // way at 145.
    data.FireTick = 100;
    EXPECT_NEAR(data.FireSpeed, 10.0f / 1.5f, 1e-4f);  // |(6, 8)| over the flight time
    context.FloatTick = 145.0f;                        // half time
    const loom::Vector3 top = lob->GetRenderPosition(context, data);
    // The point half way between (1, 1) and (7, 9) is (4, 5). The arc adds its height of 1.5 to y
    // and 3 to z at that moment, and leaves x alone.
    EXPECT_NEAR(top.x, 4.0f, 1e-3f);
    EXPECT_NEAR(top.y, 5.0f + 1.5f, 1e-3f) << "raised by its height in y";
    EXPECT_NEAR(top.z, 3.0f, 1e-3f) << "and by twice that in depth";

    StepUntilFinished(*lob, context, data, 400);
    EXPECT_EQ(data.FinishTick, 190);
    ASSERT_TRUE(data.HasImpacted());
    // The impact position is compared with a tolerance of about a hundredth of a unit, wider than
    // the one for the render position.
    EXPECT_NEAR(data.ImpactPosition().x, 7.0f, 0.011f);
    EXPECT_NEAR(data.ImpactPosition().y, 9.0f, 0.011f);

    // A target on the fire point: no direction, no speed, no division by
    // zero; it waits there and still lands on time.
    ProjectileNetworkData still =
        lob->Network_GetFireData(nullptr, {3, 4, 0}, {1, 0, 0}, {{"lobTargetPosition", At({3, 4, 0})}});
    EXPECT_EQ(still.FireSpeed, 0.0f);
    EXPECT_EQ(loom::Vector3(still.FireDirection), loom::Vector3());
    StepUntilFinished(*lob, context, still, 400);
    // The fire tick is left at its default of 0, so the finish tick is simply the flight time of
    // 90 ticks.
    EXPECT_EQ(still.FinishTick, 90);
    EXPECT_NEAR(still.ImpactPosition().x, 3.0f, 0.011f);
    EXPECT_NEAR(still.ImpactPosition().y, 4.0f, 0.011f);

    // A life shorter than the flight ends it in the air, without impact.
    lob->Local_SetFields([] {
        KinematicLobProjectileFields fields;
        // One second is 60 ticks, less than the 90 the flight needs, so the life time ends the
        // shot first.
        fields.MaxTime = 1.0f;
        return fields;
    }());
    ProjectileNetworkData shortLived =
        lob->Network_GetFireData(nullptr, {0, 0, 0}, {1, 0, 0}, {{"lobTargetPosition", At({5, 0, 0})}});
    StepUntilFinished(*lob, context, shortLived, 400);
    EXPECT_EQ(shortLived.FinishTick, 60);
    // It never reached its target, so no landing may be recorded.
    EXPECT_FALSE(shortLived.HasImpacted());
}

TEST(LobProjectile, WithoutATargetFallsBackBesideItsFirePoint) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* lob = loom::GameObject::Create("Lob")->AddComponent<KinematicLobProjectile>();
    ProjectileNetworkData data = lob->Network_GetFireData(nullptr, {1, 0, 0}, {1, 0, 0}, {});
    // The fallback point is the square root of 8 away from the fire point and the x share of the
    // direction is the square root of one half. That is two units along x and two units off that
    // axis.
    EXPECT_NEAR(data.FireDirection.x, std::sqrt(0.5f), 1e-5f);
    // The flight time stays at 1.5 seconds without a target, so the speed again follows from the
    // distance.
    EXPECT_NEAR(data.FireSpeed, std::sqrt(8.0f) / 1.5f, 1e-4f);
}

TEST(LobProjectile, TelegraphShowsForItsTimeAndGoesBackOnce) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* lob = loom::GameObject::Create("Lob")->AddComponent<KinematicLobProjectile>();
    lob->_telegraphPrefab = "Marker";
    lob->_delayBeforeDisplayTelegraph = 0.5f;
    lob->_displayTelegraphDuration = 0.5f;
    // Without an object cache no marker appears, and nothing fails.
    lob->DisplayTelegraph({1, 1, 0});
    // Sixty frames are one second, enough for both the delay and the display time to pass.
    engine.RunFrames(60);
    EXPECT_EQ(lob->Local_TelegraphInstance(), nullptr);
    // Giving back a marker that was never taken must do nothing.
    lob->DiscardTelegraphInstance();
    EXPECT_EQ(lob->Local_TelegraphInstance(), nullptr);
}

// Lob visuals and their landing markers both come from the object pool here,
// as the spawner takes them.
TEST(LobProjectile, TelegraphIsTakenFromThePoolAfterItsDelayAndGivenBackOnceOnTime) {
    struct Case {
        const char* name;
        // Both are in seconds, with 60 frames to a second. A delay of 0.5 shows the marker at
        // frame 30, and a duration of 0.5 takes it away at frame 60. A negative duration means no
        // time of its own.
        float delay, duration;
        int discardFrame;           // the lob's visual is discarded then
        // In the fourth case the marker appears at frame 30 and lasts 2 seconds, so it goes at
        // frame 150 although the lob is discarded at 90. In the last case the discard at frame 15
        // comes before the delay is over and cancels the marker.
        int shownFrom, shownUntil;  // frames; -1: never shown
    } cases[] = {
        {"its own time ends before the lob's", 0.5f, 0.5f, 90, 30, 60},
        {"discarded while shown: its own time still runs", 0.5f, 0.5f, 45, 30, 60},
        {"no duration: until the lob's visual goes", 0.5f, -1.0f, 90, 30, 90},
        {"outlasting the lob: the rest of its time after the discard", 0.5f, 2.0f, 90, 30, 150},
        {"discarded before its delay: never shown", 0.5f, 0.5f, 15, -1, -1},
    };
    for (const auto& c : cases) {
        // Each case gets its own engine and cache. Otherwise a marker pooled by an earlier case
        // would still be there when the last case checks that none was made.
        loom::Engine engine{loom::ManualClockOptions()};
        loom::ScopedLogCapture log;  // a cache without factions, markers made on demand
        loom::GameObject::Create("Global")->AddComponent<Global>();
        ObjectCache* cache = Global::ObjectCache();
        ASSERT_NE(cache, nullptr);
        loom::TemplateRegistry::Instance().Register(
            "TelegraphLob", [](loom::GameObject& root) { root.AddComponent<KinematicLobProjectile>(); });
        loom::TemplateRegistry::Instance().Register("Marker", [](loom::GameObject&) {});
        auto* lob = cache->Get("TelegraphLob", true, true)->GetComponent<KinematicLobProjectile>();
        // The telegraph settings have to be in place before the activation below, since nothing
        // here calls DisplayTelegraph directly: activating the visual starts it.
        lob->_telegraphPrefab = "Marker";
        lob->_delayBeforeDisplayTelegraph = c.delay;
        lob->_displayTelegraphDuration = c.duration;

        ProjectileContext context(nullptr, 0, nullptr);
        ProjectileNetworkData data =
            lob->Network_GetFireData(nullptr, {1, 1, 0}, {1, 0, 0}, {{"lobTargetPosition", At({4, 5, 0})}});
        lob->Local_Activate(context, data);

        auto shownMarker = [&]() -> loom::GameObject* {
            // Objects in use hang below this one parent, so the marker is picked out by its name,
            // and it counts only while active.
            loom::Transform* shown = cache->ActivePooledObjects();
            for (int i = 0; i < shown->childCount(); ++i) {
                loom::GameObject* child = shown->GetChild(i)->gameObject();
                if (child->name() == "Marker" && child->activeSelf()) return child;
            }
            return nullptr;
        };
        int from = -1, until = -1;
        loom::GameObject* marker = nullptr;
        // Runs past frame 150, the latest end in the table, so a marker that stays too long is
        // seen.
        for (int frame = 1; frame <= 200; ++frame) {
            engine.RunFrames(1);
            if (frame == c.discardFrame) {
                lob->Local_Discard(context);
                lob->Local_Discard(context);  // a second discard gives nothing back again
            }
            loom::GameObject* now = shownMarker();
            // Takes the first frame only and keeps the instance, which is compared with the reused
            // one later.
            if (now && from < 0) {
                from = frame;
                marker = now;
                EXPECT_LT(loom::Vector3::Distance(now->transform()->position(), {4, 5, 0}), 1e-4f)
                    << c.name << ": on the landing point";
                EXPECT_EQ(now->transform()->rotation(), loom::Quaternion::identity()) << c.name;
            }
            // Notes the first frame without the marker after it was shown. Frames before it
            // appeared do not count as an end.
            if (!now && from >= 0 && until < 0) until = frame;
        }
        // One frame of slack allows for the rounding of the timers and for the discard, which
        // happens after its frame has run. Frames count from 1, so the slack cannot hide a marker
        // where -1 is expected.
        EXPECT_NEAR(from, c.shownFrom, 1) << c.name;
        EXPECT_NEAR(until, c.shownUntil, 1) << c.name;
        EXPECT_EQ(lob->Local_TelegraphInstance(), nullptr) << c.name;
        if (c.shownFrom < 0) {
            // A missing pool is stronger than an empty one: the marker was not even requested and
            // then returned.
            EXPECT_EQ(cache->PoolParent("Marker"), nullptr) << c.name << ": no marker was ever made";
            continue;
        }
        // The marker went back exactly once: taken again for another lob, no
        // late second return takes it away.
        loom::GameObject* reused = cache->Get("Marker", true, true);
        // Getting the same instance back shows that it really was in the pool.
        EXPECT_EQ(reused, marker) << c.name;
        // The longest display time is 120 frames, so a timer left over from the first use would
        // run out within these 200 and take the marker from its new user.
        engine.RunFrames(200);
        EXPECT_TRUE(reused->activeSelf()) << c.name;
        EXPECT_EQ(reused->transform()->parent(), cache->ActivePooledObjects()) << c.name;
    }
    // The templates are in the shared registry and would otherwise stay for later tests.
    loom::TemplateRegistry::Instance().Remove("TelegraphLob");
    loom::TemplateRegistry::Instance().Remove("Marker");
}

TEST(AreaProjectile, PulsesAtItsFireTickAndEachIntervalThenEnds) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* area = loom::GameObject::Create("Area")->AddComponent<BoxAreaOfEffectProjectile>();
    ProjectileContext context(nullptr, 0, nullptr);
    struct Case {
        const char* name;
        int32_t maxEffectCount;
        float effectInterval;
        // All cases fire at tick 50. An interval of 0.5 seconds is 30 ticks, hence 50, 80 and 110,
        // and the record ends with the last permitted pulse. A maximum of 0 means no limit: every
        // 120 ticks gives 50, 170 and 290, and the next one at 410 falls after the 300 ticks of
        // life, which end at 350.
        std::vector<int> pulses;
        int finishTick;
    } cases[] = {
        {"three pulses half a second apart", 3, 0.5f, {50, 80, 110}, 110},
        {"one pulse by default, ending at once", 1, 0.5f, {50}, 50},
        {"no limit: until its life ends", 0, 2.0f, {50, 170, 290}, 350},
    };
    for (const auto& c : cases) {
        BoxAreaOfEffectProjectileFields fields;
        fields.MaxTime = 5.0f;
        fields.MaxEffectCount = c.maxEffectCount;
        fields.EffectInterval = c.effectInterval;
        area->Local_SetFields(fields);
        ProjectileNetworkData data = area->Network_GetFireData(nullptr, {2, 2, 0}, {0, 1, 0}, {});
        data.FireTick = 50;
        // The number of pulses is kept in the server data and not in the record, so each case
        // starts with a new one.
        ProjectileServerData server;
        std::vector<int> pulses;
        const ProjectileActionDataList none;
        for (int tick = 50; tick <= 500 && !data.IsFinished(); ++tick) {
            context.FloatTick = static_cast<float>(tick);
            // A pulse shows only as a change of this count, so it is read before and after each
            // step.
            const int before = server.CurrentEffectCount;
            area->Server_OnFixedUpdate(context, data, server, none);
            if (server.CurrentEffectCount != before) pulses.push_back(tick);
        }
        EXPECT_EQ(pulses, c.pulses) << c.name;
        EXPECT_EQ(data.FinishTick, c.finishTick) << c.name;
        EXPECT_FALSE(data.HasImpacted()) << c.name;
    }
}

TEST(AreaProjectile, StandsAtTheTelegraphedPointWhenAsked) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* area = loom::GameObject::Create("Area")->AddComponent<BoxAreaOfEffectProjectile>();
    BoxAreaOfEffectProjectileFields fields;
    // The telegraphed point replaces the fire point. The direction then points from the original
    // fire point to it, so the given x direction becomes y.
    fields.SpawnAtTelegraphPosition = true;
    area->Local_SetFields(fields);
    ProjectileNetworkData data =
        area->Network_GetFireData(nullptr, {0, 0, 0}, {1, 0, 0}, {{"lobTargetPosition", At({0, 4, 0})}});
    EXPECT_EQ(loom::Vector3(data.FirePosition), loom::Vector3(0, 4, 0));
    EXPECT_EQ(loom::Vector3(data.FireDirection), loom::Vector3(0, 1, 0));
    EXPECT_EQ(data.FireSpeed, 0.0f);
    ProjectileContext context(nullptr, 0, nullptr);
    // With a speed of zero the area stands still, so a very late tick still gives the same point.
    context.FloatTick = 999.0f;
    EXPECT_EQ(area->GetRenderPosition(context, data), loom::Vector3(0, 4, 0));
}

TEST(HomingProjectile, TurnsOneTickLateAndEndsWithinItsReach) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* homing = loom::GameObject::Create("Homing")->AddComponent<KinematicHomingBoxProjectile>();
    homing->_defaultSpeed = 6.0f;  // a tenth of a unit a tick
    homing->_endReachedDistance = 0.25f;
    ProjectileContext context(nullptr, 0, nullptr);

    // No target object: an error, then the global object, or the fire point
    // without one; "speed" never changes a homing shot.
    FireParameter speed;
    speed.Number = 50.0f;
    // The speed parameter of 50 must be ignored, and the record must keep the default of 6.
    ProjectileNetworkData data =
        homing->Network_GetFireData(nullptr, {0, 0, 0}, {1, 0, 0}, {{"speed", speed}});
    EXPECT_EQ(data.FireSpeed, 6.0f);
    EXPECT_EQ(data.Homing.TargetID, 0u);

    // A target that is gone is followed to its last known point.
    data.Homing.TargetPosition = loom::Vector3(1, 0, 0);
    data.FireTick = 0;
    context.FloatTick = 0.0f;
    StepUntilFinished(*homing, context, data, 100);
    ASSERT_TRUE(data.IsFinished());
    // The steps at ticks 0 to 7 move 0.1 each. After seven the shot is at 0.7, still 0.3 away;
    // after the eighth it is at 0.8 and 0.2 away, which is inside the reach.
    EXPECT_EQ(data.FinishTick, 7) << "eight ticks, 0.8 units flown: within 0.25 of the point";
    // The shot stops where it is and is not moved onto the target point.
    EXPECT_NEAR(data.Homing.Position.x, 0.8f, 1e-4f);
    // Coming within reach of the point ends the flight but is not a hit.
    EXPECT_FALSE(data.HasImpacted());

    // Between ticks the visual runs on along the heading.
    context.FloatTick = 7.5f;
    // Half a tick at 0.1 a tick adds 0.05 to the stored 0.8.
    EXPECT_NEAR(homing->GetRenderPosition(context, data).x, 0.85f, 1e-4f);
    EXPECT_FLOAT_EQ(homing->GetLocalDirection(data).x, 1.0f);
}

TEST(OrbitAndHover, FollowTheirFormulasOfGameTime) {
    struct Case {
        float time;
        float x, y;
    } cases[] = {
        {0.0f, 1.0f, 0.0f}, {loom::Mathf::PI / 4.0f, 0.0f, 0.5f}, {loom::Mathf::PI / 2.0f, -1.0f, 0.0f}};
    for (const auto& c : cases) {
        // The angle is speed times time in radians: 2 * PI / 4 is a quarter turn, where x is 0 and
        // y is the radius times its scale of 0.5. At PI / 2 it is half a turn, and x is -1.
        const loom::Vector3 p = OrbitPosition({0, 0, 0}, 1.0f, 2.0f, 0.0f, {1.0f, 0.5f}, c.time);
        EXPECT_NEAR(p.x, c.x, 1e-5f) << c.time;
        EXPECT_NEAR(p.y, c.y, 1e-5f) << c.time;
    }
    // With no speed the time of 3 has no effect and only the start angle counts. It is given in
    // degrees, so 90 is a quarter turn.
    EXPECT_NEAR(OrbitPosition({2, 0, 0}, 1.0f, 0.0f, 90.0f, {1.0f, 0.5f}, 3.0f).y, 0.5f, 1e-5f)
        << "start angle";

    loom::Engine engine{loom::ManualClockOptions()};
    auto* hover = loom::GameObject::Create("Hover")->AddComponent<HoverEffect>();
    hover->Offset = {1, 2, 0};
    // Without magnitude the hover motion vanishes and only the offset is left, whatever the time.
    hover->Magnitude = 0.0f;
    engine.RunFrames(30);
    EXPECT_EQ(hover->transform()->localPosition(), loom::Vector3(1, 2, 0));
}

TEST(OrbitAndHover, TweenedRadiusGrowsHoldsAndReturnsOnEachEnable) {
    loom::Engine engine{loom::ManualClockOptions()};
    auto* centre = loom::GameObject::Create("Centre");
    auto* orbit = loom::GameObject::Create("Orbit")->AddComponent<OrbitAroundCenterTween>();
    orbit->Target = centre->transform();
    orbit->OrbitRadius = {1.0f, 3.0f};
    // The target and the radii are set after the component was added, so it is switched off and on
    // to start the tween with these values.
    orbit->SetEnabled(false);
    orbit->SetEnabled(true);
    EXPECT_FLOAT_EQ(orbit->CurrentRadius(), 1.0f);
    engine.RunFrames(30);
    // Half a second is half of the way from 1 to 3. The tolerance leaves room for a frame of
    // difference.
    EXPECT_NEAR(orbit->CurrentRadius(), 2.0f, 0.1f);
    engine.RunFrames(45);
    // 75 frames after the start, the growth is over and the return has not begun.
    EXPECT_FLOAT_EQ(orbit->CurrentRadius(), 3.0f) << "holds at the far radius";
    engine.RunFrames(120);
    // 195 frames after the start, the radius is back at its first value.
    EXPECT_FLOAT_EQ(orbit->CurrentRadius(), 1.0f) << "and comes back once";
    engine.RunFrames(30);
    orbit->SetEnabled(false);
    orbit->SetEnabled(true);
    // Read before another frame runs, so enabling itself has to reset the radius.
    EXPECT_FLOAT_EQ(orbit->CurrentRadius(), 1.0f) << "enabling again starts over";
    engine.RunFrames(30);
    // Growing again shows that the second enable restarted the tween and did not merely set the
    // radius.
    EXPECT_GT(orbit->CurrentRadius(), 1.5f);
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
