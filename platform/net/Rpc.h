#pragma once
// Remote calls. A behaviour declares them as members; they are numbered in
// declaration order within the behaviour:
//
//   Rpc<bool> RPC_SetIsReady{this, "RPC_SetIsReady", RpcSources::InputAuthority,
//                            RpcTargets::StateAuthority,
//                            [this](const RpcInfo& info, bool ready) { … }};
//   RPC_SetIsReady(true);                 // to the declared targets
//   RPC_Notify.InvokeOn(player, …);       // only on that player's peer
//
// Rules, checked by the runner: a call from a peer that is not an allowed
// caller is refused (sender side with a warning; receiver side the packet is
// dropped and counted, so a modified client cannot get around it); a call
// made while the runner resimulates is neither sent nor run; a caller that is
// a target runs it at once (also without any connection); calls are reliable
// and in order, and wait on the receiver until the object exists there. The
// handler can always read the sending player from RpcInfo::source (none for a
// dedicated server).

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/net/PlayerRef.h"
#include "platform/net/Quantize.h"
#include "platform/net/RpcArgs.h"

namespace loom::net {

class NetworkBehaviour;
class NetworkRunner;

enum class RpcSources : uint8_t { StateAuthority = 1, InputAuthority = 2, Proxies = 4, All = 7 };
enum class RpcTargets : uint8_t { StateAuthority = 1, InputAuthority = 2, Proxies = 4, All = 7 };
constexpr RpcSources operator|(RpcSources a, RpcSources b) {
    return static_cast<RpcSources>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr RpcTargets operator|(RpcTargets a, RpcTargets b) {
    return static_cast<RpcTargets>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

struct RpcInfo {
    PlayerRef source;  // the player that sent the call; none from a dedicated server
    int32_t tick = 0;  // the receiver's tick when it ran
    bool isInvokeLocal = false;
};

struct RpcOptions {
    // A caller that is one of the targets runs the call at once.
    bool invokeLocal = true;
};

class RpcBase {
public:
    RpcBase(NetworkBehaviour* owner, const char* name, RpcSources sources, RpcTargets targets,
            RpcOptions options);
    // A static call (owner null): registered process-wide under its name.
    RpcBase(const char* name, RpcSources sources, RpcTargets targets, RpcOptions options);
    virtual ~RpcBase();
    RpcBase(const RpcBase&) = delete;
    RpcBase& operator=(const RpcBase&) = delete;

    const char* name() const { return name_; }
    int index() const { return index_; }
    NetworkBehaviour* owner() const { return owner_; }
    RpcSources sources() const { return sources_; }
    RpcTargets targets() const { return targets_; }
    bool invokeLocal() const { return options_.invokeLocal; }
    uint32_t staticKey() const { return staticKey_; }

    static RpcBase* FindStatic(uint32_t key);

    // Runner: decodes the arguments and runs the handler; false (nothing
    // run) when the arguments are malformed.
    virtual bool Dispatch(NetworkRunner& runner, const RpcInfo& info, WireReader& args) = 0;

protected:
    // Checks and routes an encoded call; `runLocal` runs it on this peer.
    void Send(NetworkRunner* runner, std::vector<uint8_t> args, PlayerRef targetPlayer,
              const std::function<void(const RpcInfo&)>& runLocal);
    NetworkRunner* OwnerRunner() const;

private:
    NetworkBehaviour* owner_ = nullptr;
    const char* name_;
    RpcSources sources_;
    RpcTargets targets_;
    RpcOptions options_;
    int index_ = -1;
    uint32_t staticKey_ = 0;
};

namespace detail {
template <class... Args>
std::vector<uint8_t> EncodeArgs(const Args&... args) {
    WireWriter w;
    (RpcArg<std::decay_t<Args>>::Write(w, args), ...);
    return w.Take();
}
template <class Tuple, size_t... I>
bool DecodeArgs(WireReader& r, Tuple& t, std::index_sequence<I...>) {
    bool ok = true;
    ((ok = ok && RpcArg<std::tuple_element_t<I, Tuple>>::Read(r, std::get<I>(t))), ...);
    return ok && r.AtEnd();
}
}  // namespace detail

template <class... Args>
class Rpc final : public RpcBase {
public:
    using Handler = std::function<void(const RpcInfo&, const Args&...)>;

    template <class F>
    Rpc(NetworkBehaviour* owner, const char* name, RpcSources sources, RpcTargets targets, F handler,
        RpcOptions options = {})
        : RpcBase(owner, name, sources, targets, options), handler_(Wrap(std::move(handler))) {}

    void operator()(const Args&... args) { Call(PlayerRef::None(), args...); }
    // Runs only on the peer of `target`.
    void InvokeOn(PlayerRef target, const Args&... args) {
        if (target.IsNone()) return;
        Call(target, args...);
    }

    bool Dispatch(NetworkRunner&, const RpcInfo& info, WireReader& r) override {
        std::tuple<std::decay_t<Args>...> values;
        if (!detail::DecodeArgs(r, values, std::index_sequence_for<Args...>{})) return false;
        std::apply([&](const auto&... a) { handler_(info, a...); }, values);
        return true;
    }

private:
    template <class F>
    static Handler Wrap(F f) {
        if constexpr (std::is_invocable_v<F&, const RpcInfo&, const Args&...>) {
            return Handler(std::move(f));
        } else {
            return [f = std::move(f)](const RpcInfo&, const Args&... a) mutable { f(a...); };
        }
    }
    void Call(PlayerRef target, const Args&... args) {
        // The caller's own run sees the exact arguments.
        Send(OwnerRunner(), detail::EncodeArgs(args...), target,
             [&](const RpcInfo& info) { handler_(info, args...); });
    }
    Handler handler_;
};

// A remote call that belongs to no object and takes the runner it runs on.
// Declare it once, at namespace scope; it is keyed by its name.
template <class... Args>
class StaticRpc final : public RpcBase {
public:
    using Handler = std::function<void(NetworkRunner&, const RpcInfo&, const Args&...)>;

    StaticRpc(const char* name, RpcSources sources, RpcTargets targets, Handler handler,
              RpcOptions options = {})
        : RpcBase(name, sources, targets, options), handler_(std::move(handler)) {}

    // Logs an argument error and does nothing without a runner.
    void operator()(NetworkRunner* runner, const Args&... args) {
        Send(runner, detail::EncodeArgs(args...), PlayerRef::None(),
             [&](const RpcInfo& info) { handler_(*runner, info, args...); });
    }

    bool Dispatch(NetworkRunner& runner, const RpcInfo& info, WireReader& r) override {
        std::tuple<std::decay_t<Args>...> values;
        if (!detail::DecodeArgs(r, values, std::index_sequence_for<Args...>{})) return false;
        std::apply([&](const auto&... a) { handler_(runner, info, a...); }, values);
        return true;
    }

private:
    Handler handler_;
};

}  // namespace loom::net
