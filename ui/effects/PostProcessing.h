#pragma once
// Screen effects of the local player, switched by one scene manager: buffs
// that carry an effect switch it with their visuals, and a map profile may
// carry a script the mission build runs once per map.

#include "core/data/BuffDefinitions.h"
#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"
#include "maps/definitions/IMapPostProcessing.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor {

// A played-and-stopped sequence of screen feedbacks; the window backend
// draws it while it plays.
class ScreenFeedbackPlayer final : public loom::Component {
public:
    LOOM_COMPONENT(ScreenFeedbackPlayer)
    void PlayFeedbacks() { _isPlaying = true; }
    void StopFeedbacks() { _isPlaying = false; }
    bool isPlaying() const { return _isPlaying; }

private:
    bool _isPlaying = false;
};

struct TogglePostProcessingEvent {
    QM_EVENT(TogglePostProcessingEvent);
    TogglePostProcessingEvent() = default;
    TogglePostProcessingEvent(EPostProcessingType statusEffect, bool isToggleOn, PlayerRef playerRef)
        : statusEffect(statusEffect), isToggleOn(isToggleOn), playerRef(playerRef) {}
    EPostProcessingType statusEffect = EPostProcessingType::FaceHug;
    bool isToggleOn = false;
    PlayerRef playerRef;
};

class PostProcessingManager final : public loom::Component {
public:
    LOOM_COMPONENT(PostProcessingManager)
    static PostProcessingManager* Instance() { return _instance.get(); }

    // Without a manager (a scene without screen effects, the dedicated
    // server) these warn and do nothing.
    static void Local_ActivatePostProcessing(EPostProcessingType type);
    static void Local_DeactivatePostProcessing(EPostProcessingType type);

    void ActivatePostProcessing(EPostProcessingType type);
    void DeactivatePostProcessing(EPostProcessingType type);

    loom::Handle<loom::GameObject> globalDungeonVolume;
    loom::Handle<ScreenFeedbackPlayer> faceHugPlayer;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<PostProcessingManager> _instance;
};

// A map profile's screen treatment, run once per map by the mission build.
class MapProfilePostProcessing : public loom::Component, public Maps::IMapPostProcessing {
public:
    void Init(loom::render::SpriteRenderer* backgroundImageSpriteRenderer) override {
        _backgroundImageSpriteRenderer = backgroundImageSpriteRenderer;
    }

protected:
    loom::Handle<loom::render::SpriteRenderer> _backgroundImageSpriteRenderer;
};

// The ruins cave: a dimmed background and the dungeon vignette.
class UFORuinsCavePostProcessing final : public MapProfilePostProcessing {
public:
    LOOM_COMPONENT(UFORuinsCavePostProcessing)
    void ApplyPostProcessing() override;
};

}  // namespace Quillmoor
