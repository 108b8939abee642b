#pragma once
// Ticks the running behaviour trees of one scene, in the order they started.
// In EveryFrame mode it ticks in its Update; in Manual mode only Tick() does,
// which the game calls once per simulation tick (on the state authority).

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"

namespace loom {
class Scene;
}

namespace loom::bt {

class BehaviorTree;

enum class UpdateMode { EveryFrame, Manual };

class BehaviorManager : public Component {
public:
    LOOM_COMPONENT(BehaviorManager)
    static void Reflect(loom::Fields<BehaviorManager>& f);

    // The scene's manager; created on a new root object when it has none.
    static BehaviorManager* ForScene(Scene* scene);

    UpdateMode updateMode() const { return mode_; }
    void SetUpdateMode(UpdateMode mode) { mode_ = mode; }
    void Tick();
    int runningCount() const;

    void Add(BehaviorTree* tree);
    void Remove(BehaviorTree* tree);

protected:
    void Update() override;

private:
    UpdateMode mode_ = UpdateMode::EveryFrame;
    // Plain pointers: a tree takes itself out (Remove) when it stops and
    // when it is deleted, so the tick reads no handle per tree. Null where
    // a tree was removed, until the next tick compacts the list.
    std::vector<BehaviorTree*> trees_;
};

}  // namespace loom::bt
