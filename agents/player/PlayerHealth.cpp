/*
 * Keeps a player's hit points and turns changes to them into death, revival and rendered hits.
 * Damage, healing and revival go through Network_SetCurrentHP, which clamps the value and raises
 * the death callback. A taken hit also enters a ring, and Local_RenderDamageHistory compares its
 * networked count with a local one to find the entries this peer has yet to show. SaveState and
 * LoadState copy the networked fields and leave the local count alone.
 */
#include "agents/player/PlayerHealth.h"

#include <algorithm>
#include <cmath>

#include "agents/AgentServices.h"
#include "core/data/BuffDefinitions.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

// Both counts restart together, so old ring entries are never read as new hits. The source lists
// are emptied by InitHealth, not here.
void PlayerHealth::OnSpawned() {
    _network_isDamageable = true;
    _network_dealDamageHistoryCount = 0;
    _local_dealDamageHistoryCount = 0;
    for (auto* list : {&_network_isInvincibleEnabledList, &_network_isImmunityEnabledList,
                       &_network_isLowerBoundEnabledList})
        list->reserve(4);
}

// Stores both values as given: no clamp and no death callback.
void PlayerHealth::InitHealth(int32_t hp, int32_t maxHp) {
    _network_currentHP = hp;
    _network_baseMaxHP = maxHp;
    _network_maxHPMultiplier = Thousandths::Encode(1.0f);
    _network_isInvincibleEnabledList.clear();
    _network_isImmunityEnabledList.clear();
    _network_isLowerBoundEnabledList.clear();
}

int32_t PlayerHealth::RuntimeMaxHP() const {
    // Single precision throughout so every peer gets the same integer
    // (1500 thousandths read back slightly above 1.5: 1.5 x 560 = 841).
    const float product = MaxHPMultiplier() * static_cast<float>(_network_baseMaxHP);
    return static_cast<int32_t>(std::ceil(product));
}

bool PlayerHealth::Network_DealDamage(int32_t damage, int32_t attribute) {
    if (!CanTakeDamage()) return false;
    Network_SetCurrentHP(_network_currentHP - damage);
    // The count before the increment picks the slot, so the 17th hit (count 16) overwrites slot 0.
    // The entry holds the full damage passed in, even when fewer hit points were left.
    _network_dealDamageHistoryCircularBuffer[_network_dealDamageHistoryCount % MAX_DEAL_DAMAGE_HISTORY] = {
        damage, attribute};
    ++_network_dealDamageHistoryCount;
    return true;
}

void PlayerHealth::Network_Heal(int32_t changeValue) {
    // A dead player comes back only through revival, which also applies the
    // revive buff and raises the revived callback; a heal leaves it dead.
    if (IsDead()) return;
    Network_SetCurrentHP(_network_currentHP + changeValue);
}

// With a maximum of 255 and a lower-bound source, the floor is 25.5 rounded up to 26, so a value
// of 10 becomes 26; a value of 300 becomes 255.
void PlayerHealth::Network_SetCurrentHP(int32_t value) {
    const int32_t max = RuntimeMaxHP();
    const int32_t lowerBound =
        IsLowerBounded() ? static_cast<int32_t>(std::ceil(0.1f * static_cast<float>(max))) : 0;
    const int32_t hp = value < lowerBound ? lowerBound : std::min(value, max);
    if (hp > 0) {
        _network_currentHP = hp;
        return;
    }
    // Zero is stored first, so the callback already sees IsDead() as true. It runs on each call
    // that ends at zero; Network_DealDamage avoids a repeat by refusing hits on a dead player.
    _network_currentHP = 0;
    if (Network_OnAgentDead) Network_OnAgentDead();
}

void PlayerHealth::Network_SetBaseMaxHP(int32_t value) {
    _network_baseMaxHP = value;
    // Raising the base leaves the current hit points as they are; lowering it from 100 to 80 cuts
    // 95 to 80.
    if (_network_baseMaxHP < _network_currentHP) _network_currentHP = _network_baseMaxHP;
}

