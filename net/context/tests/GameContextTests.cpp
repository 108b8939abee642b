/*
 * Checks how GameContext derives the game state, the map kind and the mission id from registered
 * runners, session properties and the current session. That state is static and outlives a test,
 * so the fixture resets it before and after each one. Tests register made-up runners to move the
 * state, and install properties through Mission to describe the room. The map-kind test also sets
 * a session, because the number of players in it decides which mission id is reported.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/hub/events/MissionEvents.h"
#include "core/net/Session.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps::Models {
namespace {

using Attribute::EGameState;
using Networking::Models::SessionProps;
using T = EGameSessionType;

// Gives distinct non-null addresses for n from 1 up, such as 0x2000 for 2. No object lives there,
// so these pointers may be stored and compared but not dereferenced.
auto* FakeRunner(int n) {
    return reinterpret_cast<loom::net::NetworkRunner*>(static_cast<uintptr_t>(0x1000 * n));
}

class GameContextTest : public ::testing::Test {
protected:
    void SetUp() override { GameContext::ResetForTesting(); }
    void TearDown() override {
        GameContext::ResetForTesting();
        // A test's session is a local object, so its pointer must not stay set for the next test.
        Session::Set(nullptr);
    }
    // Replaces the properties as a whole, so nothing carries over from an earlier call. It
    // registers no runner and leaves the game state as it is.
    static void Mission(std::optional<std::string> quest, std::optional<std::string> mission = std::nullopt,
                        int planet = 1, int biome = 2, std::optional<std::string> room = "r") {
        auto props = std::make_shared<SessionProps>();
        props->QuestId = std::move(quest);
        props->MissionId = std::move(mission);
        props->PlanetId = planet;
        props->BiomeId = biome;
        props->RoomName = std::move(room);
        GameContext::SetSessionProps(props);
    }
};

TEST_F(GameContextTest, StateFollowsTheRegisteredRunners) {
    struct Case {
        std::vector<T> runners;
        EGameState state;
    };
    // A home-space runner outweighs the social hub, and a main-game runner next to it means a
    // room. The social hub counts only when there is no home space, and the lobby changes nothing.
    const Case cases[] = {
        {{T::HomeSpace}, EGameState::HomeSpace},
        {{T::HomeSpace, T::SocialHub}, EGameState::HomeSpace},
        {{T::HomeSpace, T::MainGame}, EGameState::HomeSpaceInRoom},
        {{T::HomeSpace, T::MainGame, T::SocialHub}, EGameState::HomeSpaceInRoom},
        {{T::MainGame}, EGameState::MainGame},
        {{T::MainGame, T::SocialHub}, EGameState::SocialHubInRoom},
        {{T::SocialHub}, EGameState::SocialHub},
        {{T::SocialHub, T::Lobby}, EGameState::SocialHub},
    };
    for (const auto& c : cases) {
        // Without this reset the runners of the earlier cases would still be registered and would
        // decide the state.
        GameContext::ResetForTesting();
        int n = 0;
        for (auto type : c.runners) GameContext::AddGameSessionRunner(type, FakeRunner(++n));
        EXPECT_EQ(GameContext::CurrentGameState(), c.state) << c.runners.size();
    }
}

TEST_F(GameContextTest, StateKeepsItsValueWithoutDecidingRunnersAndListenersHearEveryUpdate) {
    loom::ScopedLogCapture log;
    std::vector<EGameState> heard;
    GameContext::OnCurrentGameSessionChanged().Connect([&](EGameState s) {
        // The new state must already be stored when the signal is raised, so that a listener may
        // read it from GameContext instead of its argument.
        EXPECT_EQ(GameContext::CurrentGameState(), s);
        heard.push_back(s);
    });
    // A lobby runner decides nothing, so the state keeps its starting value, yet the update is
    // still announced: the first entry in heard.
    GameContext::AddGameSessionRunner(T::Lobby, FakeRunner(1));
    EXPECT_EQ(GameContext::CurrentGameState(), EGameState::HomeSpace);
    EXPECT_TRUE(log->Contains("runnerCount: 1, hasHomeSpaceRunner: False"));

    GameContext::AddGameSessionRunner(T::MainGame, FakeRunner(2));
    // The second runner for the type is refused with an error line and no announcement; the lookup
    // below still finds the first one.
    GameContext::AddGameSessionRunner(T::MainGame, FakeRunner(3));
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error,
                      "GameContext.AddGameSessionRunner: The key MainGame already exists! Ignoring..."));
    loom::net::NetworkRunner* runner = nullptr;
    EXPECT_TRUE(GameContext::TryGetGameSessionRunner(T::MainGame, runner));
    EXPECT_EQ(runner, FakeRunner(2));

    // Only the lobby is left now, so the state stays at MainGame, and listeners hear that value a
    // second time.
    GameContext::RemoveGameSessionRunner(T::MainGame);
    EXPECT_EQ(GameContext::CurrentGameState(), EGameState::MainGame);
    GameContext::RemoveGameSessionRunner(T::HomeSpace);
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error,
                      "GameContext.RemoveGameSessionRunner: The key HomeSpace does not exist! Ignoring..."));
    EXPECT_FALSE(GameContext::TryGetGameSessionRunner(T::MainGame, runner));
    // A failed lookup clears the output, which still held the runner found earlier.
    EXPECT_EQ(runner, nullptr);
    EXPECT_EQ(heard, (std::vector{EGameState::HomeSpace, EGameState::MainGame, EGameState::MainGame}));
}

// Only the number of players is varied in these tests, so null entries are enough.
class OnePlayerSession : public ISession {
public:
    IRoomPlayer* TryGetLocalRoomPlayer() override { return nullptr; }
    std::vector<IRoomPlayer*> RoomPlayers() override { return players; }
    SessionProps MainGameSessionProps() const override { return {}; }
    PlayerRef LocalPlayer() const override { return {}; }
    void SetHasLocalPlayerCalledGameStart(bool) override {}
    std::vector<IRoomPlayer*> players{nullptr};
};

TEST_F(GameContextTest, MapKindsAndMissionId) {
    EXPECT_FALSE(GameContext::IsMissionMap());
    EXPECT_EQ(GameContext::CurrentMissionId(), "");

    // Quick match onboarding room, first in the home space's room, then in the mission.
    Mission("m00g002", std::nullopt, 0, 2, "Onboarding");
    GameContext::AddGameSessionRunner(T::HomeSpace, FakeRunner(1));
    GameContext::AddGameSessionRunner(T::MainGame, FakeRunner(2));
    // With both runners registered the state is HomeSpaceInRoom, which is not a mission, so the
    // kinds stay false although the properties already describe the onboarding room. Removing the
    // home-space runner moves the state to MainGame and they become true.
    EXPECT_FALSE(GameContext::IsTutoriaQuickMatchMap());
    EXPECT_FALSE(GameContext::IsQuickMatch());
    GameContext::RemoveGameSessionRunner(T::HomeSpace);
    EXPECT_TRUE(GameContext::IsTutoriaQuickMatchMap());
    EXPECT_TRUE(GameContext::IsQuickMatch());
    EXPECT_TRUE(GameContext::IsTutorialMap());
    EXPECT_FALSE(GameContext::IsSingleQuickMatch());
    EXPECT_FALSE(GameContext::IsCampaignMap());
    EXPECT_FALSE(GameContext::IsOnboardingMap());
    GameContext::onboardingHasInstance = [] { return true; };
    EXPECT_TRUE(GameContext::IsOnboardingMap());
    // The hook is static, so it is cleared by hand before the checks that follow.
    GameContext::onboardingHasInstance = nullptr;

    OnePlayerSession session;
    Session::Set(&session);
    Mission("m00g003", "m-1-2");
    EXPECT_TRUE(GameContext::IsSingleQuickMatch());
    // With one player in the session the quest id is reported. A second player switches it to the
    // mission id with underscores for its dashes, m-1-2 becoming m_1_2.
    EXPECT_EQ(GameContext::CurrentMissionId(), "m00g003");
    session.players.push_back(nullptr);
    EXPECT_EQ(GameContext::CurrentMissionId(), "m_1_2");

    // With neither a quest nor a mission id, planet 0 and biome 2 are reported as the tutorial.
    Mission(std::nullopt, std::nullopt, 0, 2);
    EXPECT_EQ(GameContext::CurrentMissionId(), "Tutorial");
    Mission("camp002", std::nullopt, 0, 5);
    EXPECT_TRUE(GameContext::IsCampaignMap());
    EXPECT_EQ(GameContext::CurrentMissionId(), "camp002");
    Mission(std::nullopt, std::nullopt, 1, 0);
    EXPECT_FALSE(GameContext::IsCampaignMap());

    // A mission id counts in any state.
    GameContext::AddGameSessionRunner(T::HomeSpace, FakeRunner(1));
    Mission(std::nullopt, "m-9");
    EXPECT_TRUE(GameContext::IsMissionMap());
    EXPECT_FALSE(GameContext::IsTutorialMap());
}

TEST_F(GameContextTest, CoreViewsReadTheContext) {
    GameContext::InstallCoreViews();
    Mission("m00g004", "m-3");
    MessageHubEvents::GameCompleteEvent complete(true);
    // The key is built from the mission id, not the quest id, again with the dash turned into an
    // underscore.
    EXPECT_EQ(complete.EventKey, "mission_m_3_success");
    // The installed views are global, so they are emptied to keep them out of later tests.
    GameContextView::Current() = {};
}

}  // namespace
}  // namespace Quillmoor::Maps::Models
