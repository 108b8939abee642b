/*
 * Builds the rooms of one section group and joins them to the next group. Room settings are
 * clamped first; a maze then yields three queues of section positions, and rooms are made from
 * them in a fixed order: guaranteed deadend rooms, guaranteed special rooms, randomly chosen or
 * default rooms, and dummies. SpawnRoom gives each of these its size and place and keeps it in
 * _rooms, while FillSection skips the maze and makes a single room. Adjacency, tunnels, walls and
 * map writing then work on _rooms, so one of the two generation paths has to finish before them.
 */
#include "dungeons/DungeonSectionGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::DungeonGeneration {

using loom::Log;

// Gives log text only. Both COUNT and a value outside the enum come back as "COUNT", and since the
// results are string literals the pointer stays valid for good.
const char* SectionGroupTypeName(DungeonSectionGroupType type) {
    switch (type) {
        case DungeonSectionGroupType::Start:
            return "Start";
        case DungeonSectionGroupType::Maze:
            return "Maze";
        case DungeonSectionGroupType::Egg:
            return "Egg";
        case DungeonSectionGroupType::Queen:
            return "Queen";
        default:
            return "COUNT";
    }
}

// Brings the sizes into 1 <= min <= max <= MaxGroupSectionSize. The maximum is settled first
// because the minimum is clamped against it: with a cap of 16, max 20 and min 18 end as 16 and 16,
// and max 0 with min 3 ends as 1 and 1.
void CreateDungeonSectionGroupsParameters::ValidateParameters() {
    maxSectionSize = std::max(maxSectionSize, 1);
    if (maxSectionSize > MaxGroupSectionSize) {
        // The message is built before the assignment below, so it reports the size that was asked
        // for.
        Log::Error(std::string("CreateDungeonSectionGroups: the ") + SectionGroupTypeName(sectionGroupType) +
                   " group's largest size of " + std::to_string(maxSectionSize) +
                   " sections is above the cap of " + std::to_string(MaxGroupSectionSize) +
                   "; using the cap");
        maxSectionSize = MaxGroupSectionSize;
    }
    if (minSectionSize < 1)
        minSectionSize = 1;
    else if (minSectionSize > maxSectionSize)
        minSectionSize = maxSectionSize;
}

// The two enums are mapped by name and not by number, so a new special type needs its own case
// here. Without one it becomes NONE, which InitSpecialRoom turns into a default room.
DungeonRoomType ConvertSpecialRoomTypeToDungeonRoomType(SpecialRoomType type) {
    switch (type) {
        case SpecialRoomType::Toilet:
            return DungeonRoomType::Toilet;
        case SpecialRoomType::Egg:
            return DungeonRoomType::Egg;
        case SpecialRoomType::Store:
            return DungeonRoomType::Store;
        case SpecialRoomType::Treasure:
            return DungeonRoomType::Treasure;
        case SpecialRoomType::Corpse:
            return DungeonRoomType::Corpse;
        case SpecialRoomType::Enemy:
            return DungeonRoomType::Enemy;
        default:
            return DungeonRoomType::NONE;
    }
}

// Caps both sizes at the section length, since SpawnRoom places a room inside a single section.
void GeneralRoomGenerationParameters::ValidateParameters() {
    const int32_t l = DungeonUtility::SectionLength();
    minRoomSize = std::min(minRoomSize, l);
    maxRoomSize = std::min(maxRoomSize, l);
}

// The probability ends up within 0 to 1, and a minimum above the maximum is lowered to it: min 5
// with max 3 becomes 3. Whether the probabilities of all entries fit together is checked
// separately in ValidateProbabilities.
void SpecialRoomGenerationParameters::SpecialRoomParameters::ValidateParameters() {
    spawnProbability = std::clamp(spawnProbability, 0.0f, 1.0f);
    if (minAmount < 0)
        minAmount = 0;
    else if (minAmount > maxAmount)
        minAmount = maxAmount;
}

