// The round build in one process: a state authority and clients, each its own
// device with its own engine, hub and runner on the in-process network, all
// building the same small map definition in lock-step.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "agents/player/PlayerSpawner.h"
#include "agents/tests/AgentTestKit.h"
#include "backend/client/API.h"
#include "core/boot/GameInit.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/ObjectPool.h"
#include "core/ui/LoadingViewLogic.h"
#include "core/util/RNG.h"
#include "enemies/attacks/CatCharacterAttacks.h"
#include "enemies/components/CharacterInteraction.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/model/Map.h"
#include "maps/model/PositionInfo.h"
#include "missions/DialogueBridges.h"
#include "missions/IRoundEnemyGenerator.h"
#include "missions/NetGameManager.h"
#include "missions/NetMapBuilder.h"
#include "missions/RoundSteps.h"
#include "missions/SpawnPlayerAlgorithm.h"
#include "missions/tests/RoundTestKit.h"
#include "net/NetworkTemplates.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkSceneManager.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Missions::testing {
namespace {

using loom::net::GameMode;
using loom::net::PlayerRef;
using Maps::Models::GameContext;
using Networking::Session;
using namespace MessageHubEvents;

// What one device saw, in order: stage marks, step runs with the shared
// draw each made, and the percent of every report.
struct Trace {
    // A step's mark joins its name and its draw, such as "step0:417", so comparing the marks of
    // two devices also compares their random numbers.
    std::vector<std::string> marks;
    // One entry for each report, repeats included: the closing 100 comes more than once.
    std::vector<int32_t> percents;
    // Keyed by the step's name. Reading a name that was never recorded adds it with frame 0, so
    // check the marks before comparing frames.
    std::map<std::string, int> stepStart, stepEnd;  // frame numbers
    std::string roomName;
    int enemyInits = 0, enemyStarts = 0;
    std::vector<EnterMapEvent> enterMaps;
    // Set with the "teleport" and "ui-on" marks; the difference is the length of the arrival.
    int arrivalStart = 0, arrivalEnd = 0;  // frame numbers
};

// One counter for all devices, as RunFrame moves them on together; frame numbers from two traces
// can be compared directly.
int g_frame = 0;
std::map<loom::Engine*, Trace*> g_traces;
// Picks the trace by the engine that is current, so a step object shared by all devices still
// writes to the right one. An engine that SetUpRound did not enter in the map makes at() throw.
Trace& TraceOfThisDevice() {
    return *g_traces.at(&loom::Engine::Current());
}

// A build step that draws once from the shared RNG and takes a while on the
// device named slow.
class RecordingStep final : public Maps::BuildStep {
public:
    std::string name;
    // Null slows nobody, since no engine has that address.
    loom::Engine* slowDevice = nullptr;
    int slowFrames = 0;
    const char* KindName() const override { return "RecordingStep"; }
    // All devices resolve the same step object, so whatever a run records has to go into the
    // device's trace and not into the step. The mark and the draw come before the wait: a slow
    // device is late to finish, not late to draw.
    loom::Routine ExecuteAsync(MapDataSO*) override {
        Trace& trace = TraceOfThisDevice();
        trace.stepStart[name] = g_frame;
        trace.marks.push_back(name + ":" + std::to_string(Common::Services::RNG::Next(0, 1000)));
        if (&loom::Engine::Current() == slowDevice)
            for (int i = 0; i < slowFrames; ++i) co_await loom::NextFrame();
        // The trace is looked up again, so the end is booked to the engine that is current when
        // the routine resumes.
        TraceOfThisDevice().stepEnd[name] = g_frame;
    }
};

// Only counts the calls the map builder makes. It borrows the device's trace, which must outlive
// it.
class RecordingGenerator final : public IRoundEnemyGenerator {
public:
    explicit RecordingGenerator(Trace& trace) : trace_(&trace) {}
    void Initialize(Maps::WaveSO*) override { ++trace_->enemyInits; }
    void Server_StartGenerator() override { ++trace_->enemyStarts; }

private:
    Trace* trace_;
};

class Assets final : public loom::AssetResolver {
public:
    // Holds raw pointers to objects the fixture owns. The transparent comparison lets find take a
    // string_view without building a string.
    std::map<std::string, loom::content::DataAsset*, std::less<>> byKey;
    // The caller reads the void pointer back as the type it asked for, so the asset is cast to
    // exactly that type first. An unknown key, an unlisted type or an asset of another class gives
    // null: "roomAlgorithm" resolves as a DataAsset, but asked for as a MapDataSO it yields null.
    void* Resolve(std::type_index type, std::string_view key) override {
        // Sprites are handled before the lookup, because they have no entry in byKey and would end
        // as an unknown key.
        if (type == std::type_index(typeid(loom::render::Sprite*))) return ResolveSprite(key);
        auto it = byKey.find(key);
        if (it == byKey.end()) return nullptr;
        loom::content::DataAsset* asset = it->second;
        if (type == std::type_index(typeid(DataAsset*))) return asset;
        if (type == std::type_index(typeid(MapListSO*))) return dynamic_cast<MapListSO*>(asset);
        if (type == std::type_index(typeid(MapDataSO*))) return dynamic_cast<MapDataSO*>(asset);
        return nullptr;
    }
    void* ResolveSprite(std::string_view key) { return key == "background" ? background.get() : nullptr; }
    // One sprite for all devices, kept for the fixture's whole life; a test compares each
    // renderer's sprite with this very pointer.
    std::shared_ptr<loom::render::Sprite> background =
        loom::render::Sprite::Create(nullptr, {0, 0, 8, 8}, {0.5f, 0.5f}, 100.0f, "background");
};

// A scene manager whose loads take a number of frames before they start, as
// a loaded machine's do.
class SlowSceneManager final : public loom::net::NetworkSceneManagerBase {
public:
    LOOM_COMPONENT(SlowSceneManager)
    int delayFrames = 0;
    // Counts frames on its own device, then hands over to the base class. The arguments are taken
    // by value, so the coroutine keeps them while it waits; references could dangle after the
    // first frame. With delayFrames at 0 the base load starts at once.
    loom::Task<void> LoadSceneAsync(loom::net::SceneRef scene,
                                    loom::net::NetworkLoadSceneParameters parameters,
                                    std::function<void(loom::Scene*)> loaded) override {
        for (int i = 0; i < delayFrames; ++i) co_await loom::NextFrame();
        loom::Task<void> loading =
            NetworkSceneManagerBase::LoadSceneAsync(scene, parameters, std::move(loaded));
        co_await loading;
    }
};

// A test calls SetUpRound, then SpawnRound, runs some frames, wires the generators if it counts
// waves, and calls AnswerGameStart to let the build begin; after that it runs frames and reads the
// traces. While the result of devices->Enter(i) is held, singletons such as NetGameManager answer
// for device i, so engine and hub calls belong inside such a scope. The assets are shared by all
// devices: a change to a step or to the map list is seen by each of them.
class RoundBuild : public ::testing::Test {
protected:
    static constexpr size_t kAuthority = 0;

