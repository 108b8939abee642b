#pragma once
// The side of a spawner-callback action's data that the template base needs:
// whether it fires when the projectile is spawned, and the call itself.

#include "combat/projectiles/ProjectileActions.h"

namespace Quillmoor::Core::Projectiles {

class ISpawnerCallbackActionData {
public:
    virtual ~ISpawnerCallbackActionData() = default;
    virtual bool IsInvokeOnFire() const = 0;
    virtual void Network_InvokeCallbackOnSpawner(ProjectileContext& context, ProjectileNetworkData networkData) = 0;
};

}  // namespace Quillmoor::Core::Projectiles
