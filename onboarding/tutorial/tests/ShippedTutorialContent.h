#pragma once
// What the tests of the shipped tutorial content share: the kinds its
// documents name, and loading one asset through the content system.

#include <gtest/gtest.h>

#include <string>

#include "campaigns/chapters/CampaignUtilities.h"
#include "combat/buffs/Effects.h"
#include "combat/buffs/StatusEffects.h"
#include "enemies/content/EnemyContent.h"
#include "inventory/CraftingManager.h"
#include "maps/definitions/MapDataLinks.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/net/NetComponents.h"
#include "platform/pathfinding/PathfindingComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/tilemap/TilemapComponents.h"

namespace Quillmoor::TutorialTesting {

template <class T>
T* Load(loom::Engine& engine, loom::content::ContentSystem& content, const std::string& key) {
    auto op = content.LoadAssetAsync<T>(key);
    for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
    EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
    return op.Result();
}

inline void RegisterContentTypes() {
    RegisterBuffAssetTypes();
    RegisterStatusEffectTypes();
    RegisterTutorialTypes();
    loom::physics::RegisterComponents();
    loom::net::RegisterComponents();
    loom::render::RegisterComponents();
    RegisterInventoryAssetTypes();
    Maps::RegisterMapTypes();
    loom::pathfinding::RegisterComponents();
    loom::tilemap::RegisterComponents();
    // The lessons' enemy trees are content assets; the map list's missions
    // name their wave enemies' templates.
    Enemies::RegisterEnemyContentTypes();
    Enemies::RegisterEnemyTemplates();
    // The missions' zones (the secret base's among them).
    Campaigns::RegisterCampaignChapterTypes();
}

}  // namespace Quillmoor::TutorialTesting
