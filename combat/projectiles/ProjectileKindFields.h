/*
 * Holds the designers' settings for the four kinds as layers: the shared fields, then the
 * kinematic ones, then a hit box, then what is particular to the kind. CloneFrom climbs the same
 * layers from the bottom, and each copies its part only if the source has that layer too, so a
 * clone from another kind keeps its own values for the rest. Reflect lists the fields of each
 * layer by text key for serialization and takes in the layer below through Inherit. A new field
 * therefore needs a line in both its layer's CloneFrom and its Reflect, or it is lost in copies or
 * in the data.
 */
#pragma once
// The settings records of the four projectile kinds. What each kind adds
// beyond the shared settings and its hit box belongs with the kind itself.

#include <cstdint>
#include <string>

#include "combat/projectiles/ProjectileBaseFields.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/ContactFilter2D.h"

namespace Quillmoor::Core::Projectiles {

const char* ToString(EProjectileBase projectileBase);

// The layer under the simple, homing and lob kinds. The area of effect does not have it, so a
// clone from an area record leaves InitializeRotationWithFireDirection as it was.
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
        f.Inherit<ProjectileBaseFields>().Add(
            "InitializeRotationWithFireDirection",
            &KinematicProjectileFields::InitializeRotationWithFireDirection);
    }
};

// The asset form of a 2D contact filter. A box kind counts triggers and
// keeps to its layer mask; the mask starts with every layer, so that a
// record that names none still hits.
struct ContactFilter2DFields {
    bool UseTriggers = true;
    bool UseLayerMask = true;
    uint32_t LayerMask = 0xFFFFFFFFu;

    // Starts from a default filter and sets three values, so any other setting of the engine's
    // filter keeps its default and cannot be changed from an asset.
    loom::physics::ContactFilter2D ToFilter() const {
        loom::physics::ContactFilter2D filter;
        filter.useTriggers = UseTriggers;
        filter.useLayerMask = UseLayerMask;
        filter.layerMask = loom::physics::LayerMask(LayerMask);
        return filter;
    }
    // The text keys name the values in the serialized data: a member can be renamed freely, but a
    // changed key no longer matches data already written.
    template <class Fields>
    static void Reflect(Fields& f) {
        f.Add("UseTriggers", &ContactFilter2DFields::UseTriggers)
            .Add("UseLayerMask", &ContactFilter2DFields::UseLayerMask)
            .Add("LayerMask", &ContactFilter2DFields::LayerMask);
    }
};

// The box kinds: a hit box (full width and height) and its centre's offset
// in the projectile's frame.
template <class Base, EProjectileBase Kind>
class BoxKindFields : public Base {
public:
    // A full size, not a half one: the default is 0.25 wide and 0.07 high, so a query that wants
    // half extents, such as ProjectileUtility::LagCompOverlapBoxAll, takes 0.125 and 0.035.
    loom::Vector3 BoxExtents{0.25f, 0.07f, 0.0f};
    loom::Vector2 BoxOffset;
    ContactFilter2DFields ContactFilter2D;

    // The kind is part of the type, so a record cannot report a kind that differs from its class.
    EProjectileBase ProjectileBase() const override { return Kind; }
    void CloneFrom(const ProjectileBaseFields& baseFields) override {
        Base::CloneFrom(baseFields);
        // The cast asks for this very instantiation, and each kind has its own. The box and filter
        // are therefore copied between records of one kind only; a homing record cloned from a
        // simple one keeps its own box.
        if (auto* b = dynamic_cast<const BoxKindFields*>(&baseFields)) {
            BoxExtents = b->BoxExtents;
            BoxOffset = b->BoxOffset;
            ContactFilter2D = b->ContactFilter2D;
        }
    }
    // Sets the box without a source record, so it works whatever kind the values come from. The
    // contact filter stays as it is.
    void SetHitbox(loom::Vector3 boxExtents, loom::Vector2 boxOffset) {
        BoxExtents = boxExtents;
        BoxOffset = boxOffset;
    }
    static void Reflect(loom::Fields<BoxKindFields>& f) {
        // The type of f depends on the template parameters, so the word template is needed for
        // Inherit to be parsed as a template call.
        f.template Inherit<Base>()
            .Add("BoxExtents", &BoxKindFields::BoxExtents)
            .Add("BoxOffset", &BoxKindFields::BoxOffset)
            .Add("ContactFilter2D", &BoxKindFields::ContactFilter2D);
    }
};

