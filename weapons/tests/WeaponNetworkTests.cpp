// The weapon model through the real networking layer: a behaviour keeps the
// views' storage in networked words; a host and a client that predicts its
// own weapon over a link with latency and jitter fire the same volleys on the
// same ticks once the client has reconciled with the host.

#include <map>

#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/Networked.h"
#include "platform/net/tests/NetTestKit.h"
#include "weapons/tests/WeaponTestStorage.h"

namespace Quillmoor::Core::Weapons {
namespace {

using loom::net::GameMode;
using loom::net::NetworkBehaviour;
using loom::net::Networked;
using loom::net::NetworkId;
using loom::net::NetworkInput;
using loom::net::RunnerCallbacks;
using loom::net::testing::NetFixture;
using loom::net::testing::Peer;

// Runs a weapon inside a networked component on a host and a client and checks that both end with
// the same volleys by tick and the same energy. The weapon and its energy pack reach their state
// through closures over the component's Networked fields, so simulating a tick again starts from
// whatever those fields hold. On a tick with input, the component turns the button into press,
// hold and release calls, and the fire event files the volley under the runner's tick. The button
// itself is a function of the tick number.
struct FireInput {
    int32_t down = 0;
};

std::shared_ptr<const WeaponProperties> TestWeapon() {
    auto p = std::make_shared<WeaponProperties>();
    // At 20 ticks a second the delay is 2 ticks and the cooldown 5. The 100 energy set up below
    // covers three uses of 30, with 10 left over.
    p->WithDefaultProjectileProperties(Testing::NewProjectile())
        .WithFireProperties(
            WeaponFireProperties().WithCount(3).WithSpread(10).WithDisplace(0.1f).WithFireDelayOnPress(0.1f))
        .WithCooldownProperties(WeaponCooldownProperties().WithDuration(0.25f))
        .WithDispersionProperties(WeaponDispersionProperties()
                                      .WithMinDispersion(2.0f)
                                      .WithMaxDispersion(10.0f)
                                      .WithDispersionChangePerShot(3.0f)
                                      .WithDispersionRevertRate(20.0f))
        .WithEnergyProperties(WeaponEnergyProperties().WithConsumptionPerShot(30));
    return p;
}

// One volley: the tick it left on and each projectile's angle and side offset.
using Volley = std::vector<std::pair<float, float>>;

// State that has to follow the simulation back and forth lives in the Networked fields; the weapon
// object and the volley map belong to one peer and are not networked. Flags are stored as 0 or 1
// in 32-bit words. A new piece of weapon state needs a field here and an entry in one of the two
// view builders.
class NetworkedWeapon : public NetworkBehaviour {
public:
    LOOM_COMPONENT(NetworkedWeapon)
    Networked<int32_t> _network_wasDown{this, "_network_wasDown"};
    Networked<int32_t> _network_isPressed{this, "_network_isPressed"};
    Networked<int32_t> _network_wasPressedBeforeFire{this, "_network_wasPressedBeforeFire"};
    Networked<int32_t> _network_tickPressedBeforeFire{this, "_network_tickPressedBeforeFire"};
    Networked<int32_t> _network_tickReleased{this, "_network_tickReleased"};
    Networked<int32_t> _network_comboCount{this, "_network_comboCount"};
    Networked<int32_t> _network_chargeCount{this, "_network_chargeCount"};
    Networked<int32_t> _network_isInWindupState{this, "_network_isInWindupState"};
    Networked<int32_t> _network_lastBeginFireOnPressTick{this, "_network_lastBeginFireOnPressTick"};
    Networked<int32_t> _network_lastBeginFireOnReleaseTick{this, "_network_lastBeginFireOnReleaseTick"};
    Networked<int32_t> _network_lastFiredTick{this, "_network_lastFiredTick"};
    Networked<int32_t> _network_lastBeginFireDurationOnReleaseTick{
        this, "_network_lastBeginFireDurationOnReleaseTick"};
    Networked<int32_t> _network_isOnFireDurationOnRelease{this, "_network_isOnFireDurationOnRelease"};
    Networked<float> _network_dispersionAngle{this, "_network_dispersionAngle"};
    Networked<int32_t> _network_currentEnergy{this, "_network_currentEnergy", 100};
    Networked<int32_t> _network_maxEnergy{this, "_network_maxEnergy", 100};
    Networked<int32_t> _network_startRegenerationDelayTick{this, "_network_startRegenerationDelayTick"};
    Networked<int32_t> _network_isEnergyInDepletedState{this, "_network_isEnergyInDepletedState"};
    Networked<int32_t> _network_isRegeneratingFromZero{this, "_network_isRegeneratingFromZero"};

