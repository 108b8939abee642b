// The shipped executable played by an input script, as a player plays it: in
// SDL's off-screen window, against a started development backend, from an
// empty device folder. Each road is a script in app/roads/; the run's exit
// status is the script's, and a failed step's report (its line, the open
// screens, the last log lines, a screenshot) is printed here.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devbackend/tests/DevBackendProgram.h"

namespace {

namespace fs = std::filesystem;
using Quillmoor::DevBackend::testing::DevBackendProgram;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

class ScriptRoad : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmoor-script-road-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_directories(folder / "backend");
        fs::create_directories(folder / "device");
        ASSERT_TRUE(backend.Start((folder / "backend").string(), {"--password-cost", "10"}))
            << ReadFile(folder / "backend" / "devbackend.log");
    }
    void TearDown() override {
        End(chat);
        End(directory);
        EXPECT_EQ(backend.Stop(), 0);
        if (!HasFailure()) fs::remove_all(folder);
    }

    // Runs the executable on the script; its exit status (-1: killed at the limit).
    int Play(const std::string& script, std::vector<std::string> extra = {}, int seconds = 240) {
        output = folder / "quillmoor.log";
        return Finish(Launch(script, folder, folder / "device", output, extra), seconds);
    }

    // Starts the executable on the script in `workdir` (where its screenshots
    // go), with its own device folder and log; its process id (-1: not started).
    pid_t Launch(const std::string& script, const fs::path& workdir, const fs::path& device,
                 const fs::path& log, const std::vector<std::string>& extra = {}) {
        const fs::path b = folder / "backend";
        std::vector<std::string> env = {
            "QUILLMOOR_DATA_DIR=" + device.string(),
            "QUILLMOOR_API_PROD_URL=" + backend.baseUrl(),
            "QUILLMOOR_API_DEV_URL=" + backend.baseUrl(),
            "QUILLMOOR_CA_FILE=" + (b / "ca.pem").string(),
            "QUILLMOOR_JWT_SHARED_KEY=" + ReadFile(b / "shared.key"),
            // The game's detail lines too: scripts wait for some of them.
            "QUILLMOOR_LOG_LEVEL=verbose",
            "SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy",
        };
        // The rest of the local stack, where a road started it.
        if (!directoryUrl.empty()) env.push_back("QUILLMOOR_DIRECTORY_URL=" + directoryUrl);
        if (!chatUrl.empty()) {
            env.push_back("QUILLMOOR_CHAT_URL=" + chatUrl);
            env.push_back("QUILLMOOR_CHAT_CA_FILE=" + (b / "ca.pem").string());
        }
        for (const char* keep :
             {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "QUILLMOOR_STREAMING_ASSETS"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        std::vector<std::string> args = {QUILLMOOR_EXE, "--script", script};
        args.insert(args.end(), extra.begin(), extra.end());
        return Spawn(args, env, workdir, log);
    }

    static pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, const fs::path& workdir,
                       const fs::path& log) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : -1;
    }

    // Waits for the run's end; its exit status (-1: killed at the limit, -2: never started).
    static int Finish(pid_t pid, int seconds) {
        if (pid <= 0) return -2;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The run's output; a road's own run only its end, where a failure's report is.
    std::string Output(size_t lines = 0) const { return Tail(output, lines); }
    static std::string Tail(const fs::path& log, size_t lines) {
        const std::string text = ReadFile(log);
        if (lines == 0) return text;
        size_t at = text.size();
        for (size_t n = 0; n < lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
        return at == std::string::npos ? text : text.substr(at + 1);
    }

    // The session directory and the chat service beside the backend, as a
    // player's machine runs them; the game's runs from here on point at them.
    void StartSessionsAndChat() {
        const fs::path b = folder / "backend";
        const fs::path portFile = folder / "directory.port";
        directory =
            Spawn({QUILLMOOR_NETPEER, "directory", "--port-file", portFile.string(), "--seconds", "0"}, {},
                  folder, folder / "directory.log");
        ASSERT_GT(directory, 0);
        for (int i = 0; i < 500 && ReadFile(portFile).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_FALSE(ReadFile(portFile).empty()) << ReadFile(folder / "directory.log");
        directoryUrl = "udp://127.0.0.1:" + ReadFile(portFile);
        chat = Spawn({QUILLMOOR_CHAT_PROGRAM, "--port", "0", "--cert", (b / "tls-cert.pem").string(), "--key",
                      (b / "tls-key.pem").string(), "--backend", backend.baseUrl(), "--backend-ca",
                      (b / "ca.pem").string()},
                     {}, folder, folder / "chat.log");
        ASSERT_GT(chat, 0);
        const std::string listening = "listening on ";
        for (int i = 0; i < 500 && ReadFile(folder / "chat.log").find(listening) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string log = ReadFile(folder / "chat.log");
        const size_t at = log.find(listening);
        ASSERT_NE(at, std::string::npos) << log;
        chatUrl = log.substr(at + listening.size(), log.find('\n', at) - at - listening.size());
    }
    static void End(pid_t& pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    fs::path folder;
    fs::path output;
    DevBackendProgram backend;
    pid_t directory = -1;
    pid_t chat = -1;
    std::string directoryUrl;
    std::string chatUrl;
};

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
    Player players[] = {{"asks", QUILLMOOR_ROADS "/social-hub-asks.script"},
                        {"answers", QUILLMOOR_ROADS "/social-hub-answers.script"}};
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

}  // namespace
