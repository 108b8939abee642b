#pragma once
// What the backend client uses of subsystems built above it (analytics, the
// guest onboarding) and of pieces that aren't linked to it directly (the
// player data, the local upgrade tables). Each is a function the owning code
// installs at boot; the defaults answer as a game without that part would: no
// remote stage, no onboarding, no player data. Streaming assets and stored
// preferences default to the engine's.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/APIProfile.h"
#include "backend/records/Json.h"

namespace Quillmoor::APIs {

struct APINeighbours {
    // Remote configuration kept by the analytics manager: the backend stage
    // and the build key it applies to ("__DEFAULT__" until it has arrived).
    std::function<Nullable<std::string>()> serverAPIStage;
    std::function<Nullable<std::string>()> serverAPIStageKey;

    // The guest onboarding: whether its object exists, its local profile and
    // inventory, and the news of the first weapon upgrade.
    std::function<bool()> onboardingHasInstance;
    std::function<APIProfile()> loadLocalProfile;
    std::function<APIInventorySchemaV2()> loadLocalInventory;
    std::function<void()> onUpgradedMusket;

    // The player data: the current profile, the gear dictionary and the
    // resource stacks, each null while there is none.
    std::function<APIProfile*()> currentProfile;
    std::function<APIInventorySchemaV2::GearDictionary*()> playerGears;
    std::function<ResourceInventories*()> playerResourceInventories;

    // The level-up requirements of a gear from the shipped tables.
    std::function<std::vector<GearLevelUpRequirement>(const std::string& gearID)> localUpgradeRequirements;

    // A text file shipped in the streaming-assets folder ("/SK.key"); none
    // when it can't be read.
    std::function<Nullable<std::string>(const std::string& filePath)> readStreamingAssetsText;

    // Writes a plain stored preference (the engine's stored preferences).
    std::function<void(const std::string& key, const std::string& value)> setPreference;

    APINeighbours();
};

APINeighbours& Neighbours();

// The default reader of streaming assets: the application's streaming-assets
// folder followed directly by `filePath` (which therefore begins with "/").
Nullable<std::string> ReadStreamingAssetsFile(const std::string& filePath);

}  // namespace Quillmoor::APIs
