#pragma once
// A gear skill as the weapons layer reads it: the identity the data managers
// look up (the core definition it derives from) plus the cast's timings,
// locks, aim mode, charges and aiming marker, and the hooks the skill runtime
// calls at each step of a cast. An asset is shared by every agent that has
// the skill, so it keeps no per-agent state: a slot's state lives in its
// runtime's state service and, where a skill needs more, in a networked
// helper object of its own (see GearSkillUtilities.h).
//
// The content builds every "GearSkillSO" as this class (or a registered
// subclass) once RegisterGearSkillTypes() ran, so
// AgentDataManager::GetGearSkillSO hands out one of these.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/GearDefinitions.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Task.h"
#include "platform/render/SpriteRenderer.h"
#include "weapons/model/WeaponAspectProperties.h"

namespace Quillmoor::Agents {
class Agent;
}
namespace Quillmoor::Core::Projectiles {
class ProjectileSO;
}

namespace Quillmoor::SkillTag {
enum class ESkillTag : int32_t {
    NONE = 0,
    Damage = 1,
    Speed = 2,
    Buff = 3,
    Defence = 4,
    Support = 5,
    Empower = 6,
    EN_Recovery = 7,
    Heal = 8,
    Control = 9
};
}

namespace Quillmoor::Core::Skills {

// Who casts: the agent behind every hook call.
class ISkillCallbacksContext {
public:
    virtual ~ISkillCallbacksContext() = default;
    virtual Agents::Agent* WeaponBearer() const = 0;
};

// Which slot casts.
class ISkillRuntimeProperties {
public:
    virtual ~ISkillRuntimeProperties() = default;
    virtual ESkillType SkillType() const = 0;
};

class ISkillStackProperties {
public:
    virtual ~ISkillStackProperties() = default;
    virtual bool HasStack() const = 0;
    virtual int32_t MaxStackCount() const = 0;
    virtual float StackCooldownDuration() const = 0;
};

// The three values a slot's state caches at the end of every cast.
struct GearSkillNetworkStateCache;

// A slot's skill state as the skills read and write it.
class ISkillNetworkState {
public:
    virtual ~ISkillNetworkState() = default;
    virtual int32_t CurrentTick() const = 0;
    virtual int32_t CastCount() const = 0;
    virtual void SetCastCount(int32_t count) = 0;
    virtual uint32_t NetworkObjectId() const = 0;
    virtual void SetNetworkObjectId(uint32_t id) = 0;
    virtual void CacheCurrentStateIntoPreviousState() = 0;
    virtual GearSkillNetworkStateCache GetPreviousState() const = 0;
};

// A plain record of three words, so it can sit in networked state; it
// answers the same reads as a slot's state.
struct GearSkillNetworkStateCache {
    int32_t currentTick = 0;
    int32_t castCount = 0;
    uint32_t networkObjectId = 0;

    static GearSkillNetworkStateCache Default() { return {}; }
    static GearSkillNetworkStateCache Clone(const ISkillNetworkState& source) {
        GearSkillNetworkStateCache c;
        c.currentTick = source.CurrentTick();
        c.castCount = source.CastCount();
        c.networkObjectId = source.NetworkObjectId();
        return c;
    }
    int32_t CurrentTick() const { return currentTick; }
    int32_t CastCount() const { return castCount; }
    uint32_t NetworkObjectId() const { return networkObjectId; }
    GearSkillNetworkStateCache GetPreviousState() const { return *this; }
    bool operator==(const GearSkillNetworkStateCache&) const = default;
};

}  // namespace Quillmoor::Core::Skills

namespace Quillmoor::Weapons {

using Core::Skills::ISkillCallbacksContext;
using Core::Skills::ISkillRuntimeProperties;

// Presentation of the three attack moments, which helpers replay on every peer.
class ILocalSkillShotCallbacks {
public:
    virtual ~ILocalSkillShotCallbacks() = default;
    virtual void Local_OnAttackDurationStart(const ISkillCallbacksContext& context) const = 0;
    virtual void Local_OnAttack(const ISkillCallbacksContext& context) const = 0;
    virtual void Local_OnAttackDurationEnd(const ISkillCallbacksContext& context) const = 0;
};

class GearSkillSO : public Quillmoor::GearSkillSO, public ILocalSkillShotCallbacks {
public:
    static constexpr const char* LOCALIZATION_TABLE = "SkillLocalization";

