// The shipped missions played to their end on the dedicated server over UDP:
// the executable serves the mission of its launch setting, one or four
// scripted clients of ours join, ready and start it, and then either clear
// it (each walks up to the wave enemies it holds and shoots them with the
// aim lock on until the judge declares the win) or walk unarmed into the
// enemies until every player and the room's AI cat have fallen and the judge
// declares the loss.
//
// With the other tests run every mission won by one client, the first also
// by four and lost by one, and a later one won by four. The rest of the whole
// table (each with one and four clients, won and lost) carries the ctest
// label "play-matrix" and runs apart (ctest --test-dir build/test -L
// play-matrix). The map's seed follows the clock; a failure names it.
//
// The chapters are played the same way as the planet map of their quest
// (-PlanetID/-BiomeID, no mission). The boss chapter: won, the players walk
// into the queen's room, which starts her battle, fell her and leave by the
// portal home she leaves; lost, her claws strike the unarmed cats until all
// have fallen. The swarm chapter: won, the players fight the swarm until the
// chapter's countdown runs out on the server (its enemies strike no cat, so
// no script of ours loses it). The drill chapter: won, the players fight its
// drills and searchlights until its first drill self-destructs, which ends
// the run with its score, the chapter completed (its losses are left out,
// below). The orb chapter: won, the players fight the bugs that march on
// its two orbs until its defence's time runs out on the server with both
// standing; lost, they walk unarmed among the bugs, which bite only the
// orbs, until the first orb is destroyed. The tutorial-waves chapter: won,
// the players clear its two lessons (each ends at its first kill) and score
// the trial's 150 points before its ninety seconds run out; lost, they
// fight through the lessons and stop once the trial's first squirrel shows
// up, so the trial is missed (its bugs strike no cat). The training
// chapter: won, the players fell its dummies, gather and eat its fruit, step
// on the portal to the king's arena, fell the king there and step on the
// exit portal he leaves (its losses are left out, below). With the other tests
// run each of the other chapters is won by one client; the rest, and the
// orb and tutorial-waves chapters whole (a win takes two minutes), under
// "play-matrix".
//
// The forest, the first planet's own map, is played the same way
// (-PlanetID 1 -BiomeID 3): its first quest holds the line against its
// waves, so it is won and lost as a mission is. Its whole table (one and
// four clients, won and lost) runs under "play-matrix" until its runs are
// timed and counted.
//
// The curse room (-PlanetID 0 -BiomeID 3) is played the same way: won, the
// players fell the creatures its endless waves send until its quest's count
// opens the way out, and wait in it; lost, they walk unarmed among the
// creatures until every cat has fallen. A buff offer of its level-ups is
// answered with the first card.
//
// The tower defence (-PlanetID 0 -BiomeID 12) too: won, the players fell its
// waves with its towers standing; lost, they walk unarmed among the
// creatures while its rootlings fell a tower. The server has no screen for
// the fallen tower's revive: it offers it on the players' devices, whose
// first Yes rebuilds the tower, and the next fall, with that advert spent,
// loses the round. Its players take the first revive and turn down the rest.
//
// The roguelike round (-PlanetID 0 -BiomeID 13) is played the same way as a
// mission: each client takes the first card of its first wave's weapon offer
// and of each level-up offer; won, the players clear its two waves; lost,
// they walk unarmed among the creatures until every cat has fallen.
//
// The same table is played in a room a phone hosts: one of our clients hosts
// the mission as a device does (--host-mission), holds the room's state and
// plays, and none or three others join it by its code. With the other tests
// run 1-1 won by the host alone and by four, and 1-5 won by four seasoned
// players; the rest under "play-matrix".
// Each of our clients fetches its account's inventory at its start, as a
// device does at sign-in, so a phone's room plays the cats its devices bring:
// the players of the later missions fight with the seasoned cat there too,
// and every client's round shows each player's cat at its strength.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/tests/DedicatedServerRoom.h"

