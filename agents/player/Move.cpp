/*
 * Steers a body by force: HandleInput turns the stick into a target velocity, with the direction
 * and speed that the modifier lists and flags select, and pushes the body toward it. With
 * acceleration switched off it holds the body to the last override velocity instead. Speeds and
 * directions are kept as encoded integers that SaveState and LoadState carry between ticks; the
 * kinematic sources are local and stay out of that state.
 */
#include "agents/player/Move.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/services/Logger.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

namespace {
// Squared length below which a stick or a velocity difference counts as zero: about 1e-10, the
// square of the 1e-5 limit that NormalisedOrZero uses.
constexpr float kMoveZeroSqr = 9.99999944e-11f;

// A vector too short to have a dependable direction gives zero rather than a division by nearly
// nothing.
loom::Vector2 NormalisedOrZero(loom::Vector2 v) {
    const float length = std::sqrt(v.sqrMagnitude());
    return length > 1e-5f ? v / length : loom::Vector2{};
}
}  // namespace

Move::Move(IMoveBody& body, TotalMultiplier speedMultiplier)
    : _body(body), _speedMultiplier(std::move(speedMultiplier)) {
    // The lists never outgrow their networked capacity; reserve it once so
    // no tick allocates.
    _network_isImmobileEnabledList.reserve(MAX_IMMOBILE_SOURCES);
    _network_isUnstoppableEnabledList.reserve(MAX_UNSTOPPABLE_SOURCES);
    _network_isIntangibleBuffEnabledList.reserve(MAX_INTANGIBLE_BUFF_SOURCES);
    _network_isIntangibleBuffEnabledSources.reserve(MAX_INTANGIBLE_ENABLE_SOURCE);
    _local_disableDynamicRigidbodySources.reserve(2);
}

Move::NetworkState Move::SaveState() const {
    NetworkState s;
    s.currentSpeed = _network_currentSpeed;
    s.currentAcceleration = _network_currentAcceleration;
    s.lastOverrideVelocity[0] = _network_lastOverrideVelocity[0];
    s.lastOverrideVelocity[1] = _network_lastOverrideVelocity[1];
    s.lastNormalizedInput[0] = _network_lastNormalizedInput[0];
    s.lastNormalizedInput[1] = _network_lastNormalizedInput[1];
    s.ignoreSpeedMultiplier = _network_ignoreSpeedMultiplier;
    s.isAccelerationEnabled = _network_isAccelerationEnabled;
    s.hasCheckedOnceIfIsOverrideVelocity = _network_hasCheckedOnceIfIsOverrideVelocity;
    s.useLastNormalizedInput = _network_useLastNormalizedInput;
    s.immobile = SourceList::From(_network_isImmobileEnabledList);
    s.unstoppable = SourceList::From(_network_isUnstoppableEnabledList);
    s.intangibleBuff = SourceList::From(_network_isIntangibleBuffEnabledList);
    s.intangibleEnabled = SourceList::From(_network_isIntangibleBuffEnabledSources);
    return s;
}

void Move::LoadState(const NetworkState& s) {
    _network_currentSpeed = s.currentSpeed;
    _network_currentAcceleration = s.currentAcceleration;
    _network_lastOverrideVelocity[0] = s.lastOverrideVelocity[0];
    _network_lastOverrideVelocity[1] = s.lastOverrideVelocity[1];
    _network_lastNormalizedInput[0] = s.lastNormalizedInput[0];
    _network_lastNormalizedInput[1] = s.lastNormalizedInput[1];
    _network_ignoreSpeedMultiplier = s.ignoreSpeedMultiplier != 0;
    _network_isAccelerationEnabled = s.isAccelerationEnabled != 0;
    _network_hasCheckedOnceIfIsOverrideVelocity = s.hasCheckedOnceIfIsOverrideVelocity != 0;
    _network_useLastNormalizedInput = s.useLastNormalizedInput != 0;
    s.immobile.To(_network_isImmobileEnabledList);
    s.unstoppable.To(_network_isUnstoppableEnabledList);
    s.intangibleBuff.To(_network_isIntangibleBuffEnabledList);
    s.intangibleEnabled.To(_network_isIntangibleBuffEnabledSources);
}

