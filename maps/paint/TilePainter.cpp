#include "maps/paint/TilePainter.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/hub/MessageHubSingleton.h"
#include "maps/paint/MapEvents.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Wait.h"
#include "platform/render/ArtSprite.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/TilemapCollider2D.h"
#include "platform/tilemap/TilemapRenderer.h"

namespace Quillmoor::Maps {

using loom::BoundsInt;
using loom::Log;
using loom::Vector3Int;
using Graphic = std::shared_ptr<loom::tilemap::TileBase>;

namespace {

// The largest x, y and layer of any tile that is not EMPTY (0 where none is).
Vector3Int LargestNonEmpty(const TileGrid& grid) {
    Vector3Int largest(0, 0, 0);
    for (int32_t k = 0; k < grid.GetLength(2); ++k)
        if (grid.RaiseToLargestFilled(k, largest.x, largest.y)) largest.z = k;
    return largest;
}

Graphic TransparentTile() {
    auto tile = loom::tilemap::Tile::Create("Transparent");
    tile->color = loom::Color(0, 0, 0, 0);
    return tile;
}

bool HasSolidTilemapCollider(const TileMapData& data) {
    auto* collider = data.gameObject()->GetComponent<loom::tilemap::TilemapCollider2D>();
    return collider && !collider->isTrigger();
}

// The graphic of the last kind of tile asked for: neighbouring tiles are
// mostly of one kind, and the tile set's search walks its entries.
class GraphicCache {
public:
    explicit GraphicCache(const TileMapData& data) : data_(data) {}
    const Graphic& Get(ConstTileRef tile) {
        // The map id by its table entry: equal entries are equal ids.
        const Key key{tile.MapId,        tile.TileType, tile.AreaType,
                      tile.TileAreaType, tile.TileId,   tile.HasTrigger};
        if (!known_ || !(key == key_)) {
            key_ = key;
            graphic_ = data_.GetTileBase(tile);
            known_ = true;
        }
        return graphic_;
    }

private:
    struct Key {
        SharedMapId mapId;
        TileType tileType;
        AreaType areaType;
        TileAreaType tileAreaType;
        int32_t tileId;
        bool hasTrigger;
        bool operator==(const Key&) const = default;
    };
    const TileMapData& data_;
    bool known_ = false;
    Key key_{};
    Graphic graphic_;
};

// A block's tiles as an index per cell into a short list of the distinct
// tiles (the palette), in the order of the tilemap's block operations (x
// fastest, then y, then z): a map-sized block costs four bytes a cell and no
// reference count per cell.
class BlockTiles {
public:
    BlockTiles(std::vector<Graphic>& palette, const Graphic& defaultTile) : palette_(palette) {
        palette_.clear();
        Of(defaultTile);
    }
    // The index of `tile` (0: the default tile), added when new.
    uint32_t Of(const Graphic& tile) {
        return Of(tile.get(), [&] { return tile; });
    }
    template <class Shared>
    uint32_t Of(loom::tilemap::TileBase* raw, Shared&& shared) {
        if (!palette_.empty() && raw == lastTile_) return lastIndex_;
        uint32_t index = 0;
        while (index < palette_.size() && palette_[index].get() != raw) ++index;
        if (index == palette_.size()) palette_.push_back(shared());
        lastTile_ = raw;
        lastIndex_ = index;
        return index;
    }
    std::vector<uint32_t> entries;

private:
    std::vector<Graphic>& palette_;
    loom::tilemap::TileBase* lastTile_ = nullptr;
    uint32_t lastIndex_ = 0;
};

// Fills one entry per cell of the block; odd z takes the default tile (0),
// even z asks `choose(x, y, z, entry)`, which answers whether a graphic
// matched.
template <class Choose>
bool FillBlock(const BoundsInt& block, BlockTiles& tiles, Choose&& choose) {
    const Vector3Int s = block.size;
    tiles.entries.assign(static_cast<size_t>(s.x) * s.y * s.z, 0);
    bool matched = false;
    // Visited in the map grid's memory order (x, then y innermost); each
    // cell's entry is at its place in the block's order.
    for (int32_t z = 0; z < s.z; z += 2) {
        for (int32_t x = 0; x < s.x; ++x) {
            size_t index = static_cast<size_t>(x) + static_cast<size_t>(s.x) * static_cast<size_t>(s.y) * z;
            for (int32_t y = 0; y < s.y; ++y, index += static_cast<size_t>(s.x)) {
                if (choose(x, y, z, tiles.entries[index])) matched = true;
            }
        }
    }
    return matched;
}

}  // namespace

namespace {

constexpr const char* kArtGroundTileSet = "Data/Maps/Built/GroundTileSet.json";

// The shipped ground tile set: the loaded asset when the content holds one
// (a studio's bundle may bring its own), else read once from the streaming
// assets; null without either (a tool, a test).
TileSetData* ShippedGroundTiles() {
    // Asked of the resolver itself: a set not loaded yet is no fault here.
    if (loom::AssetResolver* resolver = loom::AssetResolver::Current())
        if (void* loaded = resolver->Resolve(typeid(TileSetData*), kArtGroundTileSet))
            return static_cast<TileSetData*>(loaded);
    static std::unique_ptr<loom::content::Asset> read;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::ifstream in(std::filesystem::path(loom::Application::streamingAssetsPath()) / kArtGroundTileSet);
        std::stringstream text;
        text << in.rdbuf();
        try {
            if (in && loom::content::AssetTypes::Instance().Has("TileSetData"))
                read = loom::content::AssetTypes::Instance().Create("TileSetData", kArtGroundTileSet,
                                                                    text.str());
        } catch (const std::exception& e) {
            Log::Error(std::string("TilePainter: the ground tile set cannot be read: ") + e.what());
        }
    }
    return dynamic_cast<TileSetData*>(read.get());
}

// A ground tilemap under `grid` on the shipped ground tile set, its graphics
// the art set's tiles; null without the set.
TileMapData* AddArtGround(const loom::tilemap::Grid& grid) {
    TileSetData* set = ShippedGroundTiles();
    if (!set) return nullptr;
    if (std::any_of(set->tileSets.begin(), set->tileSets.end(),
                    [](const TileSet& e) { return !e.tileBase; })) {
        set->AssignTileId();
        set->ResolveTiles([](const std::string& name) { return ArtTile(name); });
    }
    auto* object = loom::GameObject::Create("ArtGround", grid.gameObject());
    object->AddComponent<loom::tilemap::Tilemap>();
    // Under everything that stands on the ground.
    object->AddComponent<loom::tilemap::TilemapRenderer>()->sortingOrder = -1000;
    auto* data = object->AddComponent<TileMapData>();
    // The content owns the set.
    data->tileSetData = std::shared_ptr<TileSetData>(std::shared_ptr<TileSetData>(), set);
    return data;
}

}  // namespace

