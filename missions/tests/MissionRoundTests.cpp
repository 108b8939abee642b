// A whole round's end through the mission manager on three devices: the
// quest-complete script of a wave mission turns the judges' events into the
// win sequence or the loss, the round manager collects every fruit report
// and calls the game end, and every peer opens its result panel with its own
// counters. Also the manager's message gate, its portal requests and the
// room host's dialogue choices.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/CharacterAgent.h"
#include "agents/IHealth.h"
#include "backend/client/API.h"
#include "backend/facade/APIGame.h"
#include "backend/player/UserRuntimeData.h"
#include "core/boot/GameInit.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CampaignHudEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ReviveEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/ViewHelper.h"
#include "missions/DialogueBridges.h"
#include "missions/GameRoundManager.h"
#include "missions/MissionManager.h"
#include "missions/QuestCompleteScripts.h"
#include "missions/SetupSteps.h"
#include "missions/tests/RoundTestKit.h"
#include "net/NetworkTemplates.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/http/HttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Missions::testing {
namespace {

using loom::net::GameMode;
using loom::net::PlayerRef;
using Maps::Models::GameContext;
using Networking::Session;
using namespace MessageHubEvents;

// The objective of the round: it records what reaches it.
struct RecordingObjective final : QuestObjective {
    std::vector<std::string> received;
    int32_t initFrames = 0;
    bool IsQuestCompleted() override { return false; }
    void OnQuestMachineMessageSystemMessage(const loom::dialogue::MessageArgs& args) override {
        received.push_back(args.parameter);
    }
};

// Resolves the objective's script of the device that asks.
struct ScriptResolver final : loom::AssetResolver {
    std::function<QuestComplete*()> script;
    void* Resolve(std::type_index type, std::string_view key) override {
        if (type != std::type_index(typeid(QuestComplete*)) || key != "Script") return nullptr;
        return script();
    }
};

struct Portals final : IPortalGenerator {
    std::vector<std::string> calls;
    void Init(Maps::Map*) override {}
    loom::Vector3 Server_GeneratePortal() override {
        calls.push_back("auto");
        return {};
    }
    void Server_GeneratePortalAtPosition(loom::Vector3 p) override { calls.push_back("at " + p.ToString()); }
};

struct Peer {
    IMessageHub* hub = nullptr;
    std::unique_ptr<loom::dialogue::DialogueManager> dialogue;
    std::unique_ptr<RecordingObjective> objective = std::make_unique<RecordingObjective>();
    std::unique_ptr<GeneralMissionQuestComplete> script = std::make_unique<GeneralMissionQuestComplete>();
    std::vector<bool> gameComplete;
    std::vector<Callback> failureDisplays;
    std::vector<ViewInfo> results;
    std::vector<int32_t> choices;
    // The revive panels this peer was asked to show, and how often the state
    // authority closed an offer to it unanswered.
    std::vector<ShowRevivePanelEvent> offers;
    int closedOffers = 0;
    Portals portals;
    TokenList tokens;
};

struct MissionRound : ::testing::TestWithParam<GameMode> {
    loom::net::InProcessNetwork net;
    std::unique_ptr<loom::testing::Devices> devices = std::make_unique<loom::testing::Devices>(3);
    std::vector<loom::net::NetworkRunner*> runners;
    std::vector<Peer> peers{3};
    std::vector<bool> requests;
    loom::net::NetworkId manager;
    ScriptResolver resolver;

    bool Dedicated() const { return GetParam() == GameMode::Server; }

