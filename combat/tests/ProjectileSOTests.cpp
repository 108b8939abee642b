// Projectile definitions: the kind they select, the fixed order of their
// actions, hit boxes, copies, and reading them from a document.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "combat/projectiles/ProjectileSO.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Core::Projectiles {
namespace {

// Checks how a projectile definition becomes a description: GenerateProjectileProperties picks the
// settings record named by _projectileBase and lists the enabled action records in a fixed order.
// The description points at the asset's own records, so the tests compare pointers as well as
// values. Further tests cover the hit box, which the lob kind lacks, CloneFrom, which copies
// values into records the target already has, and creation from JSON through the AssetTypes
// registry, which the tests fill first with RegisterProjectileAssetTypes.
TEST(ProjectileDefinition, SelectsTheSettingsOfItsKind) {
    ProjectileSO so;
    // The pointers are taken before a kind is selected and compared by identity, so a description
    // that returned an equal copy of the record would fail.
    const struct {
        EProjectileBase kind;
        std::shared_ptr<ProjectileBaseFields> fields;
    } cases[] = {
        {EProjectileBase::SimpleKinematicBoxProjectile, so._simpleKinematicBoxProjectileFields},
        {EProjectileBase::BoxAreaOfEffectProjectile, so._boxAreaOfEffectProjectileFields},
        {EProjectileBase::KinematicHomingBoxProjectile, so._kinematicHomingBoxProjectileFields},
        {EProjectileBase::KinematicLobProjectile, so._kinematicLobProjectileFields},
    };
    for (const auto& c : cases) {
        so._projectileBase = c.kind;
        auto description = so.GenerateProjectileProperties();
        EXPECT_EQ(description->GetProjectileBaseFields(), c.fields) << ToString(c.kind);
        EXPECT_EQ(description->ProjectileBase(), c.kind);
    }
    // The description refers to the asset's records: a later change is seen.
    auto description = so.GenerateProjectileProperties();
    // The loop left the lob kind selected, so this is the record that the description holds.
    so._kinematicLobProjectileFields->MaxTime = 3.0f;
    EXPECT_FLOAT_EQ(description->GetProjectileBaseFields()->MaxTime, 3.0f);
}

// The flags are set in a different order from the expected list, so the order has to come from
// GenerateProjectileProperties and not from the order of assignment.
TEST(ProjectileDefinition, ActionsComeInTheFixedOrderWithCallbacksLast) {
    ProjectileSO so;
    so._baseStats.FireFromGunPoint = true;
    so._baseStats.FireOffsetDistance = 0.25f;
    so._hasAddBuffAction = true;
    so._hasKnockbackAction = true;
    so._hasDamageAction = true;
    so._hasSpawnProjectileAction = true;
    // The list is filled while its flag is still off. The first description therefore has four
    // entries: callback records count for nothing until _hasInvokeSpawnerCallbackAction is set.
    so._InvokeSpawnerCallbackActionFieldsList = {std::make_shared<InvokeSpawnerCallbackActionFields>(),
                                                 std::make_shared<InvokeSpawnerCallbackActionFields>()};
    auto without = so.GenerateProjectileProperties();
    const std::vector<std::shared_ptr<ProjectileActionFields>> expected = {
        so._damageActionFields, so._KnockbackActionFields, so._SpawnProjectileActionFields,
        so._AddBuffActionFields};
    EXPECT_EQ(without->ProjectileActionFieldsList(), expected);
    EXPECT_TRUE(without->Fire().FireFromGunPoint());
    EXPECT_FLOAT_EQ(without->Fire().OffsetDistance(), 0.25f);

    so._hasInvokeSpawnerCallbackAction = true;
    so._hasHealAction = true;
    so._hasImpactAction = true;
    so._hasRespawnProjectileAction = true;
    // Generated again because the flags have changed since the first description. Seven single
    // records and two callbacks give nine entries, with the callbacks in their own list order.
    auto all = so.GenerateProjectileProperties();
    const std::vector<std::shared_ptr<ProjectileActionFields>> full = {
        so._damageActionFields,
        so._healActionFields,
        so._impactActionFields,
        so._KnockbackActionFields,
        so._RespawnProjectileActionFields,
        so._SpawnProjectileActionFields,
        so._AddBuffActionFields,
        so._InvokeSpawnerCallbackActionFieldsList[0],
        so._InvokeSpawnerCallbackActionFieldsList[1]};
    EXPECT_EQ(all->ProjectileActionFieldsList(), full);
    EXPECT_TRUE(so._damageActionFields->ShowTargetRelationshipField());
    EXPECT_FALSE(so._SpawnProjectileActionFields->ShowTargetRelationshipField());
}

// One SetHitbox call serves all three box kinds, so it must write to each kind's record and not
// just to the selected one. The offset has two components and comes back with z = 0.
TEST(ProjectileDefinition, HitboxesBelongToTheBoxKindsOnly) {
    ProjectileSO so;
    so.SetHitbox({0.3f, 0.2f, 1.0f}, {0.1f, -0.1f});
    loom::Vector3 extents, offset;
    for (EProjectileBase kind :
         {EProjectileBase::SimpleKinematicBoxProjectile, EProjectileBase::BoxAreaOfEffectProjectile,
          EProjectileBase::KinematicHomingBoxProjectile}) {
        so._projectileBase = kind;
        ASSERT_TRUE(so.TryGetHitbox(extents, offset)) << ToString(kind);
        EXPECT_FLOAT_EQ(extents.x, 0.3f);
        EXPECT_FLOAT_EQ(extents.z, 1.0f);
        EXPECT_FLOAT_EQ(offset.y, -0.1f);
        EXPECT_FLOAT_EQ(offset.z, 0.0f);
    }
    // extents and offset still hold the values of the last box kind here, so the zero checks below
    // show that the failing call resets its outputs and does not merely return false.
    so._projectileBase = EProjectileBase::KinematicLobProjectile;
    // Opened after the loop, so the captured line belongs to the lob kind.
    loom::ScopedLogCapture log;
    EXPECT_FALSE(so.TryGetHitbox(extents, offset));
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error,
                              "Unknown projectile base KinematicLobProjectile! returning default..."));
    EXPECT_EQ(extents.sqrMagnitude(), 0.0f);
    EXPECT_EQ(offset.sqrMagnitude(), 0.0f);
}