#if defined(QUILLMOOR_EXE) && defined(QUILLMOOR_NETCLIENT) && defined(QUILLMOOR_NETPEER)

namespace {

using namespace loom::net::testing;
using Quillmoor::Networking::testing::DedicatedServerRoom;
using Quillmoor::Networking::testing::kSeasonedHoldings;
using Quillmoor::Networking::testing::LastNumbered;

struct Play {
    const char* mission;
    int clients;
    bool won;
};

// A campaign chapter is no mission: the server plays it as the planet map of
// its quest, the Special planet's biome the map list gives it. A planet's own
// map is none either: the server plays the map the list gives its planet and
// biome, with the map's first quest.
struct PlanetMap {
    const char* id;     // how the tables below name it
    const char* label;  // how the test's name says it
    int planet;
    int biome;
    const char* waves;  // its waves' document under content/Data/Maps; empty: none
    const char* boss;   // the boss that waits in its room; empty: none
    const char* room;   // the room the server's round draws
    // A chapter whose lost run first gets through its lessons: it fights
    // until this hostile, which comes only after them (the trial's, or the
    // boss's), shows up, then walks unarmed among the enemies. Empty: its
    // lost run falls from the start.
    const char* lostFightsUntil = "";
};
const PlanetMap kPlanetMaps[] = {
    {"camp001", "Chapter001", 0, 4, "", "", "FirstMapTutorial_Room"},
    {"camp002", "Chapter002", 0, 5, "", "", "FirstMapTutorial_Room"},
    {"camp003", "Chapter003", 0, 6, "", "", "FirstMapTutorial_Room"},
    {"camp004", "Chapter004", 0, 7, "", "", "FirstMapTutorial_Room", "Squirrel"},
    {"camp005", "Chapter005", 0, 8, "", "", "FirstMapTutorial_Room", "SquirmKing"},
    {"camp006", "Chapter006", 0, 9, "", "Boss.SquirmQueen", "Planet1_Dungeon_Room"},
    {"forest", "Forest", 1, 3, "Planet1/Forest/Waves.json", "", "Planet1_Forest_Room"},
    {"curse", "CurseRoom", 0, 3, "", "", "FirstMapTutorial_Room"},
    {"tower", "TowerDefence", 0, 12, "TowerDefence/Waves.json", "", "TowerDefence_Room"},
    {"rogue", "Roguelike", 0, 13, "Roguelike/Waves.json", "", "FirstMapTutorial_Room"}};
const PlanetMap* PlanetMapOf(const std::string& mission) {
    for (const PlanetMap& map : kPlanetMaps)
        if (mission == map.id) return &map;
    return nullptr;
}

// Who plays: the first mission a new account (no cat, the starter weapon);
// the later ones, whose waves a cat without stats does not stand (bugs on its
// head, a shooters' swarm, a grabber holding it), a player who got that far,
// with a seasoned cat. Its mission loadout is empty, so in the round it
// fights with the weapon every cat starts a mission with, as the new one does.
// The forest's waves are the first mission's: a new account holds them off.
bool SeasonedFor(const std::string& mission) {
    return mission != "1-1" && mission != "forest";
}

// The tower defence's players take the first revive they are offered (the
// server offers a fallen tower's on every player's device, and the first
// Yes rebuilds it) and turn the later ones down.
bool TakesRevive(const std::string& mission) {
    return mission == "tower";
}

// A loss is every cat down, but in the orb chapter, whose bugs bite only its
// orbs: there the players who leave them to the bugs lose standing, when the
// first orb is destroyed; and in the tutorial-waves chapter, whose trial's
// bugs strike no cat: there the trial is missed.
bool LostWithEveryCatDown(const std::string& mission) {
    return mission != "camp003" && mission != "camp004" && !TakesRevive(mission);
}

std::string Name(const ::testing::TestParamInfo<Play>& info) {
    const PlanetMap* planet = PlanetMapOf(info.param.mission);
    std::string name = (planet ? std::string(planet->label) : std::string("Mission") + info.param.mission) +
                       "_" + std::to_string(info.param.clients) +
                       (info.param.clients == 1 ? "Client" : "Clients") + (info.param.won ? "_Won" : "_Lost");
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The enemies the mission's (or planet map's) waves send in all: what
// clearing it takes; -1 when it has no waves.
int WaveEnemyTotal(const std::string& mission) {
    const PlanetMap* planet = PlanetMapOf(mission);
    if (planet && !*planet->waves) return -1;
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/Maps/" +
                     (planet ? std::string(planet->waves) : "Missions/" + mission + "/Waves.json"));
    const nlohmann::json waves = nlohmann::json::parse(in, nullptr, false);
    if (waves.is_discarded()) return -1;
    return waves.value("TotalNormalWaveEnemyCount", 0) + waves.value("TotalStandaloneWaveEnemyCount", 0);
}

