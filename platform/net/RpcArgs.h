/*
 * Chooses at compile time, by argument type, how one remote-call argument becomes bytes and comes
 * back. EncodeArgs in Rpc.h calls Write on each argument in turn; DecodeArgs calls Read in the
 * same order, stops at the first failure and demands that the packet is then used up. Nothing on
 * the wire names a type, so Write and Read of one codec must cover exactly the same bytes.
 * MinBytes is the least that one value can take, and bounds the counts of vectors.
 */
#pragma once
// How remote-call arguments travel, in declaration order:
//   bool, 8/16/32-bit integers, enumerations   4 bytes (small values padded)
//   float                                       4 bytes, IEEE single
//   Quantized<Rule>                             4 bytes, the rule's integer;
//                                               the caller's own run sees the
//                                               exact value
//   std::string                                 32-bit UTF-8 byte count, the
//                                               bytes, fill to 4
//   std::vector<uint8_t>                        32-bit count, bytes, fill to 4
//   std::vector<T>                              32-bit count, the elements
//   Vector2 / Vector3                           2 / 3 IEEE singles
//   trivially copyable records                  their bytes, fill to 4
//                                               (texts, player refs, GUIDs,
//                                               game records)
// Decoding never trusts a count: it must fit what is left of the packet.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/Wire.h"

namespace loom::net {

// A float argument sent as an integer under `Rule` (RoundedFloat<1000>, …).
template <class Rule>
struct Quantized {
    float value = 0.0f;
    Quantized() = default;
    // Implicit both ways, so a handler or caller can use a plain float; nothing is rounded until
    // Write applies the rule.
    Quantized(float v) : value(v) {}
    operator float() const { return value; }
};

template <class T, class = void>
struct RpcArg {
    // The bytes go out in the sender's memory layout, padding included, so both peers need the
    // same layout of T. 64-bit integers and doubles land here too.
    static_assert(std::is_trivially_copyable_v<T>,
                  "remote-call argument needs a trivially copyable type or a codec");
    // Rounds up to whole 4-byte words: a 5-byte record counts as 8, a 4-byte one stays 4.
    static constexpr size_t MinBytes = (sizeof(T) + 3) / 4 * 4;
    static void Write(WireWriter& w, const T& v) {
        w.Bytes(&v, sizeof(T));
        w.Pad4();
    }
    static bool Read(WireReader& r, T& out) {
        if (!r.Bytes(static_cast<void*>(&out), sizeof(T))) return false;
        r.SkipPad4();
        return r.ok();
    }
};

template <class T>
struct RpcArg<T, std::enable_if_t<(std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) <= 4>> {
    static constexpr size_t MinBytes = 4;
    static void Write(WireWriter& w, const T& v) {
        // Signed values are sign-extended through int64_t: an int8_t of -1 travels as 0xFFFFFFFF,
        // and the narrowing cast in Read gives -1 again.
        if constexpr (std::is_same_v<T, bool>)
            w.U32(v ? 1u : 0u);
        else if constexpr (std::is_enum_v<T>)
            w.U32(static_cast<uint32_t>(static_cast<int64_t>(static_cast<std::underlying_type_t<T>>(v))));
        else
            w.U32(static_cast<uint32_t>(static_cast<int64_t>(v)));
    }
    static bool Read(WireReader& r, T& out) {
        uint32_t u = r.U32();
        if constexpr (std::is_same_v<T, bool>)
            out = u != 0;
        else if constexpr (std::is_enum_v<T>)
            out = static_cast<T>(static_cast<std::underlying_type_t<T>>(u));
        else
            out = static_cast<T>(u);
        return r.ok();
    }
};

template <>
struct RpcArg<float> {
    static constexpr size_t MinBytes = 4;
    static void Write(WireWriter& w, const float& v) { w.F32(v); }
    static bool Read(WireReader& r, float& out) {
        out = r.F32();
        return r.ok();
    }
};

template <class Rule>
struct RpcArg<Quantized<Rule>> {
    static constexpr size_t MinBytes = 4;
    // The receiver gets the rounded value: under RoundedFloat<10>, 1.25 scales to 12.5, travels as
    // 13 and is read as 1.3.
    static void Write(WireWriter& w, const Quantized<Rule>& v) { w.I32(Rule::Encode(v.value)); }
    static bool Read(WireReader& r, Quantized<Rule>& out) {
        out.value = Rule::Decode(r.I32());
        return r.ok();
    }
};

template <>
struct RpcArg<std::string> {
    static constexpr size_t MinBytes = 4;
    static void Write(WireWriter& w, const std::string& v) { w.Text(v); }
    static bool Read(WireReader& r, std::string& out) {
        out = r.Text();
        return r.ok();
    }
};

template <>
struct RpcArg<std::vector<uint8_t>> {
    static constexpr size_t MinBytes = 4;
    static void Write(WireWriter& w, const std::vector<uint8_t>& v) { w.Blob(v); }
    static bool Read(WireReader& r, std::vector<uint8_t>& out) {
        out = r.Blob();
        return r.ok();
    }
};

// Byte vectors keep the packed codec above: five bytes take 4 + 8 there, where one word per
// element would take 4 + 20.
template <class T>
struct RpcArg<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static constexpr size_t MinBytes = 4;
    static void Write(WireWriter& w, const std::vector<T>& v) {
        w.U32(static_cast<uint32_t>(v.size()));
        for (const T& e : v) RpcArg<T>::Write(w, e);
    }
    static bool Read(WireReader& r, std::vector<T>& out) {
        // The element minimum tells Count how many elements the rest of the packet could hold: 40
        // bytes left hold at most three Vector3 of 12. This comes before the reserve, which would
        // otherwise follow a number chosen by the sender.
        uint32_t n = r.Count(RpcArg<T>::MinBytes);
        out.clear();
        out.reserve(n);
        for (uint32_t i = 0; i < n && r.ok(); ++i) {
            T e{};
            // On failure the elements read so far stay in `out`; Dispatch then returns false
            // without running the handler.
            if (!RpcArg<T>::Read(r, e)) return false;
            out.push_back(std::move(e));
        }
        return r.ok();
    }
};

template <>
struct RpcArg<Vector2> {
    static constexpr size_t MinBytes = 8;
    static void Write(WireWriter& w, const Vector2& v) {
        w.F32(v.x);
        w.F32(v.y);
    }
    static bool Read(WireReader& r, Vector2& out) {
        out.x = r.F32();
        out.y = r.F32();
        return r.ok();
    }
};

template <>
struct RpcArg<Vector3> {
    static constexpr size_t MinBytes = 12;
    static void Write(WireWriter& w, const Vector3& v) {
        w.F32(v.x);
        w.F32(v.y);
        w.F32(v.z);
    }
    static bool Read(WireReader& r, Vector3& out) {
        out.x = r.F32();
        out.y = r.F32();
        out.z = r.F32();
        return r.ok();
    }
};

}  // namespace loom::net
