#pragma once
// The local-avoidance controller of a path agent: while it is enabled (and
// the system's local avoidance is on) the agent bends its velocity to keep
// clear of the other agents with an enabled controller, each taking half of
// the avoiding, so two agents meeting head-on pass side by side.

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace loom::pathfinding {

class LocalAvoidance : public Component {
public:
    LOOM_COMPONENT(LocalAvoidance)
    static void Reflect(loom::Fields<LocalAvoidance>& f);

    // Agents further than this (world units, centre to centre) are ignored.
    float neighbourDistance() const { return neighbourDistance_; }
    void SetNeighbourDistance(float v) { neighbourDistance_ = v; }
    // How far ahead, in seconds, a coming collision is avoided.
    float timeHorizon() const { return timeHorizon_; }
    void SetTimeHorizon(float v) { timeHorizon_ = v; }

private:
    float neighbourDistance_ = 2.0f;
    float timeHorizon_ = 1.0f;
};

}  // namespace loom::pathfinding
