// Whole missions through their screens, each device its own engine, hub,
// screens and runner on the in-process network: the start card opens the
// game screen, the mission manager's quest-complete script ends the round,
// and every player's result panel shows its own end; a host's win goes to
// the loopback HTTPS backend with the server key and its answer drives the
// bars; a dedicated server's loss; a single player's revive panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "backend/player/UserRuntimeData.h"
#include "core/boot/GameInit.h"
#include "core/data/CatLevelData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/PackageManager.h"
#include "core/ui/RewardedAds.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "core/util/CoroutineHelper.h"
#include "generated/ui/Game.h"
#include "generated/ui/MissionStart.h"
#include "generated/ui/ResultPanel.h"
#include "missions/DialogueBridges.h"
#include "missions/GameRoundManager.h"
#include "missions/MissionManager.h"
#include "missions/QuestCompleteScripts.h"
#include "missions/tests/RoundTestKit.h"
#include "net/NetworkTemplates.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/http/HttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "ui/emotes/EmoteWheel.h"
#include "ui/hud/GameViewLogic.h"
#include "ui/hud/HudServices.h"
#include "ui/hud/PopupScreens.h"
#include "ui/missions/GeneralMapResult.h"
#include "ui/missions/MissionScreenServices.h"
#include "ui/missions/ResultPanel.h"
#include "ui/popups/OverlayPopups.h"
#include "ui/settings/SettingsScreen.h"

namespace Quillmoor::testing {
namespace {

using loom::net::GameMode;
using loom::net::PlayerRef;
using Maps::Models::GameContext;
using namespace MessageHubEvents;

// Plays complete rounds in one process, with a separate engine standing for each device. Start
// installs the shared services, boots the engines, joins their runners and spawns the round's
// networked object; InitQuest and ShowCards then bring the players to the game screen. The tests
// publish combat and mission events on device 0, the state authority, and step frames until the
// other devices' screens react. Much of what the screens read is set per engine, so a device is
// touched inside devices->Enter(i), mostly through On. Stop takes everything down in a fixed
// order, and a test may call Start again after it.
inline constexpr const char* kControl = "MissionRunTest.Control";
inline constexpr const char* kQuest = "m00g001";

// Answers false to every poll, so the objective cannot complete a round by itself. The tests end
// rounds with MissionFinishedEvent or TemporarilyFailMissionEvent instead.
struct Objective final : Missions::QuestObjective {
    bool IsQuestCompleted() override { return false; }
};

// Each device's quest-complete script for the objective's reference.
struct ScriptResolver final : loom::AssetResolver {
    // A callback and not a stored pointer, because one resolver serves all engines: the script is
    // picked when the reference is resolved, from the device whose engine is current then.
    std::function<Missions::QuestComplete*()> script;
    void* Resolve(std::type_index type, std::string_view key) override {
        // Type and key must both match, so a request for any other asset resolves to null in these
        // tests.
        if (type != std::type_index(typeid(Missions::QuestComplete*)) || key != "Script") return nullptr;
        // The callback's return type is the base pointer, and that matters: a void* has to be made
        // from the same pointer type that was asked for, or a cast back could land on the wrong
        // address.
        return script();
    }
};

// Holds what one engine's round points at. The dialogue manager, objective and script are owned
// here and handed out as raw pointers, so they must outlive the engine; hub and runner are
// borrowed from it and dangle once it is gone.
struct Device {
    IMessageHub* hub = nullptr;
    std::unique_ptr<loom::dialogue::DialogueManager> dialogue;
    std::unique_ptr<Objective> objective = std::make_unique<Objective>();
    std::unique_ptr<Missions::GeneralMissionQuestComplete> script =
        std::make_unique<Missions::GeneralMissionQuestComplete>();
    loom::net::NetworkRunner* runner = nullptr;
    int leftToHub = 0;
    // End-of-round events in arrival order, so a test can tell a loss that followed a refused
    // revive, {"fail", "lost"}, from a plain {"lost"}.
    std::vector<std::string> events;
    TokenList tokens;
};

class MissionRun : public ::testing::Test {
public:
    // Device 0 runs in `first`; the others join it as clients.
    void Start(GameMode first, size_t count) {
        // Set before anything else because Boot and IsPlayer decide from it whether device 0 has
        // screens.
        mode = first;
        loom::Log::SetStderrEnabled(getenv("RUN_LOG") != nullptr);
        devices = std::make_unique<loom::testing::Devices>(count);
        // Sized once, before Boot. The hub handlers keep a reference to their Device, so the
        // vector must not grow or move its elements while they are subscribed.
        list.resize(count);
        Networking::RegisterNetworkTemplates();
        auto& templates = loom::TemplateRegistry::Instance();
        // The registry outlives a fixture, and several tests call Start, some of them twice. The
        // check keeps a later Start from registering the same name again.
        if (!templates.Has(kControl))
            templates.Register(kControl, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Missions::GameRoundManager>();
                root.AddComponent<Missions::MissionManager>();
            });
        // rfind with position 0 is a prefix test: "FruitApple" is known, "BigFruit" is not.
        Missions::GameRoundManager::isKnownItem = [](const std::string& id) {
            return id.rfind("Fruit", 0) == 0;
        };
        resolver.script = [this]() -> Missions::QuestComplete* { return Here().script.get(); };
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        PackageManager::SetBundleLoadFunc(test::ReadShippedPackage);
        SetServices();
        RegisterMissionScreens();
        RegisterHudScreens();
        RegisterSettingsScreens();
        InstallOverlayPopups();
        InstallPresentationHudWidgets();
        // Every engine is booted before the first peer starts, because StartPeer is given a
        // callback that steps the whole device set while it connects.
        for (size_t i = 0; i < count; ++i) Boot(i);
        for (size_t i = 0; i < count; ++i) {
            // The guard makes engine i current until the end of the scope; statics set or read
            // meanwhile belong to that device.
            auto in = devices->Enter(i);
            list[i].runner = Missions::testing::StartPeer(*devices, i, i == 0 ? first : GameMode::Client, net,
                                                          [this] { devices->RunFrame(); });
            // Device 0 spawns the session before the clients start, so it already exists in the
            // room they join.
            if (i == 0) list[i].runner->Spawn("Session");
            devices->RunFrames(5);
        }
        devices->RunFrames(30);
        {
            auto in = devices->Enter(0);
            // The id is kept instead of the object because each peer has its own copy of it;
            // ManagerOn looks the copy up on the device it is asked about.
            control = list[0].runner->Spawn(kControl)->id();
        }
        devices->RunFrames(10);
    }

