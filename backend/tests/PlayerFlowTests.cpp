// A headless run against a test backend on loopback: sign-in, profile, stamps,
// inventory, caches, a single-player round; the failure popups; and what an
// account switch must never do.

#include <filesystem>

#include "FacadeTestSupport.h"
#include "backend/facade/APIGame.h"
#include "backend/facade/APIMap.h"
#include "backend/player/UserDataFiles.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/SessionEvents.h"

namespace Quillmoor::testing {
namespace {

namespace fs = std::filesystem;
using IT = APIInventorySchemaV2::InventoryType;

// The parts asked for when a test needs the account's whole state, including the three that have
// cache files: characters, gear and resources.
const std::vector<IT> kProfileParts{IT::character, IT::gear, IT::resource_inventories, IT::player_state,
                                    IT::misc};

// Room player with fixed answers that records what the game start reports to it. By default it has
// the address of the test backend's alice, so that round results can be found under her address.
class FakeRoomPlayer : public IRoomPlayer {
public:
    FakeRoomPlayer(std::string address = "0xA11CE", int32_t id = 1) : address_(std::move(address)), id_(id) {}
    // Reaches the backend as the text "C_51", which the single-player test checks in the start
    // request.
    int32_t CatCharacterID() const override { return 51; }
    std::vector<std::string> GetAllGearIDsForBackend() const override { return {"G_11036"}; }
    std::string Address() const override { return address_; }
    PlayerRef InputAuthority() const override { return {id_}; }
    void RPC_SetIsReady(bool) override {}
    // Keeps the flag of every call in order, so a test sees both the value and how often it was
    // reported.
    void RPC_FetchedGameStartAPI(bool hasSpentEnergy) override { rpcs.push_back(hasSpentEnergy); }
    std::vector<bool> rpcs;

private:
    std::string address_;
    int32_t id_;
};

// Session that owns its players and hands out plain pointers to them. It must outlive its
// registration with Session::Set, which is why the tests set that back to null before they end.
class FakeSession : public ISession {
public:
    IRoomPlayer* TryGetLocalRoomPlayer() override { return &player; }
    // An empty room means the local player alone. Otherwise the pointers lead into the room vector
    // and hold only while it is not resized.
    std::vector<IRoomPlayer*> RoomPlayers() override {
        if (room.empty()) return {&player};
        std::vector<IRoomPlayer*> out;
        // Taken by reference, since the address of a loop copy would be dead after each step, and
        // the calls recorded on it would be lost.
        for (auto& p : room) out.push_back(&p);
        return out;
    }
    // These three values make up the map id in the start request: planet 1, biome 2 and "q3" give
    // "planet1_biome2_q3".
    SessionProps MainGameSessionProps() const override {
        SessionProps p;
        p.PlanetId = 1;
        p.BiomeId = 2;
        p.QuestId = "q3";
        return p;
    }
    // The same id as the default player's input authority, so the local player and its reference
    // agree.
    PlayerRef LocalPlayer() const override { return {1}; }
    void SetHasLocalPlayerCalledGameStart(bool called) override { calledStart = called; }
    FakeRoomPlayer player;
    std::vector<FakeRoomPlayer> room;
    bool calledStart = false;
};

// Fills in the outcome and a fixed count of 17, a number the tests can recognise in what is sent
// and answered. The player reference is ignored, so every player gets the same statistics.
class FakeRoundManager : public IGameRoundManager {
public:
    void UpdateGameRoundDetails(APIGameRound::GameRoundDetails& details, bool isWin, PlayerRef) override {
        details.isWin = isWin;
        details.numKilledEnemies = 17;
    }
};

class PlayerFlow : public FacadeTest {
protected:
    UserRuntimeData& data() { return *UserRuntimeData::Instance; }