    void SetUp() override {
        Networking::RegisterNetworkTemplates();
        auto& templates = loom::TemplateRegistry::Instance();
        if (!templates.Has("TestMissionControlRound"))
            templates.Register("TestMissionControlRound", [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<GameRoundManager>();
                root.AddComponent<MissionManager>();
            });
        GameRoundManager::isKnownItem = [](const std::string& id) { return id.rfind("Fruit", 0) == 0; };
        GameRoundManager::gameEndRequest = [this](bool isWin, IGameRoundManager*, bool) {
            requests.push_back(isWin);
        };
        resolver.script = [this]() -> QuestComplete* {
            for (size_t i = 0; i < 3; ++i)
                if (&devices->engine(i) == &loom::Engine::Current()) return peers[i].script.get();
            return nullptr;
        };
        for (size_t i = 0; i < 3; ++i) {
            auto in = devices->Enter(i);
            const bool server = i == 0 && Dedicated();
            GameInit::links().isDedicatedServer = [server] { return server; };
            devices->engine(i).scenes().CreateScene("Main");
            auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
            loom::GameObject::DontDestroyOnLoad(hub->gameObject());
            loom::AssetResolver::SetCurrent(&resolver);  // each device has its own
            Peer& p = peers[i];
            p.hub = &hub->GetMessageHub();
            ViewHelper::messageHub = p.hub;
            p.dialogue = std::make_unique<loom::dialogue::DialogueManager>();
            DialogueSystemUtilities::Manager = p.dialogue.get();
            IPortalGenerator::Current = &p.portals;
            p.objective->_questID = "m00g001";
            p.objective->_questComplete = AssetRef<QuestComplete>("Script");
            p.tokens.push_back(p.hub->Subscribe<GameCompleteEvent>(
                [&p](GameCompleteEvent& e) { p.gameComplete.push_back(e.IsWin); }));
            p.tokens.push_back(p.hub->Subscribe<DisplayMissionFailedInGameViewEvent>(
                [&p](DisplayMissionFailedInGameViewEvent& e) {
                    p.failureDisplays.push_back(e.OnDisplayMissionFailedFinished);
                }));
            p.tokens.push_back(p.hub->Subscribe<CreateViewEvent>([&p](CreateViewEvent& e) {
                if (e.Id == EViewLogicID::ResultPanel) p.results.push_back(e.ViewInfo);
            }));
            p.tokens.push_back(p.hub->Subscribe<ReceiveDialogChoiceEvent>(
                [&p](ReceiveDialogChoiceEvent& e) { p.choices.push_back(e.choice); }));
            p.tokens.push_back(p.hub->Subscribe<ShowRevivePanelEvent>(
                [&p](ShowRevivePanelEvent& e) { p.offers.push_back(e); }));
            p.tokens.push_back(p.hub->Subscribe<ReviveOfferClosedEvent>([&p] { ++p.closedOffers; }));
        }
        for (size_t i = 0; i < 3; ++i) {
            auto in = devices->Enter(i);
            BeforeJoining(i);
            runners.push_back(StartPeer(*devices, i, i == 0 ? GetParam() : GameMode::Client, net,
                                        [this] { devices->RunFrame(); }));
            if (i == 0) runners[0]->Spawn("Session");
            devices->RunFrames(5);
        }
        devices->RunFrames(30);
        {
            auto in = devices->Enter(0);
            manager = runners[0]->Spawn("TestMissionControlRound")->id();
        }
        devices->RunFrames(10);
    }
    // What a device holds before its runner starts (on that device).
    virtual void BeforeJoining(size_t) {}
    void TearDown() override {
        for (size_t i = 3; i-- > 0;) {
            auto in = devices->Enter(i);
            if (runners.size() > i && runners[i] && runners[i]->IsValid()) runners[i]->Shutdown(true);
        }
        devices->RunFrames(3);
        for (size_t i = 3; i-- > 0;) {
            auto in = devices->Enter(i);
            peers[i].hub->Unsubscribe(peers[i].tokens);
            GameContext::ResetForTesting();
            GameInit::links().isDedicatedServer = nullptr;
            DialogueSystemUtilities::Manager = nullptr;
            IPortalGenerator::Current = nullptr;
            loom::AssetResolver::SetCurrent(nullptr);
            ViewHelper::messageHub = nullptr;
        }
        devices.reset();
        GameRoundManager::isKnownItem = nullptr;
        GameRoundManager::gameEndRequest = nullptr;
        Networking::RoomPlayer::localFruitStacks = nullptr;
    }

    MissionManager* ManagerOn(size_t i) {
        auto in = devices->Enter(i);
        auto* object = runners[i]->FindObject(manager);
        return object ? object->GetComponent<MissionManager>() : nullptr;
    }
    // Every peer's quest set-up: the manager's Init with the objective.
    void InitEverywhere() {
        for (size_t i = 0; i < 3; ++i) {
            MissionManager* m = ManagerOn(i);
            ASSERT_NE(m, nullptr) << "peer " << i;
            auto in = devices->Enter(i);
            m->StartCoroutine(m->Init(peers[i].objective.get(), nullptr, runners[i]), "Init");
        }
        devices->RunFrames(10);
        for (size_t i = 0; i < 3; ++i) {
            auto in = devices->Enter(i);
            ASSERT_EQ(MissionManager::CurrentQuestObjective(), peers[i].objective.get()) << "peer " << i;
        }
    }
    void Publish(size_t i, auto&& event) {
        auto in = devices->Enter(i);
        peers[i].hub->Publish(event);
    }
    void Report(size_t i, std::vector<Networking::RoomPlayer::FruitStack> fruits) {
        auto in = devices->Enter(i);
        Networking::RoomPlayer::localFruitStacks = [fruits] { return fruits; };
    }
    // Peer i's player turns its open revive panel down, as the panel's quit
    // button does; the state authority's round waits for that answer.
    void TurnDownRevive(size_t i) {
        {
            auto in = devices->Enter(i);
            ASSERT_FALSE(peers[i].offers.empty()) << "peer " << i << " was offered nothing";
            if (peers[i].offers.back().OnExitRevivePanelCallback)
                peers[i].offers.back().OnExitRevivePanelCallback();
            peers[i].hub->Publish<FailMissionEvent>();
        }
        devices->RunFrames(10);
    }
    // The clients' failure displays end.
    void EndFailureDisplays() {
        for (size_t i = 0; i < 3; ++i) {
            auto in = devices->Enter(i);
            Networking::RoomPlayer::localFruitStacks = [] {
                return std::vector<Networking::RoomPlayer::FruitStack>{};
            };
            for (auto& done : peers[i].failureDisplays)
                if (done) done();
        }
    }
};

TEST_P(MissionRound, ALostRoundEndsOnEveryPeerWithTheGameEndAndEachPeersResult) {
    InitEverywhere();
    const PlayerRef a = runners[1]->localPlayer();
    Publish(0, KilledEnemyServerEvent{{}, "Bug", "E1", a});
    // A client's player goes down. The state authority, a host or a
    // dedicated server, first offers the fallen player's device the revive
    // and judges once it is turned down. With no player-side cat alive the
    // round is lost.
    Publish(0, TemporarilyFailMissionEvent(a));
    devices->RunFrames(10);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(peers[i].gameComplete.empty()) << "peer " << i;
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(1));
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(peers[i].gameComplete, std::vector<bool>{false}) << "peer " << i;
    }
    // A dedicated server has nothing to show: it goes on at once; every
    // player peer shows the failure first.
    EXPECT_EQ(peers[0].failureDisplays.size(), Dedicated() ? 0u : 1u);
    EXPECT_EQ(peers[1].failureDisplays.size(), 1u);
    EXPECT_TRUE(requests.empty()) << "the clients have not reported their fruit";
    EndFailureDisplays();
    devices->RunFrames(30);
    ASSERT_EQ(requests, std::vector<bool>{false});
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(peers[i].results.size(), 1u) << "peer " << i;
        const ViewInfo& info = peers[i].results[0];
        EXPECT_EQ(std::any_cast<std::string>(info.at("QuestID")), "m00g001");
        EXPECT_FALSE(std::any_cast<bool>(info.at("IsCompleted")));
        EXPECT_EQ(std::any_cast<int32_t>(info.at("EnemyCounter")), i == 1 ? 1 : 0) << "peer " << i;
    }
    auto in = devices->Enter(1);
    EXPECT_TRUE(GameContext::JustEnded().HasJustCompletedMission);
    EXPECT_FALSE(GameContext::JustEnded().HasJustWinMission);
}