    struct SkillStackProperties final : Core::Skills::ISkillStackProperties {
        bool _hasStack = false;
        int32_t _maxStackCount = 0;
        float _stackCooldownDuration = 0.0f;
        bool HasStack() const override { return _hasStack; }
        int32_t MaxStackCount() const override { return _maxStackCount; }
        float StackCooldownDuration() const override { return _stackCooldownDuration; }
        static void Reflect(loom::Fields<SkillStackProperties>& f);
    };

    struct SkillTelegraphProperties final : Core::Weapons::ISkillTelegraphProperties {
        bool _hasTelegraph = false;
        std::string _telegraphImage;
        loom::render::SpriteDrawMode _telegraphDrawMode = loom::render::SpriteDrawMode::Tiled;
        bool _telegraphLookAtAimDirection = false;
        bool _telegraphDynamicRange = false;
        float _telegraphDistance = 0.0f;
        float _telegraphHeight = 0.0f;
        loom::Vector2 _telegraphScale{1.0f, 1.0f};
        bool HasTelegraph() const override { return _hasTelegraph; }
        const std::string& TelegraphImage() const override { return _telegraphImage; }
        loom::render::SpriteDrawMode TelegraphDrawMode() const override { return _telegraphDrawMode; }
        bool TelegraphLookAtAimDirection() const override { return _telegraphLookAtAimDirection; }
        bool TelegraphDynamicRange() const override { return _telegraphDynamicRange; }
        float TelegraphDistance() const override { return _telegraphDistance; }
        float TelegraphHeight() const override { return _telegraphHeight; }
        loom::Vector2 TelegraphScale() const override { return _telegraphScale; }
        static void Reflect(loom::Fields<SkillTelegraphProperties>& f);
    };

    // The definition behind a looked-up core definition; none when it was not
    // built by the weapons layer (or is none).
    static const GearSkillSO* From(const Quillmoor::GearSkillSO* definition);
    // The definition of an id: AgentDataManager's look-up (with its logs and
    // fallbacks) unless a test or tool installs `lookup`. Id 0 gives none.
    static const GearSkillSO* Find(uint16_t skillID);
    static inline std::function<const GearSkillSO*(uint16_t)> lookup;
    // Every definition the content bundles loaded, in AgentDataManager's
    // order; an entry not built by this layer (or empty) stays null.
    static std::vector<const GearSkillSO*> All();

    // Configuration.
    std::string _localizedName;
    std::string _localizedDescription;
    SkillTag::ESkillTag _skillTag1 = SkillTag::ESkillTag::NONE;
    SkillTag::ESkillTag _skillTag2 = SkillTag::ESkillTag::NONE;
    std::string _skillIcon;  // a sprite's content key
    std::string _skillDescription;
    float _cooldownDuration = 0.0f;
    std::string _attackAnimation;
    float _attackDuration = 0.0f;
    float _attackDelay = 0.0f;
    loom::AssetRef<Core::Projectiles::ProjectileSO> _projectile;
    bool _cantMoveDuringSkillDuration = true;
    bool _cantCollectDuringSkillDuration = true;
    ESkillAimMode _aimMode = ESkillAimMode::NoAim;
    SkillStackProperties _stackProperties;
    SkillTelegraphProperties _telegraphProperties;

    static void Reflect(loom::Fields<GearSkillSO>& f);

