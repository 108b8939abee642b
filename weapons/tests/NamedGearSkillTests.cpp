// The named gear skills on a host and a client that predicts its own cat:
// each family's timeline lands on the same ticks on both peers (antiquity's
// steps and end, fortress on and off, the portal's expiry and death reset,
// the ring of fire's box tests, end and hits, the magnet's count, the three axes,
// constant fire, the shadow image), volleys and rings fire where and how
// they should, the three-stage dash moves both peers' caster alike, a
// sequence's buffs never outlive its cast, and an area's buffs are decided
// only where the area is simulated.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>

#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "agents/tests/AgentTestKit.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/hits/HitReceivers.h"
#include "combat/hits/TestCharacterHealth.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/skills/AgentSkillController.h"
#include "weapons/skills/AreaGearSkills.h"
#include "weapons/skills/AttackSequenceGearSkills.h"
#include "weapons/skills/CompoundGearSkills.h"
#include "weapons/skills/GearSkillServices.h"
#include "weapons/skills/StanceGearSkills.h"
#include "weapons/skills/TwoCastGearSkills.h"
#include "weapons/skills/VolleyGearSkills.h"
#include "weapons/tests/WeaponBuffData.h"

namespace Quillmoor::Weapons {
namespace {

using Agents::testing::DevicesFixture;
using loom::net::NetworkId;
using loom::net::NetworkRunner;

constexpr const char* kPlayer = "NamedSkillTest.Player";
// Every test casts from this slot, and IsSkill2Pressed is the control that fires it.
constexpr ESkillType kSlot = ESkillType::AugmentSkill;

// Content by key for the asset references of the test skills.
struct TestAssets final : loom::AssetResolver {
    // The key pairs the pointer type with the name, so one name can serve several types. The
    // assets are borrowed and must stay alive while they are resolved.
    std::map<std::pair<std::type_index, std::string>, void*> assets;
    template <class T>
    void Add(const std::string& key, T* asset) {
        // The conversion to T* happens before the pointer becomes void*. An asset that is looked
        // up through a base reference must therefore be added with that base as T, or the lookup
        // misses it.
        assets[{std::type_index(typeid(T*)), key}] = asset;
    }
    void* Resolve(std::type_index type, std::string_view key) override {
        auto it = assets.find({type, std::string(key)});
        return it == assets.end() ? nullptr : it->second;
    }
};

// Peer 0 is the host and peer 1 the client that owns the cat. Code that touches a peer's objects
// first enters that peer's device, because each device has its own copy of the global state; the
// returned guard keeps the device entered until the end of its scope.
struct NamedSkillPlayers : DevicesFixture {
    // The client's input source copies this whenever it is asked, so a test presses a button by
    // setting a field and running frames.
    Agents::PlayerInputState controls;
    // Owns the skill records. The global lookup hands out raw pointers into this map, by id.
    std::map<uint16_t, std::unique_ptr<GearSkillSO>> skills;
    TestAssets assets;
    loom::AssetResolver* previousResolver = nullptr;
    Core::Projectiles::ProjectileSO bullet;
    // Adds nothing to its base and serves to carry a duration, which is what keeps a test buff
    // alive.
    struct HoldEffect final : EffectSO {};
    HoldEffect hold;
    NetworkId player = 0;

    // A skill of kind S whose helper H is the test template "Test.<id>".
    template <class S, class H>
    S& Define(uint16_t id, int storeCapacity = 0, std::function<void(H&)> configure = {}) {
        // The defaults give an attack of 0.1 s, 6 ticks, and no cooldown, so casts can follow one
        // another directly. Tests override fields through the returned reference, which stays
        // valid because the map owns the object for the whole test.
        auto skill = std::make_unique<S>();
        skill->gearSkillID = id;
        skill->_attackDuration = 0.1f;
        skill->_cooldownDuration = 0.0f;
        // Taken before the move, after which the local pointer is null.
        S& ref = *skill;
        skills[id] = std::move(skill);
        const std::string name = "Test." + std::to_string(id);
        // The registry outlives a single test, so a template left under this name by an earlier
        // run is dropped first.
        loom::TemplateRegistry::Instance().Remove(name);
        // The id and the configure function are captured by value: the builder runs when a helper
        // is spawned, long after this function has returned.
        RegisterGearSkillHelperTemplate(name, storeCapacity, [id, configure](loom::GameObject& root) {
            H* helper = root.AddComponent<H>();
            helper->_skillSO = id;
            if (configure) configure(*helper);
        });
        return ref;
    }
    static std::string HelperName(uint16_t id) { return "Test." + std::to_string(id); }