    // The volley of each tick as this peer last simulated it.
    std::map<int32_t, Volley> volleys;

protected:
    void Spawned() override {
        if (!HasStateAuthority() && !HasInputAuthority()) return;  // proxies have no model
        // Seconds become ticks through this rate, so the peers' volleys can match only while both
        // runners use the same one.
        weapon = std::make_unique<Weapon>(WeaponRuntimeContext(runner()->tickRate()), Views(), TestWeapon());
        weapon->SetEnergyPack(std::make_shared<EnergyPack>(
            EnergyView(),
            EnergyPackProperties().WithRegenerationPerTick(5).WithRegenerationAfterFullyDepletedPerTick(10),
            EnergyPackExternalProperties().WithRegenerationDelayTicks([] { return 10; })));
        // The map is keyed by tick and assigned, so a second volley on the same tick would replace
        // the first.
        weapon->OnFireEvent.Connect([this](const WeaponFireEvent& e) {
            Volley v;
            for (const auto& p : e.Projectiles) v.emplace_back(p.OffsetAngle, p.OffsetDisplace);
            volleys[runner()->tick()] = v;
        });
    }
    void FixedUpdateNetwork() override {
        FireInput in;
        // The input is that of the player who owns the object, so the host runs the weapon on the
        // client's button. A tick without input leaves early: no trigger call, no weapon update,
        // and the stored button state and volley stay as they were.
        if (!weapon || !runner()->TryGetInput(inputAuthority(), in)) return;
        // Without this, a tick that fired when predicted but not when simulated again would keep
        // its old volley, and the two maps would differ.
        volleys.erase(runner()->tick());  // a resimulated tick replaces what was predicted
        const bool down = in.down != 0;
        // The previous button state is a networked word, not a plain member, so a tick simulated
        // again finds the same press or release edge.
        const bool wasDown = _network_wasDown != 0;
        // For a button down on ticks 5 to 7, tick 5 gets press and hold, 6 and 7 get hold, and 8
        // gets release. The weapon's own update follows the trigger calls, and the button is
        // stored last because the edge tests need the old value.
        if (down && !wasDown) weapon->PressTrigger();
        if (down) weapon->HoldTrigger();
        if (!down && wasDown) weapon->ReleaseTrigger();
        weapon->OnFixedUpdate();
        _network_wasDown = down ? 1 : 0;
    }

private:
    // In these helpers p is a reference, so capturing it by reference binds to the field itself.
    // The closure outlives the call, but must not outlive the component.
    Getter<bool> Flag(Networked<int32_t>& p) {
        return [&p] { return p.Get() != 0; };
    }
    Setter<bool> SetFlag(Networked<int32_t>& p) {
        return [&p](bool v) { p = v ? 1 : 0; };
    }
    template <class T>
    static Getter<T> Read(Networked<T>& p) {
        return [&p] { return p.Get(); };
    }
    template <class T>
    static Setter<T> Write(Networked<T>& p) {
        return [&p](T v) { p = v; };
    }
    // The tick is read when the weapon calls the closure, not when the view is built. The weapon
    // passes no value, so it can stamp the current tick but not write another one.
    std::function<void()> ResetToNow(Networked<int32_t>& p) {
        return [this, &p] { p = runner()->tick(); };
    }

    std::shared_ptr<WeaponNetworkState> Views() {
        auto trigger = std::make_shared<WeaponTriggerNetworkState>();
        trigger->WithIsTriggerPressed(Flag(_network_isPressed), SetFlag(_network_isPressed))
            .WithWasTriggerPressedBeforeFire(Flag(_network_wasPressedBeforeFire),
                                             SetFlag(_network_wasPressedBeforeFire))
            .WithTickTriggerWasPressedBeforeFire(Read(_network_tickPressedBeforeFire),
                                                 Write(_network_tickPressedBeforeFire))
            .WithTickTriggerWasReleased(Read(_network_tickReleased), Write(_network_tickReleased))
            .WithComboCount(Read(_network_comboCount), Write(_network_comboCount))
            .WithChargeCount(Read(_network_chargeCount), Write(_network_chargeCount))
            .WithIsInWindupState(Flag(_network_isInWindupState), SetFlag(_network_isInWindupState));
        auto fire = std::make_shared<WeaponFireNetworkState>();
        fire->WithLastBeginFireOnPressTick(Read(_network_lastBeginFireOnPressTick))
            .WithResetLastBeginFireOnPressTickCallback(ResetToNow(_network_lastBeginFireOnPressTick))
            .WithLastBeginFireOnReleaseTick(Read(_network_lastBeginFireOnReleaseTick))
            .WithResetLastBeginFireOnReleaseTickCallback(ResetToNow(_network_lastBeginFireOnReleaseTick))
            .WithLastFiredTick(Read(_network_lastFiredTick))
            .WithResetLastFiredTickCallback(ResetToNow(_network_lastFiredTick))
            .WithLastBeginFireDurationOnReleaseTick(Read(_network_lastBeginFireDurationOnReleaseTick))
            .WithResetLastBeginFireDurationOnReleaseTickCallback(
                ResetToNow(_network_lastBeginFireDurationOnReleaseTick))
            .WithIsOnFireDurationOnRelease(Flag(_network_isOnFireDurationOnRelease),
                                           SetFlag(_network_isOnFireDurationOnRelease));
        auto dispersion = std::make_shared<WeaponDispersionNetworkState>();
        dispersion->WithDispersionAngle(Read(_network_dispersionAngle), Write(_network_dispersionAngle));
        auto root = std::make_shared<WeaponNetworkState>();
        root->WithCurrentTick([this] { return runner()->tick(); })
            .WithTriggerNetworkState(trigger)
            .WithFireNetworkState(fire)
            .WithDispersionNetworkState(dispersion);
        return root;
    }
    EnergyPackNetworkState EnergyView() {
        EnergyPackNetworkState view;
        // The pack uses the same clock and pressed flag as the weapon's view. It gets no setter
        // for the flag, so the trigger side alone changes it.
        view.WithCurrentTick([this] { return runner()->tick(); })
            .WithIsTriggerPressed(Flag(_network_isPressed))
            .WithStartRegenerationDelayTick(Read(_network_startRegenerationDelayTick),
                                            Write(_network_startRegenerationDelayTick))
            .WithCurrentEnergy(Read(_network_currentEnergy), Write(_network_currentEnergy))
            .WithMaxEnergy(Read(_network_maxEnergy), Write(_network_maxEnergy))
            .WithIsEnergyInDepletedState(Flag(_network_isEnergyInDepletedState),
                                         SetFlag(_network_isEnergyInDepletedState))
            .WithIsRegeneratingFromZero(Flag(_network_isRegeneratingFromZero),
                                        SetFlag(_network_isRegeneratingFromZero));
        return view;
    }