    void TearDown() override { Stop(); }
    // Leaves at once when no devices exist, so TearDown does nothing after a test that has already
    // called Stop itself.
    void Stop() {
        if (!devices) return;
        // Counts down so the clients leave before device 0, which runs the room. With three
        // devices the test "i-- > 0" yields 2, 1, 0 and ends without the unsigned index wrapping
        // inside the body.
        for (size_t i = list.size(); i-- > 0;) {
            auto in = devices->Enter(i);
            if (list[i].runner && list[i].runner->IsValid()) list[i].runner->Shutdown(true);
        }
        // These frames let the engines work through the shutdowns while their hubs, screens and
        // services are still in place.
        devices->RunFrames(3);
        for (size_t i = list.size(); i-- > 0;) {
            auto in = devices->Enter(i);
            // Has to happen while the hub is alive and before list is cleared, since the handlers
            // refer to the Device entries.
            list[i].hub->Unsubscribe(list[i].tokens);
            // Boot stops early on a dedicated server, so there is no screen service to take down
            // there.
            if (IsPlayer(i)) {
                UIService::Shutdown();
                UIToggleMediator::ResetAll();
                UIToggleMediator::Initialize(nullptr);
                UIService::SetUserRuntimeData(nullptr);
            }
            // Boot gave each device its own values for these, so the reset is repeated inside each
            // engine and not done once for the process.
            UserRuntimeData::Shutdown();
            GameContext::ResetForTesting();
            GameInit::links().isDedicatedServer = nullptr;
            Missions::DialogueSystemUtilities::Manager = nullptr;
            RewardedAds::SetShow(nullptr);
            loom::AssetResolver::SetCurrent(nullptr);
            ViewHelper::messageHub = nullptr;
        }
        // The engines go before list: mission managers in them were given raw pointers to the
        // objectives, and the dialogue managers and scripts are reached the same way.
        devices.reset();
        list.clear();
        PackageManager::SetBundleLoadFunc(nullptr);
        // From here on the state is shared by the process. Left in place, these hooks, services
        // and backend settings would carry over into the next test, and the hooks would still
        // refer to variables of a finished one.
        Missions::GameRoundManager::gameEndRequest = nullptr;
        Missions::GameRoundManager::isKnownItem = nullptr;
        Networking::RoomPlayer::localFruitStacks = nullptr;
        MissionScreenServices::Reset();
        HudServices::Reset();
        HudWidgets::Clear();
        APIs::API::ResetForTests();
        loom::http::Client::Shared().SetCaFile("");
        loom::Log::SetStderrEnabled(true);
    }

