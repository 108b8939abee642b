#pragma once
// The run-time identity of a hub event class and the list of its direct bases,
// so that the hub can deliver an event to the subscribers of its bases and
// interfaces. An event class declares it with one line in its body:
//
//   struct DashEvent {
//       QM_EVENT(DashEvent);
//       bool isDashing = false;
//       float cooldownTime = 0.0f;
//   };
//   struct BossRaidCompleteEvent : GameCompleteEvent, IMissionEvent {
//       QM_EVENT(BossRaidCompleteEvent, GameCompleteEvent, IMissionEvent);
//   };
//
// A class without a user constructor stays an aggregate, so it is built from
// its fields in declaration order: DashEvent{true, 0.5f} or DashEvent(true, 0.5f).
// The descriptor is a constant in an inline function: no registration at
// start-up and one small object per event class.

#include <concepts>
#include <type_traits>

namespace Quillmoor {

struct EventType;

struct EventBaseLink {
    const EventType& (*type)();
    // Adjusts a pointer to the derived class to its base sub-object.
    void* (*upcast)(void*);
};

struct EventType {
    const char* name;
    const EventBaseLink* bases;
    int baseCount;
};

// Returns `object` (an instance of `from`) as a pointer to its `target`
// sub-object, or null when `from` is neither `target` nor derives from it.
// A class is identified by the address of its descriptor, which the linker
// keeps unique across the static libraries of the one executable.
void* EventCast(const EventType& from, void* object, const EventType& target);

namespace detail {
template <class From, class To>
void* EventUpcast(void* p) {
    return static_cast<To*>(static_cast<From*>(p));
}
template <class Self, class Base>
constexpr EventBaseLink EventLink() {
    static_assert(std::is_base_of_v<Base, Self>, "an event names only its own base classes");
    return EventBaseLink{&Base::StaticEventType, &EventUpcast<Self, Base>};
}
}  // namespace detail

template <class T>
concept HubEvent = requires {
    typename T::EventSelf;
    { T::StaticEventType() } -> std::same_as<const EventType&>;
}
&&std::is_same_v<typename T::EventSelf, T>;

}  // namespace Quillmoor

#define QM_EVENT_PICK_(_1, _2, _3, _4, _5, NAME, ...) NAME
#define QM_EVENT(...)                                                                              \
    QM_EVENT_PICK_(__VA_ARGS__, QM_EVENT_4_, QM_EVENT_3_, QM_EVENT_2_, QM_EVENT_1_, QM_EVENT_0_, ) \
    (__VA_ARGS__)

#define QM_EVENT_HEAD_(Self) \
    using EventSelf = Self;  \
    static const ::Quillmoor::EventType& StaticEventType() noexcept

#define QM_EVENT_0_(Self)                                                \
    QM_EVENT_HEAD_(Self) {                                               \
        static constexpr ::Quillmoor::EventType type{#Self, nullptr, 0}; \
        return type;                                                     \
    }                                                                    \
    static_assert(true)
#define QM_EVENT_N_(Self, count, ...)                                        \
    QM_EVENT_HEAD_(Self) {                                                   \
        static constexpr ::Quillmoor::EventBaseLink bases[] = {__VA_ARGS__}; \
        static constexpr ::Quillmoor::EventType type{#Self, bases, count};   \
        return type;                                                         \
    }                                                                        \
    static_assert(true)
#define QM_EVENT_LINK_(Self, B) ::Quillmoor::detail::EventLink<Self, B>()
#define QM_EVENT_1_(Self, B1) QM_EVENT_N_(Self, 1, QM_EVENT_LINK_(Self, B1))
#define QM_EVENT_2_(Self, B1, B2) QM_EVENT_N_(Self, 2, QM_EVENT_LINK_(Self, B1), QM_EVENT_LINK_(Self, B2))
#define QM_EVENT_3_(Self, B1, B2, B3) \
    QM_EVENT_N_(Self, 3, QM_EVENT_LINK_(Self, B1), QM_EVENT_LINK_(Self, B2), QM_EVENT_LINK_(Self, B3))
#define QM_EVENT_4_(Self, B1, B2, B3, B4)                                                              \
    QM_EVENT_N_(Self, 4, QM_EVENT_LINK_(Self, B1), QM_EVENT_LINK_(Self, B2), QM_EVENT_LINK_(Self, B3), \
                QM_EVENT_LINK_(Self, B4))