    // With `players`, the recording steps are followed by the round's player
    // spawn (at the room's three "PlayerSpawnPositions") and the AI cat step,
    // with the shipped mission player agents and the scene's player manager.
    void SetUpRound(GameMode authorityMode, size_t clients, int steps, bool players = false) {
        // Boot, OpenRoom, SpawnRound and RunUntilStarted branch on this, so it is set before any
        // of them runs.
        withPlayers_ = players;
        // Setting ROUND_LOG to anything, even to nothing, shows the log on stderr.
        loom::Log::SetStderrEnabled(getenv("ROUND_LOG") != nullptr);
        g_frame = 0;
        // The engines have to exist first, because g_traces is keyed by their addresses. Device 0
        // is the authority and the clients follow from 1.
        devices = std::make_unique<loom::testing::Devices>(clients + 1);
        authorityMode_ = authorityMode;
        // Sized once and not resized again: g_traces, the generators and the hub handlers from
        // Boot all keep addresses of its elements.
        traces.resize(clients + 1);
        generators.reserve(clients + 1);
        for (size_t i = 0; i <= clients; ++i) {
            g_traces[&devices->engine(i)] = &traces[i];
            generators.emplace_back(traces[i]);
        }
        // The definition every device reads: a 16 × 12 × 2 map, two rooms,
        // `steps` recording steps.
        profile.assetName = "TestProfile";
        profile.mapName = "Test map";
        profile.Width = 16;
        profile.Depth = 12;
        profile.Height = 2;
        profile.GridTagName = "MainGrid";
        profile.backgroundImage = "background";
        // Both rooms carry the same data, so the expected positions hold whichever room a round
        // takes.
        for (const char* name : {"RoomA", "RoomB"}) {
            auto room = std::make_unique<Maps::RoomDataSO>();
            room->assetName = name;
            room->SharedPositionsData = {{1, 2}, {3, 4}};
            auto spawns = std::make_shared<Maps::PositionListInfo>();
            // The x values 2, 5 and 8 are what the player tests look for; a solo host is expected
            // on the first.
            spawns->Positions = {{2, 3, 0}, {5, 3, 0}, {8, 3, 0}};
            room->PositionListsInfo["PlayerSpawnPositions"] = spawns;
            // The table keeps the raw pointer. Moving the unique_ptr into rooms afterwards leaves
            // the room itself where it is, even when the vector grows.
            assets.byKey[name] = room.get();
            mapData.RoomDataList.emplace_back(name);
            rooms.push_back(std::move(room));
        }
        for (int s = 0; s < steps; ++s) {
            auto step = std::make_unique<RecordingStep>();
            step->name = "step" + std::to_string(s);
            assets.byKey[step->name] = step.get();
            // The order of this list is the order of the build, so step0 runs first.
            mapData.NetGameBuildSteps.emplace_back(step->name);
            // The parameter steps hides the member of the same name, hence this->.
            this->steps.push_back(std::move(step));
        }
        // These two come on top of the recording steps, so a round asked for with one step has
        // three build steps. The players go in before the cat, which a solo host's test expects to
        // find near its player.
        if (players) {
            assets.byKey["roomAlgorithm"] = &roomAlgorithm;
            playerStep._spawnPlayerAlgorithm = AssetRef<DataAsset>("roomAlgorithm");
            assets.byKey["playerStep"] = &playerStep;
            assets.byKey["catStep"] = &catStep;
            mapData.NetGameBuildSteps.emplace_back("playerStep");
            mapData.NetGameBuildSteps.emplace_back("catStep");
        }
        mapData.assetName = "Mission_test";
        mapData.MissionID = "9-1";
        mapData.IsMission = true;
        mapData.mapProfile = AssetRef<DataAsset>("profile");
        assets.byKey["profile"] = &profile;
        // The devices reach everything by key from here: the list names the map, and the map names
        // its profile, rooms and steps. Emptying this list is enough to leave a session without a
        // definition.
        mapList.MissionMapDataList.emplace_back("mapData");
        assets.byKey["mapData"] = &mapData;
        assets.byKey["mapList"] = &mapList;

        Networking::RegisterNetworkTemplates();
        if (players) {
            RegisterMissionTypes();
            Agents::RegisterAgentTemplates();
            Agents::testing::RegisterTestTemplates();
        }
        // The registry can still hold these names from an earlier test in the same process, so
        // each is registered only when it is not there yet. For the same reason the factories
        // capture nothing from the fixture, which may be gone by the next use.
        auto& templates = loom::TemplateRegistry::Instance();
        if (!templates.Has("TestArrivalEffect"))
            templates.Register("TestArrivalEffect", [](loom::GameObject& root) {
                auto* particles = root.AddComponent<loom::render::ParticleSystem>();
                // The arrival lasts as long as this effect, so 3 seconds here are the 180 frames
                // around which the arrival test sets its bounds. Change both together.
                particles->main.duration = 3.0f;
                particles->main.loop = false;
            });
        // The round object as the scene holds it: arrival effects from a
        // pool, the background picture's renderer.
        if (!templates.Has("TestMissionRoundWithEffects"))
            templates.Register("TestMissionRoundWithEffects", [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<NetMapBuilder>();
                auto* manager = root.AddComponent<NetGameManager>();
                auto* pool =
                    loom::GameObject::Create("ArrivalEffects", &root)->AddComponent<Common::ObjectPool>();
                pool->pooledPrefab = "TestArrivalEffect";
                // The pool and the renderer are children of the round object, so each device's
                // copy is wired to its own pair.
                manager->_teleportObjectPool = loom::Handle<Common::ObjectPool>(pool);
                auto* background = loom::GameObject::Create("Background", &root)
                                       ->AddComponent<loom::render::SpriteRenderer>();
                manager->_backgroundImageSpriteRenderer =
                    loom::Handle<loom::render::SpriteRenderer>(background);
            });
        if (!templates.Has("TestMissionRound"))
            templates.Register("TestMissionRound", [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<NetMapBuilder>();
                root.AddComponent<NetGameManager>();
            });
        // All devices are booted before the first peer starts, because OpenRoom runs frames on
        // every one of them.
        for (size_t i = 0; i < devices->size(); ++i) Boot(i);
        OpenRoom();
    }

