/*
 * Turns the ground tiles of the main area into a list of zones and a graph between them.
 * ExecuteAsync runs the parts in a fixed order: ValidateSettings, FillCellGrid, PackZones,
 * SelectAndLink. They hand results on through _cellGrid and _zoneList, so each relies on the one
 * before; PackZones uses up the free cells and needs a new FillCellGrid before it runs again. The
 * graph ends up in the shared Map::MapZoneData, which is left empty when a setting is out of
 * bounds or too few zones were found.
 */
#include "maps/zones/GenerateMapZoneStep.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Maps {

using loom::Log;

bool GenerateMapZoneStep::ValidateSettings() const {
    auto bad = [](const char* field, const std::string& value, const std::string& bounds) {
        Log::Error("GenerateMapZoneStep: " + std::string(field) + " " + value + " is outside " + bounds +
                   "; no zones are made");
        return false;
    };
    auto text = [](loom::Vector2Int v) {
        return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
    };
    // The lower bound of 1 also protects FillCellGrid, which divides by both parts of CellSize.
    if (CellSize.x < 1 || CellSize.y < 1 || CellSize.x > MaxCellSize || CellSize.y > MaxCellSize)
        return bad("CellSize", text(CellSize), "1 to " + std::to_string(MaxCellSize));
    if (ZoneSize.x < 1 || ZoneSize.y < 1 || ZoneSize.x > MaxZoneSize || ZoneSize.y > MaxZoneSize)
        return bad("ZoneSize", text(ZoneSize), "1 to " + std::to_string(MaxZoneSize));
    if (ZoneMargin < 0 || ZoneMargin > MaxZoneMargin)
        return bad("ZoneMargin", std::to_string(ZoneMargin), "0 to " + std::to_string(MaxZoneMargin));
    if (DeadEndCount < 0 || DeadEndCount > MaxDeadEndCount)
        return bad("DeadEndCount", std::to_string(DeadEndCount), "0 to " + std::to_string(MaxDeadEndCount));
    return true;
}

void GenerateMapZoneStep::FillCellGrid(const MapAreaData& area) {
    _zoneList.clear();
    // The division drops a remainder: a width of 50 with CellSize.x 8 gives 6 cells, and tiles 48
    // and 49 belong to no cell.
    _cellsX = area.Width() / CellSize.x;
    _cellsY = area.Depth() / CellSize.y;
    _cellGrid.assign(static_cast<size_t>(_cellsX) * static_cast<size_t>(_cellsY), 0);
    // With no layer 0 there are no tiles to read; the cells are already 0, so PackZones will find
    // no room.
    if (area.Height() < 1) return;
    const TileGrid& tiles = *area.TileData;
    for (int32_t cx = 0; cx < _cellsX; ++cx) {
        for (int32_t cy = 0; cy < _cellsY; ++cy) {
            bool valid = true;
            for (int32_t tx = cx * CellSize.x; valid && tx < (cx + 1) * CellSize.x; ++tx)
                for (int32_t ty = cy * CellSize.y; valid && ty < (cy + 1) * CellSize.y; ++ty)
                    valid = tiles(tx, ty, 0).TileType == TileType::Ground;
            _cellGrid[static_cast<size_t>(cx) * static_cast<size_t>(_cellsY) + static_cast<size_t>(cy)] =
                valid;
        }
    }
}

void GenerateMapZoneStep::PackZones() {
    auto cell = [this](int32_t cx, int32_t cy) -> uint8_t& {
        return _cellGrid[static_cast<size_t>(cx) * static_cast<size_t>(_cellsY) + static_cast<size_t>(cy)];
    };
    for (int32_t cx = 0; cx < _cellsX; ++cx) {
        for (int32_t cy = 0; cy < _cellsY; ++cy) {
            // A zone must lie wholly inside the grid: with _cellsX 6 and ZoneSize.x 2, the last
            // start is cx 4, since 5 + 2 - 1 reaches 6.
            if (cx + ZoneSize.x - 1 >= _cellsX || cy + ZoneSize.y - 1 >= _cellsY) continue;
            bool free = true;
            for (int32_t i = 0; free && i < ZoneSize.x; ++i)
                for (int32_t j = 0; free && j < ZoneSize.y; ++j) free = cell(cx + i, cy + j) != 0;
            if (!free) continue;
            // The zone and its margin are both taken, cut off at the grid's edge. With ZoneSize.x
            // 2 and ZoneMargin 1, a zone at cx 0 takes columns 0 to 2, so the next one in that row
            // can start at 3: neighbours share one margin instead of each adding its own.
            const int32_t x0 = std::max(0, cx - ZoneMargin),
                          x1 = std::min(_cellsX - 1, cx + ZoneSize.x + ZoneMargin - 1);
            const int32_t y0 = std::max(0, cy - ZoneMargin),
                          y1 = std::min(_cellsY - 1, cy + ZoneSize.y + ZoneMargin - 1);
            for (int32_t i = x0; i <= x1; ++i)
                for (int32_t j = y0; j <= y1; ++j) cell(i, j) = 0;
            // Both corners are inclusive tile positions: cx 3 with CellSize.x 8 and ZoneSize.x 2
            // spans tiles 24 to 39.
            _zoneList.push_back(std::make_shared<Zone>(
                loom::Vector2Int(cx * CellSize.x, cy * CellSize.y),
                loom::Vector2Int(CellSize.x * (cx + ZoneSize.x) - 1, CellSize.y * (cy + ZoneSize.y) - 1)));
        }
    }
}

