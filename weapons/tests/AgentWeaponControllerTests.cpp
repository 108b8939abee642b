// The player's weapon controller on the shipped player object: a host and a
// predicting client agree on the weapon it holds and on the shot a press
// fires; weapon instances carry their buffs onto the player exactly while
// their weapon is active; the slots switch, lend and take back as the
// players' controls and skills ask; and the words the peers exchange keep
// their layout.

#include <gtest/gtest.h>

#include "agents/player/Collection.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "agents/AgentDirection.h"
#include "agents/AgentTemplates.h"
#include "agents/CharacterEvents.h"
#include "agents/player/PlayerAgent.h"
#include "agents/tests/AgentTestKit.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/hits/HitReceivers.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/util/DirectionHelper.h"
#include "net/NetworkTemplates.h"
#include "net/TeamManager.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/net/NetworkTransform.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/controller/LocalAgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/display/CooldownBar.h"
#include "weapons/display/TeamPlayerWeapon.h"
#include "weapons/display/WeaponDisplayAsset.h"
#include "weapons/instances/WeaponInstances.h"
#include "weapons/services/WeaponNetworkStateService.h"
#include "weapons/tests/WeaponBuffData.h"

namespace Quillmoor::Weapons {
namespace {

using Agents::testing::DevicesFixture;
using Core::Projectiles::ProjectileSpawner;
using Core::Weapons::NetworkGearInstance;
using Core::Weapons::WeaponProperties;

// Runs the player in one or two simulated devices inside the test process, peer 0 as host and peer
// 1 as client, and reads each peer's own copy afterwards. A fixture test calls StartWith, then
// SpawnPlayer, and resolves the returned network id per peer with On. Input goes in through the
// controls field and takes effect as frames are run. Whatever touches a peer's objects or message
// hub does so inside that peer's Enter scope. The slot tests keep one host scope open and call the
// controller directly, while the cooldown bar and layout tests need no player.
constexpr const char* kPlayer = "WeaponsTest.Player";
constexpr uint16_t kLentWeapon = 2002;
constexpr uint16_t kAugmentWeapon = 3003;

// Builds a fresh object on each call; weapons differ in id and in telegraph distance alone. The
// distance is 4 for id 1001 and 0 for others, which the lob test relies on, and the 0.25 s
// cooldown is the figure the cooldown bar is later checked against.
std::shared_ptr<const WeaponProperties> TestWeapon(uint16_t id) {
    auto box = std::make_shared<Core::Projectiles::SimpleKinematicBoxProjectileFields>();
    box->DefaultSpeed = 10.0f;
    auto projectile = std::make_shared<Core::Projectiles::WeaponProjectileProperties>();
    projectile->WithProjectileBase(box);
    auto p = std::make_shared<WeaponProperties>();
    p->WithBaseWeaponID(id)
        .WithDefaultProjectileProperties(projectile)
        .WithFireProperties(Core::Weapons::WeaponFireProperties().WithCount(1))
        .WithCooldownProperties(Core::Weapons::WeaponCooldownProperties().WithDuration(0.25f))
        .WithTelegraphProperties(
            Core::Weapons::WeaponTelegraphProperties().WithTelegraphDistance(id == 1001 ? 4.0f : 0.0f));
    return p;
}

constexpr uint16_t kChargeWeapon = 4004;

// Charge steps at hold fractions 0, 0.5 and 1 of a 1 s hold, released by hand.
std::shared_ptr<const WeaponProperties> ChargeWeapon() {
    using namespace Core::Weapons;
    std::vector<ChargeAttackProjectileProperties> steps(3);
    const float fractions[] = {0.0f, 0.5f, 1.0f};
    for (size_t i = 0; i < 3; ++i)
        steps[i]
            .WithProjectileProperties(TestWeapon(1001)->DefaultProjectile())
            .WithNormalizedHoldDuration(fractions[i]);
    // Without auto release, a hold longer than the 1 s maximum stays a hold until the button goes
    // up, so a test decides when the charge ends.
    ChargeAttackProperties charge;
    charge.WithMaxHoldDuration(1.0f).WithActivateWindowDuration(0.25f).WithAutoRelease(false).WithProjectiles(
        steps);
    WeaponComboProperties combo;
    combo.WithComboOnPress(true)
        .WithChargeAttack(true)
        .WithChargeAttackProperties(charge)
        .WithOnPressComboProjectiles({OnPressComboProjectileProperties().WithProjectileProperties(
            TestWeapon(1001)->DefaultProjectile())});
    // Copies the plain weapon so that projectile, fire count, cooldown and telegraph stay as they
    // are there, and then replaces the trigger properties alone.
    auto p = std::make_shared<WeaponProperties>(*TestWeapon(kChargeWeapon));
    p->WithTriggerProperties(WeaponTriggerProperties().WithSemiAuto(false).WithComboProperties(combo));
    return p;
}

constexpr uint16_t kShownWeapon = 5005;
constexpr const char* kHoldEffect = "WeaponsTest.HoldEffect";
constexpr const char* kShownModel = "WeaponsTest.ShownModel";

// Held in the hand, with its own press and release animations and an effect
// shown while the trigger is held.
std::shared_ptr<const WeaponProperties> ShownWeapon() {
    // The properties receive the address of this asset, not the asset, so it must outlive each
    // weapon built from it. Being static it is filled once and shared by all calls.
    static Core::Weapons::Display::WeaponDisplayAsset display = [] {
        Core::Weapons::Display::WeaponDisplayAsset d;
        d.VfxOnHoldTriggerPrefab.key = kHoldEffect;
        d.VfxOnHoldTriggerSpawnOffset = {0.2f, 0.1f};
        d.Icon = "Icon_Shown";
        d.WeaponDisplayPrefab.key = kShownModel;
        d.HandheldFrontDisplaySprite = "Shown_Front";
        d.HandheldBackDisplaySprite = "Shown_Back";
        return d;
    }();
    auto p = std::make_shared<WeaponProperties>(*TestWeapon(kShownWeapon));
    p->WithDisplayAsset(&display).WithAnimationProperties(
        Core::Weapons::WeaponAnimationProperties()
            .WithWeaponAnimationType(EWeaponAnimationType::HandHold)
            .WithOnPressAnimatorEvent("Swing")
            .WithOnReleaseAnimatorEvent("Recover"));
    return p;
}

// The character display as the weapon layer sees it.
struct RecordingCatDisplay final : Agents::ICatDisplay {
    // Appended to and not overwritten, so a trigger that is sent twice, for instance by a
    // resimulated tick, shows up as an extra entry.
    std::vector<std::string> triggers;
    // Minus one stands for "no type was set"; a test may put it back to detect whether a later
    // call arrives.
    int32_t animationType = -1;
    std::vector<std::string> handheld;  // front, back
    std::string selectIcon;
    void Local_ResetAnimationAndReturnToCatDisplay() override {}
    void Local_OverrideHandheldSprites(const std::string& front, const std::string& back) override {
        handheld = {front, back};
    }
    void Local_OverrideSelectWeaponIcon(const std::string& icon) override { selectIcon = icon; }
    void Local_TriggerFrontLeftGenericAnimationEvent(std::string_view) override {}
    void Local_UpdateWeaponAnimationType(int32_t type) override { animationType = type; }
    void Local_SetAllAnimatorTrigger(std::string_view trigger) override { triggers.emplace_back(trigger); }
};

// Shared ground of the tests that need a spawned player. It replaces global hooks and subscribes
// lambdas that capture this fixture, so TearDown has to undo both before the fixture is destroyed.
struct PlayerWeapons : DevicesFixture {
    // Read by the client's control source whenever input is polled. A test changes it between
    // RunFrames calls, and the value holds until it is changed again.
    Agents::PlayerInputState controls;
    // One entry for each peer index, like pressTick below; two entries cover the largest game
    // started here.
    std::vector<int> shootServerEvents = {0, 0};
    // The runner's tick at the latest press the peer announced. It stays empty until there is one,
    // and a second press would overwrite the first.
    std::vector<std::optional<int32_t>> pressTick = {std::nullopt, std::nullopt};
    // Two for each peer, in peer order: the shot subscription at peer * 2 and the press
    // subscription at peer * 2 + 1. TearDown counts on that order.
    std::vector<SubscriptionToken> tokens;

