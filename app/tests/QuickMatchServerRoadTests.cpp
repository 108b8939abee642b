// Two shipped executables, each a returning player's phone with a device
// folder of its own, find a dedicated server's quick-match room by the quick
// match button and play its mission there: the local stack's development
// backend over HTTPS, the session directory and the chat service beside it,
// the server deployed as an operator deploys one, and a third player (our
// scripted network client) who fights beside them. The server verifies each
// connection's sign-in with the backend, so each account is started, charged
// and ended as itself, and each device is shown its own account's end.
//
// A shipped client sends only what its own sign-in and screens give it; the
// forged claims (another's address, a record, fruit) are the scripted
// network client's roads, in DevBackendRoadTests.cpp.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/ScriptRoad.h"

namespace {

using namespace Quillmoor::App::roads;

class QuickMatchServerRoad : public ScriptRoad {
protected:
    struct Phone {
        std::string who, name, token, address, cat, script;
        int energy = 0;
        fs::path dir;
        pid_t pid = -1;
    };

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScriptRoad::SetUp());
        std::ifstream rulesFile(QUILLMOOR_SOURCE_DIR "/devbackend/rules/rounds.json");
        rules = Json::parse(rulesFile, nullptr, false);
        std::ifstream configFile(QUILLMOOR_SOURCE_DIR "/devbackend/rules/config.json");
        config = Json::parse(configFile, nullptr, false);
        ASSERT_TRUE(rules.is_object() && config.is_object());
    }
    void TearDown() override {
        for (Phone& p : phones) End(p.pid);
        End(third);
        End(server);
        ScriptRoad::TearDown();
    }

    // A returning player's phone: its account with the first three missions
    // won on a server (what opens quick match on the map selection; the
    // backend has no other way to seed progress) and one fuel cell turned
    // into a round's energy, and a device folder holding the sign-in a phone
    // keeps from its last launch.
    Phone ReturningPhone(const std::string& who, const std::string& name) {
        Phone p;
        p.who = who;
        p.name = name;
        p.token = SignedInReturning(who);
        Backend("POST", "/profile", p.token, {{"display_name", name}});
        p.address = Backend("GET", "/profile/game", p.token).value("address", "");
        for (const char* mission : {"1-1", "1-2", "1-3"}) {
            const std::string round = "earlier-" + who + "-" + mission;
            Backend("POST", "/game/s_start/" + round, ServerKey(),
                    {{p.address, {{"gameMode", "mission"}, {"mapId", mission}}}});
            Backend("POST", "/game/s_end/" + round, ServerKey(), {{p.address, {{"isWin", true}}}});
        }
        Backend("POST", "/game/restore-energy-with-item", p.token, {{"quantity", 1}});
        p.energy = Backend("GET", "/profile/game", p.token).value("energy", 0);
        p.cat = Backend("GET", "/game/inventory/player_state", p.token)["player_state"].value(
            "currentCharacterInstanceID", "");
        p.dir = folder / who;
        fs::create_directories(p.dir / "device");
        const fs::path store = p.dir / "device" / "secure-store.json";
        std::ofstream(store) << Json{{"AccessToken", p.token}}.dump();
        fs::permissions(store, fs::perms::owner_read | fs::perms::owner_write);
        return p;
    }

    Json rules, config;
    pid_t server = -1, third = -1;
    std::vector<Phone> phones;
};