// The seed the server built its map from (it follows the clock), as its log
// says it: a red run's map can be built again from it.
std::string MapSeedOf(const std::string& serverLog) {
    const std::string before = "Map seed used: >>>";
    const size_t at = serverLog.find(before);
    if (at == std::string::npos) return "(not in the server's log)";
    const size_t from = at + before.size();
    return serverLog.substr(from, serverLog.find("<<<", from) - from);
}

// The size of the map a peer built, as its log says it: every peer of a
// room builds the same map, scaled for the room's player count.
std::string MapSizeBuiltIn(const std::string& log) {
    const std::string before = "Creating map of size (";
    const size_t at = log.find(before);
    if (at == std::string::npos) return "(not in the log)";
    const size_t from = at + before.size();
    return log.substr(from, log.find(')', from) - from);
}

// The strengths of each "player cats P:S ..." line of a client's output, in
// its order: the cats it simulated, as they changed.
std::vector<std::vector<int>> PlayerCatStrengths(const std::string& out) {
    std::vector<std::vector<int>> lines;
    const std::string prefix = "player cats";
    for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1)) {
        if (at != 0 && out[at - 1] != '\n') continue;
        std::vector<int> strengths;
        const std::string line = out.substr(at, out.find('\n', at) - at);
        for (size_t colon = line.find(':'); colon != std::string::npos; colon = line.find(':', colon + 1))
            strengths.push_back(std::atoi(line.c_str() + colon + 1));
        lines.push_back(strengths);
    }
    return lines;
}

// The rest of a line of `text` after `prefix`, up to the first blank.
std::string WordAfter(const std::string& text, const std::string& prefix) {
    const size_t at = text.find(prefix);
    if (at == std::string::npos) return {};
    const size_t from = at + prefix.size();
    return text.substr(from, text.find_first_of(" \n", from) - from);
}

// The sunken halls' secret base as a client holds it, from the entrance the
// server's build logged: the same cell cut by the client's own build, the
// server's zones, chest and keeper received once each and its own lamp.
std::string SecretBaseSeenBeside(const std::string& serverLog) {
    const std::string before = "secret base entrance is at cell x: ";
    const size_t at = serverLog.find(before);
    if (at == std::string::npos) return "(no entrance in the server's log)";
    const size_t x = at + before.size(), comma = serverLog.find(", y: ", x);
    const std::string y =
        serverLog.substr(comma + 5, serverLog.find_first_not_of("0123456789", comma + 5) - (comma + 5));
    return "secret base 8x6 entrance " + serverLog.substr(x, comma - x) + " " + y +
           " zones 2 chest 1 keeper 1 lamp 1\n";
}