// A null speed falls back to kDefaultSpeed. The chosen speed is also kept unencoded in
// _defaultSpeed, for Network_ResetSpeed to return to.
void Move::OnSpawned(const float* catMovementSpeed, loom::Vector2 defaultLookDirection) {
    _defaultSpeed = catMovementSpeed ? *catMovementSpeed : kDefaultSpeed;
    _defaultAcceleration = kDefaultAcceleration;
    _network_currentSpeed = Speed::Encode(_defaultSpeed);
    _network_ignoreSpeedMultiplier = false;
    _network_currentAcceleration = Speed::Encode(_defaultAcceleration);
    _network_isAccelerationEnabled = true;
    _network_isImmobileEnabledList.clear();
    _network_isUnstoppableEnabledList.clear();
    _network_isIntangibleBuffEnabledList.clear();
    _network_isIntangibleBuffEnabledSources.clear();
    _network_useLastNormalizedInput = false;
    // The look direction seeds the last input, so an agent that turns unstoppable before its stick
    // ever moved already has a way to go.
    _network_lastNormalizedInput[0] = Fine::Encode(defaultLookDirection.x);
    _network_lastNormalizedInput[1] = Fine::Encode(defaultLookDirection.y);
    _local_disableDynamicRigidbodySources.clear();
    Local_UpdateRigidbodyDynamic();
}

loom::Vector2 Move::Network_LastNormalizedInput() const {
    return {Fine::Decode(_network_lastNormalizedInput[0]), Fine::Decode(_network_lastNormalizedInput[1])};
}

// Takes the acceleration needed to reach the target within one tick, caps it at the current limit
// and applies it times the mass. With a limit of 20, a tick of 0.05 s and a body at rest, a target
// of 2.4 needs 48 and is cut to 20, which adds about 1 to the speed in that tick.
void Move::HandleInput(loom::Vector2 stick, float tickDeltaTime, float timeScale) {
    // A released stick leaves the stored direction as it was, which is what steering by the last
    // direction relies on.
    if (stick.sqrMagnitude() >= kMoveZeroSqr) {
        const loom::Vector2 n = NormalisedOrZero(stick);
        _network_lastNormalizedInput[0] = Fine::Encode(n.x);
        _network_lastNormalizedInput[1] = Fine::Encode(n.y);
    }
    if (!_network_isAccelerationEnabled) {
        TryForceOverrideVelocityOnTick();
        return;
    }
    const loom::Vector2 target = Network_GetRuntimeDirection(stick) * Network_GetRuntimeSpeed();
    const float a = Network_CurrentAcceleration();
    loom::Vector2 need = (target - _body.Velocity()) / tickDeltaTime;
    if (need.sqrMagnitude() > a * a) need = NormalisedOrZero(need) * a;
    if (timeScale > 0.0f) _body.AddForce(need * _body.Mass());
}

// Unstoppable comes first and ignores the stick: the agent goes on along its last direction, or to
// the right when that is zero, for example after Network_OnDisabledBehavior cleared it.
loom::Vector2 Move::Network_GetRuntimeDirection(loom::Vector2 playerInput) const {
    const loom::Vector2 last = Network_LastNormalizedInput();
    if (Network_IsUnstoppable()) return last.sqrMagnitude() > 0.0f ? last : loom::Vector2{1.0f, 0.0f};
    if (_network_useLastNormalizedInput) return last;
    return playerInput;
}

// Immobile wins over everything else, so even an unstoppable agent gets a target speed of zero.
// With multipliers ignored, or no multiplier function, the bare networked speed counts.
float Move::Network_GetRuntimeSpeed() const {
    if (Network_IsImmobile()) return 0.0f;
    const float speed = Network_CurrentSpeed();
    if (_network_ignoreSpeedMultiplier || !_speedMultiplier) return speed;
    return speed * _speedMultiplier();
}

void Move::Network_OnDisabledBehavior() {
    _network_lastNormalizedInput[0] = _network_lastNormalizedInput[1] = 0;
    _body.SetVelocity({});
}

