// The spawner over the real networking layer: the ring, refused spawns, the
// per-tick pass and the visuals each presenting peer keeps, on one peer and
// on a host with a predicting client over a link with latency.

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <set>

#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/SpawnerCallbackActionData.h"
#include "combat/tests/CombatTestKit.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkInput.h"
#include "platform/net/tests/NetTestKit.h"

namespace Quillmoor::Core::Projectiles {
namespace {

using loom::net::GameMode;
using loom::net::NetworkRunner;
using loom::net::testing::NetFixture;
using loom::net::testing::Peer;
using Testing::MakeTestTemplate;
using Testing::RegisterSpawnerTemplate;
using Testing::SpawnerHost;
using Testing::TestKind;

// Drives ProjectileSpawner through the network runner and checks, for the shots it fires, the
// record in the ring, the action list kept beside it and the visual drawn from it. SpawnerFixture
// prepares logging and templates; a test then starts its peers, spawns a networked spawner, fires
// with Network_SpawnProjectile and advances with Frames so that ticks and drawing run.
// PredictedSpawns adds a host and a client that run the same fire hook from the same input, so the
// client's shots can be confirmed or rolled back.
const loom::Vector3 kOrigin(0, 0, 0);
const loom::Vector3 kRight(1, 0, 0);

// The input for one tick: 0 means no shot, anything else a shot. The default of 0 makes a fresh
// value mean no shot.
struct FireInput {
    int32_t fire = 0;
};

// Counts the ring slots that hold a visual, so the result runs from 0 to the store's capacity. A
// visual object that no slot refers to is not counted.
int VisualCount(ProjectileSpawner& spawner) {
    int n = 0;
    for (int slot = 0; slot < spawner.Store()->GetProjectileVisualsLength(); ++slot)
        n += spawner.Store()->VisualAt(slot) ? 1 : 0;
    return n;
}

// Counts the captured records that contain the text, each once however often the text occurs in
// it. It serves the tests that need an exact number, where Contains would tell presence alone.
size_t CountLines(const loom::CaptureLogSink& log, const std::string& text) {
    size_t n = 0;
    for (const auto& r : log.Records()) n += r.message.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Prepares what the peers of one test share within the process: the logger, the Global component,
// the TestShot template and spawner templates of capacity 4 and 32. Making and starting the peers
// is left to the tests.
struct SpawnerFixture : NetFixture {
    SpawnerFixture() {
        loom::GameObject::Create("Logger")->AddComponent<Logger>();
        loom::GameObject::Create("Global")->AddComponent<Global>();
        templateRoot = loom::GameObject::Create("Templates");
        // SpawnerHost::templates and the tests hold raw pointers to the objects under this root,
        // so it has to outlive the scenes the peers run in.
        loom::GameObject::DontDestroyOnLoad(templateRoot);
        shot = MakeTestTemplate("TestShot", templateRoot->transform());
        static_cast<TestKind*>(shot)->maxDistance = 1000.0f;  // flies for its whole MaxTime
        SpawnerHost::templates = {shot};
        // Static, so it is set again for each test. The late joiner test relies on it being off: a
        // peer without authority over the spawner must then be refused.
        SpawnerHost::allowProxyPrediction = false;
        RegisterSpawnerTemplate<ProjectileSpawnerStore_4>("Spawner4");
        RegisterSpawnerTemplate<ProjectileSpawnerStore_32>("Spawner32");
        // The inherited list holds template names, whereas SpawnerHost::templates holds the
        // objects a spawner may fire.
        templates.push_back("Spawner4");
        templates.push_back("Spawner32");
        templates.push_back("TestShot");
    }
    // The list is static, so without this it would carry pointers to this test's templates into
    // the next test.
    ~SpawnerFixture() override { SpawnerHost::templates.clear(); }

    // Each peer has its own instance of a networked object, found through the id they share. Gives
    // null when this peer does not know the object.
    ProjectileSpawner* SpawnerOn(Peer& p, loom::net::NetworkId id) {
        loom::net::NetworkObject* o = p.runner->FindObject(id);
        return o ? o->GetComponent<ProjectileSpawner>() : nullptr;
    }

    loom::GameObject* templateRoot = nullptr;
    ProjectileBase* shot = nullptr;
    // Constructed before the fixture's constructor body runs, so counts include lines logged
    // during set-up unless a test calls Clear.
    loom::ScopedLogCapture log;
};

// Slots are handed out in turn and start over at the capacity: the fifth shot has count 4 and
// lands in slot 4 % 4 = 0. The first four fill empty slots, so the fifth alone reports an
// overwrite.
TEST_F(SpawnerFixture, TheRingWrapsAfterCapacityAndReportsTheOverwrittenLiveSlotOnce) {
    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    auto* spawner = solo.runner->Spawn("Spawner4")->GetComponent<ProjectileSpawner>();
    Frames(2);
    std::vector<int> slots;
    for (int i = 0; i < 5; ++i) slots.push_back(spawner->Network_SpawnProjectile(shot, kOrigin, kRight));
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(spawner->NetworkProjectileCount(), 5);
    // Slot 0 holds the fifth shot, whose count is 4 because counting starts at 0.
    // NetworkProjectileCount is thus the number fired so far, 5, and not the number still live.
    const int32_t counts[] = {4, 1, 2, 3};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(spawner->Store()->ReadRecord(slot).SpawnerProjectileCount, counts[slot]) << slot;
    }
    EXPECT_EQ(CountLines(*log, "No space for another projectile TestShot"), 1u);
    EXPECT_NE(spawner->InstanceGuid(), loom::Guid{});

    // Each spawn built its slot's action list; the state authority's counter
    // starts at 0 and the tick pass steps every live record.
    auto list = spawner->Store()->Local_GetProjectileActionData(1).first;
    ASSERT_TRUE(list);
    // The test template brings one action of its own, which later tests add to.
    ASSERT_EQ(list->size(), 1u);
    Frames(1);
    EXPECT_EQ(spawner->Store()->Server_GetProjectileServerData(0).first.CurrentEffectCount, 1);
}

// Both refusals take effect before the ring is touched: the result is -1, the count stays 0 and
// slot 0 stays inactive, so the next accepted shot still gets slot 0.
TEST_F(SpawnerFixture, RefusedSpawnsReturnMinusOneAndChangeNothing) {
    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    auto* spawner = solo.runner->Spawn("Spawner4")->GetComponent<ProjectileSpawner>();
    Frames(1);

    // A template that is not listed, not even by name.
    ProjectileBase* stranger = MakeTestTemplate("StrangerShot", templateRoot->transform());
    templates.push_back("StrangerShot");
    EXPECT_EQ(spawner->Network_SpawnProjectile(stranger, kOrigin), -1);
    EXPECT_TRUE(log->Contains("Projectile StrangerShot (TestKind) not found even by name."));

    // A template past the 256 the record's one byte can name.
    spawner->Local_ClearProjectilePrefabs();
    std::vector<ProjectileBase*> many;
    for (int i = 0; i < 257; ++i) {
        // All 257 templates have the same name. Index 256 in the error shows that the lookup tries
        // the object before the name; going by name first would give 0.
        many.push_back(MakeTestTemplate("TestShot", templateRoot->transform()));
        spawner->Local_AddProjectilePrefab(many.back());
    }
    // Drops the lines of the first refusal, so that the single error counted below belongs to this
    // spawn.
    log->Clear();
    EXPECT_EQ(spawner->Network_SpawnProjectile(many[256], kOrigin), -1);
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains("Template index 256 of TestShot does not fit the projectile record"));
    EXPECT_EQ(spawner->NetworkProjectileCount(), 0);
    EXPECT_FALSE(spawner->Store()->ReadRecord(0).IsActive());

