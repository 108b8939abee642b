/*
 * Turns a designer's projectile asset into the run-time description that gets fired, and teaches
 * the content layer to read such assets. The asset owns one settings record for each motion kind
 * and action, chosen or not, and the methods here rely on those records never being null: the
 * constructor creates them and the reader fills gaps again after parsing. Generating a description
 * hands over pointers to these same records, while cloning copies values into records of its own,
 * so two assets stay independent but an asset and its descriptions do not.
 */
#include "combat/projectiles/ProjectileSO.h"

#include "combat/projectiles/ProjectileTemplateTable.h"
#include "platform/content/ContentError.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Core::Projectiles {

// The switch has no default case, so a compiler can warn when a new kind is added without a name.
// A number outside the enumeration, which a cast can produce, drops through to the last return.
const char* ToString(EProjectileBase projectileBase) {
    switch (projectileBase) {
        case EProjectileBase::SimpleKinematicBoxProjectile:
            return "SimpleKinematicBoxProjectile";
        case EProjectileBase::BoxAreaOfEffectProjectile:
            return "BoxAreaOfEffectProjectile";
        case EProjectileBase::KinematicHomingBoxProjectile:
            return "KinematicHomingBoxProjectile";
        case EProjectileBase::KinematicLobProjectile:
            return "KinematicLobProjectile";
    }
    return "Unknown";
}

// The motion kind, the display and the actions are still unset in the result; ProjectileSO adds
// them on top. Each call makes a new object, so the caller may go on changing it.
std::shared_ptr<WeaponProjectileProperties> ProjectileStat::GenerateProjectileProperties() const {
    auto properties = std::make_shared<WeaponProjectileProperties>();
    properties->WithFireProperties(WeaponProjectileFireProperties()
                                       .WithFireFromGunPoint(FireFromGunPoint)
                                       .WithOffsetDistance(FireOffsetDistance));
    return properties;
}

namespace {

// Creates a default record just where the pointer is null. An existing record keeps both its
// values and its address, so running this twice changes nothing.
template <class T>
void Fill(std::shared_ptr<T>& record) {
    if (!record) record = std::make_shared<T>();
}

// Copies values, not the pointer; sharing the source's record would let an edit of one asset show
// up in the other. The own record is written in place, so descriptions generated from this asset
// earlier see the new values. A null source leaves the own record's values as they were.
template <class T>
void CloneRecord(std::shared_ptr<T>& own, const std::shared_ptr<T>& source) {
    Fill(own);
    if (source) own->CloneFrom(*source);
}

}  // namespace

// Gives an asset made in code the same complete set of records as one read from content, so
// SetHitbox and TryGetHitbox can dereference them without a check.
ProjectileSO::ProjectileSO() {
    FillMissingRecords();
}

void ProjectileSO::FillMissingRecords() {
    Fill(_simpleKinematicBoxProjectileFields);
    Fill(_boxAreaOfEffectProjectileFields);
    Fill(_kinematicHomingBoxProjectileFields);
    Fill(_kinematicLobProjectileFields);
    Fill(_damageActionFields);
    Fill(_healActionFields);
    Fill(_impactActionFields);
    Fill(_KnockbackActionFields);
    Fill(_RespawnProjectileActionFields);
    Fill(_SpawnProjectileActionFields);
    Fill(_AddBuffActionFields);
    // The list keeps its length: null entries get a default record, and an empty list stays empty.
    for (auto& record : _InvokeSpawnerCallbackActionFieldsList) Fill(record);
}

// Starts from the fire settings, then adds display, name, motion and actions. The records are
// passed as shared pointers, so they outlive the asset while a description holds them, and a later
// SetHitbox or CloneFrom on the asset reaches descriptions that already exist.
std::shared_ptr<WeaponProjectileProperties> ProjectileSO::GenerateProjectileProperties() const {
    auto properties = _baseStats.GenerateProjectileProperties();
    properties->WithDisplayPrefab(DisplayPrefab()).WithArtName(assetName);
    // The settings of the kinds not chosen stay in the asset and never reach the description. A
    // new kind needs a case here, or its description is returned without a motion.
    switch (_projectileBase) {
        case EProjectileBase::SimpleKinematicBoxProjectile:
            properties->WithProjectileBase(_simpleKinematicBoxProjectileFields);
            break;
        case EProjectileBase::BoxAreaOfEffectProjectile:
            properties->WithProjectileBase(_boxAreaOfEffectProjectileFields);
            break;
        case EProjectileBase::KinematicHomingBoxProjectile:
            properties->WithProjectileBase(_kinematicHomingBoxProjectileFields);
            break;
        case EProjectileBase::KinematicLobProjectile:
            properties->WithProjectileBase(_kinematicLobProjectileFields);
            break;
    }
    // The fixed order, whatever order the designer set the flags in;
    // spawner callbacks come last.
    if (_hasDamageAction) properties->WithProjectileAction(_damageActionFields);
    // A record exists even for an action nobody asked for, so the flag alone decides whether it
    // joins; a null check would add them all.
    if (_hasHealAction) properties->WithProjectileAction(_healActionFields);
    if (_hasImpactAction) properties->WithProjectileAction(_impactActionFields);
    if (_hasKnockbackAction) properties->WithProjectileAction(_KnockbackActionFields);
    if (_hasRespawnProjectileAction) properties->WithProjectileAction(_RespawnProjectileActionFields);
    if (_hasSpawnProjectileAction) properties->WithProjectileAction(_SpawnProjectileActionFields);
    if (_hasAddBuffAction) properties->WithProjectileAction(_AddBuffActionFields);
    // Unlike the other actions, this one can occur several times: three entries add three actions
    // in list order, and a set flag with an empty list adds none.
    if (_hasInvokeSpawnerCallbackAction) {
        for (const auto& callback : _InvokeSpawnerCallbackActionFieldsList)
            properties->WithProjectileAction(callback);
    }
    return properties;
}

