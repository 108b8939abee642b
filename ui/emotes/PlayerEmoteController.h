#pragma once
// Emotes: a short animated sticker above a player's cat, seen by every peer.
// Holding the emote control opens the wheel; releasing it plays the entry
// under the finger, and a short tap plays the default emote. The player's
// own peer decides and sends the name to all peers; each plays the sticker's
// clip over that player.
//
// Only the player's input authority may send, and a receiver plays only the
// default emote, a listed one or "sticker-shocked"; any other call is
// dropped with a log line, so no peer can make another's cat show arbitrary
// clips.

#include <memory>
#include <string>
#include <vector>

#include "agents/player/Humanoid.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/animation/Animator.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Rpc.h"

namespace Quillmoor {

class EmoteSO {
public:
    std::string _displayName;
    std::string _emoteID;                   // the name of the clip that plays it
    const Texture2D* _emoteIcon = nullptr;  // shown in the wheel

    const std::string& DisplayName() const { return _displayName; }
    const std::string& EmoteID() const { return _emoteID; }
    const Texture2D* EmoteIcon() const { return _emoteIcon; }
};

class PlayerEmoteController final : public loom::net::NetworkBehaviour,
                                    public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(PlayerEmoteController)
    static constexpr const char* kShocked = "sticker-shocked";

    PlayerEmoteController();

    std::shared_ptr<EmoteSO> _defaultEmote;
    std::vector<std::shared_ptr<EmoteSO>> _emoteList;
    float _holdDuration = 0.4f;
    loom::Handle<loom::animation::Animator> _emoteAnimator;
    loom::Handle<loom::GameObject> _emoteSprite;
    // The dialogue messages this controller listens to (the scene's).
    loom::dialogue::MessageSystem* messages = nullptr;

    void ToggleEmotePressed(bool isPressed);
    void OnEmoteSelect(int32_t selectedEmoteIndex);
    void ShowEmote(const std::string& stickerName);
    void OnMessage(const loom::dialogue::MessageArgs& args) override;

    loom::net::Rpc<std::string> RPC_StartShowEmoteCoroutine;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    bool IsAllowedEmote(const std::string& name) const;
    bool IsBlocked() const;
    void OnPressChanged(bool pressed);
    void StartShow(const std::string& stickerName);
    void PublishIcons();
    loom::Routine HoldTimer();
    loom::Routine ShowEmoteCoroutine(std::string stickerName);

    TokenList _tokenList;
    bool _isEmotePressedCache = false;
    loom::RoutineHandle _holdDurationTimer;
    bool _isHoldDurationTimerExpired = false;
    loom::RoutineHandle _showEmoteCoroutine;
};

// The player's humanoid behaviour: hands this device's emote control to the
// controller.
class Emote final : public Agents::HumanoidBehavior {
public:
    explicit Emote(PlayerEmoteController* controller)
        : HumanoidBehavior(Agents::EHumanoidBehaviorType::Emote), _controller(controller) {}
    void HandleInput(Agents::PlayerAgentInput& input) override;

private:
    loom::Handle<PlayerEmoteController> _controller;
};

}  // namespace Quillmoor