TEST_P(MissionRound, AFinishedMissionPlaysTheWinSequenceEverywhereThenEnds) {
    InitEverywhere();
    Publish(0, MissionFinishedEvent{});
    devices->RunFrames(30);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(peers[i].gameComplete.empty()) << "2 s of real time first";
    devices->RunFrames(120);
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(peers[i].gameComplete, std::vector<bool>{true}) << "peer " << i;
    devices->RunFrames(30);
    ASSERT_EQ(requests, std::vector<bool>{true});
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(peers[i].results.size(), 1u) << "peer " << i;
        EXPECT_TRUE(std::any_cast<bool>(peers[i].results[0].at("IsCompleted")));
        auto in = devices->Enter(i);
        EXPECT_TRUE(GameContext::JustEnded().HasJustWinMission);
    }
    auto in = devices->Enter(0);
    EXPECT_NE(GameRoundManager::Instance()->MissionCompletedTime, -1.0f);
}

TEST_P(MissionRound, MessagesReachTheObjectiveOnlyAfterInitAndAFailureActsOnce) {
    MissionManager* server = ManagerOn(0);
    ASSERT_NE(server, nullptr);
    {
        auto in = devices->Enter(0);
        server->StartCoroutine(server->Init(peers[0].objective.get(), nullptr, runners[0]), "Init");
        // Still waiting for the ends of frame: dropped.
        DialogueSystemUtilities::Messages()->Send(loom::dialogue::MessageSender("Test"), "Common", "Early");
    }
    devices->RunFrames(10);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(MissionManager::CurrentQuestObjective(), peers[0].objective.get());
        auto* messages = DialogueSystemUtilities::Messages();
        messages->Send(loom::dialogue::MessageSender("Test"), "Common", "Late");
        messages->Send(loom::dialogue::MessageSender("Test"), "Common", "MissionFailed");
        messages->Send(loom::dialogue::MessageSender("Test"), "Common", "MissionFailed");
        // The manager's own "CreateExtractionPortal" message reaches it too.
        EXPECT_EQ(peers[0].objective->received,
                  (std::vector<std::string>{"Late", "MissionFailed", "MissionFailed"}));
    }
    devices->RunFrames(10);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{false}) << "peer " << i;
    // A client does not listen: its message reaches nobody.
    {
        auto in = devices->Enter(1);
        DialogueSystemUtilities::Messages()->Send(loom::dialogue::MessageSender("Test"), "Common",
                                                  "MissionFailed");
    }
    devices->RunFrames(10);
    EXPECT_EQ(peers[1].gameComplete.size(), 1u);
}

TEST_P(MissionRound, OnePortalPerSpawnAndOnlyTheStateAuthorityAsksForIt) {
    {
        loom::ScopedLogCapture capture;
        Publish(1, CreateExitPortalServerEvent{});
        devices->RunFrames(10);
        auto in = devices->Enter(1);
        EXPECT_TRUE(capture->Contains(loom::LogLevel::Warning, "only the state authority"));
    }
    EXPECT_TRUE(peers[0].portals.calls.empty()) << "a client's request stops at the client";
    CreateExitPortalAtPositionEvent at;
    at.WorldPosition = {3.0f, 4.0f, 2.0f};
    Publish(0, at);
    Publish(0, CreateExitPortalServerEvent{});
    devices->RunFrames(10);
    ASSERT_EQ(peers[0].portals.calls.size(), 1u);
    EXPECT_EQ(peers[0].portals.calls[0].rfind("at ", 0), 0u);
    EXPECT_TRUE(peers[1].portals.calls.empty()) << "only the server generates";
    // Below the engine's equality a position counts as none.
    EXPECT_LT(loom::Vector3(1e-6f, 0, 0).sqrMagnitude(), MissionManager::kZeroPositionSquared);
}

