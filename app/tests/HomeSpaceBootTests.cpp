// A returning player on a phone boots into the home space, in process with
// the executable's boot, a stored access token and a loopback backend: the
// home scene loads, the player and the companion spawn, the screen opens and
// its top bar shows the profile.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "analytics/AnalyticsSink.h"
#include "app/Boot.h"
#include "app/tests/PhoneBootTest.h"
#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "core/boot/GameInit.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/wiring/RequiredLink.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/companion/SableBean.h"
#include "home/companion/SableBeanDisplay.h"
#include "home/scene/HomeSpaceManager.h"
#include "net/GameHandler.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/engine/Application.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/securestore/SecureStore.h"
#include "platform/tilemap/Grid.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "ui/home/HomeSpaceScreen.h"
#ifdef QUILLMOOR_WINDOW
#include "platform/window/Client.h"
#endif

namespace {

using Quillmoor::APIs::API;
using Json = nlohmann::json;

// Boots the game against a scripted loopback backend and follows a login through the social hub
// into the home scene. SetUp prepares the device and a recording analytics sink before a test
// calls Boot, and Serve answers requests with one fixed profile, from which the numbers the tests
// expect are derived. Each test subscribes to the hub after Boot, pumps frames until the login
// event and the social hub scene are both there, then publishes ConnectHomeSpaceEvent and pumps
// again. From there the tests cover arrival and the top bar, the companion, and, in window builds,
// a drawn frame.
class HomeSpaceBoot : public Quillmoor::test::PhoneBootTest {
protected:
    void SetUp() override {
        StartDevice("quillmoor-home-boot");
        // The sink is in place before Boot runs, because the first test expects the event list to
        // begin with app_init.
        sink = std::make_shared<Quillmoor::Analytics::RecordingAnalyticsSink>();
        Quillmoor::Analytics::AnalyticsSinks::Set(sink);
    }

    // Routes by exact path. The tests' expected values come from these replies, so changing a
    // number here means changing the matching expectation below.
    void Serve(const httplib::Request& req, httplib::Response& res) override {
        if (req.path == "/profile/game") {
            // The one NFT in the profile accounts for the single companion. Its 2200 experience
            // decides which of the companion's displays is active in the second test.
            const Json bean = {
                {"id", "bean-1"}, {"contract_address", "0xBEAN"}, {"details", {{"exp", 2200}}}};
            Reply(res, AliceProfile(11, {{"nGammaFree", 120},
                                         {"nGammaPaid", 30},
                                         {"nPhoton", 450},
                                         {"energy", 7},
                                         {"last_energy_update", energyStamp},
                                         {"missionId", "1-3"},
                                         {"nfts", Json::array({bean})}}));
        } else if (req.path == "/game/config") {
            // Supplies the 20 in the top bar's "7/20"; the 7 comes from the profile.
            Reply(
                res,
                {{"maxEnergy", 20}, {"energyGenerateIntervalInMinute", 5}, {"energyGeneratePerInterval", 1}});
        } else if (req.path == "/game/update-energy") {
            // Counted so that a test can prove the call was not made. The reply also differs from
            // the profile, with 8 energy instead of 7 and a stamp one millisecond later.
            ++energyCalls;
            Reply(res, {{"energy", 8}, {"last_energy_update", energyStamp + 1}});
        } else {
            // Other paths get an empty JSON object rather than an error, so requests these tests
            // don't care about are still answered.
            Reply(res, Json::object());
        }
    }

