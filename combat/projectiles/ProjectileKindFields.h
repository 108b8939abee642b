#pragma once
// The settings records of the four projectile kinds. What each kind adds
// beyond the shared settings and its hit box belongs with the kind itself.

#include "combat/projectiles/ProjectileBaseFields.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Core::Projectiles {

const char* ToString(EProjectileBase projectileBase);

class KinematicProjectileFields : public ProjectileBaseFields {
public:
    bool InitializeRotationWithFireDirection = true;

    void CloneFrom(const ProjectileBaseFields& baseFields) override {
        ProjectileBaseFields::CloneFrom(baseFields);
        if (auto* k = dynamic_cast<const KinematicProjectileFields*>(&baseFields)) {
            InitializeRotationWithFireDirection = k->InitializeRotationWithFireDirection;
        }
    }
    static void Reflect(loom::Fields<KinematicProjectileFields>& f) {
        f.Inherit<ProjectileBaseFields>().Add("InitializeRotationWithFireDirection",
                                              &KinematicProjectileFields::InitializeRotationWithFireDirection);
    }
};

// The box kinds: a hit box of half extents and an offset in the plane.
template <class Base, EProjectileBase Kind>
class BoxKindFields : public Base {
public:
    loom::Vector3 BoxExtents{0.5f, 0.5f, 0.0f};
    loom::Vector2 BoxOffset;

    EProjectileBase ProjectileBase() const override { return Kind; }
    void CloneFrom(const ProjectileBaseFields& baseFields) override {
        Base::CloneFrom(baseFields);
        if (auto* b = dynamic_cast<const BoxKindFields*>(&baseFields)) {
            BoxExtents = b->BoxExtents;
            BoxOffset = b->BoxOffset;
        }
    }
    static void Reflect(loom::Fields<BoxKindFields>& f) {
        f.template Inherit<Base>()
            .Add("BoxExtents", &BoxKindFields::BoxExtents)
            .Add("BoxOffset", &BoxKindFields::BoxOffset);
    }
};

class SimpleKinematicBoxProjectileFields final
    : public BoxKindFields<KinematicProjectileFields, EProjectileBase::SimpleKinematicBoxProjectile> {
public:
    static void Reflect(loom::Fields<SimpleKinematicBoxProjectileFields>& f) { f.Inherit<BoxKindFields>(); }
};

class BoxAreaOfEffectProjectileFields final
    : public BoxKindFields<ProjectileBaseFields, EProjectileBase::BoxAreaOfEffectProjectile> {
public:
    static void Reflect(loom::Fields<BoxAreaOfEffectProjectileFields>& f) { f.Inherit<BoxKindFields>(); }
};

class KinematicHomingBoxProjectileFields final
    : public BoxKindFields<KinematicProjectileFields, EProjectileBase::KinematicHomingBoxProjectile> {
public:
    static void Reflect(loom::Fields<KinematicHomingBoxProjectileFields>& f) { f.Inherit<BoxKindFields>(); }
};

class KinematicLobProjectileFields final : public KinematicProjectileFields {
public:
    EProjectileBase ProjectileBase() const override { return EProjectileBase::KinematicLobProjectile; }
    static void Reflect(loom::Fields<KinematicLobProjectileFields>& f) { f.Inherit<KinematicProjectileFields>(); }
};

}  // namespace Quillmoor::Core::Projectiles
