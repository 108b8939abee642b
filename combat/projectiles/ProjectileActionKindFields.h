#pragma once
// The authoring records of the projectile actions, one type per action so a
// definition can list them in its fixed order. The values each action adds
// belong with the action itself; per-hit actions show the matching fields to
// the authoring tools, the spawn, respawn and callback actions do not.

#include <memory>

#include "combat/projectiles/ProjectileActionFields.h"
#include "platform/engine/Reflection.h"

namespace Quillmoor::Core::Projectiles {

template <class Self, bool ShowTargetRelationship>
class ActionFieldsOf : public ProjectileActionFields {
public:
    ActionFieldsOf() : ProjectileActionFields(ShowTargetRelationship) {}
    // Copies every field from a record of the same kind.
    void CloneFrom(const Self& source) { static_cast<Self&>(*this) = source; }
    static void Reflect(loom::Fields<Self>& f) { f.template Inherit<ProjectileActionFields>(); }
};

class DamageActionFields final : public ActionFieldsOf<DamageActionFields, true> {};
class HealActionFields final : public ActionFieldsOf<HealActionFields, true> {};
class ImpactActionFields final : public ActionFieldsOf<ImpactActionFields, true> {};
class KnockbackActionFields final : public ActionFieldsOf<KnockbackActionFields, true> {};
class AddBuffActionFields final : public ActionFieldsOf<AddBuffActionFields, true> {};
class RespawnProjectileActionFields final : public ActionFieldsOf<RespawnProjectileActionFields, false> {};
class SpawnProjectileActionFields final : public ActionFieldsOf<SpawnProjectileActionFields, false> {};
class InvokeSpawnerCallbackActionFields final : public ActionFieldsOf<InvokeSpawnerCallbackActionFields, false> {};

}  // namespace Quillmoor::Core::Projectiles
