#pragma once
// A two-bone limb solver: turns the two bones above an effector (its parent
// and grandparent) about z so that the effector reaches the target, or points
// at it when it is out of reach. It solves in LateUpdate, after the game and
// the animator have moved things, or by hand with Solve(). The target can be
// switched at any time; with no target the bones stay as they are.

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

namespace loom {
template <class T>
class Fields;
}

namespace loom::animation {

struct IKChain2D {
    Handle<Transform> effector;
    Handle<Transform> target;
    static void Reflect(loom::Fields<IKChain2D>& f);
};

class LimbSolver2D final : public Component {
public:
    LOOM_COMPONENT(LimbSolver2D)
    // Fields for templates and clones (see RegisterComponents).
    static void Reflect(loom::Fields<LimbSolver2D>& f);

    int chainCount() const { return 1; }
    // The solver has one chain; any other index is out of range (asserted).
    IKChain2D& GetChain(int index);
    // Bends the other way.
    bool flip() const { return flip_; }
    void SetFlip(bool flip) { flip_ = flip; }
    // Whether the last Solve could reach its target.
    bool reached() const { return reached_; }

    void Solve();

protected:
    void LateUpdate() override { Solve(); }

private:
    IKChain2D chain_;
    bool flip_ = false;
    bool reached_ = false;
};

}  // namespace loom::animation