    // Goes through the start of a run in order: login, profile, user name, stored stamps, server
    // stamps. It returns void because the ASSERT macros need that; a failed one leaves this helper
    // only.
    void SignIn(const std::string& name) {
        ASSERT_TRUE(Await(APIs::APIManager::Login(name, "pw")));
        auto profile = Await(data().playerProfile.FetchGameProfile());
        ASSERT_TRUE(profile.has_value());
        // The stamp file lies in the account's own folder, so the name has to be known before the
        // stored stamps are read. It comes from the profile and can differ from the login name.
        GameDataLastUpdate::Username = profile->username;
        GameDataLastUpdate::LoadOldAPIGameDataLastUpdate();
        ASSERT_TRUE(Await(APIs::APIManager::FetchGameDataLastUpdate()));
    }
};

TEST_F(PlayerFlow, LoginProfileInventoryCachesAndASinglePlayerRound) {
    SignIn("alice");
    auto& profile = data().playerProfile;
    EXPECT_EQ(profile.Profile()->address, "0xA11CE");
    // The stamps are in by now, but without a file there is still nothing to load.
    EXPECT_FALSE(profile.TryLoadCachedGears()) << "no cache file yet";

    Await(data().playerInventoryData.FetchInventoryDataAsync(kProfileParts));
    EXPECT_EQ(profile.Gears().size(), 2u);
    EXPECT_EQ(data().playerStateData.PlayerState().currentCharacterInstanceID, "ch-1");
    EXPECT_EQ(data().playerMiscData.misc().questSave, "alice-quests");

    // The account's caches sit in its own encoded folder, never beside it.
    const fs::path root = folder_ + "/data";
    // The test backend gives alice the user name "../alice", so her folder shows whether the
    // encoding is applied on the whole way from login to cache.
    const fs::path userFolder = root / "%2E%2E%2Falice";
    for (const char* file : {"Gears.txt", "Characters.txt", "ResourceInventories.txt", "APITimestamp.txt"})
        EXPECT_TRUE(fs::exists(userFolder / file)) << file;
    EXPECT_FALSE(fs::exists(fs::path(folder_) / "alice"));
    // The current stamp has caught up with the server's once the gear is cached. The next run
    // depends on this to accept the file.
    EXPECT_EQ(GameDataLastUpdate::CurrentAPIGameDataLastUpdate->gear_updated_at, stamps.gear_updated_at);

    // A later run of the same account takes the current caches instead of fetching.
    UserRuntimeData::Initialize();
    // With memory and stamps both cleared, the next sign-in has to take its knowledge of the
    // caches from the files on disk.
    GameDataLastUpdate::Reset();
    SignIn("alice");
    EXPECT_TRUE(data().playerProfile.TryLoadCachedGears());
    EXPECT_TRUE(data().playerProfile.TryLoadCachedCharacters());
    EXPECT_TRUE(data().playerProfile.TryLoadCachedResourceInventories());
    // No inventory was fetched in this run, so the two gears can only have come from the cache
    // file.
    EXPECT_EQ(data().playerProfile.Gears().size(), 2u);
    // A backend change of the gear makes the cache stale.
    stamps.gear_updated_at = 600;
    // Only the server side is fetched again. The stored gear stamp keeps its old value, no longer
    // matches 600, and the cache is refused.
    ASSERT_TRUE(Await(APIs::APIManager::FetchGameDataLastUpdate()));
    EXPECT_FALSE(data().playerProfile.TryLoadCachedGears());

    FakeSession session;
    Session::Set(&session);
    ASSERT_TRUE(Await(APIGame::CallGameStartAPI_Singleplayer()));
    // The registered pointer leads to a local, so it is cleared as soon as the start is done. The
    // end of the round below works without a session.
    Session::Set(nullptr);
    ASSERT_TRUE(data().currentGameRound.has_value());
    EXPECT_EQ(data().currentGameRound->id, "round-1");
    // One report, and it says that energy was spent.
    EXPECT_EQ(session.player.rpcs, std::vector<bool>{true});
    EXPECT_TRUE(session.calledStart);
    auto start = RequestsTo("POST", "/game/start");
    ASSERT_EQ(start.size(), 1u);
    // The details travel as JSON text inside a claim, so they are parsed a second time after the
    // claims themselves.
    Json details = Json::parse(Claims(start[0].body).at("details").get<std::string>());
    EXPECT_EQ(details["characterId"], "C_51");
    EXPECT_EQ(details["mapId"], "planet1_biome2_q3");
    EXPECT_EQ(details["gameMode"], "quick_match");

    // Shares ownership of the result map, which can then be examined after the event is gone.
    std::shared_ptr<const std::map<std::string, APIGameRoundEndResponse>> ended;
    auto token = hub->Subscribe<MissionCompleteGameEndEvent>(
        [&](MissionCompleteGameEndEvent& e) { ended = e.GameEndResult; });
    FakeRoundManager manager;
    Await(APIGame::CallGameEndAPI_SinglePlayer(true, &manager));
    hub->Unsubscribe(token);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->count("0xA11CE"), 1u);
    auto end = RequestsTo("POST", "/game/end");
    ASSERT_EQ(end.size(), 1u);
    Json claims = Claims(end[0].body);
    // The id is the one the start request brought back, so the end closes that same round.
    EXPECT_EQ(claims["id"], "round-1");
    EXPECT_EQ(Json::parse(claims["details"].get<std::string>())["numKilledEnemies"], 17);
    EXPECT_FALSE(data().currentGameRound.has_value()) << "a mission end clears the round";
    EXPECT_NE(data().playerProfile.Profile(), std::nullopt) << "but not the profile";
    EXPECT_FALSE(PopupOpen());
}

// Alice's state is loaded and then bob signs in within the same process. The first save comes
// before any inventory of bob's was fetched, the second after it.
TEST_F(PlayerFlow, AfterAnAccountSwitchNothingOfThePreviousAccountIsSavedOrTrusted) {
    SignIn("alice");
    Await(data().playerInventoryData.FetchInventoryDataAsync(kProfileParts));
    hub->Publish(LogoutEvent{false});
    EXPECT_FALSE(data().playerProfile.Profile().has_value());

    SignIn("bob");
    EXPECT_FALSE(data().playerProfile.TryLoadCachedGears()) << "alice's stamps and files are not bob's";
    std::vector<bool> results;
    auto token =
        hub->Subscribe<SaveGameResultEvent>([&](SaveGameResultEvent& e) { results.push_back(e.success); });
    // Nothing of bob's inventory is loaded yet, so there is nothing that may be saved for him. The
    // save reports false and sends no request.
    Await(UserRuntimeData::SaveGameAsync(SaveGameParameters({ESaveType::Inventory, ESaveType::PlayerState})));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(RequestsTo("POST", "/game/inventory").empty())
        << "alice's state must not reach bob's account";

    // Fetching bob's own player state and misc data is what makes the next save possible.
    Await(data().playerInventoryData.FetchInventoryDataAsync({IT::player_state, IT::misc}));
    Await(UserRuntimeData::SaveGameAsync(SaveGameParameters({ESaveType::Inventory})));
    hub->Unsubscribe(token);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    auto saves = RequestsTo("POST", "/game/inventory");
    ASSERT_EQ(saves.size(), 1u);
    // The request must carry bob's token, as the right content sent with alice's token would reach
    // the wrong account.
    EXPECT_EQ(saves[0].Header("Authorization").find("token-of-bob") != std::string::npos, true);
    Json document = Json::parse(Claims(saves[0].body).at("details").get<std::string>());
    EXPECT_EQ(document["misc"]["questSave"], "bob-quests");
    // The other parts stay in the document as null, so only misc carries content when an inventory
    // save is all that was asked for.
    for (auto& [key, value] : document.items()) {
        if (key != "misc") {
            EXPECT_TRUE(value.is_null()) << key << " must stay out of an inventory-only save";
        }
    }
}

// The server acts for the whole room with its own key and nobody signs in. Rounds are kept by
// address, so three players with two different addresses make two rounds.
TEST_F(PlayerFlow, TheServerOpensAndClosesTheRoundsOfTheWholeRoom) {
    FakeSession session;
    session.room = {FakeRoomPlayer("0xA", 1), FakeRoomPlayer("0xFREE", 2), FakeRoomPlayer("0xA", 3)};
    APIs::API::SK = "server-key";
    Session::Set(&session);
    ASSERT_TRUE(Await(APIGame::Server_CallGameStartAPI_Multiplayer()));
    auto& data = *UserRuntimeData::Instance;
    EXPECT_EQ(data.currentGameRoundByUserName.size(), 2u) << "a repeated address is skipped";
    // The first player with an address keeps it: 0xA leads to id 1, not to the repeated entry with
    // id 3.
    EXPECT_EQ(data.PlayersAddressToPlayerRef.at("0xA").playerId(), 1);
    EXPECT_EQ(session.room[0].rpcs, std::vector<bool>{true});
    // The start is reported to this player too, but with false for the energy, unlike 0xA.
    EXPECT_EQ(session.room[1].rpcs, std::vector<bool>{false});

    std::vector<std::shared_ptr<const std::map<std::string, APIGameRoundEndResponse>>> ended;
    auto token = hub->Subscribe<MissionCompleteGameEndEvent>(
        [&](MissionCompleteGameEndEvent& e) { ended.push_back(e.GameEndResult); });
    FakeRoundManager manager;
    Await(APIGame::Server_CallGameEndAPI_Multiplayer(true, &manager));
    ASSERT_EQ(ended.size(), 1u);
    // The answer's experience equals the 17 from the round manager, a number the backend could
    // only have learned from the request.
    EXPECT_EQ(ended[0]->at("0xA").characterExp, 17) << "the round manager's statistics went out";

    // A failed end still ends the room's mission, with empty answers.
    FailPath("/game/s_end/", 500, R"({"statusCode":500,"message":"down"})");
    // There was no new start in between, and the result below still has two entries, so the first
    // end did not forget the room's rounds.
    Await(APIGame::Server_CallGameEndAPI_Multiplayer(false, &manager));
    hub->Unsubscribe(token);
    Session::Set(nullptr);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1]->size(), 2u);
    // A player whose request failed gets a default answer with 0 experience. The entry itself is
    // there, so a listener can look up the address as usual.
    EXPECT_EQ(ended[1]->at("0xFREE").characterExp, 0);
}

