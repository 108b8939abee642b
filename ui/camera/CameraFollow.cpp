/*
 * Keeps the gameplay camera on a chosen transform, turns shake events into camera impulses and
 * crops a camera's viewport to a fixed aspect. Hub events, the interact input and the revive
 * callback decide which player is followed; the choice lands in _followTarget, which LateUpdate
 * hands to the VirtualCamera wrapper. InitTransformDictionary has to build the spectator list
 * before cycling or a revive can pick a target from it. The state of the round is read through
 * replaceable functions in CameraFollowServices, and the follower tests each for being empty
 * before calling it.
 */
#include "ui/camera/CameraFollow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "agents/Agent.h"
#include "agents/IHealth.h"
#include "agents/player/PlayerInputAction.h"
#include "agents/player/PlayerManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/services/Logger.h"
#include "net/context/GameContext.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/VirtualCamera.h"
#include "ui/camera/VirtualCamera.h"

namespace Quillmoor::Cameras {

using loom::net::PlayerRef;

namespace {
constexpr const char* kShakeToggleKey = "CameraShakeToggle";

CameraFollowServices Defaults() {
    CameraFollowServices s;
    s.spectatorAgents = [] {
        std::vector<CameraFollowServices::Followed> out;
        if (!Agents::PlayerManager::HasInstance()) return out;
        Agents::PlayerManager* players = Agents::PlayerManager::Instance();
        auto add = [&out](const std::vector<Agents::Agent*>& agents) {
            for (Agents::Agent* agent : agents) {
                // An agent without a network object has no input authority to be keyed by, so it
                // is left out.
                if (!agent || !agent->object()) continue;
                out.push_back({agent->object()->inputAuthority(), agent->InterpolationTarget()});
            }
        };
        // Players go in before the cats. InitTransformDictionary keeps the first entry for an
        // authority, so a player wins over a cat that shares its authority.
        add(players->GetPlayers());
        add(players->GetCatAIs());
        return out;
    };
    s.localPlayerRef = [] {
        return Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance()->LocalPlayerRef
                                                    : PlayerRef::None();
    };
    s.localPlayerHealth = []() -> Agents::IHealth* {
        if (!Agents::PlayerManager::HasInstance()) return nullptr;
        Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
        return local ? local->GetHealth() : nullptr;
    };
    s.isMainGame = [] {
        return Maps::Models::GameContext::CurrentGameState() == Attribute::EGameState::MainGame;
    };
    // True only when a main-game runner is found and it is not a player; a failed lookup counts as
    // "not a dedicated server".
    s.isDedicatedServer = [] {
        Maps::Models::GameContext::Runner* runner = nullptr;
        return Maps::Models::GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, runner) &&
               runner && !runner->isPlayer();
    };
    s.isInteractPressed = [] {
        const Agents::PlayerInputAction* input = Agents::PlayerInputAction::Instance();
        return input && input->State().IsInteractPressed;
    };
    return s;
}

struct ServicesHolder {
    bool ready = false;
    CameraFollowServices services;
};
loom::DeviceValue<ServicesHolder>& ServicesSlot() {
    static loom::DeviceValue<ServicesHolder> slot;
    return slot;
}
}  // namespace

// Fills the slot with the defaults on first use. The reference points into the slot, so assigning
// to one of its functions changes what later callers get.
CameraFollowServices& CameraFollowServices::Current() {
    ServicesHolder& holder = ServicesSlot().Get();
    if (!holder.ready) {
        holder.services = Defaults();
        holder.ready = true;
    }
    return holder.services;
}

// Overwrites functions that were replaced through Current() with the defaults again.
void CameraFollowServices::Reset() {
    Current() = Defaults();
}

// ---- feedback players

void CameraImpulseFeedback::Reflect(loom::Fields<CameraImpulseFeedback>& f) {
    f.Add("velocity", &CameraImpulseFeedback::velocity).Add("duration", &CameraImpulseFeedback::duration);
}

void CameraFeedbackPlayer::Reflect(loom::Fields<CameraFeedbackPlayer>& f) {
    f.Add("impulse", &CameraFeedbackPlayer::impulse);
}

