/*
 * Binds setting names to the member variables of four components and enters those types, plus
 * Seeker, in the component registry. The names are plain strings apart from the members, so
 * renaming a member leaves its field name unchanged.
 */
#include "platform/pathfinding/PathfindingComponents.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/pathfinding/GridObstacle.h"
#include "platform/pathfinding/LocalAvoidance.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/pathfinding/Seeker.h"

namespace loom::pathfinding {

void PathfindingSystem::Reflect(Fields<PathfindingSystem>& f) {
    // timeBudget is in seconds and also covers the agents' step: at 0.001 with 0.0004 expected for
    // agents, searches get 0.0006. A timeStep of zero or less stops simulation time, though path
    // requests are still served.
    f.Add("maxNearestNodeDistance", &PathfindingSystem::maxNearestNodeDistance_)
        .Add("timeBudget", &PathfindingSystem::timeBudget_)
        .Add("timeStep", &PathfindingSystem::timeStep_)
        .Add("localAvoidance", &PathfindingSystem::localAvoidance_);
}

void PathAgent::Reflect(Fields<PathAgent>& f) {
    // A repathRate of zero or less turns automatic re-paths off; 0.5 at a 1/60 time step means one
    // about every 30 ticks.
    f.Add("maxSpeed", &PathAgent::maxSpeed_)
        .Add("maxAcceleration", &PathAgent::maxAcceleration_)
        .Add("canMove", &PathAgent::canMove_)
        .Add("canSearch", &PathAgent::canSearch_)
        .Add("repathRate", &PathAgent::repathRate_)
        .Add("endReachedDistance", &PathAgent::endReachedDistance_)
        .Add("slowdownDistance", &PathAgent::slowdownDistance_)
        .Add("pickNextWaypointDistance", &PathAgent::pickNextWaypointDistance_)
        .Add("radius", &PathAgent::radius_)
        .Add("constrainInsideGraph", &PathAgent::constrainInsideGraph_);
}

void LocalAvoidance::Reflect(Fields<LocalAvoidance>& f) {
    // Each agent uses its own values: three units apart, one with neighbourDistance 5 heeds
    // another with 2, which ignores it.
    f.Add("neighbourDistance", &LocalAvoidance::neighbourDistance_)
        .Add("timeHorizon", &LocalAvoidance::timeHorizon_);
}

void GridObstacle::Reflect(Fields<GridObstacle>& f) {
    f.Add("size", &GridObstacle::size_).Add("updateDistance", &GridObstacle::updateDistance_);
}

void RegisterComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<PathfindingSystem>();
    r.Register<PathAgent>();
    r.Register<LocalAvoidance>();
    r.Register<Seeker>();
    r.Register<GridObstacle>();
}

}  // namespace loom::pathfinding