    // Takes the devices from last to first, so the clients shut down before the authority. The
    // test i-- > 0 lets the unsigned index reach 0 in the body and then ends the loop. A test that
    // never called SetUpRound has no devices and nothing to undo.
    void TearDown() override {
        if (!devices) return;
        for (size_t i = devices->size(); i-- > 0;) {
            auto in = devices->Enter(i);
            // A client that left or was put out during the test has no valid runner any more and
            // is passed over.
            if (peers[i] && peers[i]->IsValid()) peers[i]->Shutdown(true);
        }
        // Lets the shutdowns play out while the asset resolver and the dialogue managers are still
        // linked.
        devices->RunFrames(3);
        for (size_t i = devices->size(); i-- > 0;) {
            // The resolver and the dialogue manager belong to the fixture, so each device's links
            // to them are cut before the engines go.
            auto in = devices->Enter(i);
            GameContext::ResetForTesting();
            DialogueSystemUtilities::Manager = nullptr;
            Localization::LocalizationData::Init({});
            loom::AssetResolver::SetCurrent(nullptr);
            GameInit::links().isDedicatedServer = nullptr;
        }
        devices.reset();
        // Its keys are addresses of engines that no longer exist; a later engine could be given
        // the same address.
        g_traces.clear();
    }

    // True for GameMode::Server alone. A host is authority and player in one: it shows the loading
    // bar and gets a player of its own, while a dedicated server does neither.
    bool Dedicated() const { return authorityMode_ == GameMode::Server; }

    void Boot(size_t i) {
        auto in = devices->Enter(i);
        const bool server = i == kAuthority && Dedicated();
        // The flag is captured by value, since the link is called long after Boot has returned.
        GameInit::links().isDedicatedServer = [server] { return server; };
        loom::AssetResolver::SetCurrent(&assets);
        devices->engine(i).scenes().CreateScene("Main");
        auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        // The hub has to outlive a scene change, or the handlers below would be lost when a test
        // loads TestRoundScene. The grid and the map data made further down belong to "Main",
        // which is why that scene brings its own.
        loom::GameObject::DontDestroyOnLoad(hub->gameObject());
        Trace& trace = traces[i];
        auto& h = hub->GetMessageHub();
        // The handlers refer to the trace inside the fixture. No token is kept, as the
        // subscriptions are meant to last as long as the hub.
        h.Subscribe<ProgressBarValueUpdatedEvent>(
            [&trace](ProgressBarValueUpdatedEvent& e) { trace.percents.push_back(e.Value); });
        h.Subscribe<PostBuildStepEvent>([&trace] { trace.marks.push_back("post-build"); });
        h.Subscribe<LoadGameCompleteEvent>([&trace] { trace.marks.push_back("load-complete"); });
        h.Subscribe<NetGameManager_OnBeforeTeleportPlayers>([&trace] {
            trace.marks.push_back("teleport");
            trace.arrivalStart = g_frame;
        });
        h.Subscribe<LocalPlayerToggleUIEvent>([&trace] {
            trace.marks.push_back("ui-on");
            trace.arrivalEnd = g_frame;
        });
        h.Subscribe<GameManagerCompletedLoadingEvent>([&trace] { trace.marks.push_back("started"); });
        auto* maps = loom::GameObject::Create("MapData")->AddComponent<MapDataManager>();
        maps->_mapList = AssetRef<MapListSO>("mapList");
        auto* grid = loom::GameObject::Create("Grid");
        // Must match the profile's GridTagName. Without an object under this tag the build stops
        // before its first step.
        grid->SetTag("MainGrid");
        grid->AddComponent<loom::tilemap::Grid>();
        if (withPlayers_) {
            // What the player agents need of the device: the shipped factions.
            auto* services = loom::GameObject::Create("Services");
            auto* factions = services->AddComponent<Agents::FactionManager>();
            factions->SetDesignTimeFactions(Agents::ShippedDesignTimeFactions());
            services->AddComponent<Global>(factions);
            h.Subscribe<EnterMapEvent>([&trace](EnterMapEvent& e) { trace.enterMaps.push_back(e); });
            Localization::LocalizationData::Init({"de", "German"});
            // Boot runs in device order and adds one manager each time, so dialogues[i] belongs to
            // device i.
            dialogues.push_back(std::make_unique<loom::dialogue::DialogueManager>());
            DialogueSystemUtilities::Manager = dialogues.back().get();
        }
    }

