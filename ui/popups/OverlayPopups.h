#pragma once
// Overlays of the mission screen: the revive panel (watch an advert to go on
// after a temporary loss, or quit and fail the mission), the timed warning
// banner and the quest alert banner. Each is bound to its part of a layout
// by child names, so the mission screen's and the shared packages' copies
// work alike; the binding lives in the part's `data` while the part exists.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "platform/tween/Tween.h"

namespace loom::ui {
class UIObject;
class UIComponent;
class UITextField;
class UIButton;
class Transition;
}  // namespace loom::ui

namespace Quillmoor {

class UI_RevivePanel {
public:
    explicit UI_RevivePanel(loom::ui::UIComponent* part);
    // The binding of `part`, made on first use; null for a part of another kind.
    static std::shared_ptr<UI_RevivePanel> Of(loom::ui::UIObject* part);

    void Init(TokenList& tokenList, IMessageHub* messageHub);
    void QuitButtonOnClick();
    void WatchAdButtonOnClick();
    void OnAdFinish();
    // Closes an open panel without an answer (the offer is over).
    void Close();

    loom::ui::UIComponent* view() const { return _view; }
    loom::ui::UITextField* m_title = nullptr;
    loom::ui::UITextField* m_content = nullptr;
    loom::ui::UIButton* m_YesButton = nullptr;
    loom::ui::UIButton* m_NoButton = nullptr;
    loom::ui::UIObject* m_Loading = nullptr;
    loom::ui::UIObject* m_LoadingText = nullptr;

private:
    void ShowLoading(bool shown);
    void Pause(bool pause);
    loom::ui::UIComponent* _view;
    IMessageHub* _hub = nullptr;
    std::function<void()> _onWatchedAdCallback;
    std::function<void()> _onExitRevivePanelCallback;
};

class UI_WarningPopup {
public:
    explicit UI_WarningPopup(loom::ui::UIComponent* part);
    static std::shared_ptr<UI_WarningPopup> Of(loom::ui::UIObject* part);

    // The text now; the hide transition starts `duration` seconds after the
    // show transition started. A newer warning restarts the sequence.
    void Show(const std::string& content, float duration);
    void Reset();

    loom::ui::UITextField* m_WarningText = nullptr;
    loom::ui::Transition* m_Show = nullptr;
    loom::ui::Transition* m_Hide = nullptr;

private:
    loom::ui::UIComponent* _view;
    std::optional<loom::tween::Sequence> _sequence;
};

class UI_AlertPopup {
public:
    explicit UI_AlertPopup(loom::ui::UIComponent* part);
    static std::shared_ptr<UI_AlertPopup> Of(loom::ui::UIObject* part);

    void Init(TokenList& tokenList, IMessageHub* messageHub);
    // Shows the message; it stays `duration` seconds (1 when not above 0)
    // after the show transition completes, then hides.
    void ShowAlert(const std::string& message, float duration);
    void Reset();

    loom::ui::UITextField* m_AlertMessage = nullptr;
    loom::ui::Transition* m_Show = nullptr;
    loom::ui::Transition* m_Hide = nullptr;

private:
    loom::ui::UIComponent* _view;
    std::optional<loom::tween::Sequence> _sequence;
    // Bumped by every alert, so a show completing after a newer alert began
    // starts nothing.
    int _generation = 0;
};

// Registers the revive panel and the two banners with the mission screen's
// widgets (the screen's warning hook shows the warning banner by default).
void InstallOverlayPopups();

}  // namespace Quillmoor
