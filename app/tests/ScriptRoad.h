#pragma once
// The fixture of the roads the shipped executable plays by an input script
// (app/roads/): a started development backend and an empty device folder,
// the rest of the local stack where a road needs it (the session directory,
// the chat service, a dedicated server's team room with our scripted network
// clients as friends in it), the executable's runs and their output.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "devbackend/tests/DevBackendProgram.h"
#include "platform/crypto/Keccak256.h"

namespace Quillmoor::App::roads {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Quillmoor::DevBackend::testing::DevBackendProgram;

inline std::string ReadFile(const fs::path& path) {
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

    // A request of our own to the backend, outside the game: `token` is a
    // player's access token or the dedicated servers' key. Its answer, or
    // null (with a failure) when it is no 200.
    Json Backend(const std::string& method, const std::string& path, const std::string& token,
                 const Json& body = nullptr) {
        httplib::SSLClient client("127.0.0.1", backend.port());
        client.set_ca_cert_path((folder / "backend" / "ca.pem").c_str());
        client.enable_server_certificate_verification(true);
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", token);
        auto r = method == "GET" ? client.Get(path.c_str(), headers)
                                 : client.Post(path.c_str(), headers, body.is_null() ? "" : body.dump(),
                                               "application/json");
        EXPECT_TRUE(r && r->status == 200) << method << " " << path << ": " << (r ? r->body : "no answer");
        return r && r->status == 200 ? Json::parse(r->body, nullptr, false) : Json();
    }
    std::string ServerKey() { return ReadFile(folder / "backend" / "dedicated-server.key"); }

    // The rules' returning player under `name`, signed in, with one fuel cell
    // turned into the energy a round takes: its access token.
    std::string ReturningPlayer(const std::string& name) {
        const std::string token = SignedInReturning(name);
        Backend("POST", "/game/restore-energy-with-item", token, {{"quantity", 1}});
        return token;
    }
    // The rules' returning player under `name`, signed in: its access token.
    std::string SignedInReturning(const std::string& name) {
        int exit = -1;
        const std::string made = DevBackendProgram::RunToEnd(
            {"--data", (folder / "backend").string(), "--seed-returning", name, "--password-cost", "10"},
            &exit);
        EXPECT_EQ(exit, 0) << made;
        std::string password = made.substr(made.find("password ") + 9);
        password = password.substr(0, password.find('\n'));
        const std::string token =
            Backend("POST", "/profile/auth_pw", "",
                    {{"username", name}, {"password", loom::crypto::Keccak256Hex(password)}})
                .value("jwt", "");
        EXPECT_FALSE(token.empty()) << name;
        return token;
    }

    // A dedicated server of the local stack serving one room as session `id`
    // with `args`, as an operator deploys one: the shipped assets with the
    // backend's key beside them, pointed at this backend and the session
    // directory, with `settings` added to its environment. Its process id;
    // its log is folder/server.log.
    pid_t DeployServer(const std::string& id, const std::vector<std::string>& args,
                       const std::vector<std::string>& settings) {
        const fs::path b = folder / "backend";
        const fs::path assets = folder / "server-assets";
        fs::create_directories(assets);
        for (const auto& entry : fs::directory_iterator(ShippedAssets()))
            fs::create_symlink(entry.path(), assets / entry.path().filename());
        fs::copy_file(b / "dedicated-server.key", assets / "SK.key");
        fs::create_directories(folder / "server-data");
        std::vector<std::string> env = {
            "QUILLMOOR_DIRECTORY_URL=" + directoryUrl,
            "QUILLMOOR_SERVER_PORT=0",
            "QUILLMOOR_DATA_DIR=" + (folder / "server-data").string(),
            "QUILLMOOR_API_PROD_URL=" + backend.baseUrl(),
            "QUILLMOOR_API_DEV_URL=" + backend.baseUrl(),
            "QUILLMOOR_CA_FILE=" + (b / "ca.pem").string(),
            "QUILLMOOR_STREAMING_ASSETS=" + assets.string(),
        };
        env.insert(env.end(), settings.begin(), settings.end());
        for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        std::vector<std::string> all = {QUILLMOOR_EXE, "--headless", "-dedicatedServer", "-session", id};
        all.insert(all.end(), args.begin(), args.end());
        return Spawn(all, env, folder, folder / "server.log");
    }
    static fs::path ShippedAssets() {
        if (const char* given = std::getenv("QUILLMOOR_STREAMING_ASSETS")) return given;
        return fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets";
    }

    // One of our scripted network clients, signed in with `token`, in the
    // room of session `id`; its output is folder/WHO.out.
    pid_t NetClient(const std::string& who, const std::string& token, const std::vector<std::string>& args) {
        const fs::path b = folder / "backend";
        fs::create_directories(folder / (who + "-data"));
        std::vector<std::string> env = {
            "QUILLMOOR_DIRECTORY_URL=" + directoryUrl,
            "QUILLMOOR_DATA_DIR=" + (folder / (who + "-data")).string(),
            "QUILLMOOR_API_PROD_URL=" + backend.baseUrl(),
            "QUILLMOOR_API_DEV_URL=" + backend.baseUrl(),
            "QUILLMOOR_CA_FILE=" + (b / "ca.pem").string(),
            "QUILLMOOR_STREAMING_ASSETS=" + ShippedAssets().string(),
            "QUILLMOOR_ACCESS_TOKEN=" + token,
        };
        for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        std::vector<std::string> all = {QUILLMOOR_NETCLIENT};
        all.insert(all.end(), args.begin(), args.end());
        return Spawn(all, env, folder, folder / (who + ".out"));
    }
    // Whether the file holds `text` within `seconds`, while the process
    // `writer` (when given) runs.
    static bool WaitFor(const fs::path& file, const std::string& text, int seconds, pid_t writer = -1) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (ReadFile(file).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            siginfo_t ended{};
            if (writer > 0 &&
                waitid(P_PID, static_cast<id_t>(writer), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                ended.si_pid == writer)
                return ReadFile(file).find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    // The script with each mark put as its value, written into the folder.
    fs::path Filled(const std::string& script,
                    const std::vector<std::pair<std::string, std::string>>& marks) {
        std::string text = ReadFile(script);
        for (const auto& [mark, value] : marks)
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
                text.replace(at, mark.size(), value);
        const fs::path filled = folder / fs::path(script).filename();
        std::ofstream(filled) << text << "\n";
        return filled;
    }

    fs::path folder;
    fs::path output;
    DevBackendProgram backend;
    pid_t directory = -1;
    pid_t chat = -1;
    std::string directoryUrl;
    std::string chatUrl;
};

// A team room of three friends that a dedicated server holds, as the local
// stack's operator deploys one with its code. The player's account is the
// first launch's, with the first three missions' rounds recorded won by a
// server (which opens the rooms on the map selection: the backend has no
// other way to seed progress); the friends are returning players of the
// backend, our scripted network clients. The player joins first, by the code
// on the join page, and sees it in the room, which it leads as its first
// player: its panel offers the start, and once the friends are in by the
// same code it starts the room itself (the friends' own start requests are
// refused, as the server takes the start only from the leader). The server
// asks the backend for the round of each, builds the map it was deployed
// with, plays it and ends the round for each account.
class TeamRoomRoad : public ScriptRoad {
protected:
    struct Friend {
        std::string who, token, address;
        pid_t pid = -1;
    };
    static constexpr const char* kCode = "K7MQ2R";

    void TearDown() override {
        for (Friend& f : friends) End(f.pid);
        End(server);
        ScriptRoad::TearDown();
    }

    // The first launch, the progress (the rounds of `cleared` won), the
    // room (its server deployed with `map`'s arguments, `settings` added to
    // its environment) and the friends, who will play `how` ("fight" or
    // "fall") in it.
    void OpenRoom(const std::string& how, const std::vector<std::string>& map,
                  const std::vector<std::string>& settings = {},
                  const std::vector<std::string>& cleared = {"1-1", "1-2", "1-3"}) {
        ASSERT_NO_FATAL_FAILURE(StartSessionsAndChat());
        ASSERT_EQ(Play(QUILLMOOR_ROADS "/first-launch.script"), 0) << Output(120);
        // The device's account, as the backend named it to the game.
        const std::string launched = Output();
        const std::string key = "\"address\":\"";
        const size_t named = launched.find(key);
        ASSERT_NE(named, std::string::npos) << Output(120);
        address =
            launched.substr(named + key.size(), launched.find('"', named + key.size()) - named - key.size());
        for (const std::string& mission : cleared) {
            const std::string round = "earlier-" + mission;
            Backend("POST", "/game/s_start/" + round, ServerKey(),
                    {{address, {{"gameMode", "mission"}, {"mapId", mission}}}});
            Backend("POST", "/game/s_end/" + round, ServerKey(), {{address, {{"isWin", true}}}});
        }
        ASSERT_FALSE(HasFailure());

        const std::string id = "friends-" + std::to_string(getpid());
        std::vector<std::string> args = {"-RoomName", "Friends"};
        args.insert(args.end(), map.begin(), map.end());
        std::vector<std::string> env = {std::string("QUILLMOOR_TEAM_ROOM_CODE=") + kCode};
        env.insert(env.end(), settings.begin(), settings.end());
        server = DeployServer(id, args, env);
        ASSERT_GT(server, 0);
        ASSERT_TRUE(WaitFor(folder / "server.log", "Starting Session '", 120))
            << ReadFile(folder / "server.log");
        for (const char* who : {"fern", "gale", "hazel"}) {
            Friend f{who, ReturningPlayer(who), {}, -1};
            f.address = Backend("GET", "/profile/game", f.token).value("address", "");
            friends.push_back(f);
        }
        ASSERT_FALSE(HasFailure());
        session = id;
        play = how;
        std::ifstream rulesFile(QUILLMOOR_SOURCE_DIR "/devbackend/rules/rounds.json");
        rules = Json::parse(rulesFile, nullptr, false);
        ASSERT_TRUE(rules.is_object());
    }

    // The player's run of `script` in the room: it joins first, then the
    // friends join by the code; its exit status.
    int PlayInRoom(const fs::path& script) {
        output = folder / "quillmoor.log";
        pid_t player = Launch(script.string(), folder, folder / "device", output);
        if (player <= 0) return -2;
        // The room's first player.
        if (!WaitFor(folder / "server.log", "OnPlayerJoined Session: [Player:0]", 240)) {
            ADD_FAILURE() << "the player did not join the room\n" << Output(120);
            End(player);
            return -1;
        }
        // The friends type the code as the player gave it to them, in lower case.
        std::string typed = kCode;
        for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (Friend& f : friends) {
            f.pid =
                NetClient(f.who, f.token,
                          {"--session", session, "--seconds", "480", "--account", f.address, "--room-code",
                           typed, "--play", "1", "--game-view", "1", "--players", "4", "--script", play});
            EXPECT_GT(f.pid, 0);
            if (f.pid <= 0 || !WaitFor(folder / (f.who + ".out"), "joined 1", 60)) {
                ADD_FAILURE() << f.who << " did not join\n"
                              << ReadFile(folder / (f.who + ".out")) << ReadFile(folder / "server.log");
                End(player);
                return -1;
            }
        }
        return Finish(player, 480);
    }

    // The player, the room's first, led it and started it, and nobody else
    // asked: a friend who does not lead the room waits for the leader's start.
    void ExpectThePlayerStartedTheRoom() {
        const std::string log = ReadFile(folder / "server.log");
        EXPECT_NE(log.find("RPC_RequestStartCountdown: the room's leader 0 starts it."), std::string::npos)
            << Tail(folder / "server.log", 80);
        for (const char* refusal : {"who does not lead the room", "who is not the room host"}) {
            EXPECT_EQ(log.find(refusal), std::string::npos) << Tail(folder / "server.log", 80);
        }
    }

    // Each friend's verdict is `verdict` ("won" or "lost"), and none other.
    void ExpectFriendsHeard(const std::string& verdict) {
        for (Friend& f : friends) {
            const std::string out = ReadFile(folder / (f.who + ".out"));
            EXPECT_EQ(out.find(verdict == "won" ? "game lost" : "game won"), std::string::npos) << f.who;
            EXPECT_NE(out.find("game " + verdict), std::string::npos)
                << f.who << ":\n"
                << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
        }
    }

    // The one round the room's server opened and ended, as the backend keeps
    // it for each of the four accounts (a repeated end answers it).
    Json StoredRound() {
        const std::string log = ReadFile(folder / "backend" / "devbackend.log");
        const std::string started = "POST /game/s_start/";
        size_t at = log.find(started);
        while (at != std::string::npos && log.compare(at + started.size(), 8, "earlier-") == 0)
            at = log.find(started, at + 1);
        EXPECT_NE(at, std::string::npos) << log;
        if (at == std::string::npos) return Json();
        const size_t from = at + started.size();
        const std::string gid = log.substr(from, log.find(' ', from) - from);
        EXPECT_EQ(log.find(started, at + 1), std::string::npos) << "one round for the room\n" << log;
        EXPECT_NE(log.find("POST /game/s_end/" + gid + " 200"), std::string::npos) << log;
        Json ask = Json::object();
        ask[address] = {{"isWin", false}};
        for (const Friend& f : friends) ask[f.address] = {{"isWin", false}};
        const Json stored = Backend("POST", "/game/s_end/" + gid, ServerKey(), ask);
        EXPECT_EQ(stored.size(), 4u) << stored.dump();
        return stored;
    }

    // The last completed mission of the profile the device fetched last.
    std::string LastCompletedMission() const {
        const std::string out = Output();
        const std::string key = "\"missionId\":\"";
        const size_t at = out.rfind(key);
        if (at == std::string::npos) return "(none fetched)";
        return out.substr(at + key.size(), out.find('"', at + key.size()) - at - key.size());
    }

    std::string address;
    std::vector<Friend> friends;
    // The room's session id and what the friends play in it.
    std::string session, play;
    pid_t server = -1;
    Json rules;
};

}  // namespace Quillmoor::App::roads
