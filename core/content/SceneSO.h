#pragma once
// The content a scene, or a planet with its special event, loads before it
// becomes active: user-interface package labels and content labels, each
// named by its enumeration value's name.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "core/util/MapId.h"

namespace Quillmoor {

enum class FairyBundleData : int32_t {
    LandingFairy = 0,
    SharedFairy = 1,
    HomeSpaceSocialHubFairy = 2,
    HomeSpaceFairy = 3,
    GameSceneFairy = 4,
    CommonFairy = 5,
};
enum class AssetBundleData : int32_t {
    SocialHub = 0,
    HomeSpace = 1,
    GameScene = 2,
    SharedBundle = 3,
    Planet1 = 4,
    Planet2 = 5,
};
const char* ToString(FairyBundleData value);
const char* ToString(AssetBundleData value);
const char* ToString(EPlanetID value);
const char* ToString(ESpecialEvents value);

class SceneSO : public DataAsset {
public:
    EPlanetID PlanetID = EPlanetID::NONE;
    std::string SceneName;
    ESpecialEvents SpecialEvents = ESpecialEvents::All;
    std::vector<FairyBundleData> fairyLabelToLoad;
    std::vector<AssetBundleData> assetBundlesToLoad;

    static void Reflect(Fields<SceneSO>& f) {
        f.Inherit<DataAsset>()
            .Add("PlanetID", &SceneSO::PlanetID)
            .Add("SceneName", &SceneSO::SceneName)
            .Add("SpecialEvents", &SceneSO::SpecialEvents)
            .Add("fairyLabelToLoad", &SceneSO::fairyLabelToLoad)
            .Add("assetBundlesToLoad", &SceneSO::assetBundlesToLoad);
    }
};

// The scene definitions, in the order they are searched.
class SceneListSO : public DataAsset {
public:
    std::vector<AssetRef<SceneSO>> scenes;
    static void Reflect(Fields<SceneListSO>& f) {
        f.Inherit<DataAsset>().Add("scenes", &SceneListSO::scenes);
    }
};

}  // namespace Quillmoor
