#pragma once
// The home space's daily check-in panel over its package widgets: opened by
// itself as a start action when the backend leaves a check-in open (it then
// checks the player in and shows the day's reward), and by the top bar's
// reward button for viewing only. Both openings block local input
// (`FullScreenUI`) until it closes; only the automatic opening's close goes
// on with the start queue.
//
// The home space (start queue, top bar) calls `Init` once while it sets up
// and wires its reward button to `RewardButtonOnClick`. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "core/hub/IMessageHub.h"
#include "platform/engine/Task.h"

namespace loom::ui {
class UIObject;
}

namespace Quillmoor {

class ActionQueue;
class PlayerProfile;
namespace HomeSpace {
class UI_DailyBonusPanel;
class UI_SmallDailyBonusItem;
}  // namespace HomeSpace

class UI_DailyBonusPanel {
public:
    UI_DailyBonusPanel(std::shared_ptr<HomeSpace::UI_DailyBonusPanel> view, IMessageHub* hub);

    void Init(ActionQueue* homeSpaceViewStartActionQueue);
    void RewardButtonOnClick();
    void CloseButtonOnClick();
    void SetupDailyBonusUI();
    loom::Task<void> AutoCheckInReward();
    loom::Task<void> CheckInReward();

    HomeSpace::UI_DailyBonusPanel* view() const { return view_.get(); }
    // The display name a day item shows once received.
    std::string ItemName(const loom::ui::UIObject* item) const;

private:
    bool active() const;
    void Show();
    void BlockInput(bool block);

    std::shared_ptr<HomeSpace::UI_DailyBonusPanel> view_;
    IMessageHub* hub_ = nullptr;
    PlayerProfile* profile_ = nullptr;  // none: the panel is inactive
    std::map<const loom::ui::UIObject*, std::string> itemNames_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Quillmoor