    void SetUp() override {
        // Remembered so that TearDown can put back whatever resolver was in place before the test.
        previousResolver = loom::AssetResolver::Current();
        loom::AssetResolver::SetCurrent(&assets);
        bullet._simpleKinematicBoxProjectileFields->DefaultSpeed = 5.0f;
        assets.Add<Core::Projectiles::ProjectileSO>("bullet", &bullet);
        // An unknown id gives null. The lambda refers to the fixture, so TearDown has to clear it.
        GearSkillSO::lookup = [this](uint16_t id) -> const GearSkillSO* {
            auto it = skills.find(id);
            return it == skills.end() ? nullptr : it->second.get();
        };
        // The three hooks are installed before the player template is registered and before a cat
        // is built, so that the agents built later get their hitbox, weapon and skill parts.
        Core::Projectiles::InstallPlayerHitboxReceivers();
        InstallPlayerWeaponController();
        InstallPlayerSkillController();
        auto& registry = loom::TemplateRegistry::Instance();
        // The player template is the same for all these tests, so one registration is kept across
        // them.
        if (!registry.Has(kPlayer)) registry.Register(kPlayer, Agents::BuildPlayerAgent);
        // A fixed seed makes the simulated network behave the same on each run, which tests that
        // compare exact ticks depend on.
        network.SetSeed(7);
        network.SetConditions({0.05, 0.01, 0.0});
        // Both runners simulate physics, but the client alone provides input, so a cat moves or
        // casts through the client's controls or not at all.
        beforeStart = [](size_t peer, NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            if (peer == 1) runner.SetProvideInput(true);
        };
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        for (size_t peer = 0; peer < 2; ++peer) {
            auto in = devices->Enter(peer);
            Testing::InstallTestBuffData();
            loom::AssetResolver::SetCurrent(&assets);  // each device keeps its own
        }
        // Test buffs last while their one effect does (a buff without one
        // ends at once); the host's records serve both peers, buffs being
        // told apart by id.
        hold._effectDuration = 100.0f;
        assets.Add<EffectSO>("hold", &hold);
        for (size_t peer = 0; peer < 2; ++peer) {
            auto in = devices->Enter(peer);
            // The buff records belong to a device, so both devices need the effect added to their
            // own copies of 5 and 7.
            for (uint8_t id : {5, 7}) Testing::TestBuff(id)->_effects = {loom::AssetRef<EffectSO>("hold")};
            if (peer == 0) {
                assets.Add<BuffData>("buff5", Testing::TestBuff(5));
                assets.Add<BuffData>("buff7", Testing::TestBuff(7));
            }
        }
        auto in = devices->Enter(1);
        // Set while the client's device is entered, since the host must not pick up these
        // controls. Returning true reports that input was available.
        Agents::PlayerAgent::localControls =
            Agents::PlayerAgent::ControlsSource([this](Agents::PlayerInputState& out) {
                out = controls;
                return true;
            });
    }
    void TearDown() override {
        // The fixture may get here without devices when the start failed, and then there is
        // nothing to undo on them.
        if (devices) {
            for (size_t peer = 0; peer < 2; ++peer) {
                auto in = devices->Enter(peer);
                loom::AssetResolver::SetCurrent(nullptr);
            }
            auto in = devices->Enter(1);
            Agents::PlayerAgent::localControls = Agents::PlayerAgent::ControlsSource();
        }
        // These hooks and the lookup are process-wide. Left in place, they would leak into the
        // next test, and the lookup would refer to a destroyed fixture.
        Agents::PlayerHitboxExtension = nullptr;
        Agents::PlayerWeaponExtension = nullptr;
        Agents::TestCharacterHitExtension = nullptr;
        GearSkillSO::lookup = nullptr;
        // Done outside any device, so it restores the resolver that SetUp replaced, not a device's
        // own.
        loom::AssetResolver::SetCurrent(previousResolver);
    }
    // The client's cat, holding skill `id` in the augment slot.
    void SpawnWith(uint16_t id) {
        // The client's player reference is read on its own runner and then used on the host, which
        // spawns the cat with that player as owner. Thirty frames let the object reach the client
        // before anything there is asked of it.
        loom::net::PlayerRef owner;
        {
            auto in = devices->Enter(1);
            owner = peers[1].runner->localPlayer();
        }
        {
            auto in = devices->Enter(0);
            player = peers[0]
                         .runner
                         ->Spawn(
                             kPlayer, {2, 1, 0}, loom::Quaternion::identity(), owner,
                             [](NetworkRunner&, loom::net::NetworkObject& o) {
                                 // Runs in the spawn callback, before the agent's spawn is
                                 // completed, so the agent is prepared by the time its networked
                                 // state is set up.
                                 o.GetComponent<Agents::PlayerAgent>()->OnBeforeSpawned();
                             },
                             std::nullopt, true)
                         ->id();
        }
        devices->RunFrames(30);
        {
            auto client = devices->Enter(1);
            // Published on the client's own message hub, once its cat exists there.
            MessageHubSingleton::Instance()->Publish(MessageHubEvents::GameManagerCompletedLoadingEvent{});
        }
        Equip(id);
    }
    void Equip(uint16_t id) {
        {
            // The skill is set on the host, and the frames afterwards carry it to the client.
            // Volley tests call this again to swap skills on the same cat.
            auto in = devices->Enter(0);
            On<AgentSkillController>(0)->Network_SetSkill(kSlot, id);
            On<Agents::PlayerAgent>(0)->SaveNetworkState();
        }
        devices->RunFrames(30);
    }
    template <class T>
    T* On(size_t peer) {
        // Null as long as this peer does not know the player object. Call it with the peer's
        // device entered.
        auto* object = peers[peer].runner->FindObject(player);
        return object ? object->GetComponent<T>() : nullptr;
    }
    Service::GearSkillNetworkRuntimeService* Runtime(size_t peer) {
        // Stays null when the slot has no runtime. The player must already exist on this peer,
        // since the controller is used unchecked.
        Service::GearSkillNetworkRuntimeService* runtime = nullptr;
        On<AgentSkillController>(peer)->Network_TryGetSkillRuntime(kSlot, runtime);
        return runtime;
    }
    template <class H>
    H* Helper(size_t peer) {
        // The helper is found through the slot's networked state, which holds its object id, and
        // then in this peer's runner. The result is null if the id is 0, if the object has not
        // arrived here, or if it carries no component of type H. H may be a base class, as the
        // volley test uses it.
        auto* state = Runtime(peer) ? Runtime(peer)->NetworkState() : nullptr;
        auto* object = state ? peers[peer].runner->FindObject(state->NetworkObjectId()) : nullptr;
        return object ? object->GetComponent<H>() : nullptr;
    }
    // The client taps the augment skill; the host's cast-start tick (the
    // test skills attack without delay).
    int32_t Cast() {
        // 3 frames pressed and 20 released, 23 in all: enough for the press to reach the host and
        // the result to come back. A 6-tick attack is over by then, but effects lasting half a
        // second or more are still running.
        controls.IsSkill2Pressed = true;
        devices->RunFrames(3);
        controls.IsSkill2Pressed = false;
        devices->RunFrames(20);
        auto in = devices->Enter(0);
        return Runtime(0)->AttackTick();
    }
    int32_t Tick(size_t peer) { return peers[peer].runner->tick(); }
    // Runs frames, calling `sample(peer, tick)` on both peers after each.
    void Watch(int frames, const std::function<void(size_t, int32_t)>& sample) {
        // Each peer is sampled with its own tick. The client predicts, so the two need not be on
        // the same tick after a frame; comparisons have to go by tick, not by frame.
        for (int f = 0; f < frames; ++f) {
            devices->RunFrame();
            for (size_t peer : {0u, 1u}) {
                auto in = devices->Enter(peer);
                sample(peer, Tick(peer));
            }
        }
    }
    int32_t BuffCount(size_t peer, uint8_t buff) {
        auto* controller =
            dynamic_cast<CharacterBuffController*>(On<Agents::PlayerAgent>(peer)->CharacterBuffController());
        // -1 means the controller is of another kind, so it can't be mistaken for a buff that is
        // absent.
        return controller ? controller->Network_GetBuffCount(buff) : -1;
    }
};

TEST_F(NamedSkillPlayers, AntiquityStepsOnItsIntervalEndsOnItsTickAndDamageTakesExactlyTheGainBack) {
    // At 60 ticks a second: step 5 every 20 ticks, 60 ticks from the last cast.
    auto& skill = Define<AntiquityGearSkillSO, AntiquityGearSkillHelper>(3001);
    // 1/3 s is 20 ticks and 1 s is 60 ticks, which gives steps at +0, +20 and +40.
    skill._attackIncreasePerInterval = 5;
    skill._increaseAntiquityInterval = 1.0f / 3.0f;
    skill._antiquityDuration = 1.0f;
    skill._helperPrefab = HelperName(3001);
    SpawnWith(3001);
    // A later sample of the same tick overwrites the earlier one, so the map ends with the last
    // value seen for it.
    std::map<size_t, std::map<int32_t, int32_t>> added;  // peer: tick -> total after it
    int32_t start = 0;
    {
        // The cast is spelled out instead of using Cast so that sampling covers the cast tick
        // itself. Before the helper exists on a peer there is nothing to record.
        controls.IsSkill2Pressed = true;
        Watch(3, [&](size_t peer, int32_t tick) {
            if (auto* h = Helper<AntiquityGearSkillHelper>(peer)) added[peer][tick] = h->AntiquityAdded();
        });
        controls.IsSkill2Pressed = false;
        Watch(100, [&](size_t peer, int32_t tick) {
            if (auto* h = Helper<AntiquityGearSkillHelper>(peer)) added[peer][tick] = h->AntiquityAdded();
        });
        auto in = devices->Enter(0);
        // The attack tick remains readable after the attack, so it can be fetched once the
        // sampling is done.
        start = Runtime(0)->AttackTick();
    }
    for (size_t peer : {0u, 1u}) {
        SCOPED_TRACE("peer " + std::to_string(peer));
        auto& totals = added[peer];
        // The pairs sit on both sides of each change: 5 still holds at +19 and 10 starts at +20.
        // At +60 a fourth step would fall due, but the end comes on that tick and takes the whole
        // 15 back.
        const std::vector<std::pair<int32_t, int32_t>> expected = {{start, 5},       {start + 19, 5},
                                                                   {start + 20, 10}, {start + 40, 15},
                                                                   {start + 59, 15}, {start + 60, 0}};
        for (auto [tick, total] : expected) {
            // Indexing the map would insert a 0 for a tick that was not sampled, so its presence
            // is asserted first.
            ASSERT_TRUE(totals.contains(tick)) << tick - start;
            EXPECT_EQ(totals[tick], total) << "at +" << tick - start;
        }
    }
    // A second run: two steps, then the caster is hurt on the host.
    Cast();
    devices->RunFrames(25);
    {
        auto in = devices->Enter(0);
        auto* helper = Helper<AntiquityGearSkillHelper>(0);
        // Exactly two steps, +0 and +20, have been taken and the one at +40 is still to come, so
        // the damage has 10 to take back.
        ASSERT_EQ(helper->AntiquityAdded(), 10);
        // The damage is handled within this call. No frame runs before the checks, so the gain and
        // the end tick must be cleared at once and not on the next tick.
        On<Agents::PlayerAgent>(0)->PlayerHealth().Server_OnReceivedDamage();
        EXPECT_FALSE(helper->IsOnAntiquity());
        EXPECT_EQ(helper->AntiquityAdded(), 0);
        EXPECT_EQ(helper->EndAntiquityTick(), 0);
    }
    // The client learns of the ending from the host, hence the wait before its effects are
    // counted.
    devices->RunFrames(20);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(Helper<AntiquityGearSkillHelper>(peer)->Local_VfxCount(), 0u)
            << "the effects of both steps returned";
    }
}

TEST_F(NamedSkillPlayers, AnAntiquityCastWhileRunningAddsAStepAtOnceAndMovesTheEnd) {
    auto& skill = Define<AntiquityGearSkillSO, AntiquityGearSkillHelper>(3002);
    skill._attackIncreasePerInterval = 5;
    skill._increaseAntiquityInterval = 1.0f / 3.0f;
    skill._antiquityDuration = 1.0f;
    skill._helperPrefab = HelperName(3002);
    SpawnWith(3002);
    Cast();  // 23 frames in: two steps (+0, +20)
    Cast();
    auto in = devices->Enter(0);
    auto* helper = Helper<AntiquityGearSkillHelper>(0);
    const int32_t second = Runtime(0)->AttackTick();
    // The duration and the interval both restart from the second cast: the end moves to 60 ticks
    // after it and the next step to 20 ticks after it.
    EXPECT_EQ(helper->EndAntiquityTick(), second + 60);
    EXPECT_EQ(helper->NextIncreaseAntiquityTick(), second + 20);
    // 5 + 5 from the first cast and 5 from the second make the lower bound.
    EXPECT_GE(helper->AntiquityAdded(), 15) << "a step at once beside the earlier ones";
}

TEST_F(NamedSkillPlayers, FortressModeTogglesWithItsOwnSecondCastTimingsAndDeathEndsIt) {
    auto& skill = Define<FortressModeGearSkillSO, FortressModeGearSkillHelper>(3003);
    // The first cast's cooldown is 0.5 s, 30 ticks, and the second's 1 s, 60 ticks. The difference
    // tells later which of the two casts the runtime took.
    skill._cooldownDuration = 0.5f;
    skill._secondCastCooldownDuration = 1.0f;
    skill._secondCastAttackDuration = 0.1f;
    skill._fortressModeBuff = loom::AssetRef<BuffData>("buff7");
    skill._helperPrefab = HelperName(3003);
    SpawnWith(3003);
    struct Step {
        bool on;
        int32_t cooldownTicks, castCount;
    };
    // A cast that turns the mode on leaves a count of 1, and the one that turns it off brings it
    // back to 0. The third step leaves the mode on, so the death below has something to end.
    for (Step step : {Step{true, 30, 1}, Step{false, 60, 0}, Step{true, 30, 1}}) {
        const int32_t start = Cast();
        // With the 23 frames of Cast this outlasts even the 60-tick cooldown, so the next cast is
        // not refused.
        devices->RunFrames(60);
        for (size_t peer : {0u, 1u}) {
            SCOPED_TRACE("peer " + std::to_string(peer) + (step.on ? " on" : " off"));
            auto in = devices->Enter(peer);
            EXPECT_EQ(Helper<FortressModeGearSkillHelper>(peer)->IsInFortressMode(), step.on);
            EXPECT_EQ(Runtime(peer)->NetworkState()->CastCount(), step.castCount);
            EXPECT_EQ(Runtime(peer)->NetworkState()->EndCooldownTick() - start, step.cooldownTicks);
            EXPECT_EQ(BuffCount(peer, 7), step.on ? 1 : 0);
        }
    }
    {
        auto in = devices->Enter(0);
        // Death is reported on the host alone. The client has to drop the mode and the buff from
        // the state it receives.
        On<AgentSkillController>(0)->Network_OnAgentDead();
    }
    devices->RunFrames(20);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_FALSE(Helper<FortressModeGearSkillHelper>(peer)->IsInFortressMode()) << peer;
        EXPECT_EQ(BuffCount(peer, 7), 0) << peer;
        EXPECT_EQ(Runtime(peer)->NetworkState()->GetPreviousState().CastCount(), 0)
            << "next cast is a first cast";
    }
    // The proof that the count was really reset: 30 ticks belong to the first cast, whereas a
    // leftover count of 1 would have given 60.
    const int32_t start = Cast();
    auto in = devices->Enter(0);
    EXPECT_EQ(Runtime(0)->NetworkState()->EndCooldownTick() - start, 30) << "first-cast cooldown after death";
}