    // In Server mode with three devices this is false for 0 and true for 1 and 2; in Host and
    // Single mode device 0 is a player too.
    bool IsPlayer(size_t i) const { return !(i == 0 && mode == GameMode::Server); }
    // Finds the device by comparing engine addresses. Outside any device's scope nothing matches
    // and the answer is 0.
    size_t Current() const {
        for (size_t i = 0; i < list.size(); ++i)
            if (&devices->engine(i) == &loom::Engine::Current()) return i;
        return 0;
    }
    Device& Here() { return list[Current()]; }

    // One set of services serves all devices, so a callback that needs a particular device asks
    // Here() when it is called and not when it is installed.
    void SetServices() {
        MissionScreenServices::Reset();
        auto& s = MissionScreenServices::Current();
        s.mapName = [] { return std::string("Mossy Hollow"); };
        s.dialogFont = [] { return std::string("DialogueFont"); };
        s.isDedicatedServer = [] {
            // The link is set per engine by Boot, which lets one shared callback answer true on
            // the server and false on its clients; an empty link counts as false.
            auto& dedicated = GameInit::links().isDedicatedServer;
            return dedicated && dedicated();
        };
        s.setAudioState = nullptr;
        s.requestCollectedItems = nullptr;
        s.backToSocialHub = [this] { ++Here().leftToHub; };
        s.catLevels = [this] { return &levels; };
        s.currentCatExp = [] { return 50; };
        // Returns an item for whatever id is asked, so no result can fail for want of an item
        // table.
        s.findItem = [](const std::string& id) -> std::optional<ResultItem> { return ResultItem{id, ""}; };
        // Texts come out as their own keys, which keeps the expectations independent of a language
        // table.
        s.localize = [](const std::string&, const std::string& key) { return key; };
        s.localizeNumbers = [](const std::string&, const std::string& key, const std::vector<int32_t>&) {
            return key;
        };
        HudServices::Reset();
        HudWidgets::Clear();
        auto& h = HudServices::Current();
        // Selects the mobile layout, on which the click paths starting with "GameView_Mobile"
        // depend.
        h.isMobile = [] { return true; };
        h.localize = [](const std::string&, const std::string& key) { return key; };
    }

    // Fills one engine with what the round and its screens look up: scene, hub, resolver, dialogue
    // manager, quest and user data. It must run before the device's runner starts.
    void Boot(size_t i) {
        auto in = devices->Enter(i);
        const bool server = i == 0 && mode == GameMode::Server;
        GameInit::links().isDedicatedServer = [server] { return server; };
        devices->engine(i).scenes().CreateScene("Main");
        auto* owner = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        // d.hub and ViewHelper keep raw pointers into this object, so it has to survive scene
        // loads.
        loom::GameObject::DontDestroyOnLoad(owner->gameObject());
        owner->gameObject()->AddComponent<CoroutineHelper>();
        Device& d = list[i];
        d.hub = &owner->GetMessageHub();
        ViewHelper::messageHub = d.hub;
        loom::AssetResolver::SetCurrent(&resolver);
        d.dialogue = std::make_unique<loom::dialogue::DialogueManager>();
        Missions::DialogueSystemUtilities::Manager = d.dialogue.get();
        d.objective->_questID = kQuest;
        d.objective->_questComplete = AssetRef<Missions::QuestComplete>("Script");
        UserRuntimeData* data = UserRuntimeData::Initialize();
        // A dedicated server gets user data but no profile, screens or event log; Stop skips the
        // matching teardown for it.
        if (!IsPlayer(i)) return;
        APIProfile profile;
        profile.username = "user" + std::to_string(i);
        profile.display_name = "Player " + std::to_string(i);
        // The tests' backend answers are keyed by these addresses: device 1 is "0xACCOUNT1".
        profile.address = "0xACCOUNT" + std::to_string(i);
        profile.skipTutorial.emplace();
        profile.skipTutorial->CompletedControlTutorial = true;
        data->playerProfile.UpdateAPIProfile(profile);
        loom::ui::UIRoot::inst();
        UIService::SetUserRuntimeData(data);
        UIService::Initialize(nullptr, nullptr);
        UIToggleMediator::Initialize(d.hub);
        d.tokens.push_back(d.hub->Subscribe<FailMissionEvent>([&d] { d.events.push_back("fail"); }));
        d.tokens.push_back(
            d.hub->Subscribe<RevivePanelContinueMissionEvent>([&d] { d.events.push_back("continue"); }));
        d.tokens.push_back(d.hub->Subscribe<GameCompleteEvent>(
            [&d](GameCompleteEvent& e) { d.events.push_back(e.IsWin ? "won" : "lost"); }));
    }

