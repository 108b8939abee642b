// A phone client of the shared social hub on the executable's boot, for the
// two-process hub test and for trying the shared hub by hand:
//
//   QUILLMOOR_DIRECTORY_URL=udp://127.0.0.1:P quillmoor_hubpeer --token TOKEN
//       [--seconds N] [--say TEXT]
//
// It boots as the executable does (backend, certificate, chat service and
// data folder from the same variables), signs in with the access token
// TOKEN stored as a phone stores it, and follows the boot into the social
// hub. Once another player's hub avatar is there it holds W on a scripted
// keyboard for two seconds and, once chat is up, sends TEXT on the public
// channel. It stops by itself after N seconds (default 60), or on SIGTERM /
// SIGINT.
//
// Output, one line each: "hub P master" or "hub P client" (its player once
// its agent stands in a started hub), "players N" (each change of its table
// of hub avatars), "released W", "agent rests at X Y" (its agent a second
// and a half after the walk), "said TEXT", "heard USER: TEXT" (each public
// line), "peer USER at X Y" (another player's agent, each time it moved),
// then "bye".

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "agents/Agent.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "app/Boot.h"
#include "core/boot/GameInit.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/net/SocialHubPlayers.h"
#include "net/context/GameContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedDevice.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/securestore/SecureStore.h"
#include "social/chat/ChatManager.h"
#include "social/chat/ChatMessageContext.h"
#include "social/hub/SocialHubManager.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string At(const char* what, const loom::Vector3& at) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %.4f %.4f", what, at.x, at.y);
    return line;
}

Quillmoor::SocialHubManager* StartedHub(loom::Engine& engine) {
    auto* scene = engine.scenes().GetActiveScene();
    if (!scene || scene->name() != "SocialHubScene") return nullptr;
    auto* object = scene->FindByName("SocialHubManager");
    auto* manager = object ? object->GetComponent<Quillmoor::SocialHubManager>() : nullptr;
    return manager && manager->isStarted() ? manager : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    loom::Application::SetCommandLineArgs(argc, argv);
    std::string token, text;
    double seconds = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view key = argv[i];
        if (key == "--token") token = argv[i + 1];
        if (key == "--seconds") seconds = std::atof(argv[i + 1]);
        if (key == "--say") text = argv[i + 1];
    }
    const char* directory = std::getenv("QUILLMOOR_DIRECTORY_URL");
    if (token.empty() || !directory || !*directory || !(seconds > 0 && seconds <= 600)) {
        std::fprintf(stderr,
                     "usage: QUILLMOOR_DIRECTORY_URL=udp://host:port quillmoor_hubpeer --token TOKEN "
                     "[--seconds N] [--say TEXT]\n");
        return 2;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    loom::Engine engine;
    // Signed in before, as a phone that stored its token.
    loom::securestore::SecureStore::Default().Set("AccessToken", token);
    Quillmoor::GameInit::links().isMobile = [] { return true; };
    Quillmoor::App::Boot();
    // The player's controls on a scripted keyboard, read by its agent each frame.
    loom::input::InputSystem input;
    for (const char* device : {"Keyboard", "Mouse", "Gamepad", "Touchscreen"}) input.AddDevice(device);
    loom::input::ScriptedDevice keyboard(input);
    input.AttachTo(engine);
    Quillmoor::App::InstallPlayerControls(input);

    std::vector<std::string> heard;
    bool hookedChat = false;
    Quillmoor::SubscriptionToken lines{};

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The walk: 0 waiting for the hub, 1 for another avatar, 2 holding W,
    // 3 released, 4 at rest.
    int walk = 0;
    bool said = text.empty();
    size_t players = 0, objects = 0;
    std::chrono::steady_clock::time_point step;
    std::map<uint32_t, loom::Vector3> peersAt;
    using Quillmoor::Agents::PlayerManager;
    while (!g_stop && std::chrono::steady_clock::now() < end && !engine.quitRequested()) {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        auto* hubOwner = Quillmoor::MessageHubSingleton::Instance();
        if (hubOwner && !hookedChat) {
            lines = hubOwner->GetMessageHub().Subscribe<Quillmoor::ReceiveLineEvent>(
                [](const Quillmoor::ReceiveLineEvent& e) {
                    if (e.Context.ChatType == Quillmoor::EChatType::Public)
                        Say("heard " + e.Context.SenderData.username + ": " + e.Context.Content);
                });
            hookedChat = true;
        }
        loom::net::NetworkRunner* hubRunner = nullptr;
        if (Quillmoor::Maps::Models::GameContext::TryGetGameSessionRunner(
                Quillmoor::EGameSessionType::SocialHub, hubRunner) &&
            hubRunner && hubRunner->objects().size() != objects) {
            auto* runner = hubRunner;
            objects = runner->objects().size();
            Say("objects " + std::to_string(objects));
        }
        if (const size_t n = Quillmoor::SocialHubPlayers::Players().size(); n != players) {
            players = n;
            Say("players " + std::to_string(n));
        }
        auto* manager = StartedHub(engine);
        auto* agent =
            manager && PlayerManager::HasInstance() ? PlayerManager::Instance()->LocalPlayer.Get() : nullptr;
        if (!agent || !agent->object()) continue;
        const auto now = std::chrono::steady_clock::now();
        if (walk == 0) {
            auto* runner = agent->object()->runner();
            Say("hub " + std::to_string(agent->object()->inputAuthority().raw) +
                (runner && runner->isSharedModeMasterClient() ? " master" : " client"));
            walk = 1;
        }
        // Every player's agent in the hub, also those the master's player list
        // leaves out (each client spawns its own).
        for (auto* other :
             engine.scenes().GetActiveScene()->FindObjectsOfType<Quillmoor::Agents::PlayerAgent>()) {
            if (!other || other == agent || !other->object()) continue;
            const loom::net::PlayerRef owner = other->object()->inputAuthority();
            auto* entry = Quillmoor::SocialHubPlayers::Find(owner);
            const loom::Vector3 at = other->transform()->position();
            auto seen = peersAt.find(owner.raw);
            if (entry && (seen == peersAt.end() || (seen->second - at).magnitude() > 1e-3f)) {
                peersAt[owner.raw] = at;
                Say(At(("peer " + entry->Username() + " at").c_str(), at));
            }
        }
        if (walk == 1 && players >= 2) {
            keyboard.Press("<Keyboard>/w");
            walk = 2;
            step = now;
        } else if (walk == 2 && now - step >= std::chrono::seconds(2)) {
            keyboard.Release("<Keyboard>/w");
            Say("released W");
            walk = 3;
            step = now;
        } else if (walk == 3 && now - step >= std::chrono::milliseconds(1500)) {
            Say(At("agent rests at", agent->transform()->position()));
            walk = 4;
        }
        if (!said && players >= 2 && Quillmoor::ChatManager::CanChat()) {
            hubOwner->GetMessageHub().Publish(Quillmoor::SendLineEvent{text});
            Say("said " + text);
            said = true;
        }
    }
    if (auto* hubOwner = Quillmoor::MessageHubSingleton::Instance())
        hubOwner->GetMessageHub().Unsubscribe(lines);
    input.Detach();
    Quillmoor::App::Shutdown();
    Say("bye");
    return walk == 4 ? 0 : 1;
}
