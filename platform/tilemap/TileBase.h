#pragma once
// The base of every tile asset. A tile is shared by all the cells that hold
// it (std::shared_ptr); what it shows at one cell comes from GetTileData,
// which the tilemap calls whenever the cell is refreshed: when the tile is set
// there, on RefreshTile, and when a neighbour asks for it. This runs headless
// too, since collision shapes and game data depend on it.
//
// Game tiles derive from TileBase (or Tile, RuleTile) and override the hooks.

#include <memory>
#include <string>

#include "platform/engine/Bounds.h"
#include "platform/engine/VectorInt.h"
#include "platform/tilemap/TileData.h"

namespace loom::tilemap {

class Tilemap;
class TileBase;

// The view of a tilemap that tile hooks get.
class ITilemap {
public:
    explicit ITilemap(Tilemap& tilemap) : tilemap_(tilemap) {}
    Tilemap& tilemap() const { return tilemap_; }
    TileBase* GetTile(Vector3Int cell) const;
    template <class T>
    T* GetTile(Vector3Int cell) const {
        return dynamic_cast<T*>(GetTile(cell));
    }
    // Asks for the cell's data to be computed again (after the current change).
    // Defined inline in Tilemap.h.
    inline void RefreshTile(Vector3Int cell) const;
    BoundsInt cellBounds() const;

private:
    Tilemap& tilemap_;
};

class TileBase {
public:
    TileBase() = default;
    explicit TileBase(std::string name) : name_(std::move(name)) {}
    virtual ~TileBase() = default;
    TileBase(const TileBase&) = delete;
    TileBase& operator=(const TileBase&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Fills `data` for the cell; the data starts at its defaults.
    virtual void GetTileData(Vector3Int cell, const ITilemap& tilemap, TileData& data) const;
    // Called for the cell where this tile is set or removed; refreshes that
    // cell. Tiles whose look depends on neighbours refresh those as well.
    virtual void RefreshTile(Vector3Int cell, const ITilemap& tilemap) const;
    // How many cells away (along x or y, same z) this tile looks when it
    // computes a cell; the tilemap refreshes such tiles when a cell within
    // that reach changes, whatever tile the change brings.
    virtual int neighborReach() const { return 0; }
    // Whether GetTileData, as the tile stands now, gives every cell the same
    // data (it looks at neither the cell nor its neighbours): the tilemap
    // then computes it once per change instead of once per cell. Asked again
    // at every change, so a tile edited between changes answers afresh.
    virtual bool SameDataInEveryCell() const { return false; }

private:
    std::string name_;
};

}  // namespace loom::tilemap
