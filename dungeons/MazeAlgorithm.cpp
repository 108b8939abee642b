/*
 * Builds a maze as one walk over a grid of cells, held as a list of steps, and turns it into rooms
 * with tunnels. A shortest path from start to end is lengthened by inserting opposite steps that
 * revisit no cell, then gets dead ends from out-and-back pairs. After that the rooms are counted,
 * split into normal, dummy and special ones, recorded and joined by extra tunnels. The order
 * matters: the main path can be counted only while the walk has no dead ends, and the dead ends
 * must be listed before rooms are recorded.
 */
#include "dungeons/MazeAlgorithm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::DungeonGeneration {

using loom::Log;
using Step = MazeAlgorithm::Step;
using StepList = MazeAlgorithm::StepList;
using U = MazeAlgorithm::StepsUtility;

namespace {
std::string FloatText(float v) {
    char buffer[32];
    // %g prints at most six significant digits plus sign, point and exponent, so 32 bytes are
    // enough.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}
const char* BoolText(bool b) {
    return b ? "True" : "False";
}
}  // namespace

const char* DungeonRoomTypeName(DungeonRoomType type) {
    switch (type) {
        case DungeonRoomType::NONE:
            return "NONE";
        case DungeonRoomType::Normal:
            return "Normal";
        case DungeonRoomType::Egg:
            return "Egg";
        case DungeonRoomType::Store:
            return "Store";
        case DungeonRoomType::Toilet:
            return "Toilet";
        case DungeonRoomType::Queen:
            return "Queen";
        case DungeonRoomType::Treasure:
            return "Treasure";
        case DungeonRoomType::Corpse:
            return "Corpse";
        case DungeonRoomType::Entry:
            return "Entry";
        case DungeonRoomType::Enemy:
            return "Enemy";
        case DungeonRoomType::Dummy:
            return "Dummy";
        default:
            return "COUNT";
    }
}

std::string SpawnRoomInfo::ToString() const {
    return "SpawnRoomInfo(Position: " + CellText(position_) + ", HasTopTunnel: " + BoolText(hasTopTunnel_) +
           ", HasRightTunnel: " + BoolText(hasRightTunnel_) +
           ", TunnelCount: " + std::to_string(TunnelCount()) +
           ", MinRoomSize: " + std::to_string(MinRoomSize) + ", MaxRoomSize: " + std::to_string(MaxRoomSize) +
           ", MinSquareness: " + FloatText(MinRoomSquareness) +
           ", RoomType: " + DungeonRoomTypeName(RoomType) + ")";
}

// ---- rules -----------------------------------------------------------------

Vector2Int U::UpdateCurrentPosition(Vector2Int c, Step step) {
    switch (step) {
        case Step::Up:
            return {c.x, c.y + 1};
        case Step::Down:
            return {c.x, c.y - 1};
        case Step::Left:
            return {c.x - 1, c.y};
        case Step::Right:
            return {c.x + 1, c.y};
        default:
            return c;
    }
}

Step U::OppositeStep(Step step) {
    switch (step) {
        case Step::Up:
            return Step::Down;
        case Step::Down:
            return Step::Up;
        case Step::Left:
            return Step::Right;
        case Step::Right:
            return Step::Left;
        default:
            return Step::NONE;
    }
}

const char* U::StepToString(Step step) {
    switch (step) {
        case Step::Up:
            return "↑";
        case Step::Down:
            return "↓";
        case Step::Left:
            return "←";
        case Step::Right:
            return "→";
        default:
            return "";
    }
}

std::string U::StepsToString(const StepList& steps) {
    std::string out;
    for (Step s : steps) out += StepToString(s);
    return out;
}

// Gives the cells in walking order, the start included, or nullopt as soon as a cell comes up
// twice. A walk with a dead end steps back onto an earlier cell and so yields nullopt.
std::optional<std::vector<Vector2Int>> U::GetNonDeadendRooms(const StepList& steps, Vector2Int start) {
    std::vector<Vector2Int> rooms{start};
    std::set<Vector2Int> seen{start};
    Vector2Int c = start;
    for (Step s : steps) {
        c = UpdateCurrentPosition(c, s);
        if (!seen.insert(c).second) return std::nullopt;
        rooms.push_back(c);
    }
    return rooms;
}

// Same walk, but a repeated cell is skipped, so dead ends are allowed and each cell is listed
// once, in the order of its first visit.
std::vector<Vector2Int> U::GetAllRoomPositions(const StepList& steps, Vector2Int start) {
    std::vector<Vector2Int> rooms{start};
    std::set<Vector2Int> seen{start};
    Vector2Int c = start;
    for (Step s : steps) {
        c = UpdateCurrentPosition(c, s);
        if (seen.insert(c).second) rooms.push_back(c);
    }
    return rooms;
}

// A dead end is a cell where the next step undoes the one just taken. From (0, 0), the walk Up,
// Right, Left, Up has one at (1, 1). The last cell has no next step and is never reported; writing
// the bound as i + 1 keeps an empty list from underflowing.
std::vector<Vector2Int> U::GetDeadendRoomPositions(const StepList& steps, Vector2Int start) {
    std::vector<Vector2Int> out;
    Vector2Int c = start;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        c = UpdateCurrentPosition(c, steps[i]);
        if (steps[i] == OppositeStep(steps[i + 1])) out.push_back(c);
    }
    return out;
}

