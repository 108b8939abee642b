/*
 * Room records, input parameters and the generator that turns one into the other. The generator's
 * private stages take no arguments and return nothing, so they work on each other's results
 * through one Steps object and the target and final room counts. Results leave through
 * EnqueueAvailableRoomInfo, or read-only through GetSteps. Rooms travel as shared pointers, so a
 * tunnel flag or size set through one holder is seen by the others.
 */
#pragma once
// The maze of one section group: which sections hold rooms and which
// neighbouring rooms are joined. It is held as a walk of unit steps from the
// start cell: a shuffled shortest path to the end cell, grown by inserting a
// step and elsewhere its opposite until enough cells are visited, then dead
// ends (a step followed by its opposite), then extra tunnels between adjacent
// room cells. Every room cell ends as one SpawnRoomInfo in one of three queues.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dungeons/DungeonUtility.h"

namespace Quillmoor::DungeonGeneration {

// An array of COUNT entries covers Normal (0) to Dummy (9), but NONE (-1) has to be ruled out
// before a value serves as an index. Values are written out, so a new type also means raising
// COUNT by hand.
enum class DungeonRoomType : int32_t {
    NONE = -1,
    Normal = 0,
    Egg = 1,
    Store = 2,
    Toilet = 3,
    Queen = 4,
    Treasure = 5,
    Corpse = 6,
    Entry = 7,
    Enemy = 8,
    Dummy = 9,
    COUNT = 10
};
const char* DungeonRoomTypeName(DungeonRoomType type);

// Only the top and right openings are stored, so a join on the left or below has to be read from
// the neighbour on that side. TunnelCount follows suit: a room open at the top and joined from its
// left neighbour reports 1.
class SpawnRoomInfo {
public:
    SpawnRoomInfo(Vector2Int position, bool hasTopTunnel, bool hasRightTunnel)
        : position_(position), hasTopTunnel_(hasTopTunnel), hasRightTunnel_(hasRightTunnel) {}
    Vector2Int Position() const { return position_; }
    bool HasTopTunnel() const { return hasTopTunnel_; }
    bool HasRightTunnel() const { return hasRightTunnel_; }
    // Setting a flag twice changes nothing, so a repeated join does not raise TunnelCount.
    void AddTopTunnel() { hasTopTunnel_ = true; }
    void AddRightTunnel() { hasRightTunnel_ = true; }
    int32_t TunnelCount() const { return (hasTopTunnel_ ? 1 : 0) + (hasRightTunnel_ ? 1 : 0); }
    std::string ToString() const;

    int32_t MinRoomSize = 1;
    int32_t MaxRoomSize = 1;
    float MinRoomSquareness = 0.0f;
    DungeonRoomType RoomType = DungeonRoomType::NONE;

private:
    Vector2Int position_;
    bool hasTopTunnel_;
    bool hasRightTunnel_;
};

using SpawnRoomInfoPtr = std::shared_ptr<SpawnRoomInfo>;
using SpawnRoomInfoQueue = std::deque<SpawnRoomInfoPtr>;

struct MazeAlgorithmParameters {
    Vector2Int Size;
    bool OnlyHasStartPosition = false;
    Vector2Int StartPosition;
    bool OnlyHasEndPosition = false;
    Vector2Int EndPosition;
    float RoomDensity = 0.0f;
    float DummyDensity = 0.0f;
    int32_t MinDeadendRooms = 0;
    float TunnelDensity = 0.0f;
};

class MazeAlgorithm {
public:
    enum class Step : int32_t { NONE = -1, Up = 0, Down = 1, Left = 2, Right = 3, COUNT = 4 };
    using StepList = std::vector<Step>;

    // The walk and its room records.
    class Steps {
    public:
        Steps(Vector2Int start, Vector2Int end, Vector2Int size);
        void Add(Step step) { _steps.push_back(step); }
        // Reordering keeps the number of steps in each direction, so the walk still ends on the
        // same cell: Right, Right, Up leads two cells right and one up in any order. Only the
        // cells in between change.
        void Shuffle() { DungeonUtility::Shuffle(_steps); }
        bool AddNonDeadendStep(Step step);
        bool AddDeadendStep(Step step);
        int32_t CountNonDeadendRooms() const;
        int32_t CountDeadendRooms() const;
        int32_t CountAllRooms() const;
        int32_t CountTunnels() const;
        void SetDeadendRooms();
        void InitRoomInfo(bool onlyHasStartPosition, bool onlyHasEndPosition);
        std::vector<SpawnRoomInfoPtr> GetAvailableNonDeadendRoomInfoList() const;
        // Copies the list but not the records: dropping an entry from the result leaves the walk
        // alone, while changing a record changes it here too.
        std::vector<SpawnRoomInfoPtr> GetAvailableDeadendRoomInfoList() const { return _deadendRoomInfoList; }
        void GenerateValidTunnels(int32_t targetNumOfTunnelsToGenerate);
        std::string ToString() const;

