#pragma once
// Networked properties: members of a NetworkBehaviour that live in the
// object's block of 32-bit words, laid out in declaration order.
//
//   class Door : public NetworkBehaviour {
//       Networked<bool> _network_isOpen{this, "_network_isOpen"};
//       Networked<float, Accuracy0_001> _network_angle{this, "_network_angle", 90.0f};
//       NetworkLinkedList<int32_t, 4> _network_keys{this, "_network_keys"};  // 15 words
//   public:
//       Door() { _network_isOpen.OnChanged([this](bool, bool now) { Local_OnOpened(now); }); }
//   };
//
// The block exists from the moment the object is being spawned (so the
// before-spawn callback may write) until it is despawned; any access outside
// throws InvalidOperationError naming the class and the property. Every peer
// may write, but only the state authority's values last: snapshots replace
// what the other peers hold. Change callbacks get the value before and after
// and run where the runner detects a change (see NetworkRunner.h).

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Assert.h"
#include "platform/net/StateCodec.h"

namespace loom::net {

class NetworkBehaviour;

class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class PropertyBase {
public:
    PropertyBase(NetworkBehaviour* owner, const char* name, int words);
    virtual ~PropertyBase() = default;
    PropertyBase(const PropertyBase&) = delete;
    PropertyBase& operator=(const PropertyBase&) = delete;

    const char* name() const { return name_; }
    // Offset within the owning behaviour's words.
    int offset() const { return offset_; }
    int words() const { return words_; }
    NetworkBehaviour* owner() const { return owner_; }

    // Runner: the starting value into a fresh block; change callbacks.
    virtual void WriteStartingValue(uint32_t* words) const { (void)words; }
    virtual bool HasChangeCallback() const { return false; }
    virtual void RaiseChanged(const uint32_t* before, const uint32_t* after) {
        (void)before;
        (void)after;
    }

protected:
    // The property's words; throws before spawn and after despawn.
    uint32_t* Access() const;

private:
    NetworkBehaviour* owner_;
    const char* name_;
    int offset_;
    int words_;
};

// A property whose change callback gets its decoded value before and after.
template <class Value>
class ObservedProperty : public PropertyBase {
public:
    using Callback = std::function<void(const Value& previous, const Value& current)>;
    using PropertyBase::PropertyBase;

    bool HasChangeCallback() const override { return static_cast<bool>(callback_); }
    void RaiseChanged(const uint32_t* before, const uint32_t* after) override {
        // Into values kept between changes: a list seen changing every tick
        // reuses their room.
        DecodeInto(before, previous_);
        DecodeInto(after, current_);
        if (callback_) callback_(previous_, current_);
    }

protected:
    virtual Value DecodeWords(const uint32_t* words) const = 0;
    virtual void DecodeInto(const uint32_t* words, Value& out) const { out = DecodeWords(words); }
    Callback callback_;

private:
    Value previous_{}, current_{};
};

namespace detail {
// The slots of a list in its order, at most N, held on the stack.
template <int N>
struct SlotOrder {
    std::array<int, N> at{};
    int count = 0;
    const int* begin() const { return at.data(); }
    const int* end() const { return at.data() + count; }
    size_t size() const { return static_cast<size_t>(count); }
    bool empty() const { return count == 0; }
    int back() const { return at[count - 1]; }
    int operator[](size_t i) const { return at[i]; }
    void push_back(int slot) { at[count++] = slot; }
    void erase(size_t i) {
        std::copy(at.begin() + i + 1, at.begin() + count, at.begin() + i);
        --count;
    }
};
}  // namespace detail

template <class T, class Codec = StateCodec<T>>
class Networked final : public ObservedProperty<T> {
public:
    using Callback = typename ObservedProperty<T>::Callback;

    Networked(NetworkBehaviour* owner, const char* name, T start = T{})
        : ObservedProperty<T>(owner, name, Codec::Words), start_(std::move(start)) {}

    T Get() const { return Codec::Read(this->Access()); }
    void Set(const T& value) { Codec::Write(this->Access(), value); }
    operator T() const { return Get(); }
    Networked& operator=(const T& value) {
        Set(value);
        return *this;
    }
    Networked& OnChanged(Callback callback) {
        this->callback_ = std::move(callback);
        return *this;
    }

    void WriteStartingValue(uint32_t* words) const override { Codec::Write(words, start_); }

private:
    T DecodeWords(const uint32_t* words) const override { return Codec::Read(words); }
    T start_;
};

// A fixed array of N elements: N times the element's words.
template <class T, int N, class Codec = StateCodec<T>>
class NetworkArray final : public ObservedProperty<std::vector<T>> {
public:
    using Values = std::vector<T>;
    using Callback = typename ObservedProperty<Values>::Callback;