    void OpenRoom() {
        peers.resize(devices->size());
        // Device 0 goes first, so the room is open and its session spawned before a client joins.
        // The others join one at a time, with five frames between them.
        for (size_t i = 0; i < devices->size(); ++i) {
            auto in = devices->Enter(i);
            // Stays empty for all but a delayed authority; StartPeer is then given no scene
            // manager of the test's own.
            std::function<loom::net::NetworkSceneManagerBase*(loom::GameObject&)> scenes;
            if (i == kAuthority && authoritySceneDelayFrames_ > 0)
                scenes = [this](loom::GameObject& object) {
                    auto* slow = object.AddComponent<SlowSceneManager>();
                    slow->delayFrames = authoritySceneDelayFrames_;
                    return slow;
                };
            // Frames that StartPeer runs go through RunFrame, so g_frame counts them as well.
            auto* runner = StartPeer(
                *devices, i, i == kAuthority ? authorityMode_ : GameMode::Client, net, [this] { RunFrame(); },
                scenes);
            ASSERT_TRUE(runner && runner->IsRunning()) << "device " << i;
            peers[i] = runner;
            if (withPlayers_) {
                // The spawner sits on the runner's own object. Its cat prefab is set here to the
                // plain test character, and a test may swap it before the round is spawned.
                Agents::AddPlayerSpawner(*runner->gameObject());
                runner->gameObject()->GetComponent<Agents::PlayerSpawner>()->_catAIPrefab =
                    Agents::testing::kCharacter;
            }
            if (i == kAuthority) runner->Spawn("Session");
            RunFrames(5);
        }
        RunFrames(30);
    }

    // The backend's game-start answer reaches every player's room player.
    void AnswerGameStart() {
        auto in = devices->Enter(kAuthority);
        // A dedicated server also needs a result of its own; an empty map is enough for these
        // rounds.
        if (Dedicated()) APIs::APIData::serverlessGameStartResult = std::map<std::string, APIGameRound>{};
        // The build waits for this, so slow steps, limits and generators can be set up at leisure
        // before the call.
        for (auto& [player, roomPlayer] : Session::Instance()->GetRoomPlayers())
            roomPlayer->RPC_FetchedGameStartAPI(true);
    }

    void SpawnRound() {
        auto in = devices->Enter(kAuthority);
        // The global object and the player manager are spawned ahead of the round object, whose
        // player and cat steps work with them.
        if (withPlayers_) {
            peers[kAuthority]->Spawn(Agents::testing::kGlobal);
            peers[kAuthority]->Spawn(std::string(Agents::PlayerManagerTemplate));
        }
        peers[kAuthority]->Spawn(withPlayers_ ? "TestMissionRoundWithEffects" : "TestMissionRound");
    }

    // Call it after SpawnRound has had some frames, so that the round object is up on the clients
    // too, and before AnswerGameStart, as the generators are used in the build. A device without
    // the object is passed over without a word. The generators' addresses hold, because the vector
    // is full by now.
    void WireGenerators() {
        for (size_t i = 0; i < devices->size(); ++i) {
            auto in = devices->Enter(i);
            if (NetGameManager* manager = NetGameManager::Instance())
                if (auto* builder = manager->GetComponent<NetMapBuilder>())
                    builder->_enemyGenerator = &generators[i];
        }
    }

    // Instance() answers for the current device, so it is asked with device i entered; the tests
    // then read plain state such as RemainingStages() through the pointer.
    NetGameManager* ManagerOf(size_t i) {
        auto in = devices->Enter(i);
        return NetGameManager::Instance();
    }

    void RunFrame() {
        // Counted before the frame runs, so whatever is recorded during the frame carries its
        // number, starting with 1.
        ++g_frame;
        devices->RunFrame();
    }
    void RunFrames(int n) {
        for (int k = 0; k < n; ++k) RunFrame();
    }
    // Runs until every device saw the round start (at most `frames`).
    bool RunUntilStarted(int frames = 1200) {
        for (int k = 0; k < frames; ++k) {
            bool all = true;
            // A device counts as started only while "started" is its last mark. One that left the
            // room or hangs in a step keeps the answer false until the frames run out, so tests
            // that lose a client watch a single trace instead.
            for (auto& t : traces) all = all && !t.marks.empty() && t.marks.back() == "started";
            if (all) return true;
            // A player's device waits for its game screen, which these
            // devices have not: they say it exists once the load is complete.
            for (size_t i = 0; withPlayers_ && i < traces.size(); ++i)
                if (!traces[i].marks.empty() && traces[i].marks.back() == "load-complete") {
                    auto in = devices->Enter(i);
                    // Sent again on every frame until the device's next mark, so it does not
                    // matter in which of them the device begins to listen.
                    MessageHubSingleton::Instance()->GetMessageHub().Publish<GameViewCreatedEvent>();
                }
            RunFrame();
        }
        return false;
    }