    // Runs f with engine i current and hands back its result by value. An ASSERT inside f leaves f
    // alone and not the test that called On.
    template <class F>
    auto On(size_t i, F&& f) {
        auto in = devices->Enter(i);
        return f();
    }
    bool IsOpen(size_t i, EViewLogicID id) {
        return On(i, [&] {
            const auto& open = UIService::viewManager()->openedViewLogicIDs();
            return std::find(open.begin(), open.end(), id) != open.end();
        });
    }
    // The result is null while no result panel of this type exists, so polling code tests it
    // before each use.
    ResultPanelViewLogic* Panel(size_t i) {
        return On(i, [&] {
            return dynamic_cast<ResultPanelViewLogic*>(
                UIService::viewManager()->GetViewLogic(EViewLogicID::ResultPanel));
        });
    }
    // A failed click is recorded together with a dump of the screen tree, and the false result
    // lets the caller stop with ASSERT_TRUE.
    bool Click(size_t i, const std::string& path) {
        return On(i, [&] {
            loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
            const bool ok = driver.Click(path);
            if (!ok) ADD_FAILURE() << "device " << i << " cannot click " << path << "\n" << driver.Dump();
            return ok;
        });
    }
    // Gives "?" when the counter or its text is missing, so the comparison fails with a readable
    // value instead of dereferencing null.
    std::string Counter(size_t i, loom::ui::UIObject* counter) {
        return On(i, [&] {
            auto* c = dynamic_cast<ResultPanel::UI_PlayerResultCounter*>(counter);
            return c && c->m_value ? c->m_value->text() : std::string("?");
        });
    }
    // Checks the condition before each frame and once more after the last, so a condition met by
    // the final frame still counts, and one that already holds costs no frame.
    bool RunUntil(const std::function<bool()>& done, int frames = 2400) {
        for (int f = 0; f < frames; ++f) {
            if (done()) return true;
            devices->RunFrame();
        }
        return done();
    }

    // The round's card on every player's device, then the game screen.
    void ShowCards() {
        for (size_t i = 0; i < list.size(); ++i) {
            if (!IsPlayer(i)) continue;
            // Opens just the card. The game screen awaited below has to be opened by the card
            // itself. InitQuest must have run by now, because the title is compared with the
            // current objective's.
            On(i, [] { ViewHelper::ChangeView(EViewLogicID::MissionStart, {}); });
            auto* card = On(i, [] {
                return dynamic_cast<MissionStartViewLogic*>(
                    UIService::viewManager()->GetViewLogic(EViewLogicID::MissionStart));
            });
            ASSERT_NE(card, nullptr) << "device " << i;
            On(i, [&] {
                EXPECT_EQ(card->MissionStartView()->m_MapName->text(), "Mossy Hollow") << "device " << i;
                EXPECT_EQ(card->MissionStartView()->m_MapName->textFormat().font, "DialogueFont");
                // The mission manager's quest names the mission.
                ASSERT_EQ(Missions::MissionManager::CurrentQuestObjective(), list[i].objective.get());
                EXPECT_EQ(card->MissionStartView()->m_MissionTitle->text(),
                          list[i].objective->LocalizedTitle());
                EXPECT_NE(card->MissionStartView()->m_MissionTitle->text(), "Mission")
                    << "not the package's own text";
                EXPECT_EQ(card->MissionStartView()->m_MissionTitle2->m_Title->textFormat().font,
                          "DialogueFont");
            });
        }
        // The wait covers all players together; a dedicated server is passed over, as it has no
        // screens to open.
        ASSERT_TRUE(RunUntil([&] {
            for (size_t i = 0; i < list.size(); ++i)
                if (IsPlayer(i) && !IsOpen(i, EViewLogicID::Game)) return false;
            return true;
        }));
        for (size_t i = 0; i < list.size(); ++i) {
            if (IsPlayer(i)) {
                EXPECT_FALSE(IsOpen(i, EViewLogicID::MissionStart)) << "the card removed itself";
            }
        }
    }

    // Null when the networked object has not reached this peer or carries no mission manager.
    Missions::MissionManager* ManagerOn(size_t i) {
        return On(i, [&]() -> Missions::MissionManager* {
            auto* object = list[i].runner->FindObject(control);
            return object ? object->GetComponent<Missions::MissionManager>() : nullptr;
        });
    }
    // Every peer's quest set-up: the manager's Init with the objective.
    void InitQuest() {
        for (size_t i = 0; i < list.size(); ++i) {
            Missions::MissionManager* m = ManagerOn(i);
            ASSERT_NE(m, nullptr) << "device " << i;
            // Started on every peer, a dedicated server included, each with its own objective and
            // runner. The frames that follow give the coroutines time to set the quest up.
            On(i,
               [&] { m->StartCoroutine(m->Init(list[i].objective.get(), nullptr, list[i].runner), "Init"); });
        }
        devices->RunFrames(10);
    }
    // Reaches the hub of device i alone. What the other devices show of an event published on
    // device 0 has to come to them over the network.
    void Publish(size_t i, auto&& event) {
        On(i, [&] { list[i].hub->Publish(event); });
    }

