#pragma once
// Painters turn the tile model of a built map into the engine's tilemaps
// under the map's grid: every TileMapData there says which graphic stands for
// which kind of tile. Painting only reads the model, apart from the painted
// extent it records in each area, and draws nothing from the shared RNG.
//
//   TilePainter         cell by cell in one frame;
//   FasterTilePainter   one block per area and tilemap; tilemaps with a solid
//                       tilemap collider are cut into chunks of 20 rows, each
//                       a clone of that tilemap under "ColliderParent".

#include <memory>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "maps/model/Map.h"
#include "maps/paint/TileSetData.h"
#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"

namespace Quillmoor::Maps {

class ATilePainter : public loom::Component {
public:
    virtual loom::Routine Paint(Map& map, loom::tilemap::Grid& grid) = 0;
    virtual void Init() = 0;
    // Whether some tilemap under the map's grid took a graphic for the tile.
    static bool PaintSingleTile(const Map& map, ConstTileRef tileData);

protected:
    // Every TileMapData under the grid's object, inactive ones too, in order;
    // a grid without any gets a ground tilemap of the art set's tiles first.
    static std::vector<TileMapData*> TileMapDatas(const loom::tilemap::Grid& grid);
};

class TilePainter final : public ATilePainter {
public:
    LOOM_COMPONENT(TilePainter)
    loom::Routine Paint(Map& map, loom::tilemap::Grid& grid) override;
    void Init() override {}
};

class FasterTilePainter : public ATilePainter {
public:
    LOOM_COMPONENT(FasterTilePainter)
    static constexpr int32_t ROW_INTERVAL = 20;

    loom::Routine Paint(Map& map, loom::tilemap::Grid& grid) override;
    // Subscribes to the main grid's announcement; once, however often called.
    void Init() override;

    virtual loom::Routine SetTileMapByBatch(const MapAreaData& area, const loom::BoundsInt& block,
                                            std::vector<std::shared_ptr<loom::tilemap::TileBase>>& tileArray,
                                            TileMapData& tileMapData,
                                            const std::shared_ptr<loom::tilemap::TileBase>& defaultTile);

    const std::vector<loom::Handle<loom::tilemap::Tilemap>>& groundTileMapList() const {
        return _groundTileMapList;
    }
    size_t subscriptionCount() const { return _tokenList.size(); }

protected:
    void OnDestroy() override;

private:
    loom::Routine SetTileMapByRowInterval(const MapAreaData& area, TileMapData& tileMapData,
                                          const std::shared_ptr<loom::tilemap::TileBase>& defaultTile);
    loom::Routine SetTileMapByPrefab(const MapAreaData& area, const loom::BoundsInt& chunk, int32_t rowShift,
                                     std::vector<std::shared_ptr<loom::tilemap::TileBase>>& tileArray,
                                     TileMapData& tileMapData, loom::GameObject& colliderParent,
                                     const std::shared_ptr<loom::tilemap::TileBase>& defaultTile);
    loom::Routine SetTileMapByTile(const MapAreaData& area, TileMapData& tileMapData);

    TokenList _tokenList;
    std::vector<loom::Handle<loom::tilemap::Tilemap>> _groundTileMapList;
};

// The grid object of a map announces its tilemaps when it is created.
class MainGrid final : public loom::Component {
public:
    LOOM_COMPONENT(MainGrid)
    loom::Handle<loom::tilemap::Tilemap> _buildTilemap;
    std::vector<loom::Handle<loom::tilemap::Tilemap>> _groundTilemapList;
    static void Reflect(loom::Fields<MainGrid>& f) {
        f.Add("_buildTilemap", &MainGrid::_buildTilemap)
            .Add("_groundTilemapList", &MainGrid::_groundTilemapList);
    }

protected:
    void Start() override;
};

}  // namespace Quillmoor::Maps
