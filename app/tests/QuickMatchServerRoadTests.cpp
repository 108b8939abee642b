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

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Quillmoor::DevBackend::testing::DevBackendProgram;

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string LastLines(const fs::path& log, size_t lines) {
    const std::string text = ReadWholeFile(log);
    size_t at = text.size();
    for (size_t n = 0; n < lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

class QuickMatchServerRoad : public ::testing::Test {
protected:
    struct Phone {
        std::string who, name, token, address, cat, script;
        int energy = 0;
        fs::path dir;
        pid_t pid = -1;
    };

    void SetUp() override {
        char pattern[] = "/tmp/quillmoor-quick-match-road-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_directories(folder / "backend");
        ASSERT_TRUE(backend.Start((folder / "backend").string(), {"--password-cost", "10"}))
            << ReadWholeFile(folder / "backend" / "devbackend.log");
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
        End(chat);
        End(directory);
        EXPECT_EQ(backend.Stop(), 0);
        if (!HasFailure()) fs::remove_all(folder);
    }

    static pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, const fs::path& workdir,
                       const fs::path& log) {
        for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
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
    // The run's exit status (-1: killed at the limit, -2: never started).
    static int Finish(pid_t& pid, int seconds) {
        if (pid <= 0) return -2;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                pid = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static void End(pid_t& pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Whether the file holds `text` within `seconds`, while the process
    // `writer` (when given) runs.
    static bool WaitFor(const fs::path& file, const std::string& text, int seconds, pid_t writer = -1) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (ReadWholeFile(file).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            siginfo_t ended{};
            if (writer > 0 &&
                waitid(P_PID, static_cast<id_t>(writer), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                ended.si_pid == writer)
                return ReadWholeFile(file).find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // The session directory and the chat service, as a player's machine runs them.
    void StartDirectoryAndChat() {
        const fs::path b = folder / "backend";
        const fs::path portFile = folder / "directory.port";
        directory =
            Spawn({QUILLMOOR_NETPEER, "directory", "--port-file", portFile.string(), "--seconds", "0"}, {},
                  folder, folder / "directory.log");
        ASSERT_GT(directory, 0);
        for (int i = 0; i < 500 && ReadWholeFile(portFile).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_FALSE(ReadWholeFile(portFile).empty()) << ReadWholeFile(folder / "directory.log");
        directoryUrl = "udp://127.0.0.1:" + ReadWholeFile(portFile);
        chat = Spawn({QUILLMOOR_CHAT_PROGRAM, "--port", "0", "--cert", (b / "tls-cert.pem").string(), "--key",
                      (b / "tls-key.pem").string(), "--backend", backend.baseUrl(), "--backend-ca",
                      (b / "ca.pem").string()},
                     {}, folder, folder / "chat.log");
        ASSERT_GT(chat, 0);
        const std::string listening = "listening on ";
        for (int i = 0; i < 500 && ReadWholeFile(folder / "chat.log").find(listening) == std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string log = ReadWholeFile(folder / "chat.log");
        const size_t at = log.find(listening);
        ASSERT_NE(at, std::string::npos) << log;
        chatUrl = log.substr(at + listening.size(), log.find('\n', at) - at - listening.size());
    }

    // A request of our own to the backend, outside the game; null (with a
    // failure) unless it is answered 200.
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
    std::string ServerKey() { return ReadWholeFile(folder / "backend" / "dedicated-server.key"); }

    // The rules' returning player under `name`, signed in: its token.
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

    // The executable on the phone's script, in its own folder.
    pid_t LaunchPhone(const Phone& p, const fs::path& script) {
        const fs::path b = folder / "backend";
        std::vector<std::string> env = {
            "QUILLMOOR_DATA_DIR=" + (p.dir / "device").string(),
            "QUILLMOOR_API_PROD_URL=" + backend.baseUrl(),
            "QUILLMOOR_API_DEV_URL=" + backend.baseUrl(),
            "QUILLMOOR_CA_FILE=" + (b / "ca.pem").string(),
            "QUILLMOOR_JWT_SHARED_KEY=" + ReadWholeFile(b / "shared.key"),
            "QUILLMOOR_LOG_LEVEL=verbose",
            "QUILLMOOR_DIRECTORY_URL=" + directoryUrl,
            "QUILLMOOR_CHAT_URL=" + chatUrl,
            "QUILLMOOR_CHAT_CA_FILE=" + (b / "ca.pem").string(),
            "SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy",
        };
        if (const char* v = std::getenv("QUILLMOOR_STREAMING_ASSETS"))
            env.push_back(std::string("QUILLMOOR_STREAMING_ASSETS=") + v);
        return Spawn({QUILLMOOR_EXE, "--script", script.string()}, env, p.dir, p.dir / "quillmoor.log");
    }

    static fs::path ShippedAssets() {
        if (const char* given = std::getenv("QUILLMOOR_STREAMING_ASSETS")) return given;
        return fs::path(QUILLMOOR_EXE).parent_path() / "StreamingAssets";
    }

    // The dedicated server of one quick-match room, deployed as an operator
    // deploys one: the shipped assets with the backend's key beside them.
    void DeployQuickMatchServer(const std::string& id) {
        const fs::path b = folder / "backend";
        const fs::path assets = folder / "server-assets";
        fs::create_directories(assets);
        for (const auto& entry : fs::directory_iterator(ShippedAssets()))
            fs::create_symlink(entry.path(), assets / entry.path().filename());
        fs::copy_file(b / "dedicated-server.key", assets / "SK.key");
        fs::create_directories(folder / "server-data");
        server = Spawn({QUILLMOOR_EXE, "--headless", "-dedicatedServer", "-session", id, "-RoomName", "Open",
                        "-QuickMatch", "-MissionID", "1-1"},
                       {
                           "QUILLMOOR_DIRECTORY_URL=" + directoryUrl,
                           "QUILLMOOR_SERVER_PORT=0",
                           "QUILLMOOR_DATA_DIR=" + (folder / "server-data").string(),
                           "QUILLMOOR_API_PROD_URL=" + backend.baseUrl(),
                           "QUILLMOOR_API_DEV_URL=" + backend.baseUrl(),
                           "QUILLMOOR_CA_FILE=" + (b / "ca.pem").string(),
                           "QUILLMOOR_STREAMING_ASSETS=" + assets.string(),
                       },
                       folder, folder / "server.log");
        ASSERT_GT(server, 0);
        ASSERT_TRUE(WaitFor(folder / "server.log", "Starting Session '", 120))
            << ReadWholeFile(folder / "server.log");
    }

    // The script with each mark put as its value, written into `to`.
    static fs::path Filled(const std::string& script, const fs::path& to,
                           const std::vector<std::pair<std::string, std::string>>& marks) {
        std::string text = ReadWholeFile(script);
        for (const auto& [mark, value] : marks)
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
                text.replace(at, mark.size(), value);
        const fs::path filled = to / fs::path(script).filename();
        std::ofstream(filled) << text << "\n";
        return filled;
    }

    fs::path folder;
    DevBackendProgram backend;
    Json rules, config;
    pid_t directory = -1, chat = -1, server = -1, third = -1;
    std::string directoryUrl, chatUrl;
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
    ASSERT_NO_FATAL_FAILURE(StartDirectoryAndChat());
    phones.push_back(ReturningPhone("ivy", "Ivy"));
    phones.push_back(ReturningPhone("jade", "Jade"));
    phones[0].script = QUILLMOOR_ROADS "/quick-match-asks.script";
    phones[1].script = QUILLMOOR_ROADS "/quick-match-answers.script";
    const std::string thirdToken = SignedInReturning("kit");
    Backend("POST", "/game/restore-energy-with-item", thirdToken, {{"quantity", 1}});
    const std::string thirdAddress = Backend("GET", "/profile/game", thirdToken).value("address", "");
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(phones[0].address, phones[1].address);

    const std::string id = "quick-" + std::to_string(getpid());
    ASSERT_NO_FATAL_FAILURE(DeployQuickMatchServer(id));
    const std::string exp = std::to_string(rules["modes"]["mission"]["win"].value("exp", -1));
    for (Phone& p : phones) {
        p.pid = LaunchPhone(p, Filled(p.script, p.dir, {{"{name}", p.name}, {"{exp}", exp}}));
        ASSERT_GT(p.pid, 0);
    }
    // The third player quick-matches as soon as the first phone has found the room.
    ASSERT_TRUE(WaitFor(phones[0].dir / "quillmoor.log", "SessionMatchmakingService.TryFindOpenRoom: Found!",
                        240, phones[0].pid))
        << LastLines(phones[0].dir / "quillmoor.log", 120);
    fs::create_directories(folder / "kit-data");
    third = Spawn({QUILLMOOR_NETCLIENT, "--quick-match", "1", "--seconds", "240", "--account", thirdAddress,
                   "--play", "1", "--game-view", "1", "--script", "fight"},
                  {
                      "QUILLMOOR_DIRECTORY_URL=" + directoryUrl,
                      "QUILLMOOR_DATA_DIR=" + (folder / "kit-data").string(),
                      "QUILLMOOR_API_PROD_URL=" + backend.baseUrl(),
                      "QUILLMOOR_API_DEV_URL=" + backend.baseUrl(),
                      "QUILLMOOR_CA_FILE=" + (folder / "backend" / "ca.pem").string(),
                      "QUILLMOOR_STREAMING_ASSETS=" + ShippedAssets().string(),
                      "QUILLMOOR_ACCESS_TOKEN=" + thirdToken,
                  },
                  folder, folder / "kit.out");
    ASSERT_GT(third, 0);
    for (Phone& p : phones) {
        const int status = Finish(p.pid, 300);
        EXPECT_EQ(status, 0) << p.who << ":\n" << LastLines(p.dir / "quillmoor.log", 150);
    }
    EXPECT_NE(ReadWholeFile(folder / "kit.out").find("game won"), std::string::npos)
        << LastLines(folder / "kit.out", 60);
    ASSERT_FALSE(HasFailure()) << LastLines(folder / "server.log", 80);

    // Every phone joined the server's session, none hosted one of its own.
    const std::string session = "_" + id;
    for (const Phone& p : phones) {
        const std::string log = ReadWholeFile(p.dir / "quillmoor.log");
        EXPECT_NE(log.find("TryFindOpenRoom: Found! "), std::string::npos) << p.who;
        EXPECT_NE(log.find(session), std::string::npos) << p.who;
    }

    // The one round the server opened, as the backend keeps it for each
    // account (a repeated end answers what it stored).
    const std::string said = ReadWholeFile(folder / "backend" / "devbackend.log");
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