TEST_F(NamedSkillPlayers, APortalBringsTheCasterBackExpiresAfterItsLiveTimeAndIsResetByDeath) {
    auto& skill = Define<PortalGearSkillSO, PortalGearSkillHelper>(3004);
    skill._portalPrefab = HelperName(3004);
    // 1 s is 60 ticks. Cast takes 23 frames, so a second cast right after the first still finds
    // the portal open.
    skill._portalMaxLiveTime = 1.0f;
    SpawnWith(3004);
    // Placed, then the caster walks off and comes back through it.
    const int32_t placed = Cast();
    {
        auto in = devices->Enter(0);
        auto* portal = Helper<PortalGearSkillHelper>(0);
        ASSERT_TRUE(portal->IsActivated());
        // The live time runs from the cast tick, not from when the helper became visible.
        EXPECT_EQ(portal->MaxLiveTimeEndTick(), placed + 60);
    }
    Cast();
    devices->RunFrames(20);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* portal = Helper<PortalGearSkillHelper>(peer);
        EXPECT_FALSE(portal->IsActivated()) << peer;
        // One teleport and one showing on either peer. The client simulates ticks again when it
        // predicts, and that must not play the visuals twice.
        EXPECT_EQ(portal->TeleportCount(), 1) << peer;
        EXPECT_EQ(portal->Local_TeleportVisualsPlayed(), 1) << "both visuals once on peer " << peer;
        EXPECT_EQ(Runtime(peer)->NetworkState()->CastCount(), 0) << peer;
    }
    // Expiry: the next cast after the live time is a first cast again.
    Cast();
    // 23 + 70 frames pass the 60-tick live time with no second cast.
    devices->RunFrames(70);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_FALSE(Helper<PortalGearSkillHelper>(peer)->IsActivated()) << peer;
        EXPECT_EQ(Runtime(peer)->NetworkState()->GetPreviousState().CastCount(), 0) << peer;
    }
    Cast();
    {
        auto in = devices->Enter(0);
        // If the expiry had left the count at 1, this cast would have tried to teleport and no
        // portal would be open now.
        EXPECT_TRUE(Helper<PortalGearSkillHelper>(0)->IsActivated()) << "placed anew";
        On<AgentSkillController>(0)->Network_OnAgentDead();
        // Checked without running a frame: the host closes the portal and resets the count inside
        // the death call.
        EXPECT_FALSE(Helper<PortalGearSkillHelper>(0)->IsActivated());
        EXPECT_EQ(Runtime(0)->NetworkState()->CastCount(), 0);
    }
    // Coordinates keep three decimals over the network, so -1.2345 comes back as -1.235.
    EXPECT_EQ(PortalGearSkillHelper::DecodeCoordinate(PortalGearSkillHelper::EncodeCoordinate(-1.2345f)),
              -1.235f);
}