TEST_P(MissionRound, OnlyTheRoomHostsDialogueChoicesAreActedOn) {
    PlayerRef host;
    {
        auto in = devices->Enter(0);
        Session::Instance()->SetRoomHost(runners[1]->localPlayer());
        host = Session::Instance()->RoomHost();
    }
    devices->RunFrames(10);
    {
        auto in = devices->Enter(2);
        loom::ScopedLogCapture capture;
        MissionManager::RPC_SelectDialogChoice(runners[2], 1);
        devices->RunFrames(10);
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(peers[i].choices.empty()) << "peer " << i << ": not from the host";
    {
        auto in = devices->Enter(1);
        ASSERT_EQ(runners[1]->localPlayer(), host);
        MissionManager::RPC_SelectDialogChoice(runners[1], 2);
    }
    devices->RunFrames(10);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(peers[i].choices, std::vector<int32_t>{2}) << "peer " << i;
}

// The revive offer is for the peer's own falling player, until one advert
// continue; then the next fall is the loss check. A give-up counts once
// every player agent is dead (companion cats are not waited for).
TEST_P(MissionRound, TheReviveOfferComesUntilOneAdvertContinueThenTheFallIsFinal) {
    if (Dedicated()) GTEST_SKIP() << "a dedicated server has no player of its own to revive";
    InitEverywhere();
    std::vector<ShowRevivePanelEvent> offers;
    {
        auto in = devices->Enter(0);
        peers[0].tokens.push_back(peers[0].hub->Subscribe<ShowRevivePanelEvent>(
            [&offers](ShowRevivePanelEvent& e) { offers.push_back(e); }));
    }
    const PlayerRef own = runners[0]->localPlayer();
    Publish(0, TemporarilyFailMissionEvent(own));
    ASSERT_EQ(offers.size(), 1u);
    Publish(0, TemporarilyFailMissionEvent(own));
    EXPECT_EQ(offers.size(), 1u) << "nothing while the panel is open";
    {
        auto in = devices->Enter(0);
        offers[0].OnWatchedAdCallback();
    }
    Publish(0, RevivePanelContinueMissionEvent{});
    Publish(0, TemporarilyFailMissionEvent(own));
    EXPECT_EQ(offers.size(), 1u) << "one advert continue per round";
    devices->RunFrames(10);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{false}) << "peer " << i;
    auto in = devices->Enter(0);
    EXPECT_EQ(GameRoundManager::Instance()->WatchedAdCount(), 1);
}

// The state authority offers a fallen joiner's panel on that player's own
// device only (a host's own screen shows none) and judges no loss while an
// offer is open. Only the offered player's answer counts; an advert continue
// revives that player once a round, and its next fall goes to the loss check.
TEST_P(MissionRound, TheStateAuthorityOffersAFallenJoinersOwnDeviceTheReviveAndWaitsForItsAnswer) {
    InitEverywhere();
    const PlayerRef a = runners[1]->localPlayer();
    const PlayerRef b = runners[2]->localPlayer();
    Publish(0, TemporarilyFailMissionEvent(a));
    devices->RunFrames(10);
    EXPECT_TRUE(peers[0].offers.empty());
    ASSERT_EQ(peers[1].offers.size(), 1u);
    EXPECT_TRUE(peers[2].offers.empty()) << "only the fallen player's device";
    Publish(0, TemporarilyFailMissionEvent(a));
    devices->RunFrames(10);
    EXPECT_EQ(peers[1].offers.size(), 1u) << "one offer while it is open";
    // A device that was offered nothing answers: nothing changes.
    {
        auto in = devices->Enter(2);
        ManagerOn(2)->RPC_AnswerRevive(false);
    }
    devices->RunFrames(10);
    // The second player falls and gives up; the first one's offer is open.
    Publish(0, TemporarilyFailMissionEvent(b));
    devices->RunFrames(10);
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(2));
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(peers[i].gameComplete.empty()) << "peer " << i;
    // The first one watches the advert and goes on.
    {
        auto in = devices->Enter(1);
        peers[1].offers[0].OnWatchedAdCallback();
        peers[1].hub->Publish(RevivePanelContinueMissionEvent{});
    }
    devices->RunFrames(10);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(peers[i].gameComplete.empty()) << "peer " << i;
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(GameRoundManager::Instance()->WatchedAdCount(), 1);
    }
    // Its next fall is final: no offer, the loss check.
    Publish(0, TemporarilyFailMissionEvent(a));
    devices->RunFrames(10);
    EXPECT_EQ(peers[1].offers.size(), 1u) << "one advert continue per round";
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{false}) << "peer " << i;
}

