#pragma once
// One multiplicative quantity of an agent (movement speed, maximum health,
// damage and the like) kept in four networked slots whose product is the
// quantity. A reduction goes to the largest slot and an increase to the
// smallest, so no slot runs into the floats' extremes; a slot below the floor
// is raised to it before it is used.

#include <cstdint>
#include <cstring>

#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Agents {

// A float kept bit for bit in its word.
struct FloatBitsCodec {
    static constexpr int Words = 1;
    static void Write(uint32_t* words, const float& value) { std::memcpy(words, &value, 4); }
    static float Read(const uint32_t* words) {
        float value;
        std::memcpy(&value, words, 4);
        return value;
    }
};

class AgentMultiplierService : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(AgentMultiplierService)

    static constexpr int MAX_MULTIPLIERS = 4;
    static constexpr float MINIMUM_FLOAT_VALUE = 0.002f;

    void Network_InitializeMultipliers();
    float Network_GetTotalMultiplier() const;
    void Network_ApplyMultiplicativeEffect(float valueToMultiply);
    void Network_RemoveMultiplicativeEffect(float valueToDivide);
    void GetLargestMultiplier(int& index, float& value) const;
    void GetSmallestMultiplier(int& index, float& value) const;
    void DEBUG_TotalMultiplier() const;

    float Slot(int index) const { return _multipliers.Get(index); }

private:
    // The chosen slot's value, raised to the floor (with `what` in the error).
    float Floored(int index, const char* what);

    loom::net::NetworkArray<float, MAX_MULTIPLIERS, FloatBitsCodec> _multipliers{this, "_multipliers"};
};

}  // namespace Quillmoor::Agents