class MissionPlay : public ::testing::TestWithParam<Play> {
protected:
    // On the dedicated server, or with `hosted` in the room the first client
    // hosts on its own device.
    void PlayToTheEnd(bool hosted = false) {
        const Play play = GetParam();
        const PlanetMap* planet = PlanetMapOf(play.mission);
        DedicatedServerRoom room(hosted ? "hostedplay" : "missionplay");
        room.id = std::string("play-") + play.mission + "-" + std::to_string(getpid());
        // Building the map on every peer and the waves take a while under the sanitizers.
        room.seconds = 270;
        {
            Processes procs(room.dir);
            if (hosted) {
                ASSERT_TRUE(room.OpenDirectory(procs));
                DedicatedServerRoom::UseClientContent();
            } else {
                ASSERT_TRUE(room.Open(
                    procs, planet
                               ? std::vector<std::string>{"-RoomName", "Play", "-PlanetID",
                                                          std::to_string(planet->planet), "-BiomeID",
                                                          std::to_string(planet->biome)}
                               : std::vector<std::string>{"-RoomName", "Play", "-MissionID", play.mission}));
            }
            std::vector<std::string> who;
            std::string code;
            for (int i = 0; i < play.clients; ++i) {
                who.push_back("player" + std::to_string(i));
                if (play.won && SeasonedFor(play.mission))
                    room.holdings.Set("0xPLAYER" + std::to_string(i), kSeasonedHoldings);
                const bool fightsFirst = !play.won && planet && *planet->lostFightsUntil;
                std::vector<std::string> args = {"--play",      "1",
                                                 "--game-view", "1",
                                                 "--players",   std::to_string(play.clients),
                                                 "--account",   "0xPLAYER" + std::to_string(i),
                                                 "--script",    play.won || fightsFirst ? "fight" : "fall"};
                if (fightsFirst) args.insert(args.end(), {"--fight-until", planet->lostFightsUntil});
                if (TakesRevive(play.mission)) args.insert(args.end(), {"--take-revive", "1"});
                if (hosted && i == 0) args.insert(args.end(), {"--host-mission", play.mission});
                if (hosted && i > 0) args.insert(args.end(), {"--room-code", code});
                room.Client(procs, who.back(), args);
                if (hosted && i == 0) {
                    // Its joiners name the session it opened and type its code.
                    ASSERT_TRUE(WaitLines(room.out(who.back()), "mission hosted ", 1, 1500))
                        << room.Logs(who.back());
                    const std::string out = Read(room.out(who.back()));
                    room.id = WordAfter(out, "mission hosted ");
                    code = WordAfter(out, " code ");
                    ASSERT_FALSE(room.id.empty() || code.empty()) << out;
                }
                ASSERT_TRUE(WaitLines(room.out(who.back()), "objects", 1, 1500)) << room.Logs(who.back());
            }
            const bool seasoned = play.won && SeasonedFor(play.mission);
            for (const std::string& name : who) {
                ASSERT_TRUE(WaitLines(room.out(name), "agent spawned", 1, 60 * 50)) << room.Logs(name);
                const std::string out = Read(room.out(name));
                // Its account's inventory reached the device before it joined.
                if (seasoned) {
                    EXPECT_NE(out.find("account cat " + std::to_string(kSeasonedHoldings.cat) + " strength " +
                                       std::to_string(kSeasonedHoldings.strength) + " "),
                              std::string::npos)
                        << out;
                }
                if (planet) {
                    EXPECT_NE(out.find("\"PlanetId\":" + std::to_string(planet->planet) + ","),
                              std::string::npos)
                        << out;
                    EXPECT_NE(out.find("\"BiomeId\":" + std::to_string(planet->biome) + ","),
                              std::string::npos)
                        << out;
                } else {
                    EXPECT_NE(out.find(std::string("\"MissionId\":\"") + play.mission + "\""),
                              std::string::npos)
                        << out;
                }
            }
            // The server built the map the list gives the planet and biome.
            if (planet) {
                EXPECT_NE(
                    Read(room.serverLog()).find(std::string("Room data used: >>>") + planet->room + "<<<"),
                    std::string::npos)
                    << room.Logs(who.front());
            }
            // Each client built the state authority's map: on a smaller one
            // its cat would walk over tiles the server never laid.
            const std::string authoritySize =
                MapSizeBuiltIn(Read(hosted ? room.dir / (who.front() + ".err") : room.serverLog()));
            for (const std::string& name : who)
                EXPECT_EQ(MapSizeBuiltIn(Read(room.dir / (name + ".err"))), authoritySize) << name;
            // The state authority built the map: the server, or the hosting phone.
            SCOPED_TRACE("the map seed: " +
                         MapSeedOf(Read(hosted ? room.dir / (who.front() + ".err") : room.serverLog())));
            // Every client hears the judge's verdict.
            for (const std::string& name : who)
                ASSERT_TRUE(WaitLines(room.out(name), "game ", 1, 50 * 200)) << room.Logs(name);
            // A loss: the verdict's call may reach a client before the snapshot
            // in which its own cat fell. A missed trial fells no cat.
            const bool lostByFalling = !play.won && LostWithEveryCatDown(play.mission);
            if (lostByFalling)
                for (const std::string& name : who) WaitLines(room.out(name), "agent down", 1, 50 * 5);

            int down = 0;
            for (const std::string& name : who) {
                const std::string out = Read(room.out(name));
                if (std::string(play.mission) == "1-4" && !hosted) {
                    EXPECT_NE(out.find(SecretBaseSeenBeside(Read(room.serverLog()))), std::string::npos)
                        << out;
                }
                EXPECT_EQ(Count(out, play.won ? "game won" : "game lost"), 1) << out;
                EXPECT_EQ(Count(out, play.won ? "game lost" : "game won"), 0) << out;
                // The wave enemies reached this client as targets.
                EXPECT_GE(LastNumbered(out, "enemy seen "), 1) << out;
                down = std::max(down, LastNumbered(out, "enemy down "));
                if (lostByFalling) {
                    EXPECT_GE(Count(out, "agent down"), 1) << out;
                }
                // A mission's wave script offers every fallen player the revive
                // on its own device, a phone host's joiners too; the state
                // authority judged the loss once each had turned it down.
                if (lostByFalling && !planet) {
                    EXPECT_GE(Count(out, "revive offered"), 1) << out;
                }
                // The tower defence's rootlings fell a tower before the
                // bugs fell the cat: the server, with no screen of its own,
                // offered its revive on the player's device, whose Yes
                // rebuilt it; the next fall, that advert spent, lost the round.
                if (TakesRevive(play.mission) && !play.won) {
                    EXPECT_EQ(Count(out, "revive taken"), 1) << out;
                    EXPECT_NE(out.find("revive offered\ncat standing at the offer\nrevive taken\n"),
                              std::string::npos)
                        << out;
                }
                // It fought through the lessons up to the trial or the boss, and no further.
                if (!play.won && planet && *planet->lostFightsUntil) {
                    EXPECT_EQ(
                        Count(out, std::string("fighting no more, ") + planet->lostFightsUntil + " seen"), 1)
                        << out;
                }
                // In a phone's room every cat fought with its account's
                // strength, on the host (the state authority) as on each
                // joiner; once all had spawned, each device held them all.
                if (hosted && seasoned) {
                    const std::vector<std::vector<int>> cats = PlayerCatStrengths(out);
                    EXPECT_TRUE(std::any_of(cats.begin(), cats.end(), [&](const std::vector<int>& line) {
                        return static_cast<int>(line.size()) == play.clients;
                    })) << out;
                    for (const std::vector<int>& line : cats)
                        for (int strength : line) EXPECT_EQ(strength, kSeasonedHoldings.strength) << out;
                }
                // A chapter's boss waits in its room; the win is her portal
                // home, open once she has fallen, and every player walked in.
                if (planet && *planet->boss) {
                    EXPECT_NE(out.find(std::string("enemy seen 1 ") + planet->boss + "\n"), std::string::npos)
                        << out;
                    EXPECT_EQ(Count(out, "way home open"), play.won ? 1 : 0) << out;
                    // The queen's fall passes her second stage (her tail's
                    // claws) and her third, which brings her head once.
                    if (play.won && std::string(planet->boss) == "Boss.SquirmQueen") {
                        const auto seen = [&out](const std::string& name) {
                            int n = 0;
                            std::istringstream lines(out);
                            for (std::string l; std::getline(lines, l);)
                                n +=
                                    l.rfind("enemy seen ", 0) == 0 && l.size() > name.size() &&
                                    l.compare(l.size() - name.size() - 1, std::string::npos, " " + name) == 0;
                            return n;
                        };
                        EXPECT_GE(seen("Boss.SquirmQueenClaw"), 1) << out;
                        EXPECT_EQ(seen("Boss.SquirmQueenHead"), 1) << out;
                    }
                }
            }
            // The queen's chapter gives every cat its own hero and gun: the
            // server equips each as it comes, well before its round has
            // loaded, so no early blow of a device whose round started first
            // strikes her with the account's hammer.
            if (!hosted && play.won && planet && std::string(planet->boss) == "Boss.SquirmQueen") {
                const std::string log = Read(room.serverLog());
                const std::string loaded = log.substr(0, log.find("NetGameManager: ReadyToStart."));
                // Each player's gun as the last line about it before then says.
                std::map<std::string, std::string> held;
                const std::string said = "Network_SetActiveWeapon: playerID: ";
                for (size_t at = loaded.find(said); at != std::string::npos; at = loaded.find(said, at + 1)) {
                    const size_t comma = loaded.find(", BaseWeaponID: ", at);
                    const size_t end = loaded.find('\n', at);
                    if (comma == std::string::npos || comma > end) continue;
                    held[loaded.substr(at + said.size(), comma - at - said.size())] =
                        loaded.substr(comma + 16, end - comma - 16);
                }
                EXPECT_EQ(held.size(), static_cast<size_t>(play.clients)) << loaded;
                for (const auto& [player, weapon] : held)
                    EXPECT_EQ(weapon, "1001") << player << " before the round has loaded";
            }
            // A roguelike round arms its players from its first wave's
            // weapon offer, and a won one levels them up on the way.
            if (std::string(play.mission) == "rogue")
                for (const std::string& name : who) {
                    const std::string out = Read(room.out(name));
                    EXPECT_EQ(Count(out, "weapon offered "), 1) << out;
                    if (play.won) {
                        EXPECT_GE(Count(out, "buff offered "), 1) << out;
                    }
                }
            // A win takes every enemy the waves sent down.
            if (play.won) {
                EXPECT_GE(down, WaveEnemyTotal(play.mission)) << room.Logs(who.front());
            }
        }
        if (!HasFailure()) fs::remove_all(room.dir);
    }
};

