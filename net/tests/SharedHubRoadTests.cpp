// The shared social hub across processes on 127.0.0.1: a directory, the chat
// service, and two phone clients on the executable's boot, each signed in as
// a player past the display name. The first opens the hub session of channel
// 0 and is its master client, the second joins; each spawns its own player
// and hub avatar there, sees the other's agent walk, hears the other's chat
// line, and the one that stays drops the leaver's avatar.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/DateTime.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/testing/ChildProcesses.h"
#include "platform/testing/TempFolder.h"

#if defined(QUILLMOOR_HUBPEER) && defined(QUILLMOOR_NETPEER) && defined(QUILLMOOR_CHAT_PROGRAM)

namespace {

using namespace loom::net::testing;

// The last "<prefix> X Y" line of `text`; empty when there is none.
std::vector<double> LastPosition(const std::string& text, const std::string& prefix) {
    const size_t at = text.rfind(prefix);
    double x = 0, y = 0;
    if (at == std::string::npos || std::sscanf(text.c_str() + at + prefix.size(), "%lf %lf", &x, &y) != 2)
        return {};
    return {x, y};
}

struct Account {
    const char* token;
    const char* username;
};
constexpr Account kAnn{"token-of-ann", "ann"};
constexpr Account kBen{"token-of-ben", "ben"};

TEST(SharedHubRoad, TwoClientsMeetInTheSharedHubSeeEachOtherWalkChatAndALeaveDropsTheAvatar) {
    loom::TempFolder scratch("sharedhub");
    const fs::path dir = scratch.path();
    // The backend: each token's profile (state 11, energy full), the energy
    // rules, no random players; everything else an empty answer.
    loom::http::testing::LoopbackServer backend;
    backend.SetHandler([](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json body = nlohmann::json::object();
        if (req.path == "/profile/game") {
            const std::string token = req.get_header_value("Authorization");
            const Account* who = token == kAnn.token ? &kAnn : token == kBen.token ? &kBen : nullptr;
            if (!who) {
                res.status = 401;
                return;
            }
            body = {{"address", std::string("0x") + who->username},
                    {"username", who->username},
                    {"display_name", std::string(who->username) + "!"},
                    {"energy", 20},
                    {"last_energy_update", loom::DateTime::UnixNowMilliseconds()},
                    {"missionId", "1-3"},
                    {"skipTutorial", {{"CompletedControlTutorial", true}, {"OnboardingState", 11}}}};
        } else if (req.path == "/game/config") {
            body = {
                {"maxEnergy", 20}, {"energyGenerateIntervalInMinute", 5}, {"energyGeneratePerInterval", 1}};
        } else if (req.path == "/friends/random_players") {
            body = nlohmann::json::array();
        }
        res.set_content(body.dump(), "application/json");
    });
    const auto chatFiles = loom::http::testing::MakeSelfSignedCertificate("IP:127.0.0.1");
    const int chatPort = loom::http::testing::UnusedLoopbackPort();
    {
        Processes procs(dir);
        const fs::path portFile = dir / "directory.port";
        procs.Start(QUILLMOOR_NETPEER, "directory",
                    {"directory", "--port-file", portFile.string(), "--seconds", "150"});
        ASSERT_TRUE(WaitLines(dir / "directory.out", "ready", 1)) << Read(dir / "directory.err");
        procs.Start(
            QUILLMOOR_CHAT_PROGRAM, "chat",
            {"--port", std::to_string(chatPort), "--cert", chatFiles.certFile, "--key", chatFiles.keyFile,
             "--backend", backend.baseUrl(), "--backend-ca", backend.certificateFile()});
        ASSERT_TRUE(WaitLines(dir / "chat.out", "listening on https://", 1)) << Read(dir / "chat.err");

        const std::string where = "udp://127.0.0.1:" + Read(portFile).substr(0, Read(portFile).find('\n'));
        setenv("QUILLMOOR_DIRECTORY_URL", where.c_str(), 1);
        setenv("QUILLMOOR_API_PROD_URL", backend.baseUrl().c_str(), 1);
        setenv("QUILLMOOR_API_DEV_URL", backend.baseUrl().c_str(), 1);
        setenv("QUILLMOOR_CA_FILE", backend.certificateFile().c_str(), 1);
        setenv("QUILLMOOR_JWT_SHARED_KEY", "0123456789abcdefghijklmnopqrstuvwxyz012345678901", 1);
        setenv("QUILLMOOR_CHAT_URL", ("https://127.0.0.1:" + std::to_string(chatPort)).c_str(), 1);
        setenv("QUILLMOOR_CHAT_CA_FILE", chatFiles.certFile.c_str(), 1);
        setenv("QUILLMOOR_STREAMING_ASSETS",
               (fs::path(QUILLMOOR_HUBPEER).parent_path() / "StreamingAssets").c_str(), 1);

        // The host opens the hub session first, so it is the master client.
        setenv("QUILLMOOR_DATA_DIR", (dir / "ann-data").c_str(), 1);
        auto& ann = procs.Start(QUILLMOOR_HUBPEER, "ann",
                                {"--token", kAnn.token, "--seconds", "120", "--say", "hello from ann"});
        const fs::path annOut = dir / "ann.out", benOut = dir / "ben.out";
        ASSERT_TRUE(WaitLines(annOut, "hub ", 1, 3000)) << Read(annOut) << Read(dir / "ann.err");
        EXPECT_EQ(Count(Read(annOut), "hub "), 1);
        EXPECT_NE(Read(annOut).find(" master\n"), std::string::npos) << Read(annOut);
        setenv("QUILLMOOR_DATA_DIR", (dir / "ben-data").c_str(), 1);
        auto& ben = procs.Start(QUILLMOOR_HUBPEER, "ben",
                                {"--token", kBen.token, "--seconds", "40", "--say", "hello from ben"});
        ASSERT_TRUE(WaitLines(benOut, "hub ", 1, 3000)) << Read(benOut) << Read(dir / "ben.err");
        EXPECT_NE(Read(benOut).find(" client\n"), std::string::npos) << Read(benOut);

        // The hub's home screen came up with its package.
        for (const char* who : {"ann", "ben"})
            EXPECT_EQ(Read(dir / (std::string(who) + ".err")).find("Cannot find package"), std::string::npos)
                << who << "\n"
                << Read(dir / (std::string(who) + ".err"));

        // Each holds both avatars, so each walks.
        for (const fs::path& out : {annOut, benOut})
            ASSERT_TRUE(WaitLines(out, "agent rests at", 1, 2000)) << out << "\n" << Read(out);
        EXPECT_TRUE(WaitLines(annOut, "players 2", 1, 10)) << Read(annOut);
        EXPECT_TRUE(WaitLines(benOut, "players 2", 1, 10)) << Read(benOut);

        // Where each agent rests on its own device is where the other sees it.
        struct Sight {
            const fs::path& walker;
            const fs::path& watcher;
            const char* name;
        };
        for (const Sight& s : {Sight{annOut, benOut, "ann"}, Sight{benOut, annOut, "ben"}}) {
            const std::vector<double> rests = LastPosition(Read(s.walker), "agent rests at ");
            ASSERT_EQ(rests.size(), 2u) << Read(s.walker);
            EXPECT_GT(rests[1], 0.5) << s.name << " walked up on its own device";
            const std::string peer = std::string("peer ") + s.name + " at ";
            bool seen = false;
            for (int poll = 0; poll < 200 && !seen; ++poll) {
                const std::vector<double> there = LastPosition(Read(s.watcher), peer);
                seen = there.size() == 2 && std::abs(there[0] - rests[0]) < 0.05 &&
                       std::abs(there[1] - rests[1]) < 0.05;
                if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_TRUE(seen) << s.name << " rests at " << rests[1] << "; the other saw:\n"
                              << Read(s.watcher);
        }

        // The chat lines cross.
        EXPECT_TRUE(WaitLines(annOut, "heard ben: hello from ben", 1, 1000))
            << Read(annOut) << Read(dir / "ann.err");
        EXPECT_TRUE(WaitLines(benOut, "heard ann: hello from ann", 1, 1000))
            << Read(benOut) << Read(dir / "ben.err");

        // The client goes; the host drops its avatar.
        kill(ben.pid, SIGTERM);
        ASSERT_TRUE(Processes::WaitExit(ben, 1000));
        EXPECT_TRUE(WaitLines(annOut, "players 1", 2, 1000)) << Read(annOut);
        kill(ann.pid, SIGTERM);
        ASSERT_TRUE(Processes::WaitExit(ann, 1000));
        EXPECT_EQ(ExitCode(ann), 0) << Read(annOut);
    }
    fs::remove_all(chatFiles.folder);
}

}  // namespace

#endif
