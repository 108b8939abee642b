// The shipped executable played by an input script, as a player plays it: in
// SDL's off-screen window, against a started development backend, from an
// empty device folder. Each road is a script in app/roads/; the run's exit
// status is the script's, and a failed step's report (its line, the open
// screens, the last log lines, a screenshot) is printed here.

#include "app/tests/ScriptRoad.h"

namespace {

using namespace Quillmoor::App::roads;

TEST_F(ScriptRoad, AMalformedScriptStopsTheRunBeforeTheBootWithItsLineAndReason) {
    const fs::path script = folder / "bad.script";
    std::ofstream(script) << "wait-for screen Game within 5\npress sapce\n";
    EXPECT_EQ(Play(script.string()), 2);
    const std::string out = Output();
    EXPECT_NE(out.find("line 2: the keyboard has no key \"sapce\""), std::string::npos) << out;
    EXPECT_EQ(out.find("booting"), std::string::npos) << "nothing booted";
}

TEST_F(ScriptRoad, AWaitThatTimesOutFailsWithTheScreensTheLogAndAScreenshot) {
    const fs::path script = folder / "stuck.script";
    std::ofstream(script) << "# nothing opens this\nwait-for screen Leaderboard within 3\n";
    EXPECT_EQ(Play(script.string()), 1);
    const std::string out = Output();
    EXPECT_NE(out.find("stuck.script failed at line 2: waited 3 s for screen \"Leaderboard\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("open screens: "), std::string::npos) << out;
    EXPECT_NE(out.find("log lines:\n  "), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(folder / "stuck-failure.png")) << out;
    EXPECT_NE(ReadFile(folder / "stuck-failure-ui.txt").find("root 'Root'"), std::string::npos)
        << "the widget tree of the frame is written beside it";
}

TEST_F(ScriptRoad, FirstLaunch) {
    const int status = Play(QUILLMOOR_ROADS "/first-launch.script");
    EXPECT_EQ(status, 0) << Output(120);
}

// The same device and backend again after the first launch: the game opens
// on the home space of the account that launch made.
TEST_F(ScriptRoad, HomeLife) {
    ASSERT_EQ(Play(QUILLMOOR_ROADS "/first-launch.script"), 0) << Output(120);
    const int status = Play(QUILLMOOR_ROADS "/home-life.script");
    EXPECT_EQ(status, 0) << Output(120);
}

// The first mission lost after the first launch, on the same device: the
// round the device opened and the loss it reported are the backend's, whose
// profile keeps no mission completed.
TEST_F(ScriptRoad, TheFirstMissionLost) {
    ASSERT_EQ(Play(QUILLMOOR_ROADS "/first-launch.script"), 0) << Output(120);
    const int status = Play(QUILLMOOR_ROADS "/mission-lost.script", {}, 420);
    EXPECT_EQ(status, 0) << Output(120);
    const std::string log = ReadFile(folder / "backend" / "devbackend.log");
    for (const char* line : {"POST /game/start 200", "POST /game/end 200"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The backend's answers as the game logged them: the round it closed,
    // and the profile fetched back home.
    const std::string out = Output();
    const size_t closed = out.find("\"updatedGameRound\"");
    ASSERT_NE(closed, std::string::npos) << Output(120);
    const std::string round = out.substr(closed, out.find('\n', closed) - closed);
    EXPECT_NE(round.find("\"isWin\":false"), std::string::npos) << round;
    const std::string none = "\"missionId\":\"\"";
    const size_t profile = out.rfind("\"missionId\":");
    ASSERT_NE(profile, std::string::npos);
    EXPECT_GT(profile, closed) << "the profile is fetched again after the round";
    EXPECT_EQ(out.compare(profile, none.size(), none), 0) << out.substr(profile, 40);
}

// Two players on two devices against one local stack (backend, session
// directory, chat service). Each makes its account by the first launch; on
// the next launch both are in the shared social hub at once, where one says a
// line the other's chat shows and answers, then asks the other to be friends
// by the name the other chose, found by the friend search; the other accepts
// from its pending list, and each friend list shows the other. The one who
// accepted then plays the first mission from the shared hub (lost, as no one
// fights) and comes back to a hub of its own: the first has left by then.
TEST_F(ScriptRoad, TwoPlayersInTheSocialHubChatAndBecomeFriends) {
    ASSERT_NO_FATAL_FAILURE(StartSessionsAndChat());
    struct Player {
        const char* who;
        const char* script;
        fs::path dir;
        pid_t pid = -1;
        std::string name;
    };
    Player players[] = {{"asks", QUILLMOOR_ROADS "/social-hub-asks.script", {}, -1, {}},
                        {"answers", QUILLMOOR_ROADS "/social-hub-answers.script", {}, -1, {}}};
    for (Player& p : players) {
        p.dir = folder / p.who;
        fs::create_directories(p.dir / "device");
    }
    for (Player& p : players)
        p.pid = Launch(QUILLMOOR_ROADS "/first-launch.script", p.dir, p.dir / "device",
                       p.dir / "first-launch.log");
    for (Player& p : players) {
        const int status = Finish(p.pid, 300);
        EXPECT_EQ(status, 0) << p.who << ":\n" << Tail(p.dir / "first-launch.log", 120);
    }
    ASSERT_FALSE(HasFailure());
    // The name each chose, as the game sent it to the backend (its log holds
    // other players' names too, from the hub's lists).
    for (Player& p : players) {
        const std::string log = ReadFile(p.dir / "first-launch.log");
        const size_t sent = log.rfind("/profile, Method: POST, Body: ");
        ASSERT_NE(sent, std::string::npos) << p.who;
        const std::string line = log.substr(sent, log.find('\n', sent) - sent);
        const std::string key = "\"display_name\":\"";
        const size_t at = line.find(key);
        ASSERT_NE(at, std::string::npos) << line;
        p.name = line.substr(at + key.size(), line.find('"', at + key.size()) - at - key.size());
        ASSERT_FALSE(p.name.empty()) << line;
    }
    ASSERT_NE(players[0].name, players[1].name);
    // Each road's script names the other player where the friend search and
    // the lists show it. The first opens the hub's session and the second
    // joins it: the session lives on the device that opened it, so the one
    // that asks stays until the other is done.
    for (size_t i = 0; i < 2; ++i) {
        std::string text = ReadFile(players[i].script);
        const std::string mark = "{other}";
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), players[1 - i].name);
        const fs::path script = players[i].dir / fs::path(players[i].script).filename();
        std::ofstream(script) << text << "\n";
        const fs::path log = players[i].dir / "social-hub.log";
        players[i].pid = Launch(script.string(), players[i].dir, players[i].dir / "device", log);
        if (i == 0) {
            bool open = false;
            for (int poll = 0; poll < 1800 && !open; ++poll) {
                open = ReadFile(log).find("Connected to room: ") != std::string::npos;
                if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            EXPECT_TRUE(open) << "the first player's hub session did not open:\n" << Tail(log, 120);
        }
    }
    for (Player& p : players) {
        const int status = Finish(p.pid, 300);
        EXPECT_EQ(status, 0) << p.who << " (" << p.name << "):\n" << Tail(p.dir / "social-hub.log", 120);
    }
    // Both were in one shared hub session, which the second joined on the
    // first's device.
    const std::string room = "Connected to room: ";
    std::string rooms[2];
    for (size_t i = 0; i < 2; ++i) {
        const std::string out = ReadFile(players[i].dir / "social-hub.log");
        const size_t at = out.find(room);
        ASSERT_NE(at, std::string::npos) << players[i].who;
        rooms[i] = out.substr(at + room.size(), out.find('\n', at) - at - room.size());
    }
    EXPECT_EQ(rooms[0], rooms[1]);
    EXPECT_NE(rooms[0].find("_SocialHub_"), std::string::npos) << rooms[0];
    EXPECT_NE(ReadFile(players[0].dir / "social-hub.log").find("OnPlayerJoined: 1"), std::string::npos);
    // The friendship is the backend's.
    const std::string log = ReadFile(folder / "backend" / "devbackend.log");
    for (const char* line :
         {"POST /profile/search 200", "POST /friends/request 200", "POST /friends/accept 200"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// A mission with three friends in a team room a dedicated server holds, as
// the local stack's operator deploys one for a mission: mission 1-4.
class MissionWithFriends : public TeamRoomRoad {
protected:
    static constexpr const char* kMission = "1-4";
    void OpenRoom(const std::string& how) { TeamRoomRoad::OpenRoom(how, {"-MissionID", kMission}); }
};

// The four fight and clear the waves; the device shows the round's first-win
// reward and its experience, and back home the mission after it is open.
TEST_F(MissionWithFriends, AServersTeamRoomJoinedByCodeIsWonAndTheNextMissionOpens) {
    ASSERT_NO_FATAL_FAILURE(OpenRoom("fight"));
    const Json won = rules["modes"]["mission"]["win"];
    const int status = PlayInRoom(Filled(QUILLMOOR_ROADS "/mission-with-friends.script",
                                         {{"{code}", kCode},
                                          {"{next}", "1-5"},
                                          {"{exp}", std::to_string(won.value("exp", 0))},
                                          {"{gamma}", std::to_string(rules.value("first_win_gamma", 0))}}));
    EXPECT_EQ(status, 0) << Output(150);
    ExpectThePlayerStartedTheRoom();
    ExpectFriendsHeard("won");
    const Json stored = StoredRound();
    for (const auto& [who, end] : stored.items()) {
        EXPECT_TRUE(end["updatedGameRound"]["details"].value("isWin", false)) << who << ": " << end.dump();
    }
    ASSERT_TRUE(stored.contains(address)) << stored.dump();
    EXPECT_EQ(stored[address].value("characterExp", 0), won.value("exp", -1)) << stored[address].dump();
    EXPECT_EQ(stored[address].value("firstTimeGamma", 0), rules.value("first_win_gamma", -1));
    EXPECT_EQ(LastCompletedMission(), kMission) << "the profile fetched back home";
}

// Nobody fights: the friends walk into the waves and the player's cat
// stands. The server offers each fallen player's own device the second
// chance (the script turns it down on this device, each friend quits its
// own) and the round is lost once every cat has fallen and every player has
// given up. The device shows the lost round's results with the experience a lost mission gives; the
// profile's last completed mission stays where it was.
TEST_F(MissionWithFriends, AServersTeamRoomIsLostOnceEveryCatHasFallen) {
    ASSERT_NO_FATAL_FAILURE(OpenRoom("fall"));
    const int status = PlayInRoom(Filled(
        QUILLMOOR_ROADS "/mission-with-friends-lost.script",
        {{"{code}", kCode}, {"{exp}", std::to_string(rules["modes"]["mission"]["loss"].value("exp", 0))}}));
    EXPECT_EQ(status, 0) << Output(150);
    ExpectThePlayerStartedTheRoom();
    ExpectFriendsHeard("lost");
    // Each friend's device was offered its own second chance once, and the
    // server heard all four players turn theirs down.
    const auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    for (Friend& f : friends) {
        const std::string out = ReadFile(folder / (f.who + ".out"));
        EXPECT_EQ(count(out, "revive offered"), 1) << f.who << ":\n"
                                                   << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
    }
    EXPECT_EQ(count(ReadFile(folder / "server.log"), "turned down the revive"), 4)
        << Tail(folder / "server.log", 80);
    const Json stored = StoredRound();
    for (const auto& [who, end] : stored.items()) {
        EXPECT_FALSE(end["updatedGameRound"]["details"].value("isWin", true)) << who << ": " << end.dump();
    }
    ASSERT_TRUE(stored.contains(address)) << stored.dump();
    EXPECT_EQ(stored[address].value("characterExp", 0), rules["modes"]["mission"]["loss"].value("exp", -1));
    EXPECT_EQ(LastCompletedMission(), "1-3") << "the profile fetched back home";
}

}  // namespace
