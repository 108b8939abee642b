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

void CharacterFlip::ApplyFacing() {
    const bool right = _network_isFacingRight.Get();
    loom::Vector3 scale = transform()->localScale();
    const float x = std::fabs(scale.x);
    scale.x = right == _isOriginallyFacingRight ? x : -x;
    transform()->SetLocalScale(scale);
    const bool rootMirrored = right != _isOriginallyFacingRight;
    for (loom::Transform* child : _excludedTransforms) {
        if (!child) continue;
        loom::Vector3 s = child->localScale();
        s.x = rootMirrored ? -std::fabs(s.x) : std::fabs(s.x);
        child->SetLocalScale(s);
    }
}

void CharacterFadeOutEffect::SetSpriteRenderers(std::vector<loom::render::SpriteRenderer*> renderers) {
    _spriteRenderers = std::move(renderers);
    _originalColors.clear();
    for (loom::render::SpriteRenderer* renderer : _spriteRenderers) _originalColors[renderer] = renderer->color();
}

void CharacterFadeOutEffect::OnSpawned(bool) {
    _fadeOutSequence.Kill();
    for (auto& [renderer, color] : _originalColors) renderer->SetColor(color);
}

void CharacterFadeOutEffect::StartFadeOut(float duration, std::function<void()> onFadeOutEnd) {
    _fadeOutSequence.Kill();
    _fadeOutSequence = loom::tween::MakeSequence();
    for (loom::render::SpriteRenderer* renderer : _spriteRenderers) {
        loom::Color transparent = _originalColors[renderer];
        transparent.a = 0.0f;
        _fadeOutSequence.Join(loom::tween::To<loom::Color>([renderer] { return renderer->color(); },
                                                           [renderer](loom::Color c) { renderer->SetColor(c); },
                                                           transparent, duration));
    }
    // With no sprites the sequence still waits out the fade itself.
    if (_spriteRenderers.empty()) _fadeOutSequence.AppendInterval(duration);
    _fadeOutSequence.AppendInterval(duration);
    _fadeOutSequence.AppendCallback([this, onFadeOutEnd] {
        if (OnFadeOutEnd) OnFadeOutEnd();
        if (onFadeOutEnd) onFadeOutEnd();
    });
}

}  // namespace Quillmoor::Enemies
