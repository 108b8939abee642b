#pragma once
// Two popups over the mission screen: the boss cutscene, which plays the
// boss battle's video or the layout's animation while the local player's
// input is blocked, and the controls help shown once to desktop players.
//
// Main thread only.

#include <functional>
#include <memory>

#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "core/wiring/RequiredLink.h"

namespace Quillmoor {

namespace BossCutscene {
class UI_BossCutsceneView;
}

// The animated cutscenes of the layout; each names a page and a transition.
enum class EBossCutsceneAnimation : int32_t { None = 0, UFORuins = 1 };
const char* ToString(EBossCutsceneAnimation animation);

// The video side of a cutscene: prepares the current boss battle's clip,
// then plays it once.
class IBossCutsceneVideo {
public:
    virtual ~IBossCutsceneVideo() = default;
    virtual void Prepare(std::function<void()> onPrepared) = 0;
    virtual void Play(std::function<void()> onEnded) = 0;
    // The address of the video player's picture for the loader.
    virtual std::string TextureUrl() const { return {}; }
};

class BossCutsceneViewLogic : public ViewLogic {
public:
    struct Cutscene {
        IBossCutsceneVideo* video = nullptr;  // none: the battle has no clip
        EBossCutsceneAnimation animation = EBossCutsceneAnimation::None;
    };
    // The current boss battle's cutscene; replaced by the boss battle and tests.
    static inline Wiring::RequiredLink<Cutscene()> currentCutscene{
        "BossCutsceneViewLogic::currentCutscene", Wiring::Road::Device | Wiring::Road::Mission};

    explicit BossCutsceneViewLogic(const ScreenInputs& in)
        : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id) {}
    ~BossCutsceneViewLogic() override;

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

private:
    std::shared_ptr<BossCutscene::UI_BossCutsceneView> _bossCutsceneView;
    // Lets late callbacks of a removed popup do nothing.
    std::shared_ptr<bool> _alive;
};

class ControlViewLogic : public ViewLogic {
public:
    explicit ControlViewLogic(const ScreenInputs& in)
        : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id) {}
    void CreatePopup(const ViewInfo* viewInfo) override;
};

// Registers the mission screen and its popups with the screen registry.
void RegisterHudScreens();

}  // namespace Quillmoor
