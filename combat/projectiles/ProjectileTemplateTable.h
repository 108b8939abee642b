#pragma once
// The shipped projectile definitions in one ordered table, shared by every
// peer: a definition's position is the template index its spawner lists it
// under, which a projectile record keeps in one byte, so the table holds at
// most 256.

#include <vector>

#include "combat/projectiles/ProjectileNetworkData.h"
#include "combat/projectiles/ProjectileSO.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/AssetRef.h"

namespace Quillmoor::Core::Projectiles {

class ProjectileTemplateTableSO : public loom::content::DataAsset {
public:
    static constexpr int kMaxTemplates = ProjectileNetworkData::kMaxPrefabIndex + 1;

    std::vector<loom::AssetRef<ProjectileSO>> _projectiles;

    int Count() const { return static_cast<int>(_projectiles.size()); }
    // None for a position outside the table.
    const ProjectileSO* Get(int index) const;
    // −1 when the definition is not listed.
    int IndexOf(const ProjectileSO* projectile) const;

    static void Reflect(loom::Fields<ProjectileTemplateTableSO>& f) {
        f.Inherit<loom::content::DataAsset>().Add("_projectiles", &ProjectileTemplateTableSO::_projectiles);
    }
};

}  // namespace Quillmoor::Core::Projectiles
