/*
 * Lays out a dungeon of four linked section groups (Start, Maze, Egg, Queen) on a map, as
 * coroutines that spread the work over frames. The driver awaits the group, room and tunnel steps
 * in turn for each level. They pass no results directly: the group step publishes its groups and
 * paint offset in statics, and the later steps change those same group objects and paint them. The
 * room and tunnel steps therefore log an error and stop if a group is absent. Random draws come
 * from one shared generator, so the order of calls is part of the result. The last part binds
 * definition keys to fields and checks the values read from them.
 */
#include "dungeons/DungeonSteps.h"

#include <algorithm>

#include "maps/definitions/CheckedDataAssets.h"
#include "maps/model/Map.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::DungeonGeneration {

using loom::Log;

// ---- groups -------------------------------------------------------------------

CreateDungeonSectionGroups::CreateDungeonSectionGroups() {
    assetName = "CreateDungeonSectionGroups";
}

// Prepares the parameters before any group is built from them. The section length goes to
// DungeonUtility first, so that the groups' own validation and maxSize() already see it. A total
// that does not fit the map is only logged, and generation goes on.
void CreateDungeonSectionGroups::ValidateParameters() {
    // Steps set up in code can hold sizes that CheckValues would refuse, so the lower bound is
    // enforced here too. Sizes 1 to 7 pass here although a definition needs at least 8.
    if (_sectionSize < 1) {
        Log::Error("CreateDungeonSectionGroups: section size " + std::to_string(_sectionSize) +
                   " is below 1; using 1");
        _sectionSize = 1;
    }
    DungeonUtility::SetSectionLength(_sectionSize);
    for (auto* p : {&_startSectionGroupParameters, &_mazeSectionGroupParameters, &_eggSectionGroupParameters,
                    &_queenSectionGroupParameters})
        p->ValidateParameters();
    const int32_t total = _startSectionGroupParameters.maxSize() + _mazeSectionGroupParameters.maxSize() +
                          _eggSectionGroupParameters.maxSize() + _queenSectionGroupParameters.maxSize() +
                          _paintOffset;
    const Maps::MapAreaData* area = mainAreaData();
    // A missing main area counts as 0 by 0, so any total of 0 or more is then reported as too
    // large.
    const int32_t width = area ? area->Width() : 0, depth = area ? area->Depth() : 0;
    if (total >= width || total >= depth)
        Log::Error("Invalid Section Group Sizes. Sum of Section Group Max Sizes (" + std::to_string(total) +
                   ") and Paint Offset (" + std::to_string(_paintOffset) +
                   ") must be smaller than Map Width (" + std::to_string(width) + ") and Depth (" +
                   std::to_string(depth) + ").");
    // Published for the room, tunnel and modify steps, which read the static rather than this
    // object's field and so paint with the same shift as this step.
    PaintOffset = _paintOffset;
}

loom::Routine CreateDungeonSectionGroups::ExecuteAsyn(IMap* map, Runner* runner) {
    // Only a Maps::Map has a build id to record. For a null map or another IMap type the cast
    // gives null and the id becomes 0, the value for no map.
    auto* built = dynamic_cast<Maps::Map*>(map);
    SectionGroupsMapId = built ? built->BuildId() : 0;
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await GenerateSectionGroupsAsync();
}

// Chooses the sections through which neighbouring groups will touch. The order matters: from the
// third group on, each call is also given the group before it, which must have had its own turn by
// then. With four groups the loop runs only for index 2, and index 3 takes the call for the last
// group.
void CreateDungeonSectionGroups::SetRandomPosition() {
    auto& g = _sectionGroups;
    DungeonUtility::SetFirstSectionGroupRandomConnectingSection(*g[0]);
    DungeonUtility::SetSecondSectionGroupRandomConnectingSection(*g[1]);
    for (size_t i = 2; i + 1 < g.size(); ++i)
        DungeonUtility::SetSectionGroupRandomConnectingSection(*g[i], *g[i - 1]);
    DungeonUtility::SetLastSectionGroupRandomConnectingSection(*g[g.size() - 1], *g[g.size() - 2]);
}