// Settings are copied for the kinds and actions that are switched off too, so switching one on
// later in the clone finds the source's values.
void ProjectileSO::CloneFrom(const ProjectileSO& source) {
    _baseStats.CloneFrom(source._baseStats);
    _projectileBase = source._projectileBase;
    CloneRecord(_simpleKinematicBoxProjectileFields, source._simpleKinematicBoxProjectileFields);
    CloneRecord(_boxAreaOfEffectProjectileFields, source._boxAreaOfEffectProjectileFields);
    CloneRecord(_kinematicHomingBoxProjectileFields, source._kinematicHomingBoxProjectileFields);
    CloneRecord(_kinematicLobProjectileFields, source._kinematicLobProjectileFields);
    _hasDamageAction = source._hasDamageAction;
    CloneRecord(_damageActionFields, source._damageActionFields);
    _hasHealAction = source._hasHealAction;
    CloneRecord(_healActionFields, source._healActionFields);
    _hasImpactAction = source._hasImpactAction;
    CloneRecord(_impactActionFields, source._impactActionFields);
    _hasKnockbackAction = source._hasKnockbackAction;
    CloneRecord(_KnockbackActionFields, source._KnockbackActionFields);
    _hasRespawnProjectileAction = source._hasRespawnProjectileAction;
    CloneRecord(_RespawnProjectileActionFields, source._RespawnProjectileActionFields);
    _hasSpawnProjectileAction = source._hasSpawnProjectileAction;
    CloneRecord(_SpawnProjectileActionFields, source._SpawnProjectileActionFields);
    _hasAddBuffAction = source._hasAddBuffAction;
    CloneRecord(_AddBuffActionFields, source._AddBuffActionFields);
    _hasInvokeSpawnerCallbackAction = source._hasInvokeSpawnerCallbackAction;
    // This list is rebuilt with new records, not written in place, because the lengths may differ.
    // Descriptions generated before keep the old callback records alive and unchanged.
    _InvokeSpawnerCallbackActionFieldsList.clear();
    for (const auto& callback : source._InvokeSpawnerCallbackActionFieldsList) {
        auto copy = std::make_shared<InvokeSpawnerCallbackActionFields>();
        // A null entry in the source becomes a default record, which keeps the positions of both
        // lists in step and the copy free of nulls.
        if (callback) copy->CloneFrom(*callback);
        _InvokeSpawnerCallbackActionFieldsList.push_back(copy);
    }
}

// Writes to the three box kinds whichever is selected, so changing the kind afterwards keeps the
// same box.
void ProjectileSO::SetHitbox(loom::Vector3 boxExtents, loom::Vector2 boxOffset) {
    _simpleKinematicBoxProjectileFields->BoxExtents = boxExtents;
    _simpleKinematicBoxProjectileFields->BoxOffset = boxOffset;
    _boxAreaOfEffectProjectileFields->BoxExtents = boxExtents;
    _boxAreaOfEffectProjectileFields->BoxOffset = boxOffset;
    _kinematicHomingBoxProjectileFields->BoxExtents = boxExtents;
    _kinematicHomingBoxProjectileFields->BoxOffset = boxOffset;
}

bool ProjectileSO::TryGetHitbox(loom::Vector3& boxExtents, loom::Vector3& boxOffset) const {
    // A generic lambda, because the three records are separate types that merely have the same two
    // member names. It returns true so that a case can fill the results and leave in one
    // statement. The stored offset is two-dimensional and gains a zero z here.
    auto take = [&](const auto& fields) {
        boxExtents = fields->BoxExtents;
        boxOffset = {fields->BoxOffset.x, fields->BoxOffset.y, 0.0f};
        return true;
    };
    switch (_projectileBase) {
        case EProjectileBase::SimpleKinematicBoxProjectile:
            return take(_simpleKinematicBoxProjectileFields);
        case EProjectileBase::BoxAreaOfEffectProjectile:
            return take(_boxAreaOfEffectProjectileFields);
        case EProjectileBase::KinematicHomingBoxProjectile:
            return take(_kinematicHomingBoxProjectileFields);
        // The lob kind lands here, as does a value outside the enumeration.
        default:
            break;
    }
    loom::Log::Error(
        loom::Format("Unknown projectile base {0}! returning default...", ToString(_projectileBase)));
    boxExtents = loom::Vector3::zero();
    boxOffset = loom::Vector3::zero();
    return false;
}

