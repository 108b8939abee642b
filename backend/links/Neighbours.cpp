/*
 * Fills every slot with a working default and hands out the one shared table in which owners
 * replace them. Callers can therefore invoke a slot without testing it; an empty std::function
 * would throw.
 */
#include "backend/links/Neighbours.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"

namespace Quillmoor::APIs {

APINeighbours::APINeighbours() {
    serverAPIStage = [] { return Nullable<std::string>(); };
    serverAPIStageKey = [] { return Nullable<std::string>("__DEFAULT__"); };
    onboardingHasInstance = [] { return false; };
    loadLocalProfile = [] { return APIProfile::CreatePlaceholder(); };
    loadLocalInventory = [] { return APIInventorySchemaV2::CreateOfflineDocument(); };
    onUpgradedMusket = [] { loom::Log::Error("Onboarding.Instance: there is no onboarding"); };
    // The cast gives the lambda the pointer type its slot returns. Callers must test these three
    // results for null.
    currentProfile = [] { return static_cast<APIProfile*>(nullptr); };
    playerGears = [] { return static_cast<APIInventorySchemaV2::GearDictionary*>(nullptr); };
    playerResourceInventories = [] { return static_cast<ResourceInventories*>(nullptr); };
    localUpgradeRequirements = [](const std::string&) { return std::vector<GearLevelUpRequirement>{}; };
    readStreamingAssetsText = &ReadStreamingAssetsFile;
    setPreference = [](const std::string& key, const std::string& value) {
        loom::PlayerPrefs::SetString(key, value);
    };
}

APINeighbours& Neighbours() {
    // Built on first use, so it is ready whichever code asks first. The reference lets an
    // installed function reach all callers.
    static APINeighbours neighbours;
    return neighbours;
}

Nullable<std::string> ReadStreamingAssetsFile(const std::string& filePath) {
    std::string path = loom::Application::streamingAssetsPath() + filePath;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        loom::Log::Info("cannot read streaming asset, URL:" + path);
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file sets the fail bit on `text` only, and the result is an empty string, not none.
    text << in.rdbuf();
    return text.str();
}

}  // namespace Quillmoor::APIs
