// Players on separate devices chatting and settling friendships through the
// chat service (in process and over HTTPS) with a loopback backend that
// knows three accounts.

#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "backend/client/API.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Logger.h"
#include "core/settings/ApplicationSettings.h"
#include "net/context/GameContext.h"
#include "platform/chat/ChatHttpServer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/testing/Devices.h"
#include "platform/http/HttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/net/metrics/MetricsEndpoint.h"
#include "social/chat/ChatManager.h"
#include "social/friends/APIChat.h"
#include "social/friends/FriendListLogic.h"
#include "social/tests/SocialTestSupport.h"

using namespace Quillmoor;
using Quillmoor::APIs::APIChat;
using Quillmoor::Attribute::EGameState;
using namespace Quillmoor::testing;

namespace {

// How the devices reach the chat service: by a name inside this process, through an HTTPS server
// run by this process, or through the separate chat program.
enum class Transport { InProcess, Https, Program };

// quillmoor_chat run as a child process, stopped by SIGTERM.
class ChatProgram {
public:
    // False when it did not say it listens within a few seconds.
    bool Start(const std::vector<std::string>& args) {
        // The child's standard output goes into this pipe, and its first line tells whether it
        // came up.
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child has no use for the read end. The write end was put in place of its standard
        // output just above.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        std::string binary = QUILLMOOR_CHAT_BINARY;
        argv.push_back(binary.data());
        // posix_spawn wants mutable char pointers, so the arguments are copied. `binary` and
        // `copy` must stay unchanged and alive until the call returns, as argv points into them.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        // The argument array has to end with a null pointer.
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end. Otherwise a child that dies at once would never show
        // as end of file, and the loop below would sit out its timeout.
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            // After a failed spawn the pid is not defined; -1 tells the destructor that there is
            // nothing to stop.
            pid_ = -1;
            return false;
        }
        std::string seen;
        pollfd p{out[0], POLLIN, 0};
        // A line may come in several pieces, so reading goes on until a newline, end of file, an
        // error, or 10 seconds without output. The limit applies to one wait, not to the sum of
        // them.
        while (seen.find('\n') == std::string::npos && poll(&p, 1, 10'000) > 0) {
            char buf[256];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<size_t>(n));
        }
        close(out[0]);
        // True only when the output begins with this text. On false the child may still be
        // running; `pid_` is kept so that the destructor ends it.
        return seen.rfind("listening on https://", 0) == 0;
    }
    ~ChatProgram() {
        // kill treats 0 and negative numbers as groups of processes, with -1 meaning every process
        // it may signal, so these must never get there.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        // Waits until the child has really gone, which also collects its exit status and leaves no
        // zombie.
        waitpid(pid_, &status, 0);
    }

private:
    pid_t pid_ = -1;
};

// One simulated player: the chat component, the friend logic and what the player has received.
// `chat` points to a component held by its game object, while `friends` is owned here and must be
// released inside its device.
struct Device {
    ChatManager* chat = nullptr;
    std::unique_ptr<FriendListLogic> friends;
    std::vector<ChatMessageContext> lines;
    std::vector<ReceiveGameInvitationEvent> invitations;
    TokenList tokens;
};