    GameMode mode = GameMode::Host;
    // Declared before devices, so it is destroyed after the engines whose runners use it.
    loom::net::InProcessNetwork net;
    std::unique_ptr<loom::testing::Devices> devices;
    std::vector<Device> list;
    loom::net::NetworkId control;
    ScriptResolver resolver;
    // Read together with currentCatExp: a gain of 30 on 50 makes 80, short of the first 100, and
    // the tests expect level 1; a gain of 200 makes 250, and they expect level 2.
    CatLevelData levels{{100, 200, 300}};
};

// Reads the page the panel's state controller has selected, "won" or "lost" in these tests, or
// "none" while there is no main panel.
std::string ResultState(MissionRun& run, size_t i) {
    ResultPanelViewLogic* panel = run.Panel(i);
    return panel && panel->mainPanel()
               ? run.On(i, [&] { return panel->mainPanel()->m_ResultState->selectedPage(); })
               : std::string("none");
}

// A host and two clients win. The host's round end goes to the backend with
// the server key; each player's panel then fills from its own answer.
TEST_F(MissionRun, AHostAndTwoClientsWinAndEachPanelFillsFromTheBackendsAnswer) {
    loom::http::testing::LoopbackServer backend;
    // The handler runs on the server's thread while the test steps frames, so both sides take this
    // lock to touch sent.
    std::mutex sentMutex;
    std::vector<std::pair<std::string, std::string>> sent;  // key header, body
    backend.SetHandler([&](const httplib::Request& req, httplib::Response& res) {
        // Other paths get a 404 and are not recorded, which lets the later count of sent stand for
        // round ends alone.
        if (req.path.rfind("/game/s_end/", 0) != 0) {
            res.status = 404;
            return;
        }
        {
            std::lock_guard lock(sentMutex);
            sent.emplace_back(req.get_header_value("Authorization"), req.body);
        }
        nlohmann::json out = nlohmann::json::object();
        const nlohmann::json asked = nlohmann::json::parse(req.body);
        // Answers for exactly the addresses in the request, so a player left out by the host would
        // get no result. Valor goes from 10 to 30 for each, the "+20" checked on the bars below.
        for (auto& [address, details] : asked.items()) {
            const bool climber = address == "0xACCOUNT1";
            out[address] = {
                {"sablePhotonGain", 20},
                // The experience gained, on the 50 each cat had.
                {"characterExp", climber ? 200 : 30},
                {"prevValorStat",
                 {{"valor", 10}, {"valorLevel", 1}, {"lastValorRequired", 0}, {"nextValorRequired", 50}}},
                {"currentValorStat",
                 {{"valor", 30}, {"valorLevel", 1}, {"lastValorRequired", 0}, {"nextValorRequired", 50}}}};
            // Only device 1's answer carries level-up data, and that is the device whose level-up
            // page is watched for.
            if (climber)
                out[address]["lvlUpObj"] = {{"strength", 1}, {"tech", 0},     {"occult", 0},
                                            {"agility", 0},  {"vitality", 1}, {"resilience", 0}};
        }
        res.set_content(out.dump(), "application/json");
    });
    loom::http::Client::Shared().SetCaFile(backend.certificateFile());
    // The reset comes before the addresses are set, so it cannot clear them again.
    APIs::API::ResetForTests();
    APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
    APIs::JWTHelper::SetSharedKey("0123456789abcdefghijklmnopqrstuvwxyz012345678901");
    Networking::RoomPlayer::localFruitStacks = [] {
        return std::vector<Networking::RoomPlayer::FruitStack>{};
    };
    Start(GameMode::Host, 3);
    InitQuest();
    ShowCards();
    // The round start registered every player's round with the server.
    On(0, [&] {
        // The host's round end must carry this value in its Authorization header, which the
        // handler stores for the check below.
        APIs::API::SK = std::string("server-key");
        auto& started = APIs::APIData::serverlessGameStartResult.Get();
        started.emplace();
        UserRuntimeData* data = UserRuntimeData::Instance.get();
        // All three players are entered in the host's data because the host reports for the whole
        // room; each address is tied to that device's network player.
        for (size_t i = 0; i < 3; ++i) {
            const std::string address = "0xACCOUNT" + std::to_string(i);
            (*started)[address] = APIGameRound{};
            data->PlayersAddressToPlayerRef[address] = list[i].runner->localPlayer();
            data->currentGameRoundByUserName[address] = APIGameRound::GameRoundDetails{};
        }
    });
    const PlayerRef first = list[1].runner->localPlayer();
    // Credits two kills to device 1 and then one to the host, so the counters should read 1, 2 and
    // 0 by device.
    for (int k = 0; k < 2; ++k) Publish(0, KilledEnemyServerEvent{{}, "Bug", "E1", first});
    Publish(0, KilledEnemyServerEvent{{}, "Bug", "E2", list[0].runner->localPlayer()});
    Publish(0, MissionFinishedEvent{});

    // Sampled on every poll, since the page may be gone again by the time all sequences are over.
    bool levelPageShown = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (Panel(1) && Panel(1)->view() &&
                On(1, [&] { return Panel(1)->view()->m_UpgradeResultPanel->visible(); }))
                levelPageShown = true;
            // A visible continue button is taken as the end of a panel's sequence. The wait ends
            // only when all three show it.
            for (size_t i = 0; i < 3; ++i) {
                ResultPanelViewLogic* panel = Panel(i);
                if (!panel || !panel->mainPanel() ||
                    !On(i, [&] { return panel->mainPanel()->m_ContinueButton->visible(); }))
                    return false;
            }
            return true;
        },
        60 * 60))
        << "every panel's sequence completes";
    {
        std::lock_guard lock(sentMutex);
        ASSERT_EQ(sent.size(), 1u) << "one round end for the room";
        EXPECT_EQ(sent[0].first, "server-key");
        EXPECT_EQ(nlohmann::json::parse(sent[0].second).size(), 3u);
    }
    const char* kills[] = {"1", "2", "0"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].events, std::vector<std::string>{"won"}) << "device " << i;
        EXPECT_EQ(ResultState(*this, i), "won") << "device " << i;
        ResultPanelViewLogic* panel = Panel(i);
        EXPECT_EQ(Counter(i, panel->mainPanel()->m_PlayerResultPanel->m_KillCounter), kills[i])
            << "device " << i;
        auto* general = On(i, [&] { return dynamic_cast<UI_GeneralMapResultView*>(panel->mapResult()); });
        ASSERT_NE(general, nullptr) << "device " << i;
        On(i, [&] {
            auto* bars = general->component();
            EXPECT_EQ(bars->m_CharacterExpBar->m_AddedExp->text(), i == 1 ? "+200" : "+30") << "device " << i;
            EXPECT_EQ(bars->m_CharacterExpBar->m_Level->text(), i == 1 ? "2" : "1") << "device " << i;
            EXPECT_EQ(bars->m_ValorExpBar->m_AddedExp->text(), "+20") << "device " << i;
        });
    }
    EXPECT_TRUE(levelPageShown) << "the climber's level-up page";
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(Click(i, "ResultPanelView/MainPanel/ContinueButton"));
        EXPECT_EQ(list[i].leftToHub, 1) << "back to the social hub, device " << i;
    }
}