// Sends the round's items, 20 photon and a multiplier of 2 to the backend. Four outcomes follow:
// an answer, a failed request, the backend switched off, and no login.
TEST_F(PlayerFlow, AWatchedAdvertMultipliesTheRoundsRewardsOrReportsItsFailure) {
    SignIn("alice");
    ResourceInventoryItem orb;
    orb.itemID = "O_1";
    orb.quantity = 3;
    int failures = 0;
    auto onFailed = [&] { ++failures; };
    auto answer = Await(APIGame::GameEndAdRewardMultiplier({orb}, 20, 2, onFailed));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->update->nPhoton, 140);
    EXPECT_EQ(answer->update->essence->at(0).id, "E_1");
    EXPECT_EQ(answer->additional_rewards->at(0).itemID, "O_1");
    EXPECT_EQ(answer->added_photon, 20);
    auto sent = RequestsTo("POST", "/game/end/ad-rewards");
    ASSERT_EQ(sent.size(), 1u);
    // Compares the whole body as text, so a change in key order or an additional field also fails
    // the test.
    EXPECT_EQ(sent[0].body, R"({"items":[{"itemID":"O_1","quantity":3}],"multiplier":2,"nPhoton":20})");
    EXPECT_NE(sent[0].Header("Authorization").find("token-of-alice"), std::string::npos);

    // A failed request: logged, the caller's fallback runs, no popup.
    FailPath("/game/end/ad-rewards", 500, R"({"statusCode":500,"message":"down"})");
    {
        loom::ScopedLogCapture log;
        EXPECT_FALSE(Await(APIGame::GameEndAdRewardMultiplier({orb}, 20, 2, onFailed)).has_value());
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "APIGame.GameEndAdRewardMultiplier: "));
    }
    // The callback ran for the failed request and not for the successful one before it.
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(PopupOpen());
    // The path still fails here. A missing callback must be tolerated, and the request is sent
    // even with no items and no photon.
    EXPECT_FALSE(Await(APIGame::GameEndAdRewardMultiplier({}, 0, 2, nullptr)).has_value())
        << "no callback given";

    // Switched off: nothing is sent and nothing is answered.
    APIs::API::EnableIgnoreBackend(APIs::EIgnoreBackendSource::Onboarding);
    EXPECT_FALSE(Await(APIGame::GameEndAdRewardMultiplier({orb}, 20, 2, onFailed)).has_value());
    APIs::API::DisableIgnoreBackend(APIs::EIgnoreBackendSource::Onboarding);
    // The three are the success, the failure with a callback and the failure without one. The call
    // made while switched off adds none.
    EXPECT_EQ(RequestsTo("POST", "/game/end/ad-rewards").size(), 3u);
    EXPECT_EQ(failures, 1) << "the switched-off answer is no failure";

    // Nobody signed in: the task fails before anything is sent.
    APIs::API::AccessToken.reset();
    // This case ends as a failed task with a message, whereas a failed request ends as an empty
    // answer. The callback stays out of it, so a caller has to handle both.
    EXPECT_EQ(FailureOf(APIGame::GameEndAdRewardMultiplier({orb}, 20, 2, onFailed)), "Not Login");
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(RequestsTo("POST", "/game/end/ad-rewards").size(), 3u);
}