// Looks at the neighbours of the step already inserted at index: an opposite step next to it would
// make an out-and-back pair, which is a dead end and not part of a main path.
bool U::CheckConsecutiveRule(const StepList& steps, Step step, int32_t index) {
    const int32_t count = static_cast<int32_t>(steps.size());
    const Step opposite = OppositeStep(step);
    if (index > 0 && steps[static_cast<size_t>(index - 1)] == opposite) return false;
    if (index < count - 1 && steps[static_cast<size_t>(index + 1)] == opposite) return false;
    return true;
}

// Tracks the offset from the start and compares it with the space in each direction, so no grid
// size is needed. The indices follow the Step values: 0 up, 1 down, 2 left, 3 right. The whole
// walk is checked because an insertion shifts the cells after it.
bool U::CheckBoundaryRule(const StepList& steps, const int32_t (&max)[4]) {
    Vector2Int d{0, 0};
    for (Step s : steps) {
        d = UpdateCurrentPosition(d, s);
        if (d.y > max[0] || -d.y > max[1] || d.x > max[3] || -d.x > max[2]) return false;
    }
    return true;
}

bool U::CheckVisitedOnceRule(const StepList& steps, Vector2Int start) {
    return GetNonDeadendRooms(steps, start).has_value();
}

// Expects the pair at index and index + 1. If the step after the pair repeats the first one, the
// walk goes straight back into the new cell, which then is no dead end. This is a cheap early exit
// before the full walk in CheckDeadendVisitedRule.
bool U::CheckDeadendConsecutiveRule(const StepList& steps, Step step, int32_t index) {
    const int32_t count = static_cast<int32_t>(steps.size());
    return !(index < count - 2 && steps[static_cast<size_t>(index + 2)] == step);
}

// The new cell must be touched by no other part of the walk, otherwise the dead end would be a
// second way into an existing room.
bool U::CheckDeadendVisitedRule(const StepList& steps, int32_t index, Vector2Int start) {
    std::set<Vector2Int> visited{start};
    Vector2Int c = start, deadend = start;
    for (int32_t k = 0; k < static_cast<int32_t>(steps.size()); ++k) {
        c = UpdateCurrentPosition(c, steps[static_cast<size_t>(k)]);
        if (k == index) deadend = c;
        // Leaves out the dead end itself, which would always match, and the step back, whose cell
        // is already in the set as the start or the cell before.
        if (k != index && k != index + 1) visited.insert(c);
    }
    return !visited.count(deadend);
}

// ---- the walk ---------------------------------------------------------------