TEST_F(NamedSkillPlayers, TheRingOfFireTestsItsBoxEveryIntervalAndEndsOneTickAfterItsDuration) {
    // Interval and duration are not set here, so the test holds the helper's own defaults: a box
    // test every 30 ticks for 600 ticks.
    Define<RingOfFireGearSkillSO, RingOfFireGearSkillHelper>(3005)._ringOfFirePrefab = HelperName(3005);
    SpawnWith(3005);
    const int32_t T = Cast();
    // With the frames of Cast this runs past T + 601, so the ring has ended on both peers.
    devices->RunFrames(640);
    std::vector<int32_t> expected;
    // k runs from 0 to 20 inclusive, which makes 21 tests, the last on T + 600.
    for (int32_t k = 0; k <= 20; ++k) expected.push_back(T + 30 * k);
    for (size_t peer : {0u, 1u}) {
        SCOPED_TRACE("peer " + std::to_string(peer));
        auto in = devices->Enter(peer);
        auto* ring = Helper<RingOfFireGearSkillHelper>(peer);
        // Comparing the whole list also shows that the client, which may simulate a tick more than
        // once, records each box test a single time.
        EXPECT_EQ(ring->Local_BoxTestTicks, expected) << "T, T + 30, ..., T + 600";
        // The end lies one tick after the duration so that the test due on T + 600 still takes
        // place.
        EXPECT_EQ(ring->EndDurationTick(), T + 601);
        EXPECT_FALSE(ring->IsSpawned());
    }
}

TEST_F(NamedSkillPlayers, TheMagnetsCountGoesOneTwoZeroAndItsTimerReturnsItToTheFirstCast) {
    auto& skill = Define<MagneticPullGearSkillSO, MagneticPullGearSkillHelper>(
        3006, 8, [](MagneticPullGearSkillHelper& h) {
            h._projectileSO = loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet");
            h._aoeProjectileSO = loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet");
            // 1 s is 60 ticks, so a magnet thrown by one Cast is still out when the next Cast
            // follows.
            h._despawnTimer = 1.0f;
        });
    skill._magneticPullHelperPrefab = HelperName(3006);
    // 0.75 s is 45 ticks. The first cast keeps the zero cooldown from Define, so 45 can come from
    // the second cast alone.
    skill._secondCastCooldownDuration = 0.75f;
    skill._secondCastAttackDuration = 0.1f;
    SpawnWith(3006);
    std::map<size_t, std::set<int32_t>> counts;
    // Sampling begins after Cast has run its 23 frames, well past the 6-tick attack, so a 2 seen
    // here would have outlived the attack.
    auto sample = [&](size_t peer, int32_t) {
        counts[peer].insert(Runtime(peer)->NetworkState()->CastCount());
    };
    Cast();
    Watch(5, sample);
    {
        auto in = devices->Enter(0);
        EXPECT_GE(Helper<MagneticPullGearSkillHelper>(0)->ProjectileIndex(), 0) << "a magnet was thrown";
    }
    const int32_t second = Cast();
    Watch(5, sample);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(Runtime(peer)->NetworkState()->CastCount(), 0) << peer;
        EXPECT_FALSE(counts[peer].contains(2)) << "2 lasts only within the attack";
        EXPECT_EQ(Runtime(peer)->NetworkState()->EndCooldownTick() - second, 45) << "second-cast cooldown";
    }
    // Thrown again and left: the timer brings the first cast back.
    Cast();
    devices->RunFrames(70);
    auto in = devices->Enter(0);
    EXPECT_EQ(Runtime(0)->NetworkState()->CastCount(), 0);
    EXPECT_EQ(Runtime(0)->NetworkState()->GetPreviousState().CastCount(), 0);
}

TEST_F(NamedSkillPlayers, ConstantFireShootsFromItsStartEveryIntervalUpToItsDuration) {
    ConstantFireActionSO action;
    action._projectileSO = loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet");
    action._helperPrefab = HelperName(3007);
    // One object goes in under two types: the skill refers to it as a general action and the
    // helper as the concrete one. Changing its fields between casts therefore affects both.
    assets.Add<CompoundGearSkillActionSO>("fire", &action);
    assets.Add<ConstantFireActionSO>("fire", &action);
    auto& skill = Define<CompoundGearSkillSO, ConstantFireGearSkillHelper>(
        3007, 32,
        [](ConstantFireGearSkillHelper& h) { h._actionSO = loom::AssetRef<ConstantFireActionSO>("fire"); });
    skill._actionsOnAttack = {loom::AssetRef<CompoundGearSkillActionSO>("fire")};
    SpawnWith(3007);
    struct Case {
        // 0.5 s at 0.1 s is a shot on ticks 0, 6, 12, 18, 24 and 30, six in all, as the shot on
        // the closing tick counts. A duration of 0 leaves the first shot.
        float duration, interval;
        int32_t shots;
    } cases[] = {{0.5f, 0.1f, 6},
                 {0.0f, 0.1f, 1},
                 // No interval: the next shot is due on the begin tick, which
                 // the helper's own step (after the runtime's) still reaches.
                 {0.5f, 0.0f, 2}};
    // The spawner keeps counting across casts, so the expected totals add up: 6, 7, 9. The store
    // capacity of 32 leaves room for them.
    int32_t fired = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("duration " + std::to_string(c.duration) + " interval " + std::to_string(c.interval));
        action._constantFireDuration = c.duration;
        action._fireInterval = c.interval;
        Cast();
        // Longer than the 30 ticks of the longest burst, so firing has stopped before the next
        // case changes the action's fields.
        devices->RunFrames(60);
        fired += c.shots;
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            auto* helper = Helper<ConstantFireGearSkillHelper>(peer);
            EXPECT_FALSE(helper->IsFiring()) << peer;
            EXPECT_EQ(helper->_projectileSpawner->NetworkProjectileCount(), fired)
                << "floor(D / I) + 1, peer " << peer;
        }
    }
}

