// Gear skills on the shipped player object: a host and a client that
// predicts its own cat cast a skill on the same ticks (start, attack moment,
// end, cooldown) with the cast's locks held and released alike; charges
// refill on their ticks; runtimes spawned by prediction carry the key both
// peers compute and are taken over by the host's; slot changes despawn what
// they replace, a cast ends cleanly when its runtime goes, and empty slots
// and a full disable list are refused; a weapon lying in the world equips a
// player standing on it once; the aim telegraph places its marker from the
// touch or the auto-aim vector and hides it the frame after the touch ends.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "agents/AgentDirection.h"
#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "agents/tests/AgentTestKit.h"
#include "combat/hits/HitReceivers.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/settings/Const.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/render/Camera.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/PlayerWeapons.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/pickup/NetworkWeaponPickup.h"
#include "weapons/skills/AgentSkillController.h"
#include "weapons/skills/SimpleGearSkillHelper.h"
#include "weapons/telegraph/AimTelegraph.h"
#include "weapons/tests/WeaponBuffData.h"

namespace Quillmoor::Weapons {
namespace {

using Agents::testing::DevicesFixture;
using loom::net::NetworkId;
using loom::net::NetworkRunner;
using Service::GearSkillNetworkRuntimeService;

// Plays gear skills, pickups and the aim telegraph on a simulated host, peer 0, and a predicting
// client, peer 1, in one process. The usual path is that the host spawns a player owned by the
// client and fills a skill slot, frames carry this to the client, the client's scripted controls
// tap the button, and the test compares what both peers did. RecordingSkill writes each hook it
// hears into a global journal by runner and tick, which is how the two timelines are compared.
// Code that touches one peer's objects first enters that peer's device. Static hooks that capture
// test data are cleared before that data is gone.
constexpr const char* kPlayer = "SkillTest.Player";
constexpr const char* kHelper = "SkillTest.Helper";
// SetUp defines this skill for each test of the fixture: attack after 0.25 s, end after 0.5 s,
// cooldown 2 s. Tests that need other values define ids 2001 to 2004.
constexpr uint16_t kSkill = 1005;

// What each peer's simulation and presentation did, by hook, on which ticks.
struct Journal {
    // A predicting client may run a tick again when it resimulates. The set folds repeats of a
    // tick into one entry, so a size of 1 means one distinct tick, not one call.
    std::map<const NetworkRunner*, std::map<std::string, std::set<int32_t>>> ticks;
    // Plain counters, unlike the tick sets: a presentation hook that ran twice would show as 2.
    std::map<const NetworkRunner*, std::map<std::string, int>> localCalls;
    // Whether the caster could accelerate at the attack moment.
    std::map<const NetworkRunner*, std::set<bool>> movableAtAttack;
    // Drops the recorded sets themselves, so a reference obtained from Ticks must not be used
    // after this.
    void Clear() { *this = Journal{}; }
};
// The skill hooks are const, so their notes go here and not into the definition. SetUp empties it,
// and tests that cast several times clear it again between casts.
Journal journal;

// A skill definition that notes its hooks in the journal. The start, attack and end hooks then
// pass on to the base class, so the helper still does its normal work and can be checked too; the
// cancel hook and the local attack hook stop at the note.
class RecordingSkill final : public SimpleHelperGearSkillSO {
public:
    // Not owned. The test that sets it must keep the object alive while frames run; null stands
    // for a skill without a shot.
    const Core::Projectiles::ProjectileSO* projectile = nullptr;
    const Core::Projectiles::ProjectileSO* Projectile() const override { return projectile; }
    // Files the hook under the runner's current tick, which during a resimulation is the tick
    // being replayed. Without a bearer or a runner there is no peer to file it under, and nothing
    // is noted.
    void Note(const ISkillCallbacksContext& context, const char* hook) const {
        Agents::Agent* agent = context.WeaponBearer();
        NetworkRunner* r = agent ? agent->runner() : nullptr;
        if (r) journal.ticks[r][hook].insert(r->tick());
    }
    void Network_OnAttackDurationStart(const ISkillCallbacksContext& c,
                                       const ISkillRuntimeProperties& p) const override {
        Note(c, "start");
        SimpleHelperGearSkillSO::Network_OnAttackDurationStart(c, p);
    }
    // Reads the movement lock before the base class acts on the attack, so the value is the state
    // the cast had set up by then. Replayed ticks add to the same set: a single pass with the cat
    // free to move would leave true in it and fail the comparison with {false}.
    void Network_OnAttack(const ISkillCallbacksContext& c, const ISkillRuntimeProperties& p) const override {
        Note(c, "attack");
        if (auto* player = dynamic_cast<Agents::PlayerAgent*>(c.WeaponBearer()))
            journal.movableAtAttack[player->runner()].insert(player->Move()->Network_IsAccelerationEnabled());
        SimpleHelperGearSkillSO::Network_OnAttack(c, p);
    }
    void Network_OnAttackDurationEnd(const ISkillCallbacksContext& c,
                                     const ISkillRuntimeProperties& p) const override {
        Note(c, "end");
        SimpleHelperGearSkillSO::Network_OnAttackDurationEnd(c, p);
    }
    void Network_OnAttackCancelled(const ISkillCallbacksContext& c,
                                   const ISkillRuntimeProperties&) const override {
        Note(c, "cancelled");
    }
    // Counts calls instead of ticks, because a peer is expected to present an attack once however
    // often it simulates it.
    void Local_OnAttack(const ISkillCallbacksContext& c) const override {
        Agents::Agent* agent = c.WeaponBearer();
        if (agent && agent->runner()) ++journal.localCalls[agent->runner()]["attack"];
    }
};

// Starts the two peers, installs what a player object needs and offers short helpers for the
// tests. Peer 0 is always the host and peer 1 the client whose input is scripted.
struct SkillPlayers : DevicesFixture {
    // The client's control source copies this whenever it is asked, so changing a field between
    // frames is how a test presses a button or aims.
    Agents::PlayerInputState controls;
    std::map<uint16_t, std::unique_ptr<RecordingSkill>> skills;

    // Takes its times in seconds. Defining an id again destroys the earlier definition, so do it
    // while no slot holds that id, and set extra fields through the returned reference before the
    // host puts the skill in a slot.
    RecordingSkill& Define(uint16_t id, float cooldown, float delay, float duration) {
        auto& skill = skills[id];
        skill = std::make_unique<RecordingSkill>();
        skill->gearSkillID = id;
        skill->_cooldownDuration = cooldown;
        skill->_attackDelay = delay;
        skill->_attackDuration = duration;
        skill->_gearSkillHelperPrefab = kHelper;
        return *skill;
    }

