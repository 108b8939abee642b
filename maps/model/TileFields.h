#pragma once
// Field types that keep a tile record small. Every pass over a map (steps,
// the placement index, painting, hashing) walks the records, so their size is
// the cost of a pass: the rare values (pre-spawn settings, carpets) live out
// of line behind one pointer that stays null while they are empty, and the map
// id every tile shares is a two-byte index into a table of the ids in use.
//
// Each type reads like the value it stands for (implicit conversion to a
// const reference, the members callers use), so code written against plain
// strings, dictionaries and lists compiles unchanged.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/util/MapId.h"
#include "maps/model/MapValue.h"

namespace Quillmoor::Maps {

// A value kept behind a pointer, null until it is first given a value (an
// emptied value keeps its storage). Copies copy the value; an empty one copies
// as null.
template <class T>
class OutOfLine {
public:
    OutOfLine() = default;
    OutOfLine(const T& value) { Assign(value); }
    OutOfLine(T&& value) { Assign(std::move(value)); }
    OutOfLine(const OutOfLine& other)
        : value_(other.empty() ? nullptr : std::make_unique<T>(*other.value_)) {}
    OutOfLine(OutOfLine&&) noexcept = default;
    OutOfLine& operator=(const OutOfLine& other) {
        if (this != &other) Assign(other.get());
        return *this;
    }
    OutOfLine& operator=(OutOfLine&&) noexcept = default;
    OutOfLine& operator=(const T& value) {
        Assign(value);
        return *this;
    }
    OutOfLine& operator=(T&& value) {
        Assign(std::move(value));
        return *this;
    }

    const T& get() const { return value_ ? *value_ : Empty(); }
    operator const T&() const { return get(); }
    // The value to change; made on first use.
    T& mut() {
        if (!value_) value_ = std::make_unique<T>();
        return *value_;
    }
    const T* operator->() const { return &get(); }

    bool empty() const { return !value_ || value_->empty(); }
    size_t size() const { return value_ ? value_->size() : 0; }
    auto begin() const { return get().begin(); }
    auto end() const { return get().end(); }
    void clear() {
        if (value_) value_->clear();
    }

protected:
    template <class U>
    void Assign(U&& value) {
        if (value.empty()) {
            // A value made empty keeps its storage: steps that paint and
            // revert many tiles would otherwise free and make it again.
            if (value_) value_->clear();
        } else if (value_) {
            *value_ = std::forward<U>(value);
        } else {
            value_ = std::make_unique<T>(std::forward<U>(value));
        }
    }
    static const T& Empty() {
        static const T empty{};
        return empty;
    }
    std::unique_ptr<T> value_;
};

// A text kept out of line (a tile's pre-spawn object id: most tiles have none).
class OutOfLineText : public OutOfLine<std::string> {
public:
    using OutOfLine::OutOfLine;
    using OutOfLine::operator=;
    OutOfLineText(const char* text) : OutOfLine(std::string(text)) {}
    OutOfLineText& operator=(const char* text) {
        Assign(std::string(text));
        return *this;
    }
    OutOfLineText& operator=(std::string_view text) {
        Assign(std::string(text));
        return *this;
    }
    operator std::string_view() const { return get(); }
    const char* c_str() const { return get().c_str(); }
    friend bool operator==(const OutOfLineText& a, const OutOfLineText& b) { return a.get() == b.get(); }
    friend bool operator==(const OutOfLineText& a, std::string_view b) { return a.get() == b; }
    friend bool operator==(const OutOfLineText& a, const char* b) { return a.get() == b; }
    friend bool operator==(const OutOfLineText& a, const std::string& b) { return a.get() == b; }
};

inline std::ostream& operator<<(std::ostream& out, const OutOfLineText& text) {
    return out << text.get();
}

// A dictionary kept out of line (a tile's pre-spawn settings).
class OutOfLineDictionary : public OutOfLine<MapValueDictionary> {
public:
    using OutOfLine::OutOfLine;
    using OutOfLine::operator=;
    OutOfLineDictionary(std::initializer_list<MapValueDictionary::value_type> values)
        : OutOfLine(MapValueDictionary(values)) {}
    OutOfLineDictionary& operator=(std::initializer_list<MapValueDictionary::value_type> values) {
        Assign(MapValueDictionary(values));
        return *this;
    }
    size_t count(const std::string& key) const { return get().count(key); }
    auto find(const std::string& key) const { return get().find(key); }
    const MapValue& at(const std::string& key) const { return get().at(key); }
    MapValue& operator[](const std::string& key) { return mut()[key]; }
    bool operator==(const OutOfLineDictionary& o) const { return get() == o.get(); }
};

// The carpets laid on a tile, kept out of line (most tiles have none) in one
// allocation: a small header (count, room) followed by the carpets. Steps
// that paint carpets over thousands of tiles make one allocation per tile,
// not a list object and then its storage. An emptied list keeps its storage.
// Carpets are plain values (copied bytewise).
template <class Carpet>
class OutOfLineList {
    static_assert(std::is_trivially_copyable_v<Carpet>);

public:
    using value_type = Carpet;
    using const_iterator = const Carpet*;

