#pragma once
// The secret base beside a section-group dungeon: a hand-made room built as
// the map area 254 twenty cells right of the rightmost area, with its tiles,
// props, characters and zone trigger, and an entrance cut into the top or
// right wall of the first eligible dungeon room. Two teleport zones, which
// the server alone spawns, join the entrance to the base's player spawn
// positions and the base's exit back to the room. It must run after the
// section-group dungeon steps, whose groups and paint offset it reads.
//
// The base's tiles carry z = 2 × layer in their cells like every other area
// (so world-position look-ups and painting reach them); its room records are
// read with z as the layer index, as the stored rooms expect.

#include <string>

#include "maps/definitions/RoomDataSO.h"
#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Reflection.h"

namespace Quillmoor::DungeonGeneration {

class GenerateSecretBaseOutsideMap : public Maps::MapAlgorithm {
public:
    struct PositionInfoKey {
        static constexpr const char* RoomExit = "RoomExit";
    };
    static constexpr const char* PlayerSpawnPositionsKey = "PlayerSpawnPositions";

    GenerateSecretBaseOutsideMap() { assetName = "GenerateSecretBaseOutsideMap"; }

    Maps::RoomDataSO* _roomDataSO = nullptr;
    // A definition names the base's room by key; taken when `_roomDataSO` is unset.
    loom::AssetRef<Maps::RoomDataSO> _roomDataAsset;
    std::string _teleportZone;            // networked template, spawned twice
    std::string _zoneTriggerSendMessage;  // local template

    const char* KindName() const override { return "GenerateSecretBaseOutsideMap"; }
    static void Reflect(loom::Fields<GenerateSecretBaseOutsideMap>& f);
    // The room and both templates named, the templates registered.
    std::string CheckValues() const;
    loom::Routine ExecuteAsyn(Maps::IMap* map, Runner* runner) override;

    void GenerateSecretBase(Maps::Map& map);
    void GenerateSecretBaseEntrance(Maps::Map& map);
    void ChangeRoomWallToSecretBaseEntrance(int32_t x, int32_t y, int32_t paintOffset,
                                            Maps::TileGrid& tileData, Maps::Map& map, bool fromTop);

private:
    loom::Routine GenerateAsyn(Maps::Map& map);
    Maps::TilePtr MainTile(Maps::TileGrid& grid, int32_t x, int32_t y, int32_t layer) const;
};

}  // namespace Quillmoor::DungeonGeneration