    // Starts one peer for each mode, in order. Receivers, weapon controller, templates and the
    // weapon lookup are set up before StartPeers, so that they are in place when the first object
    // spawns; subscriptions follow it because they need the running devices.
    void StartWith(std::vector<loom::net::GameMode> modes) {
        Core::Projectiles::InstallPlayerHitboxReceivers();
        InstallPlayerWeaponController();
        auto& registry = loom::TemplateRegistry::Instance();
        // Registered only if absent, so that a later test in the same process can call this again.
        if (!registry.Has(kPlayer)) registry.Register(kPlayer, Agents::BuildPlayerAgent);
        if (!registry.Has(kShownModel))
            registry.Register(kShownModel,
                              [](loom::GameObject& root) { root.AddComponent<Display::WeaponDisplay>(); });
        // Replaces the weapon lookup for all peers. Two ids get their special weapon and every
        // other id falls through to the plain one, so a test may use a new id without registering
        // it. The gear's level has no influence on the properties.
        AgentWeaponController::WeaponPropertiesOf = [](const NetworkGearInstance& gear) {
            if (gear.BaseWeaponID() == kShownWeapon) return ShownWeapon();
            return gear.BaseWeaponID() == kChargeWeapon ? ChargeWeapon() : TestWeapon(gear.BaseWeaponID());
        };
        // A fixed seed keeps the random part of the simulated network the same from run to run.
        network.SetSeed(7);
        network.SetConditions({0.06, 0.01, 0.0});
        // Assigned ahead of StartPeers, which takes no such argument. Peer 1 alone is told to
        // provide input, so in a host-only game no peer is.
        beforeStart = [](size_t peer, loom::net::NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            if (peer == 1) runner.SetProvideInput(true);
        };
        StartPeers(modes);
        for (size_t peer = 0; peer < modes.size(); ++peer) {
            auto in = devices->Enter(peer);
            Testing::InstallTestBuffData();
            // Subscribed inside the peer's scope, where the singleton gives that peer's hub. That
            // is what lets the counters tell an event raised on the host from one raised on the
            // client.
            tokens.push_back(MessageHubSingleton::Instance()->Subscribe<ShootServerEvent>(
                [this, peer](const ShootServerEvent&) { ++shootServerEvents[peer]; }));
            tokens.push_back(MessageHubSingleton::Instance()->Subscribe<Agents::AttackPressedEvent>(
                [this, peer](const Agents::AttackPressedEvent&) {
                    pressTick[peer] = peers[peer].runner->tick();
                }));
        }
        // Controls are replaced on the client alone. A host-only test has no peer 1 to enter and
        // drives the controller by direct calls.
        if (modes.size() > 1) {
            auto in = devices->Enter(1);
            Agents::PlayerAgent::localControls =
                Agents::PlayerAgent::ControlsSource([this](Agents::PlayerInputState& out) {
                    out = controls;
                    return true;
                });
        }
    }
    void TearDown() override {
        // Skips the per-peer part when no devices were created, since there would be nothing to
        // enter or unsubscribe.
        if (devices) {
            for (size_t peer = 0; peer < peers.size(); ++peer) {
                auto in = devices->Enter(peer);
                // The installed source captures this fixture; an empty one takes its place so that
                // nothing can call into the fixture once it is gone.
                Agents::PlayerAgent::localControls = Agents::PlayerAgent::ControlsSource();
                MessageHubSingleton::Instance()->Unsubscribe(tokens[peer * 2]);
                MessageHubSingleton::Instance()->Unsubscribe(tokens[peer * 2 + 1]);
            }
        }
        // These hooks are static and would carry over into the next test, so they are cleared
        // whether or not any peer was started.
        Agents::PlayerHitboxExtension = nullptr;
        Agents::PlayerWeaponExtension = nullptr;
        Networking::TeamPlayerExtension = nullptr;
        AgentWeaponController::WeaponPropertiesOf = nullptr;
    }
    // The player of `owner` (peer 1's player when there is a client).
    loom::net::NetworkId SpawnPlayer(size_t ownerPeer) {
        loom::net::PlayerRef owner;
        {
            auto in = devices->Enter(ownerPeer);
            // The owner's reference is known to the owner's runner, so it is read in that peer's
            // scope, while the spawn itself happens in the host's.
            owner = peers[ownerPeer].runner->localPlayer();
        }
        auto in = devices->Enter(0);
        // The player stands at (2, 1, 0). Expected world positions throughout the tests are built
        // on it: a gun offset x is checked as 2 + x, and a lob 4 to the right as (6, 1). Moving
        // the spawn point means changing those numbers too.
        const loom::net::NetworkId id = peers[0]
                                            .runner
                                            ->Spawn(
                                                kPlayer, {2, 1, 0}, loom::Quaternion::identity(), owner,
                                                [](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                                                    o.GetComponent<Agents::PlayerAgent>()->OnBeforeSpawned();
                                                },
                                                std::nullopt, true)
                                            ->id();
        // Gives the spawn time to reach the client; On looks the object up there without a null
        // check, so it has to exist before the id is used.
        devices->RunFrames(30);
        if (ownerPeer == 1) {
            // The loading event is published on the client's own hub, after the frames above, and
            // only for a player that the client owns.
            auto client = devices->Enter(1);
            MessageHubSingleton::Instance()->Publish(MessageHubEvents::GameManagerCompletedLoadingEvent{});
        }
        return id;
    }
    template <class T>
    T* On(size_t peer, loom::net::NetworkId id) {
        // Each peer has its own object for the same id, so the result depends on the peer asked
        // for. The object must exist on that peer; a missing component comes back as null, which
        // callers assert on where it matters.
        return peers[peer].runner->FindObject(id)->GetComponent<T>();
    }
};

TEST_F(PlayerWeapons, APressOnTheClientFiresTheDefaultProjectileFromTheGunPointOnThePressTickOnBothPeers) {
    StartWith({loom::net::GameMode::Host, loom::net::GameMode::Client});
    const loom::net::NetworkId id = SpawnPlayer(1);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* weapons = On<AgentWeaponController>(peer, id);
        for (const NetworkGearInstance& slot :
             {weapons->Network_ActiveWeapon(), weapons->Network_DefaultActiveWeapon()}) {
            EXPECT_EQ(slot.BaseWeaponID(), 1001) << "peer " << peer;
            EXPECT_EQ(slot.Level(), 0) << "peer " << peer;
        }
        EXPECT_EQ(weapons->Network_PrimaryWeapon().BaseWeaponID(), 1001);
        EXPECT_FALSE(weapons->Network_HasAugmentSkillWeapon());
        EXPECT_EQ(weapons->RuntimeProjectilePrefabList().size(), 1u)
            << "the default projectile's template, peer " << peer;
    }

