/*
 * Looks projectile definitions up in both directions between table position and pointer, scanning
 * linearly for the position.
 */
#include "combat/projectiles/ProjectileTemplateTable.h"

namespace Quillmoor::Core::Projectiles {

const ProjectileSO* ProjectileTemplateTableSO::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return _projectiles[index].Get();
}

int ProjectileTemplateTableSO::IndexOf(const ProjectileSO* projectile) const {
    for (int i = 0; i < Count(); ++i) {
        // The null test keeps a null argument from matching an empty entry.
        if (projectile && _projectiles[i].Get() == projectile) return i;
    }
    return -1;
}

}  // namespace Quillmoor::Core::Projectiles
