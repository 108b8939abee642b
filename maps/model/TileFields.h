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

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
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
    OutOfLine(const OutOfLine& other) : value_(other.empty() ? nullptr : std::make_unique<T>(*other.value_)) {}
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

inline std::ostream& operator<<(std::ostream& out, const OutOfLineText& text) { return out << text.get(); }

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

// The carpets laid on a tile, kept out of line (most tiles have none).
template <class Carpet>
class OutOfLineList : public OutOfLine<std::vector<Carpet>> {
    using Base = OutOfLine<std::vector<Carpet>>;

public:
    using Base::Base;
    using Base::operator=;
    OutOfLineList(std::initializer_list<Carpet> values) : Base(std::vector<Carpet>(values)) {}
    OutOfLineList& operator=(std::initializer_list<Carpet> values) {
        this->Assign(std::vector<Carpet>(values));
        return *this;
    }
    const Carpet& operator[](size_t i) const { return this->get()[i]; }
    void push_back(const Carpet& c) { this->mut().push_back(c); }
    template <class... A>
    Carpet& emplace_back(A&&... args) {
        return this->mut().emplace_back(std::forward<A>(args)...);
    }
    // Appends [first, last) at `at` (an iterator of this list).
    template <class It>
    void insert(typename std::vector<Carpet>::const_iterator at, It first, It last) {
        if (first == last) return;
        const auto offset = at - this->get().begin();
        auto& list = this->mut();
        list.insert(list.begin() + offset, first, last);
    }
    bool operator==(const OutOfLineList& o) const { return this->get() == o.get(); }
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
