/*
 * Declares the settings, the selection records and the group class that consumes them. Settings
 * structs expose their editable fields through Reflect and are clamped by ValidateParameters.
 * Amounts drawn from DungeonRoomSpawnProbabilitesParameters become EssentialRoomSpawnInfo records,
 * which are added to a group's CreateDungeonRoomsParameters before its rooms are generated. The
 * group copies its size settings but only points at its room settings, so the latter must stay
 * alive with it.
 */
#pragma once
// One of the four chained groups of the section-group dungeon (Start, Maze,
// Egg, Queen): a rectangle of whole sections with a previous and a next
// connecting section, and its rooms. A maze decides which sections of a
// Start, Maze or Egg group hold rooms; the Queen group holds one boss room.
// Also the room-selection records the room step hands to the groups.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dungeons/DungeonRoom.h"
#include "platform/engine/Reflection.h"

namespace Quillmoor::DungeonGeneration {

// COUNT is no real group. Code that switches on the type lets it fall to the default branch, where
// InitDefaultRoom builds a normal room.
enum class DungeonSectionGroupType : int32_t { Start = 0, Maze = 1, Egg = 2, Queen = 3, COUNT = 4 };
const char* SectionGroupTypeName(DungeonSectionGroupType type);

// Largest side of a group in sections: the maze's insertion search grows
// steeply with the number of cells.
inline constexpr int32_t MaxGroupSectionSize = 16;

// Size limits of one group, counted in sections. ValidateParameters should run before the sizes
// are used, since it is what guarantees that the minimum does not exceed the maximum.
struct CreateDungeonSectionGroupsParameters {
    DungeonSectionGroupType sectionGroupType = DungeonSectionGroupType::Start;
    int32_t maxSectionSize = 1;
    int32_t minSectionSize = 1;
    float minSquareness = 0.0f;