    void SetUp() override {
        journal.Clear();
        Define(kSkill, 2.0f, 0.25f, 0.5f);
        // An id that was never defined, 0 included, gives null. The lambda captures the fixture,
        // so TearDown has to remove it.
        GearSkillSO::lookup = [this](uint16_t id) -> const GearSkillSO* {
            auto it = skills.find(id);
            return it == skills.end() ? nullptr : it->second.get();
        };
        // The installs come before the player template is registered and the peers start, so they
        // are in place when the first player is built.
        Core::Projectiles::InstallPlayerHitboxReceivers();
        InstallPlayerWeaponController();
        InstallPlayerSkillController();
        // The list holds the ids that tests in this fixture define with this helper; a test that
        // brings a new id should add it here.
        RegisterSimpleGearSkillHelperTemplate(kHelper, {kSkill, 2001, 2002, 2003, 2004});
        auto& registry = loom::TemplateRegistry::Instance();
        // A name registered by an earlier test is kept, and registering is skipped.
        if (!registry.Has(kPlayer)) registry.Register(kPlayer, Agents::BuildPlayerAgent);
        // A fixed seed keeps the simulated link's behaviour the same from run to run, which
        // matters because the tests compare exact ticks.
        network.SetSeed(5);
        network.SetConditions({0.05, 0.01, 0.0});
        // Called per peer before its runner starts. The host provides no input, so the casts come
        // from the client's controls alone.
        beforeStart = [](size_t peer, NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            if (peer == 1) runner.SetProvideInput(true);
        };
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        // The buff data is installed once per device, as each peer is entered in turn.
        for (size_t peer = 0; peer < 2; ++peer) {
            auto in = devices->Enter(peer);
            Testing::InstallTestBuffData();
        }
        // The control source is set with the client entered, and returning true tells the agent
        // that controls are available.
        auto in = devices->Enter(1);
        Agents::PlayerAgent::localControls =
            Agents::PlayerAgent::ControlsSource([this](Agents::PlayerInputState& out) {
                out = controls;
                return true;
            });
    }
    // The device set may be missing if SetUp stopped early, hence the check. The lookup and the
    // control source capture the fixture and would point at a destroyed object in the next test if
    // they stayed.
    void TearDown() override {
        if (devices) {
            auto in = devices->Enter(1);
            Agents::PlayerAgent::localControls = Agents::PlayerAgent::ControlsSource();
        }
        Agents::PlayerHitboxExtension = nullptr;
        Agents::PlayerWeaponExtension = nullptr;
        GearSkillSO::lookup = nullptr;
    }
    // Spawns the player on the host with the client as its input authority, so the client predicts
    // it. The client's player reference is read with the client entered, the spawn made with the
    // host entered. The returned id is valid on both peers, whose objects differ.
    NetworkId SpawnClientPlayer() {
        loom::net::PlayerRef owner;
        {
            auto in = devices->Enter(1);
            owner = peers[1].runner->localPlayer();
        }
        auto in = devices->Enter(0);
        const NetworkId id = peers[0]
                                 .runner
                                 ->Spawn(
                                     kPlayer, {2, 1, 0}, loom::Quaternion::identity(), owner,
                                     [](NetworkRunner&, loom::net::NetworkObject& o) {
                                         // Runs in the spawn callback, before the object goes live
                                         // on the network.
                                         o.GetComponent<Agents::PlayerAgent>()->OnBeforeSpawned();
                                     },
                                     std::nullopt, true)
                                 ->id();
        // Gives the object time to cross the link, since later lookups on the client expect it to
        // be there.
        devices->RunFrames(30);
        auto client = devices->Enter(1);
        // Published with the client entered, so it goes to the client's own message hub.
        MessageHubSingleton::Instance()->Publish(MessageHubEvents::GameManagerCompletedLoadingEvent{});
        return id;
    }
    // The object must already exist on that peer, because the lookup result is used directly. Have
    // the peer entered before working with the returned component.
    template <class T>
    T* On(size_t peer, NetworkId id) {
        return peers[peer].runner->FindObject(id)->GetComponent<T>();
    }
    // The host gives the slot a skill between ticks.
    void HostSetsSkill(NetworkId player, ESkillType type, uint16_t skill) {
        auto in = devices->Enter(0);
        // The slot is changed outside a tick, so the state has to be saved explicitly for the
        // following ticks to build on it.
        On<AgentSkillController>(0, player)->Network_SetSkill(type, skill);
        On<Agents::PlayerAgent>(0, player)->SaveNetworkState();
    }
    // The client taps the augment skill button.
    void TapAugment() {
        // The button is down for three frames and up on return, but no frame has yet carried the
        // release. Run frames after this before expecting the cast.
        controls.IsSkill2Pressed = true;
        devices->RunFrames(3);
        controls.IsSkill2Pressed = false;
    }
    // Asking for a hook that was never noted creates an empty set, so a missing event compares
    // equal to an empty expectation and needs no special case.
    const std::set<int32_t>& Ticks(size_t peer, const char* hook) {
        return journal.ticks[peers[peer].runner.Get()][hook];
    }
    // Gives null when the slot has no runtime. It enters the peer by itself, so it can be called
    // from outside; enter the peer again before using what it returns.
    GearSkillNetworkRuntimeService* Runtime(size_t peer, NetworkId player, ESkillType type) {
        auto in = devices->Enter(peer);
        GearSkillNetworkRuntimeService* runtime = nullptr;
        On<AgentSkillController>(peer, player)->Network_TryGetSkillRuntime(type, runtime);
        return runtime;
    }
};

// The installed aim queries ask the agent's own skill controller and weapon:
// the slots it holds, no cast, an enabled weapon outside any combo start-up,
// and with a main camera the screen point of the cat's weapon.
TEST_F(SkillPlayers, TheAimQueriesAnswerFromThePlayersOwnSkillsAndWeapon) {
    const NetworkId id = SpawnClientPlayer();
    HostSetsSkill(id, ESkillType::AugmentSkill, kSkill);
    devices->RunFrames(10);
    auto in = devices->Enter(1);
    auto* agent = On<Agents::PlayerAgent>(1, id);
    ASSERT_NE(agent, nullptr);
    Agents::LocalAimDirectionInput::Queries q = agent->AimQueries();
    // Each query is a function object that may be unset, and calling an empty std::function
    // throws, so all five are checked before use.
    ASSERT_TRUE(q.hasSkill && q.isAnySkillActive && q.isActiveWeaponEnabled && q.isInComboStartupDuration &&
                q.weaponDisplayScreenPosition);
    EXPECT_TRUE(q.hasSkill(ESkillType::AugmentSkill));
    EXPECT_FALSE(q.hasSkill(ESkillType::MainSkill));
    EXPECT_FALSE(q.isAnySkillActive());
    EXPECT_TRUE(q.isActiveWeaponEnabled());
    EXPECT_FALSE(q.isInComboStartupDuration());
    EXPECT_EQ(q.weaponDisplayScreenPosition(), std::nullopt) << "no main camera";
    // The camera is added after the queries were obtained, and the same query then gives a point.
    // It must therefore look for the main camera at each call and not remember the earlier answer.
    auto* cameraObject = loom::GameObject::Create("Camera", peers[1].scene);
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<loom::render::Camera>();
    loom::Transform* point = agent->transform()->Find("WeaponDisplay");
    ASSERT_NE(point, nullptr);
    // The child's world position is projected to pixels, and the depth in z is dropped for the
    // comparison.
    const loom::Vector3 expected = camera->WorldToScreenPoint(point->position());
    EXPECT_EQ(q.weaponDisplayScreenPosition(), (loom::Vector2{expected.x, expected.y}));
}

TEST_F(SkillPlayers, ACastPlaysItsTimelineOnTheSameTicksOnTheHostAndThePredictingClient) {
    const NetworkId id = SpawnClientPlayer();
    HostSetsSkill(id, ESkillType::AugmentSkill, kSkill);
    devices->RunFrames(20);
    TapAugment();
    // Long enough to pass the cooldown's end, 120 ticks after the start.
    devices->RunFrames(150);

    ASSERT_EQ(Ticks(0, "start").size(), 1u) << "one cast on the host";
    const int32_t start = *Ticks(0, "start").begin();
    // The host's start tick is the reference for both peers. A client that began the cast when the
    // host's state arrived, and not by prediction, would be some ticks late and fail.
    for (size_t peer : {0u, 1u}) {
        SCOPED_TRACE("peer " + std::to_string(peer));
        EXPECT_EQ(Ticks(peer, "start"), std::set<int32_t>{start});
        EXPECT_EQ(Ticks(peer, "attack"), std::set<int32_t>{start + 15}) << "ceil(0.25 s x 60)";
        EXPECT_EQ(Ticks(peer, "end"), std::set<int32_t>{start + 30}) << "ceil(0.5 s x 60)";
        EXPECT_EQ(journal.movableAtAttack[peers[peer].runner.Get()], std::set<bool>{false})
            << "locked mid-cast";
        auto* runtime = Runtime(peer, id, ESkillType::AugmentSkill);
        ASSERT_NE(runtime, nullptr);
        auto in = devices->Enter(peer);
        EXPECT_EQ(runtime->NetworkState()->EndCooldownTick(), start + 120) << "ceil(2 s x 60)";
        EXPECT_FALSE(runtime->Network_IsActive());
        auto* player = On<Agents::PlayerAgent>(peer, id);
        EXPECT_TRUE(player->Move()->Network_IsAccelerationEnabled()) << "released at the end tick";
        EXPECT_FALSE(player->Move()->Network_IsIntangible());
        // The helper counted each moment once and every peer played it once.
        auto [helper, invalid] = GearSkillUtilities::GetNetworkObjectHelperInstance<SimpleGearSkillHelper>(
            GearSkillUtilities::GetSkillContext(player),
            GearSkillUtilities::GetSkillRuntimeProperties(ESkillType::AugmentSkill));
        ASSERT_FALSE(invalid);
        // The counts belong to the helper's networked instance, so they show that replaying ticks
        // on the client didn't count a moment twice.
        EXPECT_EQ(helper->OnAttackStartCount(), 1);
        EXPECT_EQ(helper->OnAttackCount(), 1);
        EXPECT_EQ(helper->OnAttackEndCount(), 1);
        // The client may simulate the attack tick several times, yet its presentation has to come
        // out as one call.
        EXPECT_EQ(journal.localCalls[peers[peer].runner.Get()]["attack"], 1);
    }
}

TEST_F(SkillPlayers, TheTimelineFollowsTheDefinitionsDelaysDurationsAndCooldown) {
    const NetworkId id = SpawnClientPlayer();
    struct Case {
        uint16_t skill;
        float cooldown, delay, duration;
        std::optional<int32_t> attack;  // from the start; none: no attack
        int32_t end, cooldownEnd;
    } cases[] = {
        {2001, 2.0f, 0.25f, 0.5f, 15, 30, 120},
        {2002, 1.0f, 0.0f, 0.5f, 0, 30, 60},              // attack in the start tick
        {2003, 0.5f, 0.0f, 0.0f, 0, 0, 30},               // starts and ends in one tick
        {2004, 1.0f, 0.5f, 0.25f, std::nullopt, 15, 60},  // ends before its attack
    };
    // The same player runs through the cases in turn, each with an id of its own, so no definition
    // is replaced while a slot still holds it.
    for (const Case& c : cases) {
        SCOPED_TRACE("skill " + std::to_string(c.skill));
        Define(c.skill, c.cooldown, c.delay, c.duration);
        // Without this the start of the previous case would stay in the journal and the check for
        // a single start would fail.
        journal.Clear();
        HostSetsSkill(id, ESkillType::AugmentSkill, c.skill);
        devices->RunFrames(20);
        TapAugment();
        // The latest end is 30 ticks after the start, so 100 frames are enough. The cooldown's end
        // is read as a stored tick and need not have been reached, as in the first case with 120.
        devices->RunFrames(100);
        ASSERT_EQ(Ticks(0, "start").size(), 1u);
        const int32_t start = *Ticks(0, "start").begin();
        for (size_t peer : {0u, 1u}) {
            EXPECT_EQ(Ticks(peer, "start"), std::set<int32_t>{start}) << "peer " << peer;
            // For skill 2004 the attack would be due at 0.5 x 60 = 30 ticks, but the cast is over
            // at 15, so the expected set stays empty.
            std::set<int32_t> attack;
            if (c.attack) attack.insert(start + *c.attack);
            EXPECT_EQ(Ticks(peer, "attack"), attack) << "peer " << peer;
            EXPECT_EQ(Ticks(peer, "end"), std::set<int32_t>{start + c.end}) << "peer " << peer;
            auto in = devices->Enter(peer);
            EXPECT_EQ(Runtime(peer, id, ESkillType::AugmentSkill)->NetworkState()->EndCooldownTick(),
                      start + c.cooldownEnd);
            EXPECT_TRUE(On<Agents::PlayerAgent>(peer, id)->Move()->Network_IsAccelerationEnabled())
                << "peer " << peer;
        }
    }
}

TEST_F(SkillPlayers, ChargesRefillOneAtATimeOnTheirTicksAndACastOnTheCooldownsEndTickIsAccepted) {
    const NetworkId id = SpawnClientPlayer();
    // With no cooldown, charges alone limit the casts. The duration of 0.05 s is 3 ticks, so a
    // cast is long over when the next tap comes 20 frames later.
    RecordingSkill& skill = Define(2001, 0.0f, 0.0f, 0.05f);
    skill._stackProperties._hasStack = true;
    skill._stackProperties._maxStackCount = 2;
    skill._stackProperties._stackCooldownDuration = 3.0f;
    HostSetsSkill(id, ESkillType::AugmentSkill, 2001);
    devices->RunFrames(20);
    TapAugment();
    devices->RunFrames(20);
    TapAugment();
    devices->RunFrames(20);
    TapAugment();  // no charge left: refused
    ASSERT_EQ(Ticks(0, "start").size(), 2u);
    const int32_t first = *Ticks(0, "start").begin();
    // Kept across many frames, which works because the slot isn't changed while it is in use.
    auto* state = Runtime(0, id, ESkillType::AugmentSkill)->NetworkState();
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(state->StackCooldownTicks(), 181) << "ticks(3 s) + 1";
        EXPECT_EQ(state->StackCount(), 0);
        EXPECT_EQ(state->EndStackCooldownTick(), first + 181)
            << "the timer starts with the first charge spent";
    }
    std::vector<std::pair<int32_t, int32_t>> refills;  // (tick, count)
    // Matches the count of 0 checked above, so the loop records changes from the empty state on.
    int32_t last = 0;
    // 420 frames reach past the second refill, due 362 ticks after the first cast.
    for (int frame = 0; frame < 420; ++frame) {
        devices->RunFrame();
        auto in = devices->Enter(0);
        if (state->StackCount() != last)
            refills.emplace_back(peers[0].runner->tick(), last = state->StackCount());
    }
    // The second charge comes 181 ticks after the first refill, not 181 after the second cast: the
    // refills run one after another on a single timer.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{first + 181, 1}, {first + 362, 2}};
    EXPECT_EQ(refills, expected);