// Places the groups as a chain, each relative to the one before, so sizes and connecting sections
// must be set first. The work array holds four positions, which is the most groups this can take.
void CreateDungeonSectionGroups::SetPosition(const SectionGroupArray& g) {
    std::array<Vector2Int, 4> p{};
    p[0] = g[0]->GetRect().bottomLeftPos;
    for (size_t i = 1; i < g.size(); ++i) {
        // Puts the two connecting cells on top of each other; the switch then moves the group one
        // section away so that they touch instead. Example: previous group at (0,0) with next cell
        // (1,0), this group's previous cell (0,0) on its Left side. The difference gives (1,0) and
        // the Left case makes it (2,0), directly right of the cell it connects to.
        p[i] = p[i - 1] + g[i - 1]->NextConnectingSection().cell - g[i]->PrevConnectingSection().cell;
        // The side is seen from the later group: a connection on its Bottom means the earlier
        // group lies below, so this one moves up.
        switch (g[i]->PrevConnectingSection().side) {
            case Side::Bottom:
                p[i].y += 1;
                break;
            case Side::Top:
                p[i].y -= 1;
                break;
            case Side::Right:
                p[i].x -= 1;
                break;
            case Side::Left:
                p[i].x += 1;
                break;
            default:
                break;
        }
    }
    // Finds the lowest x and y over the whole chain. Starting from the first group's position
    // keeps the minimum correct when no coordinate is below zero.
    int32_t mx = p[0].x, my = p[0].y;
    for (const Vector2Int& q : p) {
        mx = std::min(mx, q.x);
        my = std::min(my, q.y);
    }
    // Shifts all groups by the same amount, which keeps their connections intact. Each axis moves
    // only if its minimum is negative: x values 0, -2, -1, 1 become 2, 0, 1, 3, while a minimum of
    // 3 would stay at 3.
    for (size_t i = 0; i < g.size(); ++i) {
        if (mx < 0) p[i].x -= mx;
        if (my < 0) p[i].y -= my;
        g[i]->SetPositionFromSectionPosition(p[i]);
    }
}

// Runs the layout in its required order: seed, validate, build, size, connect, place, rotate.
// Connecting sections depend on the sizes, and positions on the connecting sections. The frame
// waits between the stages spread the cost.
loom::Routine CreateDungeonSectionGroups::GenerateSectionGroupsAsync() {
    // Seeding comes before the first draw of this step. Without a custom seed the generator is
    // left alone and its current seed is noted in _customSeed.
    if (_useCustomSeed)
        RNG::Set(_customSeed);
    else
        _customSeed = RNG::Seed().value_or("");
    ValidateParameters();
    _sectionGroups[0] = std::make_shared<DungeonSectionGroup>(_startSectionGroupParameters);
    _sectionGroups[1] = std::make_shared<DungeonSectionGroup>(_mazeSectionGroupParameters);
    _sectionGroups[2] = std::make_shared<DungeonSectionGroup>(_eggSectionGroupParameters);
    _sectionGroups[3] = std::make_shared<DungeonSectionGroup>(_queenSectionGroupParameters);
    // Copies the pointers, not the groups, so the sizes, positions and rotation set below also
    // show through the static. A further level replaces the array with new groups.
    SectionGroups = _sectionGroups;
    co_await loom::NextFrame();
    for (auto& group : _sectionGroups) group->SetRandomSize();
    co_await loom::NextFrame();
    SetRandomPosition();
    SetPosition(_sectionGroups);
    co_await loom::NextFrame();
    // One chunk size and one drawn side serve all the groups, so the layout turns as a whole. A
    // separate draw for each group would break the connections chosen above.
    const Vector2Int chunk = DungeonUtility::CalculateChunkSize(_sectionGroups);
    const Side s = static_cast<Side>(RNG::Next(0, 4));
    for (auto& group : _sectionGroups) group->Rotate(s, chunk);
    co_await loom::NextFrame();
    for (const auto& group : _sectionGroups) Log::Info(group->ToString());
    if (PaintTiles) co_await PaintAllSectionGroups();
}

