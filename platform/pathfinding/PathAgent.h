#pragma once
// A character that walks grid paths: it asks the path-finding system for a
// path to its destination (on SearchPath, and every repathRate seconds while
// it may search), steers along it at up to maxSpeed, changes its velocity by
// at most maxAcceleration per second, slows down towards the end and stops
// within endReachedDistance. It moves its scene object on the 2D plane, never
// onto an unwalkable node, and only when the system steps it (Tick); an object
// with a kinematic body moves through the next physics step.

#include <cmath>
#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/pathfinding/Path.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace loom::pathfinding {

class PathAgent : public Component {
public:
    LOOM_COMPONENT(PathAgent)
    static void Reflect(loom::Fields<PathAgent>& f);
    ~PathAgent() override;

    float maxSpeed() const { return maxSpeed_; }
    void SetMaxSpeed(float v) { maxSpeed_ = v; }
    // Units per second per second; 0 or less changes the velocity at once.
    float maxAcceleration() const { return maxAcceleration_; }
    void SetMaxAcceleration(float v) { maxAcceleration_ = v; }
    // Positive infinity in every coordinate while there is none.
    Vector3 destination() const { return destination_; }
    void SetDestination(Vector3 d) { destination_ = d; }
    bool hasDestination() const { return std::isfinite(destination_.x); }
    bool canMove() const { return canMove_; }
    void SetCanMove(bool v);
    bool canSearch() const { return canSearch_; }
    void SetCanSearch(bool v) { canSearch_ = v; }
    // Seconds between automatic re-paths; 0 or less: only SearchPath.
    float repathRate() const { return repathRate_; }
    void SetRepathRate(float v) { repathRate_ = v; }
    float endReachedDistance() const { return endReachedDistance_; }
    void SetEndReachedDistance(float v) { endReachedDistance_ = v; }
    float slowdownDistance() const { return slowdownDistance_; }
    void SetSlowdownDistance(float v) { slowdownDistance_ = v; }
    float pickNextWaypointDistance() const { return pickNextWaypointDistance_; }
    void SetPickNextWaypointDistance(float v) { pickNextWaypointDistance_ = v; }
    // Used by local avoidance.
    float radius() const { return radius_; }
    void SetRadius(float v) { radius_ = v; }
    bool constrainInsideGraph() const { return constrainInsideGraph_; }
    void SetConstrainInsideGraph(bool v) { constrainInsideGraph_ = v; }

    Vector3 velocity() const { return velocity_; }
    Vector3 desiredVelocity() const { return desired_; }
    // Asks for a path to the destination now. A request still waiting keeps
    // its place in the queue with the new ends; one under way to another end
    // is replaced.
    // A path in use whose end node is the destination's and that the agent
    // still stands on is kept: asking again changes nothing.
    void SearchPath();
    bool pathPending() const { return request_ != 0; }
    bool hasPath() const { return !path_.error && !path_.vectorPath.empty(); }
    const Path& path() const { return path_; }
    bool reachedEndOfPath() const { return reachedEnd_; }
    // At the end of a path that ends at the current destination.
    bool reachedDestination() const;
    float remainingDistance() const;

private:
    friend class PathfindingSystem;
    PathfindingSystem* System() const;
    bool PathStillServes(PathfindingSystem& system);
    // Asks whatever the path in use: the timed re-path, which finds graph changes.
    void Repath(PathfindingSystem& system);
    void OnPathComplete(const Path& path);
    // Steering of one step; the system then applies avoidance and Move.
    void Steer(float dt);
    void Move(Vector3 desired, float dt);
    void CancelRequest();
    void ClearPath();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float maxSpeed_ = 1.0f;
    float maxAcceleration_ = 0.0f;
    Vector3 destination_{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::infinity()};
    bool canMove_ = true;
    bool canSearch_ = true;
    float repathRate_ = 0.5f;
    float endReachedDistance_ = 0.2f;
    float slowdownDistance_ = 0.6f;
    float pickNextWaypointDistance_ = 0.3f;
    float radius_ = 0.25f;
    bool constrainInsideGraph_ = true;

    Vector3 velocity_;
    Vector3 desired_;
    Path path_;
    size_t waypoint_ = 0;
    bool reachedEnd_ = false;
    PathRequestId request_ = 0;
    double lastRepath_ = -1e9;
    Handle<PathfindingSystem> system_;
    // The system the pending request waits in, where it is cancelled.
    Handle<PathfindingSystem> requestedFrom_;
    // The receiver of the answers, made once per agent: a request hands the
    // system a reference to it, which takes nothing from the heap (enemies
    // that pursue ask again every few ticks). The agent cancels its request
    // before it goes, so no reference outlives it.
    PathCallback onPath_;
    const PathAgent* onPathOf_ = nullptr;
};

}  // namespace loom::pathfinding