// A device that never answers (connected, its panel left open) does not
// hold the round open: once the answer's time is up the state authority
// takes the offer as turned down and closes the device's panel, and the late
// answer is not taken. Each offer has its own time: one that ran out for an
// earlier offer to the same player leaves the player's new offer open.
TEST_P(MissionRound, AReviveOfferNeverAnsweredIsTurnedDownOnceItsTimeIsUp) {
    InitEverywhere();
    const PlayerRef a = runners[1]->localPlayer();
    const PlayerRef b = runners[2]->localPlayer();
    const float limit = WaveMissionQuestComplete::kReviveAnswerSeconds;
    // The engines' clocks are the devices' own: seconds pass by frames.
    const auto runSeconds = [this](float seconds) {
        devices->RunFrames(static_cast<int>(seconds * 4), 0.25);
    };
    const auto lostNowhere = [this](const char* when) {
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(peers[i].gameComplete.empty()) << when << ", peer " << i;
    };
    Publish(0, TemporarilyFailMissionEvent(a));  // a's first offer: its time ends at `limit`
    runSeconds(limit / 3);
    Publish(0, TemporarilyFailMissionEvent(b));  // b's, never answered: ends at 4/3 `limit`
    runSeconds(1);
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(1));
    lostNowhere("b's offer is open");
    runSeconds(limit / 3);
    Publish(0, TemporarilyFailMissionEvent(a));  // a falls again: a new offer, ends at 5/3 `limit`
    runSeconds(1);
    ASSERT_EQ(peers[1].offers.size(), 2u);
    ASSERT_EQ(peers[2].offers.size(), 1u);
    // Past the end of a's first offer and of b's: a's new one holds the round.
    // Only b's device is told its offer closed: a answered its first one.
    runSeconds(limit * 2 / 3 + 2);
    lostNowhere("a's new offer is open");
    EXPECT_EQ(peers[1].closedOffers, 0);
    EXPECT_EQ(peers[2].closedOffers, 1);
    // The closed panel is answered no more there, so b's next fall shows one.
    Publish(0, TemporarilyFailMissionEvent(b));
    runSeconds(1);
    ASSERT_EQ(peers[2].offers.size(), 2u) << "b's device shows the new offer";
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(2));
    lostNowhere("a's new offer is still open");
    // Its time runs out too: the round is lost everywhere.
    runSeconds(limit / 3);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{false}) << "peer " << i;
    EXPECT_EQ(peers[1].closedOffers, 1);
    EXPECT_EQ(peers[2].closedOffers, 1) << "its answered offer stays answered";
    EXPECT_EQ(peers[0].closedOffers, 0) << "the state authority's own screen is told nothing";
    // The devices' late answers change nothing: no advert continue is counted.
    for (size_t i : {1u, 2u}) {
        auto in = devices->Enter(i);
        peers[i].offers.back().OnWatchedAdCallback();
    }
    devices->RunFrames(10);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{false}) << "peer " << i;
    auto in = devices->Enter(0);
    EXPECT_EQ(GameRoundManager::Instance()->WatchedAdCount(), 0);
}

// A hosting device's own player answers on its own screen while its joiners
// answer on theirs: each open panel, the host's or a joiner's, holds the loss
// back, whichever is answered last.
TEST_P(MissionRound, AHostsOwnPanelAndItsJoinersOffersAreAllAnsweredBeforeTheLoss) {
    if (Dedicated()) GTEST_SKIP() << "a dedicated server has no player of its own";
    InitEverywhere();
    const auto lostNowhere = [this](const char* when) {
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(peers[i].gameComplete.empty()) << when << ", peer " << i;
    };
    Publish(0, TemporarilyFailMissionEvent(runners[0]->localPlayer()));
    ASSERT_EQ(peers[0].offers.size(), 1u) << "the host's own panel";
    // The joiners fall while the host's panel is open: each is offered on
    // its own device, none on the host's.
    Publish(0, TemporarilyFailMissionEvent(runners[1]->localPlayer()));
    Publish(0, TemporarilyFailMissionEvent(runners[2]->localPlayer()));
    devices->RunFrames(10);
    EXPECT_EQ(peers[0].offers.size(), 1u);
    ASSERT_EQ(peers[1].offers.size(), 1u);
    ASSERT_EQ(peers[2].offers.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(1));
    lostNowhere("the host's panel and the second joiner's are open");
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(0));
    lostNowhere("the second joiner's panel is open");
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(2));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{false}) << "peer " << i;
}

// A cat on the players' side whose hit points the test sets.
class StandingCatHealth final : public loom::Component,
                                public Agents::HealthCallbacksOf<Agents::ICharacterHealth> {
public:
    LOOM_COMPONENT(StandingCatHealth)
    int32_t hp = 150;
    void OnBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnSpawned(bool) override {}
    void OnFixedUpdate() override {}
    void OnRender() override {}
    void OnDespawned() override {}
    void Network_Revive() override {}
    int32_t CurrentHP() const override { return hp; }
    int32_t BaseMaxHP() const override { return 150; }
    int32_t RuntimeMaxHP() const override { return 150; }
    bool IsDamageable() const override { return true; }
    bool IsDead() const override { return hp < 1; }
    Agents::ObjectMaterial GetObjectMaterial() const override { return Agents::ObjectMaterial::Flesh; }
    void Network_DealDamage(const Agents::DamageActionData&) override {}
    void Network_Heal(int32_t) override {}
    void Network_SetBaseMaxHP(int32_t) override {}
    void Network_SetCurrentHP(int32_t value) override { hp = value; }
    void Network_SetDamageable(bool) override {}
};

// The room's AI cat outlives the fallen players: the round goes on while it
// stands, and is lost on every peer when it falls too.
TEST_P(MissionRound, ARoundWhoseAICatOutlivesItsPlayersIsLostWhenTheCatFalls) {
    InitEverywhere();
    StandingCatHealth* cat = nullptr;
    {
        auto in = devices->Enter(0);
        auto* object = loom::GameObject::Create("CatAI");
        cat = object->AddComponent<StandingCatHealth>();
        Agents::AgentManager::TryAddPlayerSideCat(object->AddComponent<Agents::CharacterAgent>());
    }
    Publish(0, TemporarilyFailMissionEvent(runners[1]->localPlayer()));
    Publish(0, FriendlyCharacterKilledServerEvent{"Timido"});
    devices->RunFrames(10);
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(1));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(peers[i].gameComplete.empty()) << "peer " << i << ": the cat stands";
    {
        auto in = devices->Enter(0);
        cat->hp = 0;
    }
    Publish(0, FriendlyCharacterKilledServerEvent{"Companion cat"});
    devices->RunFrames(10);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{false}) << "peer " << i;
    auto in = devices->Enter(0);
    Agents::AgentManager::Reset();
}