    // Converts sections to the units of the group's rectangle: with a section length of 32, a
    // minimum of 2 sections is 64.
    int32_t minSize() const { return minSectionSize * DungeonUtility::SectionLength(); }
    int32_t maxSize() const { return maxSectionSize * DungeonUtility::SectionLength(); }
    void ValidateParameters();
    static void Reflect(loom::Fields<CreateDungeonSectionGroupsParameters>& f) {
        f.Add("sectionGroupType", &CreateDungeonSectionGroupsParameters::sectionGroupType)
            .Add("maxSectionSize", &CreateDungeonSectionGroupsParameters::maxSectionSize)
            .Add("minSectionSize", &CreateDungeonSectionGroupsParameters::minSectionSize)
            .Add("minSquareness", &CreateDungeonSectionGroupsParameters::minSquareness);
    }
};

enum class SpecialRoomType : int32_t { Toilet = 0, Egg = 1, Store = 2, Treasure = 3, Corpse = 4, Enemy = 5 };
DungeonRoomType ConvertSpecialRoomTypeToDungeonRoomType(SpecialRoomType type);

// Replacement room sizes for one special type. The three values matter only while
// overrideDefaultRoomSize is true; otherwise the group's general sizes are used.
struct OverrideDefaultRoomSizeParameters {
    bool overrideDefaultRoomSize = false;
    int32_t minRoomSize = 0;
    int32_t maxRoomSize = 0;
    float minSquareness = 0.0f;
    static void Reflect(loom::Fields<OverrideDefaultRoomSizeParameters>& f) {
        f.Add("overrideDefaultRoomSize", &OverrideDefaultRoomSizeParameters::overrideDefaultRoomSize)
            .Add("minRoomSize", &OverrideDefaultRoomSizeParameters::minRoomSize)
            .Add("maxRoomSize", &OverrideDefaultRoomSizeParameters::maxRoomSize)
            .Add("minSquareness", &OverrideDefaultRoomSizeParameters::minSquareness);
    }
};

// Sizes and densities shared by the rooms of a group. The densities are passed on to the maze,
// while the sizes and the gap are used when a room is made and placed.
struct GeneralRoomGenerationParameters {
    int32_t minRoomSize = 1;
    int32_t maxRoomSize = 1;
    float minSquareness = 0.0f;
    float roomDensity = 0.0f;
    // Smallest distance between a room and the edges of its section. It can be kept only if the
    // room size plus twice this value fits in the section length; otherwise SpawnRoom logs an
    // error and uses 0.
    int32_t gapThreshold = 0;
    float dummyRoomDensity = 0.0f;
    float tunnelDensity = 0.0f;
    // Not part of Reflect: the value comes from SetCommonParameters, so it stays 1 until that is
    // called.
    int32_t dummyRoomSize = 1;
    void ValidateParameters();
    void SetCommonParameters(int32_t size) { dummyRoomSize = size; }
    static void Reflect(loom::Fields<GeneralRoomGenerationParameters>& f) {
        f.Add("minRoomSize", &GeneralRoomGenerationParameters::minRoomSize)
            .Add("maxRoomSize", &GeneralRoomGenerationParameters::maxRoomSize)
            .Add("minSquareness", &GeneralRoomGenerationParameters::minSquareness)
            .Add("roomDensity", &GeneralRoomGenerationParameters::roomDensity)
            .Add("gapThreshold", &GeneralRoomGenerationParameters::gapThreshold)
            .Add("dummyRoomDensity", &GeneralRoomGenerationParameters::dummyRoomDensity)
            .Add("tunnelDensity", &GeneralRoomGenerationParameters::tunnelDensity);
    }
};

// A fixed number of rooms of one type that must be spawned on top of the configured minimum. The
// type can be given in either enum, and roomType() hides which one was used.
class EssentialRoomSpawnInfo {
public:
    // The type must not be NONE here: roomType() takes NONE as a sign that the special type was
    // given, and would then report the default, Toilet.
    EssentialRoomSpawnInfo(DungeonRoomType type, bool isDeadend, OverrideDefaultRoomSizeParameters o)
        : overrideDefaultRoomSizeParameters(o), _dungeonRoomType(type), _isDeadendRoom(isDeadend) {}
    EssentialRoomSpawnInfo(SpecialRoomType type, bool isDeadend, OverrideDefaultRoomSizeParameters o)
        : overrideDefaultRoomSizeParameters(o), _specialRoomType(type), _isDeadendRoom(isDeadend) {}
    // Starts at 0 and is filled in after construction, as CalculateNumberOfRoomsToSpawn does with
    // its random draw.
    int32_t spawnAmount = 0;
    OverrideDefaultRoomSizeParameters overrideDefaultRoomSizeParameters;
    DungeonRoomType roomType() const {
        return _dungeonRoomType != DungeonRoomType::NONE
                   ? _dungeonRoomType
                   : ConvertSpecialRoomTypeToDungeonRoomType(_specialRoomType);
    }
    bool isDeadendRoom() const { return _isDeadendRoom; }

private:
    DungeonRoomType _dungeonRoomType = DungeonRoomType::NONE;
    SpecialRoomType _specialRoomType = SpecialRoomType::Toilet;
    // Has no default value, so every constructor has to set it.
    bool _isDeadendRoom;
};

// Needed because the settings below keep a pointer to the group, whose class is defined further
// down.
class DungeonSectionGroup;

// Holds both the configured special rooms and the working data derived from them. Init has to run
// before a random type is drawn, because the draw reads the cumulative table and not the list.
struct SpecialRoomGenerationParameters {
    struct SpecialRoomParameters {
        SpecialRoomType roomType = SpecialRoomType::Toilet;
        float spawnProbability = 0.0f;
        // The minimum is spawned before any random choice. The maximum limits only the random
        // extras, so essential rooms may push the total above it.
        int32_t minAmount = 0;
        int32_t maxAmount = 0;
        // Decides which queue of maze positions the guaranteed rooms are taken from. A deadend
        // type gets no random extras in GetRoomsToSpawn, as its count is not handed to that pass.
        bool isDeadendRoom = false;
        OverrideDefaultRoomSizeParameters overrideDefaultRoomSizeParameters;
        DungeonRoomType dungeonRoomType() const { return ConvertSpecialRoomTypeToDungeonRoomType(roomType); }
        void ValidateParameters();
        static void Reflect(loom::Fields<SpecialRoomParameters>& f) {
            f.Add("roomType", &SpecialRoomParameters::roomType)
                .Add("spawnProbability", &SpecialRoomParameters::spawnProbability)
                .Add("minAmount", &SpecialRoomParameters::minAmount)
                .Add("maxAmount", &SpecialRoomParameters::maxAmount)
                .Add("isDeadendRoom", &SpecialRoomParameters::isDeadendRoom)
                .Add("overrideDefaultRoomSizeParameters",
                     &SpecialRoomParameters::overrideDefaultRoomSizeParameters);
        }
    };