// Sets the velocity now and lowers the checked flag, so that the next tick with acceleration off
// compares the body with this target.
void Move::Network_OverrideRigidbodyVelocity(loom::Vector2 velocity) {
    _body.SetVelocity(velocity);
    _network_lastOverrideVelocity[0] = Fine::Encode(velocity.x);
    _network_lastOverrideVelocity[1] = Fine::Encode(velocity.y);
    _network_hasCheckedOnceIfIsOverrideVelocity = false;
}

// Runs at most once per override: the flag goes up before the comparison, so what later collisions
// do to the velocity is not corrected.
void Move::TryForceOverrideVelocityOnTick() {
    if (_network_hasCheckedOnceIfIsOverrideVelocity) return;
    _network_hasCheckedOnceIfIsOverrideVelocity = true;
    const loom::Vector2 target{Fine::Decode(_network_lastOverrideVelocity[0]),
                               Fine::Decode(_network_lastOverrideVelocity[1])};
    const loom::Vector2 actual = _body.Velocity();
    if ((actual - target).sqrMagnitude() >= kMoveZeroSqr) {
        Logger::Log(loom::Format(
            "Move.CheckIfIsOverrideVelocity: Velocity not match! Correcting... actual: {0}, target {1}",
            actual.ToString(), target.ToString()));
        _body.SetVelocity(target);
    }
}

// Does not look for duplicates: a source added twice takes two places and needs two removals,
// unlike the intangible-enable list. A full list refuses the source, which keeps it within what
// the networked list can carry.
bool Move::AddSource(std::vector<int32_t>& list, int32_t source, int capacity) {
    if (static_cast<int>(list.size()) >= capacity) {
        Logger::LogError(
            loom::Format("Move: source {0} refused, the list already holds {1}", source, capacity));
        return false;
    }
    list.push_back(source);
    return true;
}

void Move::RemoveSource(std::vector<int32_t>& list, int32_t source) {
    auto it = std::find(list.begin(), list.end(), source);
    if (it != list.end()) list.erase(it);
}

void Move::Network_RemoveUnstoppable(int32_t source) {
    Logger::Log("Unstoppable removed");
    RemoveSource(_network_isUnstoppableEnabledList, source);
}

bool Move::Network_AddIntangibleBuff(int32_t source) {
    return AddSource(_network_isIntangibleBuffEnabledList, source, MAX_INTANGIBLE_BUFF_SOURCES);
}

void Move::Network_RemoveIntangibleBuff(int32_t source) {
    Logger::Log("Intangible removed");
    RemoveSource(_network_isIntangibleBuffEnabledList, source);
}

void Move::Network_EnableIntangible(EEnableIntangibleSource source) {
    auto& list = _network_isIntangibleBuffEnabledSources;
    if (std::find(list.begin(), list.end(), source) == list.end() &&
        static_cast<int>(list.size()) < MAX_INTANGIBLE_ENABLE_SOURCE)
        list.push_back(source);
}

void Move::Network_DisableIntangible(EEnableIntangibleSource source) {
    std::erase(_network_isIntangibleBuffEnabledSources, source);
}

// Each source holds the body kinematic on its own; the body turns dynamic only when the last one
// lets go.
void Move::Local_SetRigidbodyKinematic(EDisableDynamicRigidbodySource source) {
    auto& list = _local_disableDynamicRigidbodySources;
    if (std::find(list.begin(), list.end(), source) == list.end()) list.push_back(source);
    Local_UpdateRigidbodyDynamic();
}

void Move::Local_SetRigidbodyDynamic(EDisableDynamicRigidbodySource source) {
    std::erase(_local_disableDynamicRigidbodySources, source);
    Local_UpdateRigidbodyDynamic();
}

void Move::Local_UpdateRigidbodyDynamic() {
    const auto count = _local_disableDynamicRigidbodySources.size();
    Logger::Log(loom::Format(
        "Move.Local_UpdateRigidbodyDynamic: _local_disableDynamicRigidbodySources.Count: {0}!", count));
    _body.SetKinematic(count > 0);
}

}  // namespace Quillmoor::Agents