// The order matters. The parent is stored first because the error text names its group type, and
// the cumulative table is built last so that it holds zeros if the check has just reset the
// probabilities.
void SpecialRoomGenerationParameters::Init(DungeonSectionGroup* parent) {
    parentSectionGroup = parent;
    ValidateProbabilities();
    CalculateCumulativeSpawnProbabilities();
}

void SpecialRoomGenerationParameters::ValidateParameters() {
    for (auto& entry : specialRoomParametersList) entry.ValidateParameters();
}

// Returns false after zeroing the whole list when the sum is above 1, for example 0.6 and 0.5. A
// sum below 1 is fine: the remainder is the chance of a default room. After a reset no special
// room is picked at random, but the minimum amounts are still spawned.
bool SpecialRoomGenerationParameters::ValidateProbabilities() {
    if (SumOfSpawnProbabilities() > 1.0f) {
        Log::Error(
            std::string("Invalid room probabilities for ") +
            (parentSectionGroup ? SectionGroupTypeName(parentSectionGroup->SectionGroupType()) : "NONE") +
            " Section Group. The sum of special room probabilities should be equal or less than 1. Setting "
            "all "
            "to zero...");
        ResetAllSpawnProbabilities();
        return false;
    }
    return true;
}

float SpecialRoomGenerationParameters::SumOfSpawnProbabilities() const {
    float sum = 0.0f;
    for (const auto& entry : specialRoomParametersList) sum += entry.spawnProbability;
    return sum;
}

void SpecialRoomGenerationParameters::ResetAllSpawnProbabilities() {
    for (auto& entry : specialRoomParametersList) entry.spawnProbability = 0.0f;
}

// Turns the list into running sums for SelectSpecialRoomType. Probabilities of 0.25, 0 and 0.5 are
// stored as 0.25, 0.25 and 0.75. The table is a snapshot, so a later change to the list has no
// effect until this runs again.
void SpecialRoomGenerationParameters::CalculateCumulativeSpawnProbabilities() {
    _cumulativeSpawnProbabilities.clear();
    float s = 0.0f;
    for (const auto& entry : specialRoomParametersList) {
        s += entry.spawnProbability;
        _cumulativeSpawnProbabilities.emplace_back(entry.dungeonRoomType(), s);
    }
}

DungeonRoomType SpecialRoomGenerationParameters::SelectSpecialRoomType(float v) const {
    for (const auto& [type, cumulative] : _cumulativeSpawnProbabilities)
        if (cumulative > v) return type;
    return DungeonRoomType::NONE;
}

// The first entry of a type wins, so later duplicates are not seen through this lookup. The
// pointer refers into the list and is invalid once the list is resized or replaced.
const SpecialRoomGenerationParameters::SpecialRoomParameters*
SpecialRoomGenerationParameters::GetSpecialRoomParameters(DungeonRoomType type) const {
    for (const auto& entry : specialRoomParametersList)
        if (entry.dungeonRoomType() == type) return &entry;
    return nullptr;
}

const EssentialRoomSpawnInfo* SpecialRoomGenerationParameters::GetEssentialRoomSpawnInfo(
    DungeonRoomType type) const {
    for (const auto& record : _essentialRoomSpawnInfoList)
        if (record.roomType() == type) return &record;
    return nullptr;
}

// Adds the configured minimum and the essential amount, each only if its own deadend flag matches.
// With minAmount 2 and spawnAmount 1, both non-deadend, the result is 3 for false and 0 for true.
// If the flags differ, each pass gets its own share.
int32_t SpecialRoomGenerationParameters::GetMinAmount(DungeonRoomType type, bool isDeadend) const {
    int32_t m = 0;
    if (const auto* entry = GetSpecialRoomParameters(type); entry && entry->isDeadendRoom == isDeadend)
        m = entry->minAmount;
    if (const auto* record = GetEssentialRoomSpawnInfo(type); record && record->isDeadendRoom() == isDeadend)
        m += record->spawnAmount;
    return m;
}