MazeAlgorithm::Steps::Steps(Vector2Int start, Vector2Int end, Vector2Int size)
    : _startPosition(start), _endPosition(end) {
    // Cells left between the start and each edge: a start of (1, 0) in a 4 by 3 grid gives up 2,
    // down 0, right 2, left 1.
    _maxConsecutiveSteps[static_cast<size_t>(Step::Up)] = size.y - start.y - 1;
    _maxConsecutiveSteps[static_cast<size_t>(Step::Down)] = start.y;
    _maxConsecutiveSteps[static_cast<size_t>(Step::Right)] = size.x - start.x - 1;
    _maxConsecutiveSteps[static_cast<size_t>(Step::Left)] = start.x;
}

namespace {
// Works on a copy, so callers can test a candidate and leave the real walk alone. An index equal
// to the size appends.
StepList Inserted(const StepList& steps, Step step, int32_t index) {
    StepList copy;
    copy.reserve(steps.size() + 2);
    copy.insert(copy.end(), steps.begin(), steps.begin() + index);
    copy.push_back(step);
    copy.insert(copy.end(), steps.begin() + index, steps.end());
    return copy;
}

bool NonDeadendRulesHold(const StepList& candidate, Step step, int32_t index, const int32_t (&max)[4],
                         Vector2Int start) {
    return U::CheckConsecutiveRule(candidate, step, index) && U::CheckBoundaryRule(candidate, max) &&
           U::CheckVisitedOnceRule(candidate, start);
}
}  // namespace

// Lengthens the main path by a step and its opposite at separate places, which cancel out and keep
// the end cell. Each usable place for the step is recorded with the places that then suit the
// opposite. On Right alone, Up at 0 followed by Down at 2 gives Up, Right, Down. Returns false,
// with no draw made and the walk unchanged, if nothing fits.
bool MazeAlgorithm::Steps::AddNonDeadendStep(Step step) {
    const Step opposite = U::OppositeStep(step);
    std::vector<std::pair<int32_t, std::vector<int32_t>>> records;
    for (int32_t i = 0; i <= static_cast<int32_t>(_steps.size()); ++i) {
        StepList withStep = Inserted(_steps, step, i);
        // The half-finished walk has to pass as well, which rules out some pairs. In a 3 by 2
        // grid, Right, Right, Up from (0, 0) cannot take Up at 0, because the end would rise to y
        // = 2 before a Down is added.
        if (!NonDeadendRulesHold(withStep, step, i, _maxConsecutiveSteps, _startPosition)) continue;
        std::vector<int32_t> pairs;
        // Positions for the opposite count in the list that already holds the step, so the
        // insertions at the end must be made in the same order.
        for (int32_t j = 0; j <= static_cast<int32_t>(withStep.size()); ++j) {
            if (NonDeadendRulesHold(Inserted(withStep, opposite, j), opposite, j, _maxConsecutiveSteps,
                                    _startPosition))
                pairs.push_back(j);
        }
        if (!pairs.empty()) records.emplace_back(i, std::move(pairs));
    }
    if (records.empty()) return false;
    // Two draws, first the place of the step and then that of its opposite. Places with few
    // partners are therefore as likely as places with many.
    const int32_t a = RNG::Next(0, static_cast<int32_t>(records.size()));
    const auto& record = records[static_cast<size_t>(a)];
    const int32_t b = RNG::Next(0, static_cast<int32_t>(record.second.size()));
    _steps = Inserted(_steps, step, record.first);
    _steps = Inserted(_steps, opposite, record.second[static_cast<size_t>(b)]);
    return true;
}

