#pragma once
// The agent's displayed weapon models: one under each of the character's four
// facing rigs (up-left, down-left, down-right, up-right) and the collection
// gun's. Each rendered frame it refreshes the shared display context from the
// agent and renders the models with it. Presentation only: a dedicated
// server renders nothing.

#include <array>
#include <functional>

#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/render/SortingGroup.h"
#include "weapons/display/WeaponDisplay.h"

namespace Quillmoor::Agents {
class AgentDirection;
class ICatDisplay;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Core::Weapons {
class WeaponProperties;
}
namespace Quillmoor::Core::Weapons::Display {
class WeaponDisplayAsset;
}

namespace Quillmoor::Weapons {
class AgentWeaponController;
}

namespace Quillmoor::Weapons::Display {

using Core::Weapons::Display::WeaponDisplay;
using Core::Weapons::Display::WeaponDisplayAsset;
using Core::Weapons::Display::WeaponDisplayContext;

// Sorting order of every sprite in a displayed model, above the character.
inline constexpr int WeaponDisplaySortingOrder = 700;

class AgentWeaponDisplay : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(AgentWeaponDisplay)

    // Configuration, set before the component wakes.
    loom::Handle<Agents::AgentDirection> _agentDirection;
    loom::Handle<AgentWeaponController> _weaponController;
    bool _isVisualOnly = false;
    loom::Handle<loom::Transform> _collectionGunDisplayParent;
    loom::Handle<WeaponDisplay> _collectionGunDisplayInstance;
    std::array<loom::Handle<loom::Transform>, 4> _activeWeaponDisplayParents;
    // The character display whose rigs carry the hand-held sprites and the
    // selection icon. Unset: the display the cat layer finds for this object.
    std::function<Agents::ICatDisplay*()> _isoCatDisplay;
    static inline std::function<Agents::ICatDisplay*(AgentWeaponDisplay&)> findCatDisplay;

    const std::array<loom::Handle<loom::Transform>, 4>& ActiveWeaponDisplayParents() const {
        return _activeWeaponDisplayParents;
    }
    const std::array<loom::Handle<WeaponDisplay>, 4>& ActiveWeaponDisplayInstances() const {
        return _activeWeaponDisplayInstances;
    }
    const WeaponDisplayContext& Context() const { return _weaponDisplayContext; }

    void Awake() override;

    void Local_ShowActiveWeapon() { SetParentsActive(true); }
    void Local_HideActiveWeapon() { SetParentsActive(false); }
    void Local_ShowCollectionGun() { SetCollectionGunActive(true); }
    void Local_HideCollectionGun() { SetCollectionGunActive(false); }
    // Destroys the four models there are and makes the asset's under each
    // parent; an asset without a model (or none) leaves every entry empty.
    void Local_OverrideWeaponDisplayInstance(const WeaponDisplayAsset* displayAsset);
    // The character's hand-held sprites from the asset: front ones on the rigs
    // facing the viewer, back ones on the others.
    void Local_OverrideHandheldVisuals(const WeaponDisplayAsset* displayAsset);
    // The character's selection look: the asset's icon in its hand and the
    // weapon's way of holding it.
    void Local_OverrideSelectWeaponVisuals(const Core::Weapons::WeaponProperties* properties);
    Agents::ICatDisplay* CatDisplay();
    void Local_SetWeaponLookUpInSkillDuration(bool isLookUp) {
        _weaponDisplayContext.IsLookUpInSkillDuration = isLookUp;
    }
    void Local_UpdateWeaponDisplayContext();
    void Local_RenderAllWeaponDisplayInstances();

    // A networked model renders in the network's render step; a display-only
    // one in the engine's frame.
    void Render() override;
    void Update() override;

private:
    void SetParentsActive(bool active);
    void SetCollectionGunActive(bool active);
    void RenderIfPresenting();

    WeaponDisplayContext _weaponDisplayContext;
    std::array<loom::Handle<WeaponDisplay>, 4> _activeWeaponDisplayInstances;
};

// Turns its target to the look direction: 0° looking down, +90° to the right
// (counter-clockwise positive); pointed up while a skill asks the weapon to look up.
class FollowLookDirection : public loom::Component, public Core::Weapons::Display::IWeaponDisplayComponent {
public:
    LOOM_COMPONENT(FollowLookDirection)
    loom::Handle<loom::Transform> _rotateTarget;

    void Initialize(const WeaponDisplayContext& context) override { Follow(context); }
    void OnRender(const WeaponDisplayContext& context) override { Follow(context); }

    // The signed angle in degrees from straight down to `lookDirection`.
    static float AngleFromDown(loom::Vector3 lookDirection);

private:
    void Follow(const WeaponDisplayContext& context);
};

// Sorts its group in front of the character (order 1) while the look faces
// the viewer, behind it (0) otherwise.
class FollowPlayerSortingOrder : public loom::Component,
                                 public Core::Weapons::Display::IWeaponDisplayComponent {
public:
    LOOM_COMPONENT(FollowPlayerSortingOrder)
    loom::Handle<loom::render::SortingGroup> _targetSortingGroup;

    void Initialize(const WeaponDisplayContext& context) override { Follow(context); }
    void OnRender(const WeaponDisplayContext& context) override { Follow(context); }

private:
    void Follow(const WeaponDisplayContext& context);
};

// Shows the front model while the look faces the viewer and the back one
// otherwise; the shown one (the front one when there is no back one) is
// flipped upside down unless the look is to the left.
class FrontAndBackDisplayToggle : public loom::Component,
                                  public Core::Weapons::Display::IWeaponDisplayComponent {
public:
    LOOM_COMPONENT(FrontAndBackDisplayToggle)
    loom::Handle<loom::GameObject> _frontDisplay;
    loom::Handle<loom::GameObject> _backDisplay;
    bool _flipY = true;

    void Initialize(const WeaponDisplayContext& context) override { Follow(context); }
    void OnRender(const WeaponDisplayContext& context) override { Follow(context); }

private:
    void Follow(const WeaponDisplayContext& context);
};

// Exactly one of four models is on: by facing (front or back) and side.
class FrontBackLeftRightDisplayToggle : public loom::Component,
                                        public Core::Weapons::Display::IWeaponDisplayComponent {
public:
    LOOM_COMPONENT(FrontBackLeftRightDisplayToggle)
    loom::Handle<loom::GameObject> _frontLeftDisplay;
    loom::Handle<loom::GameObject> _frontRightDisplay;
    loom::Handle<loom::GameObject> _backLeftDisplay;
    loom::Handle<loom::GameObject> _backRightDisplay;

    void Initialize(const WeaponDisplayContext& context) override { Follow(context); }
    void OnRender(const WeaponDisplayContext& context) override { Follow(context); }

private:
    void Follow(const WeaponDisplayContext& context);
};

}  // namespace Quillmoor::Weapons::Display