std::vector<TileMapData*> ATilePainter::TileMapDatas(const loom::tilemap::Grid& grid) {
    auto datas = grid.gameObject()->GetComponentsInChildren<TileMapData>(true);
    // A grid with no tilemaps of its own shows the map's shape on the
    // shipped ground tiles, drawn by the art set.
    if (datas.empty())
        if (TileMapData* ground = AddArtGround(grid)) datas.push_back(ground);
    return datas;
}

bool ATilePainter::PaintSingleTile(const Map& map, ConstTileRef tileData) {
    const loom::tilemap::Grid* grid = map.GetGrid();
    if (!grid) return false;
    bool painted = false;
    for (TileMapData* data : TileMapDatas(*grid)) {
        if (!data->tileSetData) continue;
        Graphic tile = data->GetTileBase(tileData);
        if (!tile) continue;
        if (auto* tilemap = data->Tilemap()) {
            tilemap->SetTile(tileData.WorldCoord, std::move(tile));
            painted = true;
        }
    }
    return painted;
}

// ---- TilePainter ----------------------------------------------------------------

loom::Routine TilePainter::Paint(Map& map, loom::tilemap::Grid& grid) {
    const TileGrid& tiles = *map.MainArea().TileData;
    const Vector3Int largest = LargestNonEmpty(tiles);
    const auto datas = TileMapDatas(grid);
    for (int32_t x = 0; x <= largest.x && x < tiles.GetLength(0); ++x) {
        for (int32_t y = 0; y <= largest.y && y < tiles.GetLength(1); ++y) {
            for (int32_t k = 0; k <= largest.z && k < tiles.GetLength(2); ++k) {
                ConstTileRef tile = tiles(x, y, k);
                for (TileMapData* data : datas) {
                    Graphic graphic = data->GetTileBase(tile);
                    auto* tilemap = data->Tilemap();
                    if (graphic && tilemap) tilemap->SetTile(tile.WorldCoord, std::move(graphic));
                }
            }
        }
    }
    Log::Info("TilePainter Complete");
    co_await loom::NextFrame();
}

