// Peers of one test process as separate devices: each keeps its own hub,
// random source, screens and session runner.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ScreenTestFixture.h"
#include "core/testing/DeviceUI.h"
#include "core/util/RNG.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkRunner.h"

using namespace Quillmoor;
using loom::testing::Devices;
using Quillmoor::Common::Services::RNG;
using E = EViewLogicID;

namespace {

// What the boot gives a device: the hub with the routine host and, on a
// client, the screens.
void BootDevice(bool screens) {
    // Works on whichever device is current, so the tests call it inside an Enter scope. The hub
    // object also carries the routine host.
    auto* hub = loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
    hub->gameObject()->AddComponent<CoroutineHelper>();
    if (!screens) return;
    // Called only for its effect: asking for the root makes the device's stage. The server skips
    // this line, which is why the last test finds no root there.
    loom::ui::UIRoot::inst();
    UIService::Initialize(nullptr, nullptr);
}

// Undoes the screen half of BootDevice for the current device. The last test calls it once in each
// client's scope, while the devices still exist.
void ShutDownScreens() {
    UIService::Shutdown();
    UIToggleMediator::ResetAll();
    UIToggleMediator::Initialize(nullptr);
}

// Gives the screens their content: the root folder comes from the source tree and packages are
// read by the test loader. This happens before a test body makes its devices. The loader is taken
// out again and logging to stderr goes back on when the test ends.
struct DeviceTest : ::testing::Test {
    DeviceTest() {
        loom::Log::SetStderrEnabled(false);
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        PackageManager::SetBundleLoadFunc(test::ReadShippedPackage);
    }
    ~DeviceTest() override {
        PackageManager::SetBundleLoadFunc(nullptr);
        loom::Log::SetStderrEnabled(true);
    }
};

}  // namespace

// The counters live outside both devices and each handler writes to its own slot, so an event that
// crossed over would show up as a wrong number in the other slot.
TEST_F(DeviceTest, AHubEventPublishedOnOneDeviceReachesOnlyThatDevice) {
    Devices devices(2);
    std::array<int, 2> heard{};
    std::array<MessageHubSingleton*, 2> hubs{};
    for (size_t i = 0; i < 2; ++i) {
        // The returned guard keeps device i current until the end of the loop body. Without a
        // named variable the scope would end on this line and the boot would reach another device.
        auto in = devices.Enter(i);
        BootDevice(false);
        hubs[i] = MessageHubSingleton::Instance();
        // The index is captured by value because the handler runs after the loop variable is gone.
        hubs[i]->Subscribe<RemovedAllViewEvent>([&heard, i] { ++heard[i]; });
    }
    EXPECT_NE(hubs[0], hubs[1]) << "each device keeps its own hub";
    {
        auto in = devices.Enter(0);
        MessageHubSingleton::Instance()->Publish<RemovedAllViewEvent>();
    }
    EXPECT_EQ(heard, (std::array<int, 2>{1, 0}));
    {
        auto in = devices.Enter(1);
        MessageHubSingleton::Instance()->Publish<RemovedAllViewEvent>();
        MessageHubSingleton::Instance()->Publish<RemovedAllViewEvent>();
    }
    // Two publishes on device 1 raise its count from 0 to 2, while device 0 stays at the 1 it had.
    EXPECT_EQ(heard, (std::array<int, 2>{1, 2}));
    devices.RunFrames(2);
    EXPECT_EQ(MessageHubSingleton::Instance(), hubs[1]) << "outside a scope the newest device is current";
}

// Records twelve draws with no device around, then lets two devices with the same seed draw in
// turn. Each must repeat the recorded list.
TEST_F(DeviceTest, InterleavedDrawsGiveEachDeviceTheLoneDeviceSequence) {
    constexpr int kDraws = 12;
    std::vector<int32_t> lone;
    RNG::Set("map-seed-7");
    for (int i = 0; i < kDraws; ++i) lone.push_back(RNG::Next(0, 1000000));
    // The reference draws leave a seed behind, so the generator is cleared before the devices are
    // made.
    RNG::Reset();

    Devices devices(2);
    std::array<std::vector<int32_t>, 2> drawn;
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices.Enter(d);
        EXPECT_FALSE(RNG::Seed().has_value()) << "a device starts unseeded";
        RNG::Set("map-seed-7");
    }
    // The draws alternate between the devices. With one shared generator each device would get
    // only every second number of the sequence, and the lists would differ from the lone one.
    for (int i = 0; i < kDraws; ++i) {
        for (size_t d = 0; d < 2; ++d) {
            auto in = devices.Enter(d);
            drawn[d].push_back(RNG::Next(0, 1000000));
        }
    }
    for (size_t d = 0; d < 2; ++d) {
        auto in = devices.Enter(d);
        EXPECT_EQ(drawn[d], lone) << "device " << d;
        // The count is kept per device as well: a shared counter would stand at 24 here, not 12.
        EXPECT_EQ(RNG::CheckCount(), kDraws);
        EXPECT_EQ(RNG::Seed(), std::optional<std::string>("map-seed-7"));
    }
}

