/*
 * Shows, places and hides the aim telegraph sprite for the local player's weapon or skill. A touch
 * start fetches the telegraph properties and keeps them if the telegraph may be shown; moves and
 * auto aim work from the kept copy and do nothing without one. Placing goes through Place, which
 * turns and moves the sprite and then reports its world position. A touch end drops the copy and
 * leaves the hiding to the next Update.
 */
#include "weapons/telegraph/AimTelegraph.h"

#include <cmath>

#include "agents/player/PlayerInputAction.h"
#include "core/data/GearDefinitions.h"
#include "net/GameHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/skills/AgentSkillController.h"

namespace Quillmoor::Weapons {

namespace {

float Length(loom::Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

loom::Vector2 Normalized(loom::Vector2 v) {
    const float length = Length(v);
    // A vector of almost no length gives zero instead of a division by a tiny number; (3, 4) gives
    // (0.6, 0.8).
    return length <= 0.00001f ? loom::Vector2{0.0f, 0.0f} : loom::Vector2{v.x / length, v.y / length};
}

bool SkillAutoAim() {
    // A function installed in isSkillAutoAim takes the place of the game handler's setting.
    return AimTelegraph::isSkillAutoAim ? AimTelegraph::isSkillAutoAim()
                                        : Networking::GameHandler::isSkillAutoAim();
}

bool AutoAim() {
    if (AimTelegraph::isAutoAim) return AimTelegraph::isAutoAim();
    auto* input = Agents::PlayerInputAction::Instance();
    // Without an input instance auto aim counts as off.
    return input && input->IsAutoAim();
}

void SendPosition(loom::Vector2 position) {
    // Returns at once, so an installed receiver gets the position instead of the player input, not
    // as well as it.
    if (AimTelegraph::setTelegraphPosition) return AimTelegraph::setTelegraphPosition(position);
    if (auto* input = Agents::PlayerInputAction::Instance()) input->SetTelegraphPosition(position);
}

}  // namespace

// Reads the values once, so moves and auto aim keep the distance and height found at the touch
// start even if the weapon's properties change in between.
AimTelegraph::Held AimTelegraph::Held::From(const Core::Weapons::ISkillTelegraphProperties& p) {
    Held h;
    h.hasTelegraph = p.HasTelegraph();
    h.image = p.TelegraphImage();
    h.drawMode = p.TelegraphDrawMode();
    h.lookAtAimDirection = p.TelegraphLookAtAimDirection();
    h.dynamicRange = p.TelegraphDynamicRange();
    h.distance = p.TelegraphDistance();
    h.height = p.TelegraphHeight();
    h.scale = p.TelegraphScale();
    return h;
}

std::optional<AimTelegraph::Held> AimTelegraph::Local_TryGetTelegraphProperties(ESkillType type) const {
    AgentWeaponController* weapons = _weaponController.Get();
    if (type == ESkillType::WeaponBasicAttack) {
        // Having no weapon in hand is a normal case and stays silent, while a weapon without a
        // model is logged below.
        if (!weapons || weapons->Network_ActiveWeapon().IsEmpty()) return std::nullopt;
        const Core::Weapons::Weapon* model = weapons->ActiveWeaponModel();
        if (!model) {
            Logger::LogError(
                "AgentWeaponController.Local_TryGetTelegraphProperties: Requested WeaponBasicAttack but "
                "_localNetwork_activeWeapon is null!");
            return std::nullopt;
        }
        return Held::From(model->Properties()->Telegraph());
    }
    AgentSkillController* skills = _skillController.Get();
    const GearSkillSO* skill = nullptr;
    if (!skills || !skills->Network_TryGetSkillSO(type, skill) || !skill) return std::nullopt;
    // A skill's telegraph can depend on its context and runtime properties, so both are gathered
    // anew at each fetch.
    const auto context = GearSkillUtilities::GetSkillContext(skills->_agent.Get());
    const auto properties = GearSkillUtilities::GetSkillRuntimeProperties(type);
    return Held::From(skill->GetSkillTelegraphProperties(context, properties));
}

bool AimTelegraph::IsShowTelegraph(ESkillType type, const std::optional<Held>& properties) const {
    if (!properties || !properties->hasTelegraph || properties->image.empty()) return false;
    AgentSkillController* skills = _skillController.Get();
    // A running skill blocks every telegraph, the basic attack's included.
    if (skills && skills->Network_IsAnySkillActive()) return false;
    switch (type) {
        case ESkillType::MainSkill:
        case ESkillType::AugmentSkill: {
            Service::GearSkillNetworkStateService* state = nullptr;
            // A skill without a state service has no known cooldown or stack limit, so it counts
            // as ready.
            if (!skills || !skills->Network_TryGetSkillNetworkStateService(type, state) || !state)
                return true;
            return !state->Network_IsInCooldownOrNoMoreStack();
        }
        case ESkillType::WeaponBasicAttack: {
            AgentWeaponController* weapons = _weaponController.Get();
            // The basic attack shows its telegraph only while the weapon winds up.
            return weapons && weapons->IsInWindupState();
        }
        default:
            return true;
    }
}

loom::Vector2 AimTelegraph::DirectionFor(ESkillType type) const {
    AgentWeaponController* weapons = _weaponController.Get();
    // A zero direction makes Place use angle 0 and leaves a fixed-distance telegraph at the local
    // origin, raised only by its height.
    if (!weapons) return {0.0f, 0.0f};
    if (type == ESkillType::WeaponBasicAttack)
        return weapons->Network_GetActiveWeaponAimDirection_Normalized();
    // The look direction comes with a length of its own, which would otherwise stretch the
    // telegraph's distance.
    return Normalized(weapons->Network_GetLookDirection_Unnormalized());
}

void AimTelegraph::SetShown(bool shown) {
    if (auto* sprite = _telegraph.Get()) sprite->gameObject()->SetActive(shown);
}

bool AimTelegraph::IsShown() const {
    auto* sprite = _telegraph.Get();
    return sprite && sprite->gameObject()->activeSelf();
}

void AimTelegraph::Place(const Held& held, loom::Vector2 direction, loom::Vector2 offset) {
    auto* sprite = _telegraph.Get();
    if (!sprite) return;
    loom::Transform* t = sprite->transform();
    // Turns radians into degrees, so a direction of (0, 1) gives 90. A telegraph that does not
    // follow the aim is set back to 0, clearing the angle an earlier one left.
    const float angle = held.lookAtAimDirection ? std::atan2(direction.y, direction.x) * 57.29578f : 0.0f;
    t->SetLocalRotation(loom::Quaternion::Euler(0.0f, 0.0f, angle));
    const loom::Vector3 local = t->localPosition();
    // The height is added to the y offset, and z keeps its value so that the sprite's depth does
    // not change.
    t->SetLocalPosition({offset.x, offset.y + held.height, local.z});
    // Read after the local position is set, so the report carries the new place.
    const loom::Vector3 world = t->position();
    SendPosition({world.x, world.y});
}

void AimTelegraph::Local_UpdateTelegraph_OnTouchStart(ESkillType type) {
    const std::optional<Held> fetched = Local_TryGetTelegraphProperties(type);
    // Properties are kept only if the telegraph may be shown, which is what lets later moves and
    // auto aim act.
    if (IsShowTelegraph(type, fetched)) _local_telegraphProperties = fetched;
    if (!_local_telegraphProperties || !fetched) return;
    const Held& held = *fetched;
    if (auto* sprite = _telegraph.Get()) {
        // The picture the weapon or skill names, from the art set.
        if (sprite->art() != held.image) sprite->SetArt(held.image);
        sprite->SetDrawMode(held.drawMode);
        sprite->SetSize(held.scale);
        // The negative x scale mirrors the picture left to right.
        sprite->transform()->SetLocalScale({-1.0f, 1.0f, 1.0f});
    }
    loom::Vector2 direction;
    if (type == ESkillType::WeaponBasicAttack) {
        SetShown(true);
        direction = DirectionFor(type);
    } else if (SkillAutoAim()) {
        // Auto aim places it each frame; until then it reports where it is.
        if (auto* sprite = _telegraph.Get()) {
            const loom::Vector3 world = sprite->transform()->position();
            SendPosition({world.x, world.y});
        }
        return;
    } else {
        SetShown(true);
        direction = DirectionFor(type);
    }
    // At the touch start there is no drag to measure a lob by, so a dynamic range begins at its
    // shortest distance.
    const float d = held.dynamicRange ? LOB_MIN_DISTANCE : held.distance;
    Place(held, direction, {direction.x * d, direction.y * d});
}

void AimTelegraph::Local_UpdateTelegraph_OnTouchMove(ESkillType type, loom::Vector2 touchAimPosition,
                                                     float touchMaxRadius) {
    if (!_local_telegraphProperties) return;
    SetShown(true);
    const Held& held = *_local_telegraphProperties;
    const loom::Vector2 direction = DirectionFor(type);
    // For a dynamic range the touch decides the place and the direction only turns the sprite;
    // otherwise the direction decides both.
    const loom::Vector2 offset =
        held.dynamicRange
            ? GetLobLocalPositionFromTouchAimPosition(touchAimPosition, touchMaxRadius, held.distance)
            : loom::Vector2{direction.x * held.distance, direction.y * held.distance};
    Place(held, direction, offset);
}

void AimTelegraph::Local_UpdateTelegraph_OnUpdateAutoAim(loom::Vector2 aimDirection) {
    if (!AutoAim() || !_local_telegraphProperties) return;
    SetShown(true);
    const Held& held = *_local_telegraphProperties;
    const loom::Vector2 direction = Normalized(aimDirection);
    // The lob takes the raw aim vector because its length sets how far the telegraph goes; the
    // normalized one would lose that.
    const loom::Vector2 offset =
        held.dynamicRange ? GetLobLocalPositionFromUnnormalizedAimDirection(aimDirection, held.distance)
                          : loom::Vector2{direction.x * held.distance, direction.y * held.distance};
    Place(held, direction, offset);
}

void AimTelegraph::Local_UpdateTelegraph_OnTouchEnd() {
    // Dropping the properties at once keeps later moves and auto aim from showing the sprite again
    // before a new touch.
    _local_telegraphProperties.reset();
    _local_hideTelegraphOnNextUpdate = true;
}

void AimTelegraph::Local_OnEnterWindupState() {
    const std::optional<Held> fetched = Local_TryGetTelegraphProperties(ESkillType::WeaponBasicAttack);
    // Only switches the sprite on: it stays where it was last placed, and the kept properties are
    // not touched.
    if (fetched && fetched->hasTelegraph) SetShown(true);
}

void AimTelegraph::Update() {
    if (!_local_hideTelegraphOnNextUpdate) return;
    // Cleared before hiding, so one touch end hides the sprite once and later frames leave it
    // alone.
    _local_hideTelegraphOnNextUpdate = false;
    SetShown(false);
}

loom::Vector2 AimTelegraph::GetLobLocalPositionFromTouchAimPosition(loom::Vector2 touch, float radius,
                                                                    float distance) {
    // Avoids dividing by a zero radius.
    if (radius == 0.0f) return {0.0f, 0.0f};
    // Scales the drag to the range: with radius 100 and distance 8, a touch at (50, 0) gives (4,
    // 0), before the minimum below is applied.
    loom::Vector2 p{touch.x / radius * distance, touch.y / radius * distance};
    const float length = Length(p);
    // A shorter lob is pushed out to the minimum along its own direction. A touch at the exact
    // centre has no direction and stays at zero.
    if (length > 0.0f && length < LOB_MIN_DISTANCE)
        p = {p.x / length * LOB_MIN_DISTANCE, p.y / length * LOB_MIN_DISTANCE};
    return p;
}

loom::Vector2 AimTelegraph::GetLobLocalPositionFromUnnormalizedAimDirection(loom::Vector2 v, float distance) {
    const float length = Length(v);
    const loom::Vector2 direction = Normalized(v);
    // Lengths from the minimum up to the distance pass unchanged, and others are moved to the
    // nearer limit. With a distance of 5 and a minimum below that, (6, 8) has length 10 and comes
    // back as (3, 4).
    if (length < LOB_MIN_DISTANCE) return {direction.x * LOB_MIN_DISTANCE, direction.y * LOB_MIN_DISTANCE};
    if (length > distance) return {direction.x * distance, direction.y * distance};
    return v;
}

}  // namespace Quillmoor::Weapons
