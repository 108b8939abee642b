/*
 * Shows a character's facing, fade-out and hit flash. CharacterFlip and CharacterDisplay turn a
 * look-at point into a networked flag, whose change callback mirrors the local objects.
 * CharacterFlip sets an absolute scale sign and can be applied repeatedly, while CharacterDisplay
 * negates current values and so compares against local copies to flip once per change.
 * CharacterFadeOutEffect uses no networked state: it tweens the sprite colours, then runs its end
 * callbacks.
 */
#include "enemies/components/CharacterPresentation.h"

#include <cmath>

#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Enemies {

CharacterFlip::CharacterFlip() {
    _network_isFacingRight.OnChanged([this](bool, bool) { ApplyFacing(); });
}

bool CharacterFlip::IsTargetOnTheRight(loom::Vector3 target) const {
    return target.x - transform()->position().x >= 0.0f;
}

void CharacterFlip::Server_LookAtPosition(loom::Vector3 target) {
    if (!_enableFlip) {
        Logger::LogError(std::string(gameObject()->name()) + ".LookAtPosition(): Flip is disabled!");
        return;
    }
    _network_isFacingRight = IsTargetOnTheRight(target);
}

// Works from the absolute width, so repeated calls give the same result. With a width of 2 and art
// drawn facing right, facing left gives -2 and facing right gives 2, whatever the sign was before.
void CharacterFlip::ApplyFacing() {
    const bool right = _network_isFacingRight.Get();
    loom::Vector3 scale = transform()->localScale();
    const float x = std::fabs(scale.x);
    scale.x = right == _isOriginallyFacingRight ? x : -x;
    transform()->SetLocalScale(scale);
    const bool rootMirrored = right != _isOriginallyFacingRight;
    // A negative child scale under a negative root cancels out, so the child reads normally. Its
    // own sign is not remembered: an excluded child must be one that is meant to have a positive x
    // scale when unmirrored.
    for (loom::Transform* child : _excludedTransforms) {
        if (!child) continue;
        loom::Vector3 s = child->localScale();
        s.x = rootMirrored ? -std::fabs(s.x) : std::fabs(s.x);
        child->SetLocalScale(s);
    }
}

// Call this while the sprites show their normal colours; during a fade, the half-faded alpha would
// become the restored one. The pointers are not owned and must not be null.
void CharacterFadeOutEffect::SetSpriteRenderers(std::vector<loom::render::SpriteRenderer*> renderers) {
    _spriteRenderers = std::move(renderers);
    _originalColors.clear();
    for (loom::render::SpriteRenderer* renderer : _spriteRenderers)
        _originalColors[renderer] = renderer->color();
}

void CharacterFadeOutEffect::OnSpawned(bool) {
    // The tween is killed before the colours are restored, or it would go on writing faded values
    // over them.
    _fadeOutSequence.Kill();
    for (auto& [renderer, color] : _originalColors) renderer->SetColor(color);
}

// Killing the earlier sequence keeps two fades from driving the same sprites. Each sprite goes
// from its present colour to its original one with zero alpha, and the joined tweens run side by
// side.
void CharacterFadeOutEffect::StartFadeOut(float duration, std::function<void()> onFadeOutEnd) {
    _fadeOutSequence.Kill();
    _fadeOutSequence = loom::tween::MakeSequence();
    for (loom::render::SpriteRenderer* renderer : _spriteRenderers) {
        loom::Color transparent = _originalColors[renderer];
        transparent.a = 0.0f;
        _fadeOutSequence.Join(loom::tween::To<loom::Color>(
            [renderer] { return renderer->color(); }, [renderer](loom::Color c) { renderer->SetColor(c); },
            transparent, duration));
    }
    // With no sprites the sequence still waits out the fade itself.
    if (_spriteRenderers.empty()) _fadeOutSequence.AppendInterval(duration);
    // With a duration of 1.5 the sprites are clear at 1.5 seconds and the callbacks run at 3.0.
    // The shared OnFadeOutEnd comes before the one passed to this call.
    _fadeOutSequence.AppendInterval(duration);
    _fadeOutSequence.AppendCallback([this, onFadeOutEnd] {
        if (OnFadeOutEnd) OnFadeOutEnd();
        if (onFadeOutEnd) onFadeOutEnd();
    });
}

}  // namespace Quillmoor::Enemies

