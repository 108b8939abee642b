/*
 * Shows the weapon an agent holds. The override methods run when the weapon changes: they rebuild
 * the models under the parents and pass sprites, icon and animation type to the cat display. Every
 * presenting pass then refreshes the one shared _weaponDisplayContext and hands it to each model
 * and to the collection gun, in that order, so the displays work from the current look direction.
 * The Follow methods at the end turn such a context into rotation, sorting order, visibility and
 * flipping.
 */
#include "weapons/display/AgentWeaponDisplay.h"

#include <cmath>

#include "agents/AgentDirection.h"
#include "agents/AgentServices.h"
#include "core/settings/ApplicationSettings.h"
#include "core/util/DirectionHelper.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/render/SpriteRenderer.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/display/WeaponDisplayAsset.h"
#include "weapons/model/WeaponProperties.h"

namespace Quillmoor::Weapons::Display {

void AgentWeaponDisplay::Awake() {
    // The slots start empty until Local_OverrideWeaponDisplayInstance fills them, while the
    // collection gun keeps its configured instance and only gets the context.
    for (auto& entry : _activeWeaponDisplayInstances) entry.Reset();
    if (WeaponDisplay* gun = _collectionGunDisplayInstance.Get()) gun->Initialize(_weaponDisplayContext);
    Local_ShowActiveWeapon();
    Local_HideCollectionGun();
}

void AgentWeaponDisplay::SetParentsActive(bool active) {
    // Switches the parents and not the models, so the setting stays in place when a model below
    // them is replaced.
    for (auto& parent : _activeWeaponDisplayParents)
        if (loom::Transform* at = parent.Get()) at->gameObject()->SetActive(active);
}

void AgentWeaponDisplay::SetCollectionGunActive(bool active) {
    if (loom::Transform* at = _collectionGunDisplayParent.Get()) at->gameObject()->SetActive(active);
}

void AgentWeaponDisplay::Local_OverrideWeaponDisplayInstance(const WeaponDisplayAsset* displayAsset) {
    for (size_t index = 0; index < _activeWeaponDisplayInstances.size(); ++index) {
        // The old model goes first, so there are never more than four.
        if (WeaponDisplay* old = _activeWeaponDisplayInstances[index].Get()) {
            loom::GameObject* object = old->gameObject();
            // Detached first, so the parent no longer counts the old model among its children,
            // whenever the destruction takes effect.
            object->transform()->SetParent(nullptr);
            loom::Object::Destroy(object);
        }
        // Emptied before the checks below, so a null asset or a missing parent leaves an empty
        // slot and no handle to the destroyed model. Passing null is thus the way to clear all
        // models.
        _activeWeaponDisplayInstances[index].Reset();
        loom::Transform* parent = _activeWeaponDisplayParents[index].Get();
        if (!displayAsset || !parent) continue;
        loom::GameObject* made = nullptr;
        // The prefab wins over the icon. With neither, nothing is made and the slot stays empty.
        if (!displayAsset->WeaponDisplayPrefab.empty()) {
            made = loom::Instantiate(displayAsset->WeaponDisplayPrefab.key, parent->gameObject());
        } else if (!displayAsset->Icon.empty()) {
            // A weapon without a model of its own is held as the art set's
            // drawing of its icon.
            made = loom::GameObject::Create("WeaponModel", parent->gameObject());
            made->AddComponent<loom::render::SpriteRenderer>()->SetArt(displayAsset->Icon);
        }
        if (!made) continue;
        // Position, rotation and scale of the new root are reset, so the parent alone places the
        // weapon and offsets on a prefab's root have no effect.
        made->transform()->SetLocalPosition({});
        made->transform()->SetLocalRotation(loom::Quaternion::identity());
        made->transform()->SetLocalScale({1, 1, 1});
        // One order for all sprites found, replacing what the prefab set on them.
        for (auto* sprite : made->GetComponentsInChildren<loom::render::SpriteRenderer>(true))
            sprite->SetSortingOrder(WeaponDisplaySortingOrder);
        WeaponDisplay* display = made->GetComponent<WeaponDisplay>();
        // A prefab may bring its own WeaponDisplay on the root; a model drawn from the icon gets a
        // plain one here.
        if (!display) display = made->AddComponent<WeaponDisplay>();
        display->Initialize(_weaponDisplayContext);
        _activeWeaponDisplayInstances[index] = loom::Handle<WeaponDisplay>(display);
    }
}

Agents::ICatDisplay* AgentWeaponDisplay::CatDisplay() {
    // A configured getter takes precedence even when it returns null; findCatDisplay is asked only
    // if no getter is set.
    if (_isoCatDisplay) return _isoCatDisplay();
    return findCatDisplay ? findCatDisplay(*this) : nullptr;
}

namespace {
// A missing reference is a configuration fault: say which, change nothing.
void WarnNull(const char* type) {
    loom::Log::Warning(std::string("The property of type ") + type + " is null!");
}
}  // namespace

void AgentWeaponDisplay::Local_OverrideHandheldVisuals(const WeaponDisplayAsset* displayAsset) {
    Agents::ICatDisplay* cat = CatDisplay();
    if (!cat) return WarnNull("IsoCatDisplay");
    if (!displayAsset) return WarnNull("WeaponDisplayAsset");
    cat->Local_OverrideHandheldSprites(displayAsset->HandheldFrontDisplaySprite,
                                       displayAsset->HandheldBackDisplaySprite);
}

void AgentWeaponDisplay::Local_OverrideSelectWeaponVisuals(
    const Core::Weapons::WeaponProperties* properties) {
    Agents::ICatDisplay* cat = CatDisplay();
    if (!cat) return WarnNull("IsoCatDisplay");
    // Null properties are reported as a missing display asset. Past the next check, properties is
    // known to be non-null, which the animation line relies on.
    const WeaponDisplayAsset* displayAsset = properties ? properties->Display() : nullptr;
    if (!displayAsset) return WarnNull("WeaponDisplayAsset");
    cat->Local_OverrideSelectWeaponIcon(displayAsset->Icon);
    cat->Local_UpdateWeaponAnimationType(static_cast<int32_t>(properties->Animation().WeaponAnimationType()));
}

void AgentWeaponDisplay::Local_UpdateWeaponDisplayContext() {
    // Without a direction component the last look direction stays in the context.
    if (Agents::AgentDirection* direction = _agentDirection.Get()) {
        const loom::Vector2 look = direction->LocalNetwork_LookDirection_Normalized();
        _weaponDisplayContext.LookDirection_Normalized = loom::Vector3(look.x, look.y, 0);
    }
    AgentWeaponController* controller = _weaponController.Get();
    // Either flag is enough. Clearing the states before each render keeps a display that is only
    // for show out of attack and skill poses; FollowLookDirection, for one, then always follows
    // the look direction.
    if ((controller && controller->IsVisualsOnly()) || _isVisualOnly) {
        _weaponDisplayContext.IsInComboAttackDuration = false;
        _weaponDisplayContext.IsInChargeAttackDuration = false;
        _weaponDisplayContext.IsInSkillDuration = false;
    }
}

void AgentWeaponDisplay::Local_RenderAllWeaponDisplayInstances() {
    for (auto& entry : _activeWeaponDisplayInstances)
        if (WeaponDisplay* display = entry.Get()) display->OnRender(_weaponDisplayContext);
    if (WeaponDisplay* gun = _collectionGunDisplayInstance.Get()) gun->OnRender(_weaponDisplayContext);
}

void AgentWeaponDisplay::RenderIfPresenting() {
    // A dedicated server presents nothing, so the context is not refreshed there either.
    if (Settings::ApplicationSettings::IsDedicatedServer()) return;
    Local_UpdateWeaponDisplayContext();
    Local_RenderAllWeaponDisplayInstances();
}

void AgentWeaponDisplay::Render() {
    // Render and Update test _isVisualOnly the opposite way, so only one of them presents a given
    // display.
    if (!_isVisualOnly) RenderIfPresenting();
}

void AgentWeaponDisplay::Update() {
    if (_isVisualOnly) RenderIfPresenting();
}

float FollowLookDirection::AngleFromDown(loom::Vector3 look) {
    // From (0, -1): the cross product is look.x, the dot product -look.y.
    constexpr float kDegrees = 57.29577951308232f;
    // Down (0, -1) gives 0 degrees, right (1, 0) gives 90, left (-1, 0) gives -90 and up (0, 1)
    // gives 180.
    return std::atan2(look.x, -look.y) * kDegrees;
}

void FollowLookDirection::Follow(const WeaponDisplayContext& context) {
    loom::Transform* target = _rotateTarget.Get();
    if (!target) return;
    // Both flags are needed. 180 is what AngleFromDown gives for straight up, set here as a local
    // angle, so it turns along with the target's parent.
    if (context.IsInSkillDuration && context.IsLookUpInSkillDuration) {
        const loom::Vector3 own = transform()->localEulerAngles();
        target->SetLocalEulerAngles({own.x, own.y, 180.0f});
        return;
    }
    // World angles this time, so a rotated parent does not add to the aim. X and y come from this
    // component's own transform, not from the target.
    const loom::Vector3 own = transform()->eulerAngles();
    target->SetEulerAngles({own.x, own.y, AngleFromDown(context.LookDirection_Normalized)});
}

namespace {
loom::Vector2 Look(const WeaponDisplayContext& context) {
    return {context.LookDirection_Normalized.x, context.LookDirection_Normalized.y};
}
void SetOn(const loom::Handle<loom::GameObject>& object, bool on) {
    if (loom::GameObject* o = object.Get()) o->SetActive(on);
}
}  // namespace

void FollowPlayerSortingOrder::Follow(const WeaponDisplayContext& context) {
    // Facing front lifts the group above whatever is sorted at 0; facing away puts it back to 0.
    if (loom::render::SortingGroup* group = _targetSortingGroup.Get())
        group->sortingOrder = DirectionHelper::IsFrontFacing(Look(context)) ? 1 : 0;
}

void FrontAndBackDisplayToggle::Follow(const WeaponDisplayContext& context) {
    const loom::Vector2 look = Look(context);
    // Without a back display the front one serves both directions: it is never toggled, only
    // flipped. With one, the flip applies to whichever of the two is now shown.
    loom::GameObject* flipped = _frontDisplay.Get();
    if (loom::GameObject* back = _backDisplay.Get()) {
        const bool front = DirectionHelper::IsFrontFacing(look);
        SetOn(_frontDisplay, front);
        back->SetActive(!front);
        if (!front) flipped = back;
    }
    if (!_flipY || !flipped) return;
    const loom::Vector3 scale = flipped->transform()->localScale();
    flipped->transform()->SetLocalScale(
        {scale.x, DirectionHelper::IsLeftFacing(look) ? 1.0f : -1.0f, scale.z});
}

void FrontBackLeftRightDisplayToggle::Follow(const WeaponDisplayContext& context) {
    const loom::Vector2 look = Look(context);
    const bool front = DirectionHelper::IsFrontFacing(look);
    const bool left = DirectionHelper::IsLeftFacing(look);
    // The four conditions exclude each other, so one display is on at a time: facing front and
    // right turns on _frontRightDisplay and turns the other three off. SetOn skips a display that
    // is not set.
    SetOn(_frontLeftDisplay, front && left);
    SetOn(_frontRightDisplay, front && !left);
    SetOn(_backLeftDisplay, !front && left);
    SetOn(_backRightDisplay, !front && !left);
}

}  // namespace Quillmoor::Weapons::Display
