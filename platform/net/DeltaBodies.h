#pragma once
// One object's delta apart from the id that starts its entry: a server that
// sends the same words against the same baseline words to many connections
// codes them once a tick and repeats the bytes, entry for entry what
// WriteObjectDelta writes.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/net/SnapshotDelta.h"
#include "platform/net/Wire.h"

namespace loom::net {

struct ObjectDeltaBody {
    uint32_t flags = 0;
    std::vector<uint8_t> bytes;
};

// What WriteObjectDelta would write after the id; false when it would write nothing.
bool CodeObjectDelta(ObjectDeltaBody& out, std::span<const uint32_t> base, std::span<const uint32_t> now,
                     std::optional<std::span<const uint32_t>> second, Extrapolation extrapolation);
// The entry of `id` after `previousId` with that body.
void WriteObjectDeltaBody(WireWriter& w, NetworkId id, NetworkId previousId, const ObjectDeltaBody& body);

}  // namespace loom::net
