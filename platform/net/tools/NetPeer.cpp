// One process of a session over UDP on this machine, for the multi-process
// test and for trying the layer by hand:
//
//   quillmoor_netpeer directory (--port-file PATH | --port P) [--seconds N]
//   quillmoor_netpeer server --directory udp://127.0.0.1:P --session NAME [--port P] [--seconds N]
//   quillmoor_netpeer client --directory udp://127.0.0.1:P --session NAME [--seconds N]
//                            [--loss SHARE] [--latency MS] [--jitter MS]
//
// The directory binds port P, or a free port that it writes to PATH. A
// client's --loss, --latency and --jitter simulate a network on what it
// sends (a soak over loopback). The server serves
// the session and spawns an avatar per player; each tick it adds the
// player's input to the avatar's networked counters. A client finds the
// session in the lobby list, joins, sends input every tick, and at the end
// reports what the server's state of its avatar says. Every mode stops by
// itself after N seconds (default 30; 0: never, as a service runs), or on
// SIGTERM / SIGINT.
//
// Output, one line each: "ready ...", "found NAME", "joined P", "left P",
// "alive TICK" (the server, once a second), "steps N sum S", "bye".

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Networked.h"
#include "platform/net/TickPacer.h"
#include "platform/net/udp/DirectoryService.h"
#include "platform/net/udp/UdpNetwork.h"

using namespace loom;
using namespace loom::net;

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

struct PeerInput {
    int32_t value = 0;
};

class Avatar : public NetworkBehaviour {
public:
    LOOM_COMPONENT(Avatar)
    Networked<int32_t> _network_steps{this, "_network_steps"};
    Networked<int32_t> _network_sum{this, "_network_sum"};

protected:
    void FixedUpdateNetwork() override {
        PeerInput in;
        if (HasStateAuthority() && runner()->TryGetInput(inputAuthority(), in)) {
            _network_steps = _network_steps.Get() + 1;
            _network_sum = _network_sum.Get() + in.value;
        }
    }
};

