#pragma once
// Single-tile changes of the current map at run time: any code publishes a
// paint request on the hub, and the scene's TileManager applies one request a
// frame to the tile model and repaints that tile. Beside it, tile utilities:
// free tiles around a cell, a random subset of tiles, and the compact
// networked form of a tile.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/EventType.h"
#include "core/hub/SubscriptionToken.h"
#include "maps/model/Map.h"
#include "platform/engine/Component.h"

namespace Quillmoor::Maps::TileManager {

enum class RequestType : int32_t { PaintTile = 0, Count = 1 };

struct IRequestEvent {
    QM_EVENT(IRequestEvent);
    virtual ~IRequestEvent() = default;
    virtual RequestType requestType() const = 0;
    virtual bool serverOnly() const { return false; }
    virtual bool requireResponse() const { return false; }
    virtual std::optional<std::string> responseID() const { return std::nullopt; }
    // A copy to keep in a queue.
    virtual std::shared_ptr<IRequestEvent> Clone() const = 0;
};

struct RequestPaintTileEvent : IRequestEvent {
    QM_EVENT(RequestPaintTileEvent, IRequestEvent);
    RequestPaintTileEvent(loom::Vector3Int tileCoordinate, Maps::TileType tileType, Maps::AreaType areaType,
                          Maps::TileAreaType tileAreaType, uint8_t mapAreaId, int32_t tileId)
        : TileCoordinate(tileCoordinate),
          TileType(tileType),
          AreaType(areaType),
          TileAreaType(tileAreaType),
          TileId(tileId),
          MapAreaId(mapAreaId) {}
    loom::Vector3Int TileCoordinate;
    Maps::TileType TileType;
    Maps::AreaType AreaType;
    Maps::TileAreaType TileAreaType;
    int32_t TileId;
    uint8_t MapAreaId;
    RequestType requestType() const override { return RequestType::PaintTile; }
    std::shared_ptr<IRequestEvent> Clone() const override {
        return std::make_shared<RequestPaintTileEvent>(*this);
    }
};

// 11 words: area id, tile type, tile area type, tile id, occupied, cell x, y,
// z, and the world position in thousandths.
struct NetTileInfo {
    int32_t MapAreaId = 0;
    int32_t TileType = 0;
    int32_t TileAreaType = 0;
    int32_t TileId = 0;
    int32_t IsOccupied = 0;
    int32_t WorldCoord[3] = {0, 0, 0};
    int32_t WorldPosition[3] = {0, 0, 0};

    loom::Vector3 GetWorldPosition() const;
    bool operator==(const NetTileInfo&) const = default;
};
static_assert(sizeof(NetTileInfo) == 44, "a networked tile is 11 words");

class Utilities {
public:
    // Changes one tile of an area and repaints it. A request for an area the
    // map does not have, or a cell outside the area, changes nothing and
    // returns false with an error line.
    static bool PaintTile(Map& map, loom::Vector3Int tilePosition, uint8_t mapAreaId, TileType tileType,
                          AreaType areaType, TileAreaType tileAreaType, int32_t tileId);
    static std::vector<TilePtr> FindSurroundingUnoccupiedTiles(const MapAreaData& mapAreaData,
                                                               loom::Vector3Int absoluteCenterTilePosition,
                                                               int32_t size);
    // All of the list, without a draw, when n covers it; else shuffles the
    // list in place and answers its first n entries.
    static std::vector<TilePtr> RandomSelectNumberOfTiles(std::vector<TilePtr>& tileList,
                                                          int32_t targetNumberOfTiles);
    static NetTileInfo ConvertTileInfoToNetTileInfo(ConstTileRef tileInfo);
    static std::vector<NetTileInfo> ConvertTileInfoToNetTileInfo(const std::vector<TilePtr>& tileInfoList);
    static void SetNetTileInfoOccupiedStatus(bool isOccupied, std::vector<NetTileInfo>& netTileInfos);
    // Its own walk: j = RNG.Next(i, n) for i from 0 to n − 2 (one draw each).
    template <class T>
    static void Shuffle(std::vector<T>& list);
    // round-half-away-from-zero of value × 999.99994; +∞ as INT_MIN.
    static int32_t ToThousandths(float value);
};

class TileManager final : public loom::Component {
public:
    LOOM_COMPONENT(TileManager)
    size_t pendingLocalRequests() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static Map* _map();
    void HandleLocalRequest(const IRequestEvent& request);

    TokenList _tokenList;
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<IRequestEvent>> _localRequestQueue;
    std::deque<std::shared_ptr<IRequestEvent>> _networkRequestQueue;
};

}  // namespace Quillmoor::Maps::TileManager

#include "core/util/RNG.h"

template <class T>
void Quillmoor::Maps::TileManager::Utilities::Shuffle(std::vector<T>& list) {
    const auto n = static_cast<int32_t>(list.size());
    for (int32_t i = 0; i < n - 1; ++i) {
        const int32_t j = Common::Services::RNG::Next(i, n);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}
