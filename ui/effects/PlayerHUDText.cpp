/*
 * Keeps short status texts above a player alive by simulation tick, and turns an arrow towards an
 * objective. Hub events drive both: the energy status asset adds or removes its text by name, and
 * the portal indicator takes its parent and target from events. Texts live in a map keyed by
 * status name, beside a cached earliest expiry tick that spares the tick update from walking the
 * map. Any change to the map or to an expiry has to keep that cached tick no later than the
 * earliest real expiry. Subscriptions capture raw pointers, so the token lists must be
 * unsubscribed before their owners go.
 */
#include "ui/effects/PlayerHUDText.h"

#include <algorithm>

#include "agents/Agent.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/settings/ApplicationSettings.h"
#include "core/settings/LocaleConst.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Templates.h"
#include "platform/localization/LocalizedString.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/widgets/RectTransform.h"

namespace Quillmoor {

// The returned name is both the map key of the shown status and its localization entry, so adding
// and removing must use the same string. A value outside the enumerators comes back as its number,
// for example 7 as "7".
std::string ToString(HUDStatusKey key) {
    switch (key) {
        case HUDStatusKey::NONE:
            return "NONE";
        case HUDStatusKey::StatusHUD_EnterEnergyDepletedState:
            return "StatusHUD_EnterEnergyDepletedState";
    }
    return std::to_string(static_cast<int32_t>(key));
}

// ---- HUDStatusData ----------------------------------------------------------------

void HUDStatusData::Kill() {
    _colorTween.Kill();
    _shakeTween.Kill();
}

void HUDStatusData::SetAlreadyExistAnimation() {
    // Tweens of an earlier repeat would go on writing colour and position against the new ones, so
    // they end first.
    Kill();
    loom::render::Text* text = TextCompoent.Get();
    if (!text) return;
    loom::Handle<loom::render::Text> handle = text;
    auto* rect = text->GetComponent<loom::render::RectTransform>();
    loom::Handle<loom::render::RectTransform> rectHandle = rect;
    // The rest position is read only while the field still holds its (1, 0, 0) marker. A repeat
    // that arrives in the middle of a shake then returns to the first captured place, not to a
    // displaced one.
    if (rect && std::abs(_textComponentOriginalPosition.x - 1.0f) < 1e-5f &&
        std::abs(_textComponentOriginalPosition.y) < 1e-5f &&
        std::abs(_textComponentOriginalPosition.z) < 1e-5f) {
        const loom::Vector2 at = rect->anchoredPosition();
        _textComponentOriginalPosition = loom::Vector3(at.x, at.y, 0);
    }
    text->SetColor(loom::Color(1, 1, 1, 1));
    // The tween callbacks hold handles instead of pointers, because the text object can be
    // destroyed while the tween runs. Two yoyo loops of 0.2 s take the colour to red and back to
    // white.
    _colorTween =
        loom::tween::To<loom::Color>([handle] { return handle ? handle->color() : loom::Color(1, 1, 1, 1); },
                                     [handle](loom::Color c) {
                                         if (auto* t = handle.Get()) t->SetColor(c);
                                     },
                                     loom::Color(1, 0, 0, 1), 0.2f)
            .SetLoops(2, loom::tween::LoopType::Yoyo)
            .SetEase(loom::tween::Ease::Linear);
    if (!rect) return;
    const loom::Vector3 rest = _textComponentOriginalPosition;
    auto getX = [rectHandle] { return rectHandle ? rectHandle->anchoredPosition().x : 0.0f; };
    auto setX = [rectHandle](float x) {
        if (auto* r = rectHandle.Get()) r->SetAnchoredPosition({x, r->anchoredPosition().y});
    };
    loom::tween::Sequence shake = loom::tween::MakeSequence();
    shake.Append(loom::tween::To(getX, setX, rest.x - 20.0f, 0.025f));
    shake.Append(loom::tween::To(getX, setX, rest.x + 20.0f, 0.025f));
    shake.SetLoops(4, loom::tween::LoopType::Yoyo);
    shake.SetEase(loom::tween::Ease::InOutSine);
    // The shake ends wherever its last loop leaves it, so the exact rest position is written back.
    // With rest.x at 5, the swing runs between -15 and 25 and finishes at 5.
    shake.OnComplete([rectHandle, rest] {
        if (auto* r = rectHandle.Get()) r->SetAnchoredPosition({rest.x, rest.y});
    });
    _shakeTween = shake;
}

// ---- EnergyStatusHUD ----------------------------------------------------------------

void EnergyStatusHUD::OnPlayerHUDSpawned(TokenList& tokenList, PlayerHUDText& instance) {
    // Returning here leaves the served text null and subscribes nothing, so other players' texts
    // never react to these events.
    if (!instance.HasInputAuthority()) return;
    _playerHUDTextInstance = &instance;
    _isCurrentlyEnterEnergyDepletedState = false;
    IMessageHub* hub = Hub();
    if (!hub) return;
    // The tokens go into the list of the PlayerHUDText, which ends the subscriptions when it
    // despawns. A release shows the warning again only while the last state event said depleted.
    tokenList.push_back(hub->Subscribe<AttackButtonReleasedEvent>([this] {
        if (_isCurrentlyEnterEnergyDepletedState) Enter();
    }));
    tokenList.push_back(hub->Subscribe<MessageHubEvents::SetEnergyDepletedStateEvent>(
        [this](MessageHubEvents::SetEnergyDepletedStateEvent& e) {
            _isCurrentlyEnterEnergyDepletedState = e.IsDepleted;
            if (e.IsDepleted) {
                Enter();
            } else {
                Leave();
            }
        }));
}

// A configured duration below 1 is replaced by the default of 2 seconds. If the warning is still
// showing, the call extends it and plays the repeat animation instead of adding a second text.
void EnergyStatusHUD::Enter() {
    if (PlayerHUDText* text = _playerHUDTextInstance.Get())
        text->AddHUDTextComponent(ToString(_hudStatusKey), _statusDurationInSecond < 1
                                                               ? DefaultStatusDurationInSecond
                                                               : _statusDurationInSecond);
}

// Harmless when the text has already expired, since removing an unknown name does nothing.
// Clearing the flag stops later button releases from showing the warning.
void EnergyStatusHUD::Leave() {
    if (PlayerHUDText* text = _playerHUDTextInstance.Get()) text->ForceRemoveStatus(ToString(_hudStatusKey));
    _isCurrentlyEnterEnergyDepletedState = false;
}

// ---- PlayerHUDText ----------------------------------------------------------------

void PlayerHUDText::Spawned() {
    if (loom::GameObject* layout = _hudTextLayout.Get()) layout->SetActive(false);
    _minUpdateTick = kNoTick;
    for (const auto& status : _statusHudList)
        if (status) status->OnPlayerHUDSpawned(_tokenList, *this);
}

void PlayerHUDText::Despawned(loom::net::NetworkRunner&, bool) {
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    for (auto& [name, data] : _statusOnDuration) data.Kill();
}

// Counts whole seconds in ticks from the tick after the current one. At tick 100 and 60 ticks a
// second, 2 seconds give 100 + 1 + 120 = 221. Without a runner it counts from tick 0 at a rate of
// 60.
int32_t PlayerHUDText::ExpiryTick(int32_t duration) const {
    loom::net::NetworkRunner* r = object() ? object()->runner() : nullptr;
    const int32_t now = r ? r->tick() : 0;
    const int32_t rate = r ? r->tickRate() : 60;
    return now + 1 + duration * rate;
}

void PlayerHUDText::AddHUDTextComponent(const std::string& status, int32_t duration) {
    // This only logs; the status is still added, and with a duration of 0 it expires on the next
    // tick.
    if (duration < 1)
        loom::Log::Error("Status (" + status +
                         ") duration is <= 0. It will be invisible and set it atleast 1 second in " + status +
                         " SO!");
    if (loom::GameObject* layout = _hudTextLayout.Get()) layout->SetActive(true);
    if (auto found = _statusOnDuration.find(status); found != _statusOnDuration.end()) {
        HUDStatusData& data = found->second;
        // A repeat reuses the duration stored when the status was first added and ignores the
        // argument.
        data.ExpireTick = ExpiryTick(data.DurationInSecond);
        // The cached tick may now be earlier than needed. If a status due at 221 is extended to
        // 281, the cache stays at 221; Refresh then removes nothing and moves it to 281.
        _minUpdateTick = std::min(_minUpdateTick, data.ExpireTick);
        data.SetAlreadyExistAnimation();
        return;
    }
    HUDStatusData& data = _statusOnDuration[status];
    data.StatusName = status;
    data.DurationInSecond = duration;
    data.ExpireTick = ExpiryTick(duration);
    if (loom::GameObject* original = _hudText.Get()) {
        loom::GameObject* copy = loom::Instantiate(original, _hudTextLayout.Get());
        if (copy) {
            copy->SetActive(true);
            data.Object = copy;
            data.TextCompoent = copy->GetComponent<loom::render::Text>();
        }
    }
    if (loom::render::Text* text = data.TextCompoent.Get()) {
        const loom::localization::LocalizedString entry{
            std::string(Settings::LocaleConst::GeneralAttributeTable), status};
        text->text = entry.GetLocalizedString();
    }
    _minUpdateTick = std::min(_minUpdateTick, data.ExpireTick);
}

void PlayerHUDText::ForceRemoveStatus(const std::string& statusName) {
    auto found = _statusOnDuration.find(statusName);
    if (found == _statusOnDuration.end()) return;
    found->second.Kill();
    if (loom::GameObject* object = found->second.Object.Get()) loom::Object::Destroy(object);
    _statusOnDuration.erase(found);
    // The removed status may have been the earliest or the last one, so the cached tick and the
    // layout's visibility are worked out again.
    Refresh(false);
}

// With expireOnly it first removes each status whose expiry tick has been reached; in both modes
// it then recomputes the earliest expiry and hides an empty layout.
void PlayerHUDText::Refresh(bool expireOnly) {
    loom::net::NetworkRunner* r = object() ? object()->runner() : nullptr;
    const int32_t now = r ? r->tick() : 0;
    if (expireOnly) {
        for (auto it = _statusOnDuration.begin(); it != _statusOnDuration.end();) {
            if (it->second.ExpireTick > now) {
                ++it;
                continue;
            }
            it->second.Kill();
            if (loom::GameObject* object = it->second.Object.Get()) loom::Object::Destroy(object);
            it = _statusOnDuration.erase(it);
        }
    }
    _minUpdateTick = kNoTick;
    for (const auto& [name, data] : _statusOnDuration)
        _minUpdateTick = std::min(_minUpdateTick, data.ExpireTick);
    if (_statusOnDuration.empty())
        if (loom::GameObject* layout = _hudTextLayout.Get()) layout->SetActive(false);
}

void PlayerHUDText::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = object() ? object()->runner() : nullptr;
    // Resimulated ticks are skipped, so texts expire only on forward ticks. While no map is
    // current nothing expires; overdue texts go on the first forward tick after one is.
    if (!r || !r->isForward() || !Maps::Models::GameContext::CurrentMap()) return;
    if (r->tick() >= _minUpdateTick) Refresh(true);
}