TEST_F(DeviceTest, ADedicatedServerAndTwoClientsRunAsThreeDevicesOverTheInProcessNetwork) {
    loom::net::InProcessNetwork network;  // machine-wide: outlives the devices
    Devices devices(3);
    std::array<loom::Handle<loom::net::NetworkRunner>, 3> runners;
    std::array<loom::Task<loom::net::StartGameResult>, 3> starts;
    for (size_t i = 0; i < 3; ++i) {
        auto in = devices.Enter(i);
        // Device 0 is the server and gets a hub only; devices 1 and 2 are clients and get screens
        // too.
        BootDevice(i > 0);
        loom::Scene* scene = loom::Engine::Current().scenes().CreateScene("Room");
        runners[i] = loom::GameObject::Create("Runner", scene)->AddComponent<loom::net::NetworkRunner>();
        loom::net::StartGameArgs args;
        args.gameMode = i == 0 ? loom::net::GameMode::Server : loom::net::GameMode::Client;
        args.sessionName = "Room";
        args.scene = scene;
        args.network = &network;
        args.playerCount = 4;
        starts[i] = runners[i]->StartGame(args);
        // The server is registered before a client looks for the room.
        for (int f = 0; f < 200 && !starts[i].IsCompleted(); ++f) devices.RunFrame();
        // The result is read only once the task has completed. A failed start ends the test here,
        // because the checks below need three running sessions.
        ASSERT_TRUE(starts[i].IsCompleted() && starts[i].Result().ok) << "device " << i;
    }
    devices.RunFrames(30);
    // The dedicated server adds no player of its own, so two clients give two players.
    EXPECT_EQ(runners[0]->activePlayers().size(), 2u);
    EXPECT_NE(runners[1]->localPlayer(), runners[2]->localPlayer());

    // Each runner ticks in its own device's frames, on that device's clock.
    std::array<int32_t, 3> before{};
    for (size_t i = 0; i < 3; ++i) before[i] = runners[i]->tick();
    // Steps the server alone for 30 frames. The clients' ticks must then equal the values saved
    // above.
    devices.RunDeviceFrames(0, 30);
    EXPECT_GT(runners[0]->tick(), before[0]);
    EXPECT_EQ(runners[1]->tick(), before[1]) << "a client does not tick in the server's frames";
    EXPECT_EQ(runners[2]->tick(), before[2]);
    devices.RunDeviceFrames(2, 30);
    EXPECT_GT(runners[2]->tick(), before[2]);
    EXPECT_EQ(runners[1]->tick(), before[1]);
    devices.RunFrames(30);
    // Devices were stepped apart from each other, with client 1 standing still for 60 frames, and
    // the sessions must survive that.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runners[i]->IsRunning(), true) << "device " << i << " keeps its connection";
    }

    // A screen opened on one client is on that client's stage only.
    {
        auto in = devices.Enter(1);
        ViewHelper::ChangeView(E::Login);
    }
    devices.RunFrames(2);
    std::string loginName;
    {
        auto in = devices.Enter(1);
        auto* login = dynamic_cast<ViewLogic*>(UIService::viewManager()->GetViewLogic(E::Login));
        ASSERT_TRUE(login && login->GetView().GetUI());
        // Only the name is carried out of the scope, as a copy, so that both stages can be
        // searched for it afterwards.
        loginName = login->GetView().GetUI()->name();
    }
    ASSERT_FALSE(loginName.empty());
    EXPECT_TRUE(Quillmoor::testing::DeviceUI(devices, 1).Exists(loginName));
    EXPECT_FALSE(Quillmoor::testing::DeviceUI(devices, 2).Exists(loginName))
        << "client 2's stage holds only its own screens";
    std::array<int, 3> children{};
    for (size_t i = 1; i < 3; ++i) {
        auto in = devices.Enter(i);
        children[i] = loom::ui::UIRoot::inst()->numChildren();
        EXPECT_EQ(UIService::viewManager()->openedViewLogicIDs(),
                  i == 1 ? std::vector<E>{E::Login} : std::vector<E>{});
        auto* login = dynamic_cast<ViewLogic*>(UIService::viewManager()->GetViewLogic(E::Login));
        // The view logic exists on both clients whether or not its screen is open; IsCreated tells
        // the two apart.
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->IsCreated(), i == 1) << "device " << i;
    }
    // Both clients booted in the same way, so the opened login view is the one difference between
    // their roots.
    EXPECT_EQ(children[1], children[2] + 1) << "the login view sits on client 1's root only";
    {
        auto in = devices.Enter(0);
        // Looks for the root without making one; asking through inst() would create what the check
        // says is absent.
        EXPECT_EQ(loom::ui::UIRoot::instOrNull(), nullptr) << "the server made no stage";
    }
    for (size_t i = 1; i < 3; ++i) {
        auto in = devices.Enter(i);
        ShutDownScreens();
    }
}