// Sets up a backend, the chat service over the chosen transport and three signed-in devices. A
// test acts on a device through On or Publish, then runs frames on all of them until the effect
// shows.
class ChatFriendsTest : public ::testing::TestWithParam<Transport> {
protected:
    void SetUp() override {
        loom::Log::SetStderrEnabled(false);
        // Log lines are kept so that TearDown can search them for tokens.
        loom::Log::AddSink(sink);
        // The backend's certificate is self-made, so the shared client has to be told to trust it
        // before the first request.
        loom::http::Client::Shared().SetCaFile(backend.server.certificateFile());
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.server.baseUrl(), backend.server.baseUrl());
        // A login to chat is checked against the same backend that knows the accounts. The program
        // transport does not use this object; its process gets the backend's address as an
        // argument.
        service = std::make_shared<loom::chat::ChatService>(
            loom::chat::BackendLoginCheck(backend.server.baseUrl(), backend.server.certificateFile()));
        if (GetParam() == Transport::InProcess) {
            loom::chat::InProcessChatNetwork::Instance().Host("test", service);
            settings.Server = "inprocess://test";
        } else if (GetParam() == Transport::Program) {
            // The certificate is made for the address used in the URL; a mismatch would fail the
            // TLS host check.
            auto files = loom::http::testing::MakeSelfSignedCertificate("IP:127.0.0.1");
            certFolder = files.folder;
            const int port = loom::http::testing::UnusedLoopbackPort();
            metricsPort = loom::http::testing::UnusedLoopbackPort();
            // The metrics port goes to the child through the environment, which posix_spawn copies
            // from `environ`, so it has to be set before Start.
            setenv("QUILLMOOR_METRICS_PORT", std::to_string(metricsPort).c_str(), 1);
            program = std::make_unique<ChatProgram>();
            const bool started = program->Start(
                {"--port", std::to_string(port), "--cert", files.certFile, "--key", files.keyFile,
                 "--backend", backend.server.baseUrl(), "--backend-ca", backend.server.certificateFile()});
            // Removed before the assertion, so that it does not stay in this process even if the
            // program failed to start.
            unsetenv("QUILLMOOR_METRICS_PORT");
            ASSERT_TRUE(started);
            settings.Server = "https://127.0.0.1:" + std::to_string(port);
            // A self-signed certificate is its own authority, so the clients trust the very file
            // the server presents.
            settings.CaFile = files.certFile;
        } else {
            auto files = loom::http::testing::MakeSelfSignedCertificate("IP:127.0.0.1");
            certFolder = files.folder;
            loom::chat::ChatHttpServer::Options options;
            options.certificateFile = files.certFile;
            options.keyFile = files.keyFile;
            options.pollWait = std::chrono::milliseconds(200);
            options.workerThreads = 8;
            // Serves the service built above, which therefore has to outlive the server.
            http = std::make_unique<loom::chat::ChatHttpServer>(*service, options);
            ASSERT_TRUE(http->Start());
            // The address is read after Start, unlike the program's, whose port was chosen
            // beforehand.
            settings.Server = http->baseUrl();
            settings.CaFile = files.certFile;
        }
        for (size_t i = 0; i < 3; ++i) {
            // What follows happens inside device i until `in` goes out of scope at the end of the
            // round. The singletons and static fields set below are thus one set for a device, not
            // shared by the three.
            auto in = devices.Enter(i);
            const Account& a = kAccounts[i];
            loom::GameObject::Create("Logger")->AddComponent<Logger>();
            auto* hubObject = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
            IMessageHub* hub = &hubObject->GetMessageHub();
            // Creates the instance that the profile and the friend logic below use.
            UserRuntimeData::Initialize();
            APIProfile profile;
            profile.username = a.username;
            profile.display_name = a.display;
            profile.address = a.address();
            UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
            APIs::API::AccessToken = a.token;
            Settings::NetworkSettings::CurrentRegion = std::string("asia");
            // Channels are 1, 2 and 3 for devices 0, 1 and 2; the friendship test expects to see
            // them as "1" for alice and "2" for bob.
            Settings::NetworkSettings::CurrentChannel = static_cast<int32_t>(i + 1);
            Device& d = dev[i];
            d.friends = std::make_unique<FriendListLogic>(UserRuntimeData::Instance, hub);
            auto* go = loom::GameObject::Create("Chat");
            d.chat = go->AddComponent<ChatManager>();
            // The settings must be in place before a ConnectChatEvent is published, as they name
            // the server.
            d.chat->chatAppSettings = settings;
            ChatManager::InitInstance();
            // The handlers write into `dev[i]`, a member of the fixture, so the captured reference
            // outlives the loop round.
            d.tokens.push_back(hub->Subscribe<ReceiveLineEvent>(
                [&d](ReceiveLineEvent& e) { d.lines.push_back(e.Context); }));
            d.tokens.push_back(hub->Subscribe<ReceiveGameInvitationEvent>(
                [&d](ReceiveGameInvitationEvent& e) { d.invitations.push_back(e); }));
        }
    }

    // Takes things down from the clients to the server: the devices leave first, then the server
    // or program stops, and last the process-wide settings are put back for the next test.
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) {
            // Chat and friend logic are released inside the device they were made in, since they
            // work on its singletons.
            auto in = devices.Enter(i);
            dev[i].chat->DisconnectChat();
            dev[i].friends.reset();
        }
        if (http) http->Stop();
        program.reset();
        // Called for all transports, though only the in-process one hosted a service under this
        // name.
        loom::chat::InProcessChatNetwork::Instance().Remove("test");
        // The shared client lives as long as the process, so without this the next test would
        // start with this test's certificate.
        loom::http::Client::Shared().SetCaFile("");
        APIs::API::ResetForTests();
        loom::Log::RemoveSink(sink);
        loom::Log::SetStderrEnabled(true);
        // Empty for the in-process transport, which made no certificate of its own.
        if (!certFolder.empty()) std::filesystem::remove_all(certFolder);
        // Runs after disconnecting, so lines logged while leaving are searched as well. No
        // account's token may show up in any of them.
        for (const auto& line : sink->lines) {
            for (const auto& a : kAccounts)
                EXPECT_EQ(line.find(a.token), std::string::npos) << "a token was logged: " << line;
        }
    }

    // Runs `f` with device i as the current one and leaves the device again on return, also when
    // `f` throws.
    template <class F>
    void On(size_t i, F&& f) {
        auto in = devices.Enter(i);
        f();
    }
    // The event goes to the hub of device i alone; another device learns of it only through the
    // chat service or the backend.
    void Publish(size_t i, auto event) {
        On(i, [&] { MessageHubSingleton::Instance()->GetMessageHub().Publish(event); });
    }
    // Runs all devices until `done` holds and gives false if it never did, so callers wrap it in
    // ASSERT_TRUE wherever the rest depends on it.
    bool RunUntil(const std::function<bool()>& done) {
        return Quillmoor::testing::RunDevicesUntil(devices, done);
    }
    // Lets the devices run on without a condition. It comes before checks that something did not
    // happen or happened just once, as these would pass too early otherwise.
    void Settle(int frames = 40) {
        Quillmoor::testing::SettleDevices(devices, frames, std::chrono::milliseconds(2));
    }
    // Asks the listed devices to connect and waits for all of them together, so that no line is
    // sent before its readers can receive it. Devices left out stay offline.
    void ConnectAll(std::initializer_list<size_t> which) {
        for (size_t i : which) Publish(i, ConnectChatEvent{});
        ASSERT_TRUE(RunUntil([&] {
            bool all = true;
            for (size_t i : which) On(i, [&] { all = all && ChatManager::CanChat(); });
            return all;
        }));
        Settle();
    }
    // Returns a copy, as the list belongs to the device and may be replaced by its next fetch.
    std::vector<FriendData> FriendsOf(size_t i) {
        std::vector<FriendData> out;
        On(i, [&] { out = FriendRuntimeData::FriendDataList; });
        return out;
    }
    EOnlineStatus StatusSeenBy(size_t i, const std::string& user) {
        EOnlineStatus s{};
        On(i, [&] { s = FriendListLogic::GetFriendOnlineStatus(user); });
        return s;
    }

    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    TestBackend backend;
    // Declared before `http`, so it is destroyed after the server that uses it.
    std::shared_ptr<loom::chat::ChatService> service;
    std::unique_ptr<loom::chat::ChatHttpServer> http;
    std::unique_ptr<ChatProgram> program;
    int metricsPort = 0;  // the program's figures
    loom::chat::ChatAppSettings settings;
    std::string certFolder;
    loom::testing::Devices devices{3};
    Device dev[3];
};