    // The button is down for three frames and then released, a single short press. The expected
    // fire count of 1 below depends on it being one press.
    controls.IsShootPressed = true;
    devices->RunFrames(3);
    controls.IsShootPressed = false;
    devices->RunFrames(20);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(On<ProjectileSpawner>(peer, id)->LocalVisibleProjectileCount(), 1)
            << "one visual of the shot, the confirmed one taking the predicted one's place, peer " << peer;
    }
    // The visuals were checked shortly after the shot; the counters and records are compared once
    // both peers have had more time to settle.
    devices->RunFrames(40);

    // An assert and not an expect, because the optional is dereferenced below.
    ASSERT_TRUE(pressTick[1].has_value()) << "the client pressed";
    std::vector<loom::Vector3> fired;
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* weapons = On<AgentWeaponController>(peer, id);
        EXPECT_EQ(weapons->Network_FireCount(), 1) << "peer " << peer;
        auto* spawner = On<ProjectileSpawner>(peer, id);
        // Record 0 is the first shot, and with a fire count of 1 it is the one that was pressed
        // for.
        const auto record = spawner->Store()->ReadRecord(0);
        // Both peers are held to the client's press tick. A host that stamped the shot with the
        // tick on which the input arrived would differ here.
        EXPECT_EQ(record.FireTick, *pressTick[1]) << "fired on the press tick, peer " << peer;
        fired.push_back(loom::Vector3(record.FirePosition));
        // The gun point of the look's quadrant, beside the cat.
        const loom::Vector2 look =
            On<Agents::AgentDirection>(peer, id)->LocalNetwork_LookDirection_Normalized();
        // The offset table is indexed by the quadrant of the look direction, which is read on the
        // same peer, so a disagreement about the look would show up as a wrong position.
        const loom::Vector3 offset =
            weapons->_gunPointWeaponPositions[static_cast<size_t>(DirectionHelper::DirectionToIndex(look))];
        EXPECT_NEAR(record.FirePosition.x, 2.0f + offset.x, 0.01f) << "peer " << peer;
        EXPECT_NEAR(record.FirePosition.y, 1.0f + offset.y, 0.01f) << "peer " << peer;
    }
    // Exact equality on purpose: each peer may be 0.01 away from the computed gun point, but the
    // two peers must hold the same position. Entry 0 is the host's and entry 1 the client's.
    EXPECT_EQ(fired[0].x, fired[1].x);
    EXPECT_EQ(fired[0].y, fired[1].y);
    EXPECT_EQ(shootServerEvents[0], 1) << "the host announces the shot once";
    EXPECT_EQ(shootServerEvents[1], 0) << "the client never does";
}

TEST_F(PlayerWeapons, AChargeWeaponPlaysEachChargeSoundOncePerCountDespiteResimulation) {
    StartWith({loom::net::GameMode::Host, loom::net::GameMode::Client});
    const loom::net::NetworkId id = SpawnPlayer(1);
    {
        // The host changes the weapon outside a tick; the client's model follows.
        auto in = devices->Enter(0);
        auto* weapons = On<AgentWeaponController>(0, id);
        weapons->Network_SetNewPrimaryWeaponAndMainSkill(kChargeWeapon, 0);
        // The call before fills the primary slot alone; this one makes that weapon the default and
        // the active one. Without it a press would still fire the previous weapon.
        weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    }
    devices->RunFrames(30);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // Drops what was posted during spawn and weapon change, so that the counts below cover the
        // hold alone.
        loom::audio::AudioEngine::ClearCalls();
    }
    controls.IsShootPressed = true;
    devices->RunFrames(90);  // past the last charge mark
    controls.IsShootPressed = false;
    devices->RunFrames(60);

    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // The loop starts once and stops once, and the three charge steps give one sound each. A
        // sound posted again while a tick is resimulated would raise its count to 2.
        for (const char* sound :
             {"Play_01006_Combat_ChargeLoop", "Stop_01006_Combat_ChargeLoop", "Play_01003_Combat_Charge01",
              "Play_01004_Combat_Charge02", "Play_01005_Combat_Charge03"})
            EXPECT_EQ(loom::audio::AudioEngine::PostCount(sound), 1) << sound << ", peer " << peer;
    }
    auto in = devices->Enter(1);
    // Gives the counts their meaning: if the client had not rolled back, a sound replayed by
    // resimulation could not have been noticed.
    EXPECT_GT(peers[1].runner->stats().rollbacks, 0u) << "the client resimulated the hold";
    EXPECT_EQ(On<AgentWeaponController>(1, id)->ActiveWeaponModel()->Properties()->BaseWeaponID(),
              kChargeWeapon);
}