int32_t SpecialRoomGenerationParameters::GetMaxAmount(DungeonRoomType type) const {
    const auto* entry = GetSpecialRoomParameters(type);
    return entry ? entry->maxAmount : 0;
}

// The order of the result is the priority for room positions, because the types draw from the same
// queue one after another. Configured types come first, in list order; essential types follow
// unless they are already in the result.
std::vector<DungeonRoomType> SpecialRoomGenerationParameters::GetRoomTypes(bool deadend) const {
    std::vector<DungeonRoomType> out;
    for (const auto& entry : specialRoomParametersList)
        if (entry.isDeadendRoom == deadend) out.push_back(entry.dungeonRoomType());
    for (const auto& record : _essentialRoomSpawnInfoList)
        if (record.isDeadendRoom() == deadend &&
            std::find(out.begin(), out.end(), record.roomType()) == out.end())
            out.push_back(record.roomType());
    return out;
}

// Sums the deadend minimums of both lists. GenerateRooms hands the total to the maze so that it
// can provide for the deadend rooms that are guaranteed.
int32_t SpecialRoomGenerationParameters::GetMinDeadendRoomCount() const {
    int32_t n = 0;
    for (const auto& entry : specialRoomParametersList)
        if (entry.isDeadendRoom) n += entry.minAmount;
    for (const auto& record : _essentialRoomSpawnInfoList)
        if (record.isDeadendRoom()) n += record.spawnAmount;
    return n;
}

// A configured entry takes precedence even if its override flag is off, so the essential record's
// sizes count only for a type that has no configured entry.
const OverrideDefaultRoomSizeParameters* SpecialRoomGenerationParameters::OverrideFor(
    DungeonRoomType type) const {
    if (const auto* entry = GetSpecialRoomParameters(type)) return &entry->overrideDefaultRoomSizeParameters;
    if (const auto* record = GetEssentialRoomSpawnInfo(type))
        return &record->overrideDefaultRoomSizeParameters;
    return nullptr;
}

bool SpecialRoomGenerationParameters::IsOverrideDefaultRoomSize(DungeonRoomType type) const {
    const auto* o = OverrideFor(type);
    return o && o->overrideDefaultRoomSize;
}

// Copies the sizes without looking at the override flag; InitSpecialRoom asks
// IsOverrideDefaultRoomSize first. A type found in neither list leaves info untouched.
void SpecialRoomGenerationParameters::SetOverrideRoomSizeAndRoomType(DungeonRoomType type,
                                                                     SpawnRoomInfo& info) const {
    const auto* o = OverrideFor(type);
    if (!o) return;
    info.MinRoomSize = o->minRoomSize;
    info.MaxRoomSize = o->maxRoomSize;
    info.MinRoomSquareness = o->minSquareness;
    info.RoomType = type;
}

bool DungeonRoomSpawnProbabilitesParameters::RoomSpawnProbabilities::ValidateParameters() const {
    float sum = 0.0f;
    for (const auto& p : SpawnProbabilitiesList) sum += p.SpawnProbability;
    return sum == 1.0f;
}

int32_t DungeonRoomSpawnProbabilitesParameters::RoomSpawnProbabilities::AmountFor(float v) const {
    float sum = 0.0f;
    for (const auto& p : SpawnProbabilitiesList) {
        sum += p.SpawnProbability;
        if (v < sum) return p.SpawnAmount;
    }
    return 0;
}

// Only reports; the probabilities are left as they are and generation goes on with them.
void DungeonRoomSpawnProbabilitesParameters::ValidateParameters() const {
    for (const auto& r : _roomSpawnProbabilitiesList)
        if (!r.ValidateParameters())
            Log::Error(
                std::string("CreateDungeonRooms._roomSpawnProbabilitiesList: Probablities of Room Type '") +
                DungeonRoomTypeName(ConvertSpecialRoomTypeToDungeonRoomType(r.RoomType)) +
                "' do not add up to 1!");
}

