#pragma once
// The player agent's hit points as networked state: the clamp to the
// run-time maximum and the lower bound, death at zero, revival, and a ring of
// the last damage values that every peer renders once per hit. Knockback
// turns a push into an impulse and stops the body after a number of ticks.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "agents/player/NetworkSourceList.h"
#include "platform/engine/AssetRef.h"
#include "platform/net/Quantize.h"

namespace Quillmoor {
class BuffData;
}

namespace Quillmoor::Agents {

class ICharacterBuffController;

struct PlayerDamageEntry {
    int32_t damage = 0;
    int32_t attribute = 0;
};

class PlayerHealth {
public:
    static constexpr int MAX_DEAL_DAMAGE_HISTORY = 16;
    static constexpr int MAX_INVINCIBLE_SOURCES = 4;
    static constexpr int MAX_IMMUNITY_SOURCES = 4;
    static constexpr int MAX_LOWERBOUND_SOURCES = 4;

    // Raised when the hit points reach zero (the state machine's Killed).
    std::function<void()> Network_OnAgentDead;
    std::function<void()> Network_OnAgentRevived;
    // Raised on the state authority after a hit was taken.
    std::function<void()> Server_OnReceivedDamage;

    // The networked part as it travels and rolls back; the owner keeps it in
    // its words around every tick.
    using SourceList = NetworkSourceList<4>;
    struct NetworkState {
        int32_t currentHP = 0;
        int32_t baseMaxHP = 0;
        int32_t maxHPMultiplier = 1000;
        int32_t isDamageable = 1;
        std::array<PlayerDamageEntry, MAX_DEAL_DAMAGE_HISTORY> dealDamageHistory{};
        int32_t dealDamageHistoryCount = 0;
        SourceList invincible, immunity, lowerBound;
    };
    NetworkState SaveState() const;
    void LoadState(const NetworkState& state);

    void OnSpawned();
    void InitHealth(int32_t hp, int32_t maxHp);

    int32_t CurrentHP() const { return _network_currentHP; }
    int32_t BaseMaxHP() const { return _network_baseMaxHP; }
    int32_t RuntimeMaxHP() const;
    float MaxHPMultiplier() const { return Thousandths::Decode(_network_maxHPMultiplier); }
    void Network_SetMaxHPMultiplier(float value) { _network_maxHPMultiplier = Thousandths::Encode(value); }
    bool IsDamageable() const { return _network_isDamageable; }
    bool IsDead() const { return _network_currentHP <= 0; }

    // Whether a hit would be taken now: alive, damageable, not invincible.
    bool CanTakeDamage() const { return _network_currentHP != 0 && _network_isDamageable && !IsInvincible(); }
    // `damage` is the formula's result for this hit. Returns whether it was
    // taken (see CanTakeDamage).
    bool Network_DealDamage(int32_t damage, int32_t attribute);
    void Network_Heal(int32_t changeValue);
    void Network_SetCurrentHP(int32_t value);
    void Network_SetBaseMaxHP(int32_t value);
    void Network_SetDamageable(bool damageable) { _network_isDamageable = damageable; }
    // `reviveScaling` is the map's revive health scaling; the revive buff, when
    // set, goes to `buffs` (the agent's buff list) before the revival is told.
    void Network_Revive(float reviveScaling, ICharacterBuffController* buffs = nullptr);
    loom::AssetRef<BuffData> _buffToApplyOnRevive;

    bool AddInvincible(int32_t s) { return Add(_network_isInvincibleEnabledList, s, MAX_INVINCIBLE_SOURCES); }
    void RemoveInvincible(int32_t s) { Remove(_network_isInvincibleEnabledList, s); }
    bool AddImmunity(int32_t s) { return Add(_network_isImmunityEnabledList, s, MAX_IMMUNITY_SOURCES); }
    void RemoveImmunity(int32_t s) { Remove(_network_isImmunityEnabledList, s); }
    bool AddLowerBound(int32_t s) { return Add(_network_isLowerBoundEnabledList, s, MAX_LOWERBOUND_SOURCES); }
    void RemoveLowerBound(int32_t s) { Remove(_network_isLowerBoundEnabledList, s); }
    bool HasInvincible(int32_t s) const { return Has(_network_isInvincibleEnabledList, s); }
    bool HasImmunity(int32_t s) const { return Has(_network_isImmunityEnabledList, s); }
    bool HasLowerBound(int32_t s) const { return Has(_network_isLowerBoundEnabledList, s); }
    bool IsInvincible() const { return !_network_isInvincibleEnabledList.empty(); }
    bool IsImmune() const { return !_network_isImmunityEnabledList.empty(); }
    bool IsLowerBounded() const { return !_network_isLowerBoundEnabledList.empty(); }

    // One rendered frame's walk of the damage ring: each new entry above 0
    // is a number, and one hurt effect follows when anything new arrived.
    struct RenderedDamage {
        std::vector<PlayerDamageEntry> numbers;
        bool hurtEffect = false;
    };
    RenderedDamage Local_RenderDamageHistory();
    int32_t DamageHistoryCount() const { return _network_dealDamageHistoryCount; }

private:
    using Thousandths = loom::net::ThousandthsFloat;
    static bool Add(std::vector<int32_t>& list, int32_t source, int capacity);
    static void Remove(std::vector<int32_t>& list, int32_t source);
    static bool Has(const std::vector<int32_t>& list, int32_t source);

    int32_t _network_currentHP = 0;
    int32_t _network_baseMaxHP = 0;
    int32_t _network_maxHPMultiplier = 1000;
    bool _network_isDamageable = true;
    std::array<PlayerDamageEntry, MAX_DEAL_DAMAGE_HISTORY> _network_dealDamageHistoryCircularBuffer{};
    int32_t _network_dealDamageHistoryCount = 0;
    std::vector<int32_t> _network_isInvincibleEnabledList;
    std::vector<int32_t> _network_isImmunityEnabledList;
    std::vector<int32_t> _network_isLowerBoundEnabledList;
    int32_t _local_dealDamageHistoryCount = 0;
};

// The knockback's two ticks: the stun starts once the push has run its
// duration and ends after the stun duration, both rounded up to whole ticks.
struct KnockbackTicks {
    int32_t startStunTick = 0;
    int32_t finishStunTick = 0;
};
KnockbackTicks ComputeKnockbackTicks(int32_t currentTick, int32_t tickRate, float knockbackDuration,
                                     float stunDuration);

}  // namespace Quillmoor::Agents