TEST_F(PlayerWeapons, APressAnimatesHoldsTheEffectAndStartsTheCooldownBarOnEveryPeerUntilTheRelease) {
    StartWith({loom::net::GameMode::Host, loom::net::GameMode::Client});
    const loom::net::NetworkId id = SpawnPlayer(1);
    // An empty template is enough, since the test looks at the instance's existence, parent and
    // offset and not at its content.
    loom::TemplateRegistry::Instance().Register(kHoldEffect, [](loom::GameObject&) {});
    // Sized at once and not grown afterwards, because the players keep pointers to the elements.
    std::vector<RecordingCatDisplay> cats(2);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // Set before the weapon changes, so that the handheld sprites sent on that change are
        // recorded.
        On<Agents::PlayerAgent>(peer, id)->SetCatDisplay(&cats[peer]);
    }
    {
        auto in = devices->Enter(0);
        auto* weapons = On<AgentWeaponController>(0, id);
        weapons->Network_SetNewPrimaryWeaponAndMainSkill(kShownWeapon, 0);
        weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    }
    devices->RunFrames(30);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(cats[peer].handheld, (std::vector<std::string>{"Shown_Front", "Shown_Back"}))
            << "peer " << peer;
        EXPECT_EQ(cats[peer].selectIcon, "") << "the selection look is asked for, never implied";
    }
    auto holdEffect = [&](size_t peer) {
        // Asked anew each time, since the instance appears with the press and is gone after the
        // release; a stored pointer would dangle.
        return On<AgentWeaponController>(peer, id)->LocalController()->Local_HoldEffectInstance();
    };
    controls.IsShootPressed = true;
    devices->RunFrames(28);  // the press reached the host too
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(cats[peer].animationType, static_cast<int32_t>(EWeaponAnimationType::HandHold))
            << "peer " << peer;
        // The whole list is compared, so neither a second Swing nor an early Recover gets through
        // while the button is still down.
        EXPECT_EQ(cats[peer].triggers, std::vector<std::string>{"Swing"}) << "peer " << peer;
        loom::GameObject* effect = holdEffect(peer);
        ASSERT_NE(effect, nullptr) << "peer " << peer;
        EXPECT_TRUE(effect->activeSelf());
        EXPECT_EQ(effect->transform()->parent(), On<Agents::PlayerAgent>(peer, id)->PropDisplay())
            << "peer " << peer;
        // The spawn offset of the display asset, applied in the local space of the player's prop
        // display.
        EXPECT_NEAR(effect->transform()->localPosition().x, 0.2f, 1e-6f);
        EXPECT_NEAR(effect->transform()->localPosition().y, 0.1f, 1e-6f);
        const CooldownBar* bar = On<AgentWeaponController>(peer, id)->_cooldownBar.Get();
        ASSERT_NE(bar, nullptr);
        // ShownWeapon takes its cooldown from the plain weapon, hence 0.25 s.
        EXPECT_FLOAT_EQ(bar->FillDuration(), 0.25f) << "the shot's cooldown, peer " << peer;
        EXPECT_EQ(bar->FillColor(), bar->cooldownColor);
    }
    controls.IsShootPressed = false;
    devices->RunFrames(20);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(cats[peer].triggers, (std::vector<std::string>{"Swing", "Recover"})) << "peer " << peer;
        EXPECT_EQ(holdEffect(peer), nullptr) << "peer " << peer;
        // Detaches the recorder, which lives on this test's stack and ends before the player does.
        On<Agents::PlayerAgent>(peer, id)->SetCatDisplay(nullptr);
    }
}

TEST_F(PlayerWeapons, ATeamRoomAvatarHoldsItsRoomPlayersPrimaryWeaponAndStopsFollowingOnceGone) {
    StartWith({loom::net::GameMode::Host});
    Networking::RegisterNetworkTemplates();
    auto in = devices->Enter(0);
    // The shipped avatar, as a team room spawns it.
    loom::net::NetworkObject* avatar = peers[0].runner->Spawn("TeamPlayer");
    ASSERT_NE(avatar, nullptr);
    auto* teamPlayer = avatar->GetComponent<Networking::TeamPlayer>();
    auto* weapons = avatar->GetComponent<AgentWeaponController>();
    ASSERT_NE(weapons, nullptr);
    ASSERT_NE(avatar->GetComponent<Display::TeamPlayerWeapon>(), nullptr);
    EXPECT_EQ(weapons->Network_ActiveWeapon().BaseWeaponID(), 1001)
        << "the fallback until the room player's arrives";
    // Raised by hand in place of a room player who sends a weapon. The host-only game handles it
    // at once, so no frames are needed before the slots are read.
    teamPlayer->OnUpdatePlayerWeapon.Raise(Core::Weapons::NetworkGear::Create(kLentWeapon, 3));
    EXPECT_EQ(weapons->Network_PrimaryWeapon(), Core::Weapons::NetworkGear::Create(kLentWeapon, 3));
    // The gear lands in the default and active slots as well, with its level, so the avatar does
    // not keep showing the fallback.
    for (const NetworkGearInstance& slot :
         {weapons->Network_DefaultActiveWeapon(), weapons->Network_ActiveWeapon()}) {
        EXPECT_EQ(slot.BaseWeaponID(), kLentWeapon);
        EXPECT_EQ(slot.Level(), 3);
    }
    // The avatar shows the weapon: one model under each facing rig.
    auto* models = avatar->GetComponentInChildren<Display::AgentWeaponDisplay>(true);
    ASSERT_NE(models, nullptr);
    // This weapon's asset names a display prefab, which the plain weapons lack, so there is a
    // model to look for.
    teamPlayer->OnUpdatePlayerWeapon.Raise(Core::Weapons::NetworkGear::Create(kShownWeapon, 0));
    devices->RunFrames(2);
    for (size_t rig = 0; rig < 4; ++rig) {
        // Instances and parents are parallel arrays, one entry for each facing rig; the model in
        // slot i must hang under parent i.
        Display::WeaponDisplay* model = models->ActiveWeaponDisplayInstances()[rig].Get();
        ASSERT_NE(model, nullptr) << rig;
        EXPECT_EQ(model->transform()->parent(), models->ActiveWeaponDisplayParents()[rig].Get());
    }
    EXPECT_TRUE(models->ActiveWeaponDisplayParents()[0]->gameObject()->activeSelf());
    // A room player without a weapon yet shows the fallback.
    teamPlayer->OnUpdatePlayerWeapon.Raise(Core::Weapons::NetworkGear::Empty());
    EXPECT_EQ(weapons->Network_ActiveWeapon().BaseWeaponID(), 1001);
    // Exactly one listener, even after three updates. It is the baseline that makes the 0 after
    // the despawn mean something.
    EXPECT_EQ(teamPlayer->OnUpdatePlayerWeapon.Count(), 1u);
    peers[0].runner->Despawn(avatar);
    EXPECT_EQ(teamPlayer->OnUpdatePlayerWeapon.Count(), 0u) << "the despawned avatar no longer listens";
}