// A dedicated server's room is lost: the fallen player's own device is
// offered the revive and turns it down, each client's game screen shows the
// failure, then both show a lost result panel with their own counters.
TEST_F(MissionRun, ADedicatedServersLossGivesBothClientsALostResultPanel) {
    std::vector<bool> ends;
    // The backend's answer for the room, as the server hands it on.
    Missions::GameRoundManager::gameEndRequest = [&ends](bool isWin, IGameRoundManager*, bool) {
        ends.push_back(isWin);
        auto results = std::make_shared<std::map<std::string, APIGameRoundEndResponse>>();
        // operator[] creates the entries. There are two because device 0 is the server and has no
        // account.
        for (const char* address : {"0xACCOUNT1", "0xACCOUNT2"}) (*results)[address].characterExp = 10;
        // Answers inside the request call, on the hub of the engine that made it, so no HTTP is
        // involved.
        MessageHubSingleton::Instance()->GetMessageHub().Publish(MissionCompleteGameEndEvent{results});
    };
    Networking::RoomPlayer::localFruitStacks = [] {
        return std::vector<Networking::RoomPlayer::FruitStack>{};
    };
    Start(GameMode::Server, 3);
    InitQuest();
    ShowCards();
    const PlayerRef a = list[1].runner->localPlayer();
    Publish(0, KilledEnemyServerEvent{{}, "Bug", "E1", a});
    // Published on the server but naming device 1's player, so the offer has to cross the network
    // to that player's screen.
    Publish(0, TemporarilyFailMissionEvent(a));
    auto offered = [&](size_t i) {
        // Looks the panel up afresh on each call, and a missing game screen or layout counts as
        // not offered.
        return On(i, [] {
            auto* game =
                dynamic_cast<GameViewLogic*>(UIService::viewManager()->GetViewLogic(EViewLogicID::Game));
            auto revive = game && game->layout() ? UI_RevivePanel::Of(game->layout()->GetChild("RevivePanel"))
                                                 : nullptr;
            return revive && revive->view()->visible();
        });
    };
    ASSERT_TRUE(RunUntil([&] { return offered(1); }, 60 * 10))
        << "the fallen player's device is offered the revive";
    EXPECT_FALSE(offered(2)) << "only the fallen player's device";
    EXPECT_TRUE(ends.empty()) << "no loss while the offer is open";
    ASSERT_TRUE(Click(1, "GameView_Mobile/RevivePanel/NoButton"));
    auto shown = [&](size_t i) {
        return IsOpen(i, EViewLogicID::ResultPanel) && Panel(i) && Panel(i)->mainPanel();
    };
    ASSERT_TRUE(RunUntil([&] { return shown(1) && shown(2); }, 60 * 30));
    // The extra frames would bring out a second round end or a repeated event, which the exact
    // comparisons below would catch.
    devices->RunFrames(120);
    EXPECT_EQ(ends, std::vector<bool>{false});
    for (size_t i : {1u, 2u}) {
        // The one who turned the revive down gave the mission up first.
        const std::vector<std::string> events =
            i == 1 ? std::vector<std::string>{"fail", "lost"} : std::vector<std::string>{"lost"};
        EXPECT_EQ(list[i].events, events) << "device " << i;
        EXPECT_EQ(ResultState(*this, i), "lost") << "device " << i;
        EXPECT_EQ(Counter(i, Panel(i)->mainPanel()->m_PlayerResultPanel->m_KillCounter), i == 1 ? "1" : "0");
    }
    // The hook refers to the local ends, and TearDown still runs frames after this body returns.
    Missions::GameRoundManager::gameEndRequest = nullptr;
}

