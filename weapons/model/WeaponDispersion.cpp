/*
 * Moves the networked dispersion angle after shots and on ticks, and turns it into a volley's
 * random offset. Each write goes through SetLimited, which keeps the angle within the definition's
 * limits. The angle lives only in the network state, so the component itself holds nothing to roll
 * back.
 */
#include "weapons/model/WeaponDispersion.h"

#include "core/util/DeterministicRandom.h"

namespace Quillmoor::Core::Weapons {

WeaponDispersion::WeaponDispersion(const WeaponRuntimeContext& context,
                                   std::shared_ptr<const WeaponNetworkState> networkState,
                                   const WeaponDispersionProperties& properties)
    : _context(context), _networkState(std::move(networkState)), _properties(properties) {
    SetLimited(_properties.MinDispersion());
}

void WeaponDispersion::SetLimited(float angle) {
    if (angle < _properties.MinDispersion()) {
        angle = _properties.MinDispersion();
    } else if (angle > _properties.MaxDispersion()) {
        angle = _properties.MaxDispersion();
    }
    _networkState->Dispersion().SetAngle(angle);
}

// Despite the name, the angle grows here with DecreasePerShot, up to the maximum.
void WeaponDispersion::TryDecreaseDispersionOnTick() {
    if (!_networkState->Trigger().IsPressed()) RevertDispersionOnTick();
}

void WeaponDispersion::RevertDispersionOnTick() {
    const float step = _properties.DispersionRevertRate() * _context.DeltaTime();
    const float angle = _networkState->Dispersion().GetAngle();
    SetLimited(_properties.Mode() == EWeaponDispersionMode::IncreasePerShot ? angle - step : angle + step);
}

void WeaponDispersion::ChangeDispersionAfterFire() {
    const float change = _properties.DispersionChangePerShot();
    const float angle = _networkState->Dispersion().GetAngle();
    // With zero dispersion on, the angle reads as 0, so the change counts from 0 and not from the
    // stored angle.
    SetLimited(_properties.Mode() == EWeaponDispersionMode::IncreasePerShot ? angle + change
                                                                            : angle - change);
}

float WeaponDispersion::GetCurrentRandomDispersionAngle() const {
    const float r =
        Common::Utilities::DeterministicRandom::GetRandomValueBetweenZeroAndOne(_networkState->CurrentTick());
    // Centred on the aim, so the angle is the full width: at 10 degrees, an r of 0.9 gives +4 and
    // the offset stays within 5 either way. Calls within one tick draw the same r.
    return (r - 0.5f) * _networkState->Dispersion().GetAngle();
}

}  // namespace Quillmoor::Core::Weapons
