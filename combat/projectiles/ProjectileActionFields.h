#pragma once
// The authoring side of a projectile's actions: what designers set for every
// action kind, and which targets an action may reach.

#include <cstdint>
#include <memory>

namespace Quillmoor::Core::Projectiles {

// Stored in data assets and compared numerically.
enum class EHitHeight : int32_t { MID = 0, HIGH = 1, LOW = 2 };

// The value form carried by action data: a set flag means that targets of
// that relationship to the projectile's faction are affected.
struct TargetRelationship {
    uint8_t Friendly = 0;
    uint8_t Hostile = 0;
    uint8_t Neutral = 0;
};

// The form kept in assets.
class TargetRelationshipDTO {
public:
    bool Friendly = false;
    bool Hostile = true;
    bool Neutral = true;

    TargetRelationship ToStruct() const {
        return {static_cast<uint8_t>(Friendly), static_cast<uint8_t>(Hostile), static_cast<uint8_t>(Neutral)};
    }
    template <class Fields>
    static void Reflect(Fields& f) {
        f.Add("Friendly", &TargetRelationshipDTO::Friendly)
            .Add("Hostile", &TargetRelationshipDTO::Hostile)
            .Add("Neutral", &TargetRelationshipDTO::Neutral);
    }
};

// The base of every action's authoring record. The relationship object is
// shared between a record and the records cloned from it.
class ProjectileActionFields {
public:
    virtual ~ProjectileActionFields() = default;

    EHitHeight HitHeight = EHitHeight::MID;
    std::shared_ptr<TargetRelationshipDTO> TargetRelationship = std::make_shared<TargetRelationshipDTO>();
    bool TargetSameFaction = false;

    bool ShowTargetRelationshipField() const { return _showTargetRelationshipField; }

    template <class Fields>
    static void Reflect(Fields& f) {
        f.Add("HitHeight", &ProjectileActionFields::HitHeight)
            .Add("TargetRelationship", &ProjectileActionFields::TargetRelationship)
            .Add("TargetSameFaction", &ProjectileActionFields::TargetSameFaction);
    }

protected:
    ProjectileActionFields() = default;
    explicit ProjectileActionFields(bool showTargetRelationshipField)
        : _showTargetRelationshipField(showTargetRelationshipField) {}
    // Copies the base fields of another record.
    void CloneBaseFrom(const ProjectileActionFields& source) {
        HitHeight = source.HitHeight;
        TargetRelationship = source.TargetRelationship;
        TargetSameFaction = source.TargetSameFaction;
    }

    // Whether the authoring tools show the three matching fields.
    bool _showTargetRelationshipField = true;
};

}  // namespace Quillmoor::Core::Projectiles