    loom::net::InProcessNetwork net;
    std::unique_ptr<loom::testing::Devices> devices;
    std::vector<loom::Handle<loom::net::NetworkRunner>> peers;
    std::vector<Trace> traces;
    std::vector<RecordingGenerator> generators;
    GameMode authorityMode_ = GameMode::Host;
    bool withPlayers_ = false;
    // Frames the authority's scene loads take before they start.
    int authoritySceneDelayFrames_ = 0;
    std::vector<std::unique_ptr<loom::dialogue::DialogueManager>> dialogues;
    SpawnPlayerAtRoomAlgorithm roomAlgorithm;
    SpawnPlayersStep playerStep;
    SpawnAICatStep catStep;
    Assets assets;
    Maps::MapProfileSO profile;
    MapDataSO mapData;
    MapListSO mapList;
    std::vector<std::unique_ptr<Maps::RoomDataSO>> rooms;
    std::vector<std::unique_ptr<RecordingStep>> steps;
};

// Checks the bar's arithmetic without a round. With n stages taken the value is (n + 1) × 100 /
// total, cut to a whole number and held at 100: for 3 build steps the total is 7, so none taken
// gives 14, two give 42 and five give 85.
TEST(RoundBuildPercent, ReportsCountTheStagesAndStopAtAHundred) {
    struct Case {
        int buildSteps;
        std::vector<int32_t> expected;  // after spawning, then after each stage but the last
    };
    const std::vector<Case> cases = {
        {0, {25, 50, 75, 100, 100, 100}},
        {3, {14, 28, 42, 57, 71, 85, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        // The bar has four parts besides the build steps, but there are six further stages. With 3
        // steps, the seventh of nine reports is already 100, and the last two would pass it if
        // they were not held there.
        const auto total = static_cast<uint8_t>(c.buildSteps + 4);
        const size_t stages = static_cast<size_t>(c.buildSteps) + 6;
        std::vector<int32_t> got;
        for (size_t taken = 0; taken < stages; ++taken)
            got.push_back(NetGameManager::LoadingPercent(total, stages - taken));
        EXPECT_EQ(got, c.expected) << c.buildSteps << " build steps";
    }
}

TEST_F(RoundBuild, HostAndClientRunTheSameStagesInTheSameOrderInLockStep) {
    SetUpRound(GameMode::Host, 1, 3);
    // The client takes 40 frames over the middle step: nobody may start the
    // next step before it is done.
    steps[1]->slowDevice = &devices->engine(1);
    steps[1]->slowFrames = 40;
    SpawnRound();
    // Gives the round object time to reach the client; WireGenerators would otherwise skip that
    // device.
    RunFrames(10);
    WireGenerators();
    // Nothing is built before the game-start answer.
    for (auto& t : traces) EXPECT_TRUE(t.marks.empty());
    AnswerGameStart();
    ASSERT_TRUE(RunUntilStarted());

    EXPECT_EQ(traces[0].marks, traces[1].marks);
    // Three step marks and the five that follow a build.
    ASSERT_EQ(traces[0].marks.size(), 8u);
    // rfind from position 0 tests for a prefix: the number after the colon is a draw and not known
    // here.
    EXPECT_EQ(traces[0].marks[0].rfind("step0:", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(traces[0].marks.begin() + 3, traces[0].marks.end()),
              (std::vector<std::string>{"post-build", "load-complete", "teleport", "ui-on", "started"}));
    // The host finishes step1 about 40 frames ahead of the client, so this fails if it goes on
    // without waiting.
    EXPECT_GE(traces[0].stepStart["step2"], traces[1].stepEnd["step1"]);
    EXPECT_GE(traces[1].stepStart["step2"], traces[1].stepEnd["step1"]);

    // Three steps make seven parts, so the values rise by a seventh at a time and stay at 100 for
    // the last two reports.
    const std::vector<int32_t> series{14, 28, 42, 57, 71, 85, 100, 100, 100};
    EXPECT_EQ(traces[0].percents, series);
    EXPECT_EQ(traces[1].percents, series);
    for (size_t i = 0; i < traces.size(); ++i) {
        auto in = devices->Enter(i);
        ASSERT_NE(GameContext::CurrentMap(), nullptr);
        EXPECT_EQ(GameContext::CurrentMap()->width(), 16);
        ASSERT_NE(GameContext::CurrentMap()->RoomData, nullptr);
        // The two entries of the room's SharedPositionsData.
        EXPECT_EQ(GameContext::CurrentMap()->CachedSharedPositions->size(), 2u);
    }
    // A started round has taken its last stage, on the client as on the host.
    EXPECT_EQ(ManagerOf(0)->RemainingStages(), 0u);
    EXPECT_EQ(ManagerOf(1)->RemainingStages(), 0u);
    // The waves are prepared on every peer and run only by the host.
    EXPECT_EQ(traces[0].enemyInits, 1);
    EXPECT_EQ(traces[1].enemyInits, 1);
    EXPECT_EQ(traces[0].enemyStarts, 1);
    EXPECT_EQ(traces[1].enemyStarts, 0);
}

// Three devices with real player agents: every peer draws the same numbers
// in every stage and shows the same bar, the host alone spawns and places
// the players at the room's positions, and nobody gets an AI cat.
TEST_F(RoundBuild, HostAndTwoClientsBuildTheSameRoundAndOnlyTheHostSpawnsThePlayersAtTheRoomsPositions) {
    SetUpRound(GameMode::Host, 2, 1, true);
    SpawnRound();
    RunFrames(10);
    WireGenerators();
    AnswerGameStart();
    // Twice the usual allowance, since the arrival effect alone takes about 180 frames here.
    ASSERT_TRUE(RunUntilStarted(2400));

    const std::vector<int32_t> series{14, 28, 42, 57, 71, 85, 100, 100, 100};  // 3 build steps
    std::vector<int32_t> nextDraws;
    for (size_t i = 0; i < traces.size(); ++i) {
        EXPECT_EQ(traces[i].marks, traces[0].marks) << "device " << i;
        EXPECT_EQ(traces[i].percents, series) << "device " << i;
        auto in = devices->Enter(i);
        // The same seed and the same number of draws leave the same state.
        nextDraws.push_back(Common::Services::RNG::Next(0, 1 << 30));
        Agents::PlayerManager* manager = Agents::PlayerManager::Instance();
        ASSERT_NE(manager, nullptr);
        // The host's own player and one for each of the two clients.
        EXPECT_EQ(manager->GetPlayerCount(), 3) << "device " << i;
        EXPECT_TRUE(manager->GetCatAIs().empty()) << "three players bring no AI cat, device " << i;
        ASSERT_NE(manager->LocalPlayer.Get(), nullptr) << "device " << i;
        ASSERT_EQ(traces[i].enterMaps.size(), 1u) << "device " << i;
        EXPECT_EQ(traces[i].enterMaps[0].PlayerCount, 3);
        EXPECT_EQ(traces[i].enterMaps[0].MapID, "Test map");
        EXPECT_EQ(traces[i].enterMaps[0].MainSkillID, 0) << "no main skill in the slot";
        // The map's background picture, the locale's dialogue language, and
        // an arrival as long as its effect (3 s at 60 frames a second).
        NetGameManager* round = NetGameManager::Instance();
        ASSERT_NE(round, nullptr);
        EXPECT_EQ(round->_backgroundImageSpriteRenderer->sprite().get(), assets.background.get())
            << "device " << i;
        EXPECT_EQ(dialogues[i]->language(), "de");
        // The bounds lie 5 frames below and 10 above the 180 that the effect takes.
        EXPECT_GE(traces[i].arrivalEnd - traces[i].arrivalStart, 175) << "device " << i;
        EXPECT_LE(traces[i].arrivalEnd - traces[i].arrivalStart, 190) << "device " << i;
    }
    EXPECT_EQ(nextDraws, std::vector<int32_t>(3, nextDraws[0]));
    {
        // A client's player entering a zone tells its device's quests.
        struct Heard final : loom::dialogue::IMessageHandler {
            std::vector<std::string> lines;
            void OnMessage(const loom::dialogue::MessageArgs& args) override {
                lines.push_back(args.message + " " + args.parameter);
            }
        } heard;
        auto in = devices->Enter(1);
        dialogues[1]->messages().AddListener(&heard, "EnterZone");
        auto* player =
            dynamic_cast<Agents::PlayerAgent*>(Agents::PlayerManager::Instance()->LocalPlayer.Get());
        ASSERT_NE(player, nullptr);
        // Raising the event directly spares the test a zone to walk into; the name arrives as the
        // parameter of the "EnterZone" message.
        player->OnEnterZone.Raise("Cave");
        // The listener lives on the stack, so it has to be taken out before this block ends.
        dialogues[1]->messages().RemoveListener(&heard);
        EXPECT_EQ(heard.lines, std::vector<std::string>{"EnterZone Cave"});
    }
    for (size_t i = 0; i < traces.size(); ++i) {
        auto in = devices->Enter(i);
        std::vector<float> xs;
        for (auto player : peers[i]->activePlayers()) {
            Agents::Agent* agent = nullptr;
            ASSERT_TRUE(Agents::PlayerManager::Instance()->TryGetPlayer(player, agent)) << "device " << i;
            // Only the host's copies are its own: the clients spawned none.
            EXPECT_EQ(agent->HasStateAuthority(), i == kAuthority) << "device " << i;
            // Collected in the order of activePlayers, so the comparison below also checks that
            // the first player got the first position, and so on.
            if (i == kAuthority) xs.push_back(agent->transform()->position().x);
        }
        if (i == kAuthority) {
            EXPECT_EQ(xs, (std::vector<float>{2, 5, 8}));
        }
    }
}

// A host who plays alone gets one AI cat beside it, spawned by the host.
TEST_F(RoundBuild, ASoloHostGetsOneAICat) {
    SetUpRound(GameMode::Host, 0, 1, true);
    SpawnRound();
    RunFrames(10);
    WireGenerators();
    AnswerGameStart();
    ASSERT_TRUE(RunUntilStarted(2400));
    auto in = devices->Enter(kAuthority);
    Agents::PlayerManager* manager = Agents::PlayerManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetPlayerCount(), 1);
    ASSERT_EQ(manager->GetCatAIs().size(), 1u);
    const loom::Vector3 host = manager->LocalPlayer->transform()->position();
    const loom::Vector3 cat = manager->GetCatAIs()[0]->transform()->position();
    // The first of the room's spawn positions.
    EXPECT_EQ(host.x, 2.0f);
    // Only x and y count for the distance; a difference in z does not make the cat too far.
    EXPECT_LE((loom::Vector2{cat.x, cat.y} - loom::Vector2{host.x, host.y}).magnitude(), 3.5f);
}

// A companion cat that barks: it takes its dialogue actor from the count.
inline constexpr const char* kBarkingCat = "RoundTest.BarkingCat";

TEST_F(RoundBuild, EachRoundNumbersItsCompanionCatsFromOne) {
    auto& registry = loom::TemplateRegistry::Instance();
    if (!registry.Has(kBarkingCat))
        registry.Register(kBarkingCat, [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Agents::testing::TestBehavior>();
            root.AddComponent<Agents::testing::TestHealth>();
            root.AddComponent<Enemies::CharacterBark>();
            root.AddComponent<Enemies::CatCharacterAttack>();
            root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                Agents::ShippedFaction(Agents::EDesignTimeFaction::Player));
            root.AddComponent<Agents::CharacterAgent>();
        });
    SetUpRound(GameMode::Host, 0, 1, true);
    {
        auto in = devices->Enter(kAuthority);
        // Replaces the prefab that OpenRoom set. It has to happen before the build, where the cat
        // step spawns from it.
        peers[kAuthority]->gameObject()->GetComponent<Agents::PlayerSpawner>()->_catAIPrefab = kBarkingCat;
    }
    SpawnRound();
    RunFrames(10);
    WireGenerators();
    AnswerGameStart();
    ASSERT_TRUE(RunUntilStarted(2400));
    // Gives "none" for a null cat or one without the attack component, so a wrong prefab shows up
    // as a failed comparison instead of a crash.
    auto actorOf = [](Agents::Agent* cat) {
        auto* attack = cat ? cat->GetComponent<Enemies::CatCharacterAttack>() : nullptr;
        return attack ? attack->ActorId() : std::string("none");
    };
    Agents::PlayerManager* manager = nullptr;
    {
        auto in = devices->Enter(kAuthority);
        manager = Agents::PlayerManager::Instance();
        ASSERT_EQ(manager->GetCatAIs().size(), 1u);
        EXPECT_EQ(actorOf(manager->GetCatAIs()[0]), "AICat_1");
        // The room's next round runs the step again: its companion is number 1 again.
        NetGameManager::Instance()->StartCoroutine(catStep.ExecuteAsync(nullptr));
    }
    // The step runs as a coroutine on the host's round object, so it needs frames before its cat
    // can be counted.
    RunFrames(30);
    auto in = devices->Enter(kAuthority);
    // The first cat is still in the list, so the new one is at index 1 although it carries number
    // 1 again.
    ASSERT_EQ(manager->GetCatAIs().size(), 2u);
    EXPECT_EQ(actorOf(manager->GetCatAIs()[1]), "AICat_1") << "not AICat_2: the count starts over each round";
}

TEST_F(RoundBuild, AClientWhoLeavesMidStageNoLongerHoldsTheBuild) {
    SetUpRound(GameMode::Server, 2, 1);
    // Client 2 never finishes its step.
    steps[0]->slowDevice = &devices->engine(2);
    // More than a billion frames, over 200 days at 60 a second: the step does not end within the
    // test.
    steps[0]->slowFrames = 1 << 30;
    SpawnRound();
    RunFrames(10);
    AnswerGameStart();
    RunFrames(120);
    // The server and client 1 have long finished this step; a second mark would mean that the
    // stage had closed without client 2.
    EXPECT_EQ(traces[0].marks.size(), 1u);  // the step, and no further
    EXPECT_EQ(traces[1].marks, traces[0].marks);
    EXPECT_TRUE(traces[0].percents.empty());  // a dedicated server shows no bar
    // Client 1 reporting for client 2 is refused: the build still waits.
    {
        auto in = devices->Enter(1);
        // The call comes from client 1 but names client 2's player. Were it accepted, the stage
        // would have all its reports and "post-build" would follow as a second mark.
        NetGameManager::Instance()->RPC_LocalPlayerFinishedLoading(peers[2]->localPlayer());
    }
    RunFrames(60);
    EXPECT_EQ(traces[1].marks.size(), 1u);
    // Read while the runner is still up, because the event below must name the player after the
    // runner has shut down.
    const PlayerRef leaver = peers[2]->localPlayer();
    {
        auto in = devices->Enter(2);
        peers[2]->Shutdown(true);
    }
    RunFrames(2);
    {
        // What the runner host tells the server's scene when a player leaves.
        auto in = devices->Enter(kAuthority);
        MessageHubSingleton::Instance()->GetMessageHub().Publish(
            PlayerLeftEvent{.Runner = peers[kAuthority].Get(),
                            .PlayerRef = leaver,
                            .GameSessionType = EGameSessionType::MainGame});
    }
    // RunUntilStarted would wait for device 2 as well, which is gone and will not start, so only
    // client 1 is watched, for at most 600 frames.
    ASSERT_TRUE([&] {
        for (int k = 0; k < 600; ++k) {
            if (!traces[1].marks.empty() && traces[1].marks.back() == "started") return true;
            RunFrame();
        }
        return false;
    }());
    EXPECT_EQ(traces[0].marks, traces[1].marks);
}

// The round object as the mission scene holds it on every device, with what
// the build reads from the scene.
void RegisterRoundScene(loom::Engine& engine) {
    // Only stores the recipe; each engine runs it when it loads the scene and so gets its own
    // grid, map data and round object. Passing the scene to Create puts the objects into that
    // scene.
    engine.scenes().RegisterScene("TestRoundScene", [](loom::Scene& scene) {
        auto* grid = loom::GameObject::Create("Grid", &scene);
        grid->SetTag("MainGrid");
        grid->AddComponent<loom::tilemap::Grid>();
        auto* maps = loom::GameObject::Create("MapData", &scene)->AddComponent<MapDataManager>();
        maps->_mapList = AssetRef<MapListSO>("mapList");
        auto* round = loom::GameObject::Create("Round", &scene);
        round->AddComponent<loom::net::NetworkObject>();
        round->AddComponent<NetMapBuilder>();
        round->AddComponent<NetGameManager>();
    });
}

// A loaded machine: the clients' copies of the scene's round object are up
// before the dedicated server's own, so their first reports reach a server
// that does not hold the object yet; on links that delay and reorder the
// later ones, every stage is reported again when asked and the room builds.
TEST_F(RoundBuild, ClientsWhoseFirstReportsCameBeforeTheServersRoundObjectStillBuildTheRound) {
    // Has to come before SetUpRound, as the authority's scene manager is chosen while the room
    // opens.
    authoritySceneDelayFrames_ = 45;
    SetUpRound(GameMode::Server, 3, 2);
    // Set once the room is open, so the joins are not run under these conditions.
    net.SetConditions({0.04, 0.05, 0.0});
    for (size_t i = 0; i < devices->size(); ++i) {
        // Every device loads the scene for itself, so each needs the recipe before the authority
        // switches to it.
        auto in = devices->Enter(i);
        RegisterRoundScene(devices->engine(i));
    }
    // The slowest client takes a while over the first step.
    steps[0]->slowDevice = &devices->engine(2);
    steps[0]->slowFrames = 50;
    {
        auto in = devices->Enter(kAuthority);
        // No SpawnRound here: the round object comes with the scene. The authority orders the
        // change, yet its own load starts 45 frames late while the clients' loads have no such
        // delay.
        ASSERT_TRUE(peers[kAuthority]->SetActiveScene("TestRoundScene"));
    }
    // Covers the 45 frames of delay with room to spare, so the server holds its round object
    // before the answer comes.
    RunFrames(120);
    AnswerGameStart();
    ASSERT_TRUE(RunUntilStarted(3000)) << "the room built, as the others did";
    for (size_t i = 1; i < traces.size(); ++i) EXPECT_EQ(traces[i].marks, traces[0].marks) << "device " << i;
    EXPECT_EQ(ManagerOf(kAuthority)->RemainingStages(), 0u);
    EXPECT_EQ(ManagerOf(kAuthority)->Stage(), ManagerOf(1)->Stage());
}

// One client never finishes a step: once the server's own side is done the
// stage waits its limit, the silent client leaves the room, and the others
// build on to the start.
TEST_F(RoundBuild, AClientSilentPastTheStageLimitLeavesTheRoomAndTheOthersBuildOn) {
    SetUpRound(GameMode::Server, 2, 1);
    steps[0]->slowDevice = &devices->engine(2);
    steps[0]->slowFrames = 1 << 30;
    SpawnRound();
    // The manager must be up before its limit can be changed below.
    RunFrames(2);
    {
        auto in = devices->Enter(kAuthority);
        // Set on the server alone, which is the one that waits for reports, and before the answer
        // starts the build. Two seconds are 120 frames at 60 a second, so the 90 frames run after
        // the answer end inside the limit.
        NetGameManager::Instance()->_buildStageWaitSeconds = 2.0f;
    }
    RunFrames(10);
    loom::ScopedLogCapture log;
    AnswerGameStart();
    RunFrames(90);
    {
        auto in = devices->Enter(2);
        EXPECT_TRUE(peers[2]->IsRunning()) << "within the limit the build still waits for it";
    }
    EXPECT_TRUE(traces[1].marks.empty() || traces[1].marks.back() != "started");
    // Again only client 1 is watched: the silent client will not reach "started".
    ASSERT_TRUE([&] {
        for (int k = 0; k < 600; ++k) {
            if (!traces[1].marks.empty() && traces[1].marks.back() == "started") return true;
            RunFrame();
        }
        return false;
    }()) << "the round started without the silent client";
    EXPECT_EQ(traces[0].marks, traces[1].marks);
    {
        auto in = devices->Enter(2);
        // An empty handle and a stopped runner both count as gone.
        EXPECT_FALSE(peers[2] && peers[2]->IsRunning()) << "removed from the room";
    }
    {
        auto in = devices->Enter(kAuthority);
        // The 2 in the message is the limit set above; change them together.
        EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "within 2 s; it leaves the room"));
        ASSERT_TRUE(Session::HasInstance());
        // One of two clients is left, and a dedicated server has no room player of its own.
        EXPECT_EQ(Session::Instance()->RoomPlayerCount(), 1);
    }
}