    NetworkArray(NetworkBehaviour* owner, const char* name)
        : ObservedProperty<Values>(owner, name, N * Codec::Words) {}

    static constexpr int Length = N;
    T Get(int index) const {
        LOOM_ASSERT(index >= 0 && index < N, "NetworkArray index out of range");
        return Codec::Read(this->Access() + index * Codec::Words);
    }
    void Set(int index, const T& value) {
        LOOM_ASSERT(index >= 0 && index < N, "NetworkArray index out of range");
        Codec::Write(this->Access() + index * Codec::Words, value);
    }
    T operator[](int index) const { return Get(index); }
    Values ToVector() const { return DecodeWords(this->Access()); }
    NetworkArray& OnChanged(Callback callback) {
        this->callback_ = std::move(callback);
        return *this;
    }

private:
    Values DecodeWords(const uint32_t* words) const override {
        Values out;
        DecodeInto(words, out);
        return out;
    }
    void DecodeInto(const uint32_t* words, Values& out) const override {
        out.resize(N);
        for (int i = 0; i < N; ++i) out[i] = Codec::Read(words + i * Codec::Words);
    }
};

// A linked list of at most N elements: 3 header words (count, first, last)
// and per slot 2 link words (previous, next) and the element. Links hold a
// slot index + 1, 0 for none, so a zeroed block is the empty list. Walks are
// bounded by N, so words from a peer can never make them loop.
template <class T, int N, class Codec = StateCodec<T>>
class NetworkLinkedList final : public ObservedProperty<std::vector<T>> {
    static constexpr int kSlotWords = Codec::Words + 2;

public:
    using Values = std::vector<T>;
    using Callback = typename ObservedProperty<Values>::Callback;
    static constexpr int Capacity = N;
    static constexpr int WordCount = 3 + N * kSlotWords;

    NetworkLinkedList(NetworkBehaviour* owner, const char* name)
        : ObservedProperty<Values>(owner, name, WordCount) {}