// The position is only recorded; the impulse itself is generated from the scaled velocity and the
// duration. A velocity of (2, 0, 0) at intensity 0.5 generates (1, 0, 0).
void CameraFeedbackPlayer::PlayFeedbacks(loom::Vector3 position, float intensity) {
    ++_playCount;
    _lastPosition = position;
    _lastVelocity = impulse.velocity * intensity;
    loom::render::CameraImpulse::Generate(_lastVelocity, impulse.duration);
}

// ---- following

void BasicCameraFollow::Reflect(loom::Fields<BasicCameraFollow>& f) {
    f.Add("impactCameraShakePlayer", &BasicCameraFollow::impactCameraShakePlayer)
        .Add("environmentalCameraShakePlayer", &BasicCameraFollow::environmentalCameraShakePlayer);
}

void BasicCameraFollow::Awake() {
    _instance = this;
}

void BasicCameraFollow::Start() {
    // The handlers capture this, so their tokens are kept in _tokenList and OnDestroy must
    // unsubscribe them before the component goes.
    if (auto* hub = MessageHubSingleton::Instance()) {
        _tokenList.push_back(hub->Subscribe<ShakeCameraEvent>([this](ShakeCameraEvent& e) {
            if (!_canShake) return;
            if (!impactCameraShakePlayer.Get()) {
                Logger::LogError(
                    "Cannot play camera shake since impactCameraShakePlayer is missing a reference!");
                return;
            }
            PlayShake(impactCameraShakePlayer.Get(), e.shakeAmplitude);
        }));
        _tokenList.push_back(
            hub->Subscribe<EnvironmentalShakeCameraEvent>([this](EnvironmentalShakeCameraEvent& e) {
                if (!_canShake || !environmentalCameraShakePlayer.Get()) return;
                PlayShake(environmentalCameraShakePlayer.Get(), e.shakeAmplitude);
            }));
        _tokenList.push_back(hub->Subscribe<ToggleShakeCameraEvent>([this](ToggleShakeCameraEvent& e) {
            // Applies the switch at once and also stores it, so that Start reads the same choice
            // next time.
            _canShake = e.isToggleOn;
            loom::PlayerPrefs::SetInt(kShakeToggleKey, e.isToggleOn ? 1 : 0);
        }));
        _tokenList.push_back(hub->Subscribe<ToggleCameraFollowOtherPlayersEvent>(
            [this](ToggleCameraFollowOtherPlayersEvent& e) {
                OnToggleCameraFollowOtherPlayers(e.PlayerThatDied, e.IsOn);
            }));
        _tokenList.push_back(hub->Subscribe<LocalPlayerSpawnedEvent>([this](LocalPlayerSpawnedEvent& e) {
            // Notes whom the camera belongs to without touching _followTarget; the transform is
            // set separately through SetFollowTarget. Cycling later continues from this player's
            // place in the list.
            if (e.PlayerGameObject) _followingPlayer = e.PlayerGameObject->inputAuthority();
        }));
    }
    _canShake = loom::PlayerPrefs::GetInt(kShakeToggleKey, 1) == 1;
}

void BasicCameraFollow::OnDestroy() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // A newer component may have taken the slot in its Awake; only the current holder clears it.
    if (_instance.get() == this) _instance = nullptr;
}

void BasicCameraFollow::PlayShake(CameraFeedbackPlayer* player, loom::Vector2 amplitude) {
    // The amplitude replaces the feedback's configured velocity, and the intensity of 1 passes it
    // on unscaled: an amplitude of (0.5, -0.2) plays as (0.5, -0.2, 0).
    player->GetCameraImpulseFeedback()->velocity = {amplitude.x, amplitude.y, 0.0f};
    player->PlayFeedbacks(transform()->position(), 1.0f);
}

void BasicCameraFollow::ForceUpdatePositionToFollowTargetPosition() {
    loom::Transform* target = _followTarget.Get();
    if (!target) return;
    const loom::Vector3 own = transform()->position();
    const loom::Vector3 to = target->position();
    // Keeps the camera's own z, so the jump moves it in the plane without changing its depth.
    transform()->SetPosition({to.x, to.y, own.z});
}

