/*
 * Turns health reports into a fill fraction, a text and short tweens, and hands hit numbers and
 * effects to objects borrowed from the cache. A report first settles the fraction, then
 * visibility, and starts the tweens last, because the delayed fill runs only on a shown slider.
 * When that fill has drained, it asks for visibility again, which lets an empty bar disappear. A
 * borrowed number merely stores its instruction and builds itself in its own update. The countdown
 * reads two networked values at spawn and from then on runs on a local tween.
 */
#include "ui/bars/WorldBars.h"

#include <cmath>
#include <cstdio>

#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "core/services/ObjectPool.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/tween/TransformTweens.h"

namespace Quillmoor {

namespace {
// Tolerates a null transform or one without an object, so callers can pass an unset handle's
// result directly. SetActive is called only when the state really changes.
void ShowObject(loom::Transform* t, bool shown) {
    if (t && t->gameObject() && t->gameObject()->activeSelf() != shown) t->gameObject()->SetActive(shown);
}

// Hit points as the bar writes them: whole values without a fraction.
std::string NumberText(float value) {
    char text[48];
    // The size limit keeps the cast to long long within range. 120 is written as "120" and 12.5 as
    // "12.5"; %g keeps six significant digits, so larger fractional values are rounded.
    if (std::floor(value) == value && std::fabs(value) < 1e15f)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}
}  // namespace

// ---- the hit-point bar

void HealthBar::Reflect(loom::Fields<HealthBar>& f) {
    f.Add("_character", &HealthBar::_character)
        .Add("_relationship", &HealthBar::_relationship)
        .Add("_slider", &HealthBar::_slider)
        .Add("_hasDelayFillImage", &HealthBar::_hasDelayFillImage)
        .Add("_showForAnyHP", &HealthBar::_showForAnyHP)
        .Add("_alwaysHide", &HealthBar::_alwaysHide)
        .Add("_showHpText", &HealthBar::_showHpText)
        .Add("_damagePopupPrefab", &HealthBar::_damagePopupPrefab)
        .Add("_damageEffectPrefab", &HealthBar::_damageEffectPrefab)
        .Add("_damageEffectSpawnPoint", &HealthBar::_damageEffectSpawnPoint)
        .Add("_healthBarPalettes", &HealthBar::_healthBarPalettes)
        .Add("_punchScale", &HealthBar::_punchScale)
        .Add("_punchDuration", &HealthBar::_punchDuration)
        .Add("_punchVibrato", &HealthBar::_punchVibrato)
        .Add("_punchElasticit", &HealthBar::_punchElasticit)
        .Add("_blinkDuration", &HealthBar::_blinkDuration)
        .Add("_blinkColor", &HealthBar::_blinkColor)
        .Add("_delayFillDuration", &HealthBar::_delayFillDuration);
}

// Runs from Awake. The delayed fill starts full, so the first hit has something to drain from.
void HealthBar::Local_Init() {
    if (_hasDelayFillImage) _delayFill = 1.0f;
    SetHealthBarPalette();
}

// The first entry for the relationship wins if the list holds duplicates. An empty list leaves
// both colours as they are, while a list without a match logs an error and uses its front entry.
void HealthBar::SetHealthBarPalette() {
    if (_healthBarPalettes.empty()) return;
    const HealthBarPalette* palette = nullptr;
    for (const HealthBarPalette& p : _healthBarPalettes)
        if (p.Relationship == _relationship) {
            palette = &p;
            break;
        }
    if (!palette) {
        loom::Log::Error(
            loom::Format("HealthBar.SetHealthBarPalette: cannot find a palette for {0} hp bar, fallback to "
                         "the first palette...",
                         Agents::ToString(_relationship)));
        palette = &_healthBarPalettes.front();
    }
    _fillColor = palette->FillColor;
    _delayFillColor = palette->DelayFillColor;
}

void HealthBar::Update() {
    loom::Transform* character = _character.Get();
    if (!character) return;
    loom::Vector3 scale = transform()->localScale();
    const float sign = character->localScale().x >= 0.0f ? 1.0f : -1.0f;
    // Taking the absolute value first keeps the sign from alternating between frames: with the
    // character at -1, a bar at 1 becomes -1 and stays -1 on the next update. A character scale of
    // zero counts as facing positive.
    scale.x = std::fabs(scale.x) * sign;
    transform()->SetLocalScale(scale);
}

// The new fraction is compared with the previous one, so 100 of 100 followed by 60 of 100 gives
// 1.0 to 0.6 and starts the tweens. A report of 0 of 0 also lowers the fraction to 0, but health
// equals the maximum there and nothing plays.
void HealthBar::Local_SetHealthBar(float health, float maxHealth) {
    const float old = _value;
    // A bar without a maximum shows empty rather than a NaN fill.
    _value = maxHealth > 0.0f && std::isfinite(health) ? std::clamp(health / maxHealth, 0.0f, 1.0f) : 0.0f;
    // Must come before the tweens below, since PlayDelayFillTween returns early unless
    // _sliderShown is already up to date.
    SetHealthBarActive();
    // The delayed fill trails losses but not gains: when healing lifts the bar from 0.6 to 0.8, a
    // delayed fill of 0.6 jumps to 0.8 at once.
    if (_value > _delayFill) _delayFill = _value;
    _text = health > 0.0f ? NumberText(health) : std::string();
    if (health != maxHealth && old > _value) {
        PlayPunchTween();
        PlayBlinkTween();
        PlayDelayFillTween();
    }
}

// Hiding outranks showing: _alwaysHide and _isHidden beat _showForAnyHP. Otherwise a full bar is
// hidden, and a damaged one stays visible while its delayed fill is above zero, so a killing blow
// can still be seen draining.
void HealthBar::SetHealthBarActive() {
    _textShown = _showHpText;
    if (_alwaysHide || _isHidden)
        _sliderShown = false;
    else if (_showForAnyHP)
        _sliderShown = true;
    else
        _sliderShown = _value < 1.0f && _delayFill > 0.0f;
    ShowObject(_slider.Get(), _sliderShown);
}

void HealthBar::PlayPunchTween() {
    _punchTween.Kill();
    loom::Transform* slider = _slider.Get();
    if (!slider) return;
    // A punch cut short may leave the slider at an odd size. Restoring the base scale first keeps
    // repeated hits from building on it, and makes the punch strength 1.0 * 0.25 = 0.25 with the
    // default.
    slider->SetLocalScale({HEALTHBAR_ORIGINAL_SCALE, HEALTHBAR_ORIGINAL_SCALE, HEALTHBAR_ORIGINAL_SCALE});
    _punchTween = loom::tween::DoPunchScale(slider, slider->localScale() * _punchScale, _punchDuration,
                                            _punchVibrato, _punchElasticit);
}

// Fades the overlay from transparent white to _blinkColor and back, each way taking half of
// _blinkDuration: 0.5 and 0.5 with the default of 1. The way back is started by the first tween's
// completion.
void HealthBar::PlayBlinkTween() {
    _blinkTween.Kill();
    _overlayColor = loom::Color{1.0f, 1.0f, 1.0f, 0.0f};
    const float half = _blinkDuration * 0.5f;
    _blinkTween =
        loom::tween::To<loom::Color>([this] { return _overlayColor; },
                                     [this](loom::Color c) { _overlayColor = c; }, _blinkColor, half)
            .SetTarget(loom::tween::Target::Of(gameObject()))
            .OnComplete([this, half] {
                loom::tween::To<loom::Color>([this] { return _overlayColor; },
                                             [this](loom::Color c) { _overlayColor = c; },
                                             loom::Color{1.0f, 1.0f, 1.0f, 0.0f}, half)
                    .SetTarget(loom::tween::Target::Of(gameObject()));
            });
}

void HealthBar::PlayDelayFillTween() {
    if (!_sliderShown || !_hasDelayFillImage) return;
    // A new hit replaces the running drain and continues from the current amount. If the fill was
    // going from 1.0 to 0.6 and has reached 0.8 when the value drops to 0.3, it now runs from 0.8
    // to 0.3.
    _delayFillTween.Kill();
    _delayFillTween = loom::tween::To([this] { return _delayFill; }, [this](float v) { _delayFill = v; },
                                      _value, _delayFillDuration)
                          .SetTarget(loom::tween::Target::Of(gameObject()))
                          .OnComplete([this] { SetHealthBarActive(); });
}

// Clears the hide flag and the stored tweens, but leaves the fraction, delayed fill, text and
// colours as they were; the next health report updates them.
void HealthBar::Local_Reset() {
    _isHidden = false;
    _delayFillTween.Kill();
    _punchTween.Kill();
    _blinkTween.Kill();
}

void HealthBar::Local_DamagePopup(int32_t value, EAttribute attribute) {
    ObjectCache* cache = Global::ObjectCache();
    if (!cache || _damagePopupPrefab.empty()) return;
    loom::GameObject* instance = cache->Get(_damagePopupPrefab, nullptr, true, true);
    auto* popup = instance ? instance->GetComponent<DamagePopup>() : nullptr;
    if (!popup) return;
    popup->Display(transform(), value, attribute);
    // The return is scheduled here, at the moment of borrowing, so the display time includes the
    // wait until the popup's own update builds the number.
    cache->ReturnDeferred(instance, DAMAGE_POPUP_DURATION);
}

void HealthBar::Local_DamageEffect() {
    ObjectCache* cache = Global::ObjectCache();
    if (!cache || _damageEffectPrefab.empty()) return;
    loom::GameObject* instance = cache->Get(_damageEffectPrefab, nullptr, true, true);
    if (!instance) return;
    // The component is optional. An effect object without it is not positioned here, but is still
    // handed back after its duration.
    if (auto* effect = instance->GetComponent<DamageEffect>())
        effect->Display(_damageEffectSpawnPoint.Get() ? _damageEffectSpawnPoint.Get() : transform());
    cache->ReturnDeferred(instance, DAMAGE_EFFECT_DURATION);
}

// ---- damage numbers and hit effects

void DamagePopup::Display(loom::Transform* parent, int32_t damage, EAttribute attribute) {
    // Only records the request. A second call before the next Update overwrites the first, and
    // just the later number is shown.
    _parent = parent;
    _damage = damage;
    _attribute = attribute;
    _receivedDisplayInstruction = true;
}

void DamagePopup::Update() {
    if (!_receivedDisplayInstruction) return;
    _receivedDisplayInstruction = false;
    Execute();
}

void DamagePopup::Execute() {
    // The parent is held by a handle because it may be gone by the time this runs; the number then
    // appears wherever the object currently is.
    if (loom::Transform* parent = _parent.Get()) {
        transform()->SetParent(parent, false);
        transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    _textValue = std::to_string(_damage);
    const auto i = static_cast<int32_t>(_attribute);
    // Indexes the two lists by attribute value, for 0 to 2 only. Each list has its own length
    // check, so a short or empty one leaves that colour or icon unchanged.
    if (i >= 0 && i <= 2) {
        if (static_cast<size_t>(i) < _attributeColors.size())
            _color = _attributeColors[static_cast<size_t>(i)];
        if (static_cast<size_t>(i) < _attributeIcons.size()) _icon = _attributeIcons[static_cast<size_t>(i)];
    }
    // Decorative: each peer places its numbers its own way.
    _anchoredX = loom::Random::Range(-75, 75);
    gameObject()->SetActive(true);
    _popupState = loom::Random::Range(0, 5);
    _displayed = true;
}

void DamagePopup::ReturnDamagePopupToPool() {
    _displayed = false;
    if (auto* pooled = GetComponent<Common::PooledObject>())
        pooled->ReturnToPool();
    else if (ObjectCache* cache = Global::ObjectCache())
        cache->Return(gameObject(), true);
}

void DamageEffect::Display(loom::Transform* spawnPoint) {
    if (spawnPoint) transform()->SetPosition(spawnPoint->position());
}

void DamageEffect::ReturnDamagePopupToPool() {
    if (auto* pooled = GetComponent<Common::PooledObject>()) pooled->ReturnToPool();
}

// ---- the self-destruct countdown

void SelfDestructBar::OnBeforeSpawn(bool isActive, float selfDestructDuration) {
    _network_isActive = isActive;
    // Sent as a whole number of thousandths, so 2.5 becomes 2500 and Duration() turns it back into
    // 2.5.
    _network_selfDestructDuration = loom::net::RoundedFloat<1000>::Encode(selfDestructDuration);
}

void SelfDestructBar::SetValue(float value) {
    _value = value;
}

void SelfDestructBar::Spawned() {
    if (!_network_isActive.Get()) {
        SetSliderActive(false);
        return;
    }
    SetSliderActive(true);
    // The tween's getter reads _value, so the bar has to be full before the tween to zero is
    // created.
    SetValue(1.0f);
    _local_sliderTween.Kill();
    _local_sliderTween =
        loom::tween::To([this] { return _value; }, [this](float v) { SetValue(v); }, 0.0f, Duration())
            .SetTarget(loom::tween::Target::Of(gameObject()));
}

void SelfDestructBar::SetSliderActive(bool isActive) {
    _shown = isActive;
    ShowObject(_slider.Get(), isActive);
}

void RegisterWorldBarTypes() {
    // The initializer of a function-local static runs once, so repeated calls register nothing
    // twice.
    static const bool registered = [] {
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<HealthBar>();
        components.Register<DamagePopup>();
        components.Register<DamageEffect>();
        components.Register<SelfDestructBar>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor
