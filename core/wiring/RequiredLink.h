#pragma once
// The links a layer asks of the layers above it and cannot do without. A
// replaceable hook with a real fallback stays a plain `std::function`; one
// whose absence would silently drop a behaviour is a `RequiredLink`, and an
// interface slot that a scene's component fills while it lives is a
// `RequiredSlot`. Each records its name, its header and the roads that need
// it, so a boot can name every link it left unset:
//
//  - the process roads: `Device` (a phone or desktop client) and `Server`
//    (the dedicated server); the boot of that road installs the link;
//  - the scene roads: `Home`, `Hub` and `Mission`; a slot is filled, or a
//    hook first called, once that scene is up.
//
// A link reads and is assigned like the `std::function` (a slot like the
// `loom::DeviceSlot`) it replaces. Links register themselves while the
// program starts; the registry is read on the main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Wiring {

enum class Road : uint8_t { Device = 1, Server = 2, Home = 4, Hub = 8, Mission = 16 };

// A set of roads.
class Roads {
public:
    constexpr Roads() = default;
    constexpr Roads(Road road) : _bits(static_cast<uint8_t>(road)) {}
    constexpr bool Has(Road road) const { return (_bits & static_cast<uint8_t>(road)) != 0; }
    constexpr bool Meets(Roads other) const { return (_bits & other._bits) != 0; }
    constexpr bool Empty() const { return _bits == 0; }
    constexpr Roads operator|(Roads other) const { return FromBits(_bits | other._bits); }
    constexpr bool operator==(const Roads&) const = default;
    // "device, mission"
    std::string ToString() const;

private:
    static constexpr Roads FromBits(int bits) {
        Roads r;
        r._bits = static_cast<uint8_t>(bits);
        return r;
    }
    uint8_t _bits = 0;
};
constexpr Roads operator|(Road a, Road b) {
    return Roads(a) | Roads(b);
}
const char* ToString(Road road);

// What the check reads of every required link.
class Link {
public:
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    const std::string& name() const { return _name; }
    // The header that declares the link, from the repository root.
    const std::string& header() const { return _header; }
    Roads roads() const { return _roads; }
    // True for an interface slot a scene's component fills.
    bool isSlot() const { return _slot; }
    virtual bool IsSet() const = 0;

protected:
    // `file`: the declaring header, as the compiler names it.
    Link(std::string_view name, Roads roads, bool slot, const char* file);
    ~Link();

private:
    std::string _name;
    std::string _header;
    Roads _roads;
    bool _slot;
};

// Every link of this program, in no particular order.
std::vector<const Link*> AllLinks();
// The hooks the boot of a process road (`Device` or `Server`) installs and has not.
std::vector<const Link*> UnsetAtBoot(Road process);
// The hooks and slots a scene road needs on a process road, unset while that
// scene is up.
std::vector<const Link*> UnsetInScene(Road scene, Road process);
// One line a link: "  Name (path/of/Header.h; device, mission)".
std::string Describe(const std::vector<const Link*>& links);
// The header's path from the repository root, for a file name as the
// compiler saw it (through a library's include folder or the source tree).
std::string HeaderPath(std::string_view fileName);

template <class Signature>
class RequiredLink;

template <class R, class... Args>
class RequiredLink<R(Args...)> final : public Link {
public:
    using Function = std::function<R(Args...)>;

    RequiredLink(std::string_view name, Roads roads, const char* file = __builtin_FILE())
        : Link(name, roads, false, file) {}

    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, RequiredLink> &&
             std::is_constructible_v<Function, F&&>) RequiredLink&
    operator=(F&& function) {
        _function = std::forward<F>(function);
        return *this;
    }
    RequiredLink& operator=(std::nullptr_t) {
        _function = nullptr;
        return *this;
    }

    R operator()(Args... args) const { return _function(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(_function); }
    const Function& Get() const { return _function; }
    operator const Function&() const { return _function; }
    bool IsSet() const override { return static_cast<bool>(_function); }

private:
    Function _function;
};

// A device's pointer to the one live implementation of `T`, filled by the
// component that implements it and emptied when that component goes.
template <class T>
class RequiredSlot final : public Link {
public:
    RequiredSlot(std::string_view name, Roads roads, const char* file = __builtin_FILE())
        : Link(name, roads, true, file) {}

    RequiredSlot& operator=(T* instance) {
        _slot = instance;
        return *this;
    }
    operator T*() const { return _slot.get(); }
    T* operator->() const { return _slot.get(); }
    T* get() const { return _slot.get(); }
    bool IsSet() const override { return _slot.get() != nullptr; }

private:
    loom::DeviceSlot<T> _slot;
};

}  // namespace Quillmoor::Wiring
