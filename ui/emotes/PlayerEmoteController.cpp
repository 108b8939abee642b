/*
 * Turns the local player's emote control into a sticker that each peer plays over that player's
 * cat. Emote passes the control's state to PlayerEmoteController, which times the press and, on
 * release, picks either the default emote or the wheel's highlighted entry. ShowEmote then sends
 * the name by RPC, and the receiving handler checks sender and name before StartShow runs the
 * clip. The wheel is reached only through hub events, and its indices are positions in _emoteList.
 */
#include "ui/emotes/PlayerEmoteController.h"

#include <algorithm>

#include "agents/player/PlayerInputAction.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/ui/UIToggleMediator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/emotes/EmoteEvents.h"

namespace Quillmoor {

using loom::net::RpcSources;
using loom::net::RpcTargets;

namespace {

const std::vector<EUIToggle>& BlockingToggles() {
    static const std::vector<EUIToggle> toggles{EUIToggle::GameSettings, EUIToggle::Backpack,
                                                EUIToggle::MiniMap,      EUIToggle::Station,
                                                EUIToggle::Arsenal,      EUIToggle::SableBean};
    return toggles;
}

}  // namespace

PlayerEmoteController::PlayerEmoteController()
    : RPC_StartShowEmoteCoroutine(
          this, "RPC_StartShowEmoteCoroutine", RpcSources::InputAuthority, RpcTargets::All,
          [this](const loom::net::RpcInfo& info, const std::string& stickerName) {
              // The runner already refuses other senders; a host's own
              // player sends with its own reference.
              if (object() && info.source != inputAuthority() &&
                  info.source != loom::net::PlayerRef::None()) {
                  loom::Log::Warning(
                      "PlayerEmoteController: emote from a player that does "
                      "not control this cat ignored");
                  return;
              }
              // The name comes from the sending peer, so it is matched against this peer's own
              // emotes before it reaches the animator or the sprite's art.
              if (!IsAllowedEmote(stickerName)) {
                  loom::Log::Warning("PlayerEmoteController: unknown emote '" + stickerName + "' ignored");
                  return;
              }
              StartShow(stickerName);
          }) {}

bool PlayerEmoteController::IsAllowedEmote(const std::string& name) const {
    if (name == kShocked) return true;
    if (_defaultEmote && _defaultEmote->EmoteID() == name) return true;
    return std::any_of(_emoteList.begin(), _emoteList.end(),
                       [&](const std::shared_ptr<EmoteSO>& e) { return e && e->EmoteID() == name; });
}

// Asked twice per hold, when the timer expires and again on release, because a blocking screen can
// open or close in between.
bool PlayerEmoteController::IsBlocked() const {
    return UIToggleMediator::IsAnyUIToggleActive(BlockingToggles());
}

void PlayerEmoteController::PublishIcons() {
    IMessageHub* hub = Hub();
    if (!hub) return;
    EmoteEvents::InitEmoteIconsEvent e;
    // A null emote still adds a null icon. Skipping it would shift the later icons, and the index
    // the wheel returns would select the wrong entry in OnEmoteSelect.
    for (const auto& emote : _emoteList) e.IconList.push_back(emote ? emote->EmoteIcon() : nullptr);
    hub->Publish(e);
}

void PlayerEmoteController::Spawned() {
    // Runs before the authority check because the sticker must start hidden on each peer, not just
    // on the owner's.
    if (loom::GameObject* sprite = _emoteSprite.Get()) sprite->SetActive(false);
    if (!HasInputAuthority()) return;
    // Icons are published at once and again on request, so the wheel gets them whether it or this
    // controller is ready first.
    PublishIcons();
    if (messages) messages->AddListener(this, "Emote");
    if (IMessageHub* hub = Hub())
        _tokenList.push_back(
            hub->Subscribe<EmoteEvents::RequestInitEmoteIconsEvent>([this] { PublishIcons(); }));
}

void PlayerEmoteController::Despawned(loom::net::NetworkRunner&, bool) {
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    if (messages) messages->RemoveListener(this);
}

void PlayerEmoteController::OnMessage(const loom::dialogue::MessageArgs& args) {
    if (args.message == "Emote" && args.parameter == "Shocked") ShowEmote(kShocked);
}

// Takes the control's current state on each input pass and reacts only to changes: true, true,
// false gives one press, nothing, then one release. Without the cache, each pass of a held control
// would restart the hold timer.
void PlayerEmoteController::ToggleEmotePressed(bool isPressed) {
    if (isPressed == _isEmotePressedCache) return;
    _isEmotePressedCache = isPressed;
    OnPressChanged(isPressed);
}

loom::Routine PlayerEmoteController::HoldTimer() {
    _isHoldDurationTimerExpired = false;
    co_await loom::WaitForSecondsRealtime(_holdDuration);
    // Set even when a screen blocks the wheel, so a long press is still not taken for a tap on
    // release.
    _isHoldDurationTimerExpired = true;
    if (!IsBlocked())
        if (IMessageHub* hub = Hub()) hub->Publish<ShowEmoteWheelEvent>();
}

void PlayerEmoteController::OnPressChanged(bool pressed) {
    if (pressed) {
        if (_holdDurationTimer) StopCoroutine(_holdDurationTimer);
        _holdDurationTimer = StartCoroutine(HoldTimer());
        return;
    }
    IMessageHub* hub = Hub();
    // Sent before the blocked check, so a wheel already showing closes even if a blocking screen
    // opened during the hold. The current emote is requested only after this, so the wheel must
    // keep its highlighted index while hiding.
    if (hub) hub->Publish<HideEmoteWheelEvent>();
    if (_holdDurationTimer) StopCoroutine(_holdDurationTimer);
    _holdDurationTimer = {};
    if (IsBlocked()) return;
    // With the default 0.4 s hold, a release after 0.2 s stops the timer before it sets the flag
    // and plays the default emote; a release after 0.6 s asks the wheel for its choice.
    if (!_isHoldDurationTimerExpired) {
        ShowEmote(_defaultEmote ? _defaultEmote->EmoteID() : std::string());
    } else if (hub) {
        hub->Publish(EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent{
            [this](int32_t index) { OnEmoteSelect(index); }});
    }
}

void PlayerEmoteController::OnEmoteSelect(int32_t index) {
    // The wheel answers −1 when no button is highlighted, and it can have more buttons than the
    // list has emotes; either way nothing is played.
    if (index < 0 || static_cast<size_t>(index) >= _emoteList.size()) return;
    const auto& emote = _emoteList[static_cast<size_t>(index)];
    ShowEmote(emote ? emote->EmoteID() : std::string());
}

void PlayerEmoteController::ShowEmote(const std::string& stickerName) {
    if (!object()) {
        loom::Log::Error("Object null!");
        return;
    }
    // Only the player's own peer shows its cat's emotes.
    if (!HasInputAuthority()) return;
    if (IMessageHub* hub = Hub()) hub->Publish(ShowEmoteEvent{stickerName, transform()->position()});
    // The sticker is not started here. StartShow is called only from the RPC handler, so the
    // sender's own emotes pass the same checks.
    RPC_StartShowEmoteCoroutine(stickerName);
}

void PlayerEmoteController::StartShow(const std::string& stickerName) {
    // A new emote replaces the running one; otherwise the older routine would hide the sticker
    // partway through the newer clip.
    if (_showEmoteCoroutine) StopCoroutine(_showEmoteCoroutine);
    _showEmoteCoroutine = StartCoroutine(ShowEmoteCoroutine(stickerName));
}

// Takes the name by value because the routine runs on after the caller's string may be gone. The
// clip length is copied before the first wait for the same reason, and the sprite handle is
// resolved again after each wait.
loom::Routine PlayerEmoteController::ShowEmoteCoroutine(std::string name) {
    loom::animation::Animator* animator = _emoteAnimator.Get();
    const auto* controller = animator ? animator->runtimeAnimatorController().get() : nullptr;
    std::vector<const loom::animation::AnimationClip*> clips;
    if (controller)
        for (const auto& clip : controller->animationClips())
            if (clip.name == name) clips.push_back(&clip);
    if (clips.empty()) {
        loom::Log::Error("PlayerEmoteController.ShowEmoteCoroutine(): No animation clip with the name '" +
                         name + "' is found! Not playing any animation...");
        co_return;
    }
    if (clips.size() > 1)
        loom::Log::Warning("More than 1 clip with the name " + name + " found. Playing the first clip.");
    const float length = clips.front()->length;
    animator->Play(name, -1, 0.0f);
    // The sticker shows the art set's drawing of the emote.
    if (loom::GameObject* sprite = _emoteSprite.Get())
        if (auto* renderer = sprite->GetComponent<loom::render::SpriteRenderer>())
            renderer->SetArt("Emote." + name);
    co_await loom::NextFrame();
    if (loom::GameObject* sprite = _emoteSprite.Get()) sprite->SetActive(true);
    // The frame already waited is taken off, so the sticker hides about one clip length after
    // Play: a 1.5 s clip with a 0.02 s frame waits 1.48 s more.
    co_await loom::WaitForSecondsRealtime(length - loom::Time::unscaledDeltaTime());
    if (loom::GameObject* sprite = _emoteSprite.Get()) sprite->SetActive(false);
}

void Emote::HandleInput(Agents::PlayerAgentInput&) {
    PlayerEmoteController* controller = _controller.Get();
    const Agents::PlayerInputAction* input = Agents::PlayerInputAction::Instance();
    if (controller && input) controller->ToggleEmotePressed(input->State().IsEmotePressed);
}

}  // namespace Quillmoor