// CloneFrom copies into the records the target already owns, so pointers taken from it earlier
// stay valid and show the new values. The callback list can differ in length between the two, so
// its entries are made anew.
TEST(ProjectileDefinition, ACopyKeepsItsOwnRecordsAndMakesNewCallbackRecords) {
    ProjectileSO source;
    source._projectileBase = EProjectileBase::KinematicHomingBoxProjectile;
    source._kinematicHomingBoxProjectileFields->BoxExtents = {2.0f, 3.0f, 0.0f};
    source._kinematicHomingBoxProjectileFields->InitializeRotationWithFireDirection = false;
    source._hasDamageAction = true;
    source._damageActionFields->HitHeight = EHitHeight::LOW;
    source._hasInvokeSpawnerCallbackAction = true;
    source._InvokeSpawnerCallbackActionFieldsList = {std::make_shared<InvokeSpawnerCallbackActionFields>()};

    ProjectileSO copy;
    // Kept from before the clone. If CloneFrom swapped in the source's records, these pointers
    // would no longer match.
    const auto ownHoming = copy._kinematicHomingBoxProjectileFields;
    const auto ownDamage = copy._damageActionFields;
    copy.CloneFrom(source);
    EXPECT_EQ(copy._kinematicHomingBoxProjectileFields, ownHoming);
    EXPECT_EQ(copy._damageActionFields, ownDamage);
    EXPECT_EQ(copy._projectileBase, EProjectileBase::KinematicHomingBoxProjectile);
    EXPECT_FLOAT_EQ(copy._kinematicHomingBoxProjectileFields->BoxExtents.y, 3.0f);
    EXPECT_FALSE(copy._kinematicHomingBoxProjectileFields->InitializeRotationWithFireDirection);
    EXPECT_TRUE(copy._hasDamageAction);
    EXPECT_EQ(copy._damageActionFields->HitHeight, EHitHeight::LOW);
    ASSERT_EQ(copy._InvokeSpawnerCallbackActionFieldsList.size(), 1u);
    EXPECT_NE(copy._InvokeSpawnerCallbackActionFieldsList[0],
              source._InvokeSpawnerCallbackActionFieldsList[0]);
    // Cloned action records share one relationship object.
    copy._damageActionFields->TargetRelationship->Friendly = true;
    // Unlike HitHeight, which is copied by value, the relationship is reached through a shared
    // pointer. Editing it in a cloned definition therefore changes the source too.
    EXPECT_TRUE(source._damageActionFields->TargetRelationship->Friendly);
}