// Makes one random draw per list entry, so the amounts of different room types are independent of
// each other.
std::vector<EssentialRoomSpawnInfo> DungeonRoomSpawnProbabilitesParameters::CalculateNumberOfRoomsToSpawn()
    const {
    std::vector<EssentialRoomSpawnInfo> out;
    for (const auto& r : _roomSpawnProbabilitiesList) {
        EssentialRoomSpawnInfo e(r.RoomType, r.isDeadendRoom, r.overrideDefaultRoomSizeParameters);
        e.spawnAmount = r.AmountFor(RNG::value());
        Log::Info(std::string(
                      "DungeonRoomSpawnProbabilitesParameters.CalculateNumberOfRoomsToSpawn(): Room Type: ") +
                  DungeonRoomTypeName(e.roomType()) + ", Spawn Amount: " + std::to_string(e.spawnAmount));
        // A record with amount 0 is kept too. Its type still shows up in GetRoomTypes but adds
        // nothing to the minimum.
        out.push_back(e);
    }
    return out;
}

// ---- the group ------------------------------------------------------------------

DungeonSectionGroup::DungeonSectionGroup(CreateDungeonSectionGroupsParameters parameters)
    : _sectionGroupParameters(parameters) {
    Init();
}

// Returns the rectangle and both connections to their starting state. Rooms and parameter pointers
// are not touched here.
void DungeonSectionGroup::Init() {
    _rect = Rect({0, 0}, {1, 1});
    _prevConnectingSection = {};
    _nextConnectingSection = {};
}

void DungeonSectionGroup::Rotate(Side side, Vector2Int chunkSize) {
    // The rectangle has to be turned first, because both connecting sections are then rotated
    // using its new size.
    _rect = DungeonUtility::RotateRect(side, chunkSize, _rect);
    _prevConnectingSection =
        DungeonUtility::RotateConnectingSection(side, _rect.size, _prevConnectingSection);
    _nextConnectingSection =
        DungeonUtility::RotateConnectingSection(side, _rect.size, _nextConnectingSection);
}

namespace {
std::string PairText(const ConnectingSection& c) {
    // Side::COUNT marks a connection that is not set, so its cell has no meaning and is not
    // printed.
    if (c.side == Side::COUNT) return "(N/A)";
    std::string text = "(";
    text += CellText(c.cell);
    text += ", ";
    text += SideName(c.side);
    text += ")";
    return text;
}
}  // namespace

std::string DungeonSectionGroup::ToString() const {
    return std::string(SectionGroupTypeName(SectionGroupType())) + " Section Group: " + _rect.ToString() +
           ", LocalPrevConnecting" + PairText(_prevConnectingSection) + ", LocalNextConnecting" +
           PairText(_nextConnectingSection);
}

// Keeps raw pointers into parameters, which must therefore outlive the group's use of them;
// _roomGapThreshold, for one, reads them later. Init also writes into the special room settings,
// so when several groups share one parameters object, the last one initialised is the parent it
// holds.
void DungeonSectionGroup::InitSectionGroupForRoomGeneration(CreateDungeonRoomsParameters& parameters) {
    _rooms.clear();
    // These point at rooms owned by _rooms, so they have to be dropped together with the list.
    _prevConnectingRoom = _nextConnectingRoom = nullptr;
    _generalRoomParameters = &parameters.generalRoomGenerationParameters;
    _specialRoomParameters = &parameters.specialRoomGenerationParameters;
    _dungeonRoomParameters = &parameters.dungeonRoomParameters;
    _specialRoomParameters->Init(this);
}

