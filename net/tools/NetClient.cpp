// A client of a mission room on the game's own libraries, for the main-road
// test and for trying a dedicated server by hand:
//
//   QUILLMOOR_DIRECTORY_URL=udp://127.0.0.1:P quillmoor_netclient --session ID [--seconds N]
//
// It joins the room of session id ID through the runner host, as a device
// joining from a room list does, then reports what it holds. It stops by
// itself after N seconds (default 30), or on SIGTERM / SIGINT.
//
// Output, one line each: "joined 1" (or "joined 0" and exit code 1),
// "props {...}" (the room's properties), "objects N" (networked objects it
// holds, once the session and the team manager arrived), "bye".

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "core/hub/MessageHubSingleton.h"
#include "net/GameHandler.h"
#include "net/MainGameConnectionManager.h"
#include "net/NetworkTemplates.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/udp/UdpNetwork.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string session;
    double seconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view key = argv[i];
        if (key == "--session") session = argv[i + 1];
        if (key == "--seconds") seconds = std::atof(argv[i + 1]);
    }
    const char* directory = std::getenv("QUILLMOOR_DIRECTORY_URL");
    if (session.empty() || !directory || !*directory || seconds <= 0) {
        std::fprintf(stderr, "usage: QUILLMOOR_DIRECTORY_URL=udp://host:port quillmoor_netclient --session ID [--seconds N]\n");
        return 2;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    loom::Engine engine;
    Quillmoor::Networking::RegisterNetworkTemplates();
    loom::net::udp::UdpNetworkSettings settings;
    settings.directory.address = directory;
    loom::net::udp::UdpNetwork network(settings);
    Quillmoor::Networking::GameHandler::network = &network;
    engine.scenes().CreateScene("Client");
    loom::GameObject::Create("Hub")->AddComponent<Quillmoor::MessageHubSingleton>();
    auto* handler = loom::GameObject::Create("GameHandler")->AddComponent<Quillmoor::Networking::GameHandler>();
    engine.RunFrame();

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto frame = [&] {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        return !g_stop && std::chrono::steady_clock::now() < end;
    };
    Quillmoor::SessionProps props;
    props.SessionId = session;
    auto join = handler->TryConnectSessionAsync(loom::net::GameMode::Client, props);
    while (!join.IsCompleted() && frame()) {
    }
    const bool joined = join.IsCompleted() && join.Result();
    Say(std::string("joined ") + (joined ? "1" : "0"));
    int code = joined ? 0 : 1;
    if (joined) {
        const auto& held = Quillmoor::Maps::Models::GameContext::SessionProps();
        Say("props " + (held ? held->DEBUG_PROP_VALUES() : std::string("none")));
        auto* runner = handler->mainGame()->Runner();
        bool reported = false;
        while (frame()) {
            runner = handler->mainGame()->Runner();
            if (!runner) break;
            // The session, the team manager and this client's room player.
            if (!reported && runner->objects().size() >= 3) {
                Say("objects " + std::to_string(runner->objects().size()));
                reported = true;
            }
        }
    }
    Quillmoor::Networking::GameHandler::network = nullptr;
    loom::Object::Destroy(handler->gameObject());
    engine.RunFrame();
    Say("bye");
    return code;
}