// Speed and fade of the flying boxes.
template <class Own>
void CloneFlightFields(Own& own, const ProjectileBaseFields& baseFields) {
    // Both flying boxes declare these two fields themselves and share no layer that holds them,
    // which is why this is a template over the record type. A source of another kind fails the
    // cast and changes nothing.
    if (auto* o = dynamic_cast<const Own*>(&baseFields)) {
        own.DefaultSpeed = o->DefaultSpeed;
        own.FadeOutDuration = o->FadeOutDuration;
    }
}

class SimpleKinematicBoxProjectileFields final
    : public BoxKindFields<KinematicProjectileFields, EProjectileBase::SimpleKinematicBoxProjectile> {
public:
    float DefaultSpeed = 10.0f;
    // Carried for designers; no motion reads it.
    bool UseIsometricVelocity = true;
    // Put through ProjectileUtility::CalculateMaxLiveTimeTicks at 60 ticks a second, the defaults
    // give 200 / 10 * 60 = 1200 ticks, more than the 600 of the default MaxTime, so the life time
    // ends such a flight first.
    float MaxDistance = 200.0f;
    float FadeOutDuration = 0.0f;

    void CloneFrom(const ProjectileBaseFields& baseFields) override {
        // The call covers the box, kinematic and shared layers in one go; the steps after it add
        // only what this class declares.
        BoxKindFields::CloneFrom(baseFields);
        CloneFlightFields(*this, baseFields);
        if (auto* o = dynamic_cast<const SimpleKinematicBoxProjectileFields*>(&baseFields)) {
            UseIsometricVelocity = o->UseIsometricVelocity;
            MaxDistance = o->MaxDistance;
        }
    }
    static void Reflect(loom::Fields<SimpleKinematicBoxProjectileFields>& f) {
        // Inside the class, BoxKindFields without arguments means the base with this kind's
        // arguments, so the kind need not be spelled out again.
        f.Inherit<BoxKindFields>()
            .Add("DefaultSpeed", &SimpleKinematicBoxProjectileFields::DefaultSpeed)
            .Add("UseIsometricVelocity", &SimpleKinematicBoxProjectileFields::UseIsometricVelocity)
            .Add("MaxDistance", &SimpleKinematicBoxProjectileFields::MaxDistance)
            .Add("FadeOutDuration", &SimpleKinematicBoxProjectileFields::FadeOutDuration);
    }
};

class BoxAreaOfEffectProjectileFields final
    : public BoxKindFields<ProjectileBaseFields, EProjectileBase::BoxAreaOfEffectProjectile> {
public:
    // Applications before it ends; 0 or less: until its life ends.
    int32_t MaxEffectCount = 1;
    // Carried for designers; no rule reads it.
    float MaxEffectDuration = 5.0f;
    float EffectInterval = 0.5f;
    float DiscardDelayDuration = 5.0f;
    bool FreezeRotation = true;

    // BoxExtents belongs to the base, so a different default has to be assigned in a constructor:
    // 1 by 1 in place of the thin 0.25 by 0.07. Values cloned or loaded afterwards replace it.
    BoxAreaOfEffectProjectileFields() { BoxExtents = {1.0f, 1.0f, 1.0f}; }
    void CloneFrom(const ProjectileBaseFields& baseFields) override {
        BoxKindFields::CloneFrom(baseFields);
        // From a record of another kind this cast fails, and only the shared settings taken by the
        // call above change.
        if (auto* o = dynamic_cast<const BoxAreaOfEffectProjectileFields*>(&baseFields)) {
            MaxEffectCount = o->MaxEffectCount;
            MaxEffectDuration = o->MaxEffectDuration;
            EffectInterval = o->EffectInterval;
            DiscardDelayDuration = o->DiscardDelayDuration;
            FreezeRotation = o->FreezeRotation;
        }
    }
    static void Reflect(loom::Fields<BoxAreaOfEffectProjectileFields>& f) {
        f.Inherit<BoxKindFields>()
            .Add("MaxEffectCount", &BoxAreaOfEffectProjectileFields::MaxEffectCount)
            .Add("MaxEffectDuration", &BoxAreaOfEffectProjectileFields::MaxEffectDuration)
            .Add("EffectInterval", &BoxAreaOfEffectProjectileFields::EffectInterval)
            .Add("DiscardDelayDuration", &BoxAreaOfEffectProjectileFields::DiscardDelayDuration)
            .Add("FreezeRotation", &BoxAreaOfEffectProjectileFields::FreezeRotation);
    }
};

