/*
 * Computes a profile's scaled map size and localized texts, supplies its enemy spawn filters and
 * runs its post-processing script. Sizes go through one rounding function that does not depend on
 * the process's rounding mode, so equal inputs give equal maps. The constructor of Map that takes
 * a profile is defined here too and draws the map's id from it.
 */
#include "maps/definitions/MapProfileSO.h"

#include <cmath>

#include "core/content/SceneSO.h"
#include "core/data/DataManager.h"
#include "core/localization/LocalizationData.h"
#include "core/util/StrictFloat.h"
#include "maps/definitions/IMapPostProcessing.h"
#include "maps/model/Map.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Templates.h"

QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Maps {

// The enumerator's value is the index, so the array must follow the enum's order and the bound 15
// must match its length: Map2_1 is 5 and reads names[5]. Values outside the range give "NONE".
const char* ToString(EMapLocalization value) {
    static const char* const names[] = {"NONE",    "Tutorial", "Map1_1",  "Map1_2",       "Map1_3",
                                        "Map2_1",  "Map2_2",   "Camp001", "Camp002",      "Camp003",
                                        "Camp004", "Camp005",  "Camp006", "TrainingRoom", "Dirty"};
    const auto i = static_cast<int32_t>(value);
    return i >= 0 && i < 15 ? names[i] : "NONE";
}

int32_t ScaleRoundHalfEven(int32_t value, float scaling) {
    // Rounded: the product must not fuse with the subtraction below.
    const float product = Common::Utilities::Rounded(static_cast<float>(value) * scaling);
    // Our own rounding: no dependence on the process's rounding mode.
    const float down = std::floor(product);
    // Lies in [0, 1) for negative products too, since floor goes downwards: -2.5 gives down = -3
    // and rest = 0.5.
    const float rest = product - down;
    float result = down;
    // A tie moves up only from an odd floor. For 135 × 0.5 = 67.5, down is 67 and fmod gives 1, so
    // the result is 68. For -2.5, fmod(-3, 2) is -1, hence the test against 0 and not against 1;
    // the result is -2.
    if (rest > 0.5f || (rest == 0.5f && std::fmod(down, 2.0f) != 0.0f)) result = down + 1.0f;
    // The rounded value must fit in int32_t, as converting a float outside that range is
    // undefined.
    return static_cast<int32_t>(result);
}

// Depth goes into y and Height into z, the order GetDepth and GetHeight rely on.
loom::Vector3Int MapProfileSO::GetMapSize(float scaling) const {
    return {ScaleRoundHalfEven(Width, scaling), ScaleRoundHalfEven(Depth, scaling),
            ScaleRoundHalfEven(Height, scaling)};
}

loom::Vector3Int MapProfileSO::GetMapSize() const {
    const MapScaling* scaling = MapScaling::Instance();
    // The factor is read only when both the scaling table and the data manager exist; otherwise
    // the size stays unscaled.
    const float factor =
        scaling && DataManager::Instance() ? scaling->GetScaledData(MapScalingDataKey::MapSizeScaling) : 1.0f;
    return GetMapSize(factor);
}

std::string MapProfileSO::LocalizedMapName() const {
    // The key is the enumerator's name plus a suffix, such as "Map1_1_Name", so renaming an entry
    // in ToString also changes the text that is looked up.
    return Localization::LocalizationData::GetLocaleString("MapLocalization",
                                                           std::string(ToString(mapLocalization)) + "_Name");
}
std::string MapProfileSO::LocalizedMapDescription() const {
    return Localization::LocalizationData::GetLocaleString(
        "MapLocalization", std::string(ToString(mapLocalization)) + "_Description");
}
// Only the planet part of the id enters the key, so maps on one planet share this text.
std::string MapProfileSO::LocalizedPlanetID() const {
    return Localization::LocalizationData::GetLocaleString(
        "MapLocalization", std::string(ToString(MapId.ToMapId().PlanetID)) + "_Name");
}
std::string MapProfileSO::LocalizedPlanetDescription() const {
    return Localization::LocalizationData::GetLocaleString(
        "MapLocalization", std::string(ToString(MapId.ToMapId().PlanetID)) + "_Description");
}

// The reference points into this profile or to a static that lives until the program ends; callers
// must not keep it longer than the profile.
const std::vector<CoreTileInfo>& MapProfileSO::GetValidTilesToSpawnEnemy() const {
    if (!_validTilesToSpawnEnemy.empty()) return _validTilesToSpawnEnemy;
    static const std::vector<CoreTileInfo> fallback{
        CoreTileInfo(TileType::Ground, AreaType::General, TileAreaType::Normal)};
    return fallback;
}

void MapProfileSO::Reflect(Fields<MapProfileSO>& f) {
    f.Inherit<DataAsset>()
        .Add("mapName", &MapProfileSO::mapName)
        .Add("mapLocalization", &MapProfileSO::mapLocalization)
        .Add("mapBGMName", &MapProfileSO::mapBGMName)
        .Add("planetImage", &MapProfileSO::planetImage)
        .Add("backgroundImage", &MapProfileSO::backgroundImage)
        .Add("backgroundImageMaterial", &MapProfileSO::backgroundImageMaterial)
        .Add("loadingScreenBackground", &MapProfileSO::loadingScreenBackground)
        .Add("fallbackBackground", &MapProfileSO::fallbackBackground)
        .Add("Width", &MapProfileSO::Width)
        .Add("Depth", &MapProfileSO::Depth)
        .Add("Height", &MapProfileSO::Height)
        .Add("MapId", &MapProfileSO::MapId)
        .Add("GridTagName", &MapProfileSO::GridTagName)
        .Add("GridPrefab", &MapProfileSO::GridPrefab)
        .Add("_validTilesToSpawnEnemy", &MapProfileSO::_validTilesToSpawnEnemy)
        .Add("_postProcessingScript", &MapProfileSO::_postProcessingScript)
        .Add("_mapEntryLinks", &MapProfileSO::_mapEntryLinks);
}

void MapProfileSO::ApplyPostProcessing(loom::render::SpriteRenderer* backgroundImage) const {
    if (_postProcessingScript.empty()) return;
    if (!loom::TemplateRegistry::Instance().Has(_postProcessingScript)) {
        loom::Log::Error("MapProfileSO.ApplyPostProcessing(): no template '" + _postProcessingScript + "'");
        return;
    }
    loom::GameObject* object = loom::Instantiate(_postProcessingScript);
    IMapPostProcessing* script = object ? object->GetComponent<IMapPostProcessing>() : nullptr;
    // The object has been created by now and stays in the scene even when it carries no script.
    if (!script) {
        loom::Log::Error("MapProfileSO.ApplyPostProcessing(): template '" + _postProcessingScript +
                         "' holds no post-processing script");
        return;
    }
    // Init has to come first, as it hands over the renderer that the treatment is to work with.
    script->Init(backgroundImage);
    script->ApplyPostProcessing();
}

// The map of a profile: defined here, so the model itself needs no profile.
Map::Map(int32_t width, int32_t depth, int32_t height, loom::tilemap::Grid* grid, MapProfileSO* mapProfile)
    : MapProfile(mapProfile), Grid(grid), _width(width), _depth(depth), _height(height) {
    // A map without a profile gets the id (-1, 0). The sizes and the grid are already set when
    // Build runs.
    Build(mapProfile ? mapProfile->MapId.ToMapId().Clone() : Maps::MapId(-1, 0));
}

}  // namespace Quillmoor::Maps
