/*
 * Declares two controllers that hold no revive state of their own, only accessors to it, and that
 * meet through a detector. The reviver's controller gets a dead agent's controller from the
 * caller, registers its own network id there and stores the dead agent's id; from then on it finds
 * that agent again by id through the detector. The dead agent's controller owns the timer and the
 * list of revivers. Each side reports changes through its own signals, and each needs its tick
 * step run for a revive to end on both.
 */
#pragma once
// Reviving a downed team mate, without the engine: the dead agent's side
// (a timer that stacked revivers shorten in proportion) and the reviver's
// side. Every value lives in the agent-side components' networked state and
// is reached through the accessors they inject, so the same logic runs on
// the state authority and in the input authority's prediction.

#include <cstdint>
#include <functional>

#include "core/settings/RegionIp.h"
#include "platform/engine/Signal.h"

namespace Quillmoor::Core::Revive {

class BeingRevivedProperties {
public:
    float BaseReviveDuration() const { return _baseReviveDuration; }
    BeingRevivedProperties& WithBaseReviveDuration(float duration) {
        _baseReviveDuration = duration;
        return *this;
    }

private:
    // In seconds. Left at 0, a revive completes in the call that starts it.
    float _baseReviveDuration = 0.0f;
};

// The accessors through which the dead agent's controller reads and writes its state. None is
// checked before use, and calling an empty std::function throws std::bad_function_call, so inject
// them all before the controller runs. A getter and its setter must reach the same value, because
// the logic reads back what it has written.
class BeingRevivedNetworkState {
public:
    template <class T>
    using Getter = std::function<T()>;
    template <class T>
    using Setter = std::function<void(T)>;

    BeingRevivedNetworkState& WithCurrentTick(Getter<int32_t> g) { return Set(_currentTick, std::move(g)); }
    BeingRevivedNetworkState& WithNetworkID(Getter<uint32_t> g) { return Set(_networkID, std::move(g)); }
    BeingRevivedNetworkState& WithIsDead(Getter<bool> g) { return Set(_isDead, std::move(g)); }
    BeingRevivedNetworkState& WithIsBeingRevived(Getter<bool> g, Setter<bool> s) {
        _setIsBeingRevived = std::move(s);
        return Set(_isBeingRevived, std::move(g));
    }
    BeingRevivedNetworkState& WithStartBeingRevivedTick(Getter<int32_t> g, Setter<int32_t> s) {
        _setStartTick = std::move(s);
        return Set(_startTick, std::move(g));
    }
    BeingRevivedNetworkState& WithFinishBeingRevivedTick(Getter<int32_t> g, Setter<int32_t> s) {
        _setFinishTick = std::move(s);
        return Set(_finishTick, std::move(g));
    }
    // The add may refuse an id when the list is full, but the count must then stay unchanged:
    // stacking compares the counts before and after to tell whether the reviver got in.
    BeingRevivedNetworkState& WithAgentsRevivingList(Getter<int32_t> onGetCount,
                                                     std::function<void()> onClear, Setter<uint32_t> onAdd,
                                                     Setter<uint32_t> onRemove,
                                                     std::function<bool(uint32_t)> onCheckContains) {
        _getCount = std::move(onGetCount);
        _clear = std::move(onClear);
        _add = std::move(onAdd);
        _remove = std::move(onRemove);
        _contains = std::move(onCheckContains);
        return *this;
    }

    uint32_t NetworkID() const { return _networkID(); }
    bool IsDead() const { return _isDead(); }
    int32_t CurrentTick() const { return _currentTick(); }
    bool IsBeingRevived() const { return _isBeingRevived(); }
    void SetIsBeingRevived(bool v) { _setIsBeingRevived(v); }
    int32_t StartBeingRevivedTick() const { return _startTick(); }
    void SetStartBeingRevivedTick(int32_t v) { _setStartTick(v); }
    int32_t FinishBeingRevivedTick() const { return _finishTick(); }
    void SetFinishBeingRevivedTick(int32_t v) { _setFinishTick(v); }
    int32_t GetTotalAgentsReviving() const { return _getCount(); }
    void ClearAgentsRevivingList() { _clear(); }
    void AddToAgentsRevivingList(uint32_t id) { _add(id); }
    void RemoveFromAgentsRevivingList(uint32_t id) { _remove(id); }
    bool CheckIfAgentsRevivingListContains(uint32_t id) const { return _contains(id); }

private:
    template <class T>
    BeingRevivedNetworkState& Set(Getter<T>& field, Getter<T> g) {
        field = std::move(g);
        return *this;
    }
    Getter<int32_t> _currentTick;
    Getter<uint32_t> _networkID;
    Getter<bool> _isDead;
    Getter<bool> _isBeingRevived;
    Setter<bool> _setIsBeingRevived;
    Getter<int32_t> _startTick, _finishTick;
    Setter<int32_t> _setStartTick, _setFinishTick;
    Getter<int32_t> _getCount;
    std::function<void()> _clear;
    Setter<uint32_t> _add, _remove;
    std::function<bool(uint32_t)> _contains;
};

// The dead agent's side.
class BeingRevivedController {
public:
    // State and properties are taken by value, so changing the caller's objects afterwards has no
    // effect here; live values come only through the injected accessors.
    BeingRevivedController(NetworkRuntimeContext context, BeingRevivedNetworkState state,
                           BeingRevivedProperties properties)
        : _context(context), _state(std::move(state)), _properties(properties) {}

