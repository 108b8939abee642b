#include "core/ui/Tooltip.h"

#include <map>
#include <vector>

#include "platform/engine/EngineLocal.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {
namespace {
// Tooltips of the device's own screens.
std::map<EViewLogicID, std::vector<std::weak_ptr<loom::ui::UIComponent>>>& Registry() {
    static loom::DeviceLocal<std::map<EViewLogicID, std::vector<std::weak_ptr<loom::ui::UIComponent>>>> r;
    return *r;
}
}  // namespace

void Tooltip::Register(EViewLogicID id, std::shared_ptr<loom::ui::UIComponent> tooltip) {
    if (tooltip) Registry()[id].push_back(tooltip);
}

void Tooltip::Reset(EViewLogicID id) {
    auto it = Registry().find(id);
    if (it == Registry().end()) return;
    for (auto& w : it->second) {
        auto t = w.lock();
        if (!t) continue;
        loom::tween::Kill(t.get(), false);
        for (auto& tr : t->transitions()) tr->Stop(false, false);
    }
    Registry().erase(it);
}

int Tooltip::RegisteredCount(EViewLogicID id) {
    auto it = Registry().find(id);
    return it == Registry().end() ? 0 : static_cast<int>(it->second.size());
}

}  // namespace Quillmoor
