#pragma once
// What the gameplay camera follows, and its shakes. In a round it follows the
// local player's agent; while the local player is down it can cycle through
// the other players and the AI companion cats (a spectator view) until the
// local player is revived. The virtual-camera wrapper does the following;
// shakes go through camera-impulse feedback players and can be switched off
// in the settings ("CameraShakeToggle", 1 on by default, 0 off).
//
// CameraLetterbox crops a camera's viewport to a fixed aspect ratio and
// clears the frame once at the end of its first frame, so the bars start
// black.
//
// Main thread only.

#include <functional>
#include <map>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/PlayerRef.h"
#include "platform/render/Camera.h"

namespace loom {
template <class T>
class Fields;
}

namespace Quillmoor::Agents {
class IHealth;
}

namespace Quillmoor::Cameras {

// A shake played at a position: each play generates a camera impulse of the
// feedback's velocity times the intensity, decaying over `duration`.
class CameraImpulseFeedback {
public:
    loom::Vector3 velocity;
    float duration = 0.5f;
    static void Reflect(loom::Fields<CameraImpulseFeedback>& f);
};

class CameraFeedbackPlayer final : public loom::Component {
public:
    LOOM_COMPONENT(CameraFeedbackPlayer)
    static void Reflect(loom::Fields<CameraFeedbackPlayer>& f);

    CameraImpulseFeedback impulse;
    CameraImpulseFeedback* GetCameraImpulseFeedback() { return &impulse; }
    void PlayFeedbacks(loom::Vector3 position, float intensity);

    int playCount() const { return _playCount; }
    loom::Vector3 lastVelocity() const { return _lastVelocity; }
    loom::Vector3 lastPosition() const { return _lastPosition; }

private:
    int _playCount = 0;
    loom::Vector3 _lastVelocity;
    loom::Vector3 _lastPosition;
};

// What the camera reads of the round; the defaults read the player manager,
// the game context and this device's input.
struct CameraFollowServices {
    struct Followed {
        loom::net::PlayerRef player;
        loom::Transform* transform = nullptr;
    };
    // The player agents and then the AI cats, each with what is drawn of it.
    std::function<std::vector<Followed>()> spectatorAgents;
    std::function<loom::net::PlayerRef()> localPlayerRef;
    // The local player agent's health, null without one.
    std::function<Agents::IHealth*()> localPlayerHealth;
    // A round's main game run by a peer that is not a player.
    std::function<bool()> isDedicatedServer;
    std::function<bool()> isMainGame;
    std::function<bool()> isInteractPressed;

    static CameraFollowServices& Current();
    static void Reset();
};

class BasicCameraFollow final : public loom::Component {
public:
    LOOM_COMPONENT(BasicCameraFollow)
    static void Reflect(loom::Fields<BasicCameraFollow>& f);

    static BasicCameraFollow* Instance() { return _instance.get(); }
    // The game screen's cycle-view button.
    static void ChangeFollowTargetToNextPlayer();

    loom::Handle<CameraFeedbackPlayer> impactCameraShakePlayer;
    loom::Handle<CameraFeedbackPlayer> environmentalCameraShakePlayer;

    void SetFollowTarget(loom::Transform* target) { _followTarget = target; }
    void ForceUpdatePositionToFollowTargetPosition();
    int32_t InitTransformDictionary();
    void OnLocalPlayerRevived();

    loom::Transform* followTarget() const { return _followTarget.Get(); }
    loom::net::PlayerRef followingPlayer() const { return _followingPlayer; }
    bool canShake() const { return _canShake; }
    bool isFollowOtherPlayers() const { return _isFollowOtherPlayers; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ChangeToNextPlayer();
    void OnToggleCameraFollowOtherPlayers(loom::net::PlayerRef playerThatDied, bool isOn);
    void PlayShake(CameraFeedbackPlayer* player, loom::Vector2 amplitude);
    loom::Transform* TransformOf(loom::net::PlayerRef player) const;

    loom::Handle<loom::Transform> _followTarget;
    loom::net::PlayerRef _followingPlayer;
    std::vector<loom::net::PlayerRef> _playerRefList;
    std::map<loom::net::PlayerRef, loom::Handle<loom::Transform>> _transformDictionary;
    bool _hasSpectatorList = false;
    TokenList _tokenList;
    bool _canShake = true;
    bool _isFollowOtherPlayers = false;
    bool _isChangingFollowTarget = false;
    // The health whose revive callback already calls this camera: the
    // callback is chained once, however often the spectator view opens.
    Agents::IHealth* _reviveHookedHealth = nullptr;
    static inline loom::DeviceSlot<BasicCameraFollow> _instance;
};

// The viewport rectangle that shows `targetAspect` whole on a screen of
// `screenWidth` × `screenHeight` pixels, with bars on the spare sides.
loom::Rect LetterboxViewport(loom::Vector2 targetAspect, float screenWidth, float screenHeight);

class CameraLetterbox final : public loom::Component {
public:
    LOOM_COMPONENT(CameraLetterbox)
    static void Reflect(loom::Fields<CameraLetterbox>& f);

    loom::Vector2 targetAspect{16.0f, 9.0f};
    void UpdateCrop();

protected:
    void Awake() override;

private:
    loom::Routine ClearAtEndOfFrame();
    loom::Handle<loom::render::Camera> _camera;
};

void RegisterCameraFollowComponents();

}  // namespace Quillmoor::Cameras