// Marks the full rectangle of each group on the map, with an area type that tells the groups
// apart. When this painting is on, the room step clears the tiles again before it makes rooms,
// provided its group step is linked.
loom::Routine CreateDungeonSectionGroups::PaintAllSectionGroups() {
    GridWriter writer(mainAreaTilesInfo(), "CreateDungeonSectionGroups");
    for (const auto& group : _sectionGroups) {
        // Stays General for a group type that the switch does not name.
        Maps::AreaType area = Maps::AreaType::General;
        switch (group->SectionGroupType()) {
            case DungeonSectionGroupType::Start:
                area = Maps::AreaType::EntryRoom;
                break;
            case DungeonSectionGroupType::Maze:
                area = Maps::AreaType::NormalRoom;
                break;
            case DungeonSectionGroupType::Egg:
                area = Maps::AreaType::EggRoom;
                break;
            case DungeonSectionGroupType::Queen:
                area = Maps::AreaType::BossRoom;
                break;
            default:
                break;
        }
        const Rect& r = group->GetRect();
        // The upper bounds are exclusive and the offset is added only on writing, so group
        // positions stay free of it. A group at x 24 that is 24 wide, with an offset of 10, paints
        // x 34 to 57. Positions for which the writer returns no tile are skipped.
        for (int x = r.bottomLeftPos.x; x < r.bottomLeftPos.x + r.size.x; ++x)
            for (int y = r.bottomLeftPos.y; y < r.bottomLeftPos.y + r.size.y; ++y)
                if (Maps::TilePtr tile = writer.At(x + _paintOffset, y + _paintOffset, PaintZCoordinate)) {
                    tile->AreaType = area;
                    tile->TileAreaType = Maps::TileAreaType::Normal;
                    tile->TileType = Maps::TileType::Ground;
                }
        co_await loom::NextFrame();
    }
    co_await loom::NextFrame();
}

// ---- rooms --------------------------------------------------------------------

void CreateDungeonRooms::SetEssentialRoomSpawnInfo(std::vector<EssentialRoomSpawnInfo>& mazeList,
                                                   std::vector<EssentialRoomSpawnInfo>& eggList) const {
    // Both lists are rebuilt from nothing, so whatever the caller left in them is lost.
    mazeList.clear();
    eggList.clear();
    // Shares each essential room's amount between the Maze and Egg groups. Both lists get an entry
    // for each room type, even when its share is 0, so they stay the same length and in the same
    // order.
    for (const EssentialRoomSpawnInfo& e : _roomSpawnProbabilities.CalculateNumberOfRoomsToSpawn()) {
        const int32_t n = e.spawnAmount;
        EssentialRoomSpawnInfo m(e.roomType(), e.isDeadendRoom(), e.overrideDefaultRoomSizeParameters);
        EssentialRoomSpawnInfo g = m;
        // The halves add up to n whatever its parity: 5 splits into 2 and 3, 1 into 0 and 1, and 4
        // into 2 and 2.
        const int32_t floorHalf = n / 2, ceilHalf = n - n / 2;
        // The draw decides which group gets the larger half. It is also made when n is even and
        // the halves are equal, so the number of draws here depends on the count of entries, not
        // on their amounts.
        if (RNG::Next(0, 2) == 1) {
            m.spawnAmount = floorHalf;
            g.spawnAmount = ceilHalf;
        } else {
            m.spawnAmount = ceilHalf;
            g.spawnAmount = floorHalf;
        }
        mazeList.push_back(m);
        eggList.push_back(g);
        Log::Info(std::string("Maze Section Group Essential Rooms Spawn Amount: Room Type: '") +
                  DungeonRoomTypeName(e.roomType()) + "', Spawn Amount: " + std::to_string(m.spawnAmount));
        Log::Info(std::string("Egg Section Group Essential Rooms Spawn Amount: Room Type: '") +
                  DungeonRoomTypeName(e.roomType()) + "', Spawn Amount: " + std::to_string(g.spawnAmount));
    }
}