void BasicCameraFollow::Update() {
    CameraFollowServices& s = CameraFollowServices::Current();
    if (s.isMainGame && s.isMainGame() && _isFollowOtherPlayers && s.isInteractPressed &&
        s.isInteractPressed() && !_isChangingFollowTarget)
        ChangeToNextPlayer();
}

// Passing the target on each time means a change made by cycling, a revive or SetFollowTarget
// needs no call of its own to the wrapper. With a null target nothing is sent, and the rig stays
// on what it followed before.
void BasicCameraFollow::LateUpdate() {
    loom::Transform* target = _followTarget.Get();
    if (!target) return;
    if (VirtualCamera* camera = VirtualCamera::Instance()) camera->FollowTarget(target);
}

void BasicCameraFollow::ChangeFollowTargetToNextPlayer() {
    if (BasicCameraFollow* follow = Instance()) follow->ChangeToNextPlayer();
}

// Null both for a player not in the dictionary and for an entry whose handle yields no transform.
loom::Transform* BasicCameraFollow::TransformOf(PlayerRef player) const {
    auto it = _transformDictionary.find(player);
    return it == _transformDictionary.end() ? nullptr : it->second.Get();
}

void BasicCameraFollow::ChangeToNextPlayer() {
    if (!_hasSpectatorList || _playerRefList.empty()) return;
    _isChangingFollowTarget = true;
    auto it = std::find(_playerRefList.begin(), _playerRefList.end(), _followingPlayer);
    // A followed player missing from the list gives -1, so the next index is 0 and cycling starts
    // at the first entry. With three entries, index 2 goes to 3 % 3 = 0 and wraps round. The empty
    // check above keeps the modulo from dividing by zero.
    const long i = it == _playerRefList.end() ? -1 : static_cast<long>(it - _playerRefList.begin());
    _followingPlayer = _playerRefList[static_cast<size_t>(i + 1) % _playerRefList.size()];
    _followTarget = TransformOf(_followingPlayer);
    _isChangingFollowTarget = false;
}

// Rebuilds the list and the dictionary from the current agents and returns the number of distinct
// authorities. The list holds the cycling order, the dictionary the transforms. Players A and B
// plus a cat under A's authority give 2, with A mapped to the player's transform.
int32_t BasicCameraFollow::InitTransformDictionary() {
    CameraFollowServices& s = CameraFollowServices::Current();
    _playerRefList.clear();
    _transformDictionary.clear();
    _hasSpectatorList = true;
    if (s.spectatorAgents) {
        for (const auto& followed : s.spectatorAgents()) {
            // One entry per input authority: the dictionary holds each key once.
            if (_transformDictionary.count(followed.player)) continue;
            _playerRefList.push_back(followed.player);
            _transformDictionary[followed.player] = followed.transform;
        }
    }
    Agents::IHealth* health = s.localPlayerHealth ? s.localPlayerHealth() : nullptr;
    if (health && health != _reviveHookedHealth) {
        _reviveHookedHealth = health;
        // The callback already set is kept and called first, since the setter would otherwise
        // replace it. The new callback holds a handle instead of this, so it can test whether the
        // camera is still there when a revive comes.
        auto previous = health->Local_OnAgentRevived();
        loom::Handle<BasicCameraFollow> self(this);
        health->SetLocal_OnAgentRevived([previous, self] {
            if (previous) previous();
            if (BasicCameraFollow* follow = self.Get()) follow->OnLocalPlayerRevived();
        });
    }
    return static_cast<int32_t>(_transformDictionary.size());
}

// Returns the view to the local player, provided the spectator list contains them. It only
// retargets; _isFollowOtherPlayers is changed by the toggle event.
void BasicCameraFollow::OnLocalPlayerRevived() {
    CameraFollowServices& s = CameraFollowServices::Current();
    const PlayerRef local = s.localPlayerRef ? s.localPlayerRef() : PlayerRef::None();
    if (std::find(_playerRefList.begin(), _playerRefList.end(), local) == _playerRefList.end()) return;
    _followingPlayer = local;
    _followTarget = TransformOf(local);
}