    // Shared with the analytics registry, so the test can read back what was recorded while the
    // game ran.
    std::shared_ptr<Quillmoor::Analytics::RecordingAnalyticsSink> sink;
    // Recent: no energy call at once.
    int64_t energyStamp = loom::DateTime::UnixNowMilliseconds();
    int energyCalls = 0;
};

// Goes through arrival in stages: login, home scene, wiring, player placement, top bar, analytics
// and finally the chapter look. The ASSERTs guard pointers and states that later lines use; the
// EXPECTs let the remaining checks go on.
TEST_F(HomeSpaceBoot, AReturningPhonePlayerLandsInTheHomeSpaceWithTheCompanionAndTheTopBar) {
    Quillmoor::IMessageHub* booted = Boot();
    ASSERT_NE(booted, nullptr);
    auto& hub = *booted;
    std::vector<loom::Vector3> companions;
    Quillmoor::TokenList tokens;
    bool loggedIn = false;
    tokens.push_back(hub.Subscribe<Quillmoor::ConnectSocialHubEvent>([&] { loggedIn = true; }));
    // Subscribed before the home space is asked for, since the companion's spawn is announced
    // while that scene comes up and a later subscription would miss it.
    tokens.push_back(hub.Subscribe<Quillmoor::HomeSpaceSpawnSableBeanEvent>(
        [&](const Quillmoor::HomeSpaceSpawnSableBeanEvent& e) { companions.push_back(e.SpawnPosition); }));
    auto active = [this](const char* name) {
        // The scene is looked up on each call, because the active one changes while the test
        // pumps. Having no active scene counts as "not there yet".
        auto* scene = engine.scenes().GetActiveScene();
        return scene && scene->name() == name;
    };
    // The login goes to the social hub; the home space replaces it, as the
    // login flow's home choice will.
    ASSERT_TRUE(Pump([&] { return loggedIn && active("SocialHubScene"); }));
    hub.Publish(Quillmoor::ConnectHomeSpaceEvent{{}});
    // Being in the home scene is not enough, as the manager may not have started. A missing object
    // or component gives false, so pumping goes on instead of dereferencing null.
    auto started = [&] {
        if (!active("HomeScene")) return false;
        auto* object = engine.scenes().GetActiveScene()->FindByName("HomeSpaceManager");
        auto* manager = object ? object->GetComponent<Quillmoor::Home::HomeSpaceManager>() : nullptr;
        return manager && manager->isStarted();
    };
    ASSERT_TRUE(Pump(started));
    engine.RunFrames(5);
    // Checked only after the manager has started, when the home space's components have had their
    // chance to fill the links. On failure the comparison prints the description of what is still
    // unset.
    EXPECT_EQ(Quillmoor::Wiring::Describe(Quillmoor::Wiring::UnsetInScene(Quillmoor::Wiring::Road::Home,
                                                                          Quillmoor::Wiring::Road::Device)),
              "")
        << "what the home space's components fill";
    auto* scene = engine.scenes().GetActiveScene();
    ASSERT_TRUE(Quillmoor::Agents::PlayerManager::HasInstance());
    auto* players = Quillmoor::Agents::PlayerManager::Instance();
    ASSERT_TRUE(players->LocalPlayer);
    auto* spawnPoint = scene->FindByName("SpawnPoint");
    ASSERT_NE(spawnPoint, nullptr);
    const auto target = spawnPoint->transform()->position();
    // The placement reaches the transform with the next simulation ticks.
    Pump(
        [&] {
            const auto p = players->LocalPlayer->transform()->position();
            return std::abs(p.x - target.x) < 1e-3f && std::abs(p.y - target.y) < 1e-3f;
        },
        120);
    const auto at = players->LocalPlayer->transform()->position();
    EXPECT_NEAR(at.x, spawnPoint->transform()->position().x, 1e-3);
    EXPECT_NEAR(at.y, spawnPoint->transform()->position().y, 1e-3);
    // Counts spawn events, not spawned objects; the next test counts the objects themselves.
    ASSERT_EQ(companions.size(), 1u) << "one companion NFT";

    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    const std::string bar = "HomeSpaceView_Mobile/TopBar/";
    // The balance is the sum of both kinds in the profile: 120 free + 30 paid = 150.
    EXPECT_EQ(driver.Text(bar + "GammaBalance/balance"), "150");
    EXPECT_EQ(driver.Text(bar + "PhotonBalance/balance"), "450");
    EXPECT_EQ(driver.Text(bar + "EnergyBalance/balance"), "7/20");
    EXPECT_EQ(driver.Text(bar + "PlayerName"), "Alice");
    EXPECT_TRUE(driver.IsShown(bar + "WeaponButton"));
    // energyStamp is taken when the fixture is constructed and the configured interval is five
    // minutes, so no energy is due during the test. A longer run or a shorter interval would
    // change that.
    EXPECT_EQ(energyCalls, 0) << "the stamp is recent";

    // The boot's and the home space's milestones, the screens' view events
    // and the loads of the three adverts the home view asks for as it opens
    // (the development build's placeholder network), in order, on both event
    // adapters; nothing more.
    const std::vector<std::string> expected = {"app_init",
                                               "first_app_init",
                                               "GameInit_MobileInit_OK",
                                               "GameInit_UIServiceInit_OK",
                                               "GameInit_OnlineServicesInit_OK",
                                               "GameInit_LocalizationInit_OK",
                                               "first_LoadingView_start",
                                               "InitView_start",
                                               "GameInit_AddressablesInit_OK",
                                               "first_LoadingView_end",
                                               "InitView_end",
                                               "SocialHub_LoadingView_start",
                                               "Connect1PSession_EssentialBundle_OK",
                                               "Connect1PSession_CommonBundle_OK",
                                               "Connect1PSession_FairyResources_OK",
                                               "Connect1PSession_EssentialBundle_OK",
                                               "Connect1PSession_CommonBundle_OK",
                                               "Connect1PSession_FairyResources_OK",
                                               "SocialHub_LoadingView_end",
                                               "started_load_ad_LocalPlayerRevive",
                                               "started_load_ad_AdEnergyRefill",
                                               "started_load_ad_DoubleMapReward",
                                               "HomeSpaceView_start",
                                               "loaded_ad_LocalPlayerRevive",
                                               "loaded_ad_AdEnergyRefill",
                                               "loaded_ad_DoubleMapReward"};
    // Both adapters must have recorded the same list. The comparison is exact, including order and
    // repeats, such as the three Connect1PSession events that occur twice, so adding or moving a
    // milestone means editing the list above.
    for (const char* adapter : {"json", "parameter"}) {
        // Only calls whose operation is "event" are kept; other recorded operations don't affect
        // the comparison.
        std::vector<std::string> keys;
        for (const auto& call : sink->Of(adapter))
            if (call.operation == "event") keys.push_back(call.key);
        EXPECT_EQ(keys, expected) << adapter;
    }

    // A campaign chapter's hero dresses the local cat through the boot's
    // link; this player model carries no look holder, which it must survive.
    Quillmoor::CatCharacterSO hero;
    hero._rarity = Quillmoor::ERarity::SSR;
    const auto& applyLook = Quillmoor::Campaigns::ChapterFrame::applyCatLook.Get();
    // The link is checked before it is called. Nothing is compared after the call: the check is
    // that it returns for a player without a look holder.
    ASSERT_TRUE(applyLook);
    applyLook(*players->LocalPlayer, hero);
    // The handlers write to this test's locals, so the subscriptions end here while those still
    // exist.
    hub.Unsubscribe(tokens);
}

// Works on the network objects themselves: it finds the companion, checks its target and display,
// moves the player away to see it follow, then spawns a second one and checks that it took the
// first one's place.
TEST_F(HomeSpaceBoot, TheCompanionSpawnsBesideThePlayerFollowsItAndStaysOneWhenAnotherIsEquipped) {
    Quillmoor::IMessageHub* booted = Boot();
    ASSERT_NE(booted, nullptr);
    auto& hub = *booted;
    bool loggedIn = false;
    Quillmoor::TokenList tokens;
    tokens.push_back(hub.Subscribe<Quillmoor::ConnectSocialHubEvent>([&] { loggedIn = true; }));
    auto active = [this](const char* name) {
        auto* scene = engine.scenes().GetActiveScene();
        return scene && scene->name() == name;
    };
    ASSERT_TRUE(Pump([&] { return loggedIn && active("SocialHubScene"); }));
    hub.Publish(Quillmoor::ConnectHomeSpaceEvent{{}});
    // Stays null until the wait below finds the manager; beans captures it by reference and so
    // sees the later value.
    auto* players = static_cast<Quillmoor::Agents::PlayerManager*>(nullptr);
    // Walks the runner's objects anew on each call, so the result reflects spawns and removals
    // since the last one. Before the manager or its runner exists it returns an empty list.
    auto beans = [&] {
        std::vector<Quillmoor::Home::SableBean*> found;
        if (!players || !players->runner()) return found;
        for (auto* object : players->runner()->objects())
            if (auto* bean = object->gameObject()->GetComponent<Quillmoor::Home::SableBean>())
                found.push_back(bean);
        return found;
    };
    // The order matters: players must be assigned before beans() can find anything. Waiting for
    // exactly one companion makes the front() below valid.
    ASSERT_TRUE(Pump([&] {
        if (!active("HomeScene") || !Quillmoor::Agents::PlayerManager::HasInstance()) return false;
        players = Quillmoor::Agents::PlayerManager::Instance();
        return players->LocalPlayer && beans().size() == 1;
    }));
    Quillmoor::Home::SableBean* bean = beans().front();
    // The id is copied now, because the first companion is replaced later and its pointer must not
    // be used after that.
    const loom::net::NetworkId first = bean->object()->id();
    loom::GameObject* player = players->LocalPlayer->gameObject();
    const auto* target = bean->_behaviorTree->GetVariableValue<loom::Handle<loom::GameObject>>(
        Quillmoor::Home::SableBean::kTargetGameObject);
    // The variable has to exist on the tree before the handle in it can be compared with the
    // player's object.
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Get(), player);
    EXPECT_TRUE(bean->_behaviorTree->isRunning()) << "the single-player peer is the state authority";
    EXPECT_TRUE(bean->_SableBeanDisplay->level0Display->activeSelf()) << "2200 experience is level 9";
    EXPECT_FALSE(bean->_SableBeanDisplay->normalDisplay->activeSelf());