// In a room a phone hosts as in a dedicated server's, a fallen joiner's own
// game screen offers the revive (the host's screen offers none); left
// unanswered, the panel closes once the state authority's time for the
// answer is up, and the round is lost on every player's device.
TEST_F(MissionRun, AnUnansweredReviveOnAJoinersScreenClosesWhenItsTimeIsUpAndTheRoundIsLost) {
    for (const GameMode room : {GameMode::Host, GameMode::Server}) {
        SCOPED_TRACE(room == GameMode::Host ? "hosted by a phone" : "on a dedicated server");
        std::vector<bool> ends;
        Missions::GameRoundManager::gameEndRequest = [&ends](bool isWin, IGameRoundManager*, bool) {
            ends.push_back(isWin);
            auto results = std::make_shared<std::map<std::string, APIGameRoundEndResponse>>();
            // Covers the host's account as well; in the dedicated server pass no player has
            // "0xACCOUNT0".
            for (const char* address : {"0xACCOUNT0", "0xACCOUNT1", "0xACCOUNT2"})
                (*results)[address].characterExp = 10;
            MessageHubSingleton::Instance()->GetMessageHub().Publish(MissionCompleteGameEndEvent{results});
        };
        Networking::RoomPlayer::localFruitStacks = [] {
            return std::vector<Networking::RoomPlayer::FruitStack>{};
        };
        Start(room, 3);
        InitQuest();
        ShowCards();
        auto offered = [&](size_t i) {
            // A dedicated server has no view manager to ask, so it is answered for here.
            if (!IsPlayer(i)) return false;
            return On(i, [] {
                auto* game =
                    dynamic_cast<GameViewLogic*>(UIService::viewManager()->GetViewLogic(EViewLogicID::Game));
                auto revive = game && game->layout()
                                  ? UI_RevivePanel::Of(game->layout()->GetChild("RevivePanel"))
                                  : nullptr;
                return revive && revive->view()->visible();
            });
        };
        Publish(0, TemporarilyFailMissionEvent(list[1].runner->localPlayer()));
        ASSERT_TRUE(RunUntil([&] { return offered(1); }, 60 * 10))
            << "the fallen joiner's device is offered the revive";
        EXPECT_FALSE(offered(0)) << "not on the state authority's screen";
        EXPECT_FALSE(offered(2)) << "only the fallen player's device";
        // Just short of the time for the answer the offer still holds the round.
        const float limit = Missions::WaveMissionQuestComplete::kReviveAnswerSeconds;
        // Quarter-second frames cover the wait in few steps: a limit of 30 would give 28 * 4 = 112
        // frames, or 28 seconds. The two seconds held back leave room for the time already spent
        // since the offer appeared.
        devices->RunFrames(static_cast<int>((limit - 2) * 4), 0.25);
        EXPECT_TRUE(offered(1));
        EXPECT_TRUE(ends.empty()) << "no loss while the offer is open";
        ASSERT_TRUE(RunUntil([&] { return !offered(1); }, 60 * 4)) << "the panel closed once the time was up";
        // offered() is also false when the game screen is gone, so this check shows that the panel
        // itself closed.
        EXPECT_TRUE(IsOpen(1, EViewLogicID::Game)) << "closed on the game screen, before the round's end";
        auto shown = [&](size_t i) {
            return !IsPlayer(i) ||
                   (IsOpen(i, EViewLogicID::ResultPanel) && Panel(i) && Panel(i)->mainPanel());
        };
        ASSERT_TRUE(RunUntil([&] { return shown(0) && shown(1) && shown(2); }, 60 * 30));
        devices->RunFrames(120);
        EXPECT_EQ(ends, std::vector<bool>{false});
        for (size_t i = 0; i < 3; ++i) {
            if (!IsPlayer(i)) continue;
            // The closed panel answered nothing: no give-up of its own.
            EXPECT_EQ(list[i].events, std::vector<std::string>{"lost"}) << "device " << i;
            EXPECT_EQ(ResultState(*this, i), "lost") << "device " << i;
        }
        // Cleared before Stop, which runs frames, because ends belongs to this pass of the loop.
        Missions::GameRoundManager::gameEndRequest = nullptr;
        Stop();
    }
}