// In every run: the boss chapter won by one client (its loss, a minute and a
// half of the queen's claws felling a new player's cat, runs apart), the
// swarm chapter (a quarter of a minute of swarm) and the drill chapter (its
// first drill's twenty seconds) won by one client; each mission cleared by
// one client (the first also by four, and lost by one; 1-3, with seasoned
// cats, also by four), the cave of 2-2 too, whose one-cell walls a grabber's
// victim or a nest's mini bomb once came out behind; the curse room and the
// tower defence won and lost by one client; and the roguelike round won by
// one client (half a minute).
const std::vector<Play> kEveryRun = {
    {"1-1", 1, true},   {"1-1", 1, false},   {"1-1", 4, true},     {"1-2", 1, true},     {"1-3", 1, true},
    {"1-3", 4, true},   {"1-4", 1, true},    {"1-5", 1, true},     {"1-6", 1, true},     {"2-1", 1, true},
    {"2-2", 1, true},   {"2-3", 1, true},    {"camp001", 1, true}, {"camp002", 1, true}, {"camp006", 1, true},
    {"curse", 1, true}, {"curse", 1, false}, {"tower", 1, true},   {"tower", 1, false},  {"rogue", 1, true}};
bool Listed(const std::vector<Play>& list, const Play& play) {
    return std::any_of(list.begin(), list.end(), [&](const Play& p) {
        return std::string(p.mission) == play.mission && p.clients == play.clients && p.won == play.won;
    });
}