TEST_F(PlayerWeapons, TheSelectionLookPutsTheWeaponsIconInTheCatsHandAndSetsItsHoldingType) {
    StartWith({loom::net::GameMode::Host});
    const loom::net::NetworkId id = SpawnPlayer(0);
    auto in = devices->Enter(0);
    RecordingCatDisplay cat;
    auto* player = On<Agents::PlayerAgent>(0, id);
    player->SetCatDisplay(&cat);
    LocalAgentWeaponController* local = On<AgentWeaponController>(0, id)->LocalController();
    ASSERT_NE(local, nullptr);
    // The properties are a temporary that lives until this call returns; only the static asset
    // they point at remains afterwards.
    local->Local_UpdateSelectWeaponVisuals(ShownWeapon().get());
    EXPECT_EQ(cat.selectIcon, "Icon_Shown");
    EXPECT_EQ(cat.animationType, static_cast<int32_t>(EWeaponAnimationType::HandHold));

    // Without a look or without a cat: a warning and nothing changes.
    loom::ScopedLogCapture log;
    // Put back to the unset value, so that a call that gets through despite the warning would be
    // seen.
    cat.animationType = -1;
    // A plain weapon has no display asset, which is the missing look. The icon set earlier must
    // stay as it was.
    local->Local_UpdateSelectWeaponVisuals(TestWeapon(kLentWeapon).get());
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "The property of type WeaponDisplayAsset is null!"));
    EXPECT_EQ(cat.selectIcon, "Icon_Shown");
    EXPECT_EQ(cat.animationType, -1);
    player->SetCatDisplay(nullptr);
    local->Local_UpdateSelectWeaponVisuals(ShownWeapon().get());
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "The property of type IsoCatDisplay is null!"));
    EXPECT_EQ(cat.animationType, -1);
}

TEST(LocalWeaponController, TheCooldownBarFillsThenEmptiesOverTheCancelWindowAndEndsFull) {
    loom::Engine engine(loom::ManualClockOptions());
    auto* bar = loom::GameObject::Create("Bar")->AddComponent<CooldownBar>();
    // One second in all with the last 0.25 s as the cancel window, so the window opens at 0.75 s.
    bar->UpdateAttackDuration(1.0f, 0.25f);
    engine.RunFrames(42);  // 0.7 s
    EXPECT_EQ(bar->FillColor(), bar->cooldownColor);
    // At 0.7 s a fill spread over the whole second would stand at 0.7. More than 0.8 shows that
    // the bar fills over the 0.75 s before the window: 0.7 / 0.75 is about 0.93.
    EXPECT_GT(bar->Fill(), 0.8f);
    engine.RunFrames(15);  // 0.95 s: inside the cancel window
    EXPECT_EQ(bar->FillColor(), bar->cancelWindowColor);
    EXPECT_LT(bar->Fill(), 0.9f);
    // Brings the clock to 67 frames, about 1.12 s, past the end of the cooldown.
    engine.RunFrames(10);
    EXPECT_EQ(bar->FillColor(), bar->cooldownColor);
    EXPECT_EQ(bar->Fill(), 1.0f);
}

TEST(LocalWeaponController, TheWindupBarFillsOverTheHoldBetweenTheChargeStepsReached) {
    using namespace Core::Weapons;
    loom::Engine engine;
    // One bar serves all cases, so each case has to reset it first.
    auto* bar = loom::GameObject::Create("Bar")->AddComponent<CooldownBar>();
    // The fill lasts for the gap between the step reached and the next one, times the maximum
    // hold. From 0 to 1 that is (0.5 - 0.2) * 2 = 0.6 s, and from 1 to 2 it is (1.0 - 0.5) * 2 = 1
    // s. A single step has no next one, so its bar turns to the windup colour and is full at once.
    struct Case {
        std::vector<float> fractions;
        float maxHold;
        int32_t from, to;
        bool windup;         // the bar shows the windup colour afterwards
        float fillDuration;  // 0: full at once
    } cases[] = {
        {{0.2f, 0.5f, 1.0f}, 2.0f, 0, 1, true, 0.6f},
        {{0.2f, 0.5f, 1.0f}, 2.0f, 1, 2, true, 1.0f},
        {{0.2f, 0.5f, 1.0f}, 2.0f, 2, 3, false, 0.0f},  // the last step starts no filling
        {{0.2f, 0.5f, 1.0f}, 2.0f, 3, 0, false, 0.0f},  // a drop changes nothing
        {{0.0f}, 1.0f, 0, 1, true, 0.0f},               // one step held from the start: full
    };
    for (const auto& c : cases) {
        std::vector<ChargeAttackProjectileProperties> steps(c.fractions.size());
        for (size_t i = 0; i < steps.size(); ++i) steps[i].WithNormalizedHoldDuration(c.fractions[i]);
        ChargeAttackProperties charge;
        charge.WithMaxHoldDuration(c.maxHold).WithAutoRelease(true).WithProjectiles(steps);
        WeaponComboProperties combo;
        combo.WithChargeAttack(true).WithChargeAttackProperties(charge);
        auto properties = std::make_shared<WeaponProperties>();
        properties->WithTriggerProperties(WeaponTriggerProperties().WithComboProperties(combo));
        // Stands alone, without a player or a network; the properties and the bar given to it are
        // enough for a change of charge count.
        LocalAgentWeaponController local;
        local.WithActiveWeaponProperties(properties).WithCooldownBar([bar] { return bar; });
        // Leaves the bar full and in the cooldown colour, so a case that should change nothing is
        // recognised by finding it still so.
        bar->UpdateAttackDuration(0.0f, 0.0f);  // full, in the cooldown colour
        local.Local_OnChargeCountChanged(c.from, c.to);
        const std::string label = std::to_string(c.from) + " -> " + std::to_string(c.to);
        EXPECT_EQ(bar->FillColor(), c.windup ? bar->windupColor : bar->cooldownColor) << label;
        EXPECT_NEAR(bar->FillDuration(), c.fillDuration, 1e-5f) << label;
        // No frame runs in this test, so a filling that has just started still stands at 0, and
        // every other bar is full.
        EXPECT_EQ(bar->Fill(), c.fillDuration > 0.0f ? 0.0f : 1.0f) << label;
    }
}

