// The runtime description of a projectile and the fallback stat getters.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "combat/projectiles/StatGetters.h"
#include "combat/projectiles/WeaponProjectileProperties.h"

#include "platform/engine/Reflection.h"

namespace Quillmoor::Core::Projectiles {
namespace {

// The smallest concrete kind: it names its projectile base and adds no fields. Reflect passes on
// the inherited ones, which is what lets the base settings be read from data.
class BoxFields final : public ProjectileBaseFields {
public:
    EProjectileBase ProjectileBase() const override { return EProjectileBase::BoxAreaOfEffectProjectile; }
    static void Reflect(loom::Fields<BoxFields>& f) { f.Inherit<ProjectileBaseFields>(); }
};

// Two empty action types, so that the test can add two different actions and check their order.
// They carry only the inherited matching fields.
class Damage final : public ProjectileActionFields {};
class Knockback final : public ProjectileActionFields {};

TEST(ProjectileDescription, ANewDescriptionIsEmptyAndBuildersChainInOrder) {
    WeaponProjectileProperties description;
    EXPECT_EQ(description.DisplayPrefab(), nullptr);
    EXPECT_TRUE(description.ProjectileActionFieldsList().empty());
    EXPECT_FALSE(description.Fire().FireFromGunPoint());
    EXPECT_EQ(description.Fire().OffsetDistance(), 0.0f);

    auto box = std::make_shared<BoxFields>();
    auto damage = std::make_shared<Damage>();
    auto knockback = std::make_shared<Knockback>();
    // The result of the chain is dropped and the checks read the description itself, so each
    // builder has to change the object it is called on and not a copy.
    description.WithProjectileBase(box)
        .WithProjectileAction(damage)
        .WithProjectileAction(knockback)
        .WithFireProperties(
            WeaponProjectileFireProperties().WithFireFromGunPoint(true).WithOffsetDistance(0.4f));
    EXPECT_EQ(description.ProjectileBase(), EProjectileBase::BoxAreaOfEffectProjectile);
    EXPECT_EQ(description.GetProjectileBaseFields(), box);  // the asset's own record, not a copy
    ASSERT_EQ(description.ProjectileActionFieldsList().size(), 2u);
    // The action added first comes first in the list.
    EXPECT_EQ(description.ProjectileActionFieldsList()[0], damage);
    EXPECT_TRUE(description.Fire().FireFromGunPoint());
    EXPECT_FLOAT_EQ(description.Fire().OffsetDistance(), 0.4f);

    // The kind's base settings and an action's matching fields start from their defaults.
    EXPECT_TRUE(box->IgnoreSpawnerHitbox);
    EXPECT_FLOAT_EQ(box->MaxTime, 10.0f);
    EXPECT_EQ(damage->HitHeight, EHitHeight::MID);
    // By default an action leaves out friendly targets and accepts hostile and neutral ones, with
    // 0 for no and 1 for yes.
    const TargetRelationship r = damage->TargetRelationship->ToStruct();
    EXPECT_EQ(r.Friendly, 0);
    EXPECT_EQ(r.Hostile, 1);
    EXPECT_EQ(r.Neutral, 1);
    EXPECT_FALSE(damage->TargetSameFaction);
}

TEST(ProjectileDescription, AKindsRecordReadsTheBaseSettingsFromData) {
    BoxFields box;
    loom::FieldReadContext ctx;
    // Names only three fields. MaxTime and IgnoreSpawnerHitbox differ from their defaults of 10
    // and true, so a value that was not read would be noticed.
    const auto json =
        loom::Json::parse(R"({"MaxTime": 2.5, "IgnoreSpawnerHitbox": false, "ActivateSFX": "Hit"})");
    ASSERT_TRUE(loom::ReadFields(loom::FieldsOf<BoxFields>(), "BoxFields", &box, json, ctx));
    EXPECT_FLOAT_EQ(box.MaxTime, 2.5f);
    EXPECT_FALSE(box.IgnoreSpawnerHitbox);
    EXPECT_EQ(box.ActivateSFX, "Hit");
    // This field is absent from the data and must keep its default.
    EXPECT_EQ(box.OnSpawnCameraShakeAmplitude.x, 1.0f);
    BoxFields copy;
    // The copy starts with a MaxTime of 10, so finding 2.5 afterwards proves that the value came
    // from the source record.
    copy.CloneFrom(box);
    EXPECT_FLOAT_EQ(copy.MaxTime, 2.5f);
}

TEST(ProjectileStatGetters, FallbacksAnswerOneValueForEveryAttribute) {
    // One getter is given a value and the other is not, in which case it answers zero.
    const DummyAttackStatGetter seven(7.5f);
    const DummyAttackStatGetter none;
    const DummyDefenceStatGetter defence;
    // The attribute must make no difference to the answer, so several are asked for.
    for (EAttribute a : {EAttribute::Strength, EAttribute::Tech, EAttribute::Occult}) {
        EXPECT_EQ(seven.GetAttackStat(a), 7.5f);
        EXPECT_EQ(none.GetAttackStat(a), 0.0f);
        EXPECT_EQ(defence.GetDefenceStat(a), 0.0f);
    }
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