// Inserts a step and its opposite side by side, which adds one new cell and returns to the walk.
// Placed inside an existing out-and-back pair, it lengthens or bends that branch: Right, Left
// becomes Right, Right, Left, Left, with one more room but still one dead end. Makes one draw on
// success and none on failure.
bool MazeAlgorithm::Steps::AddDeadendStep(Step step) {
    const Step opposite = U::OppositeStep(step);
    std::vector<int32_t> indices;
    for (int32_t i = 0; i <= static_cast<int32_t>(_steps.size()); ++i) {
        StepList candidate = Inserted(Inserted(_steps, step, i), opposite, i + 1);
        if (U::CheckDeadendConsecutiveRule(candidate, step, i) &&
            U::CheckBoundaryRule(candidate, _maxConsecutiveSteps) &&
            U::CheckDeadendVisitedRule(candidate, i, _startPosition))
            indices.push_back(i);
    }
    if (indices.empty()) return false;
    const int32_t i = indices[static_cast<size_t>(RNG::Next(0, static_cast<int32_t>(indices.size())))];
    _steps = Inserted(Inserted(_steps, step, i), opposite, i + 1);
    return true;
}

// Returns -1 once the walk revisits a cell, so the result is a count only until the first dead end
// is added.
int32_t MazeAlgorithm::Steps::CountNonDeadendRooms() const {
    auto rooms = U::GetNonDeadendRooms(_steps, _startPosition);
    return rooms ? static_cast<int32_t>(rooms->size()) : -1;
}
int32_t MazeAlgorithm::Steps::CountDeadendRooms() const {
    return static_cast<int32_t>(U::GetDeadendRoomPositions(_steps, _startPosition).size());
}
int32_t MazeAlgorithm::Steps::CountAllRooms() const {
    return static_cast<int32_t>(U::GetAllRoomPositions(_steps, _startPosition).size());
}
// Each tunnel is held by the room to its left or below it, so the sum counts none twice. The
// result is meaningful only after InitRoomInfo has filled the list.
int32_t MazeAlgorithm::Steps::CountTunnels() const {
    int32_t n = 0;
    for (const auto& entry : _spawnRoomInfo) n += entry.second->TunnelCount();
    return n;
}
// Takes a snapshot that IsDeadend searches. It has to be retaken after any change to the walk, and
// before InitRoomInfo and GenerateValidTunnels, which rely on it.
void MazeAlgorithm::Steps::SetDeadendRooms() {
    _deadendRoomPositions = U::GetDeadendRoomPositions(_steps, _startPosition);
}

SpawnRoomInfoPtr MazeAlgorithm::Steps::Find(Vector2Int cell) const {
    for (const auto& entry : _spawnRoomInfo)
        if (entry.first == cell) return entry.second;
    return nullptr;
}

bool MazeAlgorithm::Steps::IsDeadend(Vector2Int cell) const {
    return std::find(_deadendRoomPositions.begin(), _deadendRoomPositions.end(), cell) !=
           _deadendRoomPositions.end();
}

// Records start, then end, then the other cells in walking order. That order feeds later shuffles,
// so changing it changes which rooms are picked.
void MazeAlgorithm::Steps::InitRoomInfo(bool onlyHasStartPosition, bool onlyHasEndPosition) {
    _spawnRoomInfo.clear();
    // A cell is entered once, also when the start and the end coincide.
    auto enter = [this](Vector2Int cell) -> SpawnRoomInfo& {
        if (auto found = Find(cell)) return *found;
        _spawnRoomInfo.emplace_back(cell, std::make_shared<SpawnRoomInfo>(cell, false, false));
        return *_spawnRoomInfo.back().second;
    };
    if (!onlyHasEndPosition) enter(_startPosition);
    if (!onlyHasStartPosition) enter(_endPosition);
    Vector2Int c = _startPosition;
    for (Step s : _steps) {
        // The reference stays valid when the next enter grows the vector, because the room itself
        // lives behind a shared pointer.
        SpawnRoomInfo& current = enter(c);
        if (s == Step::Right) current.AddRightTunnel();
        if (s == Step::Up) current.AddTopTunnel();
        c = U::UpdateCurrentPosition(c, s);
        SpawnRoomInfo& next = enter(c);
        // Rooms store only their top and right tunnels, so a step left or down is recorded on the
        // cell it leads to: Left from (2, 1) sets the right tunnel of (1, 1). The way back out of
        // a dead end thus marks the same tunnel as the way in.
        if (s == Step::Left) next.AddRightTunnel();
        if (s == Step::Down) next.AddTopTunnel();
    }
    _deadendRoomInfoList.clear();
    for (const auto& entry : _spawnRoomInfo)
        if (IsDeadend(entry.first)) _deadendRoomInfoList.push_back(entry.second);
}