TEST_F(PlayerWeapons, ATelegraphFarAwayLandsTheLobAtTheWeaponsTelegraphDistanceOnTheHost) {
    StartWith({loom::net::GameMode::Host, loom::net::GameMode::Client});
    const loom::net::NetworkId id = SpawnPlayer(1);
    // From here on the test stays on the host and runs no more frames, so no input from the client
    // can overwrite the telegraph position set below.
    auto in = devices->Enter(0);
    auto* direction = On<Agents::AgentDirection>(0, id);
    auto* weapons = On<AgentWeaponController>(0, id);
    // Distances count from the player at (2, 1). For (52, 1) the offset is (50, 0), cut to length
    // 4, which gives (6, 1); (2, 3) is only 2 away and stays; (2, -49) is 50 below and ends at (2,
    // -3). The direction is kept and the length alone is cut.
    struct Case {
        loom::Vector2 telegraph, expected;
    } cases[] = {
        {{52, 1}, {6, 1}},    // 50 units to the right: at the weapon's 4
        {{2, 3}, {2, 3}},     // within reach: as sent
        {{2, -49}, {2, -3}},  // straight down
    };
    for (const auto& c : cases) {
        direction->LocalNetwork_UpdateTelegraphPosition(c.telegraph);
        // Uses at(), so a missing entry throws and fails the test instead of yielding a default
        // position.
        const loom::Vector3 lob =
            weapons->GetDefaultSpawnProjectileParameters().at("lobTargetPosition").Position;
        EXPECT_NEAR(lob.x, c.expected.x, 0.001f) << c.telegraph.x << "," << c.telegraph.y;
        EXPECT_NEAR(lob.y, c.expected.y, 0.001f) << c.telegraph.x << "," << c.telegraph.y;
    }
    // A weapon without a reach of its own still keeps the minimum.
    const loom::Vector3 close = weapons->Network_GetTelegraphPosition(0.0f);
    EXPECT_NEAR(std::hypot(close.x - 2.0f, close.y - 1.0f), AgentWeaponController::LOB_MIN_DISTANCE, 0.001f);
}

// Host-only: the state authority's own player, changed outside ticks.
struct PlayerWeaponSlots : PlayerWeapons {
    void SetUp() override {
        // Builds the one-peer game and caches the player's components. Tests may call the
        // controller directly, since this peer holds state authority.
        StartWith({loom::net::GameMode::Host});
        id = SpawnPlayer(0);
        // Entered after the spawn and kept for the whole test, so the tests need no scope of their
        // own.
        in.emplace(devices->engine(0));
        weapons = On<AgentWeaponController>(0, id);
        buffs = On<CharacterBuffController>(0, id);
        instances = On<AgentWeaponServices>(0, id)->WeaponInstances();
    }
    void TearDown() override {
        // The scope is given up first, because the base TearDown enters the devices itself and
        // then clears the hooks.
        in.reset();
        PlayerWeapons::TearDown();
    }
    Service::WeaponInstanceHelper* Instance(uint16_t instanceID) {
        Service::WeaponInstanceHelper* helper = nullptr;
        // Null when there is no instance with that id, which tests use to see that one is gone.
        // Instances can disappear as weapons change, so they are looked up by id and not cached in
        // SetUp.
        return instances->Network_TryGetWeaponInstance(instanceID, helper) ? helper : nullptr;
    }
    loom::net::NetworkId id;
    std::optional<loom::Engine::Scope> in;
    AgentWeaponController* weapons = nullptr;
    CharacterBuffController* buffs = nullptr;
    Service::WeaponInstanceService* instances = nullptr;
    loom::ScopedLogCapture log;
};

