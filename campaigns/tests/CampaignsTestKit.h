/*
 * Runs a host and a client side by side and records what a zone tells its listeners on each of
 * them. The zone templates are registered before the peers start, and a zone built from them
 * passes its calls to a recorder that writes text lines into a log held per device. A test enters
 * a peer's device, drives the zone, leaves the device, runs frames and then takes that peer's log.
 * Each peer holds its own copy of an object, so copies are matched by network id.
 */
#pragma once
// Peers with mission zones: a zone template whose listener object writes
// every call to this device's log, and foot colliders for test agents.

#include <string>
#include <vector>

#include "agents/tests/AgentTestKit.h"
#include "campaigns/zones/PlayerZone.h"
#include "campaigns/zones/ZoneCallbacks.h"
#include "campaigns/zones/ZoneCountdown.h"
#include "campaigns/zones/ZoneProgress.h"
#include "core/hub/events/HudEvents.h"
#include "platform/engine/Templates.h"
#include "platform/physics/CircleCollider2D.h"

namespace Quillmoor::Campaigns::testing {

using Agents::testing::DevicesFixture;

// Clicks option `option` of the last offer `peer` was shown on its own
// device, then lets the choice travel.
inline void ChooseOffered(loom::testing::Devices& devices, size_t peer,
                          const std::vector<ShowBuffOptionsEvent>& shown, size_t option) {
    {
        auto in = devices.Enter(peer);
        ASSERT_FALSE(shown.empty()) << "peer " << peer;
        // A copy, because an event arriving during the click would append to the same vector and
        // could move its elements.
        const ShowBuffOptionsEvent offer = shown.back();
        // at() throws for an option the offer lacks, so a wrong index fails the test instead of
        // reading past the end.
        offer.OnClickCallback(offer.BuffOptionPropsList.at(option).OptionID);
    }
    devices.RunFrames(5);
}

inline loom::DeviceValue<std::vector<std::string>> zoneLog;

// An agent by its networked object's id, the same on every peer.
inline std::string Id(const Agents::Agent* agent) {
    return agent && agent->object() ? std::to_string(agent->object()->id()) : "?";
}
inline std::string Ids(const AgentList& agents) {
    std::string s = "[";
    // Ids 3 and 7 give "[3,7]"; an empty list gives "[]".
    for (size_t i = 0; i < agents.size(); ++i) s += (i ? "," : "") + Id(agents[i]);
    return s + "]";
}

class RecordingListener final : public loom::Component,
                                public IZoneCountdownCallbacks,
                                public IZoneProgressCallbacks {
public:
    LOOM_COMPONENT(RecordingListener)
    const AgentList* lastTargets = nullptr;
    void OnAgentEnterZone(Agents::Agent* a, const AgentList& in, const AgentList& targets,
                          bool all) override {
        // Borrows the caller's list without copying it: the pointer is good only while that list
        // lives, whereas the log line keeps the ids as they stood at the call.
        lastTargets = &targets;
        zoneLog->push_back("enter " + Id(a) + " in " + Ids(in) + " targets " + Ids(targets) +
                           (all ? " all" : ""));
    }
    void OnAgentExitZone(Agents::Agent* a, const AgentList& in, const AgentList& targets) override {
        lastTargets = &targets;
        zoneLog->push_back("exit " + Id(a) + " in " + Ids(in) + " targets " + Ids(targets));
    }
    void OnAllTargetAgentsExitedZone() override { zoneLog->push_back("all out"); }
    void OnCountdownStart(loom::net::NetworkRunner*, const loom::net::TickTimer&, float total) override {
        zoneLog->push_back("countdown start " + std::to_string(static_cast<int>(total)));
    }
    void OnCountdownCancelled() override { zoneLog->push_back("countdown cancelled"); }
    void OnCountdownEnd() override { zoneLog->push_back("countdown end"); }
    void OnZoneProgressStarted() override { zoneLog->push_back("progress started"); }
    void OnZoneProgressUpdated(loom::net::NetworkRunner*, float max, float current) override {
        // to_string writes six decimals and substr cuts without rounding: 0.5 of 3 is logged as
        // "progress 0.500/3", 12.5 of 20 as "progress 12.50/20".
        zoneLog->push_back("progress " + std::to_string(current).substr(0, 5) + "/" +
                           std::to_string(static_cast<int>(max)));
    }
    void OnZoneProgressCompleted() override { zoneLog->push_back("progress completed"); }
};

inline constexpr const char* kPlainZone = "CampaignsTest.PlainZone";
inline constexpr const char* kCountdownZone = "CampaignsTest.CountdownZone";
inline constexpr const char* kProgressZone = "CampaignsTest.ProgressZone";

// A zone whose first listener object has no listener (skipped) and whose
// second records.
template <class Zone>
void BuildZone(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* zone = root.AddComponent<Zone>();
    auto* silent = loom::GameObject::Create("Silent", &root);
    auto* listener = loom::GameObject::Create("Listener", &root);
    listener->AddComponent<RecordingListener>();
    // The silent object comes first, so a zone that stopped at an object without a listener would
    // leave the log empty.
    zone->_callbacks = {silent, listener};
}

inline void RegisterZoneTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The three names are registered together, so the first one answers for the others when a
    // later test sets up again.
    if (registry.Has(kPlainZone)) return;
    registry.Register(kPlainZone, BuildZone<PlayerZone>);
    registry.Register(kCountdownZone, BuildZone<ZoneCountdown>);
    registry.Register(kProgressZone, BuildZone<ZoneProgress>);
}

// A foot collider under the agent's object, on this device.
inline loom::physics::Collider2D* Feet(Agents::Agent* agent, const char* tag = "PlayerFeet") {
    auto* feet = loom::GameObject::Create(std::string("Feet.") + tag, agent->gameObject());
    feet->SetTag(tag);
    return feet->AddComponent<loom::physics::CircleCollider2D>();
}

struct ZoneFixture : DevicesFixture {
    void SetUp() override {
        RegisterZoneTemplates();
        // Index 0 is the host and index 1 the client in every peer argument of these tests.
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
    }
    template <class T>
    T* Find(size_t peer, loom::net::NetworkObject* hostObject) {
        auto in = devices->Enter(peer);
        loom::net::NetworkObject* object = nullptr;
        if (!peers[peer].runner->TryFindObject(hostObject->id(), object) || !object) return nullptr;
        // The device is left again on return, so a caller has to enter the peer itself before it
        // works with the component.
        return object->gameObject()->GetComponent<T>();
    }
    std::vector<std::string> TakeZoneLog(size_t peer) {
        auto in = devices->Enter(peer);
        // Copied before the clear, so each call hands over just the lines written since the one
        // before.
        auto lines = zoneLog.Get();
        zoneLog->clear();
        return lines;
    }
};

}  // namespace Quillmoor::Campaigns::testing