TEST(ProjectileDefinition, ReadsFromADocumentAndFillsWhatItLeavesOut) {
    // Create finds the type by its name, so the registration has to come first. Both document
    // tests call this, so it must bear being repeated within one process.
    RegisterProjectileAssetTypes();
    // Enums are written as numbers: kind 1 is the box area of effect and HitHeight 1 is HIGH.
    // Knockback is switched on although its record is null, and the simple kinematic record is
    // left out altogether.
    const char* text = R"({
        "name": "Bolt",
        "_baseStats": {"FireFromGunPoint": true, "FireOffsetDistance": 0.5},
        "_projectileBase": 1,
        "_boxAreaOfEffectProjectileFields": {"MaxTime": 0.5, "BoxExtents": [1, 2, 0]},
        "_hasKnockbackAction": true,
        "_hasDamageAction": true,
        "_damageActionFields": {"HitHeight": 1, "TargetRelationship": {"Friendly": true, "Hostile": false}},
        "_KnockbackActionFields": null
    })";
    auto asset =
        loom::content::AssetTypes::Instance().Create("ProjectileSO", "Data/Projectiles/Bolt.json", text);
    // The asset comes back under a more general type. The cast gives null if the registry built
    // something else, hence the ASSERT before it is used.
    auto* so = dynamic_cast<ProjectileSO*>(asset.get());
    ASSERT_NE(so, nullptr);
    auto description = so->GenerateProjectileProperties();
    EXPECT_EQ(description->ProjectileBase(), EProjectileBase::BoxAreaOfEffectProjectile);
    EXPECT_FLOAT_EQ(description->GetProjectileBaseFields()->MaxTime, 0.5f);
    EXPECT_TRUE(description->Fire().FireFromGunPoint());
    ASSERT_EQ(description->ProjectileActionFieldsList().size(), 2u);
    // The document names the knockback flag before the damage flag, yet damage still comes first.
    EXPECT_EQ(description->ProjectileActionFieldsList()[0], so->_damageActionFields);
    EXPECT_EQ(description->ProjectileActionFieldsList()[1], so->_KnockbackActionFields);
    EXPECT_NE(so->_KnockbackActionFields, nullptr) << "a record left null is made anew";
    EXPECT_EQ(so->_damageActionFields->HitHeight, EHitHeight::HIGH);
    const TargetRelationship r = so->_damageActionFields->TargetRelationship->ToStruct();
    EXPECT_EQ(r.Friendly, 1);
    EXPECT_EQ(r.Hostile, 0);
    // The document does not mention Neutral, so it keeps its default, which is on. ToStruct turns
    // the flags into 1 and 0.
    EXPECT_EQ(r.Neutral, 1);
    EXPECT_NE(so->_simpleKinematicBoxProjectileFields, nullptr);
    // A missing field falls back to its default, but a field of the wrong JSON type throws, so a
    // caller that loads documents has to expect an exception.
    EXPECT_THROW(
        loom::content::AssetTypes::Instance().Create("ProjectileSO", "Bad", R"({"_projectileBase": "x"})"),
        std::exception);
}

// The document gives MainAttribute 2, read as Occult, and KnockbackType 1, read as Explode.
// StunDuration 0.5 and HealAmount 10 are not in the text and are therefore defaults.
TEST(ProjectileDefinition, ActionRecordsReadTheirOwnValuesAndKeepDefaultsOtherwise) {
    RegisterProjectileAssetTypes();
    // Damage is the one action switched on, yet the knockback and buff values are read too: the
    // flags decide what a description lists, not what is loaded.
    const char* text = R"({
        "name": "Slam",
        "_hasDamageAction": true,
        "_damageActionFields": {"BasePotency": 50, "PotencyFluctuation": 0.1, "MainAttribute": 2},
        "_KnockbackActionFields": {"KnockbackType": 1, "Force": 6},
        "_AddBuffActionFields": {"BuffIDsToAdd": [7, 9]}
    })";
    auto asset =
        loom::content::AssetTypes::Instance().Create("ProjectileSO", "Data/Projectiles/Slam.json", text);
    auto* so = dynamic_cast<ProjectileSO*>(asset.get());
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->_damageActionFields->BasePotency, 50);
    EXPECT_FLOAT_EQ(so->_damageActionFields->PotencyFluctuation, 0.1f);
    EXPECT_EQ(so->_damageActionFields->MainAttribute, EAttribute::Occult);
    EXPECT_EQ(so->_KnockbackActionFields->KnockbackType, EKnockbackType::Explode);
    EXPECT_FLOAT_EQ(so->_KnockbackActionFields->Force, 6.0f);
    EXPECT_FLOAT_EQ(so->_KnockbackActionFields->StunDuration, 0.5f);
    EXPECT_EQ(so->_AddBuffActionFields->BuffIDsToAdd, (std::vector<int32_t>{7, 9}));
    EXPECT_EQ(so->_healActionFields->HealAmount, 10);
    // A copy carries the values too.
    DamageActionFields copy;
    // The clone has to carry the damage values themselves, besides what action records have in
    // common.
    copy.CloneFrom(*so->_damageActionFields);
    EXPECT_EQ(copy.BasePotency, 50);
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