    // The skill is ready again on the cooldown's end tick itself.
    Define(2002, 1.0f, 0.0f, 0.0f);
    HostSetsSkill(id, ESkillType::AugmentSkill, 2002);
    devices->RunFrames(20);
    // Cleared after the slot change and before the tap, so the start found below belongs to skill
    // 2002.
    journal.Clear();
    TapAugment();
    devices->RunFrames(16);  // the tap reaches the host in the next input packet
    ASSERT_EQ(Ticks(0, "start").size(), 1u);
    auto* timed = Runtime(0, id, ESkillType::AugmentSkill)->NetworkState();
    // Samples the cooldown flag by host tick, so the last tick inside it and the first one outside
    // can be compared directly.
    std::map<int32_t, bool> inCooldown;
    for (int frame = 0; frame < 120; ++frame) {
        devices->RunFrame();
        auto in = devices->Enter(0);
        inCooldown[peers[0].runner->tick()] = timed->Network_IsInCooldown();
    }
    const int32_t end = *Ticks(0, "start").begin() + 60;
    // Both ticks must really have been sampled. Reading a missing key with the index operator
    // would insert false, and the second expectation would then pass without evidence.
    ASSERT_TRUE(inCooldown.contains(end - 1) && inCooldown.contains(end));
    EXPECT_TRUE(inCooldown[end - 1]);
    EXPECT_FALSE(inCooldown[end]) << "a release on the end tick is accepted";
}

TEST_F(SkillPlayers, ARuntimeSpawnedByPredictionCarriesTheKeyBothPeersComputeAndIsTakenOverByTheHosts) {
    // The key keeps low bytes: tick 300 becomes 300 - 256 = 44 and skill 1005 becomes 1005 - 768 =
    // 237. Ticks that lie 256 apart share their first byte.
    EXPECT_EQ(AgentSkillController::RuntimePredictionKey(300, 1, ESkillType::AugmentSkill, 1005),
              loom::net::NetworkObjectPredictionKey(44, 1, 1, 237));
    const NetworkId id = SpawnClientPlayer();
    // A simulated object of the client's sets the slot inside a tick, so the
    // client predicts the runtime's spawn and the host makes the real one.
    struct SetInTick final : loom::net::NetworkBehaviour {
        LOOM_COMPONENT(SetInTick)
        loom::net::Networked<uint32_t> player{this, "player"};
        // Networked, so the client learns the chosen tick in advance and acts on the same one as
        // the host.
        loom::net::Networked<int32_t> atTick{this, "atTick"};
        void FixedUpdateNetwork() override {
            // Acting in the forward pass alone keeps a replay of this tick on the client from
            // setting the slot a second time.
            if (runner()->tick() != atTick.Get() || !runner()->isForward()) return;
            if (auto* o = runner()->FindObject(player))
                o->GetComponent<AgentSkillController>()->Network_SetSkill(ESkillType::AugmentSkill, kSkill);
        }
    };
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has("SkillTest.SetInTick"))
        registry.Register("SkillTest.SetInTick", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<SetInTick>();
        });
    int32_t at = 0;
    {
        auto in = devices->Enter(0);
        // At tick 700 this gives (2 + 1) x 256 + 44 = 812. The result lies 45 to 300 ticks ahead,
        // which leaves time for the object to reach the client before it has to act.
        at = (peers[0].runner->tick() / 256 + 1) * 256 + 44;  // a tick whose low byte is 44
        loom::net::PlayerRef owner = On<Agents::PlayerAgent>(0, id)->inputAuthority();
        // The client is made input authority, so it simulates the object itself and predicts the
        // slot change. The callback fills both values before the object goes live.
        peers[0].runner->Spawn("SkillTest.SetInTick", {}, loom::Quaternion::identity(), owner,
                               [id, at](NetworkRunner&, loom::net::NetworkObject& o) {
                                   o.GetComponent<SetInTick>()->player = id;
                                   o.GetComponent<SetInTick>()->atTick = at;
                               });
    }
    // The chosen tick is at most 300 ahead and 60 more are waited for, so 600 frames cover it.
    // Those 60 ticks let the host's runtime arrive and replace the predicted one.
    for (int frame = 0; frame < 600; ++frame) {
        devices->RunFrame();
        auto in = devices->Enter(0);
        if (peers[0].runner->tick() > at + 60) break;
    }
    NetworkId runtimeIds[2] = {0, 0};
    for (size_t peer : {0u, 1u}) {
        auto* runtime = Runtime(peer, id, ESkillType::AugmentSkill);
        ASSERT_NE(runtime, nullptr) << "peer " << peer;
        auto in = devices->Enter(peer);
        runtimeIds[peer] = runtime->object()->id();
        // The key is still on the object after the takeover, so both peers can be checked against
        // the value computed from the tick, player, slot and skill.
        const auto key = runtime->object()->predictionKey();
        ASSERT_TRUE(key.has_value());
        const int32_t player = On<Agents::PlayerAgent>(peer, id)->inputAuthority().playerId();
        EXPECT_EQ(*key,
                  AgentSkillController::RuntimePredictionKey(at, player, ESkillType::AugmentSkill, kSkill));
        EXPECT_EQ(key->Byte0, 44);
    }
    EXPECT_EQ(runtimeIds[0], runtimeIds[1]) << "the client's slot names the host's runtime";
    auto in = devices->Enter(1);
    // Equal ids alone would also result if the client had predicted nothing and just received the
    // host's object. The counter shows that a predicted spawn was really matched.
    EXPECT_GE(peers[1].runner->stats().predictedSpawnsMatched, 1u);
}

