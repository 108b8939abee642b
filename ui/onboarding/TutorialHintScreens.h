#pragma once
// The two screens of the tutorials. The hint overlay lies over the in-game
// view of the first tutorial map and shows, for the lesson the tutorial quest
// is running, a hint page and a hint marker over the HUD control concerned;
// the quest's "Tutorial" messages choose the page and the player's "Common"
// answers clear it. The how-to-play popup shows the page of the current
// game's quest.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/dialogue/MessageSystem.h"

namespace Quillmoor {

struct ResponseUIToggleEvent;
namespace GameTutorial {
class UI_GameTutorialView;
}
namespace Tutorial {
class UI_TutorialView;
}

// What a message of the tutorial quest or of the player does to the overlay:
// the page of `State` to select and the holder (by name) and scale of the hint
// marker; `page` empty when the message changes nothing, `holder` empty when
// no marker is placed.
struct TutorialHint {
    std::string page;
    std::string holder;
    float scale = 0.0f;
    bool operator==(const TutorialHint&) const = default;
};
TutorialHint TutorialHintFor(std::string_view message, std::string_view parameter);

class GameTutorialViewLogic final : public ViewLogic, public loom::dialogue::IMessageHandler {
public:
    explicit GameTutorialViewLogic(const ScreenInputs& in);
    ~GameTutorialViewLogic() override;

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;
    void OnMessage(const loom::dialogue::MessageArgs& messageArgs) override;

    // The dialogue system's messages; the boot points it at the round's.
    static inline std::function<loom::dialogue::MessageSystem*()> messageSystem;

private:
    static loom::dialogue::MessageSystem* CurrentMessages();
    void ShowPage(const std::string& page);
    void Unregister();

    std::shared_ptr<GameTutorial::UI_GameTutorialView> view_;
    loom::dialogue::MessageSystem* messages_ = nullptr;
};

class TutorialViewLogic final : public ViewLogic {
public:
    explicit TutorialViewLogic(const ScreenInputs& in);

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    // Switches the `Tutorial` toggle off; the toggle's answer removes the popup.
    void CloseButtonOnClick();

    // The current game's quest id; by default from the room's properties.
    static inline std::function<std::string()> currentQuestId;

private:
    std::shared_ptr<Tutorial::UI_TutorialView> TutorialView;
};

// Puts both screens in place of their placeholders.
void RegisterTutorialScreens();

}  // namespace Quillmoor