    uint16_t GearSkillID() const { return static_cast<uint16_t>(gearSkillID); }
    const std::string& GearSkillName() const { return _localizedName.empty() ? skillName : _localizedName; }
    const std::string& GearSkillDescription() const {
        return _localizedDescription.empty() ? _skillDescription : _localizedDescription;
    }
    const std::string& GearSkillIcon() const { return _skillIcon; }
    SkillTag::ESkillTag GearSkillTag1() const { return _skillTag1; }
    SkillTag::ESkillTag GearSkillTag2() const { return _skillTag2; }
    const Core::Skills::ISkillStackProperties& StackProperties() const { return _stackProperties; }

    virtual bool HasProjectile() const;
    virtual const Core::Projectiles::ProjectileSO* Projectile() const;
    // Configuration problems, one line each; none for a sound asset.
    virtual std::vector<std::string> Validate() const;
    virtual loom::Task<void> Local_LoadAddressableAssetsAsync() const;
    virtual void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                         const ISkillRuntimeProperties&) const {}
    virtual void Network_OnAttackDurationStart(const ISkillCallbacksContext&,
                                               const ISkillRuntimeProperties&) const {}
    virtual void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const {}
    virtual void Network_OnAttackDurationEnd(const ISkillCallbacksContext&,
                                             const ISkillRuntimeProperties&) const {}
    virtual void Network_OnAttackCancelled(const ISkillCallbacksContext&,
                                           const ISkillRuntimeProperties&) const {}
    virtual void Local_OnCastCountChanged(const ISkillCallbacksContext&,
                                          const ISkillRuntimeProperties&) const {}
    void Local_OnAttackDurationStart(const ISkillCallbacksContext&) const override {}
    void Local_OnAttack(const ISkillCallbacksContext&) const override {}
    void Local_OnAttackDurationEnd(const ISkillCallbacksContext&) const override {}
    virtual const std::string& GetSkillIcon(const ISkillCallbacksContext&,
                                            const ISkillRuntimeProperties&) const {
        return _skillIcon;
    }
    virtual float GetCooldownDuration(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const {
        return _cooldownDuration;
    }
    virtual const std::string& GetAttackAnimation(const ISkillCallbacksContext&,
                                                  const ISkillRuntimeProperties&) const {
        return _attackAnimation;
    }
    virtual float GetAttackDuration(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const {
        return _attackDuration;
    }
    virtual float GetAttackDelay(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const {
        return _attackDelay;
    }
    virtual bool GetCantMoveDuringSkillDuration(const ISkillCallbacksContext&,
                                                const ISkillRuntimeProperties&) const {
        return _cantMoveDuringSkillDuration;
    }
    virtual bool GetCantCollectDuringSkillDuration(const ISkillCallbacksContext&,
                                                   const ISkillRuntimeProperties&) const {
        return _cantCollectDuringSkillDuration;
    }
    virtual ESkillAimMode GetSkillAimMode(const ISkillCallbacksContext&,
                                          const ISkillRuntimeProperties&) const {
        return _aimMode;
    }
    virtual const SkillTelegraphProperties& GetSkillTelegraphProperties(
        const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const {
        return _telegraphProperties;
    }

    // Caches the slot's state into its previous state when the bearer is a
    // player agent; the runtime calls it after the end hook.
    void Network_OnLateAttackDurationEnd(const ISkillCallbacksContext& context,
                                         const ISkillRuntimeProperties& properties) const;
    // Fills the localized name and description from "SkillLocalization"
    // ("{id}_Name", "{id}_Description"); a missing text keeps the configured one.
    void InitLocale();
    // Run as the asset loads: once localization is ready, and while the game
    // plays, InitLocale. An asset gone by then is left alone.
    void Local_StartInitLocale();

private:
    // Cleared when this asset goes, so a pending localization wait skips it;
    // a copy gets a flag of its own.
    struct AliveFlag {
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        AliveFlag() = default;
        AliveFlag(const AliveFlag&) {}
        AliveFlag& operator=(const AliveFlag&) { return *this; }
        ~AliveFlag() { *alive = false; }
    };
    AliveFlag _local_alive;
};

// Builds "GearSkillSO" documents as the class above and registers the
// shipped skill kinds. Idempotent.
void RegisterGearSkillTypes();

}  // namespace Quillmoor::Weapons
