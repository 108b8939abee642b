// The energy pack service: its networked block, the amounts it derives from
// its configuration, the source lists that stop spending or refilling, and
// what each peer builds and shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agents/records/AgentStat.h"
#include "agents/records/CharacterStateManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/tests/NetTestKit.h"
#include "weapons/display/EnergyBar.h"
#include "weapons/services/EnergyPackService.h"

namespace Quillmoor::Weapons::Service {
namespace {

using Agents::EBooleanCharacterState;
using loom::net::GameMode;
using loom::net::testing::Peer;

// Records the calls the service makes on its energy bar, in order. Tests can then compare the last
// fill or the whole sequence of depleted states, and an empty list proves that a peer's bar was
// not driven.
struct Bar final : IEnergyBar {
    int inits = 0;
    std::vector<std::pair<float, float>> fills;
    std::vector<bool> depleted;
    void Init() override { ++inits; }
    void SetDepletedState(bool isDepleted) override { depleted.push_back(isDepleted); }
    void SetEnergyBar(float energy, float maxEnergy) override { fills.emplace_back(energy, maxEnergy); }
};

// Counts notifications without values, as the interface passes none; a test reads the energy
// itself from the service.
struct Listener final : ILocalEnergyPackListener {
    int energyChanges = 0, depletedChanges = 0;
    void Local_OnEnergyChanged() override { ++energyChanges; }
    void Local_IsEnergyInDepletedStateChanged() override { ++depletedChanges; }
};

// What an agent's weapon services do with the pack on each peer: fill it
// before spawn, hand over the record, start it, and on the state authority
// spend what the test asks for.
class EnergyAgent final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(EnergyAgent)
    Agents::CharacterStateManager states;
    // The service keeps a pointer to this bar, and its getters capture the agent, so the agent has
    // to live as long as the service uses them. Both sit on the same game object.
    Bar bar;
    Listener listener;
    // Read through a getter on each request, so a test can change the delay after the dependencies
    // were injected.
    float delaySeconds = 0.0f;
    // Amounts still to be spent, front first, one per tick on the state authority.
    std::vector<int32_t> spendOnHost;

    EnergyPackService& Service() const { return *gameObject()->GetComponent<EnergyPackService>(); }

protected:
    // The bar and the getters are in place before InitializeOnSpawn, so the service can use them
    // from its first step. The states getter hands out the agent's own object, which is how
    // effects applied by a test reach the service.
    void Spawned() override {
        EnergyPackService& service = Service();
        service._energyBar = &bar;
        EnergyPackServiceDependencies dependencies;
        dependencies.CharacterStateManagerGetter = [this] { return &states; };
        dependencies.LocalControllerGetter = [this] {
            return static_cast<ILocalEnergyPackListener*>(&listener);
        };
        dependencies.EnergyRegenerationDelayDurationGetter = [this] { return delaySeconds; };
        service.InjectDependencies(dependencies);
        service.InitializeOnSpawn();
    }
    void FixedUpdateNetwork() override {
        // Leaving early on peers without state authority also keeps the next line from using
        // Instance(), which is null on a peer that does not simulate the agent.
        if (!HasStateAuthority() || spendOnHost.empty()) return;
        Service().Instance()->ConsumeEnergy(spendOnHost.front());
        spendOnHost.erase(spendOnHost.begin());
    }
};

struct EnergyPacks : loom::net::testing::NetFixture {
    EnergyPacks() {
        Template("EnergyAgent", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* service = root.AddComponent<EnergyPackService>();
            // The expected numbers in the tests rest on these settings: a maximum of 1000, and at
            // 20 ticks a second 1.5 energy a tick normally and 0.5 after a full depletion.
            service->_maxEnergy = 1000;
            service->_energyRegenerationRate = 30.0f;
            service->_overheatEnergyRegenerationRate = 10.0f;
            root.AddComponent<EnergyAgent>();
        });
    }
    // One peer that owns the agent, at 20 ticks a second.
    EnergyAgent* StartSolo(const Agents::AgentStat* stat = nullptr) {
        auto args = Args(solo, GameMode::Single);
        args.tickRate = 20;
        EXPECT_TRUE(Start(solo, args).ok);
        // The callback captures the stat as a plain pointer, so the caller's stat must stay alive
        // through this call. A null stat selects the configured maximum.
        auto* object =
            solo.runner->Spawn("EnergyAgent", {}, loom::Quaternion::identity(), solo.runner->localPlayer(),
                               [stat](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                                   o.GetComponent<EnergyPackService>()->OnBeforeSpawned(stat);
                               });
        Frames(2);
        return object ? object->GetComponent<EnergyAgent>() : nullptr;
    }
    int32_t Tick() { return solo.runner->tick(); }
    Peer& solo = MakePeer("Solo");
};