// ---- ExtractionPortalIndicator ------------------------------------------------------

void ExtractionPortalIndicator::Start() {
    SetPointTarget(nullptr);
    IMessageHub* hub = Hub();
    if (!hub) return;
    _tokenList.push_back(hub->Subscribe<LocalPlayerSpawnedEvent>([this](LocalPlayerSpawnedEvent& e) {
        if (!e.PlayerGameObject) return;
        // The smoothed rendered position, so the arrow does not jitter with the ticks.
        loom::Transform* parent = e.PlayerGameObject->transform();
        if (auto* agent = e.PlayerGameObject->GetComponent<Agents::Agent>())
            if (loom::Transform* smoothed = agent->InterpolationTarget()) parent = smoothed;
        transform()->SetParent(parent, false);
        transform()->SetLocalPosition({0, 0, -0.5f});
    }));
    _tokenList.push_back(hub->Subscribe<SetPortalIndicatorEvent>(
        [this](SetPortalIndicatorEvent& e) { SetPointTarget(e.PointTarget); }));
}

void ExtractionPortalIndicator::OnDestroy() {
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void ExtractionPortalIndicator::SetPointTarget(loom::Transform* pointTarget) {
    _pointTarget = pointTarget;
    loom::GameObject* arrow = _particleSystem.Get();
    if (!pointTarget) {
        if (arrow) arrow->SetActive(false);
        return;
    }
    if (arrow) arrow->SetActive(true);
    // Turning at once keeps the arrow from showing its previous direction until the next
    // LateUpdate.
    Turn();
}

// The vertical distance is divided by the object's own y scale, with 0 treated as 1. An offset of
// (3, 2) at scale 0.5 gives the direction (3, 4). The rotation is measured from local up, and a
// null target leaves the last one in place.
void ExtractionPortalIndicator::Turn() {
    loom::Transform* target = _pointTarget.Get();
    if (!target) return;
    const loom::Vector3 own = transform()->position();
    const loom::Vector3 to = target->position();
    const float scaleY = transform()->localScale().y;
    const loom::Vector3 direction(to.x - own.x, (to.y - own.y) / (scaleY == 0.0f ? 1.0f : scaleY), 0.0f);
    transform()->SetLocalRotation(loom::Quaternion::FromToRotation(loom::Vector3(0, 1, 0), direction));
}

void ExtractionPortalIndicator::LateUpdate() {
    if (Settings::ApplicationSettings::IsDedicatedServer()) return;
    Turn();
}

}  // namespace Quillmoor
