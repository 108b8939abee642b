// The unique firing object: the volley geometry of its turrets and fans,
// and a host and a client on which it fires on its interval, falls silent
// after its lifetime and is gone after its despawn delay.

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <typeindex>
#include <vector>

#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "combat/tests/ShippedContent.h"
#include "core/services/Logger.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/tests/NetTestKit.h"

namespace Quillmoor {
namespace {

using loom::net::GameMode;
using loom::net::testing::Peer;

// The angle of the x and y parts in degrees, moved from atan2's -180 to 180 into 0 to 360: (0, -1)
// gives -90 and comes back as 270. The z part plays no role.
float AngleOf(loom::Vector3 d) {
    float a = std::atan2(d.y, d.x) * 180.0f / 3.14159265f;
    return a < 0.0f ? a + 360.0f : a;
}

// The direction of a shot at angle `a` on the isometric circle (half as tall as wide).
float IsoAngle(float degrees) {
    // Halving the sine squashes the circle, which moves every angle off the axes: 120 degrees
    // becomes (-0.5, 0.433), about 139.1, while 0, 90, 180 and 270 stay where they are.
    const float r = degrees * 3.14159265f / 180.0f;
    return AngleOf({std::cos(r), std::sin(r) * 0.5f, 0.0f});
}

// The cases pin how turret count, spacing and fan combine into one list of shots. Each shot is a
// pair: the start position first, the flight direction second. Turrets spaced equally stand 360 /
// count apart and ignore the angle between turrets, so three of them give 0, 120 and 240 although
// 15 is set. A fan of 1 degree at density 1 gives one shot per turret, and a fan of 0 degrees
// gives none even with three turrets.
TEST(UniqueFiringObjectVolleys, TurretsAndFansSpreadAsConfigured) {
    struct Case {
        const char* name;
        int32_t turrets;
        bool equal;
        float between, fanAngle, density, base;
        std::vector<float> angles;  // of the directions, in order
    } cases[] = {
        {"three equal turrets", 3, true, 15, 1, 1, 0, {0, 120, 240}},
        {"turned by the next base", 3, true, 15, 1, 1, 10, {10, 130, 250}},
        {"two turrets 15 apart", 2, false, 15, 1, 1, 90, {90, 105}},
        {"no turret", 0, true, 15, 1, 1, 0, {}},
        {"an empty fan", 3, true, 15, 0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        UniqueFiringObjectDataSO data;
        data._radius = 2.0f;
        data._turretCount = c.turrets;
        data._equalSpacingBetweenTurrets = c.equal;
        data._angleBetweenTurrets = c.between;
        data._turretSelectionAngle = c.fanAngle;
        data._turretSelectionDensity = c.density;
        const auto shots = data.VolleyShots({0, 0, 0}, c.base);
        // Has to be fatal: the loop indexes c.angles by the number of shots and would read past
        // its end if there were more shots than angles.
        ASSERT_EQ(shots.size(), c.angles.size()) << c.name;
        for (size_t i = 0; i < shots.size(); ++i)
            EXPECT_NEAR(AngleOf(shots[i].second), IsoAngle(c.angles[i]), 0.01f) << c.name;
    }
    // A fan of 30 degrees at density 0.5: 15 projectiles 2 degrees apart.
    UniqueFiringObjectDataSO fan;
    fan._radius = 2.0f;
    fan._turretCount = 1;
    fan._turretSelectionAngle = 30.0f;
    fan._turretSelectionDensity = 0.5f;
    const auto shots = fan.VolleyShots({0, 0, 0}, 0.0f);
    ASSERT_EQ(shots.size(), 15u);
    // The step is 1 / density, here 2 degrees. The fan includes its start but not its end, so the
    // fifteenth shot lies at 14 * 2 = 28 and none at 30.
    EXPECT_NEAR(AngleOf(shots[1].second), IsoAngle(2.0f), 0.01f);
    EXPECT_NEAR(AngleOf(shots[14].second), IsoAngle(28.0f), 0.01f);
    // On radius 2: 90 degrees starts at (c.x, c.y + 1) flying along +y, 0 at (c.x + 2, c.y).
    UniqueFiringObjectDataSO up;
    up._radius = 2.0f;
    up._turretCount = 1;
    const auto north = up.VolleyShots({1, 1, 0}, 90.0f);
    EXPECT_NEAR(north[0].first.x, 1.0f, 1e-4f);
    EXPECT_NEAR(north[0].first.y, 2.0f, 1e-4f);
    // The direction comes back at unit length: on the squashed circle 90 degrees lies at half
    // height, yet y is 1 and not 0.5.
    EXPECT_NEAR(north[0].second.y, 1.0f, 1e-4f);
    const auto east = up.VolleyShots({1, 1, 0}, 0.0f);
    EXPECT_NEAR(east[0].first.x, 3.0f, 1e-4f);
    EXPECT_NEAR(east[0].second.x, 1.0f, 1e-4f);
}

// The turret data under its key.
struct TurretData final : loom::AssetResolver {
    UniqueFiringObjectDataSO* data = nullptr;
    // Answers only for the pointer type together with the key "Turret7"; anything else resolves to
    // null.
    void* Resolve(std::type_index type, std::string_view key) override {
        return type == std::type_index(typeid(UniqueFiringObjectDataSO*)) && key == "Turret7" ? data
                                                                                              : nullptr;
    }
};

// Sets up a turret template whose data comes from a member of the fixture by way of a resolver.
// The constructor body runs after the members exist, so it can point the resolver at `data`, and
// the destructor puts the earlier resolver back before either member is destroyed. No peer is
// started here; tests that need them make their own.
struct FiringObjectOnTwoPeers : loom::net::testing::NetFixture {
    ~FiringObjectOnTwoPeers() override { loom::AssetResolver::SetCurrent(previous); }
    FiringObjectOnTwoPeers() {
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        resolver.data = &data;
        previous = loom::AssetResolver::Current();
        loom::AssetResolver::SetCurrent(&resolver);
        // Matches the 7 that the test hands to OnBeforeSpawned; the string "Turret7" serves only
        // the asset reference.
        data._ufoDataID = 7;
        data._fireInterval = 1.0f;
        data._turretCount = 3;
        data._speed = 1.0f;
        Template("Turret", [this](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<UniqueFiringObject>()->_allDataSO = {
                loom::AssetRef<UniqueFiringObjectDataSO>("Turret7")};
        });
    }
    UniqueFiringObjectDataSO data;
    TurretData resolver;
    loom::AssetResolver* previous = nullptr;
};

// Follows one turret through its life on both peers, with every moment counted in ticks from its
// spawn. At 60 ticks a second an interval of 1 s puts volleys 61 ticks apart, so ten of them fit
// before the lifetime ends: t, t + 61 and so on up to t + 549.
TEST_F(FiringObjectOnTwoPeers, ItFiresOnItsIntervalFallsSilentAfterItsLifetimeAndIsGoneAfterItsDelay) {
    net.SetConditions({0.05, 0.01, 0.0});
    Peer& host = MakePeer("Host");
    Peer& client = MakePeer("Client");
    auto args = Args(host, GameMode::Host);
    // Both peers get the same fixed rate because the expectations below are exact tick numbers.
    args.tickRate = 60;
    ASSERT_TRUE(Start(host, args).ok);
    auto clientArgs = Args(client, GameMode::Client);
    clientArgs.tickRate = 60;
    ASSERT_TRUE(Start(client, clientArgs).ok);
    Frames(20);
    loom::net::NetworkObject* object =
        host.runner->Spawn("Turret", {}, loom::Quaternion::identity(), {},
                           [](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                               // Runs inside Spawn, so the turret knows its data id by the time
                               // Spawn returns and its two despawn ticks can be checked at once.
                               o.GetComponent<UniqueFiringObject>()->OnBeforeSpawned(nullptr, 7);
                           });
    // The id finds the object on either peer and can still be looked up after the despawn, when
    // `object` and `turret` may no longer be used.
    const loom::net::NetworkId id = object->id();
    auto* turret = object->GetComponent<UniqueFiringObject>();
    // No frame runs between the spawn and this read, so t is the spawn tick.
    const int32_t t = host.runner->tick();
    // 601 is 10 s at 60 ticks plus one; 902 adds another 5 s plus one, 301 ticks.
    EXPECT_EQ(turret->Server_EarlyDespawnTick(), t + 601);
    EXPECT_EQ(turret->Server_DespawnTick(), t + 902);
    bool silentOnClient = false, goneOnClient = false;
    // An eleventh volley would fall on t + 610. Waiting until t + 620 therefore shows that the
    // turret really stopped, not just that the volley was not yet due.
    for (int i = 0; i < 2000 && host.runner->tick() < t + 620; ++i) Frames(1);
    const std::vector<int32_t> volleys = turret->Server_VolleyTicks();
    ASSERT_EQ(volleys.size(), 10u) << "t, t + 61, ... t + 549 before falling silent";
    for (size_t i = 0; i < volleys.size(); ++i) EXPECT_EQ(volleys[i], t + 61 * static_cast<int32_t>(i));
    EXPECT_FALSE(turret->Network_IsActive());
    Frames(20);
    // If the client has no such object the flag stays false, so a turret lost too early fails the
    // test as well.
    if (auto* o = client.runner->FindObject(id))
        silentOnClient = !o->GetComponent<UniqueFiringObject>()->Network_IsActive();
    EXPECT_TRUE(silentOnClient);
    for (int i = 0; i < 2000 && host.runner->tick() < t + 901; ++i) Frames(1);
    EXPECT_NE(host.runner->FindObject(id), nullptr) << "still there on the tick before";
    // These frames carry the host past the despawn tick and give the client time to hear of it.
    for (int i = 0; i < 60; ++i) Frames(1);
    EXPECT_EQ(host.runner->FindObject(id), nullptr);
    goneOnClient = client.runner->FindObject(id) == nullptr;
    EXPECT_TRUE(goneOnClient);
}

// These directions lie on a true circle, so they are compared with the plain angles and not
// through IsoAngle. The step is 360 / count from the first direction: three from (0, 1) give 90,
// 210 and 330. A count of 0 gives an empty list.
TEST(GearSkillTurretVolleys, TheDirectionsSpreadEvenlyFromTheFirst) {
    struct Case {
        int32_t count;
        loom::Vector2 first;
        std::vector<float> angles;
    } cases[] = {
        {4, {1, 0}, {0, 90, 180, 270}},
        {1, {0, 1}, {90}},
        {3, {0, 1}, {90, 210, 330}},
        {0, {1, 0}, {}},
    };
    for (const Case& c : cases) {
        const auto directions = Weapons::VuzEroZoDodaDUR::VolleyDirections(c.first, c.count);
        ASSERT_EQ(directions.size(), c.angles.size()) << c.count;
        for (size_t i = 0; i < directions.size(); ++i) {
            EXPECT_NEAR(AngleOf(directions[i]), c.angles[i], 0.01f) << c.count << " #" << i;
            EXPECT_EQ(directions[i].z, 0.0f);
        }
    }
}

// Pins both word counts, so a change to either component's word layout shows up here. No peer
// runs; bare components are enough.
TEST_F(FiringObjectOnTwoPeers, BothFiringObjectsKeepTheirWords) {
    auto* go = loom::GameObject::Create("Layout");
    EXPECT_EQ(go->AddComponent<UniqueFiringObject>()->wordCount(), 6);
    EXPECT_EQ(go->AddComponent<Weapons::VuzEroZoDodaDUR>()->wordCount(), 5);
}

// The skill turret carries its settings on the component itself, so this fixture needs no asset
// resolver. The visual is a child of the template root, which gives the turret something to hide
// when it falls silent.
struct GearSkillTurretOnTwoPeers : loom::net::testing::NetFixture {
    GearSkillTurretOnTwoPeers() {
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        Template("SkillTurret", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* turret = root.AddComponent<Weapons::VuzEroZoDodaDUR>();
            turret->_fireInterval = 1.0f;
            turret->_turretCount = 4;
            turret->_angleToIncreasePerInterval = 10.0f;
            turret->_speed = 1.0f;
            auto* visual = loom::GameObject::Create("Visual", &root);
            turret->_visualParent = loom::Handle<loom::Transform>(visual->transform());
        });
    }
};

// Same clock as the other turret, with volleys every 61 ticks, silence after 601 and despawn at
// 902. This one also moves, turns its volley after each shot, explodes and hides its visual, and
// the hiding is checked on both peers.
TEST_F(GearSkillTurretOnTwoPeers, ItFliesFiresTurningVolleysExplodesAsItFallsSilentAndIsGoneAfterItsDelay) {
    net.SetConditions({0.05, 0.01, 0.0});
    Peer& host = MakePeer("Host");
    Peer& client = MakePeer("Client");
    auto args = Args(host, GameMode::Host);
    args.tickRate = 60;
    ASSERT_TRUE(Start(host, args).ok);
    auto clientArgs = Args(client, GameMode::Client);
    clientArgs.tickRate = 60;
    ASSERT_TRUE(Start(client, clientArgs).ok);
    Frames(20);
    // No player agent behind the input authority: it flies along (0, 1).
    loom::net::NetworkObject* object =
        host.runner->Spawn("SkillTurret", {}, loom::Quaternion::identity(), {});
    const loom::net::NetworkId id = object->id();
    auto* turret = object->GetComponent<Weapons::VuzEroZoDodaDUR>();
    const int32_t t = host.runner->tick();
    EXPECT_EQ(turret->Server_EarlyDespawnTick(), t + 601);
    EXPECT_EQ(turret->Server_DespawnTick(), t + 902);
    EXPECT_NEAR(turret->MoveDirection().y, 1.0f, 1e-3f);
    for (int i = 0; i < 2000 && host.runner->tick() < t + 300; ++i) Frames(1);
    // 300 ticks are 5 s; the bound of 4 leaves room for a slightly shorter flight.
    EXPECT_GT(object->transform()->position().y, 4.0f) << "about 5 units after 5 s at speed 1";
    for (int i = 0; i < 2000 && host.runner->tick() < t + 620; ++i) Frames(1);
    const auto& volleys = turret->Server_Volleys();
    ASSERT_EQ(volleys.size(), 10u);
    for (size_t i = 0; i < volleys.size(); ++i) {
        EXPECT_EQ(volleys[i].first, t + 61 * static_cast<int32_t>(i));
        const loom::Vector2 d = volleys[i].second;
        // The first volley points along the flight direction, 90 degrees, and each later one is 10
        // further: the tenth lies at 180.
        EXPECT_NEAR(AngleOf({d.x, d.y, 0.0f}), 90.0f + 10.0f * static_cast<float>(i), 0.01f)
            << "turned after each";
    }
    EXPECT_TRUE(turret->Server_Exploded());
    EXPECT_FALSE(turret->Network_IsActive());
    EXPECT_FALSE(turret->_visualParent->gameObject()->activeSelf()) << "hidden on the host";
    Frames(20);
    if (auto* o = client.runner->FindObject(id)) {
        auto* mirrored = o->GetComponent<Weapons::VuzEroZoDodaDUR>();
        EXPECT_FALSE(mirrored->Network_IsActive());
        EXPECT_FALSE(mirrored->_visualParent->gameObject()->activeSelf()) << "hidden on the client";
    } else {
        // Without this branch a missing object would skip the client checks and the test would
        // pass without having looked.
        ADD_FAILURE() << "the client lost the object early";
    }
    for (int i = 0; i < 2000 && host.runner->tick() < t + 901; ++i) Frames(1);
    EXPECT_NE(host.runner->FindObject(id), nullptr) << "still there on the tick before";
    for (int i = 0; i < 60; ++i) Frames(1);
    EXPECT_EQ(host.runner->FindObject(id), nullptr);
    EXPECT_EQ(client.runner->FindObject(id), nullptr);
}

// Loads the real content in place of data built in the test, then checks that both templates come
// with their references filled.
TEST(ShippedFiringObjects, TheRingTurretsDataLoadsAndBothTemplatesHaveWhatTheyNeed) {
    loom::Engine engine;
    loom::content::ContentSystem content;
    // Both sets of asset types are registered before the content starts, ahead of the first load
    // that needs them.
    Core::Projectiles::RegisterProjectileAssetTypes();
    RegisterUniqueFiringObjectTypes();
    // A fatal assertion inside a helper only leaves the helper; the macro makes this test stop
    // too.
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "firing-object-cache"));
    auto ring = content.LoadAssetAsync<UniqueFiringObjectDataSO>("Data/UniqueFiringObjects/RingTurret.json");
    auto shot =
        content.LoadAssetAsync<Core::Projectiles::ProjectileSO>("Data/Projectiles/MachineGunProjectile.json");
    auto blast =
        content.LoadAssetAsync<Core::Projectiles::ProjectileSO>("Data/Projectiles/BigBoneProjectile.json");
    // Frames are run by hand until all three loads are done, at most 1000, so a load that never
    // finishes cannot hang the test.
    for (int i = 0; i < 1000 && !(ring.IsDone() && shot.IsDone() && blast.IsDone()); ++i) engine.RunFrame();
    ASSERT_NE(ring.Result(), nullptr) << ring.ErrorMessage();
    const UniqueFiringObjectDataSO& data = *ring.Result();
    EXPECT_EQ(data.UFODataID(), 1);
    EXPECT_NE(data._projectileSO.Get(), nullptr);
    EXPECT_EQ(data.VolleyShots({0, 0, 0}, 0.0f).size(), 15u)
        << "3 turrets of a 10-degree fan at 0.5 a degree";
    EXPECT_FLOAT_EQ(data._lifetimeDuration, 10.0f);

    auto* turret = loom::Instantiate("UniqueFiringObject")->GetComponent<UniqueFiringObject>();
    ASSERT_EQ(turret->Database().size(), 1u);
    // Compares addresses: the template's reference must lead to the very object loaded above, not
    // to a second copy.
    EXPECT_EQ(turret->Database()[0].Get(), &data);
    EXPECT_NE(turret->_projectileSpawner.Get(), nullptr);
    auto* skillTurret = loom::Instantiate("VuzEroZoDodaDUR")->GetComponent<Weapons::VuzEroZoDodaDUR>();
    EXPECT_TRUE(skillTurret->Validate());
    EXPECT_NE(skillTurret->_projectileSO.Get(), nullptr);
    EXPECT_NE(skillTurret->_onDespawnProjectileSO.Get(), nullptr);
    // The resolver is global, so it is cleared before `content` and `engine` go out of scope and
    // does not carry over into the next test.
    loom::AssetResolver::SetCurrent(nullptr);
}

}  // namespace
}  // namespace Quillmoor