loom::content::TemplateAsset* ProjectileSO::DisplayPrefab() const {
    return Core::Asset::GameObjectAssetSOUtilities::GetPrefab(_projectileDisplayAssetSO.Get());
}

// Ties the names used in content to the members, for the reader registered below. The mixed
// capitals are part of the names: changing a string here means that existing documents no longer
// reach that member. A new member has to be added to this list to be read at all.
void ProjectileSO::Reflect(loom::Fields<ProjectileSO>& f) {
    f.Inherit<loom::content::DataAsset>()
        .Add("_baseStats", &ProjectileSO::_baseStats)
        .Add("_projectileDisplayAssetSO", &ProjectileSO::_projectileDisplayAssetSO)
        .Add("_projectileBase", &ProjectileSO::_projectileBase)
        .Add("_simpleKinematicBoxProjectileFields", &ProjectileSO::_simpleKinematicBoxProjectileFields)
        .Add("_boxAreaOfEffectProjectileFields", &ProjectileSO::_boxAreaOfEffectProjectileFields)
        .Add("_kinematicHomingBoxProjectileFields", &ProjectileSO::_kinematicHomingBoxProjectileFields)
        .Add("_kinematicLobProjectileFields", &ProjectileSO::_kinematicLobProjectileFields)
        .Add("_hasDamageAction", &ProjectileSO::_hasDamageAction)
        .Add("_damageActionFields", &ProjectileSO::_damageActionFields)
        .Add("_hasHealAction", &ProjectileSO::_hasHealAction)
        .Add("_healActionFields", &ProjectileSO::_healActionFields)
        .Add("_hasImpactAction", &ProjectileSO::_hasImpactAction)
        .Add("_impactActionFields", &ProjectileSO::_impactActionFields)
        .Add("_hasKnockbackAction", &ProjectileSO::_hasKnockbackAction)
        .Add("_KnockbackActionFields", &ProjectileSO::_KnockbackActionFields)
        .Add("_hasRespawnProjectileAction", &ProjectileSO::_hasRespawnProjectileAction)
        .Add("_RespawnProjectileActionFields", &ProjectileSO::_RespawnProjectileActionFields)
        .Add("_hasSpawnProjectileAction", &ProjectileSO::_hasSpawnProjectileAction)
        .Add("_SpawnProjectileActionFields", &ProjectileSO::_SpawnProjectileActionFields)
        .Add("_hasAddBuffAction", &ProjectileSO::_hasAddBuffAction)
        .Add("_AddBuffActionFields", &ProjectileSO::_AddBuffActionFields)
        .Add("_hasInvokeSpawnerCallbackAction", &ProjectileSO::_hasInvokeSpawnerCallbackAction)
        .Add("_InvokeSpawnerCallbackActionFieldsList", &ProjectileSO::_InvokeSpawnerCallbackActionFieldsList);
}

// The work sits in the initialiser of a static local, which the language runs once even when
// threads arrive together; later calls find it done. Should it throw, the static stays
// uninitialised and the next call tries again.
void RegisterProjectileAssetTypes() {
    static const bool registered = [] {
        Core::Asset::RegisterAssetDatabaseTypes();
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterCast<ProjectileSO>();
        types.Register("ProjectileSO", [](std::string_view key, std::string_view text) {
            auto asset = std::make_unique<ProjectileSO>();
            loom::content::detail::ReadDataAsset(loom::FieldsOf<ProjectileSO>(), "ProjectileSO", asset.get(),
                                                 key, text);
            // The constructor has already filled the records, but that was before parsing; this
            // second pass covers null records and null callback entries left by the read.
            asset->FillMissingRecords();
            return std::unique_ptr<loom::content::Asset>(std::move(asset));
        });
        types.RegisterCast<ProjectileTemplateTableSO>();
        types.Register("ProjectileTemplateTableSO", [](std::string_view key, std::string_view text) {
            auto table = std::make_unique<ProjectileTemplateTableSO>();
            loom::content::detail::ReadDataAsset(loom::FieldsOf<ProjectileTemplateTableSO>(),
                                                 "ProjectileTemplateTableSO", table.get(), key, text);
            // A later position could not be told apart from an earlier one on the wire.
            if (table->Count() > ProjectileTemplateTableSO::kMaxTemplates) {
                // Throwing here destroys the table through its unique_ptr, so a table that is too
                // long never reaches a caller.
                throw loom::content::ContentException(
                    loom::content::ContentErrorKind::InvalidBundle,
                    loom::Format("{0}: {1} projectile templates, at most {2} can be told apart", key,
                                 table->Count(), ProjectileTemplateTableSO::kMaxTemplates));
            }
            return std::unique_ptr<loom::content::Asset>(std::move(table));
        });
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Core::Projectiles