// A coroutine that holds parameters by reference across its suspensions, so the caller must keep
// that object alive until the routine has finished.
loom::Routine DungeonSectionGroup::GenerateRooms(CreateDungeonRoomsParameters& parameters) {
    InitSectionGroupForRoomGeneration(parameters);
    SpawnRoomInfoQueue q, d, s;
    {
        MazeAlgorithmParameters m;
        m.Size = GetSectionSize();
        // A group with only a previous connection has just a start, and one without a previous
        // connection has just an end. When both are set, both flags are false and the maze is
        // given two real positions.
        m.OnlyHasStartPosition =
            _prevConnectingSection.side != Side::COUNT && _nextConnectingSection.side == Side::COUNT;
        m.StartPosition = _prevConnectingSection.cell;
        m.OnlyHasEndPosition = _prevConnectingSection.side == Side::COUNT;
        m.EndPosition = _nextConnectingSection.cell;
        m.RoomDensity = _generalRoomParameters->roomDensity;
        m.DummyDensity = _generalRoomParameters->dummyRoomDensity;
        m.TunnelDensity = _generalRoomParameters->tunnelDensity;
        m.MinDeadendRooms = _specialRoomParameters->GetMinDeadendRoomCount();
        MazeAlgorithm maze(m);
        co_await maze.GenerateMazeAync();
        maze.EnqueueAvailableRoomInfo(q, d, s);
    }
    Log::Info("Spawning DEADEND rooms...");
    // Deadend rooms have their own queue, and their counts are not needed later, hence the null
    // pointer.
    co_await SpawnRooms(GetMinSpecialRoomsToSpawn(true, s, nullptr));
    Log::Info("Spawning special rooms...");
    std::vector<std::pair<DungeonRoomType, int32_t>> counts;
    // Runs before the random pass because that one empties q, which would leave no positions for
    // the guaranteed rooms. It also fills counts, from which the random pass goes on counting.
    co_await SpawnRooms(GetMinSpecialRoomsToSpawn(false, q, &counts));
    Log::Info("Spawning default rooms...");
    co_await SpawnRooms(GetRoomsToSpawn(q, counts));
    Log::Info("Spawning dummy rooms...");
    co_await SpawnRooms(GetDummyRoomsToSpawn(d));
    co_await loom::NextFrame();
}

std::vector<RoomPtr> DungeonSectionGroup::GetMinSpecialRoomsToSpawn(
    bool deadend, SpawnRoomInfoQueue& queue, std::vector<std::pair<DungeonRoomType, int32_t>>* counts) {
    std::vector<std::pair<DungeonRoomType, int32_t>> table;
    std::vector<RoomPtr> out;
    for (DungeonRoomType t : _specialRoomParameters->GetRoomTypes(deadend)) {
        std::vector<RoomPtr> made = InitMinimumSpecialRooms(t, deadend, queue);
        // Stores the number of rooms really made, which is lower than the minimum when the queue
        // ran out.
        table.emplace_back(t, static_cast<int32_t>(made.size()));
        out.insert(out.end(), made.begin(), made.end());
    }
    if (counts) *counts = std::move(table);
    return out;
}

std::vector<RoomPtr> DungeonSectionGroup::InitMinimumSpecialRooms(DungeonRoomType type, bool deadend,
                                                                  SpawnRoomInfoQueue& queue) {
    std::vector<RoomPtr> out;
    const int32_t n = _specialRoomParameters->GetMinAmount(type, deadend);
    for (int32_t i = 0; i < n; ++i) {
        // Running out of positions is not fatal: the rooms made so far are returned and the rest
        // are dropped. Later types in the same pass then find the queue empty as well, which is
        // why the list order decides who goes short.
        if (queue.empty()) {
            Log::Error(
                std::string("DungeonSectionGroup.InitMinimumSpecialRooms(): Not enough room positions to "
                            "generate the minimum amount of special rooms of type '") +
                DungeonRoomTypeName(type) +
                "'! Consider decreasing the minimum amount of special rooms or increasing the section group "
                "size. Rearranging the order of room probabilities will also determine the priority of "
                "generating the room, with the top being the highest priority.");
            break;
        }
        SpawnRoomInfoPtr position = queue.front();
        queue.pop_front();
        out.push_back(InitSpecialRoom(type, position));
    }
    return out;
}

