#pragma once
// The side of a spawner-callback action's data that the template base and
// the spawner need: when it fires, and the call itself.

#include "combat/projectiles/ProjectileActions.h"

namespace Quillmoor::Core::Projectiles {

class ISpawnerCallbackActionData {
public:
    virtual ~ISpawnerCallbackActionData() = default;
    virtual bool IsInvokeOnFire() const = 0;
    // Whether it fires when the projectile ends, however it ends.
    virtual bool IsInvokeOnFinish() const { return false; }
    virtual void Network_InvokeCallbackOnSpawner(ProjectileContext& context,
                                                 ProjectileNetworkData networkData) = 0;
};

}  // namespace Quillmoor::Core::Projectiles