    OutOfLineList() = default;
    OutOfLineList(const std::vector<Carpet>& values) { Assign(values.data(), values.size()); }
    OutOfLineList(std::initializer_list<Carpet> values) { Assign(values.begin(), values.size()); }
    OutOfLineList(const OutOfLineList& other) { Assign(other.data(), other.size()); }
    OutOfLineList(OutOfLineList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    ~OutOfLineList() { ::operator delete(block_); }
    OutOfLineList& operator=(const OutOfLineList& other) {
        if (this != &other) Assign(other.data(), other.size());
        return *this;
    }
    OutOfLineList& operator=(OutOfLineList&& other) noexcept {
        if (this != &other) {
            ::operator delete(block_);
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    OutOfLineList& operator=(const std::vector<Carpet>& values) {
        Assign(values.data(), values.size());
        return *this;
    }
    OutOfLineList& operator=(std::initializer_list<Carpet> values) {
        Assign(values.begin(), values.size());
        return *this;
    }

    bool empty() const { return size() == 0; }
    size_t size() const { return block_ ? block_->size : 0; }
    const Carpet* data() const { return block_ ? Items(block_) : nullptr; }
    const Carpet* begin() const { return data(); }
    const Carpet* end() const { return data() + size(); }
    const Carpet& operator[](size_t i) const { return data()[i]; }
    operator std::span<const Carpet>() const { return {data(), size()}; }
    // A copy as a list (for records that keep their own carpets).
    std::vector<Carpet> ToVector() const { return std::vector<Carpet>(begin(), end()); }
    operator std::vector<Carpet>() const { return ToVector(); }
    void clear() {
        if (block_) block_->size = 0;
    }
    void push_back(const Carpet& c) {
        const Carpet copy = c;  // `c` may lie in this list's storage
        Reserve(size() + 1);
        Items(block_)[block_->size++] = copy;
    }
    template <class... A>
    Carpet& emplace_back(A&&... args) {
        push_back(Carpet(std::forward<A>(args)...));
        return Items(block_)[block_->size - 1];
    }
    // Inserts [first, last) at `at` (an iterator of this list).
    template <class It>
    void insert(const_iterator at, It first, It last) {
        // The range may lie in this list: it is copied first, a short one
        // on the stack (painting steps add one or two carpets per tile).
        Carpet few[4];
        std::vector<Carpet> many;
        size_t added = 0;
        for (It it = first; it != last; ++it) {
            if (added < 4) {
                few[added] = *it;
            } else {
                if (many.empty()) many.assign(few, few + 4);
                many.push_back(*it);
            }
            ++added;
        }
        if (added == 0) return;
        const Carpet* from = added <= 4 ? few : many.data();
        const size_t offset = static_cast<size_t>(at - begin());
        const size_t count = size();
        Reserve(count + added);
        Carpet* items = Items(block_);
        std::copy_backward(items + offset, items + count, items + count + added);
        std::copy(from, from + added, items + offset);
        block_->size = static_cast<uint32_t>(count + added);
    }
    friend bool operator==(const OutOfLineList& a, const OutOfLineList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Carpet& x, const Carpet& y) { return x.EqualTo(y); });
    }

private:
    struct Block {
        uint32_t size;
        uint32_t capacity;
    };
    static constexpr size_t kItemsOffset =
        (sizeof(Block) + alignof(Carpet) - 1) / alignof(Carpet) * alignof(Carpet);
    static Carpet* Items(Block* block) {
        return reinterpret_cast<Carpet*>(reinterpret_cast<unsigned char*>(block) + kItemsOffset);
    }
    static const Carpet* Items(const Block* block) {
        return reinterpret_cast<const Carpet*>(reinterpret_cast<const unsigned char*>(block) + kItemsOffset);
    }
    void Reserve(size_t count) {
        if (block_ && block_->capacity >= count) return;
        const size_t capacity = std::max<size_t>(count, block_ ? size_t{block_->capacity} * 2 : 1);
        auto* grown = static_cast<Block*>(::operator new(kItemsOffset + capacity * sizeof(Carpet)));
        grown->size = static_cast<uint32_t>(size());
        grown->capacity = static_cast<uint32_t>(capacity);
        if (block_) std::copy(Items(block_), Items(block_) + block_->size, Items(grown));
        ::operator delete(block_);
        block_ = grown;
    }
    void Assign(const Carpet* values, size_t count) {
        // An empty value made of a null list stays null; any other keeps its
        // storage when the carpets fit.
        if (count == 0) {
            clear();
            return;
        }
        if (block_ && block_->capacity >= count) {
            std::copy(values, values + count, Items(block_));
            block_->size = static_cast<uint32_t>(count);
            return;
        }
        const std::vector<Carpet> copy(values, values + count);  // `values` may lie in this list
        ::operator delete(block_);
        block_ = nullptr;
        Reserve(count);
        std::copy(copy.begin(), copy.end(), Items(block_));
        block_->size = static_cast<uint32_t>(count);
    }
    Block* block_ = nullptr;
};

// The map id of a tile: an index into a process-wide table of the ids in use
// (a few dozen planet and biome pairs), so every tile of a map shares one
// entry without a reference count. Entries are never changed or removed.
class SharedMapId {
public:
    using MapId = Common::Models::MapId;

    SharedMapId() = default;
    SharedMapId(std::nullptr_t) {}
    SharedMapId(const MapId& id) : index_(Intern(id)) {}
    SharedMapId(const std::shared_ptr<MapId>& id) : index_(id ? Intern(*id) : 0) {}

    const MapId* get() const { return index_ ? Entry(index_) : nullptr; }
    const MapId& operator*() const { return *get(); }
    const MapId* operator->() const { return get(); }
    explicit operator bool() const { return index_ != 0; }
    bool operator==(const SharedMapId& o) const { return index_ == o.index_; }

private:
    // The index of `id` in the table (1-based; 0 is no id), added when new.
    static uint16_t Intern(const MapId& id);
    static const MapId* Entry(uint16_t index);
    uint16_t index_ = 0;
};

}  // namespace Quillmoor::Maps
