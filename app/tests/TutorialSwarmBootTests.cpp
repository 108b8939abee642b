// The first map's small bugs against the musket its equipment stand hands
// over, its crop and its stones, in process with the executable's boot and
// controls from an empty device: the bugs come through the tutorial's own
// spawn request, the stand arms the cat, a finger taps the HUD's shoot stick
// as a player does, the cat beside the lesson's crop collects it, and the
// stones it collects are counted into the quest by the round.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/IHealth.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "analytics/AnalyticsSink.h"
#include "app/Boot.h"
#include "app/tests/MissionStart.h"
#include "app/tests/PumpFrames.h"
#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "enemies/attacks/SmallBugAttack.h"
#include "inventory/RoundItemLedger.h"
#include "maps/resources/MapResource.h"
#include "missions/DialogueBridges.h"
#include "missions/GameRoundManager.h"
#include "onboarding/startup/Onboarding.h"
#include "onboarding/tutorial/TutorialLoadout.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "onboarding/tutorial/TutorialSceneComponents.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/input/InputSystem.h"
#include "platform/net/NetworkTransform.h"
#include "platform/securestore/SecureStore.h"
#include "platform/testing/TempFolder.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor::test {
namespace {

// The musket the shipped stand offers.
constexpr uint16_t StandMusketId = 11036;

class TutorialSwarmBoot : public ::testing::Test {
protected:
    void SetUp() override {
        loom::Application::SetPersistentDataPath(device_.string());
        loom::securestore::SecureStore::SetDefaultFolder(device_.string());
        loom::PlayerPrefs::Reload();
        loom::http::Client::Shared().SetCaFile(backend.certificateFile());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        APIs::JWTHelper::SetSharedKey("0123456789abcdefghijklmnopqrstuvwxyz012345678901");
        Analytics::AnalyticsSinks::Set(std::make_shared<Analytics::RecordingAnalyticsSink>());
        // The first map runs offline: nothing it asks matters here.
        backend.SetHandler([](const httplib::Request&, httplib::Response& res) {
            res.set_content("{}", "application/json");
        });
    }
    void TearDown() override {
        App::Shutdown();
        Onboarding::DestroyInstance();
        loom::http::Client::Shared().SetCaFile("");
        APIs::API::ResetForTests();
        loom::PlayerPrefs::DeleteAll();
        loom::Application::SetPersistentDataPath("");
        backend.Stop();
    }

    bool Pump(const std::function<bool()>& done, int frames) { return PumpFrames(engine, done, frames); }
    void Run(double seconds) {
        Pump([] { return false; }, static_cast<int>(seconds * 60.0));
    }

    static Agents::PlayerAgent* Player() {
        return Agents::PlayerManager::HasInstance()
                   ? dynamic_cast<Agents::PlayerAgent*>(Agents::PlayerManager::Instance()->LocalPlayer.Get())
                   : nullptr;
    }
    // The stage as it stands now: the boot makes it.
    static loom::ui::UIDriver Driver() { return loom::ui::UIDriver(loom::ui::UIRoot::inst()); }
    static loom::Vector3 At(const Agents::Agent* agent) { return agent->transform()->position(); }

    // Boots as the executable does on a computer, with its controls, into the
    // first map's round; its manager once the local player stands in it.
    TutorialManager* StartTheFirstMap() {
        App::Boot();
        App::InstallPlayerControls(input);
        input.AttachTo(engine);
        TutorialManager* manager = nullptr;
        Pump(
            [&] {
                loom::Scene* scene = engine.scenes().GetActiveScene();
                manager = scene && scene->name() == "GameScene"
                              ? scene->FindFirstObjectOfType<TutorialManager>()
                              : nullptr;
                return manager && manager->Stand() && Player() && Player()->IsSpawned() &&
                       Driver().Find("GameView_Mobile/ShootJoystick");
            },
            60 * 180);
        // On a computer the round first shows its controls, once.
        Pump([] { return Driver().IsShown("ControlView/CloseButton"); }, 60 * 10);
        Driver().Click("ControlView/CloseButton");
        Run(1.0);
        return manager;
    }