// The lessons play without the backend, and the reward claim's hand-over
// switches it on: a tutorial save asked for just before stays on the device,
// and the hand-over's own upload is the only one the account gets.
TEST_F(PlayerFlow, ATutorialSaveAskedForOfflineStaysOnTheDeviceWhenTheBackendReturnsBeforeItsFrame) {
    SignIn("alice");
    APIs::API::EnableIgnoreBackend(APIs::EIgnoreBackendSource::Onboarding);
    bool called = false;
    // The task is held and not awaited, which leaves room to switch the backend on before the task
    // gets its next frame. Whether to send has to be settled at the time of the call; a later
    // check would upload this save.
    auto pending = APIs::APIManager::TryUpdateTutorialSaveAsync(TutorialSave{}, [&] { called = true; });
    APIs::API::DisableIgnoreBackend(APIs::EIgnoreBackendSource::Onboarding);
    EXPECT_TRUE(Await(pending));
    // The caller's callback runs although nothing was sent, so a flow waiting for it goes on
    // offline too.
    EXPECT_TRUE(called);
    EXPECT_TRUE(RequestsTo("POST", "/profile/updateSkipTutorial").empty());

    // With the backend on from the start, the save goes to the account.
    EXPECT_TRUE(Await(APIs::APIManager::TryUpdateTutorialSaveAsync(TutorialSave{})));
    // The total for the whole test is one, so the earlier save was not sent late either.
    EXPECT_EQ(RequestsTo("POST", "/profile/updateSkipTutorial").size(), 1u);
}