// Not under the "play-matrix" label: its suite's name does not start with MissionPlay.
class ShippedMissionPlay : public MissionPlay {};
TEST_P(ShippedMissionPlay, TheDedicatedServerPlaysTheMissionToItsEnd) {
    PlayToTheEnd();
}
INSTANTIATE_TEST_SUITE_P(OnTheServer, ShippedMissionPlay, ::testing::ValuesIn(kEveryRun), Name);

// The rest of the table, under the "play-matrix" label.
class MissionPlayMatrix : public MissionPlay {};
TEST_P(MissionPlayMatrix, TheDedicatedServerPlaysTheMissionToItsEnd) {
    PlayToTheEnd();
}
// Every mission with one and four players, won and lost, but those `everyRun` lists.
std::vector<Play> RestOfTheMatrix(const std::vector<Play>& everyRun) {
    std::vector<Play> rest;
    for (const char* mission :
         {"1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "2-1", "2-2", "2-3", "camp001", "camp002", "camp003",
          "camp004", "camp005", "camp006", "forest", "curse", "tower", "rogue"})
        for (int clients : {1, 4})
            for (bool won : {true, false}) {
                const Play play{mission, clients, won};
                // The swarm's enemies cross to their routes' ends and strike
                // no cat, so the swarm chapter is lost only by players who
                // leave it: no script of ours loses it.
                if (!won && std::string(mission) == "camp001") continue;
                // The drill chapter ends when its first drill self-destructs,
                // twenty seconds in unless a drill falls first; the ring of
                // turrets a drill raises four seconds in wears down a cat
                // that walks up to it, but does not always fell it in the
                // time left (its searchlight's rootlings strike no cat), so
                // our script sees every cat down first only now and then.
                if (!won && std::string(mission) == "camp002") continue;
                // The training chapter won by one client runs in every run, below.
                if (std::string(mission) == "camp005" && won && clients == 1) continue;
                if (!Listed(everyRun, play)) rest.push_back(play);
            }
    return rest;
}
INSTANTIATE_TEST_SUITE_P(Full, MissionPlayMatrix, ::testing::ValuesIn(RestOfTheMatrix(kEveryRun)), Name);

