/*
 * Builds the algorithm objects of a dungeon from constants. StandardDungeon and SizedDungeon
 * differ only in the group sizes they pass to Make, which creates new objects on each call and
 * wires them together. The driver, room and tunnel steps all point to the same section-groups
 * object, so they work from one layout.
 */
#include "dungeons/DungeonContent.h"

namespace Quillmoor::DungeonGeneration {

namespace {
using Special = SpecialRoomGenerationParameters::SpecialRoomParameters;

Special Entry(SpecialRoomType type, float p, int32_t min, int32_t max, bool deadend) {
    Special s;
    s.roomType = type;
    s.spawnProbability = p;
    s.minAmount = min;
    s.maxAmount = max;
    s.isDeadendRoom = deadend;
    return s;
}

CreateDungeonRoomsParameters RoomParameters(bool withSpecialRooms) {
    CreateDungeonRoomsParameters p;
    auto& g = p.generalRoomGenerationParameters;
    g.minRoomSize = 11;
    g.maxRoomSize = 14;
    g.minSquareness = 0.75f;
    g.roomDensity = 0.6f;
    g.gapThreshold = 2;
    g.dummyRoomDensity = 0.4f;
    g.tunnelDensity = 0.3f;
    if (withSpecialRooms) {
        // Treasure is the one entry with a minimum above 0 and the one marked as a dead end; the
        // other four have a minimum of 0.
        p.specialRoomGenerationParameters.specialRoomParametersList = {
            Entry(SpecialRoomType::Treasure, 0.0f, 1, 1, true),
            Entry(SpecialRoomType::Corpse, 0.1f, 0, 1, false),
            Entry(SpecialRoomType::Enemy, 0.15f, 0, 2, false),
            Entry(SpecialRoomType::Store, 0.1f, 0, 1, false),
            Entry(SpecialRoomType::Toilet, 0.1f, 0, 1, false)};
    }
    return p;
}

DungeonAlgorithms Make(CreateDungeonSectionGroupsParameters start, CreateDungeonSectionGroupsParameters maze,
                       CreateDungeonSectionGroupsParameters egg, CreateDungeonSectionGroupsParameters queen) {
    // One object shared by the three steps below. Giving a step its own copy would cut it off from
    // the groups the others use.
    auto groups = std::make_shared<CreateDungeonSectionGroups>();
    groups->_sectionSize = 24;
    groups->_paintOffset = 10;
    groups->_startSectionGroupParameters = start;
    groups->_mazeSectionGroupParameters = maze;
    groups->_eggSectionGroupParameters = egg;
    groups->_queenSectionGroupParameters = queen;

    auto rooms = std::make_shared<CreateDungeonRooms>();
    rooms->assetName = "CreateDungeonRooms";
    rooms->SectionGroupsSO = groups;
    rooms->DummyRoomSize = 5;
    DungeonRoomSpawnProbabilitesParameters::RoomSpawnProbabilities treasure;
    treasure.RoomType = SpecialRoomType::Treasure;
    // The two probabilities add up to 1.
    treasure.SpawnProbabilitiesList = {{0.5f, 1}, {0.5f, 2}};
    rooms->_roomSpawnProbabilities._roomSpawnProbabilitiesList = {treasure};
    // The start group gets the general room settings without the special-room list.
    rooms->_startSectionGroupCreateRoomsParameters = RoomParameters(false);
    rooms->_mazeSectionGroupCreateRoomsParameters = RoomParameters(true);
    rooms->_eggSectionGroupCreateRoomsParameters = RoomParameters(true);

    auto tunnels = std::make_shared<CreateDungeonTunnels>();
    tunnels->assetName = "CreateDungeonTunnels";
    tunnels->SectionGroupsSO = groups;
    tunnels->MinTunnelWidth = 2;
    tunnels->MaxTunnelWidth = 3;
    tunnels->TunnelGapThreshold = 2;

    DungeonAlgorithms out;
    out.driver = std::make_shared<CommonCreateDungeon>();
    out.driver->assetName = "CommonCreateDungeon";
    out.driver->DungeonLevels = 1;
    out.driver->CreateGroupsSO = groups;
    out.driver->CreateRoomsSO = rooms;
    out.driver->CreateTunnelsSO = tunnels;
    out.modify = std::make_shared<ModifyDungeonRooms>();
    out.modify->assetName = "ModifyDungeonRooms";
    return out;
}

// Takes the minimum first, as Entry does, but the struct is filled with the maximum first. Both
// are int32_t, so a swap would compile without a warning.
CreateDungeonSectionGroupsParameters Group(DungeonSectionGroupType type, int32_t min, int32_t max,
                                           float squareness) {
    return {type, max, min, squareness};
}
}  // namespace

// The largest sides add up to 1 + 4 + 3 + 2 = 10 sections, or 240 tiles, and the offset of 10
// makes 250 of the map's 256. One more section would need 274, so a maximum cannot grow without a
// larger map or smaller sections.
DungeonAlgorithms StandardDungeon() {
    return Make(
        Group(DungeonSectionGroupType::Start, 1, 1, 0.5f), Group(DungeonSectionGroupType::Maze, 3, 4, 0.5f),
        Group(DungeonSectionGroupType::Egg, 2, 3, 0.5f), Group(DungeonSectionGroupType::Queen, 2, 2, 0.5f));
}

// Equal minimum and maximum fix each side. With the start group's one section, the three sides may
// add up to 19 on a 500-tile map: 20 sections are 480 tiles, plus 10.
DungeonAlgorithms SizedDungeon(int32_t mazeSide, int32_t eggSide, int32_t queenSide) {
    return Make(Group(DungeonSectionGroupType::Start, 1, 1, 1.0f),
                Group(DungeonSectionGroupType::Maze, mazeSide, mazeSide, 1.0f),
                Group(DungeonSectionGroupType::Egg, eggSide, eggSide, 1.0f),
                Group(DungeonSectionGroupType::Queen, queenSide, queenSide, 1.0f));
}

}  // namespace Quillmoor::DungeonGeneration