TEST_F(NamedSkillPlayers, TheThreeStageDashMovesTheCasterAlikeOnBothPeersAndStagesKeepTheirTicks) {
    auto& skill = Define<LadyOfTheLakeGearSkillSO, LadyOfTheLakeGearSkillHelper>(
        3008, 8, [](LadyOfTheLakeGearSkillHelper& h) {
            // All three stages push with the same force for 0.1 s, 6 ticks, which is shorter than
            // a stage of 15 ticks.
            h._attack1AddForce = h._attack2AddForce = h._attack3AddForce = 8.0f;
            h._attack1AddForceDuration = h._attack2AddForceDuration = h._attack3AddForceDuration = 0.1f;
        });
    skill._helperPrefab = HelperName(3008);
    // Three stages of 0.25 s take 45 ticks, so the cast is lengthened to 60 ticks to hold them
    // all.
    skill._attackDuration = 1.0f;
    for (auto* stage : {&skill._attack1, &skill._attack2, &skill._attack3}) {
        stage->ProjectileSO = loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet");
        stage->AttackDuration = 0.25f;
        stage->AttackDelay = 0.1f;
    }
    skill._attack2.AttackDelay = 0.0f;  // the shot in the tick that begins the stage
    SpawnWith(3008);
    loom::Vector3 before;
    {
        auto in = devices->Enter(0);
        before = On<Agents::PlayerAgent>(0)->transform()->position();
    }
    const int32_t T = Cast();
    // Waits until the cast is over and both peers have settled, because positions taken in
    // mid-dash would belong to different ticks.
    devices->RunFrames(120);
    loom::Vector3 after[2];
    for (size_t peer : {0u, 1u}) {
        SCOPED_TRACE("peer " + std::to_string(peer));
        auto in = devices->Enter(peer);
        auto* helper = Helper<LadyOfTheLakeGearSkillHelper>(peer);
        // Stage 1 begins on T and shoots after its 6-tick delay. Stage 2 begins on T + 15 and
        // shoots at once. Stage 3 begins on T + 30 and shoots on T + 36. Each stage start counts
        // from the previous start, not from the previous shot.
        EXPECT_EQ(helper->Attack1Tick(), T + 6);
        EXPECT_EQ(helper->StartAttack2Tick(), T + 15);
        EXPECT_EQ(helper->Attack2Tick(), T + 15);
        EXPECT_EQ(helper->StartAttack3Tick(), T + 30);
        EXPECT_EQ(helper->Attack3Tick(), T + 36);
        EXPECT_EQ(helper->AttackState(), LadyOfTheLakeGearSkillHelper::EAttackState::Attack3);
        // One shot per stage, and no repeats from the client's prediction.
        EXPECT_EQ(helper->_projectileSpawner->NetworkProjectileCount(), 3);
        after[peer] = On<Agents::PlayerAgent>(peer)->transform()->position();
    }
    // The distance is measured on the host; the client is then held to the host's position to
    // within a thousandth.
    const float moved = std::hypot(after[0].x - before.x, after[0].y - before.y);
    EXPECT_GT(moved, 0.5f) << "three dashes moved the caster";
    EXPECT_NEAR(after[0].x, after[1].x, 1e-3f);
    EXPECT_NEAR(after[0].y, after[1].y, 1e-3f);
}

TEST_F(NamedSkillPlayers, NoSequenceBuffOutlivesItsCastEvenWithoutItsHelper) {
    auto& skill = Define<WeaponSequenceOneGearSkillSO, WeaponSequenceOneGearSkillHelper>(3009, 8);
    skill._helperPrefab = HelperName(3009);
    // The cast lasts 30 ticks and the attack comes 12 ticks in, so buff 5 should span the whole
    // cast and buff 7 the part from the attack on.
    skill._attackDuration = 0.5f;
    skill._attackDelay = 0.2f;
    skill._startToEndBuffs = {loom::AssetRef<BuffData>("buff5")};
    skill._activeToEndBuffs = {loom::AssetRef<BuffData>("buff7")};
    SpawnWith(3009);
    // The run without a helper comes last because it breaks the link to the helper for good.
    for (bool helperGone : {false, true}) {
        SCOPED_TRACE(helperGone ? "helper gone mid-cast" : "helper present");
        // The button is worked by hand to stop after 20 frames, while the 30-tick cast is still
        // running.
        controls.IsSkill2Pressed = true;
        devices->RunFrames(3);
        controls.IsSkill2Pressed = false;
        devices->RunFrames(17);
        {
            auto in = devices->Enter(0);
            EXPECT_EQ(BuffCount(0, 5), 1) << "held from the start";
            // Id 0 makes the helper unreachable from the runtime. The buffs must then be removed
            // without its aid.
            if (helperGone) Runtime(0)->NetworkState()->SetNetworkObjectId(0);
        }
        // Enough for the rest of the cast to end and for the client to hear of it. The buffs
        // themselves would last 100 s, so a count of 0 means they were taken away.
        devices->RunFrames(40);
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            EXPECT_EQ(BuffCount(peer, 5), 0) << peer;
            EXPECT_EQ(BuffCount(peer, 7), 0) << peer;
        }
    }
}

TEST_F(NamedSkillPlayers, TheShadowImageRepeatsTheWeaponsShotsAndLastsOneTickBeyondItsDuration) {
    auto& skill = Define<ShadowImageGearSkillSO, ShadowImageGearSkillHelper>(3010);
    skill._helperPrefab = HelperName(3010);
    // 0.5 s is 30 ticks, and the end tick is set one further, to A + 31.
    skill._shadowImageDuration = 0.5f;
    SpawnWith(3010);
    const int32_t A = Cast();
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* helper = Helper<ShadowImageGearSkillHelper>(peer);
        EXPECT_TRUE(helper->IsShadowImageActive()) << peer;
        EXPECT_EQ(helper->EndShadowImageTick(), A + 31) << peer;
        // The fired event is raised directly on each peer in place of a real shot, so the image's
        // reaction can be counted without the weapon.
        On<AgentWeaponController>(peer)->Local_OnWeaponFiredEvent();
    }
    // 23 frames of Cast and 30 more pass the 31 ticks, so the second event finds no image.
    devices->RunFrames(30);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* helper = Helper<ShadowImageGearSkillHelper>(peer);
        EXPECT_FALSE(helper->IsShadowImageActive()) << peer;
        On<AgentWeaponController>(peer)->Local_OnWeaponFiredEvent();
        EXPECT_EQ(helper->Local_AttacksPlayed(), 1) << "the shot while up, not the one after, peer " << peer;
    }
}

