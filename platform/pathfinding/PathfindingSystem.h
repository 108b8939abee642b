#pragma once
// The path-finding system of a scene: its grid graphs (scanned against the
// scene's 2D physics world unless another obstacle source is set), the queue of path
// requests, deferred graph edits, and the batched per-tick stepping of its
// path agents. Its scene object is also where spawned characters may be
// parented.
//
// Tick(), called once per simulation tick (on the state authority), in order:
//   1. graph edits: queued work items and graph updates (never during a
//      search: a search cut off by them is started again);
//   2. path requests, served in order within the time budget; a search that
//      does not fit is continued at the next tick;
//   3. agents: automatic re-paths, steering, local avoidance and movement by
//      the shared time step.
// Work items also run at the end of every frame in which the system is
// enabled, so graph set-up does not wait for the first simulation tick.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/RingQueue.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/ObstacleSource.h"
#include "platform/pathfinding/Path.h"
#include "platform/pathfinding/PathSearch.h"

namespace loom::pathfinding {

class PathAgent;
class LocalAvoidance;
class GridObstacle;

using PathCallback = std::function<void(const Path&)>;
using PathRequestId = uint64_t;

class PathfindingSystem : public Component {
public:
    LOOM_COMPONENT(PathfindingSystem)
    static void Reflect(loom::Fields<PathfindingSystem>& f);
    PathfindingSystem();
    ~PathfindingSystem() override;

    // The system most recently enabled that still is; null when none.
    static PathfindingSystem* active();
    // The enabled system of `scene`, else the active one: what agents, seekers
    // and obstacles of that scene use.
    static PathfindingSystem* For(Scene* scene);

    GridGraph* AddGridGraph();
    // The first grid graph, or null.
    GridGraph* gridGraph() const { return graphs_.empty() ? nullptr : graphs_.front().get(); }
    const std::vector<std::unique_ptr<GridGraph>>& graphs() const { return graphs_; }
    void SetObstacleSource(std::shared_ptr<const IObstacleSource> source) { obstacles_ = std::move(source); }
    const IObstacleSource* obstacleSource() const { return obstacles_.get(); }
    // Scans every graph now. Pending searches are started again.
    void Scan();
    void Scan(GridGraph& graph);

    // Nearest node over all graphs. Walkable or area queries reach no further
    // than maxNearestNodeDistance unless the constraint says less.
    GridNode* GetNearest(Vector3 position, NearestNodeConstraint constraint = {});
    float maxNearestNodeDistance() const { return maxNearestNodeDistance_; }
    void SetMaxNearestNodeDistance(float d) { maxNearestNodeDistance_ = d; }
    // Both nodes walkable and in one connected area of one graph.
    static bool IsPathPossible(const GridNode* a, const GridNode* b);

    // Graph edits run when no search uses the graphs (next tick or frame end).
    void AddWorkItem(std::function<void()> work);
    // Tests the nodes under `bounds` for obstacles again.
    void UpdateGraphs(const Bounds& bounds);
    void FlushWorkItems();
    size_t pendingWorkItems() const { return work_.size(); }

    // `onComplete` runs inside a later Tick (or FlushPaths) with the path, or
    // with an error path when there is none. A cancelled request never calls.
    PathRequestId RequestPath(Vector3 start, Vector3 end, PathCallback onComplete);
    void CancelPath(PathRequestId id);
    // A request still waiting takes the new ends and keeps its place in the
    // queue, so that askers who renew every tick are still served in turn;
    // one whose search is under way to the same end (or another end on the
    // same node) finishes from the start it began with. False when the request is no longer queued, or is
    // under way to another end: then cancel it and ask again.
    bool RenewPath(PathRequestId id, Vector3 start, Vector3 end);
    size_t pendingPathCount() const;
    // Seconds of search per Tick; at least one small slice always runs.
    double timeBudget() const { return timeBudget_; }
    void SetTimeBudget(double seconds) { timeBudget_ = seconds; }
    // The clock the budget is measured with (real seconds); tests step one.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // Serves every pending request now, whatever the budget (tools, tests).
    void FlushPaths();
    // Searches one path at once, ignoring the queue.
    Path FindPathNow(Vector3 start, Vector3 end);

    // Seconds that agents move per Tick (the simulation tick's length).
    float timeStep() const { return timeStep_; }
    void SetTimeStep(float seconds) { timeStep_ = seconds; }
    // Local avoidance for every agent that has its controller enabled.
    bool localAvoidance() const { return localAvoidance_; }
    void SetLocalAvoidance(bool enabled) { localAvoidance_ = enabled; }

    void Tick();
    // Seconds of agent time stepped so far.
    double simulationTime() const { return simTime_; }

    void Register(PathAgent* agent);
    void Unregister(PathAgent* agent);
    void Register(GridObstacle* obstacle);
    void Unregister(GridObstacle* obstacle);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Request {
        PathRequestId id;
        Vector3 start;
        Vector3 end;
        PathCallback onComplete;
    };
    // Searches until the queue is empty or, unless unlimited, until `budget`
    // seconds have passed since `started`. The clock's time when it stopped
    // for the budget (its last look), else a negative number.
    double ServeRequests(bool unlimited, double started, double budget);
    bool BeginRequest(Request& request, Path& immediate);
    // Into `path`, whose lists keep their room from one answer to the next.
    void BuildPath(const Request& request, const std::vector<int>& nodes, Path& path) const;
    void Complete(Request request, const Path& path);
    void InterruptSearch();
    void StepAgents(float dt);

    std::vector<std::unique_ptr<GridGraph>> graphs_;
    std::shared_ptr<const IObstacleSource> obstacles_;
    float maxNearestNodeDistance_ = 100.0f;
    // A work item, or (without one) an update of every graph under `bounds`.
    struct WorkItem {
        std::function<void()> work;
        Bounds bounds;
    };
    std::deque<WorkItem> work_;
    // Graphs updated by the flush whose areas are not yet renumbered.
    std::vector<GridGraph*> areasPending_;
    // Asked every few ticks by every pursuing agent: a queue that keeps its room.
    RingQueue<Request> requests_;
    bool searching_ = false;  // requests_.front() is being searched
    // The path handed to the callbacks of ServeRequests, and whether it is
    // being handed now.
    Path answer_;
    bool answering_ = false;
    std::vector<int> foundNodes_;
    PathSearch search_;
    PathRequestId nextId_ = 0;
    double timeBudget_ = 0.001;
    std::function<double()> clock_;
    float timeStep_ = 1.0f / 60.0f;
    bool localAvoidance_ = true;
    double simTime_ = 0.0;
    // What the agents' step is expected to take, from the last ticks: the
    // searches leave it room in the budget.
    double agentsCost_ = 0.0;
    double lastAgentsCost_ = 0.0;
    std::vector<Handle<PathAgent>> agents_;
    std::vector<Handle<GridObstacle>> obstacleObjects_;
    // The agents' step's lists, kept from tick to tick.
    struct StepScratch {
        std::vector<PathAgent*> agents;
        std::vector<Vector3> desired;
        std::vector<LocalAvoidance*> avoiders;
        std::vector<Vector3> positions;
    } step_;
};

}  // namespace loom::pathfinding