void PlayerHealth::Network_Revive(float reviveScaling, ICharacterBuffController* buffs) {
    const float scaled = reviveScaling * static_cast<float>(RuntimeMaxHP());
    // Rounds up: 0.3 of 255 is 76.5, so the player returns with 77. This comes before the buff and
    // the callback, so both meet the restored hit points.
    Network_SetCurrentHP(static_cast<int32_t>(std::ceil(scaled)));
    if (const BuffData* buff = _buffToApplyOnRevive.Get(); buff && buffs) buffs->Network_TryAddBuff(*buff);
    if (Network_OnAgentRevived) Network_OnAgentRevived();
}

PlayerHealth::RenderedDamage PlayerHealth::Local_RenderDamageHistory() {
    RenderedDamage out;
    for (int32_t i = _local_dealDamageHistoryCount; i < _network_dealDamageHistoryCount; ++i) {
        const PlayerDamageEntry& e = _network_dealDamageHistoryCircularBuffer[i % MAX_DEAL_DAMAGE_HISTORY];
        // An entry of 0 or less shows no number but still sets the hurt effect.
        if (e.damage > 0) out.numbers.push_back(e);
        out.hurtEffect = true;
    }
    // Assigned, not just raised: when LoadState brings back a smaller count, the local one follows
    // it down and later entries are rendered.
    _local_dealDamageHistoryCount = _network_dealDamageHistoryCount;
    return out;
}

// Duplicates are accepted: a source added twice takes two places and needs two Remove calls. The
// capacity matches the four places of the networked SourceList.
bool PlayerHealth::Add(std::vector<int32_t>& list, int32_t source, int capacity) {
    if (static_cast<int>(list.size()) >= capacity) {
        Logger::LogError(
            loom::Format("PlayerHealth: source {0} refused, the list already holds {1}", source, capacity));
        return false;
    }
    list.push_back(source);
    return true;
}

bool PlayerHealth::Has(const std::vector<int32_t>& list, int32_t source) {
    return std::find(list.begin(), list.end(), source) != list.end();
}

PlayerHealth::NetworkState PlayerHealth::SaveState() const {
    NetworkState s;
    s.currentHP = _network_currentHP;
    s.baseMaxHP = _network_baseMaxHP;
    s.maxHPMultiplier = _network_maxHPMultiplier;
    s.isDamageable = _network_isDamageable ? 1 : 0;
    s.dealDamageHistory = _network_dealDamageHistoryCircularBuffer;
    s.dealDamageHistoryCount = _network_dealDamageHistoryCount;
    s.invincible = SourceList::From(_network_isInvincibleEnabledList);
    s.immunity = SourceList::From(_network_isImmunityEnabledList);
    s.lowerBound = SourceList::From(_network_isLowerBoundEnabledList);
    return s;
}

// Writes the fields directly, so restoring a dead state does not raise the death callback again.
void PlayerHealth::LoadState(const NetworkState& s) {
    _network_currentHP = s.currentHP;
    _network_baseMaxHP = s.baseMaxHP;
    _network_maxHPMultiplier = s.maxHPMultiplier;
    _network_isDamageable = s.isDamageable != 0;
    _network_dealDamageHistoryCircularBuffer = s.dealDamageHistory;
    _network_dealDamageHistoryCount = s.dealDamageHistoryCount;
    s.invincible.To(_network_isInvincibleEnabledList);
    s.immunity.To(_network_isImmunityEnabledList);
    s.lowerBound.To(_network_isLowerBoundEnabledList);
}

void PlayerHealth::Remove(std::vector<int32_t>& list, int32_t source) {
    auto it = std::find(list.begin(), list.end(), source);
    if (it != list.end()) list.erase(it);
}

// At tick 100 and 60 ticks a second, a 0.25 s push ends at 115; a 0.51 s stun is 30.6 ticks,
// rounded up to 31, and ends at 146.
KnockbackTicks ComputeKnockbackTicks(int32_t currentTick, int32_t tickRate, float knockbackDuration,
                                     float stunDuration) {
    const float rate = static_cast<float>(tickRate);
    KnockbackTicks t;
    t.startStunTick = currentTick + static_cast<int32_t>(std::ceil(rate * knockbackDuration));
    t.finishStunTick = t.startStunTick + static_cast<int32_t>(std::ceil(rate * stunDuration));
    return t;
}

}  // namespace Quillmoor::Agents
