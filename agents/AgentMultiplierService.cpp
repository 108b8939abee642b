/*
 * Spreads multiplicative effects over several networked slots and multiplies the slots together to
 * give the total. Applying and removing both pick one slot by size, change it and write it back.
 * The slots must be set to 1 first, since a slot at 0 makes the whole product 0.
 */
#include "agents/AgentMultiplierService.h"

#include <limits>

#include "core/services/Logger.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

void AgentMultiplierService::Network_InitializeMultipliers() {
    for (int i = 0; i < MAX_MULTIPLIERS; ++i) _multipliers.Set(i, 1.0f);
}

float AgentMultiplierService::Network_GetTotalMultiplier() const {
    float total = 1.0f;
    for (int i = 0; i < MAX_MULTIPLIERS; ++i) total *= _multipliers.Get(i);
    return total;
}

// The strict comparison lets the first of equal slots win: four slots at 1 give index 0. Slots at
// 0 or below are passed over, and index stays -1 if there is no other.
void AgentMultiplierService::GetLargestMultiplier(int& index, float& value) const {
    index = -1;
    value = 0.0f;
    for (int i = 0; i < MAX_MULTIPLIERS; ++i) {
        const float v = _multipliers.Get(i);
        if (v > value) {
            index = i;
            value = v;
        }
    }
}

void AgentMultiplierService::GetSmallestMultiplier(int& index, float& value) const {
    index = -1;
    value = std::numeric_limits<float>::max();
    for (int i = 0; i < MAX_MULTIPLIERS; ++i) {
        const float v = _multipliers.Get(i);
        if (v < value) {
            index = i;
            value = v;
        }
    }
}

// Returns the raised value without storing it; the slot changes when the caller writes its result.
float AgentMultiplierService::Floored(int index, const char* what) {
    float value = _multipliers.Get(index);
    if (value < MINIMUM_FLOAT_VALUE) {
        Logger::LogError(
            loom::Format("{0}: Multiplier {1} less than minimum {2}! Setting to minimum as fallback... "
                         "Consider increasing number of "
                         "multipliers ({3})",
                         what, value, MINIMUM_FLOAT_VALUE, MAX_MULTIPLIERS));
        value = MINIMUM_FLOAT_VALUE;
    }
    return value;
}

// From slots 1, 1, 1, 1, applying 0.5 twice gives 0.5, 0.5, 1, 1 and a total of 0.25; applying 2
// then brings slot 0 back to 1.
void AgentMultiplierService::Network_ApplyMultiplicativeEffect(float valueToMultiply) {
    int index = -1;
    float value = 0.0f;
    if (valueToMultiply < 1.0f) {
        GetLargestMultiplier(index, value);
        // Every slot at 0 or below leaves no largest slot: the floor stands
        // in for slot 0 rather than writing outside the array.
        if (index < 0) index = 0;
        value = Floored(index, "ApplyEffect");
    } else {
        GetSmallestMultiplier(index, value);
        if (index < 0) return;
    }
    _multipliers.Set(index, value * valueToMultiply);
}

// Undoes an effect in the product, not necessarily in the slot that took it, because no record of
// that slot is kept.
void AgentMultiplierService::Network_RemoveMultiplicativeEffect(float valueToDivide) {
    if (valueToDivide == 0.0f) {
        Logger::LogError(
            "AgentMultiplierService.RemoveEffect: valueToDivde is zero! Unable to divide by zero! "
            "Ignoring...");
        return;
    }
    int index = -1;
    float value = 0.0f;
    // Dividing by more than 1 shrinks the value, so here the largest slot is the one to take it.
    if (valueToDivide > 1.0f) {
        GetLargestMultiplier(index, value);
        if (index < 0) index = 0;
        value = Floored(index, "RemoveEffect");
    } else {
        GetSmallestMultiplier(index, value);
        if (index < 0) return;
    }
    _multipliers.Set(index, value / valueToDivide);
}

void AgentMultiplierService::DEBUG_TotalMultiplier() const {
    Logger::Log(loom::Format("DEBUG Total Multiplier: {0}", Network_GetTotalMultiplier()));
}

}  // namespace Quillmoor::Agents