TEST_F(NamedSkillPlayers, AnAreaGivesItsBuffWhereItIsSimulatedAndDespawnsAfterItsDuration) {
    // This skill is never cast. It is here because SpawnWith needs one to give the client a cat.
    Define<SimpleGearSkillSO, RingOfFireGearSkillHelper>(3011);
    SpawnWith(3011);
    const std::string area = "Test.RoyalProminance";
    loom::TemplateRegistry::Instance().Remove(area);
    // The area is spawned directly by name, not through a skill slot, so its template is built by
    // hand with its network object and a box wide enough for both cats.
    loom::TemplateRegistry::Instance().Register(area, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* helper = root.AddComponent<RoyalProminanceGearSkillHelper>();
        helper->_damageReductionBuff = loom::AssetRef<BuffData>("buff5");
        helper->_boxExtents = {6.0f, 6.0f, 1.0f};
    });
    // A second cat, the host's own, stands in the box too: on the client it
    // is a proxy.
    loom::net::PlayerRef client;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    {
        auto in = devices->Enter(0);
        peers[0].runner->Spawn(
            kPlayer, {2, 1, 0}, loom::Quaternion::identity(), peers[0].runner->localPlayer(),
            [](NetworkRunner&, loom::net::NetworkObject& o) {
                o.GetComponent<Agents::PlayerAgent>()->OnBeforeSpawned();
            },
            std::nullopt, true);
    }
    devices->RunFrames(30);
    // The host simulates every area and offers the buff to both cats in either case. The client
    // offers nothing as a mere proxy; with input authority it simulates the area too, but decides
    // for its own cat alone.
    const struct {
        bool clientAuthority;
        int32_t hostOffers, clientOffers;
    } cases[] = {
        {false, 2, 0},  // a proxy area offers nothing
        {true, 2, 1},   // the client simulates it: only its own cat, not the host's proxy
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientAuthority ? "client authority" : "no input authority");
        NetworkId id = 0;
        {
            auto in = devices->Enter(0);
            // The area is centred on the client's cat. The host's cat was spawned on the same spot
            // and nothing has moved either of them.
            auto* object = peers[0].runner->Spawn(area, On<Agents::PlayerAgent>(0)->transform()->position(),
                                                  loom::Quaternion::identity(),
                                                  c.clientAuthority ? client : loom::net::PlayerRef::None());
            id = object->id();
            EXPECT_EQ(object->GetComponent<RoyalProminanceGearSkillHelper>()->DespawnTick(),
                      peers[0].runner->tick() + 181);
            // Read straight after the spawn with no frame in between, so the offers are made as
            // part of spawning.
            EXPECT_EQ(object->GetComponent<RoyalProminanceGearSkillHelper>()->Local_BuffOffers, c.hostOffers);
        }
        devices->RunFrames(10);
        {
            auto in = devices->Enter(1);
            auto* object = peers[1].runner->FindObject(id);
            ASSERT_NE(object, nullptr);
            // Confirms the premise of the case: without input authority the client's copy is a
            // proxy.
            EXPECT_EQ(object->IsProxy(), !c.clientAuthority);
            EXPECT_EQ(object->GetComponent<RoyalProminanceGearSkillHelper>()->Local_BuffOffers,
                      c.clientOffers);
        }
        // Together with the 10 frames before, this passes the despawn tick 181 ticks after the
        // spawn.
        devices->RunFrames(200);
        auto in = devices->Enter(0);
        EXPECT_EQ(peers[0].runner->FindObject(id), nullptr) << "despawned";
    }
}

TEST_F(NamedSkillPlayers, ThreeAxesCycleSilverIronGoldAndSilverAgainOnBothPeers) {
    BaseWeaponSO gold, silver, iron;
    gold.baseWeaponID = 11001;
    silver.baseWeaponID = 11036;
    iron.baseWeaponID = 11048;
    assets.Add<BaseWeaponSO>("gold", &gold);
    assets.Add<BaseWeaponSO>("silver", &silver);
    assets.Add<BaseWeaponSO>("iron", &iron);
    // No helper prefab is set on this skill, so the helper type named here merely fills Define's
    // second parameter.
    auto& skill = Define<ThreeAxesGearSkillSO, AntiquityGearSkillHelper>(3012);
    skill._goldenAxe = loom::AssetRef<BaseWeaponSO>("gold");
    skill._silverAxe = loom::AssetRef<BaseWeaponSO>("silver");
    skill._ironAxe = loom::AssetRef<BaseWeaponSO>("iron");
    SpawnWith(3012);
    // The count after a cast names the axe in hand: 1 silver, 2 iron, 0 gold. The fourth cast
    // shows that the cycle wraps round to silver.
    const struct {
        int32_t castCount;
        uint16_t weapon;
    } cycle[] = {{1, 11036}, {2, 11048}, {0, 11001}, {1, 11036}};
    for (const auto& step : cycle) {
        Cast();
        devices->RunFrames(20);
        for (size_t peer : {0u, 1u}) {
            SCOPED_TRACE("peer " + std::to_string(peer) + ", weapon " + std::to_string(step.weapon));
            auto in = devices->Enter(peer);
            EXPECT_EQ(Runtime(peer)->NetworkState()->CastCount(), step.castCount);
            // The client must reach the same weapon as the host, so the swap is checked on both
            // after the frames have carried it over.
            EXPECT_EQ(On<AgentWeaponController>(peer)->Network_DefaultActiveWeaponID(), step.weapon);
            EXPECT_EQ(On<AgentWeaponController>(peer)->Network_DefaultActiveWeaponLevel(), 0)
                << "the augment slot's level";
        }
    }
}

