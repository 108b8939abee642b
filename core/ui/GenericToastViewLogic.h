#pragma once
// The toast: a short text at the top of the screen that closes itself after
// one frame and three seconds of real time (it runs on through a pause).

#include <memory>
#include <string>

#include "core/ui/ViewLogic.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"

namespace Quillmoor {
namespace GenericToast {
class UI_GenericToastView;
}

class GenericToastViewLogic : public ViewLogic {
public:
    GenericToastViewLogic(std::shared_ptr<SystemLogic> logic, IMessageHub* hub, std::string packageName,
                          std::string viewName, EViewLogicID id);
    ~GenericToastViewLogic() override;
    void CreatePopup(const ViewInfo* viewInfo) override;

    static inline loom::DeviceSlot<GenericToastViewLogic> _instance;
    float _toastDuration;  // seconds of real time

private:
    loom::Routine ToastRoutine(std::string message, std::string position);
    std::shared_ptr<GenericToast::UI_GenericToastView> _view;
    loom::RoutineHandle _toastCoroutine;
};

}  // namespace Quillmoor
