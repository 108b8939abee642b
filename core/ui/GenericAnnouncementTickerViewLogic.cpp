#include "core/ui/GenericAnnouncementTickerViewLogic.h"

#include <cmath>

#include "core/services/AudioService.h"
#include "generated/ui/GenericAnnouncementTicker.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor {

GenericAnnouncementTickerViewLogic::~GenericAnnouncementTickerViewLogic() {
    if (_tickerCoroutine) _tickerCoroutine->Cancel();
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
        if (_instance->_tickerCoroutine) _instance->_tickerCoroutine->Cancel();
        _tickerCoroutine = std::make_unique<loom::CancellationTokenSource>();
        TickerRoutine(*message, _tickerCoroutine->Token());
    }
    if (auto* root = view->GetUI()) root->SetSortingOrder(999);
}

loom::Task<> GenericAnnouncementTickerViewLogic::TickerRoutine(std::string message, loom::CancellationToken token) {
    auto view = _view;
    try {
        co_await loom::NextFrame(token);
        if (!view || view->isDisposed()) co_return;
        auto* title = view->m_TickerText->m_Title;
        title->SetText(message);
        float start = std::floor(view->m_TickerText->width()) + 10.0f;
        title->SetX(start);
        float target = -title->width();
        title->SetVisible(true);
        for (int pass = 0; pass < kPasses; ++pass) {
            bool done = false;
            title->TweenMoveX(target, kPassSeconds).SetEase(loom::tween::Ease::Linear).OnComplete([&done, title, start] {
                title->SetX(start);
                done = true;
            });
            co_await loom::WaitUntil([&done] { return done; }, token);
        }
        view->m_FadeOut->Play();
        co_await loom::WaitForSeconds(kFadeSeconds, token);
        CallRemoveSelf();
    } catch (const loom::OperationCanceled&) {
        // A newer ticker took over.
    }
}

}  // namespace Quillmoor