// Follows a public line, a forged one and a private one across three devices, and finally reads
// the history. The steps build on each other: the figures and the replay count what the earlier
// ones sent.
TEST_P(ChatFriendsTest, PublicAndPrivateLinesReachTheirReadersAndReturnToTheSenderOnce) {
    ConnectAll({0, 1, 2});
    On(0, [] {
        // Only alice gets a list, and bob is on it because the private line below is addressed to
        // him by his display name.
        FriendRuntimeData::FriendDataList = std::vector<FriendData>{FriendData("bob", "Bob", "0xbob", {})};
    });
    // Drops whatever connecting produced, so that the counts below start from zero.
    for (auto& d : dev) d.lines.clear();

    // The double space shows that the text is passed on exactly as typed.
    Publish(0, SendLineEvent{"hello  there"});
    ASSERT_TRUE(RunUntil([&] { return dev[1].lines.size() == 1 && dev[0].lines.size() == 1; }));
    // Gives a second copy for the sender time to show, and the third device, which the wait above
    // does not cover, time to receive its line.
    Settle();
    for (size_t i : {0, 1, 2}) {
        ASSERT_EQ(dev[i].lines.size(), 1u) << "device " << i;
        EXPECT_EQ(dev[i].lines[0].Content, "hello  there");
        EXPECT_EQ(dev[i].lines[0].SenderData.username, "alice");
        EXPECT_EQ(dev[i].lines[0].ChatType, EChatType::Public);
    }

    // A line sent under alice's own connection that names carol is dropped.
    struct Quiet : loom::chat::IChatClientListener {
        // The handlers are empty because the forger is judged by its own state and by what the
        // three devices show, not by callbacks.
        void DebugReturn(loom::chat::DebugLevel, const std::string&) override {}
        void OnDisconnected() override {}
        void OnConnected() override {}
        void OnChatStateChange(loom::chat::ChatState) override {}
        void OnGetMessages(const std::string&, const std::vector<std::string>&,
                           const std::vector<std::string>&) override {}
        void OnPrivateMessage(const std::string&, const std::string&, const std::string&) override {}
        void OnSubscribed(const std::vector<std::string>&, const std::vector<bool>&) override {}
        void OnUnsubscribed(const std::vector<std::string>&) override {}
        void OnStatusUpdate(const std::string&, int32_t, bool, const std::string&) override {}
        void OnUserSubscribed(const std::string&, const std::string&) override {}
        void OnUserUnsubscribed(const std::string&, const std::string&) override {}
    } quiet;
    // Declared after `quiet`, which it was given as its listener, so it is destroyed first.
    std::unique_ptr<loom::chat::ChatClient> forger;
    On(0, [&] {
        forger = std::make_unique<loom::chat::ChatClient>(quiet, loom::chat::ConnectionProtocol::Https);
        // A valid login as alice. The test is about the name inside the message, not about a
        // refused token.
        forger->AuthValues.Token = "token-alice-secret";
        ASSERT_TRUE(forger->Connect(settings));
    });
    ASSERT_TRUE(RunUntil([&] {
        // No component drives this client, so the test has to call Service itself for it to make
        // progress.
        On(0, [&] { forger->Service(); });
        return forger->CanChat();
    }));
    On(0, [&] {
        EXPECT_EQ(forger->UserId(), "alice") << "the service names the token's user";
        // The message claims carol as its sender while the connection belongs to alice.
        ChatMessageContext forged(EChatType::Public, FriendData("carol", "Carol", "0xcarol", {}), 1);
        forged.WithContent("I am carol");
        forger->Subscribe("Public123", 0, 0);
        forger->PublishMessage("Public123", forged.ToJson());
    });
    // Alternates between the forger, which needs its own calls to send, and one frame for the
    // devices, which would receive the line.
    for (int f = 0; f < 60; ++f) {
        On(0, [&] { forger->Service(); });
        Settle(1);
    }
    // The one line is still the greeting from before.
    for (auto& d : dev) EXPECT_EQ(d.lines.size(), 1u) << "the forged line was shown";
    // Released inside device 0, where it was created.
    On(0, [&] { forger.reset(); });

    for (auto& d : dev) d.lines.clear();
    // "/msg" makes the line private, "Bob" is the display name of the receiver, and "see  you"
    // with its double space is all that remains as content.
    Publish(0, SendLineEvent{"/msg Bob see  you"});
    ASSERT_TRUE(RunUntil([&] { return dev[1].lines.size() == 1 && dev[0].lines.size() == 1; }));
    Settle();
    EXPECT_EQ(dev[1].lines[0].Content, "see  you");
    EXPECT_EQ(dev[1].lines[0].ChatType, EChatType::Private);
    ASSERT_TRUE(dev[1].lines[0].ReceiverData);
    EXPECT_EQ(dev[1].lines[0].ReceiverData->username, "bob");
    // The sender sees the private line once too, just as with the public one.
    EXPECT_EQ(dev[0].lines.size(), 1u);
    EXPECT_TRUE(dev[2].lines.empty()) << "a private line reached a third player";

    // The service run as its program serves its health and figures: the
    // devices' connections and the lines it took, and no user's name.
    if (GetParam() == Transport::Program) {
        // The metrics port is served over plain HTTP, apart from the chat's HTTPS port.
        httplib::Client metrics("127.0.0.1", metricsPort);
        auto health = metrics.Get("/healthz");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        auto figures = metrics.Get("/metrics");
        ASSERT_TRUE(figures && figures->status == 200);
        // At least three, since the forger's closed connection may still be counted. A missing
        // figure becomes -1 and fails.
        EXPECT_GE(loom::net::SampleValue(figures->body, "quillmoor_chat_connections").value_or(-1), 3)
            << figures->body;
        EXPECT_GE(loom::net::SampleValue(figures->body, "quillmoor_chat_messages_total").value_or(-1), 3)
            << "the public, the forged and the private line";
        // An absent figure fails here as well, because an empty optional never equals 0.0.
        EXPECT_EQ(loom::net::SampleValue(figures->body, "quillmoor_chat_logins_refused_total"), 0.0);
        EXPECT_EQ(figures->body.find("alice"), std::string::npos) << "no user in a figure";
    }

    // A chat box built later replays the public history, oldest first.
    std::vector<ChatMessageContext> replay;
    // Device 2 took part in no private talk, so its history should hold public lines only.
    // Subscribing and unsubscribing around the call works because the history is published before
    // LoadPublicMessageHistory returns.
    On(2, [&] {
        auto token = MessageHubSingleton::Instance()->GetMessageHub().Subscribe<ReceiveLineEvent>(
            [&](ReceiveLineEvent& e) { replay.push_back(e.Context); });
        ChatManager::LoadPublicMessageHistory();
        MessageHubSingleton::Instance()->GetMessageHub().Unsubscribe(token);
    });
    // One line exactly: neither the forged nor the private one entered the public history.
    ASSERT_EQ(replay.size(), 1u);
    EXPECT_EQ(replay[0].Content, "hello  there");
}

