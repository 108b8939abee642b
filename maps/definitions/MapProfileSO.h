#pragma once
// A map's profile: its unscaled size, looks, identity, the grid it is built on
// and the tiles enemies may spawn on.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "core/data/MapDefinitions.h"
#include "maps/definitions/MapEntryLinkListSO.h"
#include "maps/model/TileInfo.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/VectorInt.h"

namespace loom::render {
class SpriteRenderer;
}

namespace Quillmoor::Maps {

enum class EMapLocalization : int32_t {
    NONE = 0,
    Tutorial = 1,
    Map1_1 = 2,
    Map1_2 = 3,
    Map1_3 = 4,
    Map2_1 = 5,
    Map2_2 = 6,
    Camp001 = 7,
    Camp002 = 8,
    Camp003 = 9,
    Camp004 = 10,
    Camp005 = 11,
    Camp006 = 12,
    TrainingRoom = 13,
    Dirty = 14,
};
const char* ToString(EMapLocalization value);

class MapProfileSO : public DataAsset {
public:
    std::string mapName;
    EMapLocalization mapLocalization = EMapLocalization::NONE;
    std::string mapBGMName;
    std::string planetImage;  // content keys of the pictures
    std::string backgroundImage;
    std::string backgroundImageMaterial;
    std::string loadingScreenBackground;
    std::string fallbackBackground;
    int32_t Width = 0;
    int32_t Depth = 0;
    int32_t Height = 0;
    MapIdData MapId;
    std::string GridTagName;
    std::string GridPrefab;  // template key of the main grid
    std::vector<CoreTileInfo> _validTilesToSpawnEnemy;
    // Template key of the map's post-processing script; empty for none.
    std::string _postProcessingScript;
    // Which of the map's entries the players arrive at from which entry
    // elsewhere (a portal's); none: they arrive at the map's own start.
    loom::AssetRef<MapEntryLinkListSO> _mapEntryLinks;

    // Places the script, gives it the background renderer and runs it once;
    // nothing without a script. A key that names no template, or a template
    // without a script, is logged and changes nothing. The script's object
    // stays in the scene.
    void ApplyPostProcessing(loom::render::SpriteRenderer* backgroundImage) const;

    // The size scaled by the current map-size factor (MapScaling), each a
    // single-precision product rounded half to even.
    loom::Vector3Int GetMapSize() const;
    int32_t GetWidth() const { return GetMapSize().x; }
    int32_t GetDepth() const { return GetMapSize().y; }
    int32_t GetHeight() const { return GetMapSize().z; }
    // The same with a given factor.
    loom::Vector3Int GetMapSize(float scaling) const;

    std::string LocalizedMapName() const;
    std::string LocalizedMapDescription() const;
    std::string LocalizedPlanetID() const;
    std::string LocalizedPlanetDescription() const;

    // The profile's filters, or Ground / General / Normal when it names
    // none; not copied, since spawn points are tested tile by tile.
    const std::vector<CoreTileInfo>& GetValidTilesToSpawnEnemy() const;

    static void Reflect(Fields<MapProfileSO>& f);
};

// `value` × `scaling` in single precision, rounded to the nearest integer with
// halves to even (62.5 → 62, 67.5 → 68).
int32_t ScaleRoundHalfEven(int32_t value, float scaling);

}  // namespace Quillmoor::Maps
