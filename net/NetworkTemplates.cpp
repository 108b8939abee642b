#include "net/NetworkTemplates.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Networking {

void RegisterNetworkTemplates() {
    auto& templates = loom::TemplateRegistry::Instance();
    if (!templates.Has("NetworkRunner")) {
        templates.Register("NetworkRunner", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkRunner>();
            root.AddComponent<loom::net::RunnerSimulatePhysics2D>();
        });
    }
    for (const char* name : {"Session", "TeamManager"}) {
        if (templates.Has(name)) continue;
        templates.Register(name, [](loom::GameObject& root) { root.AddComponent<loom::net::NetworkObject>(); });
    }
}

}  // namespace Quillmoor::Networking