TEST_F(EnergyPacks, TheBlockIs35WordsInWireOrder) {
    EnergyAgent* agent = StartSolo();
    ASSERT_NE(agent, nullptr);
    const EnergyPackService& service = agent->Service();
    // Five single words and two lists of 15 words make 5 + 30 = 35.
    EXPECT_EQ(service.wordCount(), 35);
    const struct {
        const char* name;
        int offset, words;
    } layout[] = {
        {"_network_currentEnergy", 0, 1},
        {"_network_maxEnergy", 1, 1},
        {"_network_isEnergyInDepletedState", 2, 1},
        {"_network_isRegeneratingFromZero", 3, 1},
        {"_network_startRegenerationDelayTick", 4, 1},
        {"_network_isZeroConsumptionEnabledList", 5, 15},
        {"_network_isZeroRegenerationEnabledList", 20, 15},
    };
    // The count is asserted first because the loop indexes properties() by the table's length.
    ASSERT_EQ(service.properties().size(), std::size(layout));
    for (size_t i = 0; i < std::size(layout); ++i) {
        EXPECT_STREQ(service.properties()[i]->name(), layout[i].name);
        // Offsets are taken relative to the first property, so the check does not depend on where
        // the block starts within the object's state.
        EXPECT_EQ(service.properties()[i]->offset() - service.properties()[0]->offset(), layout[i].offset)
            << layout[i].name;
        EXPECT_EQ(service.properties()[i]->words(), layout[i].words) << layout[i].name;
    }
}

TEST_F(EnergyPacks, ACatStartsWithItsStaminaAndOtherAgentsWithTheConfiguredMaximum) {
    const Agents::CatCharacterStat cat(1, 1, 1, /*agility*/ 15, /*vitality*/ 10, 1);
    EnergyAgent* agent = StartSolo(&cat);
    ASSERT_NE(agent, nullptr);
    // The stat yields 2500 and the template 1000, so the result shows which source was used.
    EXPECT_EQ(agent->Service().MaxEnergy(), 2500);
    EXPECT_EQ(agent->Service().CurrentEnergy(), 2500);
    EXPECT_FALSE(agent->Service().IsEnergyInDepletedState());

    // Filling again with no stat replaces both values: the maximum falls back to 1000 and the
    // current energy follows it, rather than staying at 2500.
    agent->Service().OnBeforeSpawned(nullptr);
    EXPECT_EQ(agent->Service().MaxEnergy(), 1000);
    EXPECT_EQ(agent->Service().CurrentEnergy(), 1000);
}

