/*
 * Turns and picks the sprites of projectile visuals. At activation most of these components reduce
 * the record's fire direction to one angle through AngleOf and pass it to an Apply-style method,
 * which writes local angles, scale or a sprite on a display handle. RandomSprite and
 * SlamProjectileTransform ignore the record, and FaceSpawnerProjectileTransform only looks up the
 * agent's aim target then and follows it in Update. ContinousRotation and FlipXWithZRotation work
 * purely per frame, while ProjectileVisual switches between the flying and hit displays and
 * shrinks the object away. RegisterProjectileVisualComponents makes the component types known to
 * the engine's registry.
 */
#include "ui/projectiles/ProjectileVisuals.h"

#include <cmath>

#include "agents/Agent.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "core/util/DirectionHelper.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/tween/TransformTweens.h"

namespace Quillmoor {

using Core::Projectiles::ProjectileUtility;
using loom::Vector3;

namespace ProjectileVisualMath {

// Corrects by at most one turn each way, so the input has to lie in [-360, 720): -30 gives 330 and
// 390 gives 30, but 800 gives only 440. The order of the two checks matters, because a tiny
// negative angle plus 360 can round to exactly 360 and the second check then brings it to 0.
float ClampDegree(float degree) {
    if (degree < 0.0f) degree += 360.0f;
    if (degree >= 360.0f) degree -= 360.0f;
    return degree;
}

float FireAngle(Vector3 fireDirection) {
    // The rotation's own z angle, brought into [0, 360) whatever range the
    // quaternion reports it in.
    float z = ProjectileUtility::GetRotationFromDirection(fireDirection).eulerAngles().z;
    // fmod keeps the sign of its input, so -450 becomes -90 here and ClampDegree then makes it
    // 270. Without this step an angle more than one turn out would not reach the range.
    z = std::fmod(z, 360.0f);
    return ClampDegree(z);
}

bool IsLeft(float degree) {
    return degree >= 90.0f && degree < 270.0f;
}

}  // namespace ProjectileVisualMath

namespace {
// Content sprites live as long as the content layer; the renderer only
// borrows them.
std::shared_ptr<loom::render::Sprite> Borrow(const loom::AssetRef<loom::render::Sprite>& ref) {
    loom::render::Sprite* sprite = ref.Get();
    // The aliasing constructor with an empty owner gives a pointer that counts no references and
    // never deletes the sprite. A reference that yields no sprite gives a null pointer, which the
    // callers pass on to SetSprite.
    return sprite ? std::shared_ptr<loom::render::Sprite>(std::shared_ptr<loom::render::Sprite>(), sprite)
                  : nullptr;
}

float AngleOf(const ProjectileNetworkData& data) {
    return ProjectileVisualMath::FireAngle(Vector3(data.FireDirection));
}
}  // namespace

// ---- slash

void SlashProjectileTransform::Reflect(loom::Fields<SlashProjectileTransform>& f) {
    f.Add("RevertSlashDirection", &SlashProjectileTransform::RevertSlashDirection)
        .Add("_display", &SlashProjectileTransform::_display)
        .Add("_slashDisplay", &SlashProjectileTransform::_slashDisplay)
        .Add("_flipOffset", &SlashProjectileTransform::_flipOffset)
        .Add("_notFlipOffset", &SlashProjectileTransform::_notFlipOffset);
}

void SlashProjectileTransform::Local_OnActivate(ProjectileContext&, ProjectileNetworkData data) {
    Apply(AngleOf(data));
}

// The inequality works as an exclusive or. With RevertSlashDirection false, 120 degrees is off
// side and 30 is not; with it true, the two swap.
bool SlashProjectileTransform::IsOffSide(float fireAngle) const {
    return ProjectileVisualMath::IsLeft(ClampDegree(fireAngle)) != RevertSlashDirection;
}

// The side is decided once and handed to both steps, so the arc's rotation and the display's flip
// cannot disagree.
void SlashProjectileTransform::Apply(float fireAngle) {
    const bool offSide = IsOffSide(fireAngle);
    RotateSlashVFX(fireAngle, offSide);
    FlipSlashVFX(offSide);
}

void SlashProjectileTransform::RotateSlashVFX(float fireAngle, bool offSide) {
    loom::Transform* slash = _slashDisplay.Get();
    if (!slash) return;
    const Vector3 e = slash->localEulerAngles();
    // Off side the angle is mirrored, so 120 becomes 240; otherwise it is used as given. Only z
    // changes, which keeps the tilt set on x and y.
    slash->SetLocalEulerAngles({e.x, e.y, offSide ? 360.0f - ClampDegree(fireAngle) : fireAngle});
}

void SlashProjectileTransform::FlipSlashVFX(bool offSide) {
    loom::Transform* display = _display.Get();
    if (!display) return;
    // Both poses are absolute and differ by half a turn about x (45 against 225), so applying them
    // again to a reused visual does not add up. The position is replaced too: x and y become 0 and
    // the side's offset goes to z.
    if (offSide) {
        display->SetLocalEulerAngles({225.0f, 180.0f, 90.0f});
        display->SetLocalPosition({0.0f, 0.0f, _flipOffset});
    } else {
        display->SetLocalEulerAngles({45.0f, 180.0f, 90.0f});
        display->SetLocalPosition({0.0f, 0.0f, _notFlipOffset});
    }
}

// ---- directional sprites

void DirectionalSprite::Reflect(loom::Fields<DirectionalSprite>& f) {
    f.Add("Sprite", &DirectionalSprite::Sprite)
        .Add("FromDirection", &DirectionalSprite::FromDirection)
        .Add("ToDirection", &DirectionalSprite::ToDirection)
        .Add("isFlip", &DirectionalSprite::isFlip);
}

void DirectionalSpriteProjectileTransform::Reflect(loom::Fields<DirectionalSpriteProjectileTransform>& f) {
    f.Add("_spriteRenderer", &DirectionalSpriteProjectileTransform::_spriteRenderer)
        .Add("_sprites", &DirectionalSpriteProjectileTransform::_sprites);
}

void DirectionalSpriteProjectileTransform::Local_OnActivate(ProjectileContext&, ProjectileNetworkData data) {
    SetDirectionalSprite(AngleOf(data));
}

// The angle is compared as given, without wrapping. A sector whose start is above its end holds no
// angle, so one that spans 0 has to be entered as two, such as 315 to 360 and 0 to 45. With
// sectors 0 to 45 and 45 to 90, an angle of 45 goes to whichever is listed first. When nothing
// matches, the renderer keeps its sprite and flip.
int DirectionalSpriteProjectileTransform::SetDirectionalSprite(float fireAngle) {
    for (size_t i = 0; i < _sprites.size(); ++i) {
        const DirectionalSprite* entry = _sprites[i].get();
        if (!entry || fireAngle < entry->FromDirection || fireAngle > entry->ToDirection) continue;
        if (loom::render::SpriteRenderer* renderer = _spriteRenderer.Get()) {
            renderer->SetSprite(Borrow(entry->Sprite));
            renderer->SetFlipX(entry->isFlip);
        }
        // The index is returned even when there is no renderer to draw the sprite, so it reports
        // the match and not the drawing.
        return static_cast<int>(i);
    }
    return -1;
}

// ---- flip

void FlipProjectileTransform::Reflect(loom::Fields<FlipProjectileTransform>& f) {
    f.Add("_display", &FlipProjectileTransform::_display)
        .Add("_flipAxis", &FlipProjectileTransform::_flipAxis);
}

void FlipProjectileTransform::Local_OnActivate(ProjectileContext&, ProjectileNetworkData data) {
    Apply(AngleOf(data));
}

// An axis of 0 leaves that component alone. Otherwise the sign is rebuilt from the magnitude, so
// repeated activations do not toggle it: with axis 1, a scale of 2 fired left becomes -2, a second
// left shot keeps -2, and a shot to the right gives 2 again.
float FlipProjectileTransform::TryFlipAxis(bool isFacingLeft, float value, float axis) {
    if (axis == 0.0f) return value;
    const float flipped = std::fabs(value) * axis;
    return isFacingLeft ? -flipped : flipped;
}

void FlipProjectileTransform::Apply(float fireAngle) {
    loom::Transform* display = _display.Get();
    if (!display) return;
    const bool left = IsFacingLeft(fireAngle);
    const Vector3 s = display->localScale();
    display->SetLocalScale({TryFlipAxis(left, s.x, _flipAxis.x), TryFlipAxis(left, s.y, _flipAxis.y),
                            TryFlipAxis(left, s.z, _flipAxis.z)});
}

// ---- face the spawner's aim

void FaceSpawnerProjectileTransform::Reflect(loom::Fields<FaceSpawnerProjectileTransform>& f) {
    f.Add("_display", &FaceSpawnerProjectileTransform::_display);
}

void FaceSpawnerProjectileTransform::Local_OnActivate(ProjectileContext& context, ProjectileNetworkData) {
    // The fire direction plays no part here. The agent is searched for from the spawner upwards,
    // and its aim target is kept so that Update can follow the aim after the shot.
    if (!context.Spawner) return;
    if (auto* agent = context.Spawner->GetComponentInParent<Agents::Agent>(true))
        _spawnerTransform = agent->AimTarget();
}

// Compares world x positions. An equal x, or no aim target, counts as facing right.
bool FaceSpawnerProjectileTransform::IsFacingLeft() const {
    const loom::Transform* aim = _spawnerTransform.Get();
    return aim && aim->position().x < transform()->position().x;
}

void FaceSpawnerProjectileTransform::Update() {
    if (!_spawnerTransform.Get()) return;
    loom::Transform* display = _display.Get();
    if (!display) return;
    Vector3 s = display->localScale();
    // The z scale is set to exactly 1 or -1 whatever it was before, while x and y keep their
    // values. With no aim target held, Update returns early and the display keeps its last facing.
    s.z = IsFacingLeft() ? -1.0f : 1.0f;
    display->SetLocalScale(s);
}

// ---- random sprite

void RandomSprite::Reflect(loom::Fields<RandomSprite>& f) {
    f.Add("spriteRenderer", &RandomSprite::spriteRenderer)
        .Add("possibleSprites", &RandomSprite::possibleSprites);
}

void RandomSprite::Local_OnActivate(ProjectileContext&, ProjectileNetworkData) {
    ChooseRandomSprite();
}

void RandomSprite::ChooseRandomSprite() {
    // An empty list has no valid index to draw, so the renderer keeps the sprite it has.
    if (possibleSprites.empty()) return;
    // The index is used unchecked below, so this relies on Range leaving out its upper bound.
    const int index = loom::Random::Range(0, static_cast<int>(possibleSprites.size()));
    if (loom::render::SpriteRenderer* renderer = spriteRenderer.Get())
        renderer->SetSprite(Borrow(possibleSprites[static_cast<size_t>(index)]));
}

// ---- slam, slam path, slide

void SlamProjectileTransform::Local_OnActivate(ProjectileContext&, ProjectileNetworkData) {
    // Only the direct parent's local roll is cancelled: a parent at 30 gives -30 here. The
    // object's own x and y angles are reset to 0. This happens once at activation, so a parent
    // that turns later carries the slam with it.
    loom::Transform* parent = transform()->parent();
    const float roll = parent ? parent->localEulerAngles().z : 0.0f;
    transform()->SetLocalEulerAngles({0.0f, 0.0f, -roll});
}

void SlamPathProjectileTransform::Reflect(loom::Fields<SlamPathProjectileTransform>& f) {
    f.Add("_slideDisplay", &SlamPathProjectileTransform::_slideDisplay);
}

void SlamPathProjectileTransform::Local_OnActivate(ProjectileContext&, ProjectileNetworkData data) {
    Apply(AngleOf(data));
}

void SlamPathProjectileTransform::Apply(float fireAngle) {
    loom::Transform* slide = _slideDisplay.Get();
    if (!slide) return;
    const Vector3 e = slide->localEulerAngles();
    // The fire angle is first converted to isometric space and then negated, and it goes to y
    // rather than z. The x and z angles stay as they were.
    slide->SetLocalEulerAngles({e.x, -IsometricSpaceUtilities::ToIsometricSpace(fireAngle), e.z});
}

void SlideProjectileTransform::Reflect(loom::Fields<SlideProjectileTransform>& f) {
    f.Add("_slideDisplay", &SlideProjectileTransform::_slideDisplay);
}

void SlideProjectileTransform::Local_OnActivate(ProjectileContext&, ProjectileNetworkData data) {
    Apply(AngleOf(data));
}

void SlideProjectileTransform::Apply(float fireAngle) {
    loom::Transform* slide = _slideDisplay.Get();
    if (!slide) return;
    const Vector3 e = slide->localEulerAngles();
    // The angle replaces z instead of being added to it, so a reused visual does not build up
    // earlier rolls.
    slide->SetLocalEulerAngles({e.x, e.y, fireAngle});
}

// ---- per-frame members

void ContinousRotation::Reflect(loom::Fields<ContinousRotation>& f) {
    f.Add("_angularSpeed", &ContinousRotation::_angularSpeed)
        .Add("_rotateZAxis", &ContinousRotation::_rotateZAxis);
}

void ContinousRotation::Update() {
    const Vector3 e = transform()->localEulerAngles();
    float z = e.z;
    // Scaling by the frame time makes the speed degrees per second at any frame rate. The
    // remainder keeps the angle from growing: 350 at speed 90 over 0.2 seconds is 368, stored as
    // 8.
    if (_rotateZAxis) z = std::fmod(z + _angularSpeed * loom::Time::deltaTime(), 360.0f);
    transform()->SetLocalEulerAngles({e.x, e.y, z});
}

void FlipXWithZRotation::Reflect(loom::Fields<FlipXWithZRotation>& f) {
    f.Add("_displayTransform", &FlipXWithZRotation::_displayTransform);
}

// The remainder comes first, so any number of turns is accepted, unlike in ClampDegree: 630 and
// -90 both become 270, which is left.
bool FlipXWithZRotation::IsToTheLeft(float zRotation) {
    float a = std::fmod(zRotation, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a >= 90.0f && a <= 270.0f;
}

void FlipXWithZRotation::Update() {
    loom::Transform* display = _displayTransform.Get();
    if (!display) return;
    // Reads the world roll of this object but writes the display's local angles. The poses are
    // fixed and lie half a turn apart about x, so setting them every frame is harmless.
    display->SetLocalEulerAngles(IsToTheLeft(transform()->eulerAngles().z) ? Vector3{-90.0f, 180.0f, 0.0f}
                                                                           : Vector3{90.0f, 180.0f, 0.0f});
}

// ---- display and fade-out

void ProjectileVisual::Reflect(loom::Fields<ProjectileVisual>& f) {
    f.Add("_fadeOutDuration", &ProjectileVisual::_fadeOutDuration)
        .Add("_projectileDisplay", &ProjectileVisual::_projectileDisplay)
        .Add("_onHitEffectDisplay", &ProjectileVisual::_onHitEffectDisplay);
}

// Awake runs this, which puts the visual in its flying state. Each half is checked separately, so
// a visual may lack either one.
void ProjectileVisual::Init() {
    if (auto* display = _projectileDisplay.Get()) display->SetActive(true);
    if (auto* hit = _onHitEffectDisplay.Get()) hit->SetActive(false);
}

void ProjectileVisual::ShowHitEffect() {
    if (auto* display = _projectileDisplay.Get()) display->SetActive(false);
    if (auto* hit = _onHitEffectDisplay.Get()) hit->SetActive(true);
}

void ProjectileVisual::FadeOut(bool returnToPool) {
    StartCoroutine(FadeOutRoutine(returnToPool), "FadeOut");
}

loom::Routine ProjectileVisual::FadeOutRoutine(bool returnToPool) {
    // Shrinks the whole object, not just the display, to zero scale over the set duration.
    _fadeOutTween = loom::tween::DoScale(transform(), Vector3::zero(), _fadeOutDuration);
    // Waits on the tween itself and not on the duration, so the routine also moves on if the tween
    // ends early.
    co_await loom::WaitWhile([this] { return _fadeOutTween.IsActive(); });
    // Clears the tweens on this transform before the object can be handed back, so none goes on
    // scaling it afterwards.
    loom::tween::Kill(transform());
    // Without a return to the pool the routine ends here and leaves the shrunk object to the
    // caller.
    if (!returnToPool) co_return;
    co_await loom::NextFrame();
    // With no cache available the object is simply not returned.
    if (ObjectCache* cache = Global::ObjectCache()) cache->Return(gameObject(), true);
}

void RegisterProjectileVisualComponents() {
    // The initialiser of a function-local static runs once, so later calls register nothing again.
    // A new component type has to be added to this list; DirectionalSprite is absent because it is
    // plain data held by a component.
    static const bool registered = [] {
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<SlashProjectileTransform>();
        components.Register<DirectionalSpriteProjectileTransform>();
        components.Register<FlipProjectileTransform>();
        components.Register<FaceSpawnerProjectileTransform>();
        components.Register<RandomSprite>();
        components.Register<SlamProjectileTransform>();
        components.Register<SlamPathProjectileTransform>();
        components.Register<SlideProjectileTransform>();
        components.Register<ContinousRotation>();
        components.Register<FlipXWithZRotation>();
        components.Register<ProjectileVisual>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor
