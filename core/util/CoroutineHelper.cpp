/*
 * Forwards static start and stop requests to the registered helper component, and logs enable and
 * disable events with the object's path. A helper has to be registered before a routine is
 * started.
 */
#include "core/util/CoroutineHelper.h"

#include <stdexcept>

#include "core/services/Logger.h"
#include "core/util/CommonUtilities.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

CoroutineHelper::~CoroutineHelper() {
    // Only the registered helper clears the slot, so destroying an older one leaves its successor
    // registered.
    if (_instance == this) _instance = nullptr;
}

void CoroutineHelper::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

loom::RoutineHandle CoroutineHelper::HelpStartCoroutine(loom::Routine routine) {
    if (!_instance) throw std::logic_error("CoroutineHelper.HelpStartCoroutine: instance is null!");
    return _instance->StartCoroutine(std::move(routine));
}

void CoroutineHelper::HelpStopCoroutine(const loom::RoutineHandle& coroutine) {
    if (!coroutine) return;
    if (!_instance) {
        // Logged rather than thrown, unlike a start without a helper.
        loom::Log::Exception(std::logic_error("CoroutineHelper.HelpStopCoroutine: instance is null!"));
        return;
    }
    _instance->StopCoroutine(coroutine);
}

void DebugOnEnableDisable::OnEnable() {
    Logger::Log(CommonUtilities::GetParentGameObjectNameRecursively(gameObject()) + ".OnEnable");
}

void DebugOnEnableDisable::OnDisable() {
    Logger::Log(CommonUtilities::GetParentGameObjectNameRecursively(gameObject()) + ".OnDisable");
}

}  // namespace Quillmoor
