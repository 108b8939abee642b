#pragma once
// The networked records of an agent's buffs and what effects are handed
// while they run inside a buff. A record names its definition by its
// position in the agent data manager's buff list, a byte that is the same on
// every peer.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "platform/engine/Guid.h"
#include "platform/net/StateCodec.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {

// One instance's buff id, level and start tick: 3 words, a byte field in
// its word's low byte.
class BuffRuntimeData final : public IEffectRuntimeData {
public:
    static constexpr uint8_t BASE_LEVEL = 1;

    BuffRuntimeData() = default;
    static BuffRuntimeData Create(uint8_t buffID, uint8_t level, int32_t currentTick);
    static BuffRuntimeData Empty() { return {}; }

    uint8_t BuffID() const { return _buffID; }
    uint8_t ByteLevel() const { return _level; }
    int32_t StartTick() const override { return _startTick; }
    int32_t Level() const override { return _level; }
    // The owning controller's count at the instance's add. It travels in the
    // instance's NetworkBuff, not in these three words; copies handed to
    // effects carry it so that their ids are unique per running instance.
    uint16_t ControllerBuffCount() const { return _controllerBuffCount; }
    void SetControllerBuffCount(uint16_t count) { _controllerBuffCount = count; }

    // Same buff and level; the start tick is not compared.
    bool IsEqual(const BuffRuntimeData& other) const {
        return _buffID == other._buffID && _level == other._level;
    }
    bool SameWords(const BuffRuntimeData& other) const {
        return IsEqual(other) && _startTick == other._startTick;
    }

    static constexpr int Words = 3;
    void Write(uint32_t* words) const;
    static BuffRuntimeData Read(const uint32_t* words);

private:
    uint8_t _buffID = 0;
    uint8_t _level = 0;
    int32_t _startTick = 0;
    uint16_t _controllerBuffCount = 0;
};

// A plain context an owner fills: the controller's, updated every tick and
// every rendered frame.
class BuffContext final : public IEffectContext {
public:
    loom::net::NetworkRunner* _runner = nullptr;
    Agents::Agent* _agent = nullptr;
    float _floatTick = 0.0f;
    loom::net::NetworkRunner* Runner() const override { return _runner; }
    Agents::Agent* Agent() const override { return _agent; }
    float FloatTick() const override { return _floatTick; }
};

// Buffs a weapon may offer.
class BuffDataList : public DataAsset {
public:
    std::vector<AssetRef<BuffData>> _buffs;
    std::vector<BuffData*> Buffs() const;
    static void Reflect(Fields<BuffDataList>& f) {
        f.Inherit<DataAsset>().Add("_buffs", &BuffDataList::_buffs);
    }
};

class BuffDataListUtilities {
public:
    // targetCount independent uniform picks (repeats allowed), for local
    // presentation only; empty for a count of 0 or less or an empty list.
    static std::vector<BuffData*> GetRandomBuffsFromList(int32_t targetCount,
                                                         const std::vector<BuffData*>& buffDatas);
};

}  // namespace Quillmoor

namespace Quillmoor::Buff {

// One active buff instance of one agent: 5 words.
class NetworkBuff {
public:
    NetworkBuff() = default;
    static NetworkBuff Create(uint8_t buffDataSOIndex, const BuffRuntimeData& buffRuntimeData,
                              uint16_t controllerBuffCount);

    uint8_t BuffDataSOIndex() const { return _buffDataSOIndex; }
    // A copy that carries the controller count.
    BuffRuntimeData RuntimeData() const;
    uint8_t BuffID() const { return _runtimeData.BuffID(); }
    uint16_t ControllerBuffCount() const { return _controllerBuffCount; }

    // SeedToGuid of the controller GUID text and the decimal count: alike
    // on every peer, whatever the tick, level or list position.
    loom::Guid GetInstanceGuid(const loom::Guid& controllerInstanceGuid) const;
    bool IsEqual(const NetworkBuff& other) const;
    // Equal in all fields (the networked list's match).
    bool operator==(const NetworkBuff& other) const;
    std::string ToString() const;

    static constexpr int Words = 5;
    void Write(uint32_t* words) const;
    static NetworkBuff Read(const uint32_t* words);

private:
    uint8_t _buffDataSOIndex = 0;
    BuffRuntimeData _runtimeData;
    uint16_t _controllerBuffCount = 0;
};

struct NetworkBuffCodec {
    static constexpr int Words = NetworkBuff::Words;
    static void Write(uint32_t* words, const NetworkBuff& value) { value.Write(words); }
    static NetworkBuff Read(const uint32_t* words) { return NetworkBuff::Read(words); }
};

}  // namespace Quillmoor::Buff