TEST_F(NamedSkillPlayers, VolleysLeaveOnTheAttackTickOnBothPeersAndFullEnergyRainSpendsEnergy) {
    auto& shotgun = Define<ShotgunGearSkillSO, ShotgunGearSkillHelper>(3013, 8);
    shotgun._helperPrefab = HelperName(3013);
    shotgun._projectileSO = loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet");
    // Four projectiles make the ring's expected four fire ticks; the count is set here so that it
    // doesn't depend on a default.
    auto& printer = Define<MoneyPrinterGearSkillSO, MoneyPrinterGearSkillHelper>(
        3014, 8, [](MoneyPrinterGearSkillHelper& h) {
            h._totalProjectiles = 4;
            h._radius = 2.0f;
            h._projectileSO = loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet");
        });
    printer._moneyPrinterPrefab = HelperName(3014);
    auto& rain = Define<RainOfGloryGearSkillSO, RainOfGloryGearSkillHelper>(3015, 8);
    rain._helperPrefab = HelperName(3015);
    // Both branches of the rain shoot the same bullet, so the shot can't tell them apart. Buff 5
    // can: it is given in the full-energy branch alone.
    rain._defaultProjectile = rain._projectileWhenFullEnergy =
        loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet");
    rain._energyToConsumeWhenFullEnergy = 400;
    rain._buffsToApplyWhenFullEnergy = {loom::AssetRef<BuffData>("buff5")};
    using Data = HeatDetectionGearSkillSO::ProjectileData;
    auto& heat = Define<HeatDetectionGearSkillSO, HeatDetectionGearSkillHelper>(3019, 8);
    heat._helperPrefab = HelperName(3019);
    // One entry in each list, reaching up to 1.0, so the cast fires one bullet whether or not the
    // energy is depleted.
    heat._projectileDataList = {Data{loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet"), 1.0f}};
    heat._depletedStateProjectileDataList = {
        Data{loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet"), 1.0f}};
    auto& rockets = Define<RocketManiaGearSkillSO, RocketManiaGearSkillHelper>(3020, 8);
    rockets._helperPrefab = HelperName(3020);
    rockets._attack.ProjectileSO = loom::AssetRef<Core::Projectiles::ProjectileSO>("bullet");
    // 0.1 s is 6 ticks and 0.15 s is 9 ticks.
    rockets._attack.AttackDelay = 0.1f;
    rockets._attack.AttackInterval = 0.15f;
    SpawnWith(3013);
    // The fan and the ring put all their shots on the attack tick. The rockets wait one interval
    // even before the first: 6 + 9 = 15, then 24 and 33.
    const struct {
        uint16_t skill;
        std::vector<int32_t> fireTicks;  // from the cast
    } volleys[] = {
        {3013, {0, 0, 0}},     // the fan
        {3014, {0, 0, 0, 0}},  // the ring
        {3015, {0}},           // the rain at full energy
        {3019, {0}},           // the heat band
        {3020, {15, 24, 33}},  // delay 6 ticks, then every 9
    };
    for (const auto& v : volleys) {
        SCOPED_TRACE("skill " + std::to_string(v.skill));
        // SpawnWith has already equipped the first skill.
        if (v.skill != 3013) Equip(v.skill);
        const int32_t attack = Cast();
        // Cast leaves about 20 frames after the press and these add 30, which covers the last
        // rocket at +33.
        devices->RunFrames(30);
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // Asked for by the base class, since the loop goes through five different helpers.
            // Each skill has a helper of its own, so the counts start from zero for each.
            auto* helper = Helper<GearSkillHelper>(peer);
            ASSERT_NE(helper, nullptr);
            auto* spawner = helper->_projectileSpawner.Get();
            // A fatal check, because the loop below reads one record for each expected shot.
            ASSERT_EQ(spawner->NetworkProjectileCount(), static_cast<int32_t>(v.fireTicks.size()))
                << "peer " << peer;
            for (size_t slot = 0; slot < v.fireTicks.size(); ++slot)
                EXPECT_EQ(spawner->Store()->ReadRecord(static_cast<int>(slot)).FireTick,
                          attack + v.fireTicks[slot])
                    << "peer " << peer << " shot " << slot;
        }
    }
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // None of the other skills in this test gives buff 5, so a count of 1 shows that the rain
        // took its full-energy branch, and once.
        EXPECT_EQ(BuffCount(peer, 5), 1) << "full energy: the buff after the shot, peer " << peer;
    }
}

TEST_F(NamedSkillPlayers, ACompoundDashRunsAlongTheLookForTheCastAndStopsAtItsEndWithNoHelper) {
    AddDashActionSO dash, stop;
    dash._dashSpeed = 6;
    stop._stopDash = true;
    // Added under the base type because the skill's lists refer to actions by that type.
    assets.Add<CompoundGearSkillActionSO>("dash", &dash);
    assets.Add<CompoundGearSkillActionSO>("stop", &stop);
    auto& skill = Define<CompoundGearSkillSO, ConstantFireGearSkillHelper>(3016);
    // 0.5 s at speed 6 allows about 3 units, so the bound of 1 below leaves ample room. The two
    // actions are tied to the start and the end of this duration.
    skill._attackDuration = 0.5f;
    skill._cantMoveDuringSkillDuration = false;
    skill._actionsOnAttackDurationStart = {loom::AssetRef<CompoundGearSkillActionSO>("dash")};
    skill._actionsOnAttackDurationEnd = {loom::AssetRef<CompoundGearSkillActionSO>("stop")};
    SpawnWith(3016);
    loom::Vector3 before[2];
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // Each peer records its own start. The host's pair gives the distance, and the end
        // positions of both are compared with each other.
        before[peer] = On<Agents::PlayerAgent>(peer)->transform()->position();
    }
    Cast();
    devices->RunFrames(40);
    loom::Vector3 after[2];
    for (size_t peer : {0u, 1u}) {
        SCOPED_TRACE("peer " + std::to_string(peer));
        auto in = devices->Enter(peer);
        auto* player = On<Agents::PlayerAgent>(peer);
        after[peer] = player->transform()->position();
        // The stop action must hand movement back. Were acceleration still off, the cat could no
        // longer be steered after the dash.
        EXPECT_TRUE(player->Move()->Network_IsAccelerationEnabled()) << "stopped and let go";
        // The template is registered, yet neither action needs a helper, so none is spawned and
        // the id stays 0.
        EXPECT_EQ(Runtime(peer)->NetworkState()->NetworkObjectId(), 0u) << "no local actions: no helper";
    }
    EXPECT_GT(std::hypot(after[0].x - before[0].x, after[0].y - before[0].y), 1.0f)
        << "dashed for half a second";
    EXPECT_NEAR(after[0].x, after[1].x, 1e-3f);
    EXPECT_NEAR(after[0].y, after[1].y, 1e-3f);
}

TEST_F(NamedSkillPlayers, ScaleOfSoulCountsEachCastAndShowsItOnEveryPeerWithNoFallenFriend) {
    Define<ScaleOfSoulGearSkillSO, ScaleOfSoulGearSkillHelper>(3017)._helperPrefab = HelperName(3017);
    SpawnWith(3017);
    // Two casts with nobody to revive: the count and the display go by casts, not by successful
    // revives.
    Cast();
    Cast();
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* helper = Helper<ScaleOfSoulGearSkillHelper>(peer);
        EXPECT_EQ(helper->ReviveCount(), 2) << peer;
        // Shown twice for two casts on the client as well, so simulating a tick again does not
        // repeat the display.
        EXPECT_EQ(helper->Local_RevivesShown(), 2) << "once per cast, peer " << peer;
    }
}

TEST_F(NamedSkillPlayers, TheRingOfFireHurtsAFoeInItsBoxAlikeOnBothPeers) {
    // The receivers are installed before the foe is spawned, so that it is built able to take
    // hits. TearDown removes the hook again.
    Core::Projectiles::InstallTestCharacterHitReceivers();
    Agents::RegisterAgentTemplates();
    Define<RingOfFireGearSkillSO, RingOfFireGearSkillHelper>(3018, 0, [](RingOfFireGearSkillHelper& h) {
        h._damageActionData =
            Core::Projectiles::DamageActionData::CreateWithDefaults(30, EAttribute::Strength);
        // 1 s and a box of 4 by 4 replace the defaults, so the ring ends within the 90 frames
        // below.
        h._duration = 1.0f;
        h._boxExtents = {4.0f, 4.0f, 1.0f};
    })._ringOfFirePrefab = HelperName(3018);
    SpawnWith(3018);
    NetworkId foe = 0;
    {
        auto in = devices->Enter(0);
        // Half a unit to the side of the caster's spawn point at x = 2, well inside the box.
        foe = peers[0].runner->Spawn(std::string(Agents::TestCharacterTemplate), {2.5f, 1.0f, 0.0f})->id();
    }
    // Lets the foe appear on the client before the ring starts testing.
    devices->RunFrames(20);
    Cast();
    devices->RunFrames(90);
    int32_t hp[2] = {0, 0};
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* object = peers[peer].runner->FindObject(foe);
        ASSERT_NE(object, nullptr) << peer;
        hp[peer] = object->GetComponent<Core::Projectiles::TestCharacterHealth>()->CurrentHP();
    }
    // The exact loss is left open, as it depends on how many box tests hit; what matters is that
    // there was damage and that both peers agree on the amount.
    EXPECT_LT(hp[0], Core::Projectiles::TestCharacterHealth::DefaultMaxHP) << "hurt by the ring";
    EXPECT_EQ(hp[0], hp[1]);
}