// A session naming a map the content does not have builds nothing; its
// round ends on every peer at once instead of waiting for stages that
// would never be reported.
TEST_F(RoundBuild, ASessionWhoseMapHasNoDefinitionEndsItsRoundOnEveryPeer) {
    SetUpRound(GameMode::Host, 1, 1);
    // One call empties the list for host and client alike. The map is still in the assets, but
    // nothing leads to it any more. It has to be done before the round object looks for its
    // definition.
    mapList.MissionMapDataList.clear();  // the session's mission is listed nowhere
    loom::ScopedLogCapture log;
    SpawnRound();
    // The game-start answer is left out on purpose: the round has to end without waiting for it.
    RunFrames(60);
    for (size_t i = 0; i < devices->size(); ++i) {
        auto in = devices->Enter(i);
        EXPECT_FALSE(peers[i] && peers[i]->IsRunning()) << "device " << i;
        EXPECT_TRUE(traces[i].marks.empty()) << "device " << i;
    }
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "no map definition for the session; the round ends"));
}

TEST_F(RoundBuild, WithoutAGridNoPeerBuildsPastTheMapData) {
    SetUpRound(GameMode::Host, 1, 1);
    for (size_t i = 0; i < devices->size(); ++i) {
        auto in = devices->Enter(i);
        // Each device has its own scene and grid, so each is entered and loses its own.
        loom::Object::Destroy(devices->engine(i).scenes().GetActiveScene()->FindWithTag("MainGrid"));
    }
    // Lets the destruction take effect before the round object can look for the tag.
    RunFrames(2);
    SpawnRound();
    RunFrames(10);
    AnswerGameStart();
    RunFrames(300);
    for (size_t i = 0; i < traces.size(); ++i) {
        auto in = devices->Enter(i);
        EXPECT_TRUE(traces[i].marks.empty()) << "device " << i;
        // The map is not set either, so the build stopped before it had one to offer.
        EXPECT_EQ(GameContext::CurrentMap(), nullptr);
    }
    // One build step makes five parts, so the first report is 100 / 5 = 20. No stage is taken
    // after it, hence no second value.
    EXPECT_EQ(traces[0].percents, std::vector<int32_t>{20});  // the report after spawning only
}