TEST_P(MissionRound, ARestartBehindTheTransitionResetsTheRoundAndAnnouncesIt) {
    InitEverywhere();
    std::vector<CreatePopupEvent> popups;
    int restarts = 0, loaded = 0, transitions = 0;
    {
        auto in = devices->Enter(0);
        auto& hub = *peers[0].hub;
        peers[0].tokens.push_back(
            hub.Subscribe<CreatePopupEvent>([&popups](CreatePopupEvent& e) { popups.push_back(e); }));
        peers[0].tokens.push_back(hub.Subscribe<RestartQuestEvent>([&restarts] { ++restarts; }));
        peers[0].tokens.push_back(hub.Subscribe<GameManagerCompletedLoadingEvent>([&loaded] { ++loaded; }));
        peers[0].tokens.push_back(
            hub.Subscribe<CompleteTeleportTransitionEvent>([&transitions] { ++transitions; }));
        GameRoundManager::Instance()->MissionFailedTime = 12.0f;
        ManagerOn(0)->RestartMission();
    }
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].Id, EViewLogicID::TeleportTransition);
    devices->RunFrames(30);
    EXPECT_EQ(restarts, 0) << "nothing before the transition has faded in";
    {
        auto in = devices->Enter(0);
        std::any_cast<Callback>(popups[0].ViewInfo.at("OnFadeInComplete"))();
    }
    devices->RunFrames(30);
    EXPECT_EQ(restarts, 0) << "one second of real time first";
    devices->RunFrames(40);
    EXPECT_EQ(restarts, 1) << "the wave script announces the restart";
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(transitions, 1);
    auto in = devices->Enter(0);
    EXPECT_EQ(GameRoundManager::Instance()->MissionFailedTime, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(HostAndDedicatedServer, MissionRound,
                         ::testing::Values(GameMode::Host, GameMode::Server), [](const auto& info) {
                             return info.param == GameMode::Host ? "Host" : "DedicatedServer";
                         });

// The drill chapter on a dedicated server, which shows no result screen:
// the chapter's end there is the round's verdict for every player's device,
// a win when its first drill self-destructed with players standing, a loss
// when every cat went down first; the verdict ends the server's round.
struct Chapter002RoundEnd : MissionRound {
    std::unique_ptr<Campaign002QuestComplete> chapterScripts[3];
    void SetUp() override {
        MissionRound::SetUp();
        for (auto& script : chapterScripts) script = std::make_unique<Campaign002QuestComplete>();
        resolver.script = [this]() -> QuestComplete* {
            for (size_t i = 0; i < 3; ++i)
                if (&devices->engine(i) == &loom::Engine::Current()) return chapterScripts[i].get();
            return nullptr;
        };
    }
    // The server's chapter decides to end for `reason`, then finishes.
    void EndOnTheServer(Campaign002::EEndCampaignReason reason, bool won) {
        InitEverywhere();
        Publish(0, Camp002_BeforeEndCampaignEvent{reason});
        Publish(0, Camp002_MissionFinishedEvent{120, 0, 0.0f});
        devices->RunFrames(won ? 180 : 30);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{won}) << "peer " << i;
        devices->RunFrames(30);
        EXPECT_EQ(requests, std::vector<bool>{won}) << "the verdict ends the server's round";
        EXPECT_TRUE(peers[0].results.empty()) << "no result screen on the server";
    }
};

TEST_P(Chapter002RoundEnd, ADrillsSelfDestructIsEveryPlayersWin) {
    EndOnTheServer(Campaign002::EEndCampaignReason::DrillSelfDestruct, true);
}

TEST_P(Chapter002RoundEnd, EveryCatDownFirstIsEveryPlayersLoss) {
    EndOnTheServer(Campaign002::EEndCampaignReason::PlayerDeath, false);
}

INSTANTIATE_TEST_SUITE_P(DedicatedServer, Chapter002RoundEnd, ::testing::Values(GameMode::Server));

// The orb chapter on a dedicated server: a device tries again in place after
// an orb fell, but a server restarts nothing and shows no result screen; the
// time run out with both orbs standing is every player's win, an orb
// destroyed every player's loss, and the verdict ends the server's round.
struct Chapter003RoundEnd : MissionRound {
    std::unique_ptr<Campaign003QuestComplete> chapterScripts[3];
    std::vector<int> transitions;  // the restart's transition, by peer
    void SetUp() override {
        MissionRound::SetUp();
        for (auto& script : chapterScripts) script = std::make_unique<Campaign003QuestComplete>();
        resolver.script = [this]() -> QuestComplete* {
            for (size_t i = 0; i < 3; ++i)
                if (&devices->engine(i) == &loom::Engine::Current()) return chapterScripts[i].get();
            return nullptr;
        };
        for (size_t i = 0; i < 3; ++i) {
            auto in = devices->Enter(i);
            peers[i].tokens.push_back(
                peers[i].hub->Subscribe<CreatePopupEvent>([this, i](CreatePopupEvent& e) {
                    if (e.Id == EViewLogicID::TeleportTransition) transitions.push_back(static_cast<int>(i));
                }));
        }
    }
    void EndOnTheServer(bool completed) {
        InitEverywhere();
        Camp003_MissionFinishedEvent finished;
        finished.IsCompleted = completed;
        Publish(0, finished);
        devices->RunFrames(completed ? 180 : 30);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{completed}) << "peer " << i;
        devices->RunFrames(30);
        EXPECT_EQ(requests, std::vector<bool>{completed}) << "the verdict ends the server's round";
        EXPECT_TRUE(peers[0].results.empty()) << "no result screen on the server";
        EXPECT_TRUE(transitions.empty()) << "no restart in place";
    }
};