    // Declared after the fields, so it is destroyed before them and its closures do not outlast
    // what they point at.
    std::unique_ptr<Weapon> weapon;
};

struct ButtonSource : RunnerCallbacks {
    std::function<FireInput(int32_t tick)> make = [](int32_t) { return FireInput{}; };
    // The answer depends on the runner's tick alone, not on frames or wall time, and make can be
    // swapped while the runner is going.
    void OnInput(loom::net::NetworkRunner& r, NetworkInput& input) override { input.Set(make(r.tick())); }
};

struct WeaponOverTheNetwork : NetFixture {
    WeaponOverTheNetwork() {
        net.SetSeed(11);
        Template("NetworkedWeapon", [](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<NetworkedWeapon>();
        });
    }
    // The runners belong to the base fixture and hold a pointer to buttons, a member of this class
    // that is destroyed before the base. The callbacks must therefore come off here; a peer may
    // have no runner.
    ~WeaponOverTheNetwork() override {
        for (auto& p : peers) {
            if (p->runner) p->runner->RemoveCallbacks(&buttons);
        }
    }
    ButtonSource buttons;
};

TEST_F(WeaponOverTheNetwork, HostAndPredictingClientFireTheSameVolleysOnTheSameTicks) {
    net.SetConditions({0.1, 0.02, 0.0});
    Peer& host = MakePeer("Host");
    Peer& client = MakePeer("Client");
    auto args = Args(host, GameMode::Host);
    args.tickRate = 20;
    ASSERT_TRUE(Start(host, args).ok);
    client.runner->SetProvideInput(true);
    client.runner->AddCallbacks(&buttons);
    ASSERT_TRUE(Start(client, GameMode::Client).ok);
    // Making the client's player the owner gives the client input authority while the host has
    // state authority, so Spawned builds a weapon on both. The client must have started first, as
    // its localPlayer is needed here.
    NetworkId id =
        host.runner->Spawn("NetworkedWeapon", {}, loom::Quaternion::identity(), client.runner->localPlayer())
            ->id();
    Frames(60);
    // Ten ticks ahead of the client, so the pattern begins on a tick that it has not simulated
    // yet.
    const int32_t start = client.runner->tick() + 10;
    const int32_t stop = start + 120;
    // Bursts of held fire with pauses: presses, semi-automatic refires, delayed
    // shots, cooldowns, energy running out and dispersion growing and settling.
    buttons.make = [=](int32_t t) {
        // Blocks of 11 ticks, two down and one up: offsets 0 to 21 are held, 22 to 32 released, 33
        // to 54 held again. The start test is needed because a negative offset never leaves
        // remainder 2 and would count as held.
        return FireInput{t >= start && t < stop && ((t - start) / 11) % 3 != 2 ? 1 : 0};
    };
    while (client.runner->tick() < stop + 20) Frames(1);
    // Gives the last inputs time to reach the host and its state time to come back; before that
    // the client's newest ticks are still predictions.
    Frames(120);

    auto* onHost = host.runner->FindObject(id)->GetComponent<NetworkedWeapon>();
    auto* onClient = client.runner->FindObject(id)->GetComponent<NetworkedWeapon>();
    // Two empty maps would also be equal, so a minimum of volleys is asked for.
    EXPECT_GT(onHost->volleys.size(), 10u);
    EXPECT_EQ(onClient->volleys, onHost->volleys);
    // Without a rollback, equal maps would say nothing about ticks that were simulated again.
    EXPECT_GT(client.runner->stats().rollbacks, 0u);
    EXPECT_EQ(onClient->_network_currentEnergy.Get(), onHost->_network_currentEnergy.Get());
}

}  // namespace
}  // namespace Quillmoor::Core::Weapons