        const StepList& List() const { return _steps; }
        const std::vector<std::pair<Vector2Int, SpawnRoomInfoPtr>>& RoomInfo() const {
            return _spawnRoomInfo;
        }
        SpawnRoomInfoPtr Find(Vector2Int cell) const;
        // Needs one of the four directions: NONE (-1) cast to size_t becomes the largest index,
        // far past the four entries.
        int32_t MaxConsecutive(Step step) const { return _maxConsecutiveSteps[static_cast<size_t>(step)]; }

    private:
        bool IsDeadend(Vector2Int cell) const;
        Vector2Int _startPosition, _endPosition;
        StepList _steps;
        std::vector<Vector2Int> _deadendRoomPositions;
        // A vector of pairs keeps iteration independent of any ordering or hash of cells, but does
        // not itself stop a cell from being entered twice.
        std::vector<std::pair<Vector2Int, SpawnRoomInfoPtr>> _spawnRoomInfo;  // insertion order
        std::vector<SpawnRoomInfoPtr> _deadendRoomInfoList;
        // Indexed by the Step value. CheckBoundaryRule takes a reference to an array of exactly
        // four, so a change of length here has to be made there too.
        int32_t _maxConsecutiveSteps[4] = {0, 0, 0, 0};
    };

    // The walking and checking rules, on candidate copies of a walk.
    struct StepsUtility {
        static Vector2Int UpdateCurrentPosition(Vector2Int cell, Step step);
        static Step OppositeStep(Step step);
        static const char* StepToString(Step step);
        static std::string StepsToString(const StepList& steps);
        // No value is a different answer from an empty list, so test the result before reading it.
        static std::optional<std::vector<Vector2Int>> GetNonDeadendRooms(const StepList& steps,
                                                                         Vector2Int start);
        static std::vector<Vector2Int> GetAllRoomPositions(const StepList& steps, Vector2Int start);
        static std::vector<Vector2Int> GetDeadendRoomPositions(const StepList& steps, Vector2Int start);
        static bool CheckConsecutiveRule(const StepList& steps, Step step, int32_t index);
        static bool CheckBoundaryRule(const StepList& steps, const int32_t (&maxConsecutiveSteps)[4]);
        static bool CheckVisitedOnceRule(const StepList& steps, Vector2Int start);
        static bool CheckDeadendConsecutiveRule(const StepList& steps, Step step, int32_t index);
        static bool CheckDeadendVisitedRule(const StepList& steps, int32_t index, Vector2Int start);
    };

    explicit MazeAlgorithm(const MazeAlgorithmParameters& parameters);

    // The maze as a routine: pauses three times, once for a single cell.
    loom::Routine GenerateMazeAync();
    // The same work without pauses.
    void GenerateMaze();
    void EnqueueAvailableRoomInfo(SpawnRoomInfoQueue& rooms, SpawnRoomInfoQueue& dummyRooms,
                                  SpawnRoomInfoQueue& specialDeadendRooms);

    const Steps& GetSteps() const { return _steps; }
    int32_t TargetNumOfRooms() const { return _targetNumOfRooms; }
    int32_t TargetNumOfDummyRooms() const { return _targetNumOfDummyRooms; }

private:
    bool SingleCell() const { return _parameters.OnlyHasStartPosition || _parameters.OnlyHasEndPosition; }
    void Init();
    void GenerateShortestPath();
    void GenerateMainPath();
    void AdjustTargetNumberOfDeadendRooms();
    void GenerateDeadends();
    void SetFinalNumberOfRooms();
    void InitRoomInfo();
    void GenerateExtraTunnels();

    MazeAlgorithmParameters _parameters;
    int32_t _targetNumOfRooms = 0, _targetNumOfDummyRooms = 0, _targetTotalNumOfRooms = 0,
            _targetNumOfNonDeadendRooms = 0, _targetNumOfDeadendRooms = 0;
    int32_t _finalNumOfRooms_NonDeadend = 0, _finalNumOfRooms_Deadend = 0,
            _finalNumOfDummyRooms_NonDeadend = 0, _finalNumOfDummyRooms_Deadend = 0,
            _finalNumOfSpecialRooms_Deadend = 0;
    // Steps has no default constructor, so the constructor has to initialise it. Members are
    // initialised in declaration order: placed after _parameters, it can be built from them.
    Steps _steps;
};

}  // namespace Quillmoor::DungeonGeneration