TEST_F(PlayerWeaponSlots, TheGunPointIsTheOffsetOfTheAimsQuadrant) {
    auto* direction = On<Agents::AgentDirection>(0, id);
    // Each offset has its own pair of signs, so the resulting position tells which entry was used.
    weapons->_gunPointWeaponPositions = {{-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
    // Angles count counter-clockwise from straight up. Entry 0 covers the range between 0 and 90,
    // entry 1 starts at exactly 90, entry 2 holds both 180 and 270, and entry 3 covers the rest,
    // including straight up itself. The four axis cases pin down these borders, where a changed
    // comparison would pick the neighbouring entry.
    struct Case {
        loom::Vector2 aim;
        int quadrant;
    } cases[] = {
        {{0, 1}, 3},   // straight up: up-right
        {{-1, 0}, 1},  // exactly 90 from up, counter-clockwise
        {{0, -1}, 2},  // 180
        {{1, 0}, 2},   // 270
        {{-1, 1}, 0},  // up-left
        {{1, 1}, 3},   // up-right
    };
    for (const auto& c : cases) {
        direction->LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection(c.aim);
        const loom::Vector3 at = weapons->Network_GetProjectileSpawnCenter(true);
        const loom::Vector3 expected = weapons->_gunPointWeaponPositions[static_cast<size_t>(c.quadrant)];
        EXPECT_NEAR(at.x, 2.0f + expected.x, 0.001f) << c.aim.x << "," << c.aim.y;
        EXPECT_NEAR(at.y, 1.0f + expected.y, 0.001f) << c.aim.x << "," << c.aim.y;
    }
    // Without exactly four offsets the weapon display's centre stands in.
    weapons->_gunPointWeaponPositions.pop_back();
    // Three offsets are left, so the list is not used at all, not even for a quadrant that still
    // has an entry. The result is the player's own position, (2, 1).
    const loom::Vector3 fallback = weapons->Network_GetProjectileSpawnCenter(true);
    EXPECT_NEAR(fallback.x, 2.0f, 0.001f);
    EXPECT_NEAR(fallback.y, 1.0f, 0.001f);
}

// The collect behaviour hands the hand to the collection gun and back: when
// it is switched off (a downed cat), the active weapon returns.
TEST_F(PlayerWeaponSlots, TheCollectBehaviourGivesTheHandBackToTheWeaponWhenItStops) {
    Service::WeaponToggleService* toggles = On<AgentWeaponServices>(0, id)->Toggle();
    ASSERT_NE(toggles, nullptr);
    auto* player = On<Agents::PlayerAgent>(0, id);
    // The cast is valid because the behaviour is looked up by its type. A null result stays null
    // through it and is caught by the assert.
    auto* collect = static_cast<Agents::CollectResource*>(
        player->Humanoid().TryGetHumanoidBehavior(Agents::EHumanoidBehaviorType::CollectResource));
    ASSERT_NE(collect, nullptr);
    EXPECT_TRUE(toggles->Network_IsActiveWeaponEnabled());
    EXPECT_FALSE(toggles->Network_IsCollectionGunEnabled());

    collect->Network_TryStartCollectingResource();
    EXPECT_FALSE(toggles->Network_IsActiveWeaponEnabled());
    EXPECT_TRUE(toggles->Network_IsCollectionGunEnabled());

    // Stops the behaviour from outside, not through its own end, and the hand must still come
    // back. At each step exactly one of the two is enabled.
    player->Humanoid().Network_DisableBehavior(Agents::EDisableHumanoidBehaviorSource::Dead,
                                               Agents::EHumanoidBehaviorType::CollectResource);
    EXPECT_TRUE(toggles->Network_IsActiveWeaponEnabled());
    EXPECT_FALSE(toggles->Network_IsCollectionGunEnabled());
}

TEST_F(PlayerWeaponSlots, EachNewPrimaryWeaponGetsTheNextInstanceAndTheOneTwoChangesBackGoes) {
    const uint16_t first = weapons->Network_PrimaryWeaponInstanceID();
    EXPECT_EQ(first, 1) << "the spawn's own fallback weapon";
    // Three changes give the ids 2, 3 and 4. The current instance and the one before it are kept,
    // so after the third change 1 and 2 are gone while 3 and 4 remain.
    for (uint16_t expected : {2, 3, 4}) {
        weapons->Network_SetNewPrimaryWeaponAndMainSkill(kLentWeapon, 1);
        EXPECT_EQ(weapons->Network_PrimaryWeaponInstanceID(), expected);
    }
    // Lets the despawns take effect before the lookups.
    devices->RunFrames(2);
    EXPECT_EQ(Instance(1), nullptr);
    EXPECT_EQ(Instance(2), nullptr);
    EXPECT_NE(Instance(3), nullptr);
    EXPECT_NE(Instance(4), nullptr);
    EXPECT_EQ(Instance(0), nullptr) << "no instance has id 0";
}

TEST_F(PlayerWeaponSlots, InstanceBuffsSitOnThePlayerExactlyWhileTheirWeaponIsActive) {
    // Fills the augment slot without making it active; the primary stays in the hand.
    weapons->Network_SetNewAugmentSkillWeaponAndAugmentSkill(kAugmentWeapon, 0);
    Service::WeaponInstanceHelper* primary = Instance(weapons->Network_PrimaryWeaponInstanceID());
    Service::WeaponInstanceHelper* augment = Instance(weapons->Network_AugmentSkillWeaponInstanceID());
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(augment, nullptr);

    // The same buff twice on purpose: the list keeps duplicates, and both must come along when the
    // weapon becomes active.
    augment->Network_TryAddNewWeaponBuff(5);
    augment->Network_TryAddNewWeaponBuff(5);
    EXPECT_EQ(buffs->Network_GetBuffCount(5), 0) << "listed on the inactive weapon only";

    weapons->Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon();
    EXPECT_EQ(weapons->Network_ActiveWeaponID(), kAugmentWeapon);
    EXPECT_EQ(buffs->Network_GetBuffCount(5), 2) << "both listed instances come with the weapon";

    weapons->Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon();
    EXPECT_EQ(weapons->Network_ActiveWeaponID(), 1001);
    EXPECT_EQ(buffs->Network_GetBuffCount(5), 0) << "and leave with it";

    // Cleared while inactive, so there is nothing on the player to remove; the next switch shows
    // that the list itself is empty.
    augment->Network_TryRemoveAndClearAllWeaponBuffs();
    EXPECT_TRUE(augment->WeaponBuffIDs().empty());
    weapons->Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon();
    EXPECT_EQ(buffs->Network_GetBuffCount(5), 0) << "a cleared weapon brings nothing";
}

TEST_F(PlayerWeaponSlots, UnequippingTakesBackOnlyWhatTheWeaponsOwnGrantAdded) {
    // The same buffs from another source, added first.
    loom::Guid other5, other7;
    // Buff 5 can stack, while buff 7 is already at its limit with this one instance. The ids
    // returned let the test ask later for these very instances and not just for a count.
    ASSERT_TRUE(buffs->Network_TryAddBuff(Testing::TestBuff(5), 1, other5));
    ASSERT_TRUE(buffs->Network_TryAddBuff(Testing::TestBuff(7), 1, other7));
    Service::WeaponInstanceHelper* primary = Instance(weapons->Network_PrimaryWeaponInstanceID());
    ASSERT_NE(primary, nullptr);
    primary->Network_TryAddNewWeaponBuff(5);  // active: added at once
    primary->Network_TryAddNewWeaponBuff(7);  // at its stack limit: refused, still listed
    EXPECT_EQ(buffs->Network_GetBuffCount(5), 2);
    EXPECT_EQ(buffs->Network_GetBuffCount(7), 1);
    EXPECT_EQ(primary->WeaponBuffIDs(), (std::vector<uint8_t>{5, 7}));

    // Buff 5 goes from 2 to 1 and the instance that stays must be the older one. Removal by buff
    // type would pass the count and still take the wrong one, which is why the instance is checked
    // as well.
    primary->Network_OnUnequipAsActiveWeapon();
    EXPECT_TRUE(buffs->Network_HasBuffInstance(other5)) << "the older instance of the other source stays";
    EXPECT_EQ(buffs->Network_GetBuffCount(5), 1);
    EXPECT_TRUE(buffs->Network_HasBuffInstance(other7)) << "a refused grant takes nothing back";
}

TEST_F(PlayerWeaponSlots, AnInstanceDespawnedWhileItsWeaponIsActiveTakesItsBuffsOffFirst) {
    // Instance 1, that of the spawn's weapon, which stays active throughout this test.
    Service::WeaponInstanceHelper* active = Instance(weapons->Network_ActiveWeaponInstanceID());
    ASSERT_NE(active, nullptr);
    active->Network_TryAddNewWeaponBuff(5);
    ASSERT_EQ(buffs->Network_GetBuffCount(5), 1);
    // New primaries without a set-active: the active weapon's instance ages out.
    weapons->Network_SetNewPrimaryWeaponAndMainSkill(kLentWeapon, 0);
    // The second change makes instance 1 two changes old, so it is despawned although its weapon
    // is still active. The buff count is read without running a frame, so the buff has to come off
    // within this call.
    weapons->Network_SetNewPrimaryWeaponAndMainSkill(kLentWeapon, 0);
    EXPECT_EQ(buffs->Network_GetBuffCount(5), 0);
}

TEST_F(PlayerWeaponSlots, SwitchingLendingAndTakingBack) {
    // No augment weapon and the primary is the default: nothing happens.
    const int32_t sets = weapons->Network_SetActiveWeaponCount();
    weapons->Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon();
    EXPECT_EQ(weapons->Network_SetActiveWeaponCount(), sets);

    // A lent weapon returns to the primary even when an augment weapon exists.
    weapons->Network_SetNewAugmentSkillWeaponAndAugmentSkill(kAugmentWeapon, 0);
    // Changes the default weapon only, and the zero duration means that no return is scheduled.
    weapons->Network_TemporarilySetDefaultActiveWeapon(kLentWeapon, 0, 0, 0.0f);
    EXPECT_EQ(weapons->Network_DefaultActiveWeaponID(), kLentWeapon);
    EXPECT_EQ(weapons->Network_TickToSetPrimaryWeaponAsActive(), AgentWeaponController::NO_SWITCH_BACK_TICK)
        << "no duration, no switch back";
    // The default is the lent weapon here, so this switch goes back to the primary, 1001. Only the
    // next one, starting from the primary, moves on to the augment weapon.
    weapons->Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon();
    EXPECT_EQ(weapons->Network_ActiveWeaponID(), 1001);
    weapons->Network_TrySwitchPrimaryAndSecondaryWeapon_SetAsDefaultAndActiveWeapon();
    EXPECT_EQ(weapons->Network_ActiveWeaponID(), kAugmentWeapon);

    // An empty lent weapon is refused and schedules nothing.
    weapons->Network_TemporarilySetDefaultActiveWeapon(0, 0, 0, 1.0f);
    EXPECT_EQ(weapons->Network_DefaultActiveWeaponID(), kAugmentWeapon);
    EXPECT_EQ(weapons->Network_TickToSetPrimaryWeaponAsActive(), AgentWeaponController::NO_SWITCH_BACK_TICK);

    // Lent for half a second, active when the skill ends, back on its tick.
    weapons->Network_TemporarilySetDefaultActiveWeapon(kLentWeapon, 0, 0, 0.5f);
    const int32_t back = weapons->Network_TickToSetPrimaryWeaponAsActive();
    // Half a second is half the tick rate, counted from the current tick.
    EXPECT_EQ(back, peers[0].runner->tick() + peers[0].runner->tickRate() / 2);
    // Until the skill ends the lent weapon is merely the default; this call makes it the active
    // one.
    weapons->Network_OnBeforeSkillEnded();
    EXPECT_EQ(weapons->Network_ActiveWeaponID(), kLentWeapon);
    while (peers[0].runner->tick() < back - 1) devices->RunFrame();
    // The switch is bounded from both sides: the lent weapon is still active after the loop that
    // stops short of the return tick, and the next loop runs until that tick has been simulated.
    EXPECT_EQ(weapons->Network_ActiveWeaponID(), kLentWeapon);
    while (peers[0].runner->tick() <= back) devices->RunFrame();
    EXPECT_EQ(weapons->Network_ActiveWeaponID(), 1001);
    EXPECT_EQ(weapons->Network_DefaultActiveWeaponID(), 1001);
    // The schedule is cleared once used, so the return does not fire again.
    EXPECT_EQ(weapons->Network_TickToSetPrimaryWeaponAsActive(), AgentWeaponController::NO_SWITCH_BACK_TICK);
}

TEST(WeaponControllerLayout, TheWordsOfTheControllerAndItsServicesKeepTheirLayout) {
    loom::testing::Devices devices(1);
    auto in = devices.Enter(0);
    loom::Scene* scene = loom::Engine::Current().scenes().CreateScene("Layout");
    auto* go = loom::GameObject::Create("Layout", scene);
    // Word counts cover the networked state, which peers exchange by position. Adding, removing or
    // resizing a networked field changes them, and peers with different layouts would misread each
    // other. The components need no spawn for this, only a scene object to sit on.
    EXPECT_EQ(go->AddComponent<AgentWeaponController>()->wordCount(), 23);
    EXPECT_EQ(go->AddComponent<Service::WeaponNetworkStateService>()->wordCount(), 13);
    EXPECT_EQ(go->AddComponent<Service::WeaponInstanceService>()->wordCount(), 11);
    EXPECT_EQ(go->AddComponent<Service::WeaponInstanceHelper>()->wordCount(), 54);
    // In bytes, unlike the counts above: 20 bytes are five 32-bit words.
    EXPECT_EQ(sizeof(NetworkGearInstance), 20u);
}

TEST(WeaponControllerLayout, TheDispersionAngleIsStoredInThousandths) {
    using Codec = loom::net::StateCodec<float>;
    // The angle is multiplied by 1000 and rounded to the nearest integer. 0.1236 gives 123.6, is
    // stored as 124 and read back as 0.124; -0.0007 gives -0.7 and is stored as -1, where cutting
    // off the fraction would have given 0.
    struct Case {
        float angle;
        int32_t stored;
        float read;
    } cases[] = {{1.5f, 1500, 1.5f}, {0.1236f, 124, 0.124f}, {-0.0007f, -1, -0.001f}, {30.0f, 30000, 30.0f}};
    for (const auto& c : cases) {
        uint32_t word = 0;
        Codec::Write(&word, c.angle);
        // The word is unsigned, so it is cast back to a signed integer to compare negative angles.
        EXPECT_EQ(static_cast<int32_t>(word), c.stored) << c.angle;
        EXPECT_FLOAT_EQ(Codec::Read(&word), c.read) << c.angle;
    }
}

}  // namespace
}  // namespace Quillmoor::Weapons