    // The order is significant: earlier entries get positions first when there are too few for all
    // the minimums.
    std::vector<SpecialRoomParameters> specialRoomParametersList;
    // Not owned, and read only to name the group in an error message; null is printed as "NONE".
    DungeonSectionGroup* parentSectionGroup = nullptr;
    // Derived from the list by Init, and empty before that, in which case every draw gives NONE.
    std::vector<std::pair<DungeonRoomType, float>> _cumulativeSpawnProbabilities;
    std::vector<EssentialRoomSpawnInfo> _essentialRoomSpawnInfoList;

    void Init(DungeonSectionGroup* parent);
    void ValidateParameters();
    bool ValidateProbabilities();
    float SumOfSpawnProbabilities() const;
    void ResetAllSpawnProbabilities();
    void CalculateCumulativeSpawnProbabilities();
    // Each call uses up one random value. The choice itself lives in SelectSpecialRoomType, which
    // is repeatable for a given v.
    DungeonRoomType RandomSelectASpecialRoomType() const { return SelectSpecialRoomType(RNG::value()); }
    // The first type whose cumulative probability is above v; NONE past the sum.
    DungeonRoomType SelectSpecialRoomType(float v) const;
    const SpecialRoomParameters* GetSpecialRoomParameters(DungeonRoomType type) const;
    const EssentialRoomSpawnInfo* GetEssentialRoomSpawnInfo(DungeonRoomType type) const;
    int32_t GetMinAmount(DungeonRoomType type, bool isDeadend) const;
    // Covers the configured list only, so a type known just from the essential records gives 0.
    int32_t GetMaxAmount(DungeonRoomType type) const;
    std::vector<DungeonRoomType> GetRoomTypes(bool getDeadendRoomTypes) const;
    int32_t GetMinDeadendRoomCount() const;
    bool IsOverrideDefaultRoomSize(DungeonRoomType type) const;
    void SetOverrideRoomSizeAndRoomType(DungeonRoomType type, SpawnRoomInfo& info) const;
    // Despite its name this replaces the whole list, so a second call discards the records of the
    // first. Init does not clear them.
    void AddEssentialRoomSpawnInfo(std::vector<EssentialRoomSpawnInfo> list) {
        _essentialRoomSpawnInfoList = std::move(list);
    }
    // Only the configured list is exposed; the parent, the cumulative table and the essential
    // records are set at run time.
    static void Reflect(loom::Fields<SpecialRoomGenerationParameters>& f) {
        f.Add("specialRoomParametersList", &SpecialRoomGenerationParameters::specialRoomParametersList);
    }

private:
    const OverrideDefaultRoomSizeParameters* OverrideFor(DungeonRoomType type) const;
};

// Everything a group needs to generate its rooms. The group stores pointers to the three members,
// so the object must not be moved or destroyed while the group still uses them.
struct CreateDungeonRoomsParameters {
    GeneralRoomGenerationParameters generalRoomGenerationParameters;
    SpecialRoomGenerationParameters specialRoomGenerationParameters;
    DungeonRoomParameters dungeonRoomParameters;
    // Clamps each value by itself. The sum of the special room probabilities is not looked at
    // until the group calls Init.
    void ValidateParameters() {
        generalRoomGenerationParameters.ValidateParameters();
        specialRoomGenerationParameters.ValidateParameters();
    }
    void SetCommonParameters(int32_t dummyRoomSize) {
        generalRoomGenerationParameters.SetCommonParameters(dummyRoomSize);
    }
    void AddEssentialRoomSpawnInfo(std::vector<EssentialRoomSpawnInfo> list) {
        specialRoomGenerationParameters.AddEssentialRoomSpawnInfo(std::move(list));
    }
    // dungeonRoomParameters is left out of the fields, so code has to fill it in.
    static void Reflect(loom::Fields<CreateDungeonRoomsParameters>& f) {
        f.Add("generalRoomGenerationParameters",
              &CreateDungeonRoomsParameters::generalRoomGenerationParameters)
            .Add("specialRoomGenerationParameters",
                 &CreateDungeonRoomsParameters::specialRoomGenerationParameters);
    }
};

// Describes how many rooms of each listed type should exist, as a probability per amount. The
// result of a draw is a list of essential records.
struct DungeonRoomSpawnProbabilitesParameters {
    struct SpawnProbabilityInfo {
        float SpawnProbability = 0.0f;
        int32_t SpawnAmount = 0;
        static void Reflect(loom::Fields<SpawnProbabilityInfo>& f) {
            f.Add("SpawnProbability", &SpawnProbabilityInfo::SpawnProbability)
                .Add("SpawnAmount", &SpawnProbabilityInfo::SpawnAmount);
        }
    };
    // One room type with its possible amounts. The probabilities are meant to add up to 1;
    // whatever is missing from that becomes the chance of getting 0 rooms.
    struct RoomSpawnProbabilities {
        SpecialRoomType RoomType = SpecialRoomType::Toilet;
        bool isDeadendRoom = false;
        OverrideDefaultRoomSizeParameters overrideDefaultRoomSizeParameters;
        std::vector<SpawnProbabilityInfo> SpawnProbabilitiesList;
        bool ValidateParameters() const;
        // The amount of the first entry where v < the running sum; 0 past it.
        int32_t AmountFor(float v) const;
        static void Reflect(loom::Fields<RoomSpawnProbabilities>& f) {
            f.Add("RoomType", &RoomSpawnProbabilities::RoomType)
                .Add("isDeadendRoom", &RoomSpawnProbabilities::isDeadendRoom)
                .Add("overrideDefaultRoomSizeParameters",
                     &RoomSpawnProbabilities::overrideDefaultRoomSizeParameters)
                .Add("SpawnProbabilitiesList", &RoomSpawnProbabilities::SpawnProbabilitiesList);
        }
    };
    std::vector<RoomSpawnProbabilities> _roomSpawnProbabilitiesList;
    void ValidateParameters() const;
    std::vector<EssentialRoomSpawnInfo> CalculateNumberOfRoomsToSpawn() const;
    static void Reflect(loom::Fields<DungeonRoomSpawnProbabilitesParameters>& f) {
        f.Add("_roomSpawnProbabilitiesList",
              &DungeonRoomSpawnProbabilitesParameters::_roomSpawnProbabilitiesList);
    }
};

// Expected use is to set size, position and connections, generate rooms by GenerateRooms or
// FillSection, and then set adjacency, tunnels and walls. Rooms are built with a raw pointer to
// their group, so the group should stay at its address while they exist.
class DungeonSectionGroup {
public:
    explicit DungeonSectionGroup(CreateDungeonSectionGroupsParameters parameters);