TEST_F(RoundBuild, TheFirstPauseSourceBlocksAndTheLastResumes) {
    // No build steps and no game-start answer: pausing is tested on a round that has not begun to
    // build.
    SetUpRound(GameMode::Host, 1, 0);
    SpawnRound();
    RunFrames(10);
    std::vector<bool> inputs;
    auto in = devices->Enter(0);
    auto token = MessageHubSingleton::Instance()->GetMessageHub().Subscribe<AllowPlayerInputEvent>(
        [&inputs](AllowPlayerInputEvent& e) { inputs.push_back(e.CanInput); });
    NetGameManager* manager = NetGameManager::Instance();
    ASSERT_NE(manager, nullptr);
    // The list of sources grows to GameSettings, then to GameSettings and RevivePanel; the
    // repeated RevivePanel changes nothing, and the release leaves RevivePanel alone. Input is
    // blocked once, when the list stops being empty, and the later calls publish nothing.
    manager->Local_PauseGameEvent(true, EPauseSource::GameSettings);
    manager->Local_PauseGameEvent(true, EPauseSource::RevivePanel);
    manager->Local_PauseGameEvent(true, EPauseSource::RevivePanel);
    manager->Local_PauseGameEvent(false, EPauseSource::GameSettings);
    EXPECT_EQ(inputs, std::vector<bool>{false});
    EXPECT_EQ(manager->PauseSources(), std::vector<EPauseSource>{EPauseSource::RevivePanel});
    // One release is enough although RevivePanel was added twice: sources are listed, not counted.
    // The list is now empty, so input comes back.
    manager->Local_PauseGameEvent(false, EPauseSource::RevivePanel);
    EXPECT_EQ(inputs, (std::vector<bool>{false, true}));
    // The handler writes to a vector of this test, while the hub lives on until TearDown.
    MessageHubSingleton::Instance()->GetMessageHub().Unsubscribe(token);
}