    // The player walks off; the companion follows it over the floor.
    auto* grid = engine.scenes().GetActiveScene()->FindByName("Grid")->GetComponent<loom::tilemap::Grid>();
    const loom::Vector3 away = grid->GetCellCenterWorld({8, 4, 0});
    // The list holds one position, for the one player in this session.
    players->Server_PlacePlayers({away});
    // Measured in the x-y plane only and read afresh on each call, so it can serve as a pump
    // condition.
    auto distance = [&] {
        const auto a = bean->transform()->position(), b = player->transform()->position();
        return std::hypot(a.x - b.x, a.y - b.y);
    };
    // Waits for the player to reach the new cell first; a gap measured earlier would be to the old
    // place.
    Pump(
        [&] {
            return std::hypot(player->transform()->position().x - away.x,
                              player->transform()->position().y - away.y) < 1e-3;
        },
        120);
    const float start = distance();
    // Makes the next check meaningful: starting at, say, 1.0, the gap would already be under 1.1
    // and the companion could pass without moving.
    EXPECT_GT(start, 1.3f);
    // The test does not move the player again, so closing the gap is left to the companion. The
    // message reads the distance again on failure and so reports where it ended up.
    EXPECT_TRUE(Pump([&] { return distance() < 1.1f; }, 600)) << "from " << start << " to " << distance();