std::vector<SpawnRoomInfoPtr> MazeAlgorithm::Steps::GetAvailableNonDeadendRoomInfoList() const {
    std::vector<SpawnRoomInfoPtr> out;
    for (const auto& entry : _spawnRoomInfo)
        if (!IsDeadend(entry.first)) out.push_back(entry.second);
    return out;
}

// Opens up to target more tunnels between neighbouring rooms. Dead ends are left out on both sides
// of a tunnel, so they keep their single entrance.
void MazeAlgorithm::Steps::GenerateValidTunnels(int32_t target) {
    struct Candidate {
        Vector2Int cell;
        bool top, right;
    };
    std::vector<Candidate> candidates;
    int32_t available = 0;
    for (Vector2Int p : U::GetAllRoomPositions(_steps, _startPosition)) {
        if (IsDeadend(p)) continue;
        auto entry = Find(p);
        const Vector2Int up{p.x, p.y + 1}, right{p.x + 1, p.y};
        const bool top = entry && !entry->HasTopTunnel() && Find(up) && !IsDeadend(up);
        const bool rightOk = entry && !entry->HasRightTunnel() && Find(right) && !IsDeadend(right);
        // Counts openings, not cells, since one cell can offer both a top and a right tunnel.
        available += (top ? 1 : 0) + (rightOk ? 1 : 0);
        if (top || rightOk) candidates.push_back({p, top, rightOk});
    }
    // Capping at what is available keeps the goal reachable. After Up, Right, Down in a 2 by 2
    // grid only the tunnel between (0, 0) and (1, 0) is open, so a target of 3 becomes 1. The
    // shuffle draws even when n is 0.
    const int32_t n = std::min(target, available);
    DungeonUtility::Shuffle(candidates);
    int32_t added = 0;
    for (const Candidate& c : candidates) {
        if (added >= n) break;
        auto entry = Find(c.cell);
        if (c.top && !entry->HasTopTunnel()) {
            entry->AddTopTunnel();
            ++added;
        }
        // Checked again because the top tunnel may have been the last one wanted.
        if (added >= n) break;
        if (c.right && !entry->HasRightTunnel()) {
            entry->AddRightTunnel();
            ++added;
        }
    }
}

std::string MazeAlgorithm::Steps::ToString() const {
    return "Steps: {" + U::StepsToString(_steps) + "}, Count: " + std::to_string(_steps.size()) +
           ", Max Consecutive Steps: (↑: " + std::to_string(_maxConsecutiveSteps[0]) +
           ", ↓: " + std::to_string(_maxConsecutiveSteps[1]) +
           ", →: " + std::to_string(_maxConsecutiveSteps[3]) +
           ", ←: " + std::to_string(_maxConsecutiveSteps[2]) + ")";
}

// ---- the maze ---------------------------------------------------------------

MazeAlgorithm::MazeAlgorithm(const MazeAlgorithmParameters& parameters)
    : _parameters(parameters), _steps(parameters.StartPosition, parameters.EndPosition, parameters.Size) {
    // Only the copied parameters get the (-1, -1) marker. _steps was built from the caller's
    // parameters before this and keeps the positions passed in.
    if (_parameters.OnlyHasStartPosition) _parameters.EndPosition = {-1, -1};
    if (_parameters.OnlyHasEndPosition) _parameters.StartPosition = {-1, -1};
}