// Walks one friendship from search to deletion on devices 0 and 1. The backend keeps the
// friendship; chat messages merely tell the other side to fetch again, so each change goes to the
// backend before it is announced.
TEST_P(ChatFriendsTest, AFriendshipIsRequestedAcceptedSeenOnLineAndDeleted) {
    ConnectAll({0, 1});
    // Alice finds Bob by name and asks.
    std::optional<FriendData> found;
    bool searched = false;
    On(0, [&] {
        APIChat::SearchPlayer("Bob", [&](std::optional<FriendData> p) {
            found = p;
            searched = true;
        });
    });
    ASSERT_TRUE(RunUntil([&] { return searched; }));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->username, "bob");
    bool requested = false;
    // The announcement below must wait for this answer, or bob's fetch could come before the
    // backend knows of the request.
    On(0, [&] { APIChat::SendFriendRequest(found->address, [&] { requested = true; }); });
    ASSERT_TRUE(RunUntil([&] { return requested; }));
    Publish(0, SendFriendRequestEvent{*found});

    // Bob's client hears the request and fetches the pending list.
    ASSERT_TRUE(RunUntil([&] {
        bool pending = false;
        On(1, [&] { pending = FriendRuntimeData::IsFriendPending("alice"); });
        return pending;
    }));

    // Bob accepts.
    bool accepted = false;
    On(1, [&] {
        // Copied, because the pending list is fetched again below and the callbacks still need
        // alice after that. She is the only one who asked.
        const FriendData alice = FriendRuntimeData::PendingFriendDataList->front();
        FriendListLogic::AcceptFriendRequest(alice.address, [&, alice] {
            accepted = true;
            auto& hub = MessageHubSingleton::Instance()->GetMessageHub();
            hub.Publish<RequestFetchPendingList>();
            // The command goes out once Bob's own list holds Alice: a state
            // Alice sends back sooner would find no friend to update.
            RequestFetchFriendListEvent fetch;
            // Captured by value again: this callback runs after the one around it has returned.
            fetch.OnFetchFriendListSuccess = [alice] {
                MessageHubSingleton::Instance()->GetMessageHub().Publish(AcceptFriendEvent{alice});
            };
            hub.Publish(fetch);
        });
    });
    // `accepted` is set as the callback starts, so the fetches and the announcement may still be
    // under way; the next wait covers them.
    ASSERT_TRUE(RunUntil([&] { return accepted; }));

    // Both learn the other's state: on line, with region and channel.
    ASSERT_TRUE(RunUntil([&] {
        const FriendState* a = nullptr;
        const FriendState* b = nullptr;
        On(0, [&] { a = FriendListLogic::GetFriendState("bob"); });
        On(1, [&] { b = FriendListLogic::GetFriendState("alice"); });
        // The pointers are read in the same check that took them, with no frame in between that
        // could change the lists. A filled region shows that a state has arrived.
        return a && b && !a->CurrentRegion.empty() && !b->CurrentRegion.empty();
    }));
    On(0, [&] {
        // Bob is device 1, so his channel is "2"; alice, device 0, appears to him with "1".
        EXPECT_EQ(*FriendListLogic::GetFriendState("bob"), FriendState(EOnlineStatus::Online, "asia", "2"));
        EXPECT_TRUE(FriendListLogic::IsFriendOnline("bob"));
    });
    // The result is not asserted; if the wait runs out, the comparison below fails and prints the
    // state.
    RunUntil([&] { return StatusSeenBy(1, "alice") == EOnlineStatus::Online; });
    On(1, [&] {
        EXPECT_EQ(*FriendListLogic::GetFriendState("alice"), FriendState(EOnlineStatus::Online, "asia", "1"));
    });

    // Alice enters a room of her home space.
    On(0, [&] { dev[0].chat->OnCurrentGameSessionChanged(EGameState::HomeSpaceInRoom); });
    ASSERT_TRUE(RunUntil([&] { return StatusSeenBy(1, "alice") == EOnlineStatus::InWaitingRoom; }));

    // Invitations: a friend's counts; one naming an unknown region does not.
    SessionProps props;
    props.RoomName = "room-1";
    // Sent first, so that by the time the valid invitation has arrived and the devices have
    // settled, this one would have shown up too.
    Publish(0, SendGameInvitationEvent{props, FriendData("bob", "Bob", "0xbob", {}), "nowhere", 1});
    Publish(0, SendGameInvitationEvent{props, FriendData("bob", "Bob", "0xbob", {}), "asia", 1});
    ASSERT_TRUE(RunUntil([&] { return !dev[1].invitations.empty(); }));
    Settle();
    ASSERT_EQ(dev[1].invitations.size(), 1u);
    EXPECT_EQ(dev[1].invitations[0].Region, "asia");
    // The event named only the receiver; the sender comes from alice's side.
    EXPECT_EQ(dev[1].invitations[0].SenderFriendData.username, "alice");
    EXPECT_EQ(dev[1].invitations[0].Props.RoomName, "room-1");

    // Alice deletes Bob; Bob's next fetch drops her.
    bool deleted = false;
    // Bob is told only once the backend has answered, so that his fetch no longer finds alice.
    On(0, [&] {
        FriendListLogic::DeleteFriend("0xbob", [&] {
            deleted = true;
            MessageHubSingleton::Instance()->GetMessageHub().Publish(
                DeleteFriendEvent{FriendData("bob", "Bob", "0xbob", {})});
        });
    });
    // Bob's list empties through his own fetch, which makes this wait cover the announcement as
    // well as the deletion.
    ASSERT_TRUE(RunUntil([&] { return deleted && FriendsOf(1).empty(); }));
    EXPECT_TRUE(FriendsOf(0).empty());
}

// The third player invites alice, whose friend list is set to empty. Region and room are those
// accepted in the friendship test, so the missing friendship is the only difference.
TEST_P(ChatFriendsTest, AnInvitationFromANonFriendIsDropped) {
    ConnectAll({0, 2});
    On(0, [] { FriendRuntimeData::FriendDataList = std::vector<FriendData>{}; });
    SessionProps props;
    props.RoomName = "room-1";
    Publish(2, SendGameInvitationEvent{props, FriendData("alice", "Alice", "0xalice", {}), "asia", 1});
    // There is nothing to wait for when an invitation should not arrive, so the devices run twice
    // the usual 40 frames.
    Settle(80);
    EXPECT_TRUE(dev[0].invitations.empty());
}

// Runs the three tests over the three transports, nine runs in all.
INSTANTIATE_TEST_SUITE_P(Transports, ChatFriendsTest,
                         ::testing::Values(Transport::InProcess, Transport::Https, Transport::Program),
                         [](const auto& info) {
                             // The names replace the plain index in the test's name. GoogleTest
                             // wants them unique and made of letters, digits and underscores.
                             return info.param == Transport::InProcess ? "InProcess"
                                    : info.param == Transport::Https   ? "Https"
                                                                       : "Program";
                         });

}  // namespace