    // The stand's own choice: the musket in the primary slot and the hide
    // buff off, as dragging its card there does.
    void TakeTheStandsMusket(TutorialManager& manager) {
        auto* stand = manager.Stand()->GetComponent<TutorialEquipWeaponOutfit>();
        ASSERT_NE(stand, nullptr);
        stand->EquipOutfitAndWeapon();
        ASSERT_TRUE(Pump([] { return TutorialLoadout::PrimaryWeaponId(*Player()) == StandMusketId; }, 120));
    }

    // The training dummies out of the aim lock's way, and the cat on open
    // ground of the first section.
    void ClearTheTrainingGround(TutorialManager& manager) {
        for (const auto& dummy : manager.AutoAimTrainingDummies())
            if (dummy && dummy->GetHealth() && !dummy->GetHealth()->IsDead())
                dummy->GetHealth()->Network_DealDamage(Lethal());
        Run(0.5);
        PlacePlayer({6.0f, 6.0f});
        Run(0.2);
    }

    void PlacePlayer(loom::Vector2 at) {
        Agents::Agent* player = Player();
        player->transform()->SetPosition({at.x, at.y, At(player).z});
        if (auto* networked = player->gameObject()->GetComponent<loom::net::NetworkTransform>())
            networked->Teleport(at);
    }

    // One bug of the swarm, asked for as the tutorial asks for its swarm: the
    // wave entry's agent at a fixed place, hunting the players' side.
    Agents::CharacterAgent* SpawnBug(TutorialManager& manager, loom::Vector2 at) {
        auto spawned = std::make_shared<loom::Handle<Agents::CharacterAgent>>();
        auto request =
            std::make_shared<Agents::SpawnEnemyData>(manager._exitPortalEnemyWaveData.CharacterAgent.Get());
        request->WithSpawnAmount(1)
            .WithSpawnPosition(at)
            .WithAutoPursuit(manager._exitPortalEnemyWaveData.IsAutoPursuit)
            .WithTargetAgents(
                std::make_shared<Agents::AgentList>(Agents::AgentManager::PlayerSideAgentList()))
            .WithOnEnemySpawnedCallback([spawned](Agents::CharacterAgent* agent) {
                *spawned = loom::Handle<Agents::CharacterAgent>(agent);
            });
        MessageHubSingleton::Instance()->Publish(Agents::ServerAddSpawnEnemyToQueueEvent{request});
        Pump([&] { return spawned->Get() != nullptr; }, 60 * 5);
        return spawned->Get();
    }

    // The musket fires once a press: a finger taps the HUD's shoot stick, shot
    // after shot as its cooldown lets it, the cat kept standing, until `done`.
    bool TapTheStickUntil(const std::function<bool()>& done, int taps) {
        auto standing = [&] {
            HealPlayer();
            return done();
        };
        for (int tap = 0; tap < taps; ++tap) {
            Driver().TouchBegin("GameView_Mobile/ShootJoystick");
            const bool now = Pump(standing, 10);
            Driver().TouchEnd();
            if (now || Pump(standing, 45)) return true;
        }
        return false;
    }

    void HealPlayer() {
        if (Agents::IHealth* health = Player()->GetHealth(); health && !health->IsDead())
            health->Network_Heal(health->RuntimeMaxHP());
    }

    std::string Where(Agents::CharacterAgent* bug) const {
        std::ostringstream out;
        const loom::Vector3 p = At(Player()), b = At(bug);
        out << "cat at (" << p.x << ", " << p.y << "), bug at (" << b.x << ", " << b.y << ") with "
            << bug->GetHealth()->CurrentHP() << " hp, " << shots << " shots";
        if (auto* attack = bug->GetComponentInChildren<Enemies::SmallBugAttack>())
            out << (attack->FaceHugTarget() ? ", clinging" : ", free");
        return out.str();
    }