    EXPECT_EQ(spawner->Network_SpawnProjectile(many[255], kOrigin), 0);
    // 255 is the highest index the one-byte field can hold, so this is the last template that can
    // be fired.
    EXPECT_EQ(spawner->Store()->ReadRecord(0).PrefabId, 255);
}

TEST_F(SpawnerFixture, TemplatesAreFoundByObjectOrNameAndDirectionsAreNormalised) {
    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    auto* spawner = solo.runner->Spawn("Spawner4")->GetComponent<ProjectileSpawner>();
    Frames(1);
    // A second object with the name of the listed shot. It is not in the list itself, so it can be
    // found by name alone and maps to index 0.
    ProjectileBase* twin = MakeTestTemplate("TestShot", templateRoot->transform());
    int index = -1;
    ASSERT_TRUE(spawner->TryGetPrefabIndex(twin, index));
    EXPECT_EQ(index, 0);

    // The vector (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). A direction of length 1e-6 is
    // too short to normalise and becomes zero, the same as no direction at all, instead of being
    // blown up to full length.
    struct Case {
        loom::Vector3 in, out;
    } cases[] = {{{3, 4, 0}, {0.6f, 0.8f, 0}}, {{1e-6f, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const Case& c : cases) {
        const int slot = spawner->Network_SpawnProjectile(twin, loom::Vector3(1, 2, 0), c.in);
        const ProjectileNetworkData d = spawner->Store()->ReadRecord(slot);
        EXPECT_EQ(d.PrefabId, 0);
        EXPECT_FLOAT_EQ(d.FireDirection.x, c.out.x);
        EXPECT_FLOAT_EQ(d.FireDirection.y, c.out.y);
        EXPECT_FLOAT_EQ(d.FirePosition.y, 2.0f);
    }
}

// Counts the activations of the visual it sits on.
class CountingVisual final : public loom::Component, public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(CountingVisual)
    static inline int activations = 0;
    // Adds to a static count because each visual is a new object built from the template, and the
    // test holds no pointer to it.
    void Local_OnActivate(ProjectileContext&, ProjectileNetworkData) override { ++activations; }
};

// Part one feeds finished records of different ages to a spawner whose shots shake the camera for
// the input authority alone. Part two fires a live shot without that restriction.
TEST_F(SpawnerFixture, VisualsShowRecentShotsActivateTheirComponentsAndShakeOnlyWhenAsked) {
    auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
    int shakes = 0;
    hub->Subscribe<ShakeCameraEvent>([&](const ShakeCameraEvent&) { ++shakes; });
    // Visuals are built from the registered template, so its settings live in the builder.
    auto registerShot = [&](const std::string& name, bool inputAuthorityOnly) {
        // The flag is captured by value because the builder runs again whenever a visual is built,
        // long after registerShot has returned.
        loom::TemplateRegistry::Instance().Register(name, [inputAuthorityOnly](loom::GameObject& root) {
            auto* kind = root.AddComponent<TestKind>();
            kind->maxDistance = 1000.0f;
            // The counting component sits on a child object, so activation has to reach below the
            // visual's root.
            loom::GameObject::Create("Sprite", &root)->AddComponent<CountingVisual>();
            // Supplies a kind so that the settings shared by all kinds can be used on their own;
            // the camera shake flag is the one value set here.
            struct Shake : ProjectileBaseFields {
                EProjectileBase ProjectileBase() const override {
                    return EProjectileBase::SimpleKinematicBoxProjectile;
                }
            } fields;
            fields.OnSpawnCameraShakeForInputAuthorityOnly = inputAuthorityOnly;
            kind->Local_SetFields(fields);
        });
        templates.push_back(name);
        loom::GameObject* object = loom::Instantiate(name);
        // Kept inactive: this object is what the spawner matches a fired template against, not a
        // shot in flight.
        object->SetActive(false);
        object->SetParent(templateRoot);
        return object->GetComponent<TestKind>();
    };
    TestKind* quiet = registerShot("QuietShot", true);
    TestKind* loud = registerShot("LoudShot", false);
    // Replaces the fixture's list before the spawner exists, so the spawner offers these two
    // templates and not TestShot.
    SpawnerHost::templates = {quiet, loud};
    CountingVisual::activations = 0;

    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    auto* spawner = solo.runner->Spawn("Spawner4")->GetComponent<ProjectileSpawner>();
    // Runs long enough that the oldest case, now - 40, still names a tick within the session.
    Frames(60);

    // A finished record a peer first sees: shown when fired within the last
    // half second, never when older.
    const int32_t now = solo.runner->tick();
    // The ages lie on both sides of the limit: a shot 40 ticks old is skipped, while those 20 and
    // 5 ticks old are shown once.
    const struct {
        int32_t fireTick;
        int activations;
    } cases[] = {{now - 40, 0}, {now - 20, 1}, {now - 5, 1}};
    for (const auto& c : cases) {
        const int before = CountingVisual::activations;
        const int slot = spawner->Network_SpawnProjectile(quiet, kOrigin, kRight);
        ProjectileNetworkData d = spawner->Store()->ReadRecord(slot);
        // The record is back-dated and finished before the next frame runs, so it is already over
        // when the drawing pass first meets it.
        d.FireTick = c.fireTick;
        d.SetFinished(now);
        spawner->Store()->WriteRecord(slot, d);
        Frames(1);
        EXPECT_EQ(CountingVisual::activations - before, c.activations)
            << "fired at " << c.fireTick << ", now " << now;
        EXPECT_EQ(VisualCount(*spawner), 0) << "a finished visual is discarded once its end was shown";
    }
    EXPECT_EQ(shakes, 0) << "only the firing player's camera shakes, and no player fired";

    // Without the restriction every presenting peer shakes once per visual.
    spawner->Network_SpawnProjectile(loud, kOrigin, kRight);
    Frames(2);
    // Two frames have run and there is still one shake, so the shake belongs to the making of the
    // visual and is not repeated while it lives.
    EXPECT_EQ(shakes, 1);
    EXPECT_EQ(VisualCount(*spawner), 1);
}

// A spawner callback that fires when its projectile is spawned.
class CallbackOnFireData final : public IProjectileActionData, public ISpawnerCallbackActionData {
public:
    explicit CallbackOnFireData(bool onFire) : onFire(onFire) {}
    bool onFire;
    EHitHeight HitHeight() const override { return EHitHeight::MID; }
    TargetRelationship GetTargetRelationship() const override { return {}; }
    bool TargetSameFaction() const override { return false; }
    std::shared_ptr<IProjectileActionData> Network_GetUpdatedDataOnHit(HitboxCallbacks*, ProjectileContext&,
                                                                       ProjectileNetworkData&,
                                                                       ProjectileBase&) override {
        return nullptr;
    }
    // Asked when the projectile is spawned. True has the callback run at once; false must keep it
    // silent, and the test adds one action of each sort.
    bool IsInvokeOnFire() const override { return onFire; }
    // Sends the record's own shot count as the parameter, so that the test can tell which shot a
    // callback came from: the first one gives "fired 0".
    void Network_InvokeCallbackOnSpawner(ProjectileContext& context, ProjectileNetworkData data) override {
        context.Spawner->Network_InvokeCallback(
            {"fired", {{"count", {std::to_string(data.SpawnerProjectileCount)}}}});
    }
};
class CallbackAction final : public ProjectileAction {
public:
    LOOM_COMPONENT(CallbackAction)
    bool onFire = true;
    // Builds this action's entry in the slot's action list at each spawn. onFire is read at that
    // time, so it can still be changed after AddComponent.
    std::shared_ptr<IProjectileActionData> Local_GetActionDataOnSpawn(ProjectileContext&,
                                                                      ProjectileNetworkData&,
                                                                      ProjectileBase&) override {
        return std::make_shared<CallbackOnFireData>(onFire);
    }
    // Empty because this action takes its one setting from onFire and not from a fields record.
    void SetActionData(const std::shared_ptr<ProjectileActionFields>&, IProjectileActionContext&) override {}
};

TEST_F(SpawnerFixture, CallbacksMarkedForTheSpawnFireThenAndTheSpawnerCanBeClearedForANewWeapon) {
    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    auto* spawner = solo.runner->Spawn("Spawner4")->GetComponent<ProjectileSpawner>();
    Frames(1);
    std::vector<std::string> callbacks;
    spawner->Network_OnInvokeCallbackEvent.Connect([&](const ProjectileSpawner::CallbackContext& c) {
        callbacks.push_back(c.Name + " " + c.Parameters.at("count").at(0));
    });
    // The spawner has already cached the actions of this template, so components added now go
    // unnoticed until the list is cleared and the template listed again.
    shot->gameObject()->AddComponent<CallbackAction>();
    shot->gameObject()->AddComponent<CallbackAction>()->onFire = false;
    spawner->Local_ClearProjectilePrefabs();
    spawner->Local_AddProjectilePrefab(shot);  // its actions are cached again
    spawner->Network_SpawnProjectile(shot, kOrigin, kRight);
    spawner->Network_SpawnProjectile(shot, kOrigin, kRight);
    // One line per shot: the action with onFire set to false is on the same template and stays
    // silent.
    EXPECT_EQ(callbacks, (std::vector<std::string>{"fired 0", "fired 1"}));
    // The template's own action and the two callback actions make three entries. The silent one is
    // listed as well, since onFire governs when it runs and not whether it exists.
    EXPECT_EQ(spawner->Store()->Local_GetProjectileActionData(0).first->size(), 3u);

    // A lost action list is rebuilt by the tick pass, with an error.
    spawner->Store()->Local_SetProjectileActionData(1, nullptr);
    Frames(1);
    EXPECT_TRUE(log->Contains("projectile TestShot actionDataList == null detected!"));
    EXPECT_NE(spawner->Store()->Local_GetProjectileActionData(1).first, nullptr);
    EXPECT_EQ(VisualCount(*spawner), 2);

    // What a weapon change does before it lists its own templates.
    spawner->Network_SetAllProjectilesAsInactive();
    spawner->Local_DiscardAllProjectileVisuals();
    for (int slot = 0; slot < 4; ++slot) EXPECT_FALSE(spawner->Store()->ReadRecord(slot).IsActive());
    EXPECT_EQ(VisualCount(*spawner), 0);
    // Null is a permitted question here and belongs to no projectile.
    EXPECT_FALSE(spawner->ContainsHitbox(nullptr));
}

// A record can end without finishing when the ring overwrites it or when all are made inactive
// together. The finish callback must run in both cases, or whatever it ends on the spawner, here a
// dash, would go on; and it must run once per record.
TEST_F(SpawnerFixture, RecordsThatEndWithoutFinishingStillRunTheirFinishCallbacksOnce) {
    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    auto* spawner = solo.runner->Spawn("Spawner4")->GetComponent<ProjectileSpawner>();
    Frames(1);
    std::vector<std::string> callbacks;
    spawner->Network_OnInvokeCallbackEvent.Connect([&](const ProjectileSpawner::CallbackContext& c) {
        // Flattens a callback into one line, the name followed by each parameter with its values,
        // so that whole callbacks can be compared as strings.
        std::string line = c.Name;
        for (const auto& [name, values] : c.Parameters) {
            line += " " + name + "=";
            for (const auto& v : values) line += v + ";";
        }
        callbacks.push_back(line);
    });
    using Fields = InvokeSpawnerCallbackActionFields;
    auto endDash = std::make_shared<Fields>();
    endDash->IsInvokeOnFinish = true;
    endDash->Callback = Fields::ECallbackName::EndDash;
    auto addBuff = std::make_shared<Fields>();
    addBuff->IsInvokeOnFire = true;
    addBuff->Callback = Fields::ECallbackName::AddBuff;
    // Two parameters with the same name are gathered under one key in their order, which gives
    // "BuffID=7;9;" and not two separate entries.
    addBuff->IntParameters = {{Fields::IntParameter::EName::BuffID, 7},
                              {Fields::IntParameter::EName::BuffID, 9}};
    // Adding an action by hand requires a context. The template belongs to no spawner at this
    // point, so the context has none to offer.
    struct NoContext final : IProjectileActionContext {
        ProjectileSpawner* Spawner() const override { return nullptr; }
    } builder;
    shot->Local_AddProjectileAction<InvokeSpawnerCallbackAction>(endDash, builder);
    shot->Local_AddProjectileAction<InvokeSpawnerCallbackAction>(addBuff, builder);
    spawner->Local_ClearProjectilePrefabs();
    spawner->Local_AddProjectilePrefab(shot);

    spawner->Network_SpawnProjectile(shot, kOrigin, kRight);
    EXPECT_EQ(callbacks, (std::vector<std::string>{"AddBuff BuffID=7;9;"}));
    callbacks.clear();
    // The fifth shot overwrites the live first one: its dash ends.
    for (int i = 0; i < 4; ++i) spawner->Network_SpawnProjectile(shot, kOrigin, kRight);
    // These four shots raise AddBuff as well, so the EndDash lines are counted instead of
    // comparing the whole list. Shots two to four take slots 1 to 3; the fifth reaches slot 0 and
    // ends the first.
    EXPECT_EQ(std::count(callbacks.begin(), callbacks.end(), "EndDash"), 1);
    callbacks.clear();
    // A weapon change ends the four live ones; a second call finds none.
    spawner->Network_SetAllProjectilesAsInactive();
    spawner->Network_SetAllProjectilesAsInactive();
    // Four entries, one for each ring slot. No AddBuff appears among them because nothing was
    // fired since the list was cleared.
    EXPECT_EQ(callbacks, (std::vector<std::string>(4, "EndDash")));
}

// Both the deprecated name and an unknown value give an empty string, so the result alone does not
// tell them apart. The unknown one also logs an error with its number.
TEST(SpawnerCallbackData, NamesAndTheFallbackForUnknownOnes) {
    using Fields = InvokeSpawnerCallbackActionFields;
    EXPECT_EQ(InvokeSpawnerCallbackActionData::GetSpawnerCallbackName(
                  Fields::ECallbackName::StartDashToFireDirection),
              "StartDashToFireDirection");
    EXPECT_EQ(InvokeSpawnerCallbackActionData::GetSpawnerCallbackName(
                  Fields::ECallbackName::DEPRECATED_EndWeaponFireDurationOnRelease),
              "");
    // This test has no fixture, so it turns the error output off and on again by itself. The inner
    // block ends the log capture before the output is restored.
    loom::Log::SetStderrEnabled(false);
    {
        loom::ScopedLogCapture log;
        EXPECT_EQ(
            InvokeSpawnerCallbackActionData::GetSpawnerCallbackName(static_cast<Fields::ECallbackName>(9)),
            "");
        EXPECT_TRUE(log->Contains("GetSpawnerCallbackName: Did not implement 9!"));
    }
    loom::Log::SetStderrEnabled(true);
}

// A host and a client that predicts the spawner it has input authority over.
struct PredictedSpawns : SpawnerFixture {
    // Supplies the client's input tick by tick. It goes by tick number and not by time, so a test
    // can name the exact ticks on which both peers are to see a shot.
    struct Input : loom::net::RunnerCallbacks {
        std::set<int32_t> fireTicks;
        void OnInput(NetworkRunner& r, loom::net::NetworkInput& input) override {
            input.Set(FireInput{fireTicks.count(r.tick()) ? 1 : 0});
        }
    } input;
    // Ticks whose shot the host does not make.
    std::set<int32_t> hostRefuses;
    // GUIDs of the shots, by peer, as each spawned them in a forward tick.
    std::map<NetworkRunner*, std::set<std::string>> guids;

    // Starts the host and then the client, spawns a spawner that the client has input authority
    // over, and installs the same fire hook on both peers. Tests call it first, because id is 0
    // and the runners are not started until then.
    void StartPeers() {
        // Set before either peer starts, so that the whole connection runs over the delayed link
        // and the client has to predict.
        net.SetConditions({0.05, 0.01, 0.0});
        ASSERT_TRUE(Start(host, GameMode::Host).ok);
        // Input is switched on before the client starts, so that it can supply it from its first
        // tick.
        client.runner->SetProvideInput(true);
        client.runner->AddCallbacks(&input);
        ASSERT_TRUE(Start(client, GameMode::Client).ok);
        auto* o =
            host.runner->Spawn("Spawner32", {}, loom::Quaternion::identity(), client.runner->localPlayer());
        id = o->id();
        // Gives the spawned object time to reach the client. The loop below uses the result of
        // FindObject without a null check.
        Frames(60);
        for (Peer* p : {&host, &client}) {
            auto* spawnerHost = p->runner->FindObject(id)->GetComponent<SpawnerHost>();
            spawnerHost->fire = [this](ProjectileSpawner& s, NetworkRunner& r) {
                FireInput in;
                // A tick without input for this spawner counts as no shot, the same as an input of
                // 0.
                if (!r.TryGetInput(s.inputAuthority(), in) || in.fire == 0) return;
                // The host skips a shot that the client has already made from the same input. This
                // forces the disagreement that a rollback then has to settle.
                if (r.isServer() && hostRefuses.count(r.tick())) return;
                const int slot = s.Network_SpawnProjectile(shot, kOrigin, kRight);
                // Ticks that are run again after a correction pass through this hook too.
                // Recording forward ticks alone keeps the GUID as first predicted, and a refused
                // spawn has no record to read.
                if (slot >= 0 && r.isForward()) {
                    guids[&r].insert(s.Store()->ReadRecord(slot).GetInstanceGuid(*s.Context()).ToString());
                }
            };
        }
    }
    // input is a member of this class and is destroyed before the NetFixture base, so the runner
    // must let go of it first. The runner may already be gone by then, hence the check.
    ~PredictedSpawns() override {
        if (client.runner) client.runner->RemoveCallbacks(&input);
    }

    Peer& host = MakePeer("Host");
    Peer& client = MakePeer("Client");
    loom::net::NetworkId id = 0;
};

// The instance GUID is made from the spawner's GUID, the fire tick and the count. If peers agree
// on all three, the confirmed shot carries the GUID of the predicted one, keeps its visual and
// reports nothing as unconfirmed.
TEST_F(PredictedSpawns, ThePredictedShotAndTheConfirmedOneAreOneProjectileWithOneVisual) {
    StartPeers();
    // Five ticks ahead, so the client reaches the tick in a forward step with the input already in
    // place.
    const int32_t at = client.runner->tick() + 5;
    input.fireTicks = {at};
    Frames(60);
    ProjectileSpawner* onHost = SpawnerOn(host, id);
    ProjectileSpawner* onClient = SpawnerOn(client, id);
    EXPECT_EQ(onClient->InstanceGuid(), onHost->InstanceGuid());
    EXPECT_EQ(onHost->NetworkProjectileCount(), 1);
    EXPECT_EQ(onClient->NetworkProjectileCount(), 1);
    ASSERT_EQ(guids[host.runner.Get()].size(), 1u);
    EXPECT_EQ(guids[client.runner.Get()], guids[host.runner.Get()]);
    // The tick on the client is still the one the input was made for, although the host received
    // that input later.
    EXPECT_EQ(onClient->Store()->ReadRecord(0).FireTick, at);
    EXPECT_EQ(VisualCount(*onClient), 1);
    EXPECT_EQ(VisualCount(*onHost), 1);
    EXPECT_EQ(CountLines(*log, "Unconfirmed projectile instance!"), 0u);
}

// The client fires on two ticks in a row and the host on neither. When the host's state arrives,
// both records vanish in the rollback and their visuals have to go with them.
TEST_F(PredictedSpawns, ARollbackThatRemovesTwoPredictedShotsTakesTheirVisualsInTheNextFrame) {
    StartPeers();
    const int32_t at = client.runner->tick() + 5;
    input.fireTicks = {at, at + 1};
    hostRefuses = {at, at + 1};
    ProjectileSpawner* onClient = SpawnerOn(client, id);
    // Keeps the highest number of visuals seen. Without it the test would also pass if the client
    // had never predicted a shot, since the counts would match at zero throughout.
    int most = 0;
    for (int i = 0; i < 60; ++i) {
        // One frame at a time, because a visual that outlived its record by a single frame would
        // be missed by a check at the end.
        Frames(1);
        most = std::max(most, VisualCount(*onClient));
        // Every frame ends with one visual per live record, so a visual of a
        // shot the rollback removed is gone in the frame that removed it.
        EXPECT_EQ(VisualCount(*onClient), onClient->NetworkProjectileCount()) << "frame " << i;
    }
    EXPECT_EQ(most, 2) << "the client drew both predicted shots";
    EXPECT_EQ(VisualCount(*onClient), 0);
    EXPECT_EQ(onClient->NetworkProjectileCount(), 0);
    // One report for each shot removed, not repeated in the frames that follow.
    EXPECT_EQ(CountLines(*log, "Unconfirmed projectile instance!"), 2u);
    EXPECT_EQ(SpawnerOn(host, id)->NetworkProjectileCount(), 0);
}

// The late peer has neither state authority nor input authority over the spawner. It learns the
// number of shots from the replicated state, yet draws none of the earlier ones.
TEST_F(PredictedSpawns, AProxyWithoutProxyPredictionSpawnsNothingAndALateJoinerDrawsOnlyNewShots) {
    StartPeers();
    const int32_t at = client.runner->tick() + 5;
    // Ten shots, three ticks apart, the last at at + 27. The store holds 32, so none overwrites
    // another and the count can be compared directly.
    for (int i = 0; i < 10; ++i) input.fireTicks.insert(at + i * 3);
    Frames(90);
    ASSERT_EQ(SpawnerOn(host, id)->NetworkProjectileCount(), 10);

    Peer& late = MakePeer("Late");
    ASSERT_TRUE(Start(late, GameMode::Client).ok);
    Frames(30);
    ProjectileSpawner* onLate = SpawnerOn(late, id);
    ASSERT_NE(onLate, nullptr);
    EXPECT_EQ(onLate->NetworkProjectileCount(), 10);
    EXPECT_EQ(VisualCount(*onLate), 0) << "shots fired before it saw the spawner";

    // Refused with -1 before anything is written, so the count stays at what the host sent.
    EXPECT_EQ(onLate->Network_SpawnProjectile(shot, kOrigin, kRight), -1);
    EXPECT_EQ(onLate->NetworkProjectileCount(), 10);

    // Assigning the set drops the old ticks, so exactly one more shot is fired.
    input.fireTicks = {client.runner->tick() + 5};
    Frames(60);
    EXPECT_EQ(onLate->NetworkProjectileCount(), 11);
    // Eleven shots are counted but one is drawn: the new shot was fired after this peer had seen
    // the spawner.
    EXPECT_EQ(VisualCount(*onLate), 1);
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
