/*
 * Defines the contract through which other code reads and changes an agent's health, and a
 * reusable base that stores its event callbacks. Callers assign callbacks and use the queries and
 * Network_ methods through IHealth; an implementation derives from HealthCallbacksOf to inherit
 * the storage and supplies the rest. The base stores callbacks but does not raise them, so the
 * implementation has to call them at the right moments.
 */
#pragma once
// The health every agent answers through Agent::GetHealth: the player's
// health, a character's health, or the placeholder of a character without one.

#include <cstdint>
#include <functional>

#include "core/util/OnChanged.h"

namespace Quillmoor::Core::Projectiles {
// A hit's damage record; the projectiles layer defines it.
struct DamageActionData;
}  // namespace Quillmoor::Core::Projectiles

namespace Quillmoor::Agents {

using Core::Projectiles::DamageActionData;
// A declaration is enough here, as the callbacks only pass a pointer to it.
class Agent;

enum class ObjectMaterial : int32_t { Flesh = 0, Metal = 1, Wood = 2, Stone = 3 };

// An event has a single slot, read by a getter and replaced by a setter, not a list of listeners.
// Death has three slots, revival two and the HP change one.
class IHealth {
public:
    using AgentCallback = std::function<void(Agent*)>;
    using Callback = std::function<void()>;
    using HPChangedCallback = std::function<void(OnChanged<int32_t>)>;

    // Lets a health be destroyed through a pointer to this interface.
    virtual ~IHealth() = default;
    virtual const AgentCallback& Server_OnAgentDead() const = 0;
    virtual void SetServer_OnAgentDead(AgentCallback callback) = 0;
    virtual const Callback& Network_OnAgentDead() const = 0;
    virtual void SetNetwork_OnAgentDead(Callback callback) = 0;
    virtual const Callback& Network_OnAgentRevived() const = 0;
    virtual void SetNetwork_OnAgentRevived(Callback callback) = 0;
    virtual const Callback& Local_OnAgentDead() const = 0;
    virtual void SetLocal_OnAgentDead(Callback callback) = 0;
    virtual const Callback& Local_OnAgentRevived() const = 0;
    virtual void SetLocal_OnAgentRevived(Callback callback) = 0;
    virtual const HPChangedCallback& Local_OnAgentHPChanged() const = 0;
    virtual void SetLocal_OnAgentHPChanged(HPChangedCallback callback) = 0;
    virtual int32_t CurrentHP() const = 0;
    virtual int32_t BaseMaxHP() const = 0;
    virtual int32_t RuntimeMaxHP() const = 0;
    virtual bool IsDamageable() const = 0;
    virtual bool IsDead() const = 0;
    virtual ObjectMaterial GetObjectMaterial() const = 0;
    virtual void Network_DealDamage(const DamageActionData& damage) = 0;
    virtual void Network_Heal(int32_t value) = 0;
    virtual void Network_SetBaseMaxHP(int32_t value) = 0;
    virtual void Network_SetCurrentHP(int32_t value) = 0;
    virtual void Network_SetDamageable(bool isDamageable) = 0;
};

// The six callbacks kept as plain values, for healths that store whatever is
// assigned; Base is IHealth or an interface derived from it.
template <class Base = IHealth>
class HealthCallbacksOf : public Base {
public:
    using AgentCallback = IHealth::AgentCallback;
    using Callback = IHealth::Callback;
    using HPChangedCallback = IHealth::HPChangedCallback;

    // Returns a reference to the stored slot, so a caller sees later assignments through it. To
    // add a handler without losing the present one, copy the callback first, then set a new one
    // that calls the copy.
    const AgentCallback& Server_OnAgentDead() const override { return _serverOnAgentDead; }
    // Replaces whatever was assigned before; an empty callback clears the slot.
    void SetServer_OnAgentDead(AgentCallback callback) override { _serverOnAgentDead = std::move(callback); }
    const Callback& Network_OnAgentDead() const override { return _networkOnAgentDead; }
    void SetNetwork_OnAgentDead(Callback callback) override { _networkOnAgentDead = std::move(callback); }
    const Callback& Network_OnAgentRevived() const override { return _networkOnAgentRevived; }
    void SetNetwork_OnAgentRevived(Callback callback) override {
        _networkOnAgentRevived = std::move(callback);
    }
    const Callback& Local_OnAgentDead() const override { return _localOnAgentDead; }
    void SetLocal_OnAgentDead(Callback callback) override { _localOnAgentDead = std::move(callback); }
    const Callback& Local_OnAgentRevived() const override { return _localOnAgentRevived; }
    void SetLocal_OnAgentRevived(Callback callback) override { _localOnAgentRevived = std::move(callback); }
    const HPChangedCallback& Local_OnAgentHPChanged() const override { return _localOnAgentHPChanged; }
    void SetLocal_OnAgentHPChanged(HPChangedCallback callback) override {
        _localOnAgentHPChanged = std::move(callback);
    }

private:
    // The slots start empty, and calling an empty std::function throws std::bad_function_call, so
    // test a slot before raising it. They are private: derived classes reach them through the
    // getters too.
    AgentCallback _serverOnAgentDead;
    Callback _networkOnAgentDead;
    Callback _networkOnAgentRevived;
    Callback _localOnAgentDead;
    Callback _localOnAgentRevived;
    HPChangedCallback _localOnAgentHPChanged;
};
using HealthCallbacks = HealthCallbacksOf<IHealth>;

}  // namespace Quillmoor::Agents