TEST_F(SkillPlayers, SlotChangesDespawnWhatTheyReplaceAndACastEndsCleanlyWhenItsRuntimeGoes) {
    const NetworkId id = SpawnClientPlayer();
    HostSetsSkill(id, ESkillType::AugmentSkill, kSkill);
    devices->RunFrames(20);
    size_t before = 0;
    {
        auto in = devices->Enter(0);
        // The baseline is taken with the augment slot filled and settled, so it already includes
        // what that slot's skill spawns.
        before = peers[0].runner->objects().size();
    }
    for (int i = 0; i < 100; ++i) {
        // Odd passes change the augment slot and even ones the main slot, and every third pass
        // empties the slot: pass 0 empties main, pass 1 fills augment, pass 3 empties it.
        HostSetsSkill(id, i % 2 ? ESkillType::AugmentSkill : ESkillType::MainSkill, i % 3 ? kSkill : 0);
        // Frames run on one pass in ten, so most changes follow each other with no tick between
        // them. Objects replaced before they were ever simulated must go as well.
        if (i % 10 == 0) devices->RunFrames(2);
    }
    // Puts both slots back to how they were when the baseline was counted; otherwise the object
    // counts couldn't be compared.
    HostSetsSkill(id, ESkillType::MainSkill, 0);
    HostSetsSkill(id, ESkillType::AugmentSkill, kSkill);
    devices->RunFrames(30);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(peers[peer].runner->objects().size(), before)
            << "no runtime or helper left behind, peer " << peer;
    }

    // A long cast loses its runtime halfway: the cat can move again.
    Define(2001, 1.0f, 1.5f, 3.0f);
    HostSetsSkill(id, ESkillType::AugmentSkill, 2001);
    devices->RunFrames(20);
    TapAugment();
    // The attack is due after 90 ticks and the end after 180, so 30 frames leave the cast running
    // with its attack still to come.
    devices->RunFrames(30);
    {
        auto in = devices->Enter(0);
        ASSERT_TRUE(On<AgentSkillController>(0, id)->Network_IsAnySkillActive());
        EXPECT_FALSE(On<Agents::PlayerAgent>(0, id)->Move()->Network_IsAccelerationEnabled());
    }
    // Filling the slot with another skill takes away the runtime of the running cast, which is the
    // event under test.
    HostSetsSkill(id, ESkillType::AugmentSkill, kSkill);
    devices->RunFrames(30);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_FALSE(On<AgentSkillController>(peer, id)->Network_IsAnySkillActive()) << "peer " << peer;
        EXPECT_TRUE(On<Agents::PlayerAgent>(peer, id)->Move()->Network_IsAccelerationEnabled())
            << "peer " << peer;
        EXPECT_FALSE(On<Agents::PlayerAgent>(peer, id)->Move()->Network_IsIntangible()) << "peer " << peer;
    }
    // No earlier part of this test casts anything, so the journal needs no clearing for this
    // count.
    EXPECT_EQ(Ticks(0, "end").size(), 1u) << "the discarded cast still ran its end hooks once";
}