    // Equipping another spawns the new companion; the owner keeps one.
    hub.Publish(Quillmoor::HomeSpaceSpawnSableBeanEvent{player->transform()->position()});
    engine.RunFrames(3);
    const auto after = beans();
    ASSERT_EQ(after.size(), 1u);
    // The count alone would also be one if the event had been ignored; the new id proves that the
    // companion was replaced.
    EXPECT_NE(after.front()->object()->id(), first);
    hub.Unsubscribe(tokens);
}

#ifdef QUILLMOOR_WINDOW
// Built only with QUILLMOOR_WINDOW. It waits for the cat's sprites before opening the client, then
// draws one frame and checks counts, missing pictures and the font against it.
TEST_F(HomeSpaceBoot, TheWindowDrawsTheHomeSpaceWithThePlayersCatItsFloorAndItsScreenFromTheArtSet) {
    Quillmoor::IMessageHub* booted = Boot();
    ASSERT_NE(booted, nullptr);
    auto& hub = *booted;
    bool loggedIn = false;
    Quillmoor::TokenList tokens;
    tokens.push_back(hub.Subscribe<Quillmoor::ConnectSocialHubEvent>([&] { loggedIn = true; }));
    auto active = [this](const char* name) {
        auto* scene = engine.scenes().GetActiveScene();
        return scene && scene->name() == name;
    };
    ASSERT_TRUE(Pump([&] { return loggedIn && active("SocialHubScene"); }));
    hub.Publish(Quillmoor::ConnectHomeSpaceEvent{{}});
    Quillmoor::Agents::PlayerManager* players = nullptr;
    ASSERT_TRUE(Pump([&] {
        if (!active("HomeScene") || !Quillmoor::Agents::PlayerManager::HasInstance()) return false;
        players = Quillmoor::Agents::PlayerManager::Instance();
        return players->LocalPlayer != nullptr;
    }));
    // The player character carries the cat model, whose facing rigs take
    // the art set's part drawings of its look.
    auto* local = dynamic_cast<Quillmoor::Agents::PlayerAgent*>(players->LocalPlayer.Get());
    ASSERT_NE(local, nullptr);
    auto* cat = dynamic_cast<Quillmoor::Home::IsoCatDisplay*>(local->CatDisplay());
    ASSERT_NE(cat, nullptr) << "the player template builds its cat";
    // Counts renderers below the cat whose sprite's name starts with "Cat". Those without a sprite
    // are skipped, so the number grows as part drawings are assigned; whether a part is visible is
    // not considered.
    auto drawnParts = [&] {
        int parts = 0;
        for (auto* r : cat->gameObject()->GetComponentsInChildren<loom::render::SpriteRenderer>(true))
            if (r->sprite() && r->sprite()->name().rfind("Cat", 0) == 0) ++parts;
        return parts;
    };
    // Opening the client before the parts are assigned would draw an incomplete cat and spoil the
    // counts below.
    ASSERT_TRUE(Pump([&] { return drawnParts() >= 40; }, 300)) << drawnParts() << " parts";

    loom::window::WindowSettings settings;
    // With the dummy driver and sound off, the test asks for neither a real display nor audio
    // output.
    settings.videoDriver = "dummy";
    settings.sound = false;
    std::string error;
    // A null client means opening failed; the reason is then in error and goes into the failure
    // message.
    auto client = loom::window::Client::Open(engine, nullptr, settings, &error);
    ASSERT_NE(client, nullptr) << error;
    engine.RunFrames(2);
    // The missing names and drawn counts checked below are read after this draw.
    client->Draw();
    // Optional: the variable's value is the path the PNG is written to, and without it no picture
    // is kept.
    if (const char* keep = std::getenv("QUILLMOOR_KEEP_SCREENSHOT")) client->window().SavePng(keep);
    // Every drawing the frame asked for is in the art set: the cat's parts,
    // the floor's tiles and the screen's frames and icons.
    for (const std::string& missing : client->pictures().missingNames())
        EXPECT_TRUE(missing.rfind("Cat", 0) != 0 && missing.rfind("Tile.", 0) != 0 &&
                    missing.rfind("Common/", 0) != 0 && missing.rfind("HomeSpace/", 0) != 0)
            << missing << " is drawn as a placeholder";
    // A lower bound of 72: 10 x 6 = 60 floor tiles plus 12 parts of the cat. Fewer means that part
    // of the floor or the cat was not drawn.
    EXPECT_GE(client->world().lastDrawnCount(), 60 + 12) << "the 10 x 6 floor and the cat's shown rig";
    EXPECT_GE(client->stage().lastDrawnCount(), 20) << "the home screen";
    // The screen's texts are drawn with a face that has glyphs, also where
    // the language's own fonts are not in the build.
    auto* name = loom::ui::UIDriver(loom::ui::UIRoot::inst())
                     .Get<loom::ui::UITextField>("HomeSpaceView_Mobile/TopBar/PlayerName");
    ASSERT_NE(name, nullptr);
    // Takes the face from the style of the text field itself, so the check covers the font this
    // name is really set in.
    loom::ui::Font& face = loom::ui::FontManager::Get(name->textStyle().font);
    loom::ui::GlyphBitmap glyph;
    // The order guards the call: a glyph is rendered only from a loaded face. The width is checked
    // as well, since a glyph without width would leave nothing to see.
    EXPECT_TRUE(face.loaded() && face.RenderGlyph(U'A', 24, glyph) && glyph.width > 0)
        << "the player's name is drawn with " << face.name() << ", which draws nothing";
    hub.Unsubscribe(tokens);
}
#endif

}  // namespace