// Fills the published groups with rooms and then writes them to the map. The linked group step is
// consulted only for its PaintTiles flag; the groups and the offset come from the statics.
loom::Routine CreateDungeonRooms::ExecuteAsyn(IMap* map, Runner* runner) {
    LinkAsset(SectionGroupsSO, SectionGroupsAsset);
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    GridWriter writer(mainAreaTilesInfo(), "CreateDungeonRooms");
    const SectionGroupArray& groups = CreateDungeonSectionGroups::SectionGroups;
    const int32_t offset = CreateDungeonSectionGroups::PaintOffset;
    if (!groups[0] || !groups[1] || !groups[2] || !groups[3]) {
        Log::Error("CreateDungeonRooms: there are no section groups to fill; the group step must run first");
        co_return;
    }
    // Init
    if (SectionGroupsSO && SectionGroupsSO->PaintTiles) co_await DungeonUtility::ClearAllTiles(writer.Grid());
    // Essential rooms go only to the Maze and Egg parameters, and they are added before the
    // validation below so that it runs on the complete parameters.
    std::vector<EssentialRoomSpawnInfo> mazeList, eggList;
    SetEssentialRoomSpawnInfo(mazeList, eggList);
    _mazeSectionGroupCreateRoomsParameters.AddEssentialRoomSpawnInfo(mazeList);
    _eggSectionGroupCreateRoomsParameters.AddEssentialRoomSpawnInfo(eggList);
    // The Queen group is absent because it takes no room parameters; FillSection handles it
    // further down.
    for (auto* p : {&_startSectionGroupCreateRoomsParameters, &_mazeSectionGroupCreateRoomsParameters,
                    &_eggSectionGroupCreateRoomsParameters}) {
        p->ValidateParameters();
        p->SetCommonParameters(DummyRoomSize);
    }
    co_await loom::NextFrame();
    // The group routines are made first and run in order.
    loom::Routine start = groups[0]->GenerateRooms(_startSectionGroupCreateRoomsParameters);
    loom::Routine maze = groups[1]->GenerateRooms(_mazeSectionGroupCreateRoomsParameters);
    loom::Routine egg = groups[2]->GenerateRooms(_eggSectionGroupCreateRoomsParameters);
    loom::Routine queen = groups[3]->FillSection();
    // Each group is finished before the next begins, which gives the groups' random draws a fixed
    // order for a given seed. Awaiting them in another order could change the rooms.
    Log::Info("Generating Start rooms...");
    co_await start;
    Log::Info("Generating Maze rooms...");
    co_await maze;
    Log::Info("Generating Egg rooms...");
    co_await egg;
    Log::Info("Generating Queen rooms...");
    co_await queen;
    // Map writing starts only after all four groups are complete. Walls are optional, and prefabs
    // come last, after the rooms are painted.
    if (_generateWalls) co_await RoomGenerationUtility::CreateWalls(groups, writer, offset);
    co_await RoomGenerationUtility::PaintRooms(groups, writer, offset);
    co_await RoomGenerationUtility::PreSpawnPrefabs(groups, writer, offset);
}

// ---- tunnels ------------------------------------------------------------------

