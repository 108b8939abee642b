#pragma once
// How a value sits in the 32-bit words of an object's networked state. The
// default codec of a type:
//   integers of up to 32 bits, bool, enumerations   one word (bool is 0 or 1;
//                                                   8- and 16-bit values in
//                                                   the low bits)
//   float                                           one word, the thousandths
//                                                   rule of a float declared
//                                                   without an accuracy
//   Vector2, Vector3                                2 / 3 words, same rule
//   any other trivially copyable record             its bytes, as whole words
//                                                   (texts, player refs, tick
//                                                   timers, GUIDs, behaviour
//                                                   references, game records)
// A property that needs another rule names its codec (FloatCodec<…>).

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/Quantize.h"

namespace loom::net {

template <class T, class = void>
struct StateCodec {
    static_assert(std::is_trivially_copyable_v<T>,
                  "networked state needs a trivially copyable type or a codec");
    static constexpr int Words = static_cast<int>((sizeof(T) + 3) / 4);
    static void Write(uint32_t* words, const T& value) {
        std::memset(words, 0, Words * 4);
        std::memcpy(words, &value, sizeof(T));
    }
    static T Read(const uint32_t* words) {
        T value;
        std::memcpy(static_cast<void*>(&value), words, sizeof(T));
        return value;
    }
};

template <class T>
struct StateCodec<T, std::enable_if_t<(std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) <= 4>> {
    static constexpr int Words = 1;
    static void Write(uint32_t* words, const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            words[0] = value ? 1u : 0u;
        } else if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            words[0] = static_cast<uint32_t>(static_cast<int64_t>(static_cast<U>(value)));
        } else {
            words[0] = static_cast<uint32_t>(static_cast<int64_t>(value));
        }
    }
    static T Read(const uint32_t* words) {
        if constexpr (std::is_same_v<T, bool>) {
            return words[0] != 0;
        } else if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            return static_cast<T>(static_cast<U>(words[0]));
        } else {
            return static_cast<T>(words[0]);
        }
    }
};

template <class Rule>
struct FloatCodec {
    static constexpr int Words = 1;
    static void Write(uint32_t* words, const float& value) {
        words[0] = static_cast<uint32_t>(Rule::Encode(value));
    }
    static float Read(const uint32_t* words) { return Rule::Decode(static_cast<int32_t>(words[0])); }
};

template <class Rule>
struct Vector2Codec {
    static constexpr int Words = 2;
    static void Write(uint32_t* words, const Vector2& v) {
        words[0] = static_cast<uint32_t>(Rule::Encode(v.x));
        words[1] = static_cast<uint32_t>(Rule::Encode(v.y));
    }
    static Vector2 Read(const uint32_t* words) {
        return {Rule::Decode(static_cast<int32_t>(words[0])), Rule::Decode(static_cast<int32_t>(words[1]))};
    }
};

template <class Rule>
struct Vector3Codec {
    static constexpr int Words = 3;
    static void Write(uint32_t* words, const Vector3& v) {
        words[0] = static_cast<uint32_t>(Rule::Encode(v.x));
        words[1] = static_cast<uint32_t>(Rule::Encode(v.y));
        words[2] = static_cast<uint32_t>(Rule::Encode(v.z));
    }
    static Vector3 Read(const uint32_t* words) {
        return {Rule::Decode(static_cast<int32_t>(words[0])), Rule::Decode(static_cast<int32_t>(words[1])),
                Rule::Decode(static_cast<int32_t>(words[2]))};
    }
};

template <>
struct StateCodec<float> : FloatCodec<ThousandthsFloat> {};
template <>
struct StateCodec<Vector2> : Vector2Codec<ThousandthsFloat> {};
template <>
struct StateCodec<Vector3> : Vector3Codec<ThousandthsFloat> {};

// The accuracies properties declare.
using Accuracy0_1 = FloatCodec<RoundedFloat<10>>;
using Accuracy0_001 = FloatCodec<RoundedFloat<1000>>;

}  // namespace loom::net