// The training chapter on the server to its end, in every run: a player
// fells the dummies, walks up to the fruit bush, which the server's round
// holds alone, gathers it there and eats a fruit, the eating reaches the
// server's chapter through the use the server applied, so the portal to the
// king opens; the player who steps on it is taken to the king's arena,
// further along the strip, where the king spawns for every player; the
// player fells him, walks onto the exit portal he leaves, and the chapter is
// won for every player. (Its other plays, the loss and four players, run
// under "play-matrix".)
TEST(TrainingChapterOnTheServer, APlayerGetsThroughTheDummiesAndTheFruitAndFellsTheKing) {
    DedicatedServerRoom room("trainingplay");
    room.id = "play-camp005-" + std::to_string(getpid());
    room.seconds = 270;
    {
        Processes procs(room.dir);
        // The server logs its chapter's steps, the lob's aim among them.
        setenv("QUILLMOOR_LOG_LEVEL", "verbose", 1);
        const bool opened = room.Open(procs, {"-RoomName", "Play", "-PlanetID", "0", "-BiomeID", "8"});
        unsetenv("QUILLMOOR_LOG_LEVEL");
        ASSERT_TRUE(opened);
        room.holdings.Set("0xPLAYER0", kSeasonedHoldings);
        room.Client(procs, "player0",
                    {"--play", "1", "--game-view", "1", "--players", "1", "--account", "0xPLAYER0",
                     "--script", "fight"});
        const bool ended = WaitLines(room.out("player0"), "game ", 1, 150 * 50);
        SCOPED_TRACE("the map seed: " + MapSeedOf(Read(room.serverLog())));
        ASSERT_TRUE(ended) << room.Logs("player0");
        const std::string out = Read(room.out("player0"));
        // The three dummies fell before the fruit, and a fruit eaten before the portal opened.
        const size_t fruit = out.find("at the training fruit"), portal = out.find("training portal armed");
        ASSERT_NE(fruit, std::string::npos) << out;
        ASSERT_NE(portal, std::string::npos) << out;
        EXPECT_LT(out.find("enemy down 3"), fruit) << out;
        const size_t eaten = out.find("fruit applied 1", fruit);
        EXPECT_LT(eaten, portal) << out;
        // The king came only after the portal, and the win only after his fall.
        const size_t king = out.find("enemy seen 4 SquirmKing");
        EXPECT_LT(portal, king) << out;
        EXPECT_LT(king, out.find("enemy down 4")) << out;
        EXPECT_LT(out.find("enemy down 4"), out.find("game won")) << out;
        EXPECT_EQ(Count(out, "game won"), 1) << out;
        EXPECT_EQ(Count(out, "game lost"), 0) << out;
        EXPECT_EQ(Count(out, "agent down"), 0) << out;
        // The lesson's lob, which the server throws, aimed at the player's
        // cat: the server has no cat of its own, and the world's origin lies
        // off the strip's open ground.
        const std::string log = Read(room.serverLog());
        const std::string lob = "Campaign005.SquirmKingAttack: Spawning ";
        const size_t lobbed = log.find(lob);
        ASSERT_NE(lobbed, std::string::npos) << "the lesson's lob";
        const size_t at = log.find("destination: (", lobbed);
        ASSERT_NE(at, std::string::npos) << log.substr(lobbed, 200);
        float x = 0.0f, y = 0.0f;
        ASSERT_EQ(std::sscanf(log.c_str() + at, "destination: (%f, %f", &x, &y), 2)
            << log.substr(lobbed, 200);
        EXPECT_GT(std::hypot(x, y), 1.0f) << log.substr(lobbed, 200);
    }
    if (!HasFailure()) fs::remove_all(room.dir);
}

