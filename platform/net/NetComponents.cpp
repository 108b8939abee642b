/*
 * Adds four component types to the shared ComponentRegistry in one call; a type missing from this
 * list, such as NetworkAnimator, is not registered by it.
 */
#include "platform/net/NetComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"

namespace loom::net {

void RegisterComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<NetworkObject>();
    r.Register<NetworkTransform>();
    r.Register<NetworkRigidbody2D>();
    r.Register<RunnerSimulatePhysics2D>();
}

}  // namespace loom::net