// Both phones press quick match (in the same moment: the first asks in the
// hub's chat, the second answers, and each then goes) and land in the
// server's room, the third player beside them; the three clear 1-1. The
// server opened one round for the room and ended it for each account: each
// stored end names its own account and cat, each phone's results show its
// own name and the experience its own end gives, and each account paid one
// round's energy.
TEST_F(QuickMatchServerRoad, TwoPhonesFindTheServersRoomByQuickMatchAndEachIsCreditedItsOwnRound) {
    ASSERT_NO_FATAL_FAILURE(StartSessionsAndChat());
    phones.push_back(ReturningPhone("ivy", "Ivy"));
    phones.push_back(ReturningPhone("jade", "Jade"));
    phones[0].script = QUILLMOOR_ROADS "/quick-match-asks.script";
    phones[1].script = QUILLMOOR_ROADS "/quick-match-answers.script";
    const std::string thirdToken = ReturningPlayer("kit");
    const std::string thirdAddress = Backend("GET", "/profile/game", thirdToken).value("address", "");
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(phones[0].address, phones[1].address);

    const std::string id = "quick-" + std::to_string(getpid());
    server = DeployServer(id, {"-RoomName", "Open", "-QuickMatch", "-MissionID", "1-1"}, {});
    ASSERT_GT(server, 0);
    ASSERT_TRUE(WaitFor(folder / "server.log", "Starting Session '", 120)) << ReadFile(folder / "server.log");
    const std::string exp = std::to_string(rules["modes"]["mission"]["win"].value("exp", -1));
    for (Phone& p : phones) {
        p.pid = Launch(Filled(p.script, {{"{name}", p.name}, {"{exp}", exp}}).string(), p.dir,
                       p.dir / "device", p.dir / "quillmoor.log");
        ASSERT_GT(p.pid, 0);
    }
    // The third player quick-matches as soon as the first phone has found the room.
    ASSERT_TRUE(WaitFor(phones[0].dir / "quillmoor.log", "SessionMatchmakingService.TryFindOpenRoom: Found!",
                        240, phones[0].pid))
        << Tail(phones[0].dir / "quillmoor.log", 120);
    third = NetClient("kit", thirdToken,
                      {"--quick-match", "1", "--seconds", "240", "--account", thirdAddress, "--play", "1",
                       "--game-view", "1", "--script", "fight"});
    ASSERT_GT(third, 0);
    for (Phone& p : phones) {
        const int status = Finish(p.pid, 300);
        p.pid = -1;
        EXPECT_EQ(status, 0) << p.who << ":\n" << Tail(p.dir / "quillmoor.log", 150);
    }
    EXPECT_NE(ReadFile(folder / "kit.out").find("game won"), std::string::npos)
        << Tail(folder / "kit.out", 60);
    ASSERT_FALSE(HasFailure()) << Tail(folder / "server.log", 80);

    // Every phone joined the server's session, none hosted one of its own.
    const std::string session = "_" + id;
    for (const Phone& p : phones) {
        const std::string log = ReadFile(p.dir / "quillmoor.log");
        EXPECT_NE(log.find("TryFindOpenRoom: Found! "), std::string::npos) << p.who;
        EXPECT_NE(log.find(session), std::string::npos) << p.who;
    }

    // The one round the server opened, as the backend keeps it for each
    // account (a repeated end answers what it stored).
    const std::string said = ReadFile(folder / "backend" / "devbackend.log");
    const std::string started = "POST /game/s_start/";
    std::vector<std::string> rounds;
    for (size_t at = said.find(started); at != std::string::npos; at = said.find(started, at + 1)) {
        const size_t from = at + started.size();
        const std::string gid = said.substr(from, said.find(' ', from) - from);
        if (gid.rfind("earlier-", 0) != 0) rounds.push_back(gid);
    }
    ASSERT_EQ(rounds.size(), 1u) << "one round for the room\n" << said;
    Json ask = Json::object();
    for (const Phone& p : phones) ask[p.address] = {{"isWin", false}};
    ask[thirdAddress] = {{"isWin", false}};
    const Json stored = Backend("POST", "/game/s_end/" + rounds[0], ServerKey(), ask);
    EXPECT_EQ(stored.size(), 3u) << stored.dump();
    for (const Phone& p : phones) {
        ASSERT_TRUE(stored.contains(p.address)) << stored.dump();
        const Json& end = stored[p.address];
        const Json& round = end["updatedGameRound"];
        EXPECT_EQ(round.value("player_address", ""), p.address) << p.who << ": " << end.dump();
        EXPECT_EQ(round["details"].value("characterId", ""), p.cat) << p.who << ": " << end.dump();
        EXPECT_TRUE(round["details"].value("isWin", false)) << p.who << ": " << end.dump();
        EXPECT_EQ(std::to_string(end.value("characterExp", -1)), exp)
            << p.who << "'s results showed +" << exp << ": " << end.dump();
        const Json after = Backend("GET", "/profile/game", p.token);
        EXPECT_EQ(after.value("energy", 0), p.energy - config["energy"].value("per_game", -1))
            << p.who << " paid one round's energy";
    }
}

}  // namespace
