// The screens' particle and material registries over the shipped effect
// templates and materials.

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidgets.h"
#include "ui/particles/ParticleManager.h"

using namespace Quillmoor;
using ParticleID = IParticleManager::ParticleID;

namespace {

// Loads the shipped particle templates and UI materials into two manager components and checks
// what they hand out: durations, effects placed in a holder, pooled touch effects and materials
// put on objects. The manual clock decides when an effect ends, and with that when its pooled
// holder is free again. The pool has to be created before the first effect is played from it. A
// request that cannot be met leaves the target as it was and logs a warning.
class ParticleManagerTest : public ::testing::Test {
protected:
    ParticleManagerTest() {
        loom::render::RegisterComponents();
        manager = loom::GameObject::Create("Particles")->AddComponent<ParticleManager>();
        EXPECT_TRUE(manager->LoadTemplates(std::string(QUILLMOOR_SOURCE_DIR) +
                                           "/content/Templates/UIParticles.json"));
        materials = loom::GameObject::Create("Materials")->AddComponent<MaterialManager>();
        EXPECT_TRUE(
            materials->LoadMaterials(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/UIMaterials.json"));
        root = loom::ui::UIRoot::inst();
    }
    loom::Engine engine{loom::ManualClockOptions()};
    ParticleManager* manager = nullptr;
    MaterialManager* materials = nullptr;
    loom::ui::UIRoot* root = nullptr;
};

TEST_F(ParticleManagerTest, EveryIdHasATemplateWhoseDurationIsTheLongestOfItsTree) {
    // COUNT is one past the last id, so it gives the number of names the list must hold, one for
    // each id.
    ASSERT_EQ(manager->allParticles.size(), static_cast<size_t>(ParticleID::COUNT));
    for (const auto& name : manager->allParticles) EXPECT_FALSE(name.empty());
    // The pool test further down relies on this half second for its timing.
    EXPECT_FLOAT_EQ(manager->GetParticleDuration(ParticleID::TouchScreenEffect), 0.5f);
    EXPECT_FLOAT_EQ(manager->GetParticleDuration(ParticleID::GachaSSR), 3.0f)
        << "a child lasts longer than the root";
    EXPECT_FLOAT_EQ(manager->GetParticleDuration(ParticleID::UpgradeEffect_Back), 2.0f)
        << "the root lasts longest";
    // COUNT itself names no effect, and its duration is 0.
    EXPECT_FLOAT_EQ(manager->GetParticleDuration(ParticleID::COUNT), 0.0f);
    EXPECT_EQ(ParticleManager::instance(), manager);
    EXPECT_EQ(MaterialManager::instance(), materials);
    EXPECT_EQ(materials->allMaterials.size(), static_cast<size_t>(MaterialManager::MaterialID::COUNT));
}

TEST_F(ParticleManagerTest, AnEffectInAHolderIsScaledOnAllAxesAndAnUnknownIdPlacesNothing) {
    auto holder = std::make_shared<loom::ui::UIGraph>();
    manager->CreateParticle(ParticleID::Hint, holder.get(), 4);
    ASSERT_NE(holder->nativeObject(), nullptr);
    EXPECT_EQ(holder->nativeObject()->transform()->localScale(), loom::Vector3(4, 4, 4));
    auto empty = std::make_shared<loom::ui::UIGraph>();
    loom::ScopedLogCapture log;
    manager->CreateParticle(ParticleID::COUNT, empty.get(), 1);
    // Emptying the name gives an id that is in range but has no template. Together with COUNT,
    // which is out of range, this covers two ways to find nothing, hence the two warnings expected
    // below.
    manager->allParticles[static_cast<size_t>(ParticleID::Hint_Slow)].clear();
    manager->CreateParticle(ParticleID::Hint_Slow, empty.get(), 1);
    EXPECT_EQ(empty->nativeObject(), nullptr);
    EXPECT_EQ((*log).Count(loom::LogLevel::Warning), 2u);
    EXPECT_TRUE((*log).Contains(loom::LogLevel::Warning, "CreateParticle: no particle_paper"));
}

TEST_F(ParticleManagerTest, TouchesReuseTheLastFreeHolderOnTopAndGrowThePoolOnlyWhenAllAreBusy) {
    manager->CreateHolderPool();
    auto sibling = std::make_shared<loom::ui::UIGraph>();
    root->AddChild(sibling);
    manager->PlayParticleFromPool(ParticleID::TouchScreenEffect, root, {10, 20, 0}, 1);
    // Only 0.2 s of the 0.5 s effect have passed, so the first holder is still busy and the next
    // play has to add a second one.
    engine.RunFrames(2, 0.1);
    manager->PlayParticleFromPool(ParticleID::TouchScreenEffect, root, {30, 40, 0}, 1);
    auto* pool = manager->particleComponentPool();
    ASSERT_EQ(pool->holders().size(), 2u) << "the first was still playing";
    // The side is given in the root's own units, so the content scale is divided out: at a factor
    // of 2 a holder would be 50 wide.
    const float side = 100.0f / root->contentScaleFactor();
    EXPECT_FLOAT_EQ(pool->holders()[0]->width(), side);
    // Another 0.8 s ends both effects, the first after 1.0 s and the second after 0.8 s, so both
    // holders are free for the third touch.
    engine.RunFrames(8, 0.1);
    EXPECT_FALSE(pool->hasAvailableHolder() && pool->holders()[1]->visible());
    EXPECT_TRUE(pool->hasAvailableHolder());
    root->AddChild(std::make_shared<loom::ui::UIGraph>());  // drawn above the holders meanwhile
    manager->PlayParticleFromPool(ParticleID::TouchScreenEffect, root, {50, 60, 0}, 1);
    ASSERT_EQ(pool->holders().size(), 2u);
    loom::ui::UIGraph* reused = pool->holders()[1].get();
    EXPECT_TRUE(reused->visible()) << "the later of the two in the list";
    EXPECT_FALSE(pool->holders()[0]->visible());
    EXPECT_FLOAT_EQ(reused->x(), 50);
    // The last child is drawn on top. Had the holder kept its old place among the children, the
    // graph added just before the third touch would cover it.
    EXPECT_EQ(root->GetChildIndex(reused), root->numChildren() - 1) << "re-added on top";
}

TEST_F(ParticleManagerTest, AMaterialGoesOnTheObjectAndAnUnknownIdLeavesItsOwn) {
    auto object = std::make_shared<loom::ui::UIGraph>();
    // Called on the class and not on the materials object; the material still comes from the list
    // the fixture has loaded.
    MaterialManager::CreateMaterial(MaterialManager::MaterialID::HologramEffect2, object.get());
    ASSERT_NE(object->material(), nullptr);
    EXPECT_EQ(object->material()->name(), "HologramEffect2");
    loom::ScopedLogCapture log;
    MaterialManager::CreateMaterial(MaterialManager::MaterialID::COUNT, object.get());
    EXPECT_TRUE((*log).Contains(loom::LogLevel::Warning, "CreateMaterial: no Material"));
    // The failed request must not clear the object's material, so the one set first is still
    // there.
    EXPECT_EQ(object->material()->name(), "HologramEffect2");
    EXPECT_FALSE(materials->LoadMaterials(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Data/missing.json"));
    // Loading a missing file returns false and leaves the three materials from the fixture in
    // place, so a failed reload does not empty the registry.
    EXPECT_EQ(materials->allMaterials.size(), 3u) << "a refused document keeps the list";
}

}  // namespace