    int Count() const { return static_cast<int>(Slots(this->Access()).size()); }
    // False, with an error line, when the list is full.
    bool Add(const T& value) {
        uint32_t* w = this->Access();
        auto used = Slots(w);
        if (static_cast<int>(used.size()) >= N) {
            LogFull();
            return false;
        }
        std::array<bool, N> taken{};
        for (int s : used) taken[s] = true;
        int slot = 0;
        while (taken[slot]) ++slot;
        uint32_t* e = w + 3 + slot * kSlotWords;
        e[0] = used.empty() ? 0u : static_cast<uint32_t>(used.back() + 1);
        e[1] = 0;
        Codec::Write(e + 2, value);
        if (used.empty())
            w[1] = static_cast<uint32_t>(slot + 1);
        else
            w[3 + used.back() * kSlotWords + 1] = static_cast<uint32_t>(slot + 1);
        w[2] = static_cast<uint32_t>(slot + 1);
        w[0] = static_cast<uint32_t>(used.size() + 1);
        return true;
    }
    // Removes the first element equal to `value`.
    bool Remove(const T& value) {
        uint32_t* w = this->Access();
        auto used = Slots(w);
        for (size_t i = 0; i < used.size(); ++i) {
            if (!(Codec::Read(w + 3 + used[i] * kSlotWords + 2) == value)) continue;
            used.erase(i);
            Rewrite(w, used);
            return true;
        }
        return false;
    }
    bool Contains(const T& value) const {
        const uint32_t* w = this->Access();
        for (int s : Slots(w)) {
            if (Codec::Read(w + 3 + s * kSlotWords + 2) == value) return true;
        }
        return false;
    }
    void Clear() { std::fill(this->Access(), this->Access() + WordCount, 0u); }
    T Get(int index) const {
        const uint32_t* w = this->Access();
        auto used = Slots(w);
        LOOM_ASSERT(index >= 0 && index < static_cast<int>(used.size()),
                    "NetworkLinkedList index out of range");
        return Codec::Read(w + 3 + used[index] * kSlotWords + 2);
    }
    Values ToVector() const { return DecodeWords(this->Access()); }
    // The elements in list order into a list the caller keeps.
    void CopyTo(Values& out) const { DecodeInto(this->Access(), out); }
    // Whether `test` holds for an element, in list order, stopping at the
    // first; no list is built. `test` must not change this list.
    template <class Test>
    bool AnyOf(Test&& test) const {
        const uint32_t* w = this->Access();
        for (int s : Slots(w)) {
            if (test(Codec::Read(w + 3 + s * kSlotWords + 2))) return true;
        }
        return false;
    }
    NetworkLinkedList& OnChanged(Callback callback) {
        this->callback_ = std::move(callback);
        return *this;
    }

private:
    // Walked without allocating: counts and look-ups run every tick.
    static detail::SlotOrder<N> Slots(const uint32_t* w) {
        detail::SlotOrder<N> out;
        uint32_t link = w[1];
        std::array<bool, N> seen{};
        while (link != 0 && link <= static_cast<uint32_t>(N) && static_cast<int>(out.size()) < N) {
            int s = static_cast<int>(link - 1);
            if (seen[s]) break;
            seen[s] = true;
            out.push_back(s);
            link = w[3 + s * kSlotWords + 1];
        }
        return out;
    }
    Values DecodeWords(const uint32_t* w) const override {
        Values out;
        DecodeInto(w, out);
        return out;
    }
    void DecodeInto(const uint32_t* w, Values& out) const override {
        out.clear();
        for (int s : Slots(w)) out.push_back(Codec::Read(w + 3 + s * kSlotWords + 2));
    }
    // Relinks the remaining slots in order; removed slots are zeroed.
    static void Rewrite(uint32_t* w, const detail::SlotOrder<N>& order) {
        std::array<uint32_t, N * Codec::Words> values;
        for (size_t i = 0; i < order.size(); ++i) {
            const uint32_t* v = w + 3 + order[i] * kSlotWords + 2;
            std::copy(v, v + Codec::Words, values.begin() + static_cast<std::ptrdiff_t>(i * Codec::Words));
        }
        std::fill(w, w + WordCount, 0u);
        for (size_t i = 0; i < order.size(); ++i) {
            uint32_t* e = w + 3 + static_cast<int>(i) * kSlotWords;
            e[0] = i == 0 ? 0u : static_cast<uint32_t>(i);
            e[1] = i + 1 < order.size() ? static_cast<uint32_t>(i + 2) : 0u;
            const auto from = values.begin() + static_cast<std::ptrdiff_t>(i * Codec::Words);
            std::copy(from, from + Codec::Words, e + 2);
        }
        w[0] = static_cast<uint32_t>(order.size());
        w[1] = order.empty() ? 0u : 1u;
        w[2] = static_cast<uint32_t>(order.size());
    }
    void LogFull() const;
};

// The number of slots a dictionary of `capacity` entries is laid out with:
// the smallest prime not below 2 * capacity - 1 (capacity 4 gives 7).
constexpr int DictionarySlots(int capacity) {
    int n = capacity * 2 - 1 < 2 ? 2 : capacity * 2 - 1;
    for (;; ++n) {
        bool prime = true;
        for (int d = 2; d * d <= n; ++d) {
            if (n % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) return n;
    }
}

// A dictionary of at most Capacity entries, laid out with S slots (see
// DictionarySlots): 3 header words (count, 0, 0), S bucket words (first
// entry + 1), then per entry a link word (bit 31: in use; low bits: next
// entry of the bucket + 1), the key and the value. Entries are enumerated in
// slot order, the same on every peer.
template <class K, class V, int Capacity, class KeyCodec = StateCodec<K>, class ValueCodec = StateCodec<V>>
class NetworkDictionary final : public ObservedProperty<std::vector<std::pair<K, V>>> {
    static constexpr int S = DictionarySlots(Capacity);
    static constexpr int kPairWords = KeyCodec::Words + ValueCodec::Words;
    static constexpr int kEntryWords = 1 + kPairWords;
    static constexpr uint32_t kUsed = 0x80000000u;

public:
    using Pairs = std::vector<std::pair<K, V>>;
    using Callback = typename ObservedProperty<Pairs>::Callback;
    static constexpr int Slots = S;
    static constexpr int WordCount = 3 + S + S * kEntryWords;

    NetworkDictionary(NetworkBehaviour* owner, const char* name)
        : ObservedProperty<Pairs>(owner, name, WordCount) {}

    int Count() const { return static_cast<int>(Entries(this->Access()).size()); }
    bool ContainsKey(const K& key) const { return Find(this->Access(), key) >= 0; }
    bool TryGet(const K& key, V& out) const {
        const uint32_t* w = this->Access();
        int e = Find(w, key);
        if (e < 0) return false;
        out = ValueCodec::Read(Entry(w, e) + 1 + KeyCodec::Words);
        return true;
    }
    V Get(const K& key) const {
        V out{};
        TryGet(key, out);
        return out;
    }
    // Adds a new key; false when the key is present or the dictionary is full.
    bool Add(const K& key, const V& value) {
        uint32_t* w = this->Access();
        if (Find(w, key) >= 0) return false;
        return Insert(w, key, value);
    }
    // Adds or replaces; false only when full.
    bool Set(const K& key, const V& value) {
        uint32_t* w = this->Access();
        int e = Find(w, key);
        if (e >= 0) {
            ValueCodec::Write(Entry(w, e) + 1 + KeyCodec::Words, value);
            return true;
        }
        return Insert(w, key, value);
    }
    bool Remove(const K& key) {
        uint32_t* w = this->Access();
        int e = Find(w, key);
        if (e < 0) return false;
        // Rebuild keeps slots of the remaining entries where they were, so
        // enumeration order does not shift on removal.
        detail::SlotOrder<Capacity> keep;
        for (int i : Entries(w)) {
            if (i != e) keep.push_back(i);
        }
        std::array<uint32_t, Capacity * kPairWords> kv;
        for (size_t j = 0; j < keep.size(); ++j)
            std::copy(Entry(w, keep[j]) + 1, Entry(w, keep[j]) + kEntryWords, kv.data() + j * kPairWords);
        std::fill(w, w + WordCount, 0u);
        for (size_t j = 0; j < keep.size(); ++j) Link(w, keep[j], kv.data() + j * kPairWords);
        w[0] = static_cast<uint32_t>(keep.size());
        return true;
    }
    void Clear() { std::fill(this->Access(), this->Access() + WordCount, 0u); }
    Pairs ToVector() const { return DecodeWords(this->Access()); }
    NetworkDictionary& OnChanged(Callback callback) {
        this->callback_ = std::move(callback);
        return *this;
    }

private:
    static const uint32_t* Entry(const uint32_t* w, int e) { return w + 3 + S + e * kEntryWords; }
    static uint32_t* Entry(uint32_t* w, int e) { return w + 3 + S + e * kEntryWords; }
    static uint32_t Bucket(const K& key) {
        uint32_t words[KeyCodec::Words];
        KeyCodec::Write(words, key);
        uint32_t h = 2166136261u;
        for (uint32_t x : words) {
            h ^= x;
            h *= 16777619u;
        }
        return h % static_cast<uint32_t>(S);
    }
    // Walked without allocating, as the list's slots are.
    static detail::SlotOrder<Capacity> Entries(const uint32_t* w) {
        detail::SlotOrder<Capacity> out;
        for (int e = 0; e < S && static_cast<int>(out.size()) < Capacity; ++e) {
            if (Entry(w, e)[0] & kUsed) out.push_back(e);
        }
        return out;
    }
    static int Find(const uint32_t* w, const K& key) {
        uint32_t link = w[3 + Bucket(key)];
        for (int steps = 0; link != 0 && link <= static_cast<uint32_t>(S) && steps < S; ++steps) {
            int e = static_cast<int>(link - 1);
            const uint32_t* en = Entry(w, e);
            if ((en[0] & kUsed) && KeyCodec::Read(en + 1) == key) return e;
            link = en[0] & ~kUsed;
        }
        return -1;
    }
    bool Insert(uint32_t* w, const K& key, const V& value) {
        auto used = Entries(w);
        if (static_cast<int>(used.size()) >= Capacity) {
            LogFull();
            return false;
        }
        int e = 0;
        while (Entry(w, e)[0] & kUsed) ++e;
        std::array<uint32_t, kPairWords> kv;
        KeyCodec::Write(kv.data(), key);
        ValueCodec::Write(kv.data() + KeyCodec::Words, value);
        Link(w, e, kv.data());
        w[0] = static_cast<uint32_t>(used.size() + 1);
        return true;
    }
    static void Link(uint32_t* w, int e, const uint32_t* kv) {
        uint32_t* en = Entry(w, e);
        std::copy(kv, kv + kPairWords, en + 1);
        uint32_t& bucket = w[3 + Bucket(KeyCodec::Read(en + 1))];
        en[0] = kUsed | bucket;
        bucket = static_cast<uint32_t>(e + 1);
    }
    static std::pair<K, V> ReadPair(const uint32_t* w, int e) {
        const uint32_t* en = Entry(w, e);
        return {KeyCodec::Read(en + 1), ValueCodec::Read(en + 1 + KeyCodec::Words)};
    }
    Pairs DecodeWords(const uint32_t* w) const override {
        Pairs out;
        DecodeInto(w, out);
        return out;
    }
    void DecodeInto(const uint32_t* w, Pairs& out) const override {
        out.clear();
        for (int e : Entries(w)) out.push_back(ReadPair(w, e));
    }
    void LogFull() const;
};

namespace detail {
void LogCollectionFull(const PropertyBase& property, const char* kind, int capacity);
}

template <class T, int N, class Codec>
void NetworkLinkedList<T, N, Codec>::LogFull() const {
    detail::LogCollectionFull(*this, "NetworkLinkedList", N);
}
template <class K, class V, int C, class KC, class VC>
void NetworkDictionary<K, V, C, KC, VC>::LogFull() const {
    detail::LogCollectionFull(*this, "NetworkDictionary", C);
}

}  // namespace loom::net
