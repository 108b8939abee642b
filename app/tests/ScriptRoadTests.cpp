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
        EXPECT_EQ(backend.Stop(), 0);
        if (!HasFailure()) fs::remove_all(folder);
    }

    // Runs the executable on the script; its exit status (-1: killed at the limit).
    int Play(const std::string& script, std::vector<std::string> extra = {}, int seconds = 240) {
        const fs::path b = folder / "backend";
        std::vector<std::string> env = {
            "QUILLMOOR_DATA_DIR=" + (folder / "device").string(),
            "QUILLMOOR_API_PROD_URL=" + backend.baseUrl(),
            "QUILLMOOR_API_DEV_URL=" + backend.baseUrl(),
            "QUILLMOOR_CA_FILE=" + (b / "ca.pem").string(),
            "QUILLMOOR_JWT_SHARED_KEY=" + ReadFile(b / "shared.key"),
            // The game's detail lines too: scripts wait for some of them.
            "QUILLMOOR_LOG_LEVEL=verbose",
            "SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy",
        };
        for (const char* keep :
             {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "QUILLMOOR_STREAMING_ASSETS"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        std::vector<std::string> args = {QUILLMOOR_EXE, "--script", script};
        args.insert(args.end(), extra.begin(), extra.end());
        output = folder / "quillmoor.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -2;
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
    std::string Output(size_t lines = 0) const {
        const std::string text = ReadFile(output);
        if (lines == 0) return text;
        size_t at = text.size();
        for (size_t n = 0; n < lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
        return at == std::string::npos ? text : text.substr(at + 1);
    }

    fs::path folder;
    fs::path output;
    DevBackendProgram backend;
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

}  // namespace
