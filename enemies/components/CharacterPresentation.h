#pragma once
// Two presentation components of a character: its facing, one networked flag
// the state authority sets when the character looks at a point, mirrored on
// every peer (listed children mirrored back so texts and bars stay readable);
// and its fade-out, a local colour fade whose length tells the health how
// long to wait before the despawn.

#include <functional>
#include <map>
#include <vector>

#include "agents/AgentServices.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace Quillmoor::Enemies {

class CharacterFlip final : public loom::net::NetworkBehaviour, public Agents::ICharacterFlip {
public:
    LOOM_COMPONENT(CharacterFlip)

    CharacterFlip();

    bool _enableFlip = true;
    bool _isOriginallyFacingRight = true;
    std::vector<loom::Transform*> _excludedTransforms;

    void OnBeforeSpawned(Agents::AgentSpawnData&) override {
        _network_isFacingRight = _isOriginallyFacingRight;
    }
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnSpawned(bool) override { ApplyFacing(); }
    void OnFixedUpdate() override {}
    void OnRender() override {}
    void OnDespawned() override {}

    // Right when the target is level with or right of the character.
    void Server_LookAtPosition(loom::Vector3 target);
    void Server_EnableFlip(bool isEnabled) { _enableFlip = isEnabled; }
    bool IsTargetOnTheRight(loom::Vector3 target) const;
    bool IsFacingRight() const { return _network_isFacingRight.Get(); }

private:
    void ApplyFacing();

    loom::net::Networked<bool> _network_isFacingRight{this, "_network_isFacingRight"};
};

class CharacterFadeOutEffect final : public loom::Component, public Agents::ICharacterFadeOutEffect {
public:
    LOOM_COMPONENT(CharacterFadeOutEffect)

    std::function<void()> OnFadeOutEnd;
    bool _fadeOutOnDeath = true;
    float _defaultFadeOutDuration = 1.5f;

    // The sprites to fade; their colours now are the ones every spawn
    // restores.
    void SetSpriteRenderers(std::vector<loom::render::SpriteRenderer*> renderers);

    void OnBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    // A pooled character comes back opaque.
    void OnSpawned(bool) override;
    void OnFixedUpdate() override {}
    void OnRender() override {}
    void OnDespawned() override { _fadeOutSequence.Kill(); }

    bool FadeOutOnDeath() const override { return _fadeOutOnDeath; }
    float DefaultFadeOutDuration() const override { return _defaultFadeOutDuration; }
    void StartFadeOut() override { StartFadeOut(_defaultFadeOutDuration, nullptr); }
    void StartFadeOut(float duration) { StartFadeOut(duration, nullptr); }
    void StartFadeOut(std::function<void()> onFadeOutEnd) {
        StartFadeOut(_defaultFadeOutDuration, std::move(onFadeOutEnd));
    }
    // The sprites fade over `duration`; the end callbacks follow another
    // `duration` later.
    void StartFadeOut(float duration, std::function<void()> onFadeOutEnd);

private:
    std::vector<loom::render::SpriteRenderer*> _spriteRenderers;
    std::map<loom::render::SpriteRenderer*, loom::Color> _originalColors;
    loom::tween::Sequence _fadeOutSequence;
};

// The older display of sprite and skeleton characters, driven by their
// animations: facing by mirroring the transform (skeleton) or by flipping
// the sprites, the shadow mirrored with them, and a short material flash.
// It stands apart from the agent's component list.
class CharacterDisplay final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(CharacterDisplay)

    static constexpr const char* IS_HOPPING = "IsHopping";

    CharacterDisplay();

    loom::Transform* shadowTransform = nullptr;
    bool canFlip = false;
    bool flip = true;
    loom::Vector3 lookAtPosition{0.0f, 0.0f, 0.0f};
    loom::bt::BehaviorTree* behaviorTree = nullptr;
    bool isSkeletonAnimation = false;
    bool faceRight = true;
    std::vector<loom::Transform*> flipColliders;
    std::shared_ptr<loom::render::Material> flashMaterial;
    std::shared_ptr<loom::render::Material> originalMaterial;
    float duration = 0.1f;

    // Right only when the target is strictly right of the character.
    void LookAtPosition(loom::Vector3 target);
    // While the tree says it hops, faces the point it last looked at.
    void CheckFlip();
    void Flash();

    bool FaceRight() const { return _local_faceRight; }
    bool SpriteFlipX() const { return spriteFlipX.Get(); }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    bool IsAlive() const;
    void Face(loom::Vector3 target);
    void Local_TransformFlip();
    void Local_SpriteFlip(bool isFlipped);

    std::vector<loom::render::SpriteRenderer*> spriteRenderers;
    Agents::IHealth* _iDamageable = nullptr;
    loom::net::Networked<bool> _faceRight{this, "_faceRight"};
    loom::net::Networked<bool> spriteFlipX{this, "spriteFlipX"};
    loom::tween::Tween flashRoutine;
    bool _local_faceRight = true;
    bool _local_spriteFlipX = false;
};

}  // namespace Quillmoor::Enemies