TEST_P(Chapter003RoundEnd, TheTimeRunOutWithBothOrbsStandingIsEveryPlayersWin) {
    EndOnTheServer(true);
}

TEST_P(Chapter003RoundEnd, AnOrbDestroyedIsEveryPlayersLoss) {
    EndOnTheServer(false);
}

INSTANTIATE_TEST_SUITE_P(DedicatedServer, Chapter003RoundEnd, ::testing::Values(GameMode::Server));

// A fallen tower on a dedicated server, which has no screen for its revive
// panel: the offer goes to every player's device, the first Yes rebuilds the
// towers and closes the others' panels, and the loss waits until every
// offered device has turned it down. A player who took its advert is offered
// no more this round; a player whose panel is open for its own fall is not
// offered twice, and its one answer stands for the towers too.
struct TowerRoundOffer : MissionRound {
    std::unique_ptr<TowerDefenceQuestComplete> towerScripts[3];
    std::vector<PlayerRef> continued;  // on the server, whom each continue names
    void SetUp() override {
        MissionRound::SetUp();
        for (auto& script : towerScripts) script = std::make_unique<TowerDefenceQuestComplete>();
        resolver.script = [this]() -> QuestComplete* {
            for (size_t i = 0; i < 3; ++i)
                if (&devices->engine(i) == &loom::Engine::Current()) return towerScripts[i].get();
            return nullptr;
        };
        auto in = devices->Enter(0);
        peers[0].tokens.push_back(peers[0].hub->Subscribe<RevivePanelContinueMissionEvent>(
            [this](RevivePanelContinueMissionEvent& e) { continued.push_back(e.Player); }));
    }
    void TowerFalls() {
        Publish(0, TemporarilyFailMissionEvent(PlayerRef::None(), true));
        devices->RunFrames(10);
    }
    void TakeRevive(size_t i) {
        {
            auto in = devices->Enter(i);
            ASSERT_FALSE(peers[i].offers.empty()) << "peer " << i << " was offered nothing";
            peers[i].offers.back().OnWatchedAdCallback();
            peers[i].hub->Publish(RevivePanelContinueMissionEvent{});
        }
        devices->RunFrames(10);
    }
    void ExpectNoLoss(const char* when) {
        for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(peers[i].gameComplete.empty()) << when << ", peer " << i;
    }
    void ExpectLoss() {
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(peers[i].gameComplete, std::vector<bool>{false}) << "peer " << i;
    }
};

TEST_P(TowerRoundOffer, TheFirstYesRebuildsTheTowersAndTheNextFallIsOfferedToThoseWhoHaveNotTakenOne) {
    InitEverywhere();
    const PlayerRef a = runners[1]->localPlayer();
    ASSERT_NO_FATAL_FAILURE(TowerFalls());
    EXPECT_TRUE(peers[0].offers.empty()) << "no panel on the server";
    ASSERT_EQ(peers[1].offers.size(), 1u);
    ASSERT_EQ(peers[2].offers.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(TowerFalls());
    EXPECT_EQ(peers[1].offers.size() + peers[2].offers.size(), 2u) << "one offer for the open failure";
    ASSERT_NO_FATAL_FAILURE(TakeRevive(1));
    EXPECT_EQ(continued, std::vector<PlayerRef>{a});
    EXPECT_EQ(peers[1].closedOffers, 0);
    EXPECT_EQ(peers[2].closedOffers, 1) << "the other panel closes unanswered";
    ExpectNoLoss("the towers stand again");
    {
        auto in = devices->Enter(2);
        peers[2].offers.back().OnWatchedAdCallback();  // too late: nothing is open for it
    }
    devices->RunFrames(10);
    EXPECT_EQ(continued.size(), 1u);
    // The next fall: only the second player may still take an advert.
    ASSERT_NO_FATAL_FAILURE(TowerFalls());
    EXPECT_EQ(peers[1].offers.size(), 1u);
    ASSERT_EQ(peers[2].offers.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(2));
    ExpectLoss();
}

TEST_P(TowerRoundOffer, TheLossWaitsForEveryOfferedDeviceAndAFallenPlayersOnePanelAnswersForBoth) {
    InitEverywhere();
    // The first player is down, its panel open, when a tower falls.
    Publish(0, TemporarilyFailMissionEvent(runners[1]->localPlayer()));
    devices->RunFrames(10);
    ASSERT_NO_FATAL_FAILURE(TowerFalls());
    EXPECT_EQ(peers[1].offers.size(), 1u) << "its open panel stands for the towers";
    ASSERT_EQ(peers[2].offers.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(2));
    ExpectNoLoss("the fallen player's panel is open");
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(1));
    ExpectLoss();
    EXPECT_TRUE(continued.empty());
}

INSTANTIATE_TEST_SUITE_P(DedicatedServer, TowerRoundOffer, ::testing::Values(GameMode::Server));

// The dedicated server's round against a backend on loopback HTTPS: the start
// registers both clients' rounds, the lost round's end posts both players'
// details with the server's key, and each client receives its own answer.
struct ServerRunGameEnd : MissionRound {
    loom::http::testing::LoopbackServer backend;
    std::vector<ReceiveGameEndResultFromServerEvent> received[3];

