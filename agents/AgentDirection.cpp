/*
 * Turns raw aim and telegraph input into the values an agent exposes, replacing near-zero input
 * with the last usable one. An aim update stores the aim first, then asks the registered freeze
 * sources, and only if none holds does it derive both look directions from that aim. Freeze
 * sources are callbacks keyed by source and are asked anew on each query, so their owners have no
 * state to push here.
 */
#include "agents/AgentDirection.h"

#include <cmath>

#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

namespace {
// The engine's vector tolerance: a squared length below it counts as zero.
constexpr float kZeroSqr = 1e-10f;
// The square root of kZeroSqr, so the length test and the squared test draw the line at the same
// size.
constexpr float kNormalizeEpsilon = 1e-5f;

loom::Vector2 DefaultLook() {
    return {Settings::Const::DefaultLookDirection.x, Settings::Const::DefaultLookDirection.y};
}
}  // namespace

const char* ToString(EFreezeDirectionSource source) {
    switch (source) {
        case EFreezeDirectionSource::AgentFSM:
            return "AgentFSM";
        case EFreezeDirectionSource::IsUsingItem:
            return "IsUsingItem";
        case EFreezeDirectionSource::IsHoldingPickableItem:
            return "IsHoldingPickableItem";
        case EFreezeDirectionSource::WeaponController:
            return "WeaponController";
        case EFreezeDirectionSource::SkillController:
            return "SkillController";
    }
    return "Unknown";
}

// The two remembered values start at the default look, so a zero input that arrives before any
// real one still yields a direction.
AgentDirection::AgentDirection()
    : _localNetwork_LookDirection_Normalized(DefaultLook()),
      _localNetwork_LookDirection_Unnormalized(DefaultLook()),
      _lastUnnormalizedAimDirection(DefaultLook()),
      _lastTelegraphPosition(DefaultLook()) {}

// Aim (3, 4) has length 5 and gives the normalized look (0.6, 0.8). If (0, 2) arrives while
// frozen, the aim becomes (0, 2) but the look stays; a zero input after the freeze ends reuses (0,
// 2) and turns the look to (0, 1).
void AgentDirection::LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection(loom::Vector2 aimDirection) {
    if (aimDirection.sqrMagnitude() < kZeroSqr) aimDirection = _lastUnnormalizedAimDirection;
    _localNetwork_AimDirection_Unnormalized = aimDirection;
    _lastUnnormalizedAimDirection = aimDirection;
    if (Network_IsDirectionFrozen()) return;
    const float length = aimDirection.magnitude();
    _localNetwork_LookDirection_Normalized =
        length > kNormalizeEpsilon ? loom::Vector2{aimDirection.x / length, aimDirection.y / length}
                                   : loom::Vector2{};
    _localNetwork_LookDirection_Unnormalized = aimDirection;
}

// Freeze sources have no say here: the telegraph position keeps moving while the look direction is
// held.
void AgentDirection::LocalNetwork_UpdateTelegraphPosition(loom::Vector2 telegraphPosition) {
    if (telegraphPosition.sqrMagnitude() < kZeroSqr) telegraphPosition = _lastTelegraphPosition;
    _localNetwork_TelegraphPosition = telegraphPosition;
    _lastTelegraphPosition = telegraphPosition;
}

bool AgentDirection::Network_IsDirectionFrozen() const {
    for (const auto& [source, getter] : _freezeDirectionSources) {
        // An empty getter counts as not frozen; calling an empty std::function would throw.
        if (getter && getter()) return true;
    }
    return false;
}

// The first getter registered for a source wins. It is kept until removed, so whatever it captures
// has to live at least that long.
void AgentDirection::Network_TryAddFreezeDirectionSource(EFreezeDirectionSource source,
                                                         std::function<bool()> getter) {
    if (_freezeDirectionSources.contains(source)) {
        Logger::LogError(loom::Format(
            "AgentDirection.Network_TryAddFreezeDirectionSource: source {0} already exists! Ignoring...",
            source));
        return;
    }
    _freezeDirectionSources.emplace(source, std::move(getter));
}

void AgentDirection::Network_TryRemoveFreezeDirectionSource(EFreezeDirectionSource source) {
    if (_freezeDirectionSources.erase(source) == 0) {
        Logger::LogError(loom::Format(
            "AgentDirection.Network_TryRemoveFreezeDirectionSource: source {0} does not exist! Ignoring...",
            source));
    }
}

void AgentDirection::DEBUG_IsDirectionFrozen() const {
    for (const auto& [source, getter] : _freezeDirectionSources) {
        Logger::Log(loom::Format("{0} - isFrozen: {1}", source, getter && getter()));
    }
}

}  // namespace Quillmoor::Agents