void BasicCameraFollow::OnToggleCameraFollowOtherPlayers(PlayerRef playerThatDied, bool isOn) {
    CameraFollowServices& s = CameraFollowServices::Current();
    if (s.isMainGame && s.isMainGame() && s.isDedicatedServer && s.isDedicatedServer()) return;
    const PlayerRef local = s.localPlayerRef ? s.localPlayerRef() : PlayerRef::None();
    // The event names the player it concerns; a peer reacts only when that is its own player.
    if (playerThatDied != local) return;
    // A repeated toggle stops here, so the list is not rebuilt and the UI event is not published
    // twice.
    if (isOn == _isFollowOtherPlayers) return;
    if (isOn) {
        // With one entry or none there is nobody to cycle to, so the spectator view stays off and
        // the UI is not told of a change. Opening the view does not move the camera by itself; the
        // first ChangeToNextPlayer does.
        if (InitTransformDictionary() <= 1) {
            _isFollowOtherPlayers = false;
            return;
        }
        _isFollowOtherPlayers = true;
    } else {
        _isFollowOtherPlayers = false;
        _followingPlayer = local;
        // Looks the transform up in the dictionary built when the view was opened.
        _followTarget = TransformOf(local);
    }
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(ToggleCycleViewUIEvent{_isFollowOtherPlayers});
}

// ---- letterbox

loom::Rect LetterboxViewport(loom::Vector2 targetAspect, float screenWidth, float screenHeight) {
    // Compares width-to-height ratios and returns a rectangle in fractions of the screen, where 1
    // is the full side. Both heights must be non-zero, as they are divisors.
    const float target = targetAspect.x / targetAspect.y;
    const float screen = screenWidth / screenHeight;
    // The tolerance grows with the larger ratio, so rounding in the divisions does not leave
    // hairline bars. The tiny floor keeps it above zero, which the strict comparison below needs.
    const float tolerance = std::max(0.000001f * std::max(std::fabs(target), std::fabs(screen)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    if (std::fabs(target - screen) < tolerance) return {0.0f, 0.0f, 1.0f, 1.0f};
    // The screen is wider than the target: full height, bars left and right. For 16:9 on 2400 ×
    // 1080, 1.778 / 2.222 gives a width of 0.8 starting at x = 0.1.
    if (target < screen) {
        const float w = target / screen;
        return {(1.0f - w) / 2.0f, 0.0f, w, 1.0f};
    }
    // The screen is narrower: full width, bars above and below. For 16:9 on 1024 × 768, 1.333 /
    // 1.778 gives a height of 0.75 starting at y = 0.125.
    const float h = screen / target;
    return {0.0f, (1.0f - h) / 2.0f, 1.0f, h};
}

void CameraLetterbox::Reflect(loom::Fields<CameraLetterbox>& f) {
    f.Add("targetAspect", &CameraLetterbox::targetAspect);
}

void CameraLetterbox::Awake() {
    _camera = GetComponent<loom::render::Camera>();
    UpdateCrop();
}

// Reads the screen size at the time of the call, so it has to be called again after a resize; each
// call also starts another clear.
void CameraLetterbox::UpdateCrop() {
    const loom::Rect viewport = LetterboxViewport(targetAspect, static_cast<float>(loom::Screen::width()),
                                                  static_cast<float>(loom::Screen::height()));
    if (loom::render::Camera* camera = _camera.Get()) camera->SetRect(viewport);
    StartCoroutine(ClearAtEndOfFrame(), "ClearAtEndOfFrame");
}

loom::Routine CameraLetterbox::ClearAtEndOfFrame() {
    co_await loom::WaitForEndOfFrame();
    loom::render::RenderTarget::Clear(false, true, loom::Color::clear());
}

void RegisterCameraFollowComponents() {
    // The static initializer runs once, so repeated calls register nothing twice.
    static const bool registered = [] {
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<CameraFeedbackPlayer>();
        components.Register<BasicCameraFollow>();
        components.Register<CameraLetterbox>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Cameras
