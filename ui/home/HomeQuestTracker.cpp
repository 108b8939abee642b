/*
 * Puts the quest tracker in the home screen's quest slot. Open looks up the "QuestHUD" child and
 * starts the tracker on the screen's hub; Release stops it before letting go of the shared
 * pointer.
 */
#include "ui/home/HomeQuestTracker.h"

#include <memory>

#include "platform/ui/UIComponent.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/hud/QuestTracker.h"

namespace Quillmoor {

namespace {
class HomeQuestTrackerWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic& screen, loom::ui::UIComponent* phoneView) override {
        // Without a phone view there is no tracker, and Release does nothing.
        _tracker = phoneView ? UI_QuestHUD::Of(phoneView->GetChild("QuestHUD")) : nullptr;
        if (_tracker) _tracker->Init(screen.hub());
    }
    void Release(HomeSpaceViewLogic&) override {
        if (_tracker) _tracker->Reset();
        _tracker.reset();
    }

private:
    std::shared_ptr<UI_QuestHUD> _tracker;
};
}  // namespace

void InstallHomeQuestTracker() {
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::QuestHUD, std::make_shared<HomeQuestTrackerWidget>());
}

}  // namespace Quillmoor