// Map drops are kept in a static, so they are reset at both ends to keep other tests' drops out
// and these from staying behind.
TEST_F(PlayerFlow, MapDropsAndTheConfigurationComeFromTheirCachesOnlyWhileCurrent) {
    APIs::APIMap::ResetForTests();
    SignIn("alice");
    APIs::APIMap::MissionDrops drops;
    EXPECT_FALSE(APIs::APIMap::TryGetMapDropByGameMode("mission", drops));
    Await(APIs::APIMap::FetchMapDropFromAPIAsync());
    Await(APIs::APIManager::FetchGameConfig());
    EXPECT_EQ(RequestsTo("GET", "/map_drop/").size(), 1u);
    EXPECT_EQ(RequestsTo("GET", "/game/config").size(), 1u);

    // Current stamps: both come from their files without a request.
    Await(APIs::APIMap::FetchMapDropFromAPIAsync());
    auto config = APIs::APIManager::FetchGameConfig();
    // Not awaited on purpose, since being complete at once is what separates the cache path from a
    // request.
    EXPECT_TRUE(config.IsCompleted()) << "the cache path completes at once";
    EXPECT_EQ(RequestsTo("GET", "/map_drop/").size(), 1u);
    EXPECT_EQ(RequestsTo("GET", "/game/config").size(), 1u);
    ASSERT_TRUE(APIs::APIMap::TryGetMapDropByGameMode("mission", drops));
    EXPECT_EQ(drops.at("1-1"), std::vector<std::string>{"I_1"});

    // A newer backend stamp: the copy in memory is stale and is fetched again,
    // not re-stamped as current.
    stamps.map_details_updated_at = 99;
    // The server's stamp is now 99 while the drops in memory belong to the older one. Having a
    // copy is not enough to skip the request.
    ASSERT_TRUE(Await(APIs::APIManager::FetchGameDataLastUpdate()));
    Await(APIs::APIMap::FetchMapDropFromAPIAsync());
    ASSERT_TRUE(APIs::APIMap::TryGetMapDropByGameMode("mission", drops));
    // The backend's second answer has I_2 where the first had I_1, so old drops under a new stamp
    // would be noticed.
    EXPECT_EQ(drops.at("1-1"), std::vector<std::string>{"I_2"});
    EXPECT_EQ(GameDataLastUpdate::CurrentAPIGameDataLastUpdate->map_details_updated_at, 99);
    APIs::APIMap::ResetForTests();
}