TEST_F(EnergyPacks, RegenerationPerTickRoundsUpAndTheDelayFollowsTheActiveWeaponHalfToEven) {
    EnergyAgent* agent = StartSolo();
    ASSERT_NE(agent, nullptr);
    EnergyPackService& service = agent->Service();
    ASSERT_NE(service.Instance(), nullptr);
    // 30 a second at 20 ticks: 1.5, so 2 a tick.
    service.DEBUG_SetCurrentEnergy(500);
    // Moving the start 100 ticks back puts the delay well in the past, so the next call may
    // regenerate. No frames run in between, so the change in energy comes from that one call.
    service.NetworkState().SetStartRegenerationDelayTick(Tick() - 100);
    service.Instance()->TryRegenerateOnTick();
    EXPECT_EQ(service.CurrentEnergy(), 502);
    // After a full depletion the overheat rate, 10 a second: 0.5, so 1 a tick.
    service.Instance()->ConsumeEnergy(1000);
    EXPECT_TRUE(service.IsEnergyInDepletedState());
    service.NetworkState().SetStartRegenerationDelayTick(Tick() - 100);
    service.Instance()->TryRegenerateOnTick();
    EXPECT_EQ(service.CurrentEnergy(), 1);

    // Regeneration waits while the delay ticks have not passed since the start.
    const struct {
        float seconds;
        int32_t ticks;
    } delays[] = {{0.0f, 0}, {0.125f, 2}, {0.375f, 8}, {1.0f, 20}};
    // At 20 ticks a second 0.125 s is 2.5 ticks and rounds to 2, while 0.375 s is 7.5 and rounds
    // to 8. Both halves go to the even neighbour; plain rounding up would give 3 for the first.
    for (const auto& d : delays) {
        agent->delaySeconds = d.seconds;
        int32_t waited = -1;
        // Searches for the first age of the start tick at which energy grows. With a delay of 2
        // the ages 0, 1 and 2 give nothing and 3 does, so waited becomes 3 - 1 = 2. The limit of
        // 40 lies beyond the longest delay, and a search without any gain leaves -1.
        for (int32_t since = 0; since < 40 && waited < 0; ++since) {
            service.DEBUG_SetCurrentEnergy(500);
            service.NetworkState().SetStartRegenerationDelayTick(Tick() - since);
            service.Instance()->TryRegenerateOnTick();
            if (service.CurrentEnergy() > 500) waited = since - 1;
        }
        EXPECT_EQ(waited, d.ticks) << d.seconds;
    }
}

TEST_F(EnergyPacks, TheMaximumMultiplierRoundsHalfToEvenAndCompounds) {
    EnergyAgent* agent = StartSolo();
    ASSERT_NE(agent, nullptr);
    EnergyPackService& service = agent->Service();
    const struct {
        int32_t max;
        std::vector<float> multipliers;
        int32_t expected;
    } cases[] = {
        {1201, {0.5f}, 600},
        {1203, {0.5f}, 602},
        {1000, {0.5f, 0.5f}, 250},
        {1000, {1.5f}, 1500},
    };
    // Half of 1201 is 600.5 and becomes 600; half of 1203 is 601.5 and becomes 602. Two
    // multipliers of 0.5 apply one after the other, 1000 to 500 to 250, so each works on the
    // current maximum and not on the configured one.
    for (const auto& c : cases) {
        service.NetworkState().SetMaxEnergy(c.max);
        // 77 is below each resulting maximum, so finding it unchanged shows that the multiplier
        // leaves the current energy alone.
        service.DEBUG_SetCurrentEnergy(77);
        for (float m : c.multipliers) service.Network_SetMaxEnergyMultiplier(m);
        EXPECT_EQ(service.MaxEnergy(), c.expected) << c.max;
        EXPECT_EQ(service.CurrentEnergy(), 77) << c.max;
    }
}

