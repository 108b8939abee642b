#pragma once
// The small world-space widgets above agents: the hit-point bar with its
// delayed fill, punch, blink, damage numbers and hit effect; the floating
// damage number and hit effect borrowed from the object cache; and the
// networked self-destruct countdown of spawned structures. Presentation
// only: they change no game state. The energy and cooldown bars of the
// local weapon live with the weapons (weapons/display).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "agents/AgentServices.h"
#include "agents/Factions.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/Quantize.h"
#include "platform/tween/Tween.h"

namespace Quillmoor {

struct HealthBarPalette {
    Agents::ERelationship Relationship = Agents::ERelationship::Friendly;
    loom::Color FillColor{1.0f, 1.0f, 1.0f, 1.0f};
    loom::Color DelayFillColor{1.0f, 1.0f, 1.0f, 1.0f};
    static void Reflect(loom::Fields<HealthBarPalette>& f) {
        f.Add("Relationship", &HealthBarPalette::Relationship)
            .Add("FillColor", &HealthBarPalette::FillColor)
            .Add("DelayFillColor", &HealthBarPalette::DelayFillColor);
    }
};

class HealthBar final : public loom::Component, public Agents::IHealthBar {
public:
    LOOM_COMPONENT(HealthBar)
    static constexpr float HEALTHBAR_ORIGINAL_SCALE = 1.0f;
    static constexpr float DAMAGE_POPUP_DURATION = 2.0f;
    static constexpr float DAMAGE_EFFECT_DURATION = 1.0f;

    loom::Handle<loom::Transform> _character;
    Agents::ERelationship _relationship = Agents::ERelationship::Friendly;
    // The slider's object (shown or hidden) and the delayed fill's.
    loom::Handle<loom::Transform> _slider;
    bool _hasDelayFillImage = true;
    bool _showForAnyHP = false;
    bool _alwaysHide = false;
    bool _showHpText = false;
    std::string _damagePopupPrefab;   // template names in the object cache
    std::string _damageEffectPrefab;  // empty: no hit effect
    loom::Handle<loom::Transform> _damageEffectSpawnPoint;
    std::vector<HealthBarPalette> _healthBarPalettes;
    float _punchScale = 0.25f;
    float _punchDuration = 0.4f;
    int32_t _punchVibrato = 15;
    float _punchElasticit = 1.0f;
    float _blinkDuration = 1.0f;
    loom::Color _blinkColor{1.0f, 0.0f, 0.0f, 1.0f};
    float _delayFillDuration = 1.0f;
    static void Reflect(loom::Fields<HealthBar>& f);

    void Local_Init() override;
    void Local_Reset() override;
    void Local_SetHealthBar(int32_t current, int32_t max) override {
        Local_SetHealthBar(float(current), float(max));
    }
    void Local_SetHealthBar(float health, float maxHealth);
    void Local_DamagePopup(int32_t value, EAttribute attribute) override;
    void Local_DamageEffect() override;
    void Local_HideHealthBar(bool hide) { _isHidden = hide; }
    void SetHealthBarActive();
    void SetHealthBarPalette();

    // Read-outs of what the bar shows.
    float SliderValue() const { return _value; }
    float DelayFillAmount() const { return _delayFill; }
    bool IsSliderShown() const { return _sliderShown; }
    bool IsTextShown() const { return _textShown; }
    const std::string& Text() const { return _text; }
    const loom::Color& FillColor() const { return _fillColor; }
    const loom::Color& DelayFillColor() const { return _delayFillColor; }
    const loom::Color& OverlayColor() const { return _overlayColor; }
    bool IsPunching() const { return _punchTween.IsActive(); }

protected:
    void Awake() override { Local_Init(); }
    void Update() override;
    void OnDestroy() override { Local_Reset(); }

private:
    void PlayPunchTween();
    void PlayBlinkTween();
    void PlayDelayFillTween();

    float _value = 1.0f;
    float _delayFill = 1.0f;
    bool _sliderShown = false;
    bool _textShown = false;
    bool _isHidden = false;
    std::string _text;
    loom::Color _fillColor;
    loom::Color _delayFillColor;
    loom::Color _overlayColor{1.0f, 1.0f, 1.0f, 0.0f};
    loom::tween::Tween _delayFillTween, _punchTween, _blinkTween;
};

// The floating number of one hit: shown on the frame after the bar asked.
class DamagePopup final : public loom::Component {
public:
    LOOM_COMPONENT(DamagePopup)
    std::vector<loom::Color> _attributeColors;
    std::vector<std::string> _attributeIcons;

    void Display(loom::Transform* parent, int32_t damage, EAttribute attribute);
    void ReturnDamagePopupToPool();

    const std::string& Text() const { return _textValue; }
    const loom::Color& TextColor() const { return _color; }
    const std::string& Icon() const { return _icon; }
    int32_t AnchoredX() const { return _anchoredX; }
    int32_t PopupState() const { return _popupState; }
    bool HasDisplayed() const { return _displayed; }

protected:
    void Update() override;

private:
    void Execute();

    loom::Handle<loom::Transform> _parent;
    int32_t _damage = 0;
    EAttribute _attribute{};
    bool _receivedDisplayInstruction = false;
    bool _displayed = false;
    std::string _textValue;
    loom::Color _color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string _icon;
    int32_t _anchoredX = 0;
    int32_t _popupState = 0;
};

class DamageEffect final : public loom::Component {
public:
    LOOM_COMPONENT(DamageEffect)
    void Display(loom::Transform* spawnPoint);
    void ReturnDamagePopupToPool();
};

// A countdown that empties over the structure's self-destruct time on every
// peer, from that peer's own spawn of the object. The duration travels as a
// count of thousandths, written before the spawn.
class SelfDestructBar final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(SelfDestructBar)
    loom::Handle<loom::Transform> _slider;

    // State authority, before the object spawns.
    void OnBeforeSpawn(bool isActive, float selfDestructDuration);
    void SetSliderActive(bool isActive);

    float SliderValue() const { return _value; }
    bool IsSliderShown() const { return _shown; }
    float Duration() const {
        return loom::net::RoundedFloat<1000>::Decode(_network_selfDestructDuration.Get());
    }

protected:
    void Spawned() override;
    void OnDestroy() override { _local_sliderTween.Kill(); }

private:
    void SetValue(float value);

    loom::net::Networked<bool> _network_isActive{this, "_network_isActive", false};
    loom::net::Networked<int32_t> _network_selfDestructDuration{this, "_network_selfDestructDuration", 0};
    loom::tween::Tween _local_sliderTween;
    float _value = 1.0f;
    bool _shown = false;
};

void RegisterWorldBarTypes();

}  // namespace Quillmoor
