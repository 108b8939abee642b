/*
 * Supplies the timing, value lookup and display text that effects share. Each timing check
 * compares the runner's current tick with the start tick plus the duration in ticks, so the asset
 * stores nothing between calls. The default fixed update uses that comparison to fire the exit
 * hook.
 */
#include "core/data/EffectDefinitions.h"

#include <algorithm>
#include <cmath>

#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "core/util/DamageFormula.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor {

namespace {
// ceil in single precision, saturating at the 32-bit limits.
int32_t CeilToInt(float value) {
    // Casting an out-of-range float to an integer is undefined, so the limits are tested first.
    // 2147483647.0f rounds up to 2^31, hence >=, and NaN needs its own test because it fails both
    // comparisons.
    const float c = std::ceil(value);
    if (std::isnan(c)) return 0;
    if (c >= 2147483647.0f) return INT32_MAX;
    if (c <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(c);
}
}  // namespace

int32_t EffectSO::CurrentTick(const IEffectContext& context) {
    loom::net::NetworkRunner* runner = context.Runner();
    return runner ? runner->tick() : 0;
}

int32_t EffectSO::TickRate(const IEffectContext& context) {
    loom::net::NetworkRunner* runner = context.Runner();
    return runner ? runner->tickRate() : 60;
}

void EffectSO::Local_OnTrigger(IEffectContext& context) {
    if (Local_ShowTriggerVisual) Local_ShowTriggerVisual(*this, context);
}

void EffectSO::Network_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    // The match is on equality, so the hook fires on the exit tick and not on later ones. An
    // override that skips this base call loses the timed exit.
    if (Network_IsOnExitTick(context, runtimeData)) Network_OnExit(context, runtimeData);
}

float EffectSO::GetEffectValueByLevel(int32_t level) const {
    if (_effectValues.empty()) return 0.0f;
    const int64_t last = static_cast<int64_t>(_effectValues.size()) - 1;
    // Widening before the subtraction keeps the lowest int32 level from overflowing. With three
    // values, levels 0 and 1 both read index 0 and level 5 reads index 2.
    const int64_t index = std::clamp<int64_t>(static_cast<int64_t>(level) - 1, 0, last);
    return _effectValues[static_cast<size_t>(index)];
}

std::string EffectSO::GetEffectValueDisplay(int32_t level) const {
    const float value = GetEffectValueByLevel(level);
    if (_effectValueType == EEffectValueType::Additive) {
        return std::to_string(Common::Utilities::DamageFormula::RoundHalfToEven(std::fabs(value)));
    }
    // A factor of 1.25 shows as 25%, and 0.8 as 20% because the sign is dropped. With the flag
    // set, 0.5 shows as 50%.
    const float percent = (_shouldNotDeductOneForEffectValueDisplay ? value : value - 1.0f) * 100.0f;
    return std::to_string(Common::Utilities::DamageFormula::RoundHalfToEven(std::fabs(percent))) + "%";
}

void EffectSO::DEBUG_EffectValueDiplay(int32_t level) const {
    loom::Log::Info(loom::Format("{0} level {1}: {2}", assetName, level, GetEffectValueDisplay(level)));
}

void EffectSO::Local_InitObjectPool() const {
    if (effectPrefab.empty() || _initAmount < 1) return;
    if (ObjectCache* cache = Global::ObjectCache()) cache->Prepare(effectPrefab.key, _initAmount);
}

bool EffectSO::Network_IsOnExitTick(const IEffectContext& context,
                                    const IEffectRuntimeData& runtimeData) const {
    if (_effectDuration == UNLIMITED_DURATION) return false;
    return CurrentTick(context) == Network_GetEffectExitTick(context, runtimeData);
}

bool EffectSO::Network_HasAlreadyExitedEffect(const IEffectContext& context,
                                              const IEffectRuntimeData& runtimeData) const {
    // Without this test, -1 at 60 ticks per second would put the exit 60 ticks before the start,
    // and an unlimited effect would count as exited at once.
    if (_effectDuration == UNLIMITED_DURATION) return false;
    return CurrentTick(context) >= Network_GetEffectExitTick(context, runtimeData);
}

void EffectSO::WarnIfCurrentTickIsExitTick(const IEffectContext& context,
                                           const IEffectRuntimeData& runtimeData) const {
    if (!Network_IsOnExitTick(context, runtimeData)) return;
    loom::Log::Error(
        "Current tick == exit tick! Effect may be exitted twice resulting in unexpected behavior! [Debug "
        "Info] "
        "EffectID: " +
        assetName);
}

int32_t EffectSO::Network_GetEffectExitTick(const IEffectContext& context,
                                            const IEffectRuntimeData& runtimeData) const {
    return runtimeData.StartTick() + GetTotalEffectDurationTicks(context);
}

int32_t EffectSO::GetTotalEffectDurationTicks(const IEffectContext& context) const {
    // For example, 0.51 seconds at 60 ticks per second is 30.6, so 31 ticks, and a start at tick
    // 100 exits at 131. A zero duration puts the exit on the start tick itself.
    return CeilToInt(_effectDuration * static_cast<float>(TickRate(context)));
}

}  // namespace Quillmoor
