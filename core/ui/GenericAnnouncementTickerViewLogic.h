#pragma once
// The announcement ticker: a text that scrolls across the top three times,
// fades out and closes itself. It is drawn above every other screen.

#include <memory>
#include <string>

#include "core/ui/ViewLogic.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"

namespace Quillmoor {
namespace GenericAnnouncementTicker {
class UI_GenericAnnouncementTickerView;
}

class GenericAnnouncementTickerViewLogic : public ViewLogic {
public:
    using ViewLogic::ViewLogic;
    ~GenericAnnouncementTickerViewLogic() override;
    void CreatePopup(const ViewInfo* viewInfo) override;

    static inline loom::DeviceSlot<GenericAnnouncementTickerViewLogic> _instance;
    static constexpr int kPasses = 3;
    static constexpr float kPassSeconds = 10.0f;
    static constexpr float kFadeSeconds = 2.0f;

private:
    loom::Routine TickerRoutine(std::string message);
    std::shared_ptr<GenericAnnouncementTicker::UI_GenericAnnouncementTickerView> _view;
    loom::RoutineHandle _tickerCoroutine;
};

}  // namespace Quillmoor