// The stored token is used to sign in again without a password. Once the backend refuses it with
// 401 it has to go, or the next start would fail in the same way.
TEST_F(PlayerFlow, AFailedAutomaticLoginForgetsTheStoredToken) {
    SignIn("alice");
    auto& store = loom::securestore::SecureStore::Default();
    ASSERT_TRUE(store.Get("AccessToken").has_value()) << "the sign-in keeps its token";
    FailPath("/profile/game", 401, R"({"statusCode":401,"message":"expired"})");
    int failures = 0;
    // The failure reaches the caller twice: through this callback, with the exception, and as an
    // empty profile. The task itself does not throw.
    auto profile = Await(data().playerProfile.FetchGameProfileForLastLoginAsync([&](std::exception_ptr e) {
        EXPECT_TRUE(e);
        ++failures;
    }));
    EXPECT_FALSE(profile.has_value());
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(store.Get("AccessToken").has_value());
    ASSERT_TRUE(PopupOpen());
    EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "Error 401") << "the common popup comes first";
}

TEST_F(PlayerFlow, EveryFailureBecomesItsPopup) {
    std::string opened;
    // Records the address instead of opening it, so the store link can be checked at the end.
    loom::Application::SetOpenURLHandler([&](std::string_view url) { opened = url; });
    std::vector<bool> logouts;
    auto token = hub->Subscribe<LogoutEvent>([&](LogoutEvent& e) { logouts.push_back(e.DeleteAccessToken); });
    SignIn("alice");
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string title, content;
        bool closesOnConfirm;
        // The total number of logouts so far, not those of this case. The first case brings it to
        // 1 and all the others must leave it there.
        size_t logoutsAfter;
    };
    // Both 410 answers without the exact tag show the same popup as the first but must not log
    // out. The number shown comes from the error record in the body: the HTML answer has status
    // 500 but no record, so it reads "Error 0", like the time-out.
    const Case cases[] = {
        {"multiple login", 410, R"({"statusCode":410,"message":"[MULTIPLE_LOGIN_EXCEPTION] elsewhere"})",
         "FancyErrorTitle", "Error 410", true, 1},
        {"410 without the tag", 410, R"({"statusCode":410,"message":"gone"})", "FancyErrorTitle", "Error 410",
         true, 1},
        {"tag in another case", 410, R"({"statusCode":410,"message":"[multiple_login_exception]"})",
         "FancyErrorTitle", "Error 410", true, 1},
        {"version update", 426, R"({"statusCode":426,"message":"[VERSION_UPDATE] too old"})", "ErrorTitle",
         "UpdateGameVersion", false, 1},
        {"time-out", 0, "", "FancyErrorTitle", "Error 0", true, 1},
        {"not the error record", 500, "<html>oops</html>", "FancyErrorTitle", "Error 0", true, 1},
    };
    // Shortens the wait to 200 milliseconds, so the time-out case ends soon.
    APIs::detail::RequestTimeouts().request = std::chrono::milliseconds(200);
    for (const auto& c : cases) {
        FailPath("/game/inventory/", c.status, c.body);
        auto document = Await(APIs::APIManager::FetchInventoryListAsync({IT::misc}));
        EXPECT_FALSE(document.has_value()) << c.name;
        ASSERT_TRUE(PopupOpen()) << c.name;
        EXPECT_EQ(driver.Text("GenericPopUpView/Title"), c.title) << c.name;
        EXPECT_EQ(driver.Text("GenericPopUpView/Content"), c.content) << c.name;
        ASSERT_TRUE(driver.Click("GenericPopUpView/EnterButton")) << c.name;
        EXPECT_EQ(PopupOpen(), !c.closesOnConfirm) << c.name;
        EXPECT_EQ(logouts.size(), c.logoutsAfter) << c.name;
        // The version popup stays open after confirming. It is closed here so that the next case
        // reads its own popup and not this one.
        if (PopupOpen()) ClosePopup();
    }
    hub->Unsubscribe(token);
    EXPECT_EQ(logouts, std::vector<bool>{true}) << "the multiple login logs out and forgets the token";
    EXPECT_EQ(opened, "market://details?id=" + APIs::APIManager::StorePackageId + "&hl=zh-HK");
}

}  // namespace
}  // namespace Quillmoor::testing