loom::Routine CreateDungeonTunnels::ExecuteAsyn(IMap* map, Runner* runner) {
    LinkAsset(SectionGroupsSO, SectionGroupsAsset);
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    GridWriter writer(mainAreaTilesInfo(), "CreateDungeonTunnels");
    const SectionGroupArray& groups = CreateDungeonSectionGroups::SectionGroups;
    // All four groups are needed because the loops below dereference them without further checks.
    if (!groups[0] || !groups[1] || !groups[2] || !groups[3]) {
        Log::Error(
            "CreateDungeonTunnels: there are no section groups to join; the group step must run first");
        co_return;
    }
    // Covers the Maze and Egg groups only (indexes 1 and 2); Start and Queen are left out. It is
    // awaited in full before the groups are linked.
    for (size_t i = 1; i + 1 < groups.size(); ++i) co_await groups[i]->SetAdjacentRooms();
    // Links neighbours along the chain: 0 with 1, 1 with 2, 2 with 3. This precedes tunnel
    // generation, which needs to know the links.
    for (size_t i = 1; i < groups.size(); ++i) groups[i - 1]->ConnectWithSectionGroup(*groups[i]);
    Log::Info("Generating Tunnels...");
    std::array<loom::Routine, 4> routines;
    for (size_t i = 0; i < groups.size(); ++i)
        routines[i] = groups[i]->GenerateTunnels(MinTunnelWidth, MaxTunnelWidth, TunnelGapThreshold);
    // The names follow the slot order in which the group step fills the array. A change of order
    // there must be repeated here, or the log names the wrong group.
    const char* names[] = {"Start", "Maze", "Egg", "Queen"};
    for (size_t i = 0; i < groups.size(); ++i) {
        Log::Info(std::string("Generating ") + names[i] + " tunnels...");
        co_await routines[i];
    }
    // Painting happens once, after every group has its tunnels, and with the same offset as the
    // rooms so that the two meet on the map.
    co_await TunnelGenerationUtility::PaintTunnels(groups, Maps::TileAreaType::Normal, writer,
                                                   CreateDungeonSectionGroups::PaintOffset);
}

// ---- driver and modification ----------------------------------------------------

loom::Routine CommonCreateDungeon::ExecuteAsyn(IMap* map, Runner* runner) {
    // Resolves the step assets up front. A step already set in code is kept, since LinkAsset does
    // nothing when the pointer is filled.
    LinkAsset(CreateGroupsSO, CreateGroupsAsset);
    LinkAsset(CreateRoomsSO, CreateRoomsAsset);
    LinkAsset(CreateTunnelsSO, CreateTunnelsAsset);
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    // Works on a copy, so the cap leaves the DungeonLevels field unchanged. A count of 10 runs 8
    // levels, and a count of 0 or less runs none.
    int32_t levels = DungeonLevels;
    if (levels > MaxDungeonLevels) {
        Log::Error("CommonCreateDungeon: " + std::to_string(levels) +
                   " dungeon levels are above the cap of " + std::to_string(MaxDungeonLevels) +
                   "; using the cap");
        levels = MaxDungeonLevels;
    }
    // Levels run one after another on the same map. They share the group statics, so after the
    // loop these describe the last level only.
    for (int32_t i = 0; i < levels; ++i) co_await GenerateLevels(map, runner);
}

// Runs one level. All three steps must be present before the first one starts, so a missing asset
// leaves no half-built level behind.
loom::Routine CommonCreateDungeon::GenerateLevels(IMap* map, Runner* runner) {
    if (!CreateGroupsSO || !CreateRoomsSO || !CreateTunnelsSO) {
        Log::Error("CommonCreateDungeon: a dungeon step asset is missing");
        co_return;
    }
    // Each step logs its start and end with the seed and draw count, so the
    // logs of two peers can be compared step by step.
    auto seedText = [] {
        return "RNG Seed: " + RNG::Seed().value_or("") + ", CheckCount: " + std::to_string(RNG::CheckCount());
    };
    // The casts give the list one element type. These are borrowed pointers; the shared_ptr
    // members hold the steps while the coroutine is suspended.
    for (MapAlgorithm* step :
         {static_cast<MapAlgorithm*>(CreateGroupsSO.get()), static_cast<MapAlgorithm*>(CreateRoomsSO.get()),
          static_cast<MapAlgorithm*>(CreateTunnelsSO.get())}) {
        Log::Info("======= " + step->assetName + " Start. " + seedText() + " =======");
        // Awaited to the end before the next step, which reads what this one left in the statics.
        // The text is built anew for both log lines, so the difference between their counts is
        // what the step drew.
        co_await step->ExecuteAsyn(map, runner);
        Log::Info("======= " + step->assetName + " Complete. " + seedText() + " =======");
    }
}