namespace Quillmoor::Enemies {

CharacterDisplay::CharacterDisplay() {
    // Applied against what this peer shows, so the spawn's own write and a
    // late first snapshot never mirror twice.
    spriteFlipX.OnChanged([this](bool, bool now) {
        if (now != _local_spriteFlipX) Local_SpriteFlip(now);
    });
    _faceRight.OnChanged([this](bool, bool now) {
        if (now == _local_faceRight) return;
        _local_faceRight = now;
        Local_TransformFlip();
    });
}

void CharacterDisplay::Spawned() {
    _iDamageable = GetComponentInParent<Agents::IHealth>();
    spriteRenderers = GetComponentsInChildren<loom::render::SpriteRenderer>(true);
    // The local copies are set before the networked write, so the change callback finds the
    // initial facing already recorded and does not mirror the transform again.
    _local_faceRight = faceRight;
    _local_spriteFlipX = false;
    if (HasStateAuthority()) _faceRight = faceRight;
    if (isSkeletonAnimation && faceRight) Local_TransformFlip();
    canFlip = flip;
}

void CharacterDisplay::Despawned(loom::net::NetworkRunner&, bool) {
    // A pooled object starts from its initial facing.
    if (_local_faceRight != faceRight) Local_TransformFlip();
    flashRoutine.Kill();
}

// A display without a health component counts as alive, so it can still turn to look at a point.
// CheckFlip is stricter and needs the health to be there.
bool CharacterDisplay::IsAlive() const {
    return !_iDamageable || _iDamageable->CurrentHP() != 0;
}

// Sprites are flipped to face right, so their unflipped art faces left. A target at the same x
// gives left, unlike in CharacterFlip: from x 5, a target at 5 is left and one at 5.1 is right.
void CharacterDisplay::Face(loom::Vector3 target) {
    const bool right = target.x - transform()->position().x > 0.0f;
    if (!isSkeletonAnimation) {
        spriteFlipX = right;
    } else if (_faceRight.Get() != right) {
        _faceRight = right;
    }
}

void CharacterDisplay::LookAtPosition(loom::Vector3 target) {
    if (!IsAlive() || !flip || !canFlip) return;
    const loom::Vector3 d = target - lookAtPosition;
    // Skips a point within about 0.00001 units of the last one, as the limit is on the squared
    // distance. The character's own movement is not considered, so passing a still target does not
    // turn it here.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) return;
    lookAtPosition = target;
    Face(target);
}

// Reads the facing again for the stored point, because a hop can carry the character past it while
// the point stays the same. A missing variable, or one that is not a bool, counts as not hopping.
void CharacterDisplay::CheckFlip() {
    if (!_iDamageable || _iDamageable->CurrentHP() == 0 || !flip || !canFlip || !behaviorTree) return;
    const auto* hopping =
        dynamic_cast<const loom::bt::Variable<bool>*>(behaviorTree->variables().Find(IS_HOPPING));
    if (!hopping || !hopping->value()) return;
    Face(lookAtPosition);
}

// The shadow's offset is negated, not set: 0.2 becomes -0.2, and a second call with the same value
// would bring it back to 0.2. Callers must therefore call this only on a real change, while the
// sprites' own flip could be repeated freely.
void CharacterDisplay::Local_SpriteFlip(bool isFlipped) {
    _local_spriteFlipX = isFlipped;
    if (shadowTransform) {
        loom::Vector3 p = shadowTransform->localPosition();
        p.x = -p.x;
        shadowTransform->SetLocalPosition(p);
    }
    for (auto* sprite : spriteRenderers) sprite->SetFlipX(isFlipped);
}

// A pure toggle that does not update _local_faceRight; the change callback records the new facing
// itself before calling.
void CharacterDisplay::Local_TransformFlip() {
    loom::Vector3 scale = transform()->localScale();
    scale.x = -scale.x;
    transform()->SetLocalScale(scale);
    // Colliders outside the mirrored display move to the other side.
    for (auto* collider : flipColliders) {
        if (!collider) continue;
        loom::Vector3 p = collider->localPosition();
        p.x = -p.x;
        collider->SetLocalPosition(p);
    }
}

void CharacterDisplay::Flash() {
    if (spriteRenderers.empty()) return;
    // Drops the pending restore so that it cannot cut the new flash short. With a duration of 0.1,
    // flashes at 0 and 0.06 seconds end together at 0.16. All sprites then get the one
    // originalMaterial, so they are expected to share it.
    flashRoutine.Kill();
    for (auto* sprite : spriteRenderers) sprite->SetSharedMaterial(flashMaterial);
    flashRoutine = loom::tween::DelayedCall(duration, [this] {
        for (auto* sprite : spriteRenderers) sprite->SetSharedMaterial(originalMaterial);
    });
}

}  // namespace Quillmoor::Enemies