    void SetUp() override {
        MissionRound::SetUp();
        GameRoundManager::gameEndRequest = nullptr;
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        backend.SetHandler([](const httplib::Request& req, httplib::Response& res) {
            nlohmann::json out = nlohmann::json::object();
            const nlohmann::json sent = nlohmann::json::parse(req.body, nullptr, false);
            if (!sent.is_object()) {
                res.status = 400;
                return;
            }
            const bool end = req.path.rfind("/game/s_end/", 0) == 0;
            int gain = 10;
            for (auto& [address, details] : sent.items()) {
                if (end)
                    out[address] = {
                        {"sablePhotonGain", gain},
                        {"characterExp", gain * 2},
                        {"rewardItems",
                         {{"COMMON", {{{"itemID", "Fruit" + address}, {"quantity", gain / 10}}}}}}};
                else
                    out[address] = {{"id", "round-" + address}, {"hasSpentEnergy", true}};
                gain += 10;
            }
            res.set_content(out.dump(), "application/json");
        });
        for (size_t i = 1; i < 3; ++i) {
            auto in = devices->Enter(i);
            peers[i].tokens.push_back(peers[i].hub->Subscribe<ReceiveGameEndResultFromServerEvent>(
                [this, i](ReceiveGameEndResultFromServerEvent& e) { received[i].push_back(e); }));
        }
        auto in = devices->Enter(0);
        APIs::API::SK = std::string("server-key");
    }
    // Each client signs in with its own address, which its room player carries.
    void BeforeJoining(size_t i) override {
        UserRuntimeData* data = UserRuntimeData::Initialize();
        if (i == 0) return;
        APIProfile profile;
        profile.username = profile.display_name = "player" + std::to_string(i);
        profile.address = Address(i);
        data->playerProfile.UpdateAPIProfile(profile);
    }
    static std::string Address(size_t i) { return "0xC" + std::to_string(i); }
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) {
            auto in = devices->Enter(i);
            APIs::API::SK = std::nullopt;
            APIs::APIData::serverlessGameStartResult.reset();
            UserRuntimeData::Shutdown();
        }
        MissionRound::TearDown();
        APIs::API::ResetForTests();
        loom::http::Client::Shared().SetCaFile("");
    }
    // Runs the devices until `done`, giving the loopback backend real time.
    bool RunUntil(const std::function<bool()>& done) {
        for (int f = 0; f < 600; ++f) {
            if (done()) return true;
            devices->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    std::vector<loom::http::testing::RecordedRequest> RequestsTo(const std::string& prefix) const {
        std::vector<loom::http::testing::RecordedRequest> out;
        for (const auto& r : backend.Requests())
            if (r.target.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }
};

TEST_P(ServerRunGameEnd, TheLostRoundsResultsGoToTheBackendAndEachPlayerGetsItsOwn) {
    std::optional<loom::Task<bool>> start;
    {
        auto in = devices->Enter(0);
        start = APIGame::Server_CallGameStartAPI_Multiplayer();
    }
    ASSERT_TRUE(RunUntil([&] { return start->IsCompleted(); }));
    ASSERT_TRUE(start->Result());
    InitEverywhere();
    const PlayerRef a = runners[1]->localPlayer();
    Publish(0, KilledEnemyServerEvent{{}, "Bug", "E1", a});
    Publish(0, TemporarilyFailMissionEvent(a));
    devices->RunFrames(10);
    ASSERT_NO_FATAL_FAILURE(TurnDownRevive(1));
    EndFailureDisplays();
    ASSERT_TRUE(RunUntil([&] { return received[1].size() == 1 && received[2].size() == 1; }))
        << backend.RequestCount() << " requests";

    const auto ends = RequestsTo("/game/s_end/");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].method, "POST");
    EXPECT_EQ(ends[0].Header("Authorization"), "server-key");
    const nlohmann::json sent = nlohmann::json::parse(ends[0].body);
    const std::string addressA = Address(1);
    const std::string addressB = Address(2);
    ASSERT_TRUE(sent.contains(addressA) && sent.contains(addressB)) << sent.dump();
    EXPECT_EQ(sent.size(), 2u) << "a dedicated server has no round of its own";
    for (const std::string& address : {addressA, addressB}) {
        EXPECT_FALSE(sent[address]["isWin"].get<bool>()) << address;
        // The team's kills, in every player's details.
        EXPECT_EQ(sent[address]["numKilledEnemies"], 1) << address;
        EXPECT_EQ(sent[address]["killedEnemies"], nlohmann::json({{"E1", 1}})) << address;
    }

    // The backend answered in address order: the first address gets 10, the second 20.
    const bool aFirst = addressA < addressB;
    const struct {
        size_t peer;
        std::string address;
        int32_t gain;
    } cases[] = {{1, addressA, aFirst ? 10 : 20}, {2, addressB, aFirst ? 20 : 10}};
    for (const auto& c : cases) {
        const ReceiveGameEndResultFromServerEvent& got = received[c.peer][0];
        EXPECT_EQ(got.SablePhotonGain, c.gain) << c.address;
        EXPECT_EQ(got.CharacterExp, c.gain * 2) << c.address;
        ASSERT_EQ(got.RewardItems.size(), 1u) << c.address;
        EXPECT_EQ(got.RewardItems[0].itemID, "Fruit" + c.address);
        EXPECT_EQ(got.RewardItems[0].amount, c.gain / 10);
        EXPECT_EQ(peers[c.peer].results.size(), 1u) << "the result panel opens on peer " << c.peer;
    }
}

INSTANTIATE_TEST_SUITE_P(DedicatedServer, ServerRunGameEnd, ::testing::Values(GameMode::Server));

}  // namespace
}  // namespace Quillmoor::Missions::testing