// Works on the groups left in the statics by the last generated level, so it has to come after the
// driver. Rooms are painted and prefabs placed again once all changes are made; walls are not
// created again here.
loom::Routine ModifyDungeonRooms::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    GridWriter writer(mainAreaTilesInfo(), "ModifyDungeonRooms");
    const SectionGroupArray& groups = CreateDungeonSectionGroups::SectionGroups;
    const int32_t offset = CreateDungeonSectionGroups::PaintOffset;
    for (const auto& group : groups)
        if (group) co_await group->ModifyRooms(writer, offset);
    co_await RoomGenerationUtility::PaintRooms(groups, writer, offset);
    co_await RoomGenerationUtility::PreSpawnPrefabs(groups, writer, offset);
}

// ---- definitions -------------------------------------------------------------

using Maps::OutsideRange;

// Binds definition keys to fields. The custom seed fields are not bound here, so they are set from
// code.
void CreateDungeonSectionGroups::Reflect(loom::Fields<CreateDungeonSectionGroups>& f) {
    f.Inherit<MapAlgorithm>()
        .Add("PaintTiles", &CreateDungeonSectionGroups::PaintTiles)
        .Add("PaintZCoordinate", &CreateDungeonSectionGroups::PaintZCoordinate)
        .Add("_sectionSize", &CreateDungeonSectionGroups::_sectionSize)
        .Add("_paintOffset", &CreateDungeonSectionGroups::_paintOffset)
        .Add("_startSectionGroupParameters", &CreateDungeonSectionGroups::_startSectionGroupParameters)
        .Add("_mazeSectionGroupParameters", &CreateDungeonSectionGroups::_mazeSectionGroupParameters)
        .Add("_eggSectionGroupParameters", &CreateDungeonSectionGroups::_eggSectionGroupParameters)
        .Add("_queenSectionGroupParameters", &CreateDungeonSectionGroups::_queenSectionGroupParameters);
}

// Returns the first problem found as text, or an empty string when all values pass. The other
// CheckValues methods and the helpers below keep the same convention.
std::string CreateDungeonSectionGroups::CheckValues() const {
    if (auto bad = OutsideRange("_sectionSize", _sectionSize, 8, 64); !bad.empty()) return bad;
    if (auto bad = OutsideRange("_paintOffset", _paintOffset, 0, 64); !bad.empty()) return bad;
    // Pairs each field with the type it must carry, so a definition that puts, say, Egg parameters
    // in the Maze slot is refused.
    const std::pair<DungeonSectionGroupType, const CreateDungeonSectionGroupsParameters*> groups[] = {
        {DungeonSectionGroupType::Start, &_startSectionGroupParameters},
        {DungeonSectionGroupType::Maze, &_mazeSectionGroupParameters},
        {DungeonSectionGroupType::Egg, &_eggSectionGroupParameters},
        {DungeonSectionGroupType::Queen, &_queenSectionGroupParameters}};
    for (const auto& [type, p] : groups) {
        const std::string name = std::string(SectionGroupTypeName(type)) + " group: ";
        if (p->sectionGroupType != type)
            return name + "its sectionGroupType is " + SectionGroupTypeName(p->sectionGroupType);
        // The largest size is checked first because it is the upper bound for the smallest. With a
        // maximum of 3, a minimum of 4 is refused; a maximum of 0 is reported itself and not as a
        // bad minimum.
        if (auto bad = OutsideRange("maxSectionSize", p->maxSectionSize, 1, MaxGroupSectionSize);
            !bad.empty())
            return name + bad;
        if (auto bad = OutsideRange("minSectionSize", p->minSectionSize, 1, p->maxSectionSize); !bad.empty())
            return name + bad;
        if (auto bad = OutsideRange("minSquareness", p->minSquareness, 0.0f, 1.0f); !bad.empty())
            return name + bad;
    }
    return {};
}