void MazeAlgorithm::Init() {
    const int32_t cells = _parameters.Size.x * _parameters.Size.y;
    // Rooms round up, and dummies take a share of the cells left over, rounded down. With 20
    // cells, a room density of 0.5 and a dummy density of 0.25, that is 10 rooms and 2 dummies;
    // with at least 3 dead ends, 9 of the 12 are to lie on the main path.
    _targetNumOfRooms = CeilToInt(_parameters.RoomDensity * static_cast<float>(cells));
    _targetNumOfDummyRooms =
        FloorToInt(_parameters.DummyDensity * static_cast<float>(cells - _targetNumOfRooms));
    _targetTotalNumOfRooms = _targetNumOfRooms + _targetNumOfDummyRooms;
    _targetNumOfNonDeadendRooms = _targetTotalNumOfRooms - _parameters.MinDeadendRooms;
    _targetNumOfDeadendRooms = _parameters.MinDeadendRooms;
    Log::Info("MazeAlgorithm.Init(): Target number of rooms: " + std::to_string(_targetNumOfRooms));
    Log::Info("MazeAlgorithm.Init(): Target number of dummy rooms: " +
              std::to_string(_targetNumOfDummyRooms));
    Log::Info("MazeAlgorithm.Init(): Target number of non-deadend rooms: " +
              std::to_string(_targetNumOfNonDeadendRooms));
    Log::Info("MazeAlgorithm.Init(): Target number of deadend rooms: " +
              std::to_string(_targetNumOfDeadendRooms));
}

// Adds all vertical steps, then all horizontal ones. They use at most one direction per axis, so
// in any order they reach the end without leaving the grid or crossing a cell twice, and can be
// shuffled freely.
void MazeAlgorithm::GenerateShortestPath() {
    if (SingleCell()) return;
    const Vector2Int d = _parameters.EndPosition - _parameters.StartPosition;
    for (int i = 0; i < std::abs(d.y); ++i) _steps.Add(d.y < 0 ? Step::Down : Step::Up);
    for (int i = 0; i < std::abs(d.x); ++i) _steps.Add(d.x < 0 ? Step::Left : Step::Right);
}

namespace {
// The candidate order of one growth attempt: one draw.
std::array<Step, 4> PossibleRandomSteps() {
    // Only the starting point is random; the values then run downwards and wrap. A draw of 1 gives
    // 0, 3, 2, 1, so all four directions are tried.
    const int32_t r = RNG::Next(0, 4);
    return {static_cast<Step>((r + 3) % 4), static_cast<Step>((r + 2) % 4), static_cast<Step>((r + 1) % 4),
            static_cast<Step>(r)};
}
}  // namespace

void MazeAlgorithm::GenerateMainPath() {
    // Each success adds two rooms, so the target can be passed by one: from 4 rooms towards 9 the
    // count goes 6, 8, 10.
    while (_steps.CountNonDeadendRooms() < _targetNumOfNonDeadendRooms) {
        bool added = false;
        for (Step s : PossibleRandomSteps())
            if ((added = _steps.AddNonDeadendStep(s))) break;
        // No direction fits any more. Without this exit the loop would not end when the grid is
        // too tight for the target.
        if (!added) break;
    }
}

// Moves the shortfall of the main path to the dead ends: with 12 rooms in total and 6 reached
// instead of 9, the dead-end target rises from 3 to 6. It has to run before GenerateDeadends,
// while the main path can still be counted.
void MazeAlgorithm::AdjustTargetNumberOfDeadendRooms() {
    const int32_t n = _steps.CountNonDeadendRooms();
    if (n < _targetNumOfNonDeadendRooms) _targetNumOfDeadendRooms = _targetTotalNumOfRooms - n;
}

void MazeAlgorithm::GenerateDeadends() {
    if (!SingleCell()) {
        // An insertion that only lengthens a branch leaves this count as it was, so the loop may
        // run more often than the number of dead ends missing. It still ends, because each success
        // uses up a free cell.
        while (_steps.CountDeadendRooms() < _targetNumOfDeadendRooms) {
            bool added = false;
            for (Step s : PossibleRandomSteps())
                if ((added = _steps.AddDeadendStep(s))) break;
            if (!added) break;
        }
    }
    // Also needed when no dead end was added, as recording the rooms looks cells up in this list.
    _steps.SetDeadendRooms();
}