    loom::Engine engine{[] {
        loom::EngineOptions o;
        o.clock = std::make_unique<loom::ManualClock>();
        return o;
    }()};
    loom::http::testing::LoopbackServer backend;
    loom::TempFolder device_{"quillmoor-tutorial-swarm"};
    loom::input::InputSystem input;
    int shots = 0;
};

TEST_F(TutorialSwarmBoot, TheStandsMusketKillsASmallBugNearTheCatAndOneClingingToItsFace) {
    TutorialManager* manager = StartTheFirstMap();
    ASSERT_NE(manager, nullptr) << Driver().Dump();
    ASSERT_NO_FATAL_FAILURE(TakeTheStandsMusket(*manager));
    ClearTheTrainingGround(*manager);
    auto shotsToken = MessageHubSingleton::Instance()->Subscribe<ShootServerEvent>(
        [this](const ShootServerEvent&) { ++shots; });
    // The shoot lesson's stick, as the round shows it.
    MessageHubSingleton::Instance()->Publish(TutorialShowShootButtonEvent{true});
    Run(0.2);

    struct Case {
        const char* what;
        loom::Vector2 offset;
        bool clinging;
    };
    const Case cases[] = {
        {"on the cat", {0.0f, 0.0f}, false},
        {"a unit away", {1.0f, 0.0f}, false},
        {"three units away", {-3.0f, 0.0f}, false},
        {"clinging to the cat's face", {1.5f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HealPlayer();
        const loom::Vector3 cat = At(Player());
        Agents::CharacterAgent* bug = SpawnBug(*manager, {cat.x + c.offset.x, cat.y + c.offset.y});
        ASSERT_NE(bug, nullptr);
        const loom::Handle<Agents::CharacterAgent> held(bug);
        auto* attack = bug->GetComponentInChildren<Enemies::SmallBugAttack>();
        ASSERT_NE(attack, nullptr);
        if (c.clinging) {
            ASSERT_TRUE(Pump(
                [&] {
                    HealPlayer();
                    return attack->FaceHugTarget() == Player();
                },
                60 * 20))
                << Where(bug);
        }
        shots = 0;
        const bool fell = TapTheStickUntil([&] { return !held || bug->GetHealth()->IsDead(); }, 12);
        EXPECT_TRUE(fell) << (held ? Where(bug) : std::string("gone"));
        EXPECT_GT(shots, 0);
        if (held && !bug->GetHealth()->IsDead()) bug->GetHealth()->Network_DealDamage(Lethal());
        Run(1.0);
    }
    MessageHubSingleton::Instance()->Unsubscribe(shotsToken);
}

// The lesson itself: the cat's feet on the room's trigger bring the six bugs
// on the cat's own spot, and tapping the stick clears the room, which opens
// the gate to the crop and answers the quest.
TEST_F(TutorialSwarmBoot, TheSwarmThatComesOnTheCatFallsToTheMusketAndOpensTheWayToTheCrop) {
    TutorialManager* manager = StartTheFirstMap();
    ASSERT_NE(manager, nullptr) << Driver().Dump();
    ASSERT_NO_FATAL_FAILURE(TakeTheStandsMusket(*manager));
    ClearTheTrainingGround(*manager);
    MessageHubSingleton::Instance()->Publish(TutorialShowShootButtonEvent{true});
    bool answered = false;
    auto doneToken = MessageHubSingleton::Instance()->Subscribe<TutorialExtractHiddenTriggerEvent>(
        [&answered] { answered = true; });
    ASSERT_NE(manager->SwarmTrigger(), nullptr);
    const loom::Vector3 trigger = manager->SwarmTrigger()->transform()->position();
    PlacePlayer({trigger.x, trigger.y});
    ASSERT_TRUE(Pump([&] { return manager->SwarmTrigger() == nullptr; }, 60)) << "the trigger fires once";
    ASSERT_TRUE(Pump([] { return LivingEnemies(loom::Engine::Current()).size() == 6; }, 60 * 5))
        << LivingEnemies(loom::Engine::Current()).size() << " bugs";
    EXPECT_TRUE(TapTheStickUntil([&] { return manager->SwarmKilledCount() == 6; }, 60))
        << manager->SwarmKilledCount() << " of 6 bugs fell";
    ASSERT_GE(manager->Gates().size(), 3u);
    // The gate to the crop opens; the extraction room's trigger now answers.
    PlacePlayer(
        {manager->_tutorialRoomExtractTriggerPosition.x, manager->_tutorialRoomExtractTriggerPosition.y});
    EXPECT_TRUE(Pump([&] { return answered; }, 60)) << "the extraction room's trigger";
    MessageHubSingleton::Instance()->Unsubscribe(doneToken);
}

// The crop lesson: the quest's "Extract" places the crop, and the cat standing
// beside it collects it with the gun that comes out by itself; the gun's
// shots touching a thing with no faction log no error.
TEST_F(TutorialSwarmBoot, TheCropTheLessonPlacesIsCollectedByTheCatBesideIt) {
    loom::ScopedLogCapture log;
    TutorialManager* manager = StartTheFirstMap();
    ASSERT_NE(manager, nullptr) << Driver().Dump();
    bool extracted = false;
    auto token = MessageHubSingleton::Instance()->Subscribe<TutorialExtractCropEvent>(
        [&extracted] { extracted = true; });
    auto* messages = Missions::DialogueSystemUtilities::Messages();
    ASSERT_NE(messages, nullptr);
    messages->Send(loom::dialogue::MessageSender(Player()->transform()), "Tutorial", "Extract");
    Maps::MapResource* crop = nullptr;
    ASSERT_TRUE(Pump(
        [&] {
            for (auto* r : engine.scenes().GetActiveScene()->FindObjectsOfType<Maps::MapResource>())
                if (r->gameObject()->activeInHierarchy() && !r->Local_IsFinishedCollecting()) crop = r;
            return crop != nullptr;
        },
        60 * 5))
        << "the lesson places its crop";
    const loom::Vector3 at = crop->transform()->position();
    PlacePlayer({at.x, at.y - 0.6f});
    EXPECT_TRUE(Pump([&] { return extracted; }, 60 * 15))
        << "crop at (" << at.x << ", " << at.y << "), cat at (" << At(Player()).x << ", " << At(Player()).y
        << ")";
    MessageHubSingleton::Instance()->Unsubscribe(token);
    // The collecting gun's shots touch the crop, which has no faction: that
    // is no error (it was logged hundreds of times a lesson).
    EXPECT_FALSE(log->Contains(loom::LogLevel::Error, "faction not registered"));
}

// The stones: the lesson places three, and each one the cat collects is
// counted into the quest by the round's collection objective, so Mission
// Control says "Keep collecting" after the first two and ends the lesson
// after the third. The lessons before them are answered as their own pieces
// answer the quest, and the crop is collected, since the first stone lies
// where the crop grew.
TEST_F(TutorialSwarmBoot, EachStoneTheCatCollectsCountsIntoTheQuestUntilTheThirdEndsTheLesson) {
    TutorialManager* manager = StartTheFirstMap();
    ASSERT_NE(manager, nullptr) << Driver().Dump();
    std::vector<std::string> lines;
    auto lineToken = MessageHubSingleton::Instance()->Subscribe<MissionControlDialogLineUpdateEvent>(
        [&lines](const MissionControlDialogLineUpdateEvent& e) {
            if (!e.DialogueLine.empty()) lines.push_back(e.DialogueLine);
        });
    auto* messages = Missions::DialogueSystemUtilities::Messages();
    ASSERT_NE(messages, nullptr);
    auto said = [&lines](const char* words) {
        return !lines.empty() && lines.back().find(words) != std::string::npos;
    };
    auto answer = [&](const char* words, const char* message, const char* parameter) {
        ASSERT_TRUE(Pump([&] { return said(words); }, 60 * 20))
            << "waiting for \"" << words << "\", last line: " << (lines.empty() ? "" : lines.back());
        Run(0.5);
        messages->Send(loom::dialogue::MessageSender(Player()->transform()), message, parameter);
    };
    struct Answer {
        const char* words;
        const char* message;
        const char* parameter;
    };
    const Answer before[] = {
        {"left stick", "Common", "Move"},
        {"dash button", "Common", "Dash"},
        {"Open the map", "Common", "OpenMinimap"},
        {"marked spot", "EnterZone", "TutorialDestination"},
        {"Training dummies", "Common", "AutoAim"},
        {"Step onto the stand", "Common", "EquipOutfit"},
        {"Small bugs", "Common", "KilledAllSmallBugs"},
        {"open gate", "Common", "TriggerExtract"},
    };
    for (const Answer& a : before) ASSERT_NO_FATAL_FAILURE(answer(a.words, a.message, a.parameter));

    auto open = [this] {
        std::vector<Maps::MapResource*> found;
        for (auto* r : engine.scenes().GetActiveScene()->FindObjectsOfType<Maps::MapResource>())
            if (r->gameObject()->activeInHierarchy() && !r->Local_IsFinishedCollecting()) found.push_back(r);
        return found;
    };
    // A collected resource goes away soon after: it is held by handle.
    auto collect = [&](Maps::MapResource* resource) {
        const loom::Handle<Maps::MapResource> held(resource);
        const loom::Vector3 at = resource->transform()->position();
        PlacePlayer({at.x, at.y - 0.6f});
        EXPECT_TRUE(Pump([&] { return !held || held->Local_IsFinishedCollecting(); }, 60 * 15))
            << "resource at (" << at.x << ", " << at.y << ")";
        PlacePlayer({at.x, at.y - 3.0f});
    };
    ASSERT_TRUE(Pump([&] { return said("crop is ripe") && open().size() == 1; }, 60 * 20)) << "the crop";
    collect(open().front());
    ASSERT_NO_FATAL_FAILURE(answer("Eat the crop", "Common", "UseItem"));
    ASSERT_TRUE(Pump([&] { return said("velk stones") && open().size() == 3; }, 60 * 20))
        << open().size() << " stones placed";

    loom::dialogue::QuestJournal* journal = Missions::DialogueSystemUtilities::PlayerQuestJournal();
    ASSERT_NE(journal, nullptr);
    auto counter = [journal](const char* name) -> int64_t {
        const loom::dialogue::Quest* quest = journal->FindQuest("m00g000");
        const auto* c = quest ? quest->FindCounter(name) : nullptr;
        return c ? c->value : -1;
    };
    EXPECT_EQ(counter("CollectionCurrent"), 0);
    // The lesson's objective started before the conversation gave the quest.
    EXPECT_EQ(counter("CollectionTotal"), 3);
    bool collectedAll = false;
    auto doneToken = MessageHubSingleton::Instance()->Subscribe<TutorialCollectVelkStonesEvent>(
        [&collectedAll] { collectedAll = true; });
    const std::vector<Maps::MapResource*> stones = open();
    const char* afterEach[] = {"Keep collecting", "Keep collecting", "That's all the stones we need"};
    size_t next = lines.size();  // the line each stone brings
    for (size_t i = 0; i < stones.size(); ++i) {
        SCOPED_TRACE(i + 1);
        collect(stones[i]);
        EXPECT_EQ(counter("CollectionCurrent"), static_cast<int64_t>(i + 1));
        ASSERT_TRUE(Pump([&] { return lines.size() > next; }, 60 * 10)) << "no line after the stone";
        EXPECT_NE(lines[next].find(afterEach[i]), std::string::npos) << lines[next];
        ++next;
        EXPECT_EQ(collectedAll, i + 1 == stones.size());
    }
    EXPECT_TRUE(Pump([&] { return said("extraction portal is open"); }, 60 * 10))
        << (lines.empty() ? "" : lines.back());
    EXPECT_TRUE(collectedAll);
    MessageHubSingleton::Instance()->Unsubscribe(doneToken);
    MessageHubSingleton::Instance()->Unsubscribe(lineToken);

    // The round's report counts what the cat got, as the round's authority
    // credited it: the crop and the three stones.
    Missions::GameRoundManager* round = Missions::GameRoundManager::Instance();
    ASSERT_NE(round, nullptr);
    ASSERT_NE(round->runner(), nullptr);
    const loom::net::PlayerRef cat = round->runner()->localPlayer();
    const std::map<std::string, int32_t> got{{"Flower_Bloom", 1}, {"Rock", 3}};
    EXPECT_EQ(Inventory::ServerCollectedResources(*round->runner(), cat), got) << "the authority's own count";
    APIGameRound::GameRoundDetails report;
    round->UpdateGameRoundDetails(report, true, cat);
    EXPECT_EQ(report.collectedResources, got);
}

}  // namespace
}  // namespace Quillmoor::test