TEST_F(EnergyPacks, SourcesStopSpendingOrRefillingAndAFullListRefusesAFifth) {
    EnergyAgent* agent = StartSolo();
    ASSERT_NE(agent, nullptr);
    EnergyPackService& service = agent->Service();
    auto& states = agent->states;
    // Ages the delay start before each attempt, so when energy does not grow the cause is the
    // source list and not the delay.
    auto regenerate = [&] {
        service.NetworkState().SetStartRegenerationDelayTick(Tick() - 100);
        service.Instance()->TryRegenerateOnTick();
    };
    service.DEBUG_SetCurrentEnergy(500);

    // The number identifies the source of the effect, and removal has to name the same one. The
    // effect goes in through the state manager and is seen by the service, which checks the link
    // between the two.
    states.ApplyBooleanEffect(EBooleanCharacterState::WeaponZeroEnergyConsumption, 7);
    EXPECT_TRUE(service.Network_IsZeroConsumption());
    service.Instance()->ConsumeEnergy(100);
    EXPECT_EQ(service.CurrentEnergy(), 500);
    // A source that stops spending does not stop refilling: the 100 above cost nothing, yet this
    // step adds the usual 2.
    regenerate();
    EXPECT_EQ(service.CurrentEnergy(), 502);
    states.RemoveBooleanEffect(EBooleanCharacterState::WeaponZeroEnergyConsumption, 7);
    EXPECT_FALSE(service.Network_IsZeroConsumption());

    // The opposite case: with refilling stopped the energy stays at 502, but spending 100 still
    // brings it to 402.
    states.ApplyBooleanEffect(EBooleanCharacterState::WeaponZeroEnergyRegeneration, 9);
    regenerate();
    EXPECT_EQ(service.CurrentEnergy(), 502);
    service.Instance()->ConsumeEnergy(100);
    EXPECT_EQ(service.CurrentEnergy(), 402);
    // The reset and the debug write pass the lists.
    service.DEBUG_SetCurrentEnergy(450);
    EXPECT_EQ(service.CurrentEnergy(), 450);
    // Source 9 is still active here, so reaching 1000 shows that a full recharge is not held back
    // by the regeneration list.
    service.Network_FullyRecharge();
    EXPECT_EQ(service.CurrentEnergy(), 1000);
    states.RemoveBooleanEffect(EBooleanCharacterState::WeaponZeroEnergyRegeneration, 9);

    loom::ScopedLogCapture capture;
    // Source 7 was removed above, so the list starts empty and has room for ids 1 to 4. Id 5 is
    // refused with a logged error and does not push out an earlier entry.
    for (int32_t id = 1; id <= 5; ++id)
        states.ApplyBooleanEffect(EBooleanCharacterState::WeaponZeroEnergyConsumption, id);
    auto* consumption = states.GetRegisteredState(EBooleanCharacterState::WeaponZeroEnergyConsumption);
    ASSERT_NE(consumption, nullptr);
    EXPECT_TRUE(consumption->ContainsIDCallback(4));
    EXPECT_FALSE(consumption->ContainsIDCallback(5));
    EXPECT_GE(capture->Count(loom::LogLevel::Error), 1u);
    // Removing the four stored ids must end the effect. Had the fifth been kept anywhere, zero
    // consumption would still be reported.
    for (int32_t id = 1; id <= 4; ++id)
        states.RemoveBooleanEffect(EBooleanCharacterState::WeaponZeroEnergyConsumption, id);
    EXPECT_FALSE(service.Network_IsZeroConsumption());
}

TEST_F(EnergyPacks, OnlySimulatingPeersHaveAModelAndOnlyTheOwnerSeesItsBar) {
    // The peers share this process and so this hub, which lets one subscription collect the events
    // of all of them.
    auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
    std::vector<bool> published;
    const auto token = hub->Subscribe<MessageHubEvents::SetEnergyDepletedStateEvent>(
        [&](const MessageHubEvents::SetEnergyDepletedStateEvent& e) { published.push_back(e.IsDepleted); });
    Peer& host = MakePeer("Host");
    Peer& owner = MakePeer("Owner");
    Peer& other = MakePeer("Other");
    auto args = Args(host, GameMode::Host);
    args.tickRate = 20;
    ASSERT_TRUE(Start(host, args).ok);
    ASSERT_TRUE(Start(owner, GameMode::Client).ok);
    ASSERT_TRUE(Start(other, GameMode::Client).ok);
    const auto id = host.runner
                        ->Spawn("EnergyAgent", {}, loom::Quaternion::identity(), owner.runner->localPlayer(),
                                [](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                                    // The pack is filled on the host alone; the clients receive
                                    // the values through the networked block.
                                    o.GetComponent<EnergyPackService>()->OnBeforeSpawned(nullptr);
                                })
                        ->id();
    Frames(30);
    // The network id is the same on each peer, but the object it leads to is that peer's own copy,
    // with its own bar and listener.
    auto agentOn = [&](Peer& p) { return p.runner->FindObject(id)->GetComponent<EnergyAgent>(); };
    ASSERT_NE(agentOn(owner), nullptr);
    ASSERT_NE(agentOn(other), nullptr);
    EXPECT_NE(agentOn(host)->Service().Instance(), nullptr);
    EXPECT_NE(agentOn(owner)->Service().Instance(), nullptr);
    // The third peer neither has authority over the agent nor controls it, so it gets no model.
    // Its bar is still initialized once, as the next check shows.
    EXPECT_EQ(agentOn(other)->Service().Instance(), nullptr);
    for (Peer* p : {&host, &owner, &other}) EXPECT_EQ(agentOn(*p)->bar.inits, 1);

    // The two amounts are spent on separate host ticks and add up to the full 1000: 600 is left
    // after the first and 0 after the second, which starts the depleted state.
    agentOn(host)->spendOnHost = {400, 600};
    Frames(60);
    EXPECT_EQ(agentOn(owner)->Service().CurrentEnergy(), 0);
    EXPECT_TRUE(agentOn(owner)->Service().IsEnergyInDepletedState());
    ASSERT_FALSE(agentOn(owner)->bar.fills.empty());
    EXPECT_EQ(agentOn(owner)->bar.fills.back(), std::make_pair(0.0f, 1000.0f));
    // Comparing the whole list demands a single call with true, with no false at the start and no
    // repeats.
    EXPECT_EQ(agentOn(owner)->bar.depleted, (std::vector<bool>{true}));
    EXPECT_GT(agentOn(owner)->listener.depletedChanges, 0);
    // The third peer's listener hears of energy changes although its bar is not driven; the bar is
    // limited to the owner, the notification is not.
    EXPECT_GT(agentOn(other)->listener.energyChanges, 0);
    for (Peer* p : {&host, &other}) {
        EXPECT_TRUE(agentOn(*p)->bar.fills.empty());
        EXPECT_TRUE(agentOn(*p)->bar.depleted.empty());
    }
    // One event in total across the three peers: if each of them published its own change, the
    // list would hold more than one entry.
    EXPECT_EQ(published, (std::vector<bool>{true}));
    // The callback refers to the local list, so the subscription must end before that list goes
    // out of scope.
    hub->Unsubscribe(token);
}