// Splits the rooms that were really generated. Dead ends are set aside for special rooms first;
// normal rooms then fill the main path and overflow into spare dead ends; whatever remains becomes
// dummies, regardless of the dummy target. With 10 rooms wanted, at least 3 dead ends, 8 main
// rooms and 6 dead ends, the result is 8 and 2 normal, 0 and 1 dummy, and 3 special.
void MazeAlgorithm::SetFinalNumberOfRooms() {
    const int32_t a = _steps.CountDeadendRooms();
    const int32_t b = _steps.CountAllRooms();
    const int32_t nd = b - a;
    int32_t special = _parameters.MinDeadendRooms;
    int32_t spareDead = a - _parameters.MinDeadendRooms;
    if (spareDead < 0) {
        Log::Error(
            "MazeAlgorithm.CountCurrentRooms(): Number of deadend rooms generated less than minimum amount "
            "specified! NumOfDeadendRooms: " +
            std::to_string(a) + ", MinAmount: " + std::to_string(_parameters.MinDeadendRooms) +
            ".Room generation parameters may need to be re-adjusted. Consider increasing section size or "
            "reducing the number of deadend rooms.");
        // With too few dead ends, all of them become special rooms and none is spare for normal
        // rooms or dummies.
        special = a;
        spareDead = 0;
    }
    int32_t roomsND = _targetNumOfRooms, roomsD = 0, spareND = nd - roomsND;
    if (spareND < 0) {
        roomsD = roomsND - nd;
        roomsND = nd;
        spareND = 0;
        // Even the spare dead ends cannot cover the missing rooms, so the room target is missed
        // and special rooms keep their share.
        if (spareDead - roomsD < 0) {
            roomsD = spareDead;
            spareDead = 0;
        } else {
            spareDead -= roomsD;
        }
    }
    _finalNumOfRooms_NonDeadend = roomsND;
    _finalNumOfRooms_Deadend = roomsD;
    _finalNumOfDummyRooms_NonDeadend = spareND;
    _finalNumOfDummyRooms_Deadend = spareDead;
    _finalNumOfSpecialRooms_Deadend = special;
    // The parts above add up to nd and to a; these two checks report a change to the split that
    // breaks this.
    if (nd < spareND + roomsND)
        Log::Error("MazeAlgorithm.CountCurrentRooms(): Calculation error for non-deadend rooms!");
    if (a < roomsD + spareDead + special)
        Log::Error("MazeAlgorithm.CountCurrentRooms(): Calculation error for deadend rooms!");
    Log::Info("Generated number of deadend rooms: " + std::to_string(a));
    Log::Info("Generated number of non-deadend rooms: " + std::to_string(nd));
    Log::Info("Total number of rooms: " + std::to_string(b));
    Log::Info("Rooms_NonDeadend: " + std::to_string(roomsND));
    Log::Info("Rooms_Deadend: " + std::to_string(roomsD));
    Log::Info("DummyRooms_NonDeadend: " + std::to_string(spareND));
    Log::Info("DummyRooms_Deadend: " + std::to_string(spareDead));
    Log::Info("SpecialRooms_Deadend: " + std::to_string(special));
}

void MazeAlgorithm::InitRoomInfo() {
    _steps.InitRoomInfo(_parameters.OnlyHasStartPosition, _parameters.OnlyHasEndPosition);
}