// Turns every remaining position into a room, either the special type that was drawn or the
// group's default room. The guaranteed rooms already count towards the maximum: with a maximum of
// 3 and 2 rooms made, one more can be drawn, and later draws of that type become default rooms.
std::vector<RoomPtr> DungeonSectionGroup::GetRoomsToSpawn(
    SpawnRoomInfoQueue& queue, std::vector<std::pair<DungeonRoomType, int32_t>>& counts) {
    std::vector<RoomPtr> out;
    while (!queue.empty()) {
        SpawnRoomInfoPtr position = queue.front();
        queue.pop_front();
        const DungeonRoomType t = _specialRoomParameters->RandomSelectASpecialRoomType();
        auto entry = std::find_if(counts.begin(), counts.end(), [t](const auto& c) { return c.first == t; });
        const auto* parameters = _specialRoomParameters->GetSpecialRoomParameters(t);
        // A draw needs three things to hold. NONE and deadend-only types are not in counts, a type
        // known only from the essential list has no parameters and so no random extras, and a type
        // at its maximum is full.
        if (entry != counts.end() && parameters && entry->second < parameters->maxAmount) {
            out.push_back(InitSpecialRoom(t, position));
            ++entry->second;
        } else {
            out.push_back(InitDefaultRoom(position, _dungeonRoomParameters));
        }
    }
    return out;
}

std::vector<RoomPtr> DungeonSectionGroup::GetDummyRoomsToSpawn(SpawnRoomInfoQueue& queue) {
    std::vector<RoomPtr> out;
    while (!queue.empty()) {
        SpawnRoomInfoPtr position = queue.front();
        queue.pop_front();
        const int32_t size = _generalRoomParameters ? _generalRoomParameters->dummyRoomSize : 1;
        // Equal limits give dummies one fixed size setting, with no squareness demand. The
        // fallback of 1 applies when no general parameters have been set.
        position->MinRoomSize = position->MaxRoomSize = size;
        position->MinRoomSquareness = 0.0f;
        position->RoomType = DungeonRoomType::Dummy;
        out.push_back(std::make_shared<DummyDungeonRoom>(this, position));
    }
    return out;
}

// Fills in the position record before the room is constructed from it. The sizes come from the
// type's override if it is switched on, otherwise from the group's defaults.
RoomPtr DungeonSectionGroup::InitSpecialRoom(DungeonRoomType type, SpawnRoomInfoPtr position) {
    if (_specialRoomParameters && _specialRoomParameters->IsOverrideDefaultRoomSize(type))
        _specialRoomParameters->SetOverrideRoomSizeAndRoomType(type, *position);
    else
        SetDefaultRoomSizeAndRoomType(*position);
    switch (type) {
        case DungeonRoomType::Egg:
            return std::make_shared<EggDungeonRoom>(this, position);
        case DungeonRoomType::Store:
            return std::make_shared<StoreDungeonRoom>(this, position);
        case DungeonRoomType::Toilet:
            return std::make_shared<ToiletDungeonRoom>(this, position);
        case DungeonRoomType::Treasure:
            return std::make_shared<TreasureDungeonRoom>(this, position);
        case DungeonRoomType::Corpse:
            return std::make_shared<CorpseDungeonRoom>(this, position);
        case DungeonRoomType::Enemy:
            return std::make_shared<EnemyDungeonRoom>(this, position);
        default:
            return InitDefaultRoom(position, _dungeonRoomParameters);
    }
}

// The group type decides the room class, and roomParameters is used only for the boss room of a
// Queen group. FillSection passes null for it.
RoomPtr DungeonSectionGroup::InitDefaultRoom(SpawnRoomInfoPtr position,
                                             const DungeonRoomParameters* roomParameters) {
    SetDefaultRoomSizeAndRoomType(*position);
    switch (SectionGroupType()) {
        case DungeonSectionGroupType::Start:
            return std::make_shared<EntryDungeonRoom>(this, position);
        case DungeonSectionGroupType::Egg:
            return std::make_shared<EggDungeonRoom>(this, position);
        case DungeonSectionGroupType::Queen:
            return std::make_shared<BossDungeonRoom>(this, position, roomParameters);
        default:
            return std::make_shared<NormalDungeonRoom>(this, position);
    }
}

