/*
 * Fills the engine's template registry with builders that turn a bare game object into a runner, a
 * session, a room player, a team manager or a team avatar. Registration only stores the builders;
 * components are added when a template is built. Each name is tested with Has first, so whoever
 * registers a name earlier keeps it and a repeated call changes nothing.
 */
#include "net/NetworkTemplates.h"

#include "net/NetworkChangeMapService.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/SessionCountdownService.h"
#include "net/SessionMatchmakingService.h"
#include "net/SessionPingService.h"
#include "net/SessionTeamRoomService.h"
#include "net/TeamManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Networking {

void RegisterNetworkTemplates(std::function<void(loom::GameObject&)> alsoOnRunner) {
    auto& templates = loom::TemplateRegistry::Instance();
    if (!templates.Has("NetworkRunner")) {
        // The hook is moved into the stored builder, so it outlives this call. If the name is
        // already taken, the hook passed to this call is dropped unused.
        templates.Register("NetworkRunner", [alsoOnRunner = std::move(alsoOnRunner)](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkRunner>();
            root.AddComponent<loom::net::RunnerSimulatePhysics2D>();
            // Runs last, so the hook finds the runner and its physics component already on the
            // object. An empty function must be skipped, as calling one throws.
            if (alsoOnRunner) alsoOnRunner(root);
        });
    }
    if (!templates.Has("Session")) {
        templates.Register("Session", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<Session>();
            root.AddComponent<SessionCountdownService>();
            root.AddComponent<SessionPingService>();
            root.AddComponent<SessionMatchmakingService>();
            root.AddComponent<SessionTeamRoomService>();
            root.AddComponent<NetworkChangeMapService>();
        });
    }
    if (!templates.Has("RoomPlayer")) {
        templates.Register("RoomPlayer", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<RoomPlayer>();
        });
    }
    if (!templates.Has("TeamManager")) {
        templates.Register("TeamManager", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<TeamManager>();
        });
    }
    if (!templates.Has("TeamPlayer")) {
        templates.Register("TeamPlayer", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<TeamPlayer>();
            // Both hooks are read when an avatar is built, not when the template is registered, so
            // one installed after registration still reaches later avatars.
            if (TeamPlayerAppearanceExtension) TeamPlayerAppearanceExtension(root);
            if (TeamPlayerExtension) TeamPlayerExtension(root);
        });
    }
}

}  // namespace Quillmoor::Networking
