/*
 * Registers asset and component types in one call, then turns asynchronous loads into blocking
 * ones by stepping the engine until they finish or a frame limit runs out. Types are registered
 * first, then content is loaded, and scripts run on a dialogue manager the caller supplies.
 * Failures are recorded as non-fatal expectations, so each helper returns to its caller even when
 * something went wrong.
 */
#pragma once
// What the tests of the shipped chapter scenes share: the asset and scene
// types the scenes name, a blocking load through the content system, a
// dialogue display that shows nothing and a script run on the quest side.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agents/records/CharacterData.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "combat/buffs/Effects.h"
#include "combat/buffs/StatusEffects.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "core/data/DataAssetTypes.h"
#include "enemies/content/EnemyContent.h"
#include "inventory/CraftingManager.h"
#include "maps/definitions/MapDataLinks.h"
#include "platform/content/ContentSystem.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/tests/SilentDialogueUI.h"
#include "platform/engine/Engine.h"
#include "platform/net/NetComponents.h"
#include "platform/pathfinding/PathfindingComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/display/WeaponAssets.h"
#include "weapons/skills/GearSkillKinds.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor::Campaigns::testing {

// Called at the very start of a fixture's SetUp, ahead of the peers and the content system, so the
// types are known by the time a scene or asset names them.
inline void RegisterShippedTypes() {
    RegisterDataAssetTypes();
    RegisterBuffAssetTypes();
    RegisterStatusEffectTypes();
    Core::Projectiles::RegisterProjectileAssetTypes();
    RegisterUniqueFiringObjectTypes();
    Weapons::RegisterGearSkillTypes();
    Weapons::RegisterNamedGearSkillTypes();
    Core::Weapons::RegisterWeaponAssetTypes();
    Weapons::RegisterWeaponDefinitionTypes();
    RegisterInventoryAssetTypes();
    Agents::RegisterCharacterDataTypes();
    Maps::RegisterMapTypes();
    RegisterCampaignChapterTypes();
    loom::physics::RegisterComponents();
    loom::net::RegisterComponents();
    loom::render::RegisterComponents();
    loom::pathfinding::RegisterComponents();
    Enemies::RegisterEnemyContentTypes();
}

// T can't be deduced and must be given by the caller. The result is null after a failed load or
// once 1000 frames pass, so check it before use.
template <class T>
inline const T* Load(loom::Engine& engine, loom::content::ContentSystem& content, const std::string& key) {
    auto op = content.LoadAssetAsync<T>(key);
    // A load that is already done runs no frame at all.
    for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
    EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
    return op.Result();
}

// Loads every key (any asset kind) with its dependencies; a failed load
// names its key.
inline void LoadAll(loom::Engine& engine, loom::content::ContentSystem& content,
                    const std::vector<std::string>& keys) {
    std::vector<loom::content::AsyncOperation> loads;
    for (const std::string& key : keys) loads.push_back(content.LoadUntyped(key));
    // Stops at the first unfinished load; with no keys it is true immediately and no frame runs.
    auto done = [&] {
        for (const auto& load : loads)
            if (!load.IsDone()) return false;
        return true;
    };
    // The 2000 frames are shared by all the keys, not granted to each.
    for (int i = 0; i < 2000 && !done(); ++i) engine.RunFrame();
    // loads[i] belongs to keys[i] because both follow the same order, and the loop carries on
    // after a failure so one run reports each bad key.
    for (size_t i = 0; i < loads.size(); ++i)
        EXPECT_NE(loads[i].AssetResult(), nullptr) << keys[i] << ": " << loads[i].ErrorMessage();
}

// An ASSERT can't be used in a function that returns a value, so a failed script is recorded and
// result.value is still returned.
inline loom::dialogue::Value RunScript(loom::dialogue::DialogueManager& dialogue, const std::string& code) {
    const loom::dialogue::ScriptResult result = dialogue.scripts().Run(code, "test");
    EXPECT_TRUE(result.ok) << result.error;
    return result.value;
}

}  // namespace Quillmoor::Campaigns::testing
