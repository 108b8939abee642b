#pragma once
// A hand-made room that build steps stamp into the map: its size, its cells,
// props, characters, a zone trigger, shared positions and named positions.
// Positions are relative to the room's origin; z = 2 × layer.
//
// Rooms come from downloadable bundles, so the document is read as untrusted
// input: sizes are bounded, and ExtraInfo accepts only numbers, texts, flags,
// vectors and lists of these; anything else refuses the room with an error
// naming the room and the key.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "maps/model/MapValue.h"
#include "maps/model/PositionInfo.h"
#include "maps/model/TileInfo.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Maps {

class RoomTileData {
public:
    loom::Vector3Int Position;
    Maps::MapId MapId;
    Maps::TileType TileType = Maps::TileType::EMPTY;
    int32_t TileId = 0;
    Maps::AreaType AreaType = Maps::AreaType::General;
    Maps::TileAreaType TileAreaType = Maps::TileAreaType::Normal;
    bool HasTrigger = false;
    std::vector<RoomTileData> CarpetTilesData;
    bool IsOccupied = false;
};

class NPCPosition {
public:
    NPCPosition() = default;
    NPCPosition(std::string npc, loom::Vector3Int worldCoord, loom::Vector3 worldPosition)
        : NPC(std::move(npc)), WorldCoord(worldCoord), WorldPosition(worldPosition) {}
    std::string NPC;  // the networked object's identity, as text
    loom::Vector3Int WorldCoord;
    loom::Vector3 WorldPosition;
};

class RoomPropData {
public:
    RoomPropData() = default;
    RoomPropData(std::string prop, loom::Vector3 propPosition, bool isActive = true)
        : Prop(std::move(prop)), PropPosition(propPosition), IsActive(isActive) {}
    std::string Prop;  // template key
    loom::Vector3 PropPosition;
    bool IsActive = true;
};

class ZoneTriggerInfo {
public:
    loom::Vector3 Position;
    std::vector<loom::Vector2> Points;
    std::string ZoneName;
    bool HasZoneTrigger() const { return !Points.empty(); }
};

class RoomDataSO : public DataAsset {
public:
    int32_t Width = 0;
    int32_t Depth = 0;
    int32_t Height = 0;
    std::vector<RoomTileData> RoomTilesData;
    std::vector<NPCPosition> NPCPositions;
    std::vector<RoomPropData> MapPropsData;
    std::vector<RoomPropData> NetworkMapPropsData;
    std::vector<loom::Vector2> SharedPositionsData;
    Maps::ZoneTriggerInfo ZoneTriggerInfo;
    // Shared with the map once stamped (the same records).
    std::map<std::string, std::shared_ptr<PositionInfo>> PositionsInfo;
    std::map<std::string, std::shared_ptr<PositionListInfo>> PositionListsInfo;
    MapValueDictionary ExtraInfo;

    bool TryGetPositionInfo(const std::string& key, std::shared_ptr<PositionInfo>& positionInfo) const;
    bool TryGetPositionListInfo(const std::string& key,
                                std::shared_ptr<PositionListInfo>& positionListInfo) const;

    // Reads a room document; throws loom::content::ContentException naming the
    // room and the field when it is not one.
    void ReadDocument(std::string_view key, std::string_view text);
};

enum class BossBattleTriggerMethod : int32_t { EnterTriggerCollider = 0, InteractObject = 1 };
enum class EFairyGUIBossCutscene : int32_t { None = 0, UFORuins = 1 };

class BossRoomDataSO : public RoomDataSO {
public:
    Maps::BossBattleTriggerMethod BossBattleTriggerMethod =
        Maps::BossBattleTriggerMethod::EnterTriggerCollider;
    bool TeleportPlayers = false;
    bool SpawnPortalAfterBossDead = false;
    std::string PortalMapEntryData;
    bool SpawnTeleportZoneAfterBossDead = false;
    std::string TeleportZoneEntryData;
    EFairyGUIBossCutscene FairyGUIBossCutscene = EFairyGUIBossCutscene::None;
};

// Upper bounds of a room document.
inline constexpr int32_t MaxRoomSide = 1024;
inline constexpr size_t MaxRoomCells = 1u << 20;

}  // namespace Quillmoor::Maps