// Without general parameters the size fields keep their present values and only the type is set,
// which is how FillSection can work on a group that has no room settings.
void DungeonSectionGroup::SetDefaultRoomSizeAndRoomType(SpawnRoomInfo& position) const {
    if (_generalRoomParameters) {
        position.MinRoomSize = _generalRoomParameters->minRoomSize;
        position.MaxRoomSize = _generalRoomParameters->maxRoomSize;
        position.MinRoomSquareness = _generalRoomParameters->minSquareness;
    }
    switch (SectionGroupType()) {
        case DungeonSectionGroupType::Start:
            position.RoomType = DungeonRoomType::Entry;
            break;
        case DungeonSectionGroupType::Maze:
            position.RoomType = DungeonRoomType::Normal;
            break;
        case DungeonSectionGroupType::Egg:
            position.RoomType = DungeonRoomType::Egg;
            break;
        case DungeonSectionGroupType::Queen:
            position.RoomType = DungeonRoomType::Queen;
            break;
        default:
            break;
    }
}

// Takes the vector by value so that the coroutine owns the rooms while it is suspended; callers
// pass temporaries.
loom::Routine DungeonSectionGroup::SpawnRooms(std::vector<RoomPtr> rooms) {
    for (RoomPtr& room : rooms) co_await SpawnRoom(room);
}

loom::Routine DungeonSectionGroup::SpawnRoom(RoomPtr room) {
    const int32_t l = DungeonUtility::SectionLength();
    const Vector2Int c = room->SectionPosition();
    // The room's section position counts from the group's corner, in whole sections, so it is
    // scaled by the section length and added to the group's position.
    const Vector2Int origin = _rect.bottomLeftPos + c * l;
    const SpawnRoomInfo& info = room->RoomInfo();
    room->SetSize(
        DungeonUtility::RandomRoomRectSize(info.MinRoomSize, info.MaxRoomSize, info.MinRoomSquareness));
    room->SetHeightAndBottomZPosition(4, 0);
    co_await room->SetTileInfo();
    // The size is read back from the room and not from the limits, since the random choice above
    // decides it.
    const int32_t w = room->GetRect().size.x, h = room->GetRect().size.y;
    int32_t g = _roomGapThreshold();
    // A gap of g must fit on both sides of the room. With a section length of 32 and a gap of 4, a
    // width of 20 leaves 32 - 20 - 4 = 8 and fits; a width of 26 leaves 2 and the gap falls back
    // to 0.
    if (g == 0 || l - w - g < g || l - h - g < g) {
        Log::Error(std::string("Invalid Room Gap Threshold. Setting to zero... Debug Info: SectionGroup: ") +
                   SectionGroupTypeName(SectionGroupType()) + ", SectionPosition: " + CellText(c) +
                   ", sectionLength: " + std::to_string(l) + ", roomWidth: " + std::to_string(w) +
                   ", roomHeight: " + std::to_string(h) + ", _roomGapThreshold: " + std::to_string(g));
        g = 0;
    }
    // The offset runs from the gap to the last place that keeps the same gap on the far side. For
    // length 32, width 20 and gap 4 the bounds passed are 4 and 9.
    const int32_t ox = RNG::Next(g, l - w - g + 1);
    const int32_t oy = RNG::Next(g, l - h - g + 1);
    room->MutableRect().bottomLeftPos = origin + Vector2Int{ox, oy};
    _rooms.push_back(room);
    // Remembers the rooms in the connecting cells, which ConnectWithSectionGroup later joins
    // across groups. The raw pointers stay good because _rooms holds the room.
    if (c == _prevConnectingSection.cell)
        _prevConnectingRoom = room.get();
    else if (c == _nextConnectingSection.cell)
        _nextConnectingRoom = room.get();
}