TEST_F(SkillPlayers, EmptySlotsStayEmptyDisabledSkillsIgnoreInputAndAFifthDisableSourceIsRefused) {
    const NetworkId id = SpawnClientPlayer();
    // The rest runs inside the host with no frames in between, so the results come straight from
    // the calls.
    auto in = devices->Enter(0);
    auto* skills = On<AgentSkillController>(0, id);
    skills->Network_SetSkill(ESkillType::MainSkill, 0);
    skills->Network_ResetSkill();
    EXPECT_FALSE(skills->Network_HasSkill(ESkillType::MainSkill));
    EXPECT_FALSE(skills->Network_GetExistingNetworkSkillCopy(ESkillType::MainSkill).HasRuntime())
        << "no runtime for id 0";
    EXPECT_TRUE(skills->Network_GetExistingNetworkSkillCopy(ESkillType::WeaponBasicAttack).IsEmpty());

    auto& states = On<Agents::PlayerAgent>(0, id)->GetCharacterStateManager();
    // Five different sources ask for the same effect, one more than the controller has room for.
    for (int32_t source = 1; source <= 5; ++source)
        states.ApplyBooleanEffect(Agents::EBooleanCharacterState::DisableSkills, source);
    EXPECT_EQ(skills->Network_DisableSkillsSourceCount(), AgentSkillController::MAX_DISABLESKILLS_SOURCES);
    skills->Network_SetSkill(ESkillType::AugmentSkill, kSkill);
    // Called directly on the controller, past the input, to show that the refusal lies in the
    // release itself.
    skills->Network_TryReleaseSkill(ESkillType::AugmentSkill);
    EXPECT_FALSE(skills->Network_IsAnySkillActive()) << "disabled";
    // Source 5 is deliberately not removed. If it had been stored after all, the skills would
    // still count as disabled in the check below.
    for (int32_t source = 1; source <= 4; ++source)
        states.RemoveBooleanEffect(Agents::EBooleanCharacterState::DisableSkills, source);
    EXPECT_FALSE(skills->Network_IsDisableSkills()) << "the refused fifth source left nothing behind";
}

TEST_F(SkillPlayers, APickupEquipsAPlayerStandingOnItOnceAndAnEmptyOneGivesNothingNew) {
    const NetworkId id = SpawnClientPlayer();
    // Spawns on the host at the position SpawnClientPlayer uses, so the player touches the pickup
    // without moving. The weapon id is given in the callback, before the pickup goes live.
    auto spawnPickup = [this](uint16_t weapon) {
        auto in = devices->Enter(0);
        return peers[0]
            .runner
            ->Spawn(NetworkWeaponPickup::TEMPLATE_NAME, {2, 1, 0}, loom::Quaternion::identity(), {},
                    [weapon](NetworkRunner&, loom::net::NetworkObject& o) {
                        o.GetComponent<NetworkWeaponPickup>()->OnBeforeSpawned(weapon);
                    })
            ->GetComponent<NetworkWeaponPickup>();
    };
    // Id 0 would give the fallback weapon the player already holds.
    NetworkWeaponPickup* empty = spawnPickup(0);
    devices->RunFrames(30);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(empty->EquipCount(), 0) << "not re-equipped every tick";
        EXPECT_EQ(On<AgentWeaponController>(0, id)->Network_PrimaryWeapon().BaseWeaponID(), 1001);
        // Removed so that it can't take part in the second half. The pointer is not used after
        // this.
        peers[0].runner->Despawn(empty->object());
    }
    int events = 0;
    SubscriptionToken token;
    {
        auto in = devices->Enter(0);
        // Subscribed on the host's hub after the empty pickup is gone, so the counter starts with
        // the real one.
        token = MessageHubSingleton::Instance()->Subscribe<NetworkWeaponPickupEquippedServerEvent>(
            [&events](const NetworkWeaponPickupEquippedServerEvent&) { ++events; });
    }
    NetworkWeaponPickup* pickup = spawnPickup(2002);
    devices->RunFrames(60);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_EQ(On<AgentWeaponController>(peer, id)->Network_PrimaryWeapon().BaseWeaponID(), 2002)
            << "peer " << peer;
    }
    auto in = devices->Enter(0);
    // The player stood on the pickup for 60 frames, so anything above 1 would mean it was equipped
    // again while they stayed there.
    EXPECT_EQ(pickup->EquipCount(), 1);
    EXPECT_EQ(events, 1);
    // The handler refers to a local counter and must be gone before the test ends.
    MessageHubSingleton::Instance()->Unsubscribe(token);
    // Read before the despawn, as the pickup can't be asked for its id afterwards.
    const NetworkId pickupId = pickup->object()->id();
    NetworkWeaponPickup::Server_DespawnAll(*peers[0].runner);
    devices->RunFrames(2);
    EXPECT_EQ(peers[0].runner->FindObject(pickupId), nullptr);
}

TEST(AimTelegraphPlacement, ADynamicRangeMarkerFollowsTheTouchOrTheAimVectorWithinItsReach) {
    struct Case {
        const char* name;
        bool fromTouch;
        loom::Vector2 input;
        float distance;
        float expectedLength;
    } cases[] = {
        {"a touch at a quarter of the radius", true, {31.25f, 0.0f}, 4.0f, 1.0f},
        {"a touch near the centre", true, {5.0f, 0.0f}, 4.0f, 0.5f},
        {"a touch at the centre", true, {0.0f, 0.0f}, 4.0f, 0.0f},
        {"a touch at the rim", true, {0.0f, -125.0f}, 4.0f, 4.0f},
        {"a short aim vector", false, {0.2f, 0.0f}, 4.0f, 0.5f},
        {"a long aim vector", false, {0.0f, 10.0f}, 4.0f, 4.0f},
        {"an aim vector within reach", false, {2.0f, 0.0f}, 4.0f, 2.0f},
    };
    // The touch radius is 125 and the reach 4. A touch at 31.25 gives 31.25 / 125 x 4 = 1; one at
    // 5 gives 0.16 and is raised to the minimum of 0.5, while a touch exactly at the centre stays
    // at 0. Aim vectors count by their own length, so 0.2 is raised to 0.5 and 10 is cut to 4.
    for (const Case& c : cases) {
        const loom::Vector2 p =
            c.fromTouch ? AimTelegraph::GetLobLocalPositionFromTouchAimPosition(c.input, 125.0f, c.distance)
                        : AimTelegraph::GetLobLocalPositionFromUnnormalizedAimDirection(c.input, c.distance);
        // Compares lengths, not directions, so one expected number serves horizontal and vertical
        // inputs.
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), c.expectedLength, 1e-4f) << c.name;
    }
}

