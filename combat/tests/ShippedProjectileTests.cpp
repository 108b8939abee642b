// The projectile definitions the content ships, in their one template table.

#include <gtest/gtest.h>

#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileTemplateTable.h"
#include "combat/tests/ShippedContent.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"

namespace Quillmoor::Core::Projectiles {
namespace {

// Checks the projectile template table from two sides. The first test loads the shipped table
// through the content system and compares each entry, by position, with an expected list. The
// second hands JSON text straight to the asset type registry, with no engine or catalogue, and
// expects an oversized table to be refused with an exception.
TEST(ShippedProjectiles, TheTableListsTheWeaponsProjectilesInOrderWithTheirKindsAndDamage) {
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterProjectileAssetTypes();
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "projectile-content-cache"));

    auto op = content.LoadAssetAsync<ProjectileTemplateTableSO>("Data/Projectiles/ProjectileTemplates.json");
    for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
    ASSERT_EQ(op.Status(), loom::content::OperationStatus::Succeeded) << op.ErrorMessage();
    const ProjectileTemplateTableSO* table = op.Result();
    const struct {
        const char* name;
        EProjectileBase kind;
        size_t actions;
    } expected[] = {
        {"DefaultWeaponProjectile", EProjectileBase::BoxAreaOfEffectProjectile, 2},  // weapon 1001
        {"BigBoneProjectile", EProjectileBase::BoxAreaOfEffectProjectile, 2},        // 11001
        {"MusketProjectile", EProjectileBase::SimpleKinematicBoxProjectile, 1},      // 11036
        {"MachineGunProjectile", EProjectileBase::SimpleKinematicBoxProjectile, 1},  // 11048
    };
    // Fatal, since the loop below takes the same index into the table and into the four expected
    // rows.
    ASSERT_EQ(table->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const ProjectileSO* so = table->Get(i);
        ASSERT_NE(so, nullptr) << i;
        EXPECT_EQ(so->assetName, expected[i].name);
        // Index and template must map both ways: Get(2) is MusketProjectile, and IndexOf of that
        // pointer is 2 again.
        EXPECT_EQ(table->IndexOf(so), i);
        auto description = so->GenerateProjectileProperties();
        EXPECT_EQ(description->ProjectileBase(), expected[i].kind) << expected[i].name;
        // Fatal, because element 0 is read next. The damage action comes first; the two box area
        // kinds carry one more action after it.
        ASSERT_EQ(description->ProjectileActionFieldsList().size(), expected[i].actions) << expected[i].name;
        EXPECT_EQ(description->ProjectileActionFieldsList()[0], so->_damageActionFields);
        loom::Vector3 extents, offset;
        EXPECT_TRUE(so->TryGetHitbox(extents, offset));
        EXPECT_GT(extents.x, 0.0f);
    }
    // One past the last index gives null, and a null template gives -1; neither lookup throws.
    EXPECT_EQ(table->Get(4), nullptr);
    EXPECT_EQ(table->IndexOf(nullptr), -1);
}

TEST(ShippedProjectiles, ATableOfMoreThan256TemplatesIsRefused) {
    // Registered here too, so this test also passes when run alone.
    RegisterProjectileAssetTypes();
    std::string text = R"({"_projectiles": [)";
    // The comma goes before every entry but the first. Null entries will do, as the refusal is
    // about the count: 257 is one over the limit.
    for (int i = 0; i < 257; ++i) text += std::string(i ? "," : "") + "null";
    text += "]}";
    try {
        loom::content::AssetTypes::Instance().Create("ProjectileTemplateTableSO", "Big", text);
        // Reached only if Create returns. An exception of another type is not caught below, and
        // GoogleTest reports it as a failure.
        FAIL() << "a table of 257 was read";
    } catch (const loom::content::ContentException& e) {
        EXPECT_EQ(e.kind(), loom::content::ContentErrorKind::InvalidBundle);
        EXPECT_NE(std::string(e.what()).find("257 projectile templates, at most 256"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
