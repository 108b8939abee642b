/*
 * Runs a buff's effects through their life and compares buff categories. The dispatchers and the
 * editor check take their list from Effects(), which turns asset references into pointers and
 * caches them, so an effect that is not loaded yet misses those calls until a later one finds it.
 * The category checks read plain lists and need nothing loaded.
 */
#include "core/data/BuffDefinitions.h"

#include "platform/engine/Log.h"

namespace Quillmoor {

// The returned reference is to the cache, which each call rebuilds until all effects have loaded,
// so it should not be held across another call.
const std::vector<EffectSO*>& BuffData::Effects() const {
    if (_effectsResolved) return _resolvedEffects;
    std::vector<EffectSO*> resolved;
    bool all = true;
    for (const auto& ref : _effects) {
        EffectSO* effect = ref.Get();
        if (effect)
            resolved.push_back(effect);
        else
            all = false;
    }
    _resolvedEffects = std::move(resolved);
    // A reference not yet loaded is looked up again next time.
    _effectsResolved = all;
    return _resolvedEffects;
}

// Clearing the references and marking the list resolved keeps Effects() from rebuilding it over
// these pointers. None may be null, since the dispatchers call through them unchecked.
void BuffData::SetEffects(std::vector<EffectSO*> effects) {
    _effects.clear();
    _resolvedEffects = std::move(effects);
    _effectsResolved = true;
}

bool BuffData::CheckTargetBuffHasUndesiredBuffCatergories(const BuffData& targetBuffData) const {
    for (EBuffCategory category : targetBuffData._buffCategories) {
        if (std::find(_undesiredBuffCategories.begin(), _undesiredBuffCategories.end(), category) !=
            _undesiredBuffCategories.end())
            return true;
    }
    return false;
}

bool BuffData::IsAnyBuffCatergoryUndesired(const std::vector<EBuffCategory>& buffCategories) const {
    for (EBuffCategory category : _undesiredBuffCategories) {
        if (std::find(buffCategories.begin(), buffCategories.end(), category) != buffCategories.end())
            return true;
    }
    return false;
}

void BuffData::Network_OnBuffAdded(IEffectContext& context, const IEffectRuntimeData& runtimeData) const {
    for (EffectSO* effect : Effects()) effect->Network_OnEnter(context, runtimeData);
}

void BuffData::Network_OnBuffRemoved(IEffectContext& context, const IEffectRuntimeData& runtimeData) const {
    for (EffectSO* effect : Effects()) {
        if (effect->Network_HasAlreadyExitedEffect(context, runtimeData)) continue;
        effect->WarnIfCurrentTickIsExitTick(context, runtimeData);
        effect->Network_OnExit(context, runtimeData);
    }
}

bool BuffData::Network_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) const {
    // With no effects both flags stay true, so such a buff reports its end on the first update.
    bool allExited = true;
    bool noneOnExitTick = true;
    for (EffectSO* effect : Effects()) {
        effect->Network_OnFixedUpdate(context, runtimeData);
        // The && stops asking after the first effect still running, but the update above it
        // reaches each effect regardless.
        allExited = allExited && effect->Network_HasAlreadyExitedEffect(context, runtimeData);
        noneOnExitTick = noneOnExitTick && !effect->Network_IsOnExitTick(context, runtimeData);
    }
    return allExited && noneOnExitTick;
}

void BuffData::Server_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) const {
    for (EffectSO* effect : Effects()) effect->Server_OnFixedUpdate(context, runtimeData);
}

void BuffData::OnValidate() const {
    if (!_stackable) return;
    for (EffectSO* effect : Effects()) {
        if (effect->EffectValuesCount() >= 2) {
            loom::Log::Error(assetName + ": is stackable but effect " + effect->assetName +
                             " has more than 1 effect value. Are you sure this should be stackable?");
        }
    }
}

}  // namespace Quillmoor