void GenerateMapZoneStep::SelectAndLink(const MapAreaData& area, MapZoneData& zoneData) const {
    zoneData.ResetMapZoneData();
    // One centre plus DeadEndCount + 2 terminals; SaveMapZoneData makes one terminal the start and
    // another the end. The default of 5 dead ends needs 8 zones.
    const size_t needed = static_cast<size_t>(DeadEndCount) + 3;
    if (_zoneList.size() < needed) {
        Log::Error(loom::Format(
            "the number of zone = {0} which is not sufficient ({1}), please check the settings",
            static_cast<int32_t>(_zoneList.size()), _zoneList.size() < needed ? "True" : "False"));
        return;
    }
    // The 64-bit midpoints make the squares below 64-bit too, so they don't overflow on a large
    // area. On a tie the zone found first stays the centre.
    const int64_t mx = area.Width() / 2, my = area.Depth() / 2;
    ZoneRef center;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const ZoneRef& zone : _zoneList) {
        const loom::Vector3Int c = zone->Center();
        const int64_t d = (c.x - mx) * (c.x - mx) + (c.y - my) * (c.y - my);
        if (d < best) {
            best = d;
            center = zone;
        }
    }
    // The last zone packed is the first terminal; each further one is the zone whose nearest
    // terminal is farthest away. With terminals at x 0 and 10, a zone at 5 (25) beats one at 4
    // (16).
    std::vector<ZoneRef> terminals{_zoneList.back()};
    auto isTerminal = [&](const ZoneRef& z) {
        return std::find(terminals.begin(), terminals.end(), z) != terminals.end();
    };
    // The smallest distance of each zone to the terminals so far, kept up to
    // date as terminals are added.
    std::vector<int64_t> nearest(_zoneList.size(), std::numeric_limits<int64_t>::max());
    const size_t wanted = static_cast<size_t>(DeadEndCount) + 2;
    while (terminals.size() < wanted) {
        const ZoneRef& added = terminals.back();
        ZoneRef choice;
        int64_t farthest = -1;
        for (size_t i = 0; i < _zoneList.size(); ++i) {
            const ZoneRef& candidate = _zoneList[i];
            // Updated before the skip below, and against the newest terminal only, because earlier
            // passes have already counted the others.
            nearest[i] = std::min(nearest[i], CenterDistanceSquared3(*candidate, *added));
            if (candidate == center || isTerminal(candidate)) continue;
            if (nearest[i] > farthest) {
                farthest = nearest[i];
                choice = candidate;
            }
        }
        if (!choice) break;
        terminals.push_back(choice);
    }
    std::vector<ZoneRef> links;
    // Links keep the order of _zoneList, which SetMapZoneData uses as its last tie-break.
    for (const ZoneRef& zone : _zoneList)
        if (zone != center && !isTerminal(zone)) links.push_back(zone);
    zoneData.SetMapZoneData(center, terminals, links);
}

loom::Routine GenerateMapZoneStep::ExecuteAsync(MapDataSO*) {
    // Cleared before the early returns, so Zones() doesn't show the previous run's zones after a
    // failed one.
    _zoneList.clear();
    Map* map = _mainMap();
    MapAreaData* area = mainAreaData();
    if (!map || !area) {
        Log::Error("GenerateMapZoneStep: there is no current map to make zones on");
        co_return;
    }
    if (!Map::MapZoneData.Get()) Map::MapZoneData = std::make_shared<MapZoneData>();
    if (!ValidateSettings()) {
        Map::MapZoneData.Get()->ResetMapZoneData();
        co_return;
    }
    FillCellGrid(*area);
    // The tiles have been read into _cellGrid by now, and PackZones works from that grid alone
    // when the routine resumes.
    co_await loom::NextFrame();
    PackZones();
    SelectAndLink(*area, *Map::MapZoneData.Get());
    Log::Info(loom::Format("GenerateMapZoneStep completed, generated {0} zones",
                           static_cast<int32_t>(_zoneList.size())));
    Log::Info("Build Step completed: GenerateMapZoneStep. " + RngSeedText());
}

}  // namespace Quillmoor::Maps
