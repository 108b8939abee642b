#pragma once

#include <cstdint>
#include <utility>

namespace Quillmoor::Common::Models {

// A value paired with a 32-bit integer (an amount, a weight, a level).
template <class T>
struct IntByData {
    IntByData() = default;
    IntByData(T data, int32_t value) : Data(std::move(data)), Value(value) {}
    T Data{};
    int32_t Value = 0;
};

}  // namespace Quillmoor::Common::Models
