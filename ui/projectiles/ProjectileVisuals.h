#pragma once
// What a player sees of a projectile: components on the visual templates that
// the projectile spawner draws. At activation they orient, mirror or pick the
// sprite of the display from the record's fire direction; two more work each
// frame on any object. They change only local transforms and sprites of
// display objects, never the simulation, so every peer runs them for itself.
//
// The fire angle is the z angle of the fire direction's rotation in degrees
// [0, 360); the direction counts as left from 90 up to but excluding 270.
//
// Main thread only.

#include <memory>
#include <vector>

#include "combat/projectiles/ProjectileBase.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

namespace loom {
template <class T>
class Fields;
}

namespace Quillmoor {

using Core::Projectiles::IProjectileBaseVisualComponent;
using Core::Projectiles::ProjectileContext;
using Core::Projectiles::ProjectileNetworkData;

namespace ProjectileVisualMath {
// Adds 360 to a negative angle, then takes 360 off a result of 360 or more.
float ClampDegree(float degree);
// The fire angle of a direction, in [0, 360).
float FireAngle(loom::Vector3 fireDirection);
// 90 <= angle < 270.
bool IsLeft(float degree);
}  // namespace ProjectileVisualMath

// A slash arc drawn on the side it was swung to.
class SlashProjectileTransform final : public loom::Component, public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(SlashProjectileTransform)
    static void Reflect(loom::Fields<SlashProjectileTransform>& f);

    bool RevertSlashDirection = false;
    loom::Handle<loom::Transform> _display;
    loom::Handle<loom::Transform> _slashDisplay;
    float _flipOffset = -0.5f;
    float _notFlipOffset = 0.95f;

    void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) override;
    // Activation from a fire angle alone.
    void Apply(float fireAngle);
    bool IsOffSide(float fireAngle) const;
    static float ClampDegree(float degree) { return ProjectileVisualMath::ClampDegree(degree); }

private:
    void RotateSlashVFX(float fireAngle, bool offSide);
    void FlipSlashVFX(bool offSide);
};

struct DirectionalSprite {
    loom::AssetRef<loom::render::Sprite> Sprite;
    float FromDirection = 0.0f;
    float ToDirection = 0.0f;
    bool isFlip = false;
    static void Reflect(loom::Fields<DirectionalSprite>& f);
};

// One sprite per sector of fire angles; the first sector that holds the
// angle (both ends inclusive) wins.
class DirectionalSpriteProjectileTransform final : public loom::Component,
                                                   public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(DirectionalSpriteProjectileTransform)
    static void Reflect(loom::Fields<DirectionalSpriteProjectileTransform>& f);

    loom::Handle<loom::render::SpriteRenderer> _spriteRenderer;
    std::vector<std::shared_ptr<DirectionalSprite>> _sprites;

    void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) override;
    // The chosen sector's index, or -1 when none holds the angle.
    int SetDirectionalSprite(float fireAngle);
};

// Mirrors the display's scale on the chosen axes when fired to the left.
class FlipProjectileTransform final : public loom::Component, public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(FlipProjectileTransform)
    static void Reflect(loom::Fields<FlipProjectileTransform>& f);

    loom::Handle<loom::Transform> _display;
    loom::Vector3 _flipAxis{0.0f, 0.0f, 1.0f};

    void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) override;
    void Apply(float fireAngle);
    static bool IsFacingLeft(float fireAngle) { return ProjectileVisualMath::IsLeft(ClampDegree(fireAngle)); }
    static float TryFlipAxis(bool isFacingLeft, float value, float axis);
    static float ClampDegree(float degree) { return ProjectileVisualMath::ClampDegree(degree); }
};

// Keeps the display turned towards where the firing agent aims.
class FaceSpawnerProjectileTransform final : public loom::Component, public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(FaceSpawnerProjectileTransform)
    static void Reflect(loom::Fields<FaceSpawnerProjectileTransform>& f);

    loom::Handle<loom::Transform> _display;
    loom::Handle<loom::Transform> _spawnerTransform;

    void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) override;
    bool IsFacingLeft() const;

protected:
    void Update() override;
};

// A sprite picked at random (decoration: peers may differ).
class RandomSprite final : public loom::Component, public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(RandomSprite)
    static void Reflect(loom::Fields<RandomSprite>& f);

    loom::Handle<loom::render::SpriteRenderer> spriteRenderer;
    std::vector<loom::AssetRef<loom::render::Sprite>> possibleSprites;

    void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) override;
    void ChooseRandomSprite();
};

// Cancels the parent's roll, so a slam stays upright.
class SlamProjectileTransform final : public loom::Component, public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(SlamProjectileTransform)
    void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) override;
};

// Turns the slide display about y by the angle on the isometric ground.
class SlamPathProjectileTransform final : public loom::Component, public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(SlamPathProjectileTransform)
    static void Reflect(loom::Fields<SlamPathProjectileTransform>& f);
    loom::Handle<loom::Transform> _slideDisplay;
    void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) override;
    void Apply(float fireAngle);
};

// Rolls the slide display to the fire angle.
class SlideProjectileTransform final : public loom::Component, public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(SlideProjectileTransform)
    static void Reflect(loom::Fields<SlideProjectileTransform>& f);
    loom::Handle<loom::Transform> _slideDisplay;
    void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) override;
    void Apply(float fireAngle);
};

// Spins its object about z at a steady rate.
class ContinousRotation final : public loom::Component {
public:
    LOOM_COMPONENT(ContinousRotation)
    static void Reflect(loom::Fields<ContinousRotation>& f);
    float _angularSpeed = 0.0f;
    bool _rotateZAxis = false;

protected:
    void Update() override;
};

// Mirrors a display by the world roll of its object; unlike the activation
// transforms a roll of exactly 270 counts as left here.
class FlipXWithZRotation final : public loom::Component {
public:
    LOOM_COMPONENT(FlipXWithZRotation)
    static void Reflect(loom::Fields<FlipXWithZRotation>& f);
    loom::Handle<loom::Transform> _displayTransform;
    static bool IsToTheLeft(float zRotation);

protected:
    void Update() override;
};

// The display and hit-effect halves of a projectile visual, and its fade-out.
class ProjectileVisual final : public loom::Component {
public:
    LOOM_COMPONENT(ProjectileVisual)
    static void Reflect(loom::Fields<ProjectileVisual>& f);

    float _fadeOutDuration = 0.3f;
    loom::Handle<loom::GameObject> _projectileDisplay;
    loom::Handle<loom::GameObject> _onHitEffectDisplay;

    float FadeOutDuration() const { return _fadeOutDuration; }
    void Init();
    void ShowHitEffect();
    void FadeOut(bool returnToPool);

protected:
    void Awake() override { Init(); }

private:
    loom::Routine FadeOutRoutine(bool returnToPool);
    loom::tween::Tween _fadeOutTween;
};

void RegisterProjectileVisualComponents();

}  // namespace Quillmoor