class KinematicHomingBoxProjectileFields final
    : public BoxKindFields<KinematicProjectileFields, EProjectileBase::KinematicHomingBoxProjectile> {
public:
    float DefaultSpeed = 10.0f;
    float EndReachedDistance = 0.0f;
    float FadeOutDuration = 0.0f;

    void CloneFrom(const ProjectileBaseFields& baseFields) override {
        BoxKindFields::CloneFrom(baseFields);
        CloneFlightFields(*this, baseFields);
        // CloneFlightFields has already taken the speed and fade, which leaves the one field that
        // only this kind has.
        if (auto* o = dynamic_cast<const KinematicHomingBoxProjectileFields*>(&baseFields)) {
            EndReachedDistance = o->EndReachedDistance;
        }
    }
    static void Reflect(loom::Fields<KinematicHomingBoxProjectileFields>& f) {
        f.Inherit<BoxKindFields>()
            .Add("DefaultSpeed", &KinematicHomingBoxProjectileFields::DefaultSpeed)
            .Add("EndReachedDistance", &KinematicHomingBoxProjectileFields::EndReachedDistance)
            .Add("FadeOutDuration", &KinematicHomingBoxProjectileFields::FadeOutDuration);
    }
};

// The one kind without a hit box or contact filter: it sits directly on the kinematic layer, and
// so has to report its kind itself.
class KinematicLobProjectileFields final : public KinematicProjectileFields {
public:
    float LobTime = 1.5f;
    float LobHeight = 1.5f;
    float DelayReturnDuration = 0.0f;
    // The landing marker's visual template; empty for none.
    std::string TelegraphDisplayPrefab;
    float DelayBeforeDisplayTelegraph = 0.0f;
    // Below 0: until the lob is gone.
    float DisplayTelegraphDuration = -1.0f;

    EProjectileBase ProjectileBase() const override { return EProjectileBase::KinematicLobProjectile; }
    // Cloned from a simple projectile, it takes the shared settings and
    // InitializeRotationWithFireDirection, while LobTime and the rest stay as they were, 1.5 in a
    // new record.
    void CloneFrom(const ProjectileBaseFields& baseFields) override {
        KinematicProjectileFields::CloneFrom(baseFields);
        if (auto* o = dynamic_cast<const KinematicLobProjectileFields*>(&baseFields)) {
            LobTime = o->LobTime;
            LobHeight = o->LobHeight;
            DelayReturnDuration = o->DelayReturnDuration;
            TelegraphDisplayPrefab = o->TelegraphDisplayPrefab;
            DelayBeforeDisplayTelegraph = o->DelayBeforeDisplayTelegraph;
            DisplayTelegraphDuration = o->DisplayTelegraphDuration;
        }
    }
    static void Reflect(loom::Fields<KinematicLobProjectileFields>& f) {
        f.Inherit<KinematicProjectileFields>()
            .Add("LobTime", &KinematicLobProjectileFields::LobTime)
            .Add("LobHeight", &KinematicLobProjectileFields::LobHeight)
            .Add("DelayReturnDuration", &KinematicLobProjectileFields::DelayReturnDuration)
            .Add("TelegraphDisplayPrefab", &KinematicLobProjectileFields::TelegraphDisplayPrefab)
            .Add("DelayBeforeDisplayTelegraph", &KinematicLobProjectileFields::DelayBeforeDisplayTelegraph)
            .Add("DisplayTelegraphDuration", &KinematicLobProjectileFields::DisplayTelegraphDuration);
    }
};

}  // namespace Quillmoor::Core::Projectiles