struct Options {
    std::string mode, directory, session = "Room", portFile;
    int port = 0;
    double seconds = 30;
    double loss = 0;
    int latencyMs = 0, jitterMs = 0;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    if (argc < 2) return false;
    o.mode = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        try {
            if (key == "--directory")
                o.directory = value;
            else if (key == "--session")
                o.session = value;
            else if (key == "--port-file")
                o.portFile = value;
            else if (key == "--port")
                o.port = std::stoi(value);
            else if (key == "--seconds")
                o.seconds = std::stod(value);
            else if (key == "--loss")
                o.loss = std::stod(value);
            else if (key == "--latency")
                o.latencyMs = std::stoi(value);
            else if (key == "--jitter")
                o.jitterMs = std::stoi(value);
            else
                return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    if (o.port < 0 || o.port > 65535 || o.seconds < 0 || o.seconds > 600) return false;
    if (!(o.loss >= 0 && o.loss < 1) || o.latencyMs < 0 || o.latencyMs > 5000 || o.jitterMs < 0 ||
        o.jitterMs > 5000)
        return false;
    if (o.mode == "directory") return !o.portFile.empty() || o.port != 0;
    return (o.mode == "server" || o.mode == "client") && !o.directory.empty();
}

using Clock = std::chrono::steady_clock;

// No deadline for 0 seconds: the process runs until it is signalled.
Clock::time_point Deadline(double seconds) {
    if (seconds == 0) return Clock::time_point::max();
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool TimeLeft(Clock::time_point end) {
    return !g_stop && Clock::now() < end;
}

void Frame(Engine& engine) {
    engine.RunFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
}

int RunDirectory(const Options& o) {
    udp::DirectoryServiceSettings settings;
    settings.port = static_cast<uint16_t>(o.port);
    udp::DirectoryService service(settings);
    if (!service.ok()) return 2;
    if (!o.portFile.empty()) {
        std::string tmp = o.portFile + ".tmp";
        std::ofstream(tmp) << service.port() << "\n";
        std::rename(tmp.c_str(), o.portFile.c_str());
    }
    Say("ready " + service.address());
    auto end = Deadline(o.seconds);
    while (TimeLeft(end)) service.Pump(20);
    Say("bye");
    return 0;
}

struct ServerCallbacks : RunnerCallbacks {
    std::map<int32_t, NetworkObject*> avatars;
    void OnPlayerJoined(NetworkRunner& runner, PlayerRef player) override {
        Say("joined " + std::to_string(player.raw));
        avatars[player.raw] = runner.Spawn("Avatar", {}, Quaternion::identity(), player);
    }
    void OnPlayerLeft(NetworkRunner& runner, PlayerRef player) override {
        Say("left " + std::to_string(player.raw));
        auto it = avatars.find(player.raw);
        if (it != avatars.end()) {
            if (it->second) runner.Despawn(it->second);
            avatars.erase(it);
        }
    }
};

struct ClientCallbacks : RunnerCallbacks {
    std::string wanted;
    bool found = false;
    bool shutDown = false;
    void OnSessionListUpdated(NetworkRunner&, const std::vector<SessionInfo>& list) override {
        for (auto& s : list) found = found || s.name == wanted;
    }
    void OnInput(NetworkRunner&, NetworkInput& input) override { input.Set(PeerInput{1}); }
    void OnShutdown(NetworkRunner&, ShutdownReason reason) override {
        shutDown = true;
        Say(std::string("shutdown ") + ToString(reason));
    }
};

template <class T>
bool Await(Engine& engine, Task<T>& task, Clock::time_point end) {
    while (!task.IsCompleted() && TimeLeft(end)) Frame(engine);
    return task.IsCompleted();
}

int RunSession(const Options& o) {
    udp::UdpNetworkSettings settings;
    settings.directory.address = o.directory;
    if (o.mode == "server") settings.transport.port = static_cast<uint16_t>(o.port);
    settings.transport.simulatedLoss = o.loss;
    settings.transport.simulatedLatencyMs = static_cast<uint32_t>(o.latencyMs);
    settings.transport.simulatedJitterMs = static_cast<uint32_t>(o.jitterMs);
    udp::UdpNetwork network(settings);
    Engine engine;
    Scene* scene = engine.scenes().CreateScene("Session");
    TemplateRegistry::Instance().Register("Avatar", [](GameObject& root) {
        root.AddComponent<NetworkObject>();
        root.AddComponent<Avatar>();
    });
    auto end = Deadline(o.seconds);

    StartGameArgs args;
    args.sessionName = o.session;
    args.scene = scene;
    args.network = &network;
    args.tickRate = 30;

    if (o.mode == "server") {
        ServerCallbacks callbacks;
        auto runner = GameObject::Create("Server", scene)->AddComponent<NetworkRunner>();
        runner->AddCallbacks(&callbacks);
        // A silent client is given up soon, so a killed one leaves quickly.
        runner->SetConnectionTimeout(2.0);
        args.gameMode = GameMode::Server;
        auto task = runner->StartGame(args);
        if (!Await(engine, task, end) || !task.Result().ok) {
            Say("failed " + (task.IsCompleted() ? task.Result().errorMessage : std::string("time")));
            return 2;
        }
        Say("ready " + runner->localAddress());
        double lastAlive = 0;
        // One frame per tick, nothing drawn.
        TickPacer pacer(args.tickRate);
        while (TimeLeft(end) && runner->IsRunning()) {
            engine.RunFrame();
            pacer.Wait();
            if (engine.clock().Now() - lastAlive >= 1.0) {
                lastAlive = engine.clock().Now();
                Say("alive " + std::to_string(runner->tick()));
            }
        }
        bool running = runner->IsRunning();
        runner->RemoveCallbacks(&callbacks);
        auto stop = runner->Shutdown();
        Frame(engine);
        Say("bye");
        return running ? 0 : 3;
    }

    ClientCallbacks callbacks;
    callbacks.wanted = o.session;
    {
        auto lobby = GameObject::Create("Lobby", scene)->AddComponent<NetworkRunner>();
        lobby->AddCallbacks(&callbacks);
        auto joined = lobby->JoinSessionLobby(SessionLobby::ClientServer, {}, &network);
        if (!Await(engine, joined, end) || !joined.Result().ok) {
            Say("failed lobby");
            return 2;
        }
        while (!callbacks.found && TimeLeft(end)) Frame(engine);
        lobby->RemoveCallbacks(&callbacks);
        auto stop = lobby->Shutdown();
        if (!callbacks.found) {
            Say("failed not listed");
            return 2;
        }
        Say("found " + o.session);
    }
    auto runner = GameObject::Create("Client", scene)->AddComponent<NetworkRunner>();
    runner->AddCallbacks(&callbacks);
    runner->SetProvideInput(true);
    args.gameMode = GameMode::Client;
    auto task = runner->StartGame(args);
    if (!Await(engine, task, end) || !task.Result().ok) {
        Say("failed " + (task.IsCompleted() ? task.Result().errorMessage : std::string("time")));
        return 2;
    }
    Say("ready " + std::to_string(runner->localPlayer().raw));
    while (TimeLeft(end) && runner->IsRunning()) Frame(engine);
    int32_t steps = 0, sum = 0;
    for (NetworkObject* obj : runner->objects()) {
        if (obj->inputAuthority() != runner->localPlayer()) continue;
        if (auto* avatar = obj->GetComponent<Avatar>()) {
            steps = avatar->_network_steps.Get();
            sum = avatar->_network_sum.Get();
        }
    }
    Say("steps " + std::to_string(steps) + " sum " + std::to_string(sum));
    bool running = runner->IsRunning();
    runner->RemoveCallbacks(&callbacks);
    auto stop = runner->Shutdown();
    Frame(engine);
    Say("bye");
    return running && steps > 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: quillmoor_netpeer directory (--port-file PATH | --port P) [--seconds N, 0: until stopped]\n"
                     "       quillmoor_netpeer server|client --directory udp://HOST:PORT --session NAME "
                     "[--port P] [--seconds N]\n"
                     "       (a client also: [--loss SHARE] [--latency MS] [--jitter MS])\n");
        return 64;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    return o.mode == "directory" ? RunDirectory(o) : RunSession(o);
}
