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
#include "platform/engine/AssetRef.h"
#include "platform/engine/Reflection.h"

namespace Quillmoor::DungeonGeneration {

using Maps::IMap;
using Maps::MapAlgorithm;

class CreateDungeonSectionGroups : public MapAlgorithm {
public:
    CreateDungeonSectionGroups();

    static inline SectionGroupArray SectionGroups{};
    static inline int32_t PaintOffset = 10;
    // The map (its BuildId) the groups above were laid out for; 0 for none.
    static inline uint64_t SectionGroupsMapId = 0;

    bool PaintTiles = false;
    int32_t PaintZCoordinate = 0;
    bool _useCustomSeed = false;
    std::string _customSeed;
    int32_t _sectionSize = 24;
    int32_t _paintOffset = 10;
    CreateDungeonSectionGroupsParameters _startSectionGroupParameters{DungeonSectionGroupType::Start, 1, 1,
                                                                      0.0f};
    CreateDungeonSectionGroupsParameters _mazeSectionGroupParameters{DungeonSectionGroupType::Maze, 1, 1,
                                                                     0.0f};
    CreateDungeonSectionGroupsParameters _eggSectionGroupParameters{DungeonSectionGroupType::Egg, 1, 1, 0.0f};
    CreateDungeonSectionGroupsParameters _queenSectionGroupParameters{DungeonSectionGroupType::Queen, 1, 1,
                                                                      0.0f};

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "CreateDungeonSectionGroups"; }
    static void Reflect(loom::Fields<CreateDungeonSectionGroups>& f);
    // A read definition: a section of 8 to 64 tiles, each group 1 to
    // MaxGroupSectionSize sections a side with its smallest side no larger
    // than its largest, squareness within [0, 1], an offset of 0 to 64, and
    // the four groups in their order.
    std::string CheckValues() const;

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
    // A definition names the group step by its key instead.
    loom::AssetRef<CreateDungeonSectionGroups> SectionGroupsAsset;
    bool _generateWalls = true;
    int32_t DummyRoomSize = 5;
    DungeonRoomSpawnProbabilitesParameters _roomSpawnProbabilities;
    CreateDungeonRoomsParameters _startSectionGroupCreateRoomsParameters;
    CreateDungeonRoomsParameters _mazeSectionGroupCreateRoomsParameters;
    CreateDungeonRoomsParameters _eggSectionGroupCreateRoomsParameters;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "CreateDungeonRooms"; }
    static void Reflect(loom::Fields<CreateDungeonRooms>& f);
    // A read definition: room sizes of 1 to 64 tiles with the smallest no
    // larger than the largest, densities and probabilities within [0, 1],
    // amounts of 0 to 16 in order, at most 16 entries a list.
    std::string CheckValues() const;
    void SetEssentialRoomSpawnInfo(std::vector<EssentialRoomSpawnInfo>& mazeList,
                                   std::vector<EssentialRoomSpawnInfo>& eggList) const;
};

class CreateDungeonTunnels : public MapAlgorithm {
public:
    std::shared_ptr<CreateDungeonSectionGroups> SectionGroupsSO;
    loom::AssetRef<CreateDungeonSectionGroups> SectionGroupsAsset;
    int32_t MinTunnelWidth = 2;
    int32_t MaxTunnelWidth = 3;
    int32_t TunnelGapThreshold = 5;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "CreateDungeonTunnels"; }
    static void Reflect(loom::Fields<CreateDungeonTunnels>& f);
    // Widths of 1 to 8 tiles in order, a gap of 0 to 16.
    std::string CheckValues() const;
};

class CommonCreateDungeon : public MapAlgorithm {
public:
    static constexpr int32_t MaxDungeonLevels = 8;

    int32_t DungeonLevels = 1;
    Vector2Int LevelOffset;
    std::shared_ptr<CreateDungeonSectionGroups> CreateGroupsSO;
    std::shared_ptr<CreateDungeonRooms> CreateRoomsSO;
    std::shared_ptr<CreateDungeonTunnels> CreateTunnelsSO;
    // A definition names its three steps by their keys instead.
    loom::AssetRef<CreateDungeonSectionGroups> CreateGroupsAsset;
    loom::AssetRef<CreateDungeonRooms> CreateRoomsAsset;
    loom::AssetRef<CreateDungeonTunnels> CreateTunnelsAsset;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    loom::Routine GenerateLevels(IMap* map, Runner* runner);
    const char* KindName() const override { return "CommonCreateDungeon"; }
    static void Reflect(loom::Fields<CommonCreateDungeon>& f);
    // 1 to MaxDungeonLevels levels and the three steps named.
    std::string CheckValues() const;
};

class ModifyDungeonRooms : public MapAlgorithm {
public:
    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "ModifyDungeonRooms"; }
    static void Reflect(loom::Fields<ModifyDungeonRooms>& f) { f.Inherit<MapAlgorithm>(); }
};

// Makes a step set in code share a content asset (the content owns it).
template <class T>
void LinkAsset(std::shared_ptr<T>& step, const loom::AssetRef<T>& asset) {
    if (step || asset.empty()) return;
    if (T* loaded = asset.Get()) step = std::shared_ptr<T>(std::shared_ptr<T>(), loaded);
}

}  // namespace Quillmoor::DungeonGeneration
