#pragma once
// One player's input record for one tick: the bytes of a trivially copyable
// game record (at most 1024 bytes).

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/engine/Assert.h"

namespace loom::net {

class NetworkInput {
public:
    static constexpr size_t kMaxBytes = 1024;

    template <class T>
    void Set(const T& record) {
        static_assert(std::is_trivially_copyable_v<T>, "an input record must be trivially copyable");
        static_assert(sizeof(T) <= kMaxBytes, "an input record is at most 1024 bytes");
        bytes_.resize(sizeof(T));
        std::memcpy(bytes_.data(), &record, sizeof(T));
    }
    // False when nothing was set or the record is of another size.
    template <class T>
    bool TryGet(T& out) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (bytes_.size() != sizeof(T)) return false;
        std::memcpy(static_cast<void*>(&out), bytes_.data(), sizeof(T));
        return true;
    }
    bool IsSet() const { return !bytes_.empty(); }
    void Clear() { bytes_.clear(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void SetBytes(std::vector<uint8_t> bytes) { bytes_ = std::move(bytes); }
    // Into the storage it holds already.
    void AssignBytes(std::span<const uint8_t> bytes) { bytes_.assign(bytes.begin(), bytes.end()); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace loom::net