TEST(EnergyBarDisplay, TheSliderShowsWhileThePackIsNotFullAndTheDepletedLookPulsesUntilItEnds) {
    loom::Engine engine;
    auto* object = loom::GameObject::Create("EnergyBar");
    auto* bar = object->AddComponent<EnergyBar>();
    bar->fill = loom::Handle<loom::Transform>(loom::GameObject::Create("Fill", object)->transform());
    bar->Init();
    struct Case {
        float energy, maxEnergy, value;
        bool shown;
    } cases[] = {
        {500, 1000, 0.5f, true}, {1000, 1000, 1.0f, false},  // full: hidden
        {0, 1000, 0.0f, true},   {1200, 1000, 1.0f, false},  // above the maximum reads full
        {10, 0, 0.0f, false},                                // no maximum: nothing to show
    };
    // The value is energy divided by maximum, held between 0 and 1: 500 of 1000 gives 0.5, and
    // 1200 of 1000 gives 1 instead of 1.2. A maximum of 0 gives 0 and hides the bar. The fill
    // shows the same number as its x scale.
    for (const auto& c : cases) {
        bar->SetEnergyBar(c.energy, c.maxEnergy);
        EXPECT_FLOAT_EQ(bar->Value(), c.value) << c.energy << " of " << c.maxEnergy;
        EXPECT_FLOAT_EQ(bar->fill->localScale().x, c.value) << c.energy << " of " << c.maxEnergy;
        EXPECT_EQ(object->activeSelf(), c.shown) << c.energy << " of " << c.maxEnergy;
    }
    bar->SetDepletedState(true);
    EXPECT_EQ(bar->FillColor(), bar->depletedColor);
    // The colour changes at once, but the pulse needs frames to move the scale away from its rest
    // size.
    for (int i = 0; i < 5; ++i) engine.RunFrame();
    EXPECT_GT(bar->PulseScale(), 1.0f) << "the depleted look pulses";
    // No frame runs after this call, so the normal colour and the rest scale of 1 have to be
    // restored by the call itself.
    bar->SetDepletedState(false);
    EXPECT_EQ(bar->FillColor(), bar->normalColor);
    EXPECT_FLOAT_EQ(object->transform()->localScale().x, 1.0f) << "the pulse stops at rest size";
}

}  // namespace
}  // namespace Quillmoor::Weapons::Service