// Makes one room that fills the group except for a border of 6 on each side: a group 44 wide gets
// a room 32 wide at offset 6. The group must therefore be larger than 12 in both directions.
loom::Routine DungeonSectionGroup::FillSection() {
    _rooms.clear();
    const Vector2Int size = GetSize();
    auto position = std::make_shared<SpawnRoomInfo>(Vector2Int{0, 0}, false, false);
    RoomPtr room = InitDefaultRoom(position, nullptr);
    // Set after InitDefaultRoom, which would otherwise overwrite these sizes with the general
    // defaults if there are any.
    position->MinRoomSize = position->MaxRoomSize = size.x - 12;
    room->SetSize({size.x - 12, size.y - 12});
    room->SetHeightAndBottomZPosition(4, 0);
    co_await room->SetTileInfo();
    room->MutableRect().bottomLeftPos = _rect.bottomLeftPos + Vector2Int{6, 6};
    _rooms.push_back(room);
    // The only room serves as both ends, so the neighbours on either side connect to it.
    _prevConnectingRoom = _nextConnectingRoom = room.get();
    co_await loom::NextFrame();
}

loom::Routine DungeonSectionGroup::SetAdjacentRooms() {
    for (const RoomPtr& room : _rooms) co_await room->SetAllAdjacentRooms();
}

loom::Routine DungeonSectionGroup::GenerateTunnels(int32_t minWidth, int32_t maxWidth, int32_t gap) {
    for (const RoomPtr& room : _rooms) co_await room->GenerateTunnels(minWidth, maxWidth, gap);
}

// Links this group's next room with the other group's previous room, in both directions. Both
// groups need their rooms by now; if either end is missing, the error is logged and neither room
// is changed.
void DungeonSectionGroup::ConnectWithSectionGroup(DungeonSectionGroup& next) {
    IDungeonRoom* a = _nextConnectingRoom;
    IDungeonRoom* b = next._prevConnectingRoom;
    if (!a || !b) {
        Log::Error("DungeonSectionGroup.ConnectWithSectionGroup(): a connecting room is missing between " +
                   ToString() + " and " + next.ToString());
        return;
    }
    const Side s = _nextConnectingSection.side;
    // The other room sees the same border from the far side, so it has to be given the opposite
    // side.
    const Side o = DungeonUtility::OppositeSide(s);
    a->SetAdjacentRoom(s, b);
    b->SetAdjacentRoom(o, a);
    a->ConnectRooms(s, b);
    b->ConnectRooms(o, a);
}

loom::Routine DungeonSectionGroup::CreateRoomWalls() {
    // All rooms are handled without a pause, and the routine yields one frame after the last.
    for (const RoomPtr& room : _rooms) room->CreateRoomWalls();
    co_await loom::NextFrame();
}

loom::Routine DungeonSectionGroup::ModifyRooms(GridWriter& writer, int32_t o) {
    for (const RoomPtr& room : _rooms) co_await room->ModifyRoom(writer, o);
}

// Two neighbours share one border, which is Top or Right for exactly one of them. Looking at just
// these two sides visits each border once and keeps a shared tunnel from being listed twice.
std::vector<TunnelPtr> DungeonSectionGroup::GetTunnels() const {
    std::vector<TunnelPtr> out;
    for (const RoomPtr& room : _rooms) {
        const auto& tunnels = room->Tunnels();
        if (auto it = tunnels.find(Side::Top); it != tunnels.end()) out.push_back(it->second);
        if (auto it = tunnels.find(Side::Right); it != tunnels.end()) out.push_back(it->second);
    }
    return out;
}

// Only the rooms' tunnels are cleared; the rooms themselves stay in the group.
void DungeonSectionGroup::ClearTunnels() {
    for (const RoomPtr& room : _rooms) room->ClearTunnels();
}

}  // namespace Quillmoor::DungeonGeneration
