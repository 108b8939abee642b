// A fresh phone client signs in and lands in the social hub, in process with
// the executable's boot, a stored access token and a loopback backend that
// answers ten random players (one twice, one without cat heroes): the floor
// and grid are built, the player stands at the spawn point with its hub
// identity filed, six visitors arrive one a second, the warrior stands, the
// chat connects, input is allowed and the home-space screen opens.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerManager.h"
#include "app/Boot.h"
#include "app/tests/PhoneBootTest.h"
#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "core/boot/GameInit.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/net/SocialHubPlayers.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewManager.h"
#include "core/wiring/RequiredLink.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/input/InputSystem.h"
#include "platform/securestore/SecureStore.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "social/chat/ChatMessageContext.h"
#include "social/hub/SocialHubManager.h"
#include "social/hub/SocialHubPlayer.h"
#include "social/hub/SocialHubSpawners.h"

namespace {

using Quillmoor::APIs::API;
using Json = nlohmann::json;

// Both tests run against this one set of backend answers. The base class drives the boot and the
// frames. This class adds what the hub asks for, keeps the shared table of hub players from
// leaking between tests, and owns the input system the second test attaches.
class SocialHubBoot : public Quillmoor::test::PhoneBootTest {
protected:
    void SetUp() override {
        StartDevice("quillmoor-hub-boot");
        // The table is reached through static calls, so it can outlive a fixture. An entry left by
        // an earlier test in the same process could satisfy the Find below without this boot
        // having filed anyone.
        Quillmoor::SocialHubPlayers::Clear();
    }
    void TearDown() override {
        Quillmoor::SocialHubPlayers::Clear();
        PhoneBootTest::TearDown();
    }

    // Ten entries over nine names: p1 comes twice, and p3 carries a "Bean" without the details the
    // other cats have. That leaves eight distinct names with a cat, two more than the six visitors
    // the first test expects, so a count of six can't come from running out of players.
    static Json RandomPlayers() {
        Json cat = {
            {"id", "7"}, {"name", "Mirel #7"}, {"details", {{"metadata", {{"attributes", Json::array()}}}}}};
        Json list = Json::array();
        for (const char* name : {"p0", "p1", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"}) {
            const bool noCat = std::string(name) == "p3";
            // Json::array is spelled out because plain braces leave the library to choose between
            // an object and an array, and "nfts" has to be a list even with one entry.
            list.push_back(
                {{"username", name},
                 {"display_name", std::string(name) + "!"},
                 {"address", std::string("0x") + name},
                 {"nfts", noCat ? Json::array({Json{{"id", "b"}, {"name", "Bean"}}}) : Json::array({cat})}});
        }
        return list;
    }

    // Answers by path alone, whatever the method or the body.
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        if (req.path == "/profile/game") {
            // The energy equals the maxEnergy answered below, 20, and its last update is the
            // moment of the request, so the profile starts full with no regeneration interval
            // elapsed.
            Reply(res, AliceProfile(11, {{"energy", 20},
                                         {"last_energy_update", loom::DateTime::UnixNowMilliseconds()},
                                         {"missionId", "1-3"}}));
        } else if (req.path == "/game/config") {
            Reply(
                res,
                {{"maxEnergy", 20}, {"energyGenerateIntervalInMinute", 5}, {"energyGeneratePerInterval", 1}});
        } else if (req.path == "/friends/random_players") {
            // Counted so that the first test can tell one fetch from repeated ones.
            ++randomPlayerCalls;
            Reply(res, RandomPlayers());
        } else {
            // Other paths get an empty object and not an error, so a request these tests don't
            // look at still receives valid JSON.
            Reply(res, Json::object());
        }
    }