// In a phone's room, in every run: 1-1 won by the host alone and with three
// joiners, and lost by the four, each joiner turning down the revive its own
// device is offered; and 1-5 won by the host and three joiners with their
// accounts' seasoned cats, each of which the host plays as its device brought it.
const std::vector<Play> kHostedEveryRun = {
    {"1-1", 1, true}, {"1-1", 4, true}, {"1-1", 4, false}, {"1-5", 4, true}};

// Not under the "play-matrix" label either.
class PhoneHostedMissionPlay : public MissionPlay {};
TEST_P(PhoneHostedMissionPlay, TheHostingPhonePlaysTheMissionToItsEnd) {
    PlayToTheEnd(true);
}
INSTANTIATE_TEST_SUITE_P(OnAPhone, PhoneHostedMissionPlay, ::testing::ValuesIn(kHostedEveryRun), Name);

// The rest of the phone's table, under the "play-matrix" label: every
// mission won and lost, by the host alone and with three joiners. A phone's
// room plays with the cats its devices bring, each its account's, so the
// players of a win hold what they hold on the server.
class MissionPlayHostedMatrix : public MissionPlay {};
TEST_P(MissionPlayHostedMatrix, TheHostingPhonePlaysTheMissionToItsEnd) {
    PlayToTheEnd(true);
}
std::vector<Play> RestOfThePhonesMatrix() {
    std::vector<Play> rest;
    for (const Play& play : RestOfTheMatrix(kHostedEveryRun))
        // A phone hosts missions only: its map selection starts a chapter on its own.
        if (!PlanetMapOf(play.mission)) rest.push_back(play);
    return rest;
}
INSTANTIATE_TEST_SUITE_P(Full, MissionPlayHostedMatrix, ::testing::ValuesIn(RestOfThePhonesMatrix()), Name);

}  // namespace

#endif