    DungeonSectionGroupType SectionGroupType() const { return _sectionGroupParameters.sectionGroupType; }
    const CreateDungeonSectionGroupsParameters& Parameters() const { return _sectionGroupParameters; }
    const Rect& GetRect() const { return _rect; }
    Rect& MutableRect() { return _rect; }
    const ConnectingSection& PrevConnectingSection() const { return _prevConnectingSection; }
    const ConnectingSection& NextConnectingSection() const { return _nextConnectingSection; }
    const std::vector<RoomPtr>& Rooms() const { return _rooms; }
    IDungeonRoom* PrevConnectingRoom() const { return _prevConnectingRoom; }
    IDungeonRoom* NextConnectingRoom() const { return _nextConnectingRoom; }
    // Gives 0 until InitSectionGroupForRoomGeneration has set the general parameters.
    int32_t _roomGapThreshold() const {
        return _generalRoomParameters ? _generalRoomParameters->gapThreshold : 0;
    }

    void Init();
    Vector2Int GetSize() const { return _rect.size; }
    void SetSize(Vector2Int size) { _rect.size = size; }
    // Computed from the rectangle on each call, so it follows SetSize and Rotate without separate
    // upkeep.
    Vector2Int GetSectionSize() const { return DungeonUtility::SectionSizeFromSectionGroupSize(GetSize()); }
    void SetPrevConnectingSection(ConnectingSection c) { _prevConnectingSection = c; }
    void SetNextConnectingSection(ConnectingSection c) { _nextConnectingSection = c; }
    // Changes the size only; the position stays. The limits come from the copied settings, which
    // should have been validated before construction.
    void SetRandomSize() { _rect.size = DungeonUtility::RandomSectionRectSize(_sectionGroupParameters); }
    void SetPositionFromSectionPosition(Vector2Int sectionPos) {
        _rect.bottomLeftPos = DungeonUtility::PositionFromSectionPosition(sectionPos);
    }
    void Rotate(Side rotateToSide, Vector2Int chunkSize);
    // Takes a cell local to the group, in sections. It compares cells alone and does not check
    // whether the connection's side is set.
    bool IsAConnectingSection(Vector2Int sectionPos) const {
        return sectionPos == _prevConnectingSection.cell || sectionPos == _nextConnectingSection.cell;
    }
    std::string ToString() const;

