#pragma once
// Buffs: modifiers that sit on an agent and work through their effects.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/EffectDefinitions.h"
#include "platform/localization/LocalizedString.h"

namespace loom::render {
class Sprite;
}

namespace Quillmoor {

enum class EBuffCategory : int32_t { OccupyPlayer = 0, Burn = 1, Stun = 2, Slow = 3, Heal = 4, Damage = 5 };
enum class EPostProcessingType : int32_t { FaceHug = 0, DungeonVignette = 1, COUNT = 2 };

// A buff: a modifier that sits on an agent for a while and does its work
// through its effects, run in list order. The buff with id 1 is the default
// buff the data manager falls back to.
class BuffData : public DataAsset {
public:
    uint8_t _buffID = 0;
    bool _stackable = false;
    int32_t _maxStackCount = 4;  // 1 to 32
    std::vector<AssetRef<EffectSO>> _effects;
    std::vector<EBuffCategory> _buffCategories;
    std::vector<EBuffCategory> _undesiredBuffCategories;
    AssetRef<loom::render::Sprite> _icon;
    loom::localization::LocalizedString _localizedStringName;
    loom::localization::LocalizedString _localizedStringDescription;
    AssetRef<loom::render::Sprite> _bigIcon;
    loom::localization::LocalizedString _localizedStringShortName;
    loom::localization::LocalizedString _localizedStringShortDescription;
    bool _isInputAuthorityOnly = false;
    float _destroyVfxDelay = 0.0f;
    loom::TemplateRef _buffVfx;
    bool _hasPostProcessing = false;
    EPostProcessingType _postProcessingType = EPostProcessingType::FaceHug;

    uint8_t BuffID() const { return _buffID; }
    bool Stackable() const { return _stackable; }
    int32_t MaxStackCount() const { return _maxStackCount; }
    // The effects, resolved once all of them are loaded; a missing one is
    // left out.
    const std::vector<EffectSO*>& Effects() const;
    // Effects built in code rather than read from a document.
    void SetEffects(std::vector<EffectSO*> effects);
    const std::vector<EBuffCategory>& BuffCategories() const { return _buffCategories; }
    const std::vector<EBuffCategory>& UndesiredBuffCategories() const { return _undesiredBuffCategories; }
    loom::render::Sprite* Icon() const { return _icon.Get(); }
    loom::render::Sprite* BigIcon() const { return _bigIcon.Get(); }
    bool IsInputAuthorityOnly() const { return _isInputAuthorityOnly; }
    float DestroyVfxDelay() const { return _destroyVfxDelay; }
    const loom::TemplateRef& BuffVfx() const { return _buffVfx; }
    bool HasPostProcessing() const { return _hasPostProcessing; }
    EPostProcessingType PostProcessingType() const { return _postProcessingType; }
    std::string Name() const { return _localizedStringName.GetLocalizedString(); }
    std::string Description() const { return _localizedStringDescription.GetLocalizedString(); }
    std::string ShortName() const { return _localizedStringShortName.GetLocalizedString(); }
    std::string ShortDescription() const { return _localizedStringShortDescription.GetLocalizedString(); }

    // Whether one of `targetBuffData`'s categories is undesired by this buff.
    bool CheckTargetBuffHasUndesiredBuffCatergories(const BuffData& targetBuffData) const;
    // Whether one of this buff's undesired categories is in `buffCategories`.
    bool IsAnyBuffCatergoryUndesired(const std::vector<EBuffCategory>& buffCategories) const;

    // The life of one instance, dispatched to the effects in list order.
    void Network_OnBuffAdded(IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    // Ends the effects still running; those ended on their exit tick are skipped.
    void Network_OnBuffRemoved(IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    // Advances the effects; true once every effect has exited and none exits
    // in this tick, i.e. the tick after the last exit tick.
    bool Network_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    void Server_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    // Editor check: a stackable buff whose effect has several values.
    void OnValidate() const;

    static void Reflect(Fields<BuffData>& f) {
        f.Inherit<DataAsset>()
            .Add("_buffID", &BuffData::_buffID)
            .Add("_stackable", &BuffData::_stackable)
            .Add("_maxStackCount", &BuffData::_maxStackCount)
            .Add("_effects", &BuffData::_effects)
            .Add("_buffCategories", &BuffData::_buffCategories)
            .Add("_undesiredBuffCategories", &BuffData::_undesiredBuffCategories)
            .Add("_icon", &BuffData::_icon)
            .Add("_localizedStringName", &BuffData::_localizedStringName)
            .Add("_localizedStringDescription", &BuffData::_localizedStringDescription)
            .Add("_bigIcon", &BuffData::_bigIcon)
            .Add("_localizedStringShortName", &BuffData::_localizedStringShortName)
            .Add("_localizedStringShortDescription", &BuffData::_localizedStringShortDescription)
            .Add("_isInputAuthorityOnly", &BuffData::_isInputAuthorityOnly)
            .Add("_destroyVfxDelay", &BuffData::_destroyVfxDelay)
            .Add("_buffVfx", &BuffData::_buffVfx)
            .Add("_hasPostProcessing", &BuffData::_hasPostProcessing)
            .Add("_postProcessingType", &BuffData::_postProcessingType);
    }

private:
    mutable std::vector<EffectSO*> _resolvedEffects;
    mutable bool _effectsResolved = false;
};

}  // namespace Quillmoor
