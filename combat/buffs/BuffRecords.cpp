/*
 * Packs buff instances into network words and back, and derives each instance's id. A NetworkBuff
 * wraps a BuffRuntimeData and keeps the controller count beside it, putting the count back into
 * the copies that RuntimeData hands out. Both Read methods go through Create, so a decoded record
 * is built the same way as a fresh one. The random picks work on plain definition lists and touch
 * no record.
 */
#include "combat/buffs/BuffRecords.h"

#include <charconv>
#include <random>
#include <string_view>

#include "core/data/BuffDefinitions.h"
#include "core/util/RNG.h"
#include "platform/engine/Format.h"

namespace Quillmoor {

BuffRuntimeData BuffRuntimeData::Create(uint8_t buffID, uint8_t level, int32_t currentTick) {
    BuffRuntimeData data;
    data._buffID = buffID;
    data._level = level;
    data._startTick = currentTick;
    return data;
}

void BuffRuntimeData::Write(uint32_t* words) const {
    words[0] = _buffID;
    words[1] = _level;
    // A negative tick survives the trip: -1 travels as 0xFFFFFFFF and the signed cast in Read
    // restores it.
    words[2] = static_cast<uint32_t>(_startTick);
}

BuffRuntimeData BuffRuntimeData::Read(const uint32_t* words) {
    // The masks drop everything above the low byte, so a word of 0x105 reads as 5. The controller
    // count stays 0 until the NetworkBuff supplies it.
    return Create(static_cast<uint8_t>(words[0] & 0xFFu), static_cast<uint8_t>(words[1] & 0xFFu),
                  static_cast<int32_t>(words[2]));
}

std::vector<BuffData*> BuffDataList::Buffs() const {
    std::vector<BuffData*> buffs;
    buffs.reserve(_buffs.size());
    for (const auto& ref : _buffs) buffs.push_back(ref.Get());
    return buffs;
}

std::vector<BuffData*> BuffDataListUtilities::GetRandomBuffsFromList(
    int32_t targetCount, const std::vector<BuffData*>& buffDatas) {
    std::vector<BuffData*> result;
    if (targetCount <= 0 || buffDatas.empty()) return result;
    static thread_local std::mt19937 engine{std::random_device{}()};
    // Both bounds are inclusive, hence the -1. On an empty list it would wrap to the largest
    // size_t, which is why that case returns earlier.
    std::uniform_int_distribution<size_t> pick(0, buffDatas.size() - 1);
    while (static_cast<int32_t>(result.size()) < targetCount) result.push_back(buffDatas[pick(engine)]);
    return result;
}

}  // namespace Quillmoor

namespace Quillmoor::Buff {

NetworkBuff NetworkBuff::Create(uint8_t buffDataSOIndex, const BuffRuntimeData& buffRuntimeData,
                                uint16_t controllerBuffCount) {
    NetworkBuff buff;
    buff._buffDataSOIndex = buffDataSOIndex;
    // Rebuilding from these three fields drops any count the caller's data carries; the separate
    // argument is the one that counts.
    buff._runtimeData = BuffRuntimeData::Create(buffRuntimeData.BuffID(), buffRuntimeData.ByteLevel(),
                                                buffRuntimeData.StartTick());
    buff._controllerBuffCount = controllerBuffCount;
    return buff;
}

BuffRuntimeData NetworkBuff::RuntimeData() const {
    BuffRuntimeData copy = _runtimeData;
    copy.SetControllerBuffCount(_controllerBuffCount);
    return copy;
}

loom::Guid NetworkBuff::GetInstanceGuid(const loom::Guid& controllerInstanceGuid) const {
    // Built on the stack: the controller looks its buffs up by this every tick.
    char seed[loom::Guid::kTextLength + 11];
    // The digits follow the GUID text without a separator or terminator, so count 12 appends "12".
    // A 16-bit count needs at most five characters (65535), which the 11 spare ones hold.
    char* p = controllerInstanceGuid.WriteText(seed);
    p = std::to_chars(p, seed + sizeof seed, _controllerBuffCount).ptr;
    return Common::Services::RNG::SeedToGuid(std::string_view(seed, static_cast<size_t>(p - seed)));
}

bool NetworkBuff::IsEqual(const NetworkBuff& other) const {
    return _buffDataSOIndex == other._buffDataSOIndex && _runtimeData.IsEqual(other._runtimeData) &&
           _controllerBuffCount == other._controllerBuffCount;
}

bool NetworkBuff::operator==(const NetworkBuff& other) const {
    return IsEqual(other) && _runtimeData.StartTick() == other._runtimeData.StartTick();
}

std::string NetworkBuff::ToString() const {
    return loom::Format("(NetworkBuff, ID: {0}, Level:{1}, Count: {2})", static_cast<int>(BuffID()),
                        static_cast<int>(_runtimeData.ByteLevel()), static_cast<int>(_controllerBuffCount));
}

void NetworkBuff::Write(uint32_t* words) const {
    words[0] = _buffDataSOIndex;
    _runtimeData.Write(words + 1);
    // Word 0 is the list position, words 1 to 3 the runtime data and word 4 the count; Read must
    // keep the same layout.
    words[4] = _controllerBuffCount;
}

NetworkBuff NetworkBuff::Read(const uint32_t* words) {
    return Create(static_cast<uint8_t>(words[0] & 0xFFu), BuffRuntimeData::Read(words + 1),
                  static_cast<uint16_t>(words[4] & 0xFFFFu));
}

}  // namespace Quillmoor::Buff