// The SectionGroupsSO key fills the asset reference, not the pointer of that name. LinkAsset turns
// the reference into the pointer when the step runs.
void CreateDungeonRooms::Reflect(loom::Fields<CreateDungeonRooms>& f) {
    f.Inherit<MapAlgorithm>()
        .Add("SectionGroupsSO", &CreateDungeonRooms::SectionGroupsAsset)
        .Add("_generateWalls", &CreateDungeonRooms::_generateWalls)
        .Add("DummyRoomSize", &CreateDungeonRooms::DummyRoomSize)
        .Add("_roomSpawnProbabilities", &CreateDungeonRooms::_roomSpawnProbabilities)
        .Add("_startSectionGroupCreateRoomsParameters",
             &CreateDungeonRooms::_startSectionGroupCreateRoomsParameters)
        .Add("_mazeSectionGroupCreateRoomsParameters",
             &CreateDungeonRooms::_mazeSectionGroupCreateRoomsParameters)
        .Add("_eggSectionGroupCreateRoomsParameters",
             &CreateDungeonRooms::_eggSectionGroupCreateRoomsParameters);
}

namespace {
// Checks one set of room sizes, for a group's general rooms and for special rooms with their own
// sizes. The maximum comes first as it bounds the minimum. The prefix is already in the returned
// text, so callers pass it on unchanged.
std::string CheckSizes(const std::string& where, int32_t min, int32_t max, float squareness) {
    if (auto bad = OutsideRange("maxRoomSize", max, 1, 64); !bad.empty()) return where + bad;
    if (auto bad = OutsideRange("minRoomSize", min, 1, max); !bad.empty()) return where + bad;
    if (auto bad = OutsideRange("minSquareness", squareness, 0.0f, 1.0f); !bad.empty()) return where + bad;
    return {};
}

// Checks the room parameters of one group; the prefix tells the reader of the message which group
// is meant.
std::string CheckRooms(const std::string& where, const CreateDungeonRoomsParameters& p) {
    const GeneralRoomGenerationParameters& g = p.generalRoomGenerationParameters;
    if (auto bad = CheckSizes(where, g.minRoomSize, g.maxRoomSize, g.minSquareness); !bad.empty()) return bad;
    for (const auto& [name, value] :
         {std::pair{"roomDensity", g.roomDensity}, std::pair{"dummyRoomDensity", g.dummyRoomDensity},
          std::pair{"tunnelDensity", g.tunnelDensity}})
        if (auto bad = OutsideRange(name, value, 0.0f, 1.0f); !bad.empty()) return where + bad;
    if (auto bad = OutsideRange("gapThreshold", g.gapThreshold, 0, 16); !bad.empty()) return where + bad;
    const auto& list = p.specialRoomGenerationParameters.specialRoomParametersList;
    if (list.size() > 16) return where + "more than 16 special rooms";
    for (const auto& r : list) {
        if (auto bad = OutsideRange("spawnProbability", r.spawnProbability, 0.0f, 1.0f); !bad.empty())
            return where + bad;
        // Same order as for sizes: maxAmount is known to lie within 0 to 16 before it limits
        // minAmount. Equal values are allowed, so 2 and 2 passes.
        if (auto bad = OutsideRange("maxAmount", r.maxAmount, 0, 16); !bad.empty()) return where + bad;
        if (auto bad = OutsideRange("minAmount", r.minAmount, 0, r.maxAmount); !bad.empty())
            return where + bad;
        // Override sizes are checked only when the override is switched on; otherwise their values
        // are ignored here.
        if (r.overrideDefaultRoomSizeParameters.overrideDefaultRoomSize)
            if (auto bad = CheckSizes(where, r.overrideDefaultRoomSizeParameters.minRoomSize,
                                      r.overrideDefaultRoomSizeParameters.maxRoomSize,
                                      r.overrideDefaultRoomSizeParameters.minSquareness);
                !bad.empty())
                return bad;
    }
    return {};
}
}  // namespace

