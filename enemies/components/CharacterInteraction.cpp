/*
 * Passes range, prompt and interact calls on to hooked handlers, and turns game events into short
 * spoken lines. Automatic, greeting, hurt and death lines all end in BarkLine, which quietly drops
 * a line when the manager, the display or the conversation is missing. CharacterBark::OnSpawned
 * ties the parts together: it finds the components first, then hooks its handlers into the health
 * and the interactable. Those hooks outlive a despawn, and the `_alive` token decides whether they
 * still act.
 */
#include "enemies/components/CharacterInteraction.h"

#include "agents/CharacterAgent.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/npcs/NpcDialogue.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider2D.h"

namespace Quillmoor::Enemies {

namespace {
// Arguments reach the handlers as lvalues and are not forwarded: a list may hold several handlers,
// and a forwarded argument could reach the second one already moved from.
template <class List, class... A>
void Raise(const List& list, A&&... args) {
    // A copy: a handler may add or remove others.
    const List handlers = list;
    for (const auto& handler : handlers)
        if (handler) handler(args...);
}
}  // namespace

// ---- interactable

void CharacterInteractable::Spawned() {
    if (auto* hub = MessageHubSingleton::Instance())
        _tokenList.push_back(hub->Subscribe<SetNPCAsInteractableEvent>(
            [this](const SetNPCAsInteractableEvent&) { _network_isInteractable = true; }));
    _network_isInteractable = _isInteractableWhenSpawned;
}

// The subscribed lambda holds `this`, so it has to leave the hub before the object goes away.
void CharacterInteractable::Despawned(loom::net::NetworkRunner&, bool) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void CharacterInteractable::Local_ShowInteractableUI(bool isInteractable) {
    Raise(Local_ShowInteractableUICallback, isInteractable);
}
void CharacterInteractable::Local_HideInteractableUI() {
    Raise(Local_HideInteractableUICallback);
}

// Handlers run before the flag changes, so one that asks IsPlayerInRange during a first entry
// still gets false; on exit it still gets true.
void CharacterInteractable::Local_OnEnterInteractRange(loom::net::PlayerRef player) {
    Raise(Local_OnEnterInteractRangeCallback, player);
    _isPlayerInRange = true;
}
void CharacterInteractable::Local_OnExitInteractRange(loom::net::PlayerRef player) {
    Raise(Local_OnExitInteractRangeCallback, player);
    _isPlayerInRange = false;
}
void CharacterInteractable::Network_OnInteract(loom::net::NetworkRunner* runner,
                                               loom::net::PlayerRef player) {
    Raise(Network_OnInteractCallback, runner, player);
}

// ---- barks

void CharacterBark::SetupDialogue(const std::string& actorId, const std::string& barkConversationPath,
                                  const std::string& greetBarkConversationPath,
                                  const std::string& hurtBarkConversationPath) {
    _actorId = actorId;
    // Only the automatic path has a fallback. An empty greeting or hurt path stays empty, and
    // BarkLine then says nothing.
    _barkConversationPath =
        barkConversationPath.empty() ? _defaultBarkConversationPath : barkConversationPath;
    _localGreetBarkConversationPath = greetBarkConversationPath;
    _localHurtBarkConversationPath = hurtBarkConversationPath;
}

float CharacterBark::NextInterval() const {
    return loom::Time::time() + loom::Random::Range(_barkMinInterval, _barkMaxInterval);
}

// Resuming draws a new time, so a turn that came due during the pause is not spoken at once: at
// time 100 the default 8 to 15 seconds put the next between 108 and 115. Greeting, hurt and death
// lines ignore the pause.
void CharacterBark::PauseAutoBark(bool isPause) {
    _isPausingBark = isPause;
    if (isPause) {
        if (_barkUI) _barkUI->Hide();
    } else {
        _barkTimer = NextInterval();
    }
}

void CharacterBark::Bark(const loom::dialogue::Subtitle& subtitle) {
    if (_barkUI) _barkUI->Bark(subtitle);
}

bool CharacterBark::IsDead() const {
    return _characterHealth && _characterHealth->IsDead();
}

// Without a history the line is picked with a throwaway one that lasts for this call, so nothing
// is remembered for the next.
void CharacterBark::BarkLine(const std::string& conversation, loom::dialogue::BarkHistory* history) {
    loom::dialogue::DialogueManager* manager = NpcDialogue::Get();
    if (!manager || !_barkUI || conversation.empty()) return;
    loom::dialogue::BarkHistory once;
    manager->Bark(conversation, gameObject(), nullptr, history ? *history : once, *_barkUI);
}

void CharacterBark::TryAutoBark() {
    if (_isPausingBark || loom::Time::time() <= _barkTimer) return;
    // The next turn is set first, so a busy display only skips this one.
    _barkTimer = NextInterval();
    if (_barkUI && _barkUI->isPlaying()) return;
    if (IsDead()) {
        BarkLine(DEAD_BARK_CONVERSATION, &_deadBarkHistory);
        return;
    }
    BarkLine(_barkConversationPath, &_barkHistory);
}

void CharacterBark::GreetBark() {
    // The trigger and the interact range both lead here, and the first one wins. The flag is set
    // before the line, so a greeting that cannot be spoken is used up too.
    if (_hasGreet) return;
    _hasGreet = true;
    BarkLine(_localGreetBarkConversationPath, &_greetBarkHistory);
}

void CharacterBark::HurtBark() {
    const float now = loom::Time::time();
    // The field holds the clock time of the last line, not a duration. With hits at 10.0, 10.3 and
    // 10.5 the second is dropped without moving that time, and the third speaks, as exactly 0.5 is
    // enough.
    if (now - _elapsedTimeFromLastHurtBark < MIN_TIME_BETWEEN_HURT_BARK) return;
    _elapsedTimeFromLastHurtBark = now;
    BarkLine(_localHurtBarkConversationPath, &_hurtBarkHistory);
}

void CharacterBark::UpdateBarkOnAgentDead() {
    if (_barkUI) _barkUI->Hide();
    BarkLine(DEAD_BARK_CONVERSATION, nullptr);
}

void CharacterBark::OnSpawned(bool) {
    if (!_characterAgent && gameObject())
        _characterAgent = gameObject()->GetComponent<Agents::CharacterAgent>();
    if (!_characterHealth && gameObject()) _characterHealth = gameObject()->GetComponent<CharacterHealth>();
    if (!_characterInteractable && gameObject())
        _characterInteractable = gameObject()->GetComponent<CharacterInteractable>();
    if (!_barkUI && gameObject()) _barkUI = gameObject()->GetComponentInChildren<loom::dialogue::IBarkUI>();
    // Each spawn gets a fresh token. Handlers from an earlier spawn watch the old one, so they
    // still call the function they wrapped but add no bark of their own.
    _alive = std::make_shared<bool>(true);
    std::weak_ptr<bool> alive = _alive;
    if (_characterHealth) {
        auto dead = _characterHealth->Network_OnAgentDead();
        _characterHealth->SetNetwork_OnAgentDead([this, dead, alive] {
            if (dead) dead();
            if (alive.lock()) UpdateBarkOnAgentDead();
        });
        auto damaged = _characterHealth->Local_OnDamaged();
        _characterHealth->SetLocal_OnDamaged([this, damaged, alive] {
            if (damaged) damaged();
            if (!alive.lock()) return;
            // The sound plays for every hit; the line at most every half second.
            if (_characterAgent) _characterAgent->Local_PostSoundEvent(_hurtSFX);
            HurtBark();
        });
    }
    if (_characterInteractable)
        _characterInteractable->Local_OnEnterInteractRangeCallback.push_back(
            [this, alive](loom::net::PlayerRef) {
                if (alive.lock() && !IsDead()) GreetBark();
            });
}

void CharacterBark::OnDespawned() {
    // Expires the weak pointers in the hooked handlers, which is what silences them.
    _alive.reset();
}

void CharacterBark::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (_hasGreet || !other || !other->gameObject() || !other->gameObject()->CompareTag("PlayerFeet")) return;
    GreetBark();
}

}  // namespace Quillmoor::Enemies
