// Hits on networked objects: the hitbox toggle of an agent (off while any
// source holds it, at most four sources) and 2D collider hits delivered in
// one order on every peer.

#include <gtest/gtest.h>

#include "agents/AgentServices.h"
#include "agents/Factions.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/hits/NetworkHitboxToggle.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Global.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/tests/NetTestKit.h"
#include "platform/physics/BoxCollider2D.h"

namespace Quillmoor::Core::Projectiles {
namespace {

using loom::net::GameMode;
using loom::net::testing::NetFixture;
using loom::net::testing::Peer;

// Each test gets a fresh registration of the template and its own log capture. The toggle and the
// callbacks sit on one object, so the state of the callbacks shows what the toggle did.
struct NetworkedHitFixture : NetFixture {
    NetworkedHitFixture() {
        loom::TemplateRegistry::Instance().Register("ToggleTarget", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* callbacks = root.AddComponent<HitboxCallbacks>();
            root.AddComponent<NetworkHitboxToggle>()->SetHitboxCallbacks(callbacks);
        });
        templates.push_back("ToggleTarget");
    }
    loom::ScopedLogCapture log;
};

TEST_F(NetworkedHitFixture, OffWhileAnySourceHoldsItAndAFifthSourceIsRefused) {
    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    loom::net::NetworkObject* object = solo.runner->Spawn("ToggleTarget");
    Frames(2);
    auto* toggle = object->GetComponent<NetworkHitboxToggle>();
    auto* callbacks = object->GetComponent<HitboxCallbacks>();
    EXPECT_TRUE(callbacks->IsHitboxEnabled());

    // Five ids are offered for four places: 10 to 13 are stored, 14 is refused and logged.
    for (int32_t id = 10; id < 15; ++id) toggle->Network_AddDisableSource(id);
    EXPECT_TRUE(log->Contains("NetworkHitboxToggle: Cannot add disable source 14!"));
    EXPECT_TRUE(toggle->Network_IsHitboxDisabled());
    EXPECT_FALSE(callbacks->IsHitboxEnabled());
    EXPECT_FALSE(toggle->Network_ContainsDisableSource(14));
    // Three of the four stored ids are released. Id 13 remains and keeps the hitbox off.
    for (int32_t id = 10; id < 13; ++id) toggle->Network_RemoveDisableSource(id);
    EXPECT_FALSE(callbacks->IsHitboxEnabled()) << "one source still holds it";
    toggle->Network_RemoveDisableSource(13);
    EXPECT_TRUE(callbacks->IsHitboxEnabled());

    // Starts from an empty list, since 13 was just released, so the debug entry is the only reason
    // for the hitbox to be off.
    toggle->DEBUG_AddToDisabledList();
    EXPECT_FALSE(callbacks->IsHitboxEnabled());
    toggle->DEBUG_ClearDisabledList();
    EXPECT_TRUE(callbacks->IsHitboxEnabled());
}

// The receivers are created inside a template, where a test cannot hand them a list, so they write
// through this pointer. It is null except around the call under test, and a delivery at any other
// time would dereference null.
std::vector<uint32_t>* deliveries = nullptr;

// Notes the networked object of each enter it is handed.
class OrderReceiver final : public loom::Component, public IHitboxCallback {
public:
    LOOM_COMPONENT(OrderReceiver)
    void OnEnterHitbox(IProjectileActionData&) override {
        // The receiver sits on the same object as the NetworkObject, so the id noted is that of
        // the target that was hit.
        deliveries->push_back(GetComponent<loom::net::NetworkObject>()->id());
    }
    // Exits are left out, so the recorded list holds enters only.
    void OnExitHitbox(IProjectileActionData&) override {}
};

TEST_F(NetworkedHitFixture, ColliderHitsAreDeliveredInNetworkIdOrderWhateverTheWorldReports) {
    auto* services = loom::GameObject::Create("Services");
    auto* factions = services->AddComponent<Agents::FactionManager>();
    // The factions are set before the two initialise steps, which then run early first and late
    // second.
    factions->SetDesignTimeFactions(Agents::ShippedDesignTimeFactions());
    services->AddComponent<Global>(factions);
    factions->OnEarlyInitialize();
    factions->OnLateInitialize();
    loom::TemplateRegistry::Instance().Register("ColliderTarget", [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* member = root.AddComponent<Agents::FactionMember>();
        // The targets get a real faction, because hits are matched by the relationship between
        // factions.
        member->SetDesignTimeFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        root.AddComponent<loom::physics::BoxCollider2D>();
        auto* callbacks = root.AddComponent<HitboxCallbacks>();
        callbacks->_factionMember = member;
        callbacks->AddCallback(root.AddComponent<OrderReceiver>());
    });
    // The template is registered and listed before the peer is made, as the fixture does with its
    // own.
    templates.push_back("ColliderTarget");
    Peer& solo = MakePeer("Solo");
    ASSERT_TRUE(Start(solo, GameMode::Single).ok);
    std::vector<loom::net::NetworkObject*> targets;
    // Spawned one after another, so the ids are expected to rise with the index. That is checked
    // further down.
    for (int i = 0; i < 3; ++i) targets.push_back(solo.runner->Spawn("ColliderTarget"));
    Frames(1);

    ProjectileContext context(nullptr, 0, nullptr);
    // An impact delivers at once, in the order the hits are processed.
    auto impact = std::make_shared<ImpactActionData>();
    // Friendly, hostile and neutral are all let through, so the relationship filter cannot drop a
    // target and change the list.
    impact->Match.TargetRelationship = {1, 1, 1};
    const ProjectileActionDataList list{impact};

    std::vector<uint32_t> seen;
    // Points at a local vector, so it is set right before the call and cleared right after it.
    deliveries = &seen;
    std::vector<loom::physics::Collider2D*> reported;
    // The order 2, 0, 1 is neither the id order nor its reverse. Passing the colliders on as
    // given, or merely turning them round to 1, 0, 2, would both be noticed.
    for (int i : {2, 0, 1}) reported.push_back(targets[i]->GetComponent<loom::physics::Collider2D>());
    ProjectileNetworkData record;
    // The record is built by hand without a spawner, so it has to be marked active here.
    record.SetIsActive(true);
    HitUtility::Network_ProcessHits(context, record, nullptr, reported, &list, true);
    deliveries = nullptr;
    const std::vector<uint32_t> expected{targets[0]->id(), targets[1]->id(), targets[2]->id()};
    // Makes sure that spawn order really is id order. Without it, a match with the expected list
    // would not show that the hits were sorted by id.
    EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end()));
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