    // Starts at zero for each test, since gtest builds a new fixture object for each.
    int randomPlayerCalls = 0;
    // The device's controls, as the executable gives them; they outlive the
    // boot's shutdown in TearDown.
    loom::input::InputSystem input;
};

TEST_F(SocialHubBoot, AFreshPhoneClientLandsInTheHubWithVisitorsTheWarriorAndTheHomeSpaceScreen) {
    Quillmoor::IMessageHub* booted = Boot();
    ASSERT_NE(booted, nullptr);
    auto& hub = *booted;
    // The handlers are registered after Boot and before the first Pump, so what is published while
    // the frames run is recorded in order.
    Quillmoor::TokenList tokens;
    std::vector<std::string> events;
    tokens.push_back(hub.Subscribe<Quillmoor::ConnectChatEvent>([&] { events.push_back("chat"); }));
    tokens.push_back(hub.Subscribe<Quillmoor::LoadGameCompleteEvent>([&] { events.push_back("complete"); }));
    tokens.push_back(
        hub.Subscribe<Quillmoor::AllowPlayerInputEvent>([&](const Quillmoor::AllowPlayerInputEvent& e) {
            // Other sources, and events that block input, are left out. Recording them would upset
            // the exact sequence compared below.
            if (e.Source == Quillmoor::EBlockLocalInputSource::Default && e.CanInput)
                events.push_back("input");
        }));
    Quillmoor::SocialHubManager* manager = nullptr;
    // Looks the scene and the manager up afresh on each call, because the active scene changes
    // during the boot. It also leaves the manager pointer set for the rest of the test.
    auto started = [&] {
        auto* scene = engine.scenes().GetActiveScene();
        if (!scene || scene->name() != "SocialHubScene") return false;
        auto* object = scene->FindByName("SocialHubManager");
        manager = object ? object->GetComponent<Quillmoor::SocialHubManager>() : nullptr;
        return manager && manager->isStarted();
    };
    ASSERT_TRUE(Pump(started));
    // Compares the whole list, so a wrong order, a missing event or a repeated one fails alike.
    EXPECT_EQ(events, (std::vector<std::string>{"chat", "complete", "input"}));
    EXPECT_EQ(Quillmoor::Wiring::Describe(Quillmoor::Wiring::UnsetInScene(Quillmoor::Wiring::Road::Hub,
                                                                          Quillmoor::Wiring::Road::Device)),
              "")
        << "what the hub's components fill";
    const auto& open = Quillmoor::UIService::viewManager()->openedViewLogicIDs();
    EXPECT_NE(std::find(open.begin(), open.end(), Quillmoor::EViewLogicID::HomeSpace), open.end());

    Quillmoor::Maps::Map* map = manager->SocialHubMap();
    ASSERT_NE(map, nullptr);
    // The same object is expected here, not merely a map of equal size.
    EXPECT_EQ(Quillmoor::Maps::Models::GameContext::CurrentMap(), map);
    EXPECT_EQ(map->MainArea().Width(), 22);
    EXPECT_EQ(map->MainArea().Depth(), 18);

    ASSERT_TRUE(Quillmoor::Agents::PlayerManager::HasInstance());
    auto* players = Quillmoor::Agents::PlayerManager::Instance();
    // The manager can be started before the local player exists, so the player gets its own wait
    // of up to 120 frames.
    ASSERT_TRUE(Pump([&] { return players->LocalPlayer != nullptr; }, 120));
    auto* spawnPoint = engine.scenes().GetActiveScene()->FindByName("SpawnPoint");
    ASSERT_NE(spawnPoint, nullptr);
    const auto target = spawnPoint->transform()->position();
    // The result of this wait is ignored on purpose: if the player never arrives, the two checks
    // after it fail and print the coordinates.
    Pump(
        [&] {
            const auto p = players->LocalPlayer->transform()->position();
            return std::abs(p.x - target.x) < 1e-3f && std::abs(p.y - target.y) < 1e-3f;
        },
        120);
    EXPECT_NEAR(players->LocalPlayer->transform()->position().x, target.x, 1e-3);
    EXPECT_NEAR(players->LocalPlayer->transform()->position().y, target.y, 1e-3);
    auto* self = players->LocalPlayer.Get();
    // The identity is looked up by the network player that holds input authority over the cat, not
    // by username.
    auto* entry = Quillmoor::SocialHubPlayers::Find(self->object()->inputAuthority());
    ASSERT_NE(entry, nullptr) << "the local player's hub identity is filed under its player";
    EXPECT_EQ(entry->Username(), "alice");
    EXPECT_EQ(entry->DisplayName(), "Alice");

    auto* visitors = engine.scenes()
                         .GetActiveScene()
                         ->FindByName("SocialHubAIPlayerSpawner")
                         ->GetComponent<Quillmoor::SocialHubAIPlayerSpawner>();
    // At one visitor a second and 60 frames a second, six need about six seconds, and eight are
    // allowed. The wait accepts more than six, so that an overshoot fails the equality check
    // instead of timing out.
    Pump([&] { return visitors->aiPlayerByUsername().size() >= 6; }, 60 * 8);
    EXPECT_EQ(visitors->aiPlayerByUsername().size(), 6u);
    // Three more seconds would be enough for the two remaining players with cats to appear, if the
    // spawner went on.
    engine.RunFrames(60 * 3);
    EXPECT_EQ(visitors->aiPlayerByUsername().size(), 6u) << "the rest never appear";
    for (const auto& [name, cat] : visitors->aiPlayerByUsername()) EXPECT_NE(cat, nullptr) << name;
    auto* npcs = engine.scenes()
                     .GetActiveScene()
                     ->FindByName("SocialHubNPCSpawner")
                     ->GetComponent<Quillmoor::SocialHubNPCSpawner>();
    EXPECT_NE(npcs->spawnedWarrior(), nullptr);
    // Checked after all the waiting, so a later second fetch would be counted too.
    EXPECT_EQ(randomPlayerCalls, 1);
    // The handlers hold references to this function's locals, so they are dropped before it
    // returns and TearDown shuts the boot down.
    hub.Unsubscribe(tokens);
}

// A phone without a controller walks its cat through the hub with a finger
// on the home-space screen's stick: the scene takes the shipped stick, the
// screen hosts it and the stick drives the on-screen game pad.
TEST_F(SocialHubBoot, AFingerOnTheScreensStickWalksTheCatThroughTheHub) {
    ASSERT_NE(Boot(), nullptr);
    Quillmoor::App::InstallPlayerControls(input);
    input.AttachTo(engine);
    // Built after Boot, which makes the stage the driver is given.
    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    constexpr const char* kHolder = "HomeSpaceView_Mobile/JoystickHolder";
    Quillmoor::Agents::PlayerManager* players = nullptr;
    ASSERT_TRUE(Pump([&] {
        auto* scene = engine.scenes().GetActiveScene();
        auto* object =
            scene && scene->name() == "SocialHubScene" ? scene->FindByName("SocialHubManager") : nullptr;
        auto* manager = object ? object->GetComponent<Quillmoor::SocialHubManager>() : nullptr;
        players = Quillmoor::Agents::PlayerManager::HasInstance()
                      ? Quillmoor::Agents::PlayerManager::Instance()
                      : nullptr;
        return manager && manager->isStarted() && players && players->LocalPlayer && driver.IsShown(kHolder);
    })) << driver.Dump();
    // A condition that is never true turns Pump into a plain wait, here 30 frames, before the
    // starting position is taken.
    Pump([] { return false; }, 30);
    const loom::Vector3 start = players->LocalPlayer->transform()->position();

    // The screen's start queue shows its popups over the stick one at a
    // time: the day's check-in (a tap shows the day received, the close
    // button ends it), then the pack offer (its back button).
    constexpr const char* kBonus = "HomeSpaceView_Mobile/DailyBonusPanel";
    constexpr const char* kOffer = "HomeSpaceView_Mobile/StarterPack";
    // Being shown is not enough, as a popup may lie over the stick. This hit-tests the holder's
    // center and climbs the parents: touching the holder or something inside it counts, while a
    // popup's own chain doesn't lead to the holder.
    auto stickReached = [&] {
        loom::ui::UIObject* holder = driver.Find(kHolder);
        for (auto* o = loom::ui::UIRoot::inst()->HitTest(holder->globalRect().center()); o; o = o->parent())
            if (o == holder) return true;
        return false;
    };
    // Each frame deals with at most one popup and then tests the stick again, so it works whether
    // both, one or neither appears.
    ASSERT_TRUE(Pump([&] {
        if (driver.IsShown(kBonus)) {
            driver.Click(std::string(kBonus) + "/InputBlock");
            driver.Click(std::string(kBonus) + "/CloseBtn");
        } else if (driver.Exists(kOffer) && driver.IsShown(kOffer)) {
            driver.Click(std::string(kOffer) + "/BackButton");
        }
        return stickReached();
    })) << driver.Dump();
    ASSERT_TRUE(driver.TouchBegin(kHolder));
    // The finger stays down after the move, so the stick stays deflected while the next frames
    // run.
    driver.TouchMoveBy({80, 0}, 0, 2);
    // Stops as soon as the cat is more than one unit to the right of its start. The check below
    // judges the outcome.
    Pump([&] { return players->LocalPlayer->transform()->position().x > start.x + 1.0f; }, 120);
    const loom::Vector3 walked = players->LocalPlayer->transform()->position();
    EXPECT_GT(walked.x, start.x + 1.0f) << "dragging right walks the cat right";
    driver.TouchEnd();
    // The first 20 frames let the cat come to rest, and the next 20 must not move it. Slowing down
    // after the release is therefore allowed, but walking on is not.
    Pump([] { return false; }, 20);
    const loom::Vector3 stopped = players->LocalPlayer->transform()->position();
    Pump([] { return false; }, 20);
    EXPECT_NEAR(players->LocalPlayer->transform()->position().x, stopped.x, 1e-3)
        << "lifting the finger stops it";
}

}  // namespace