TEST_F(SkillPlayers, TheTelegraphShowsForAReadySkillFollowsTheTouchAndHidesTheFrameAfterTheTouchEnds) {
    const NetworkId id = SpawnClientPlayer();
    RecordingSkill& aimed = Define(2001, 5.0f, 0.0f, 0.05f);
    aimed._telegraphProperties._hasTelegraph = true;
    aimed._telegraphProperties._telegraphImage = "Sprites/Telegraph.png";
    // With dynamic range the marker's distance follows how far the touch has moved, within the
    // reach set below.
    aimed._telegraphProperties._telegraphDynamicRange = true;
    aimed._telegraphProperties._telegraphDistance = 4.0f;
    // The marker sits 0.25 above the spot it points at, which is why the checks below take 0.25
    // off y or expect it there.
    aimed._telegraphProperties._telegraphHeight = 0.25f;
    HostSetsSkill(id, ESkillType::AugmentSkill, 2001);
    devices->RunFrames(30);
    // Auto-aim is switched off so that the touch places the marker. This hook and the next are
    // static and set back to null at the end; the second one also captures the local list.
    AimTelegraph::isSkillAutoAim = [] { return false; };
    std::vector<loom::Vector2> sent;
    AimTelegraph::setTelegraphPosition = [&sent](loom::Vector2 p) { sent.push_back(p); };
    {
        auto in = devices->Enter(1);
        auto* telegraph = On<AimTelegraph>(1, id);
        telegraph->Local_UpdateTelegraph_OnTouchStart(ESkillType::AugmentSkill);
        ASSERT_TRUE(telegraph->HeldProperties().has_value());
        EXPECT_TRUE(telegraph->IsShown());
        const loom::Vector3 start = telegraph->_telegraph->transform()->localPosition();
        EXPECT_NEAR(std::sqrt(start.x * start.x + (start.y - 0.25f) * (start.y - 0.25f)), 0.5f, 1e-4f)
            << "starts at the shortest distance";
        telegraph->Local_UpdateTelegraph_OnTouchMove(ESkillType::AugmentSkill, {31.25f, 0.0f}, 125.0f);
        const loom::Vector3 moved = telegraph->_telegraph->transform()->localPosition();
        // A quarter of the radius times the reach of 4 gives 1 along x, and y holds nothing but
        // the height.
        EXPECT_NEAR(moved.x, 1.0f, 1e-4f);
        EXPECT_NEAR(moved.y, 0.25f, 1e-4f);
        // One position from the touch start and one from the move.
        ASSERT_EQ(sent.size(), 2u);
        // The end of the touch doesn't hide the marker at once: the hiding is left to the next
        // frame.
        telegraph->Local_UpdateTelegraph_OnTouchEnd();
        EXPECT_TRUE(telegraph->IsShown()) << "still shown for the rest of this frame";
    }
    devices->RunFrames(1);
    {
        auto in = devices->Enter(1);
        EXPECT_FALSE(On<AimTelegraph>(1, id)->IsShown());
    }
    // In cooldown the skill holds no telegraph.
    TapAugment();
    // The cooldown is 5 s, or 300 ticks, so after 30 frames it is well under way.
    devices->RunFrames(30);
    {
        auto in = devices->Enter(1);
        auto* telegraph = On<AimTelegraph>(1, id);
        telegraph->Local_UpdateTelegraph_OnTouchStart(ESkillType::AugmentSkill);
        EXPECT_FALSE(telegraph->HeldProperties().has_value());
        // A move without held properties has nothing to place, and the marker has to stay hidden.
        telegraph->Local_UpdateTelegraph_OnTouchMove(ESkillType::AugmentSkill, {31.25f, 0.0f}, 125.0f);
        EXPECT_FALSE(telegraph->IsShown());
    }
    AimTelegraph::isSkillAutoAim = nullptr;
    AimTelegraph::setTelegraphPosition = nullptr;
}

TEST_F(SkillPlayers, ASkillShotLeavesOnTheAttackTickOnBothPeersTowardTheTelegraphWithinItsReach) {
    const NetworkId id = SpawnClientPlayer();
    Core::Projectiles::ProjectileSO shot;
    shot._simpleKinematicBoxProjectileFields->DefaultSpeed = 5.0f;
    RecordingSkill& aimed = Define(2001, 2.0f, 0.25f, 0.5f);
    // The skill keeps a plain pointer to the local definition, which stays alive for as long as
    // this test runs frames.
    aimed.projectile = &shot;
    aimed._telegraphProperties._hasTelegraph = true;
    aimed._telegraphProperties._telegraphDistance = 3.0f;
    HostSetsSkill(id, ESkillType::AugmentSkill, 2001);
    devices->RunFrames(20);
    // The client sends a telegraph far to the right of the cat at (2, 1).
    controls.TelegraphPosition = {60.0f, 1.0f};
    // Lets the telegraph position reach the host before the tap, so both peers aim the cast at the
    // same point.
    devices->RunFrames(10);
    TapAugment();
    devices->RunFrames(60);
    ASSERT_EQ(Ticks(0, "attack").size(), 1u);
    const int32_t attack = *Ticks(0, "attack").begin();
    for (size_t peer : {0u, 1u}) {
        auto* runtime = Runtime(peer, id, ESkillType::AugmentSkill);
        ASSERT_NE(runtime, nullptr);
        auto in = devices->Enter(peer);
        // The shot is stored in a spawner on the runtime's own object, not on the player, so the
        // runtime must still be in its slot when this is read.
        auto* spawner = runtime->gameObject()->GetComponent<Core::Projectiles::ProjectileSpawner>();
        // A count of 1 on the client means its predicted shot and the host's are one and the same
        // record.
        ASSERT_EQ(spawner->NetworkProjectileCount(), 1) << "peer " << peer;
        const auto record = spawner->Store()->ReadRecord(0);
        EXPECT_EQ(record.FireTick, attack) << "peer " << peer;
        // From the cat at (2, 1) to the target at (60, 1) the direction is (1, 0). The bound of
        // 0.99 allows about 8 degrees of error.
        EXPECT_GT(loom::Vector3(record.FireDirection).x, 0.99f) << "toward the telegraph, peer " << peer;
    }
}

