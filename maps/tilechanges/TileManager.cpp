/*
 * Receives tile paint requests from the message hub, queues copies of them and applies them to the
 * current map from the frame update. The hub callback and Update meet only at the queues, which
 * mutex_ guards, while the tile model is changed outside that lock. The Utilities functions do the
 * actual work: checking and painting a tile, collecting and sampling free tiles, and converting
 * tiles to a form made only of integers.
 */
#include "maps/tilechanges/TileManager.h"

#include <cmath>
#include <limits>

#include "core/hub/MessageHubSingleton.h"
#include "core/util/StrictFloat.h"
#include "maps/paint/TilePainter.h"
#include "net/context/GameContext.h"
#include "platform/engine/Log.h"

QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Maps::TileManager {

using loom::Log;
using loom::Vector3Int;

namespace {
// The float nearest below 1000: positions are stored in its thousandths.
constexpr float kThousand = 999.99994f;
}  // namespace

// Example: 1.5 scales to about 1499.9999 and rounds to 1500; -0.25 gives -250. NaN and values out
// of range become INT_MIN.
int32_t Utilities::ToThousandths(float value) {
    const float scaled = value * kThousand;
    // Tested before the cast because converting a float outside the int32 range is undefined. The
    // upper bound is 2^31 with >=, since INT32_MAX itself has no exact float; -2^31 has one and is
    // allowed.
    if (std::isnan(scaled) || std::isinf(scaled) || scaled >= 2147483648.0f || scaled < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::round(scaled));  // halves away from zero
}

// Undoes ToThousandths to within rounding: 1500 comes back as 1.5. An INT_MIN marker is not
// recognised here and comes back as roughly -2147483.6.
loom::Vector3 NetTileInfo::GetWorldPosition() const {
    return {WorldPosition[0] * 0.001f, WorldPosition[1] * 0.001f, WorldPosition[2] * 0.001f};
}

bool Utilities::PaintTile(Map& map, Vector3Int p, uint8_t mapAreaId, TileType tileType, AreaType areaType,
                          TileAreaType tileAreaType, int32_t tileId) {
    MapAreaData* area = map.MapAreasData().Find(mapAreaId);
    // A lambda, so the text is built only when an error is logged.
    const auto detail = [&] {
        return p.ToString() + "! [Debug Info] mapArea: " + std::to_string(mapAreaId) +
               ", tileType: " + std::to_string(static_cast<int32_t>(tileType)) +
               ", areaType: " + std::to_string(static_cast<int32_t>(areaType)) +
               ", tileAreaType: " + std::to_string(static_cast<int32_t>(tileAreaType)) +
               ", tileId: " + std::to_string(tileId);
    };
    // Cells are absolute, so the area's origin is subtracted, and two z cells share a layer: z 2
    // and 3 are both layer 1. Negative z needs its own test because -1 / 2 truncates to 0 and
    // would pass as layer 0.
    if (!area || !area->TileData->Contains(p.x - area->Position.x, p.y - area->Position.y, p.z / 2) ||
        p.z < 0) {
        Log::Error("TileManager.Utilities.PaintTile(): Refused a tile outside the map's areas at " +
                   detail());
        return false;
    }
    // The reference writes straight into the grid, so the painter below already sees the new
    // values.
    TileRef tile = area->TileOfCell(p);
    tile.TileType = tileType;
    tile.AreaType = areaType;
    tile.TileAreaType = tileAreaType;
    tile.TileId = tileId;
    // A failed repaint is only logged; the model keeps the change. The return value true therefore
    // means that the tile data was changed, not that it was drawn.
    if (!ATilePainter::PaintSingleTile(map, tile))
        Log::Error("TileManager.Utilities.PaintTile(): Failed to paint tile at " + detail());
    return true;
}

// Scans the square of side 2 * size + 1 around the centre, so size 1 yields at most 8 tiles. A
// tile qualifies when it is unoccupied and the tile one layer below is not EMPTY. Results come in
// x, then y order.
std::vector<TilePtr> Utilities::FindSurroundingUnoccupiedTiles(const MapAreaData& a, Vector3Int c,
                                                               int32_t size) {
    std::vector<TilePtr> out;
    // Below z 2 the layer is 0, which has no layer beneath it to check for support.
    if (c.z < 2) {
        Log::Error("TileManager.Utilities.FindSurroundingUnoccupiedTiles(): centerTilePosition.z (" +
                   std::to_string(c.z) +
                   ") < 2! Returning empty list... [Debug Info] centerTilePosition: " + c.ToString());
        return out;
    }
    const int32_t layer = c.z / 2;
    if (layer >= a.Height()) return out;
    for (int32_t x = c.x - size; x <= c.x + size; ++x) {
        for (int32_t y = c.y - size; y <= c.y + size; ++y) {
            if (x == c.x && y == c.y) continue;
            const int32_t lx = x - a.Position.x, ly = y - a.Position.y;
            // Cells past the area's border are skipped, so a centre near the edge simply yields
            // fewer tiles.
            if (lx < 0 || ly < 0 || lx >= a.MaxWidth || ly >= a.MaxDepth ||
                !a.TileData->Contains(lx, ly, layer))
                continue;
            TileRef tile = (*a.TileData)(lx, ly, layer);
            if (!tile.IsOccupied() && (*a.TileData)(lx, ly, layer - 1).TileType != TileType::EMPTY)
                out.push_back(a.TileData->Ptr(lx, ly, layer));
        }
    }
    return out;
}

// Taking 3 of 10 entries costs 9 draws, because the whole list is shuffled whatever n is. The
// caller's list keeps the new order.
std::vector<TilePtr> Utilities::RandomSelectNumberOfTiles(std::vector<TilePtr>& tileList, int32_t n) {
    if (n >= static_cast<int32_t>(tileList.size())) return tileList;
    Shuffle(tileList);
    // A negative n is clamped to give an empty result instead of an iterator before the beginning;
    // the shuffle has still taken its draws.
    return {tileList.begin(), tileList.begin() + std::max(n, 0)};
}

// AreaType is not carried over, so it cannot be restored from the result. Positions are stored as
// integers, which makes equality between two converted tiles exact.
NetTileInfo Utilities::ConvertTileInfoToNetTileInfo(ConstTileRef t) {
    NetTileInfo n;
    n.MapAreaId = t.MapAreaId;
    n.TileType = static_cast<int32_t>(t.TileType);
    n.TileAreaType = static_cast<int32_t>(t.TileAreaType);
    n.TileId = t.TileId;
    n.IsOccupied = t.IsOccupied() ? 1 : 0;
    n.WorldCoord[0] = t.WorldCoord.x;
    n.WorldCoord[1] = t.WorldCoord.y;
    n.WorldCoord[2] = t.WorldCoord.z;
    n.WorldPosition[0] = ToThousandths(t.WorldPosition.x);
    n.WorldPosition[1] = ToThousandths(t.WorldPosition.y);
    n.WorldPosition[2] = ToThousandths(t.WorldPosition.z);
    return n;
}

// Null pointers are skipped, so the result can be shorter than the input and its indices need not
// line up.
std::vector<NetTileInfo> Utilities::ConvertTileInfoToNetTileInfo(const std::vector<TilePtr>& list) {
    std::vector<NetTileInfo> out;
    out.reserve(list.size());
    for (ConstTilePtr t : list)
        if (t) out.push_back(ConvertTileInfoToNetTileInfo(*t));
    return out;
}

// Changes only these converted copies; the map's own tiles keep their occupancy.
void Utilities::SetNetTileInfoOccupiedStatus(bool isOccupied, std::vector<NetTileInfo>& netTileInfos) {
    for (NetTileInfo& n : netTileInfos) n.IsOccupied = isOccupied ? 1 : 0;
}

// ---- TileManager ---------------------------------------------------------------

Map* TileManager::_map() {
    return Models::GameContext::CurrentMap();
}

void TileManager::Start() {
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    // The request is cloned because the reference is only lent for the callback, while the queue
    // keeps its entry until a later frame. The callback captures this, so OnDestroy has to
    // unsubscribe it.
    _tokenList.push_back(hub->Subscribe<IRequestEvent>([this](IRequestEvent& request) {
        // The hub may deliver on the publisher's thread.
        std::lock_guard lock(mutex_);
        (request.serverOnly() ? _networkRequestQueue : _localRequestQueue).push_back(request.Clone());
    }));
}

void TileManager::OnDestroy() {
    // The hub may already be gone at teardown; the tokens are dropped either way.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

size_t TileManager::pendingLocalRequests() const {
    std::lock_guard lock(mutex_);
    return _localRequestQueue.size();
}

void TileManager::Update() {
    std::shared_ptr<IRequestEvent> request;
    {
        // The lock covers only taking the request out. Painting under it would hold up publishers,
        // and a request published on this thread during the paint would lock the same
        // non-recursive mutex twice.
        std::lock_guard lock(mutex_);
        if (_localRequestQueue.empty()) return;
        request = std::move(_localRequestQueue.front());
        _localRequestQueue.pop_front();
    }
    HandleLocalRequest(*request);
}

void TileManager::HandleLocalRequest(const IRequestEvent& request) {
    if (request.requestType() != RequestType::PaintTile) {
        Log::Error("TileManager.HandleLocalRequest(): The request type '" +
                   std::to_string(static_cast<int32_t>(request.requestType())) +
                   "' has not been implemented!");
        return;
    }
    const auto* paint = dynamic_cast<const RequestPaintTileEvent*>(&request);
    Map* map = _map();
    // The request has already left the queue, so without a current map it is dropped, not retried.
    // The cast also gives null for another class that reports the PaintTile type.
    if (!paint || !map) return;
    Utilities::PaintTile(*map, paint->TileCoordinate, paint->MapAreaId, paint->TileType, paint->AreaType,
                         paint->TileAreaType, paint->TileId);
}

}  // namespace Quillmoor::Maps::TileManager
