/*
 * Ties a behaviour's properties and remote calls to the object that carries it. Both register with
 * their behaviour during construction, each property receiving a word offset, which Access later
 * adds to the behaviour's slice of the object's state. Remote calls without an owner go into a
 * process-wide table keyed by a hash of their name. Timers store just a target tick to compare
 * with the runner's, and TryGetInterpolationWords picks the two states to draw between.
 */
#include "platform/net/NetworkBehaviour.h"

#include <algorithm>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>

#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"
#include "platform/net/TickTimer.h"

namespace loom::net {

// ---------------------------------------------------------------------------
// NetworkBehaviour

bool NetworkBehaviour::IsSpawned() const {
    return object_ && object_->IsSpawned();
}
bool NetworkBehaviour::HasStateAuthority() const {
    return object_ && object_->HasStateAuthority();
}
bool NetworkBehaviour::HasInputAuthority() const {
    return object_ && object_->HasInputAuthority();
}
bool NetworkBehaviour::IsProxy() const {
    return object_ && object_->IsProxy();
}
PlayerRef NetworkBehaviour::inputAuthority() const {
    return object_ ? object_->inputAuthority() : PlayerRef::None();
}

NetworkBehaviourId NetworkBehaviour::id() const {
    if (!object_ || !object_->IsSpawned()) return {};
    return {object_->id(), index_};
}

std::string NetworkBehaviour::ClassName() const {
    std::string registered = TypeName();
    // These are names of base classes, so the class declared none of its own and its C++ type name
    // is used without the namespaces: loom::net::Door becomes Door.
    if (registered != "NetworkBehaviour" && registered != "SimulationBehaviour" && registered != "Component")
        return registered;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(*this).name();
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Hands out offsets in declaration order: properties of 1, 3 and 2 words get offsets 0, 1 and 4,
// and wordCount_ ends at 6. Reordering members therefore changes the state layout, on which the
// peers must agree.
int NetworkBehaviour::RegisterProperty(PropertyBase* property, int words) {
    LOOM_ASSERT(!object_, "networked properties must be declared before the object is laid out");
    properties_.push_back(property);
    int offset = wordCount_;
    wordCount_ += words;
    return offset;
}

int NetworkBehaviour::RegisterRpc(RpcBase* rpc) {
    rpcs_.push_back(rpc);
    return static_cast<int>(rpcs_.size()) - 1;
}

// The pointer goes into the object's own vector, so it is good only until that storage is
// reallocated; Access asks for it anew each time.
uint32_t* NetworkBehaviour::StateWords() const {
    if (!object_ || object_->state_.empty() || object_->runner_ == nullptr) return nullptr;
    return object_->state_.data() + wordOffset_;
}

// ---------------------------------------------------------------------------
// Properties

PropertyBase::PropertyBase(NetworkBehaviour* owner, const char* name, int words)
    : owner_(owner), name_(name), offset_(owner->RegisterProperty(this, words)), words_(words) {}

uint32_t* PropertyBase::Access() const {
    uint32_t* words = owner_->StateWords();
    if (!words) {
        throw InvalidOperationError(
            "Error when accessing " + owner_->ClassName() + "." + name_ +
            ". Networked properties can only be accessed when Spawned() has been called.");
    }
    return words + offset_;
}

namespace detail {
void LogCollectionFull(const PropertyBase& property, const char* kind, int capacity) {
    Log::Error(std::string(kind) + " " + property.owner()->ClassName() + "." + property.name() +
               " is full (capacity " + std::to_string(capacity) + "); the element was not added");
}
}  // namespace detail

// ---------------------------------------------------------------------------
// Remote calls

namespace {
// Built on first use, so remote calls defined as globals can register during static initialisation
// in whatever order the source files start. It is complete before the first such global is, and so
// is destroyed after it.
std::map<uint32_t, RpcBase*>& StaticRpcs() {
    static std::map<uint32_t, RpcBase*> table;
    return table;
}
}  // namespace

RpcBase::RpcBase(NetworkBehaviour* owner, const char* name, RpcSources sources, RpcTargets targets,
                 RpcOptions options)
    : owner_(owner), name_(name), sources_(sources), targets_(targets), options_(options) {
    index_ = owner->RegisterRpc(this);
}

RpcBase::RpcBase(const char* name, RpcSources sources, RpcTargets targets, RpcOptions options)
    : name_(name), sources_(sources), targets_(targets), options_(options), staticKey_(Fnv1a(name)) {
    auto [it, inserted] = StaticRpcs().emplace(staticKey_, this);
    LOOM_ASSERT(inserted, "two static remote calls share a name (or its hash)");
}

RpcBase::~RpcBase() {
    if (!owner_) {
        auto it = StaticRpcs().find(staticKey_);
        // Erases only its own entry: a call that lost the emplace to another with the same key
        // must not remove the winner.
        if (it != StaticRpcs().end() && it->second == this) StaticRpcs().erase(it);
    }
}

RpcBase* RpcBase::FindStatic(uint32_t key) {
    auto it = StaticRpcs().find(key);
    return it == StaticRpcs().end() ? nullptr : it->second;
}

NetworkRunner* RpcBase::OwnerRunner() const {
    return owner_ && owner_->object() && owner_->object()->IsSpawned() ? owner_->object()->runner() : nullptr;
}

void RpcBase::Send(NetworkRunner* runner, std::vector<uint8_t> args, PlayerRef targetPlayer,
                   const std::function<void(const RpcInfo&)>& runLocal) {
    if (!runner) {
        if (owner_)
            Log::Error("RPC " + owner_->ClassName() + "." + name_ + " called before its object was spawned");
        else
            Log::Error(std::string("RPC ") + name_ + ": argument error, no runner given");
        return;
    }
    runner->RouteRpc(*this, std::move(args), targetPlayer, runLocal);
}

// ---------------------------------------------------------------------------
// Tick timers

TickTimer TickTimer::CreateFromSeconds(const NetworkRunner& runner, float seconds) {
    // Rounds up, so part of a tick counts as a whole one: 0.1 seconds at 64 ticks per second is
    // 6.4, which gives 7 ticks.
    float ticks = std::ceil(seconds * static_cast<float>(runner.tickRate()));
    return CreateFromTicks(runner, static_cast<int32_t>(ticks));
}

TickTimer TickTimer::CreateFromTicks(const NetworkRunner& runner, int32_t ticks) {
    TickTimer t;
    t.target = runner.tick() + (ticks < 0 ? 0 : ticks);
    if (t.target == 0) t.target = 1;  // 0 is "not set"; before the first tick, the first tick ends it
    return t;
}

bool TickTimer::Expired(const NetworkRunner& runner) const {
    return IsSet() && runner.tick() >= target;
}
// Not the opposite of Expired: for a timer that is not set, both are false.
bool TickTimer::IsRunning(const NetworkRunner& runner) const {
    return IsSet() && runner.tick() < target;
}
std::optional<int32_t> TickTimer::TargetTick() const {
    if (!IsSet()) return std::nullopt;
    return target;
}
std::optional<int32_t> TickTimer::RemainingTicks(const NetworkRunner& runner) const {
    if (!IsSet()) return std::nullopt;
    return std::max(0, target - runner.tick());
}
std::optional<float> TickTimer::RemainingTime(const NetworkRunner& runner) const {
    auto ticks = RemainingTicks(runner);
    if (!ticks) return std::nullopt;
    return static_cast<float>(*ticks) * runner.deltaTime();
}

bool NetworkBehaviour::TryGetInterpolationWords(const uint32_t*& from, const uint32_t*& to,
                                                float& alpha) const {
    NetworkObject* obj = object_;
    if (!obj || !obj->spawned_ || !runner_ || obj->state_.empty()) return false;
    auto off = static_cast<size_t>(wordOffset_);
    bool simulatedHere =
        obj->HasStateAuthority() || obj->HasInputAuthority() || obj->predicted() || obj->isPredictedSpawn();
    // What this peer simulates is drawn from the previous words to the current ones; without a
    // previous block of the same size both ends are the current state. An object not simulated
    // here that has no history gets alpha 1, which shows the current state as it is.
    if (simulatedHere || obj->history_.empty()) {
        bool hasPrevious = obj->previous_.size() == obj->state_.size();
        from = (hasPrevious ? obj->previous_.data() : obj->state_.data()) + off;
        to = obj->state_.data() + off;
        alpha = simulatedHere ? runner_->stateAlpha() : 1.0f;
        return true;
    }
    // A proxy: between the received snapshots that bracket the view.
    InterpolationView view = runner_->proxyView();
    const std::vector<uint32_t>* a = nullptr;
    const std::vector<uint32_t>* b = nullptr;
    int32_t ta = 0, tb = 0;
    // The walk relies on ascending ticks: a ends as the last entry at or before fromTick, or the
    // oldest if there is none, and b is the first at or after toTick. With entries at 10, 13 and
    // 16 and a view from 11 to 14, a is 10 and b is 16. Entries of another size are skipped, since
    // wordOffset_ belongs to the current layout.
    for (auto& [tick, words] : obj->history_) {
        if (words->size() != obj->state_.size()) continue;
        if (tick <= view.fromTick || !a) {
            a = words.get();
            ta = tick;
        }
        if (tick >= view.toTick) {
            b = words.get();
            tb = tick;
            break;
        }
    }
    if (!b) {
        b = a;
        tb = ta;
    }
    from = a->data() + off;
    to = b->data() + off;
    if (tb == ta) {
        alpha = 1.0f;
    } else {
        // Turns the view's fraction into a tick, then measures that between the entries found:
        // halfway from 11 to 14 is 12.5, which between 10 and 16 is 2.5 / 6, about 0.42. The clamp
        // holds the nearer end when the view lies outside them.
        double at = view.fromTick + (view.toTick - view.fromTick) * static_cast<double>(view.alpha);
        alpha = static_cast<float>(std::clamp((at - ta) / static_cast<double>(tb - ta), 0.0, 1.0));
    }
    return true;
}

}  // namespace loom::net