    // Starts by discarding the rooms of an earlier run, so room pointers taken from Rooms()
    // without sharing ownership do not survive a second call.
    loom::Routine GenerateRooms(CreateDungeonRoomsParameters& parameters);
    // The alternative to GenerateRooms for a group that is one big room; it needs no room
    // settings.
    loom::Routine FillSection();

    loom::Routine SetAdjacentRooms();
    loom::Routine GenerateTunnels(int32_t minTunnelWidth, int32_t maxTunnelWidth, int32_t tunnelGapThreshold);
    // Call it on the earlier group with the following one as argument, after both have their
    // rooms.
    void ConnectWithSectionGroup(DungeonSectionGroup& sectionGroup);
    loom::Routine CreateRoomWalls();
    loom::Routine ModifyRooms(GridWriter& writer, int32_t mapPaintOffset);
    std::vector<TunnelPtr> GetTunnels() const;
    void ClearTunnels();

    // Room records (also used by tests of the selection rules).
    void InitSectionGroupForRoomGeneration(CreateDungeonRoomsParameters& parameters);
    RoomPtr InitSpecialRoom(DungeonRoomType roomType, SpawnRoomInfoPtr position);
    RoomPtr InitDefaultRoom(SpawnRoomInfoPtr position, const DungeonRoomParameters* roomParameters);
    void SetDefaultRoomSizeAndRoomType(SpawnRoomInfo& position) const;
    // counts may be null when the caller has no use for the number of rooms made per type;
    // otherwise its old content is replaced.
    std::vector<RoomPtr> GetMinSpecialRoomsToSpawn(bool getDeadendRooms, SpawnRoomInfoQueue& queue,
                                                   std::vector<std::pair<DungeonRoomType, int32_t>>* counts);
    std::vector<RoomPtr> GetRoomsToSpawn(SpawnRoomInfoQueue& queue,
                                         std::vector<std::pair<DungeonRoomType, int32_t>>& counts);
    std::vector<RoomPtr> GetDummyRoomsToSpawn(SpawnRoomInfoQueue& queue);
    loom::Routine SpawnRooms(std::vector<RoomPtr> rooms);
    loom::Routine SpawnRoom(RoomPtr room);

private:
    std::vector<RoomPtr> InitMinimumSpecialRooms(DungeonRoomType roomType, bool initDeadendRooms,
                                                 SpawnRoomInfoQueue& queue);
    void PlaceRoom(DungeonRoom& room);

    CreateDungeonSectionGroupsParameters _sectionGroupParameters;
    Rect _rect{{0, 0}, {1, 1}};
    // Cells are counted in sections from the group's own corner, which lets SpawnRoom compare them
    // directly with a room's section position.
    ConnectingSection _prevConnectingSection, _nextConnectingSection;
    // Shares ownership of the rooms and keeps the two raw pointers below valid; clearing it means
    // resetting them too.
    std::vector<RoomPtr> _rooms;
    IDungeonRoom* _prevConnectingRoom = nullptr;
    IDungeonRoom* _nextConnectingRoom = nullptr;
    // These three point into the caller's CreateDungeonRoomsParameters and are null until room
    // generation starts, so code that also serves FillSection checks them first.
    const GeneralRoomGenerationParameters* _generalRoomParameters = nullptr;
    // Not const like its neighbours, because Init stores the parent and the cumulative table in it
    // and may zero the probabilities.
    SpecialRoomGenerationParameters* _specialRoomParameters = nullptr;
    const DungeonRoomParameters* _dungeonRoomParameters = nullptr;
};

}  // namespace Quillmoor::DungeonGeneration