void MazeAlgorithm::GenerateExtraTunnels() {
    const int32_t current = _steps.CountTunnels();
    const Vector2Int s = _parameters.Size;
    // Number of borders between neighbouring cells: 3 * 3 + 2 * 4 = 17 for a 4 by 3 grid. A single
    // cell has none, and returning then avoids a division by zero.
    const int32_t max = (s.x - 1) * s.y + (s.y - 1) * s.x;
    if (max <= 0) return;
    if (!(_parameters.TunnelDensity > static_cast<float>(current) / static_cast<float>(max))) return;
    // With 17 borders, 6 tunnels and a density of 0.5 this is 8 - 6 = 2. Rounding down can also
    // leave 0, as a density of 0.4 does here.
    const int32_t target = FloorToInt(_parameters.TunnelDensity * static_cast<float>(max)) - current;
    if (target < 0) {
        Log::Error("MazeAlgorithm.GenerateMazeAsync(): tunnelsToGenerate < 0!");
        return;
    }
    _steps.GenerateValidTunnels(target);
}

// When SingleCell() holds, no step is added and only the counting and recording run. The stages
// must stay in the same order as in GenerateMazeAync, or the same seed would give two different
// mazes.
void MazeAlgorithm::GenerateMaze() {
    Init();
    GenerateShortestPath();
    _steps.Shuffle();
    if (!SingleCell()) GenerateMainPath();
    AdjustTargetNumberOfDeadendRooms();
    GenerateDeadends();
    Log::Info(_steps.ToString());
    SetFinalNumberOfRooms();
    InitRoomInfo();
    if (!SingleCell()) GenerateExtraTunnels();
}

// Does the work of GenerateMaze spread over several frames. The RNG is shared, so a draw made
// elsewhere during one of the waits would shift the draws that follow here.
loom::Routine MazeAlgorithm::GenerateMazeAync() {
    Init();
    GenerateShortestPath();
    _steps.Shuffle();
    if (!SingleCell()) {
        GenerateMainPath();
        co_await loom::NextFrame();
    }
    AdjustTargetNumberOfDeadendRooms();
    GenerateDeadends();
    co_await loom::NextFrame();
    Log::Info(_steps.ToString());
    SetFinalNumberOfRooms();
    InitRoomInfo();
    if (!SingleCell()) {
        GenerateExtraTunnels();
        co_await loom::NextFrame();
    }
}

// Appends the rooms to the three queues by the numbers from SetFinalNumberOfRooms, so the maze has
// to be generated first. The main path's list is shuffled before the list of dead ends, and that
// order is part of the draw sequence.
void MazeAlgorithm::EnqueueAvailableRoomInfo(SpawnRoomInfoQueue& rooms, SpawnRoomInfoQueue& dummyRooms,
                                             SpawnRoomInfoQueue& specialRooms) {
    std::vector<SpawnRoomInfoPtr> a = _steps.GetAvailableNonDeadendRoomInfoList();
    DungeonUtility::Shuffle(a);
    std::vector<SpawnRoomInfoPtr> b = _steps.GetAvailableDeadendRoomInfoList();
    DungeonUtility::Shuffle(b);
    // The two positions carry on from one call to the next, so no room lands in two queues. If a
    // list runs out, take stops early and the queue gets fewer rooms.
    size_t ia = 0, ib = 0;
    auto take = [](std::vector<SpawnRoomInfoPtr>& from, size_t& index, int32_t count,
                   SpawnRoomInfoQueue& into) {
        for (int32_t k = 0; k < count && index < from.size(); ++k) into.push_back(from[index++]);
    };
    take(a, ia, _finalNumOfRooms_NonDeadend, rooms);
    take(b, ib, _finalNumOfRooms_Deadend, rooms);
    take(a, ia, _finalNumOfDummyRooms_NonDeadend, dummyRooms);
    take(b, ib, _finalNumOfDummyRooms_Deadend, dummyRooms);
    // The queue may already hold entries, so the log line starts at the first one added here.
    const size_t specialStart = specialRooms.size();
    take(b, ib, _finalNumOfSpecialRooms_Deadend, specialRooms);
    std::string line = "Special Deadend Rooms Positions: ";
    for (size_t k = specialStart; k < specialRooms.size(); ++k)
        line += CellText(specialRooms[k]->Position()) + ", ";
    Log::Info(line);
}

}  // namespace Quillmoor::DungeonGeneration