std::string CreateDungeonRooms::CheckValues() const {
    // Applies to definitions, which name the group step by key. A step built in code may set the
    // pointer instead and leave this reference empty.
    if (SectionGroupsAsset.empty()) return "SectionGroupsSO names no group step";
    if (auto bad = OutsideRange("DummyRoomSize", DummyRoomSize, 1, 64); !bad.empty()) return bad;
    for (const auto& [where, p] : {std::pair{"start rooms: ", &_startSectionGroupCreateRoomsParameters},
                                   std::pair{"maze rooms: ", &_mazeSectionGroupCreateRoomsParameters},
                                   std::pair{"egg rooms: ", &_eggSectionGroupCreateRoomsParameters}})
        if (auto bad = CheckRooms(where, *p); !bad.empty()) return bad;
    const auto& spawns = _roomSpawnProbabilities._roomSpawnProbabilitiesList;
    // The outer and inner lists are limited separately, so up to 16 rooms with 16 entries each,
    // 256 in total, can pass.
    if (spawns.size() > 16) return "more than 16 room spawn probabilities";
    for (const auto& entry : spawns) {
        if (entry.SpawnProbabilitiesList.size() > 16) return "more than 16 spawn probabilities of one room";
        for (const auto& p : entry.SpawnProbabilitiesList) {
            if (auto bad = OutsideRange("SpawnProbability", p.SpawnProbability, 0.0f, 1.0f); !bad.empty())
                return bad;
            if (auto bad = OutsideRange("SpawnAmount", p.SpawnAmount, 0, 16); !bad.empty()) return bad;
        }
    }
    return {};
}

void CreateDungeonTunnels::Reflect(loom::Fields<CreateDungeonTunnels>& f) {
    f.Inherit<MapAlgorithm>()
        .Add("SectionGroupsSO", &CreateDungeonTunnels::SectionGroupsAsset)
        .Add("MinTunnelWidth", &CreateDungeonTunnels::MinTunnelWidth)
        .Add("MaxTunnelWidth", &CreateDungeonTunnels::MaxTunnelWidth)
        .Add("TunnelGapThreshold", &CreateDungeonTunnels::TunnelGapThreshold);
}

std::string CreateDungeonTunnels::CheckValues() const {
    if (SectionGroupsAsset.empty()) return "SectionGroupsSO names no group step";
    // The maximum is checked before it serves as the limit for the minimum, so the defaults of 2
    // and 3 pass while 4 and 3 is reported under MinTunnelWidth.
    if (auto bad = OutsideRange("MaxTunnelWidth", MaxTunnelWidth, 1, 8); !bad.empty()) return bad;
    if (auto bad = OutsideRange("MinTunnelWidth", MinTunnelWidth, 1, MaxTunnelWidth); !bad.empty())
        return bad;
    if (auto bad = OutsideRange("TunnelGapThreshold", TunnelGapThreshold, 0, 16); !bad.empty()) return bad;
    return {};
}

// The three step keys fill asset references, which ExecuteAsyn resolves before the first level.
void CommonCreateDungeon::Reflect(loom::Fields<CommonCreateDungeon>& f) {
    f.Inherit<MapAlgorithm>()
        .Add("DungeonLevels", &CommonCreateDungeon::DungeonLevels)
        .Add("LevelOffset", &CommonCreateDungeon::LevelOffset)
        .Add("CreateGroupsSO", &CommonCreateDungeon::CreateGroupsAsset)
        .Add("CreateRoomsSO", &CommonCreateDungeon::CreateRoomsAsset)
        .Add("CreateTunnelsSO", &CommonCreateDungeon::CreateTunnelsAsset);
}

std::string CommonCreateDungeon::CheckValues() const {
    // Uses the same cap as ExecuteAsyn, but refuses the definition where the run would lower the
    // count. The run-time cap is thus for counts set in code.
    if (auto bad = OutsideRange("DungeonLevels", DungeonLevels, 1, MaxDungeonLevels); !bad.empty())
        return bad;
    // Only checks that the keys are given. Whether each one leads to a loaded step shows at run
    // time, when GenerateLevels tests the pointers.
    if (CreateGroupsAsset.empty() || CreateRoomsAsset.empty() || CreateTunnelsAsset.empty())
        return "CreateGroupsSO, CreateRoomsSO and CreateTunnelsSO must each name a step";
    return {};
}

}  // namespace Quillmoor::DungeonGeneration