// One player alone falls: the revive panel on the game screen. "No" fails
// the mission; "Yes" with an advert that earns goes on.
TEST_F(MissionRun, ASinglePlayersFallOffersTheRevivePanelNoFailsAndYesWithTheAdvertGoesOn) {
    for (const bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "yes" : "no");
        std::vector<bool> ends;
        // Records the result and publishes no answer, so the lost panel expected in the "no" pass
        // has to appear without one.
        Missions::GameRoundManager::gameEndRequest = [&ends](bool isWin, IGameRoundManager*, bool) {
            ends.push_back(isWin);
        };
        Networking::RoomPlayer::localFruitStacks = [] {
            return std::vector<Networking::RoomPlayer::FruitStack>{};
        };
        Start(GameMode::Single, 1);
        On(0, [] {
            RewardedAds::SetShow([](AdRewardType, RewardedAds::OnEarned earned) { earned({"revive", 1}); });
        });
        InitQuest();
        ShowCards();
        auto revive = On(0, [] {
            auto* game =
                dynamic_cast<GameViewLogic*>(UIService::viewManager()->GetViewLogic(EViewLogicID::Game));
            return game && game->layout() ? UI_RevivePanel::Of(game->layout()->GetChild("RevivePanel"))
                                          : nullptr;
        });
        ASSERT_NE(revive, nullptr);
        EXPECT_FALSE(On(0, [&] { return revive->view()->visible(); }));
        Publish(0, TemporarilyFailMissionEvent(list[0].runner->localPlayer()));
        // No frame runs between the publish and this check: with a single device the offer must
        // open within the publish itself.
        EXPECT_TRUE(On(0, [&] { return revive->view()->visible(); }));
        ASSERT_TRUE(Click(
            0, watch ? "GameView_Mobile/RevivePanel/YesButton" : "GameView_Mobile/RevivePanel/NoButton"));
        EXPECT_FALSE(On(0, [&] { return revive->view()->visible(); }));
        // Long enough for a loss to reach the result panel in the "no" pass, and for an unwanted
        // one to show up in the "yes" pass.
        devices->RunFrames(60 * 5);
        if (watch) {
            EXPECT_EQ(list[0].events, std::vector<std::string>{"continue"});
            EXPECT_TRUE(ends.empty());
            // The earned advert is counted by the round manager, while the mission goes on with no
            // round end requested.
            EXPECT_EQ(On(0, [] { return Missions::GameRoundManager::Instance()->WatchedAdCount(); }), 1);
        } else {
            EXPECT_EQ(list[0].events, (std::vector<std::string>{"fail", "lost"}));
            EXPECT_EQ(ends, std::vector<bool>{false});
            EXPECT_EQ(ResultState(*this, 0), "lost");
        }
        Stop();
    }
}

}  // namespace
}  // namespace Quillmoor::testing