TEST_F(RoundBuild, OnlyTheAuthorityHearsPauseRequestsAndPausesEveryPeer) {
    SetUpRound(GameMode::Host, 1, 0);
    SpawnRound();
    RunFrames(10);
    // Entering the device selects the hub that is published on; the generic parameter lets one
    // helper send either kind of pause event.
    auto publish = [&](size_t device, auto event) {
        auto in = devices->Enter(device);
        MessageHubSingleton::Instance()->GetMessageHub().Publish(event);
    };
    // A client's own pause menu pauses nothing, not even that client.
    publish(1, LocalPauseGameEvent{.IsPause = true, .PauseSource = EPauseSource::GameSettings});
    publish(1, ServerPauseGameEvent{.IsPause = true, .PauseSource = EPauseSource::GameSettings});
    // Time for a request to travel to the host and back, so the empty lists below are not just a
    // matter of looking too early.
    RunFrames(5);
    EXPECT_TRUE(ManagerOf(0)->PauseSources().empty());
    EXPECT_TRUE(ManagerOf(1)->PauseSources().empty());
    // The authority's wave choice pauses every peer.
    publish(0, ServerPauseGameEvent{.IsPause = true, .PauseSource = EPauseSource::WaveEvent});
    RunFrames(5);
    EXPECT_EQ(ManagerOf(0)->PauseSources(), std::vector<EPauseSource>{EPauseSource::WaveEvent});
    // The client published nothing this time; its entry came from the authority over the network.
    EXPECT_EQ(ManagerOf(1)->PauseSources(), std::vector<EPauseSource>{EPauseSource::WaveEvent});
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