TEST_F(SkillPlayers, OnlyTheInputAuthoritysHudHearsOfTheSlotsAndTheirCooldowns) {
    const NetworkId id = SpawnClientPlayer();
    RecordingSkill& aimed = Define(2001, 2.0f, 0.0f, 0.1f);
    aimed._aimMode = ESkillAimMode::Aimable;
    aimed._skillIcon = "Sprites/Skills/Aimed.png";
    std::vector<std::vector<ESkillAimMode>> aimModes(2);
    std::vector<std::vector<float>> cooldowns(2);
    std::vector<std::vector<std::string>> icons(2);
    std::vector<SubscriptionToken> tokens;
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // Each peer has its own hub, so it gets its own three subscriptions. They are stored peer
        // after peer, an order the cleanup at the end relies on.
        tokens.push_back(MessageHubSingleton::Instance()->Subscribe<UpdateSkillIconEvent>(
            [&icons, peer](const UpdateSkillIconEvent& e) {
                // Events about other slots are left out, so the lists tell the story of the
                // augment slot alone.
                if (e.SkillType == ESkillType::AugmentSkill) icons[peer].push_back(e.Icon.key());
            }));
        tokens.push_back(
            MessageHubSingleton::Instance()->Subscribe<MessageHubEvents::UpdateSkillAimModeEvent>(
                [&aimModes, peer](const MessageHubEvents::UpdateSkillAimModeEvent& e) {
                    if (e.SkillIndex == ESkillType::AugmentSkill) aimModes[peer].push_back(e.SkillAimMode);
                }));
        tokens.push_back(
            MessageHubSingleton::Instance()->Subscribe<MessageHubEvents::StartSkillCooldownUIEvent>(
                [&cooldowns, peer](const MessageHubEvents::StartSkillCooldownUIEvent& e) {
                    if (e.SkillType == ESkillType::AugmentSkill)
                        cooldowns[peer].push_back(e.CooldownDuration);
                }));
    }
    HostSetsSkill(id, ESkillType::AugmentSkill, 2001);
    devices->RunFrames(20);
    TapAugment();
    devices->RunFrames(20);
    EXPECT_TRUE(aimModes[0].empty()) << "the host is not this cat's player";
    EXPECT_TRUE(cooldowns[0].empty());
    ASSERT_FALSE(aimModes[1].empty());
    EXPECT_EQ(aimModes[1].back(), ESkillAimMode::Aimable);
    ASSERT_FALSE(cooldowns[1].empty());
    // The allowance of 0.05 s is 3 ticks, for the time that may pass between the start of the cast
    // and the event.
    EXPECT_NEAR(cooldowns[1].back(), 2.0f, 0.05f) << "the cast's cooldown as it starts";
    EXPECT_TRUE(icons[0].empty());
    ASSERT_FALSE(icons[1].empty());
    EXPECT_EQ(icons[1].back(), "Sprites/Skills/Aimed.png") << "the slot's icon by its content key";
    HostSetsSkill(id, ESkillType::AugmentSkill, 0);
    devices->RunFrames(20);
    EXPECT_EQ(icons[1].back(), "") << "an emptied slot shows no icon";
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // Peer 0 holds tokens 0 to 2 and peer 1 tokens 3 to 5. Each is returned to the hub that
        // issued it, before the local lists the handlers write to are gone.
        for (size_t i = 0; i < 3; ++i) MessageHubSingleton::Instance()->Unsubscribe(tokens[peer * 3 + i]);
    }
}

TEST_F(SkillPlayers, TheCastersDeathCancelsTheCastWhichStillEndsOnItsEndTick) {
    const NetworkId id = SpawnClientPlayer();
    // The attack is due 90 ticks after the start and the end after 120, so the death 20 frames
    // after the tap falls before both.
    Define(2001, 1.0f, 1.5f, 2.0f);
    HostSetsSkill(id, ESkillType::AugmentSkill, 2001);
    devices->RunFrames(20);
    TapAugment();
    devices->RunFrames(20);
    {
        auto in = devices->Enter(0);
        ASSERT_TRUE(On<AgentSkillController>(0, id)->Network_IsAnySkillActive());
        auto* player = On<Agents::PlayerAgent>(0, id);
        // Health is changed outside a tick, so it is saved right away, as with the slot changes.
        player->PlayerHealth().Network_SetCurrentHP(0);
        player->SaveNetworkState();
    }
    devices->RunFrames(150);
    ASSERT_EQ(Ticks(0, "start").size(), 1u);
    const int32_t start = *Ticks(0, "start").begin();
    EXPECT_EQ(Ticks(0, "cancelled").size(), 1u) << "the definition heard of the death";
    // Death reaches the definition through its cancel hook but doesn't move the end: 2 s x 60 =
    // 120 ticks, as for an undisturbed cast.
    EXPECT_EQ(Ticks(0, "end"), std::set<int32_t>{start + 120}) << "the timeline ran on";
}

// The cat display as the skills see it.
struct TriggerLog final : Agents::ICatDisplay {
    std::vector<std::string> triggers;
    void Local_ResetAnimationAndReturnToCatDisplay() override {}
    void Local_TriggerFrontLeftGenericAnimationEvent(std::string_view) override {}
    // The view may not outlive the call, so the text is copied into the log.
    void Local_SetAllAnimatorTrigger(std::string_view trigger) override { triggers.emplace_back(trigger); }
};

TEST_F(SkillPlayers, ACastAnimatesTheCatPointsItsWeaponUpAndHandsTheSkillItsAimLockBackAtTheEnd) {
    // Replaces the player's real queries and is set before the player spawns. Every slot counts as
    // holding a skill, and the other queries stay unset.
    Agents::PlayerAgent::aimQueries = [](Agents::PlayerAgent&) {
        Agents::LocalAimDirectionInput::Queries q;
        q.hasSkill = [](ESkillType) { return true; };
        return q;
    };
    const NetworkId id = SpawnClientPlayer();
    Define(2001, 2.0f, 0.0f, 0.5f)._attackAnimation = "SkillSwing";
    HostSetsSkill(id, ESkillType::AugmentSkill, 2001);
    // Sized once, because the players keep pointers to the elements and a growing vector would
    // move them.
    std::vector<TriggerLog> cats(2);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        On<Agents::PlayerAgent>(peer, id)->SetCatDisplay(&cats[peer]);
    }
    devices->RunFrames(20);
    auto lookingUp = [&](size_t peer) {
        auto in = devices->Enter(peer);
        auto* display = On<AgentWeaponController>(peer, id)->_weaponDisplay.Get();
        // A peer without a weapon display counts as not looking up.
        return display && display->Context().IsLookUpInSkillDuration;
    };
    Agents::LocalAimDirectionInput* aim = nullptr;
    {
        auto in = devices->Enter(1);
        aim = On<Agents::PlayerAgent>(1, id)->AimDirectionInput();
        ASSERT_NE(aim, nullptr);
        // Starts from a released lock, so finding it on after the cast must be the work of the
        // cast's end.
        aim->UpdateMobileAimLock(ESkillType::AugmentSkill, false);  // the skill button let it go
    }
    TapAugment();
    auto hostCasting = [&] {
        GearSkillNetworkRuntimeService* runtime = Runtime(0, id, ESkillType::AugmentSkill);
        auto in = devices->Enter(0);
        return runtime && runtime->Network_IsActive();
    };
    // Waits frame by frame for the cast to begin on the host. It lasts 30 ticks, and a fixed wait
    // could put the checks below before or after it.
    for (int i = 0; i < 40 && !hostCasting(); ++i) devices->RunFrames(1);
    ASSERT_TRUE(hostCasting());
    devices->RunFrames(2);
    for (size_t peer : {0u, 1u}) {
        // Comparing the whole list also catches a trigger fired twice, for instance by the client
        // replaying the start tick.
        EXPECT_EQ(cats[peer].triggers, std::vector<std::string>{"SkillSwing"}) << "peer " << peer;
        EXPECT_TRUE(lookingUp(peer)) << "mid-cast, peer " << peer;
    }
    EXPECT_FALSE(aim->IsAimLockActivated());
    devices->RunFrames(60);
    for (size_t peer : {0u, 1u}) EXPECT_FALSE(lookingUp(peer)) << "after the cast, peer " << peer;
    EXPECT_TRUE(aim->IsAimLockActivated()) << "the skill's aim lock is on again";
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // The logs are locals of this test while the players live on until the fixture is taken
        // down, so the pointers are cleared first.
        On<Agents::PlayerAgent>(peer, id)->SetCatDisplay(nullptr);
    }
    Agents::PlayerAgent::aimQueries = nullptr;
}

