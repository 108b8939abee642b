/*
 * Scrolls one message through a title field from a timed routine, then removes the screen.
 * CreatePopup hands the message to TickerRoutine by value, and the handle it keeps lets the
 * destructor stop a routine that is still waiting. The routine needs the runner behind
 * CoroutineHelper; without one it is never started.
 */
#include "core/ui/GenericAnnouncementTickerViewLogic.h"

#include <cmath>

#include "core/services/AudioService.h"
#include "core/util/CoroutineHelper.h"
#include "generated/ui/GenericAnnouncementTicker.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

GenericAnnouncementTickerViewLogic::~GenericAnnouncementTickerViewLogic() {
    if (CoroutineHelper::Instance()) CoroutineHelper::HelpStopCoroutine(_tickerCoroutine);
    // A newer ticker may have put itself in the slot by now, so the slot is cleared only if it
    // still holds this one.
    if (_instance == this) _instance = nullptr;
}

void GenericAnnouncementTickerViewLogic::CreatePopup(const ViewInfo* info) {
    _instance = this;
    ViewLogic::CreatePopup(info);
    _view = RootAs<GenericAnnouncementTicker::UI_GenericAnnouncementTickerView>();
    AudioService::PostNotificationEvent();
    if (!viewInfo) {
        loom::Log::Error("GenericAnnouncementTickerViewLogic.CreatePopup: viewInfo null!");
        return;
    }
    if (auto message = Info<std::string>("TickerMessage")) {
        if (!CoroutineHelper::Instance()) {
            loom::Log::Error(
                "GenericAnnouncementTickerViewLogic.CreatePopup: no routine runner; the ticker stays open");
        } else {
            CoroutineHelper::HelpStopCoroutine(_instance->_tickerCoroutine);
            _tickerCoroutine = CoroutineHelper::HelpStartCoroutine(TickerRoutine(*message));
        }
    }
    if (auto* root = view->GetUI()) root->SetSortingOrder(999);
}

loom::Routine GenericAnnouncementTickerViewLogic::TickerRoutine(std::string message) {
    auto view = _view;
    co_await loom::NextFrame();
    if (!view || view->isDisposed()) co_return;
    auto* title = view->m_TickerText->m_Title;
    title->SetText(message);
    // The text starts 10 units past the field's right edge and ends with its own width left of
    // zero: with a field 800.6 wide and a title 300 wide it travels from 810 to -300. The title is
    // measured after SetText, so the end point fits the new message.
    float start = std::floor(view->m_TickerText->width()) + 10.0f;
    title->SetX(start);
    float target = -title->width();
    title->SetVisible(true);
    for (int pass = 0; pass < kPasses; ++pass) {
        // Shared with the tween, which may outlive a stopped routine.
        auto done = std::make_shared<bool>(false);
        bool* passOver = done.get();
        title->TweenMoveX(target, kPassSeconds)
            .SetEase(loom::tween::Ease::Linear)
            .OnComplete([done, title, start] {
                // Back to the start before the flag is raised, so the next pass begins from the
                // right again.
                title->SetX(start);
                *done = true;
            });
        // A named wait: g++ 12 may destroy a temporary awaited object twice.
        loom::WaitUntil passed([passOver] { return *passOver; });
        co_await passed;
    }
    view->m_FadeOut->Play();
    co_await loom::WaitForSeconds(kFadeSeconds);
    CallRemoveSelf();
}

}  // namespace Quillmoor
