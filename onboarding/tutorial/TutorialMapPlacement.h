#pragma once
// The first tutorial map's lessons in the mission scene: on the peer that
// hosts a tutorial game, the manager's document is loaded and placed once,
// with what its lessons need first: the training dummy's tree (its template
// looks the tree up as it is built) and, once the round is placed, the
// mission control (mission and round managers) for a round that brings none.
// Other maps, and the peers that join one, place nothing.
//
// Main thread only.

#include <functional>
#include <optional>

#include "platform/content/Asset.h"
#include "platform/content/Operation.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace loom {
class GameObject;
class Scene;
}  // namespace loom

namespace Quillmoor {

class TutorialMapPlacement final : public loom::Component {
public:
    LOOM_COMPONENT(TutorialMapPlacement)

    // The manager's document with its settings.
    static constexpr const char* ManagerTemplate = "Templates/Tutorial/TutorialManager.json";
    static constexpr const char* TrainingDummyTree = "Data/Behaviors/TrainingDummy.json";
    static constexpr const char* MissionControlTemplate = "Templates/MissionControl.json";

    // Whether the scene belongs to a tutorial game and whether this peer
    // hosts it, asked once the mission's network runner is running; empty
    // when it is not running yet. Tests replace them.
    static inline std::function<bool()> isTutorialMap;
    static inline std::function<std::optional<bool>()> hostsTheGame;

    loom::GameObject* Placed() const { return _placed.Get(); }
    bool Done() const { return _done; }

protected:
    void Update() override;

private:
    void PlaceMissionControl(loom::Scene& scene);

    bool _done = false;
    // Kept for the scene's life: the document's objects are built from it.
    std::optional<loom::content::Operation<loom::content::TemplateAsset*>> _document;
    std::optional<loom::content::Operation<loom::content::Asset*>> _tree;
    std::optional<loom::content::Operation<loom::content::TemplateAsset*>> _control;
    loom::Handle<loom::GameObject> _placed;
};

// Puts the placement into a mission scene.
void PlaceTutorialMapObjects(loom::Scene& scene);

}  // namespace Quillmoor