// The volleys' geometry, the heat bands and the spawn draws, without peers.

TEST(GearSkillVolleys, TheShotgunFansAlongItsSpreadAndLobsEachShotAlongItsTurn) {
    // Three shots 15 degrees apart, centred on the look direction. The target lies d = 4 from the
    // fire position, and each shot's target is that offset turned by the shot's angle.
    const auto shots = ShotgunGearSkillHelper::Volley(3, 15, {0, 0, 1}, {1, 0}, {4, 0, 1});
    ASSERT_EQ(shots.size(), 3u);
    const float angles[] = {-15.0f, 0.0f, 15.0f};
    for (size_t i = 0; i < 3; ++i) {
        const float a = angles[i] * 3.14159265f / 180.0f;
        EXPECT_NEAR(shots[i].direction.x, std::cos(a), 1e-5f) << i;
        EXPECT_NEAR(shots[i].direction.y, std::sin(a), 1e-5f) << i;
        EXPECT_NEAR(shots[i].lobTargetPosition.x, 4.0f * std::cos(a), 1e-4f) << i;
        // For +15 degrees the target is x = 4 * cos 15 = 3.86 and y = 2 * sin 15 = 0.52: the
        // vertical part is halved for the isometric view. The height is 1 + 2 * 4 = 9.
        EXPECT_NEAR(shots[i].lobTargetPosition.y, 2.0f * std::sin(a), 1e-4f) << "half the y offset, " << i;
        EXPECT_NEAR(shots[i].lobTargetPosition.z, 9.0f, 1e-5f) << "F.z + 2d, " << i;
    }
    // With the target on the fire position d is 0, so there is nothing to turn and nothing to add
    // to the height. The result is z = 3 from the fire position, not 7 from the target.
    for (const auto& shot : ShotgunGearSkillHelper::Volley(3, 15, {1, 2, 3}, {0, 1}, {1, 2, 7})) {
        EXPECT_FLOAT_EQ(shot.lobTargetPosition.x, 1.0f) << "a telegraph on the fire position";
        EXPECT_FLOAT_EQ(shot.lobTargetPosition.y, 2.0f);
        EXPECT_FLOAT_EQ(shot.lobTargetPosition.z, 3.0f);
    }
}

TEST(GearSkillVolleys, TheMoneyPrinterFiresOutwardFromAnIsometricEllipse) {
    // Four shots stand at 0, 90, 180 and 270 degrees. With radius 2 they are 2 away along x but 1
    // along y, because y is halved. The directions keep length 1 all round.
    const auto ring = MoneyPrinterGearSkillHelper::Ring({0, 0, 0}, 2.0f, 4);
    const loom::Vector3 positions[] = {{2, 0, 0}, {0, 1, 0}, {-2, 0, 0}, {0, -1, 0}};
    const loom::Vector3 directions[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    ASSERT_EQ(ring.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(ring[i].first.x, positions[i].x, 1e-5f) << i;
        EXPECT_NEAR(ring[i].first.y, positions[i].y, 1e-5f) << i;
        EXPECT_NEAR(ring[i].second.x, directions[i].x, 1e-5f) << i;
        EXPECT_NEAR(ring[i].second.y, directions[i].y, 1e-5f) << i;
    }
}

TEST(GearSkillVolleys, HeatDetectionPicksByEnergyBandsAndOffsetsTheDepletedPick) {
    using Data = HeatDetectionGearSkillSO::ProjectileData;
    HeatDetectionGearSkillSO skill;
    // The entries carry no projectile because the index alone is tested. Each number is the upper
    // bound of a band, in falling order.
    skill._projectileDataList = {Data{{}, 1.0f}, Data{{}, 0.6f}, Data{{}, 0.3f}};
    // The pick is the last entry whose bound is not below the level. 0.45 passes 1.0 and 0.6 but
    // not 0.3, so it gets index 1. A level equal to a bound belongs to that entry, as 0.6 and 0.3
    // show, and a level above all bounds falls back to index 0.
    const struct {
        float level;
        int32_t index;
    } cases[] = {{0.8f, 0}, {0.6f, 1}, {0.45f, 1}, {0.3f, 2}, {0.1f, 2}, {1.5f, 0}};
    for (auto c : cases) EXPECT_EQ(skill.GetProjectileIndex(c.level, false), c.index) << c.level;
    skill._projectileDataList.resize(2);
    skill._depletedStateProjectileDataList = {Data{{}, 1.0f}, Data{{}, 0.5f}};
    // Depleted entries are numbered after the normal ones. 0.2 picks entry 1 of the depleted list,
    // and two normal entries make it 3; 0.9 picks entry 0, giving 2.
    EXPECT_EQ(skill.GetProjectileIndex(0.2f, true), 3) << "the depleted pick plus the normal count";
    EXPECT_EQ(skill.GetProjectileIndex(0.9f, true), 2);
    // An empty list has no pick and gives -1. An index beyond the four entries of both lists gives
    // null instead of reading past them.
    EXPECT_EQ(HeatDetectionGearSkillSO::GetProjectileIndexFromList({}, 0.5f), -1);
    EXPECT_EQ(skill.GetProjectileSO(9), nullptr);
}

TEST(GearSkillVolleys, CharacterSpawnsDrawTheSamePositionsForTheSameTick) {
    for (size_t i = 0; i < 3; ++i) {
        // The same centre, tick, index and radius are passed twice and must match exactly, not
        // nearly: peers that work out a spawn for the same tick then agree on it without sending
        // the position.
        const auto a = SpawnCharacterActionSO::SpawnPosition({1, 2, 3}, 500, i, 2.0f);
        const auto b = SpawnCharacterActionSO::SpawnPosition({1, 2, 3}, 500, i, 2.0f);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, 3.0f);
        // The draw stays within the radius in the plane and leaves the height alone. The small
        // margin allows for float rounding.
        EXPECT_LE(std::hypot(a.x - 1.0f, a.y - 2.0f), 2.0f + 1e-5f);
        // Radius 0 has to give the centre itself, with no rounding left over, hence the exact
        // comparison.
        const auto still = SpawnCharacterActionSO::SpawnPosition({1, 2, 3}, 500, i, 0.0f);
        EXPECT_EQ(still.x, 1.0f) << "no offset: at the caster";
        EXPECT_EQ(still.y, 2.0f);
    }
}

}  // namespace
}  // namespace Quillmoor::Weapons