    // Raised for the first reviver only; one who stacks onto a running revive raises nothing.
    loom::Signal<> OnStartBeingRevived;
    loom::Signal<> OnCancelBeingRevived;
    // Raised by the tick step on the finish tick, by Revive(), and at once by a start without
    // duration.
    loom::Signal<> OnSuccessfullyRevived;
    // Set by the agent side; the reviver calls them when this agent becomes,
    // or stops being, its nearest dead agent.
    std::function<void()> OnEnterReviveRange;
    // Either function may be empty, so test it before calling.
    std::function<void()> OnExitReviveRange;

    uint32_t NetworkID() const { return _state.NetworkID(); }
    bool IsBeingRevived() const { return _state.IsBeingRevived(); }
    const BeingRevivedNetworkState& State() const { return _state; }

    // The reviver's way in: starts when nobody is listed, otherwise stacks. Only a start checks
    // that the agent is dead.
    void StartOrStackBeingRevived(uint32_t reviverNetworkID);
    void TryStartBeingRevived(uint32_t reviverNetworkID);
    void TryStackBeingRevived(uint32_t reviverNetworkID);
    void CancelOrUnstackBeingRevived(uint32_t reviverNetworkID);
    void TryUnstackBeingRevived(uint32_t reviverNetworkID);
    // Ends the revive for all its revivers at once, whatever their number. Each of them sees the
    // cleared flag on its own next step.
    void CancelBeingRevived();
    // Completes the revive without waiting for the finish tick, and does not ask whether one is
    // running.
    void Revive();
    // Clears flag, ticks and list together but raises no event; the caller raises the one that
    // fits.
    void ResetNetworkState();
    // Once a tick, in the dead agent's late step.
    void OnFixedUpdate();
    bool IsOnFinishReviveTick() const;
    int32_t CalculateNewFinishedBeingRevivedTick(int32_t originalNumberOfAgentsReviving,
                                                 int32_t newNumberOfAgentsReviving) const;

private:
    NetworkRuntimeContext _context;
    BeingRevivedNetworkState _state;
    BeingRevivedProperties _properties;
};

// The reviver's counterpart, under the same rule: every accessor must be set before the controller
// uses it.
class RevivingOthersNetworkState {
public:
    RevivingOthersNetworkState& WithNetworkID(std::function<uint32_t()> g) {
        _networkID = std::move(g);
        return *this;
    }
    RevivingOthersNetworkState& WithIsReviving(std::function<bool()> g, std::function<void(bool)> s) {
        _isReviving = std::move(g);
        _setIsReviving = std::move(s);
        return *this;
    }
    RevivingOthersNetworkState& WithDeadAgentID(std::function<uint32_t()> g,
                                                std::function<void(uint32_t)> s) {
        _deadAgentID = std::move(g);
        _setDeadAgentID = std::move(s);
        return *this;
    }
    uint32_t NetworkID() const { return _networkID(); }
    bool IsReviving() const { return _isReviving(); }
    void SetIsReviving(bool v) { _setIsReviving(v); }
    uint32_t DeadAgentID() const { return _deadAgentID(); }
    void SetDeadAgentID(uint32_t v) { _setDeadAgentID(v); }

private:
    std::function<uint32_t()> _networkID;
    std::function<bool()> _isReviving;
    std::function<void(bool)> _setIsReviving;
    std::function<uint32_t()> _deadAgentID;
    std::function<void(uint32_t)> _setDeadAgentID;
};

class IDeadAgentDetector {
public:
    virtual ~IDeadAgentDetector() = default;
    // A dead agent near the reviver other than itself.
    virtual bool TryGetNearestDeadAgentController(BeingRevivedController*& controller) = 0;
    // Finds a dead agent again from its stored id. False means it is gone, which makes a reviver
    // in progress stop.
    virtual bool TryGetBeingRevivedController(uint32_t networkID, BeingRevivedController*& controller) = 0;
};

// The reviver's side.
class RevivingOthersController {
public:
    explicit RevivingOthersController(RevivingOthersNetworkState state) : _state(std::move(state)) {}

    loom::Signal<> OnStartReviving;
    // Raised on every stop, even when no revive was running. The reviving flag is already off, but
    // the dead agent's id is still stored and its list not yet changed.
    loom::Signal<> OnStopReviving;
    // Raised when the stored dead agent is found and is no longer being revived. Its id stays
    // stored until the next start or stop.
    loom::Signal<> OnFinishedReviving;

    void SetDeadAgentDetector(IDeadAgentDetector* deadAgentDetector) { _detector = deadAgentDetector; }
    BeingRevivedController* Local_FindNearestDeadAgent();
    // Does nothing without a controller or a detector. The pointer is used only during the call;
    // later steps go by the stored id, as the agent may despawn in between.
    void TryStartRevivingOthers(BeingRevivedController* controller);
    // Also the reviver's once-a-tick step.
    void TryFinishReviving();
    void StopRevivingOthers();
    void OnFixedUpdate() { TryFinishReviving(); }
    const RevivingOthersNetworkState& State() const { return _state; }

private:
    BeingRevivedController* FindStoredDeadAgent();

    RevivingOthersNetworkState _state;
    // Not owned: it must outlive its use here or be set back to null. While null, no dead agent is
    // found, no revive starts, and one in progress stops on the next step.
    IDeadAgentDetector* _detector = nullptr;
};

}  // namespace Quillmoor::Core::Revive
