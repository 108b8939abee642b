#pragma once
// The wire record of one map resource being collected or reverting: 84 bytes,
// copied as raw bytes into the manager's networked array. The GUID sits in the
// standard 16-byte layout (32-bit, 16-bit and 16-bit groups little-endian,
// then 8 single bytes); the collector list is laid out as the networking
// service's linked list of four 32-bit ids (count, first, last, then per slot
// previous, next and the id; links are slot + 1, 0 for none).

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/engine/Guid.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Maps {

static_assert(std::endian::native == std::endian::little, "the wire record is copied as little-endian bytes");

// The ids of the agents collecting one resource, at most four.
struct MapResourceCollectors {
    static constexpr int Capacity = 4;
    std::array<uint32_t, 3 + Capacity * 3> words{};

    int Count() const { return static_cast<int>(Slots().size()); }
    bool Empty() const { return Slots().empty(); }
    bool Contains(uint32_t id) const;
    // False when full; the list is unchanged then.
    bool Add(uint32_t id);
    bool Remove(uint32_t id);
    // The first listed id; 0 for an empty list.
    uint32_t First() const;
    std::vector<uint32_t> ToVector() const;

private:
    // Slot indexes in list order, on the stack as the networking service's
    // own list keeps them: resources ask every tick.
    using SlotList = loom::net::detail::SlotOrder<Capacity>;
    // Bounded, so words from a peer cannot loop.
    SlotList Slots() const;
    void Rewrite(const std::vector<uint32_t>& ids);
};

struct MapResourceNetworkData {
    static constexpr uint8_t IsActivelyTrackedBit = 1u << 0;
    static constexpr uint8_t IsBeingCollectedBit = 1u << 1;
    static constexpr uint8_t IsFinishedCollectingBit = 1u << 2;

    std::array<uint8_t, 16> InstanceGuidBytes{};
    uint8_t _state = 0;
    std::array<uint8_t, 3> _padding{};
    int32_t StartTick = 0;
    MapResourceCollectors AgentsCollecting;

    loom::Guid InstanceGuid() const;
    void SetInstanceGuid(const loom::Guid& guid);

    bool IsActivelyTracked() const { return (_state & IsActivelyTrackedBit) != 0; }
    bool IsBeingCollected() const { return (_state & IsBeingCollectedBit) != 0; }
    bool IsFinishedCollecting() const { return (_state & IsFinishedCollectingBit) != 0; }
    void SetIsActivelyTracked(bool on) { SetBit(IsActivelyTrackedBit, on); }
    void SetIsBeingCollected(bool on) { SetBit(IsBeingCollectedBit, on); }
    void SetIsFinishedCollecting(bool on) { SetBit(IsFinishedCollectingBit, on); }
    // Tracked and neither collected nor being collected.
    bool IsReverting() const { return IsActivelyTracked() && !IsBeingCollected() && !IsFinishedCollecting(); }

private:
    void SetBit(uint8_t bit, bool on) {
        _state = on ? static_cast<uint8_t>(_state | bit) : static_cast<uint8_t>(_state & ~bit);
    }
};

static_assert(sizeof(MapResourceCollectors) == 60);
static_assert(sizeof(MapResourceNetworkData) == 84, "21 words on the wire");

}  // namespace Quillmoor::Maps