// ---- FasterTilePainter ------------------------------------------------------------

void FasterTilePainter::Init() {
    // One subscription serves every paint run.
    if (!_tokenList.empty()) return;
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    _tokenList.push_back(hub->Subscribe<OnMainGridInstantiateEvent>(
        [this](OnMainGridInstantiateEvent& e) { _groundTileMapList = e.groundTilemapList; }));
}

void FasterTilePainter::OnDestroy() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

loom::Routine FasterTilePainter::Paint(Map& map, loom::tilemap::Grid& grid) {
    const auto begin = std::chrono::steady_clock::now();
    Log::Info("FasterTilePainter Begin");
    // A repaint replaces the collision chunks of the last one instead of
    // stacking more (and the old chunks are no tilemaps to paint).
    if (loom::GameObject* old = grid.gameObject()->Find("ColliderParent")) loom::Object::Destroy(old);
    // Taken once: the collision chunks cloned below are not painted again.
    const auto datas = TileMapDatas(grid);
    const Graphic transparent = TransparentTile();
    std::vector<Graphic> tileArray;
    for (const auto& [id, areaPtr] : map.MapAreasData()) {
        MapAreaData& area = *areaPtr;
        const TileGrid& tiles = *area.TileData;
        const Vector3Int largest = LargestNonEmpty(tiles);
        area.MaxWidth = std::min(tiles.GetLength(0), largest.x + 2);
        area.MaxDepth = std::min(tiles.GetLength(1), largest.y + 2);
        area.MaxHeight = 2 * largest.z + 1;
        const BoundsInt block(Vector3Int(area.Position.x, area.Position.y, 0),
                              Vector3Int(area.MaxWidth, area.MaxDepth, area.MaxHeight));
        for (TileMapData* data : datas) {
            if (HasSolidTilemapCollider(*data)) {
                co_await SetTileMapByRowInterval(area, *data, transparent);
            } else if (data->tileMapDataType == TileMapDataType::Carpet) {
                co_await SetTileMapByTile(area, *data);
            } else {
                co_await SetTileMapByBatch(area, block, tileArray, *data, transparent);
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    Log::Info("FasterTilePainter Complete. Time elapsed: " + std::to_string(seconds) + "s");
}

loom::Routine FasterTilePainter::SetTileMapByBatch(const MapAreaData& area, const BoundsInt& bounds,
                                                   std::vector<Graphic>& tileArray, TileMapData& tileMapData,
                                                   const Graphic& defaultTile) {
    if (!tileMapData.tileSetData) {
        Log::Error("FasterTilePainter.SetTileMapByBatch(): TileMapData '" + tileMapData.gameObject()->name() +
                   "' tileSetData is null. Ignoring this TileMapData...");
        co_return;
    }
    loom::tilemap::Tilemap* tilemap = tileMapData.Tilemap();
    const TileGrid& tiles = *area.TileData;
    GraphicCache graphics(tileMapData);
    // tileArray holds the block's distinct tiles; the cells index into it.
    BlockTiles block(tileArray, defaultTile);
    const bool matched = FillBlock(bounds, block, [&](int32_t x, int32_t y, int32_t z, uint32_t& entry) {
        ConstTileRef tile = tiles(x, y, z / 2);
        if (const Graphic& chosen = graphics.Get(tile)) {
            entry = block.Of(chosen);
            return true;
        }
        // No match: what the tilemap shows there already.
        loom::tilemap::TileBase* shown = tilemap ? tilemap->GetTile(tile.WorldCoord) : nullptr;
        entry = shown ? block.Of(shown, [&] { return tilemap->GetTileShared(tile.WorldCoord); }) : 0;
        return false;
    });
    co_await loom::NextFrame();
    if (!matched || !tilemap) co_return;
    tilemap->SetTilesBlock(bounds, tileArray, block.entries);
    co_await loom::NextFrame();
}

loom::Routine FasterTilePainter::SetTileMapByRowInterval(const MapAreaData& area, TileMapData& tileMapData,
                                                         const Graphic& defaultTile) {
    const int32_t fullChunks = area.MaxDepth / ROW_INTERVAL;
    const int32_t rest = area.MaxDepth % ROW_INTERVAL;
    std::vector<Graphic> tileArray;
    loom::GameObject* gridObject = tileMapData.gameObject()->parent();
    if (auto* grid = tileMapData.gameObject()->GetComponentInParent<loom::tilemap::Grid>())
        gridObject = grid->gameObject();
    // One parent holds the chunks of every area and tilemap of this run.
    loom::GameObject* colliderParent = gridObject->Find("ColliderParent");
    if (!colliderParent) colliderParent = loom::GameObject::Create("ColliderParent", gridObject);
    for (int32_t q = 0; q < fullChunks; ++q) {
        const BoundsInt chunk(Vector3Int(area.Position.x, area.Position.y + ROW_INTERVAL * q, 0),
                              Vector3Int(area.MaxWidth, ROW_INTERVAL, area.MaxHeight));
        co_await SetTileMapByPrefab(area, chunk, ROW_INTERVAL * q, tileArray, tileMapData, *colliderParent,
                                    defaultTile);
    }
    if (rest > 0) {
        const BoundsInt chunk(Vector3Int(area.Position.x, area.Position.y + ROW_INTERVAL * fullChunks, 0),
                              Vector3Int(area.MaxWidth, rest, area.MaxHeight));
        co_await SetTileMapByPrefab(area, chunk, ROW_INTERVAL * fullChunks, tileArray, tileMapData,
                                    *colliderParent, defaultTile);
    }
}

loom::Routine FasterTilePainter::SetTileMapByPrefab(const MapAreaData& area, const BoundsInt& chunk,
                                                    int32_t rowShift, std::vector<Graphic>& tileArray,
                                                    TileMapData& tileMapData,
                                                    loom::GameObject& colliderParent,
                                                    const Graphic& defaultTile) {
    const TileGrid& tiles = *area.TileData;
    GraphicCache graphics(tileMapData);
    BlockTiles block(tileArray, defaultTile);
    const bool matched = FillBlock(chunk, block, [&](int32_t x, int32_t y, int32_t z, uint32_t& entry) {
        ConstTileRef tile = tiles(x, rowShift + y, z / 2);
        if (z != 0 && tile.TileType == TileType::EMPTY)
            return false;  // the default, no fall-back to what is shown
        const Graphic& chosen = graphics.Get(tile);
        entry = chosen ? block.Of(chosen) : 0;
        return chosen != nullptr;
    });
    co_await loom::NextFrame();
    if (!matched) co_return;
    loom::GameObject* clone = loom::Instantiate(tileMapData.gameObject(), &colliderParent);
    if (auto* tilemap = clone ? clone->GetComponent<loom::tilemap::Tilemap>() : nullptr)
        tilemap->SetTilesBlock(chunk, tileArray, block.entries);
    co_await loom::NextFrame();
}

loom::Routine FasterTilePainter::SetTileMapByTile(const MapAreaData& area, TileMapData& tileMapData) {
    const TileGrid& tiles = *area.TileData;
    loom::tilemap::Tilemap* tilemap = tileMapData.Tilemap();
    for (int32_t x = 0; x < area.MaxWidth; ++x) {
        for (int32_t y = 0; y < area.MaxDepth; ++y) {
            for (int32_t z = 0; z < area.MaxHeight && z / 2 < tiles.GetLength(2); z += 2) {
                ConstTileRef tile = tiles(x, y, z / 2);
                for (const CarpetInfo& carpet : tile.CarpetInfos) {
                    if (!carpet.IsInside(tileMapData.carpetInfo)) continue;
                    Graphic graphic = tileMapData.GetTileBase(tile);
                    if (graphic && tilemap) tilemap->SetTile(tile.WorldCoord, std::move(graphic));
                }
            }
        }
    }
    co_await loom::NextFrame();
}

// ---- MainGrid -------------------------------------------------------------------

void MainGrid::Start() {
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(OnMainGridInstantiateEvent{gameObject(), _buildTilemap, _groundTilemapList});
}

}  // namespace Quillmoor::Maps