TEST_F(SkillPlayers, WithAutoAimTheFramesAimShowsAndPlacesTheMarkerTheSkillTouchKeptHidden) {
    const NetworkId id = SpawnClientPlayer();
    RecordingSkill& aimed = Define(2001, 5.0f, 0.0f, 0.05f);
    aimed._telegraphProperties._hasTelegraph = true;
    aimed._telegraphProperties._telegraphImage = "Sprites/Telegraph.png";
    // Dynamic range isn't switched on here, and the marker is expected at the full reach of 4, not
    // at a distance taken from the touch.
    aimed._telegraphProperties._telegraphDistance = 4.0f;
    HostSetsSkill(id, ESkillType::AugmentSkill, 2001);
    devices->RunFrames(30);
    // Both auto-aim hooks answer yes, and the position hook does nothing. All three are static and
    // are reset at the end.
    AimTelegraph::isSkillAutoAim = [] { return true; };
    AimTelegraph::isAutoAim = [] { return true; };
    AimTelegraph::setTelegraphPosition = [](loom::Vector2) {};
    {
        auto in = devices->Enter(1);
        auto* telegraph = On<AimTelegraph>(1, id);
        telegraph->Local_UpdateTelegraph_OnTouchStart(ESkillType::AugmentSkill);
        EXPECT_FALSE(telegraph->IsShown()) << "the touch only reports where it is";
    }
    // The marker is placed by the local input's aim while frames run, so the touch start alone
    // can't show it.
    devices->RunFrames(2);
    {
        auto in = devices->Enter(1);
        auto* telegraph = On<AimTelegraph>(1, id);
        EXPECT_TRUE(telegraph->IsShown()) << "the local input's aim of the frame placed it";
        const loom::Vector3 p = telegraph->_telegraph->transform()->localPosition();
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 4.0f, 1e-3f) << "at the skill's reach along the aim";
        telegraph->Local_UpdateTelegraph_OnTouchEnd();
    }
    AimTelegraph::isSkillAutoAim = nullptr;
    AimTelegraph::isAutoAim = nullptr;
    AimTelegraph::setTelegraphPosition = nullptr;
}

TEST(WeaponPickupIcon, UprightIconsShowOnTheVerticalRendererAndLyingOnesOnTheHorizontal) {
    loom::testing::Devices devices(1);
    auto in = devices.Enter(0);
    // Gives the instantiated pickups an active scene to live in, since this test has no fixture to
    // prepare one.
    loom::Engine::Current().scenes().SetActiveScene(loom::Engine::Current().scenes().CreateScene("Icons"));
    RegisterWeaponPickupTemplate();
    struct Case {
        Core::Weapons::EWeaponType type;
        bool vertical;
    } cases[] = {{Core::Weapons::EWeaponType::Hammer, true},
                 {Core::Weapons::EWeaponType::Katana, true},
                 {Core::Weapons::EWeaponType::Pistol, false},
                 {Core::Weapons::EWeaponType::Machinegun, false}};
    for (const Case& c : cases) {
        loom::GameObject* made = loom::Instantiate(NetworkWeaponPickup::TEMPLATE_NAME);
        ASSERT_NE(made, nullptr);
        auto* pickup = made->GetComponent<NetworkWeaponPickup>();
        // Both renderers are switched off first, so whichever is on afterwards was enabled by
        // Local_ShowIcon and not by the template.
        for (auto* r :
             {pickup->_verticalWeaponSpriteRenderer.Get(), pickup->_horizontalWeaponSpriteRenderer.Get()})
            r->SetEnabled(false);
        pickup->Local_ShowIcon(c.type, "Sprites/Weapons/Icon.png");
        auto* shown = c.vertical ? pickup->_verticalWeaponSpriteRenderer.Get()
                                 : pickup->_horizontalWeaponSpriteRenderer.Get();
        auto* other = c.vertical ? pickup->_horizontalWeaponSpriteRenderer.Get()
                                 : pickup->_verticalWeaponSpriteRenderer.Get();
        // The enum has no text form for the failure message, so its number is printed.
        EXPECT_TRUE(shown->enabled()) << static_cast<int>(c.type);
        EXPECT_FALSE(other->enabled()) << static_cast<int>(c.type);
        ASSERT_NE(shown->sprite(), nullptr);
        EXPECT_EQ(shown->sprite()->name(), "Sprites/Weapons/Icon.png");
        loom::Object::Destroy(made);
    }
}

TEST_F(SkillPlayers, ASkillTurretTakesItsPlayerAsOwnerAndFliesAndFiresAlongThePlayersLook) {
    const NetworkId id = SpawnClientPlayer();
    constexpr const char* kPlayers = "SkillTest.Players";
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has(kPlayers))
        registry.Register(kPlayers, [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Agents::PlayerManager>();
        });
    loom::net::PlayerRef owner;
    {
        auto in = devices->Enter(1);
        owner = peers[1].runner->localPlayer();
    }
    NetworkId turretId;
    {
        auto in = devices->Enter(0);
        auto* players = peers[0].runner->Spawn(kPlayers)->GetComponent<Agents::PlayerManager>();
        // Adds the player to the manager before the turret is spawned, so that the turret can find
        // the player belonging to its input authority.
        players->Server_AddPlayer(On<Agents::PlayerAgent>(0, id));
        turretId =
            peers[0].runner->Spawn("VuzEroZoDodaDUR", {2, 1, 0}, loom::Quaternion::identity(), owner)->id();
    }
    devices->RunFrames(20);
    const loom::Vector2 look{Settings::Const::DefaultLookDirection.x,
                             Settings::Const::DefaultLookDirection.y};
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* object = peers[peer].runner->FindObject(turretId);
        ASSERT_NE(object, nullptr) << "peer " << peer;
        auto* turret = object->GetComponent<VuzEroZoDodaDUR>();
        Agents::Agent* ownerAgent = nullptr;
        EXPECT_TRUE(peers[peer].runner->TryFindBehaviour(turret->Owner(), ownerAgent)) << "peer " << peer;
        // The networked owner reference resolves on each peer to that peer's own player object, so
        // the comparison is made peer by peer.
        EXPECT_EQ(ownerAgent, On<Agents::PlayerAgent>(peer, id)) << "peer " << peer;
        EXPECT_NEAR(turret->MoveDirection().x, look.x, 1e-3f) << "peer " << peer;
        EXPECT_NEAR(turret->MoveDirection().y, look.y, 1e-3f) << "peer " << peer;
        // The turret starts at x = 2, so this expects a look direction that points to negative x.
        EXPECT_LT(object->transform()->position().x, 2.0f) << "it flew along the look, peer " << peer;
    }
    auto in = devices->Enter(0);
    const auto& volleys =
        peers[0].runner->FindObject(turretId)->GetComponent<VuzEroZoDodaDUR>()->Server_Volleys();
    // The first element is read below, so an empty list has to stop the test here.
    ASSERT_FALSE(volleys.empty());
    EXPECT_NEAR(volleys[0].second.x, look.x, 1e-3f) << "the first volley's first shot along the look";
    // The volley list is a reference into the turret, so the despawn comes after the last look at
    // it.
    peers[0].runner->Despawn(peers[0].runner->FindObject(turretId));
}

}  // namespace
}  // namespace Quillmoor::Weapons
