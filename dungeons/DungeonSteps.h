#pragma once
// The map algorithms of the section-group dungeon. CommonCreateDungeon runs,
// per dungeon level, the group step (sizes, connections, placement and a
// random quarter turn of the four groups), the room step (essential rooms,
// each group's rooms, walls, floors and pre-spawned objects) and the tunnel
// step (neighbours, the links between groups, tunnels and their painting).
// ModifyDungeonRooms is a separate algorithm after the driver. The statics
// SectionGroups and PaintOffset carry one dungeon at a time from step to step.

#include <memory>
#include <string>

#include "dungeons/DungeonSectionGroup.h"
#include "dungeons/RoomGenerationUtility.h"
#include "maps/steps/MapAlgorithm.h"

namespace Quillmoor::DungeonGeneration {

using Maps::IMap;
using Maps::MapAlgorithm;

class CreateDungeonSectionGroups : public MapAlgorithm {
public:
    CreateDungeonSectionGroups();

    static inline SectionGroupArray SectionGroups{};
    static inline int32_t PaintOffset = 10;

    bool PaintTiles = false;
    int32_t PaintZCoordinate = 0;
    bool _useCustomSeed = false;
    std::string _customSeed;
    int32_t _sectionSize = 24;
    int32_t _paintOffset = 10;
    CreateDungeonSectionGroupsParameters _startSectionGroupParameters{DungeonSectionGroupType::Start, 1, 1, 0.0f};
    CreateDungeonSectionGroupsParameters _mazeSectionGroupParameters{DungeonSectionGroupType::Maze, 1, 1, 0.0f};
    CreateDungeonSectionGroupsParameters _eggSectionGroupParameters{DungeonSectionGroupType::Egg, 1, 1, 0.0f};
    CreateDungeonSectionGroupsParameters _queenSectionGroupParameters{DungeonSectionGroupType::Queen, 1, 1, 0.0f};

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;

    void ValidateParameters();
    // Positions in section units from the connecting sections, shifted to
    // non-negative, then stored in tiles.
    static void SetPosition(const SectionGroupArray& groups);

private:
    loom::Routine GenerateSectionGroupsAsync();
    void SetRandomPosition();
    loom::Routine PaintAllSectionGroups();
    SectionGroupArray _sectionGroups{};
};

class CreateDungeonRooms : public MapAlgorithm {
public:
    std::shared_ptr<CreateDungeonSectionGroups> SectionGroupsSO;
    bool _generateWalls = true;
    int32_t DummyRoomSize = 5;
    DungeonRoomSpawnProbabilitesParameters _roomSpawnProbabilities;
    CreateDungeonRoomsParameters _startSectionGroupCreateRoomsParameters;
    CreateDungeonRoomsParameters _mazeSectionGroupCreateRoomsParameters;
    CreateDungeonRoomsParameters _eggSectionGroupCreateRoomsParameters;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    void SetEssentialRoomSpawnInfo(std::vector<EssentialRoomSpawnInfo>& mazeList,
                                   std::vector<EssentialRoomSpawnInfo>& eggList) const;
};

class CreateDungeonTunnels : public MapAlgorithm {
public:
    std::shared_ptr<CreateDungeonSectionGroups> SectionGroupsSO;
    int32_t MinTunnelWidth = 2;
    int32_t MaxTunnelWidth = 3;
    int32_t TunnelGapThreshold = 5;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
};

class CommonCreateDungeon : public MapAlgorithm {
public:
    static constexpr int32_t MaxDungeonLevels = 8;

    int32_t DungeonLevels = 1;
    Vector2Int LevelOffset;
    std::shared_ptr<CreateDungeonSectionGroups> CreateGroupsSO;
    std::shared_ptr<CreateDungeonRooms> CreateRoomsSO;
    std::shared_ptr<CreateDungeonTunnels> CreateTunnelsSO;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    loom::Routine GenerateLevels(IMap* map, Runner* runner);
};

class ModifyDungeonRooms : public MapAlgorithm {
public:
    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
};

}  // namespace Quillmoor::DungeonGeneration
