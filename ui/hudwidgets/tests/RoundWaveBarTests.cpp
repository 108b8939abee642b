// The wave bar on a client of a host-and-client round: the host runs the
// enemy generator; the client's bar reads "1/2", fills towards the next wave,
// moves on to "2/2" and hides once the normal waves are over.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/hub/MessageHubSingleton.h"
#include "enemies/components/EnemySpawnRequest.h"
#include "generated/ui/Game.h"
#include "generated/ui/UIBindings.h"
#include "maps/definitions/EnemyWaveCallbacks.h"
#include "maps/definitions/WaveSO.h"
#include "maps/model/Map.h"
#include "missions/EnemyGenerator.h"
#include "missions/tests/RoundTestKit.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/testing/Devices.h"
#include "platform/net/NetworkObject.h"
#include "platform/tilemap/Grid.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIText.h"
#include "ui/hudwidgets/WaveWidgets.h"

namespace Quillmoor {
namespace {

using loom::net::GameMode;
using Maps::Models::GameContext;

// Every enemy the generator asks for dies as it comes, so the waves run on
// their timers alone.
class InstantKills final : public Enemies::IEnemySpawner {
public:
    // Plays an enemy's whole life in one call. The first pair of brackets fetches each callback
    // and the second runs it: the spawn condition, then spawned, then dead, so that a death is
    // never reported before its spawn. No agent is created, which is why null is passed and
    // returned.
    Agents::CharacterAgent* Server_TrySpawnEnemy(const std::shared_ptr<Agents::SpawnEnemyData>& data,
                                                 loom::Vector2) override {
        if (!data->CanSpawnEnemyCondition()()) return nullptr;
        data->OnEnemySpawned()(nullptr);
        data->OnEnemyDead()(nullptr);
        return nullptr;
    }
};

// Two timed waves of 10 s, one enemy each.
std::unique_ptr<Maps::WaveSO> TwoWaves() {
    auto waves = std::make_unique<Maps::WaveSO>();
    waves->assetName = "Round_two_waves";
    waves->_waveDuration = 10;
    waves->_maxTotalEnemyCount = -1;
    for (int i = 0; i < 2; ++i) {
        Maps::SubWaveData sub;
        Maps::WaveEnemyData enemy;
        enemy.Amount = 1;
        sub.WaveEnemyDataList.push_back(enemy);
        // The single enemy is due in the first second of its wave. The remaining nine seconds are
        // plain waiting, which gives the bar time to fill.
        sub.SubWaveStartTime = 0;
        sub.SubWaveEndTime = 1;
        Maps::WaveData wave;
        wave.SubWaveList = {sub};
        waves->_waveDataList.push_back(wave);
    }
    // Called once all waves are in the list, so that it sees the complete data.
    waves->ValidateValue();
    return waves;
}

class RoundWaveBar : public ::testing::Test {
protected:
    void SetUp() override {
        // Silences the log on stderr for the test; TearDown turns it back on.
        loom::Log::SetStderrEnabled(false);
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        BindAllUIPackages();
        ASSERT_TRUE(loom::ui::UIPackage::GetByName("Game") ||
                    loom::ui::UIPackage::AddPackage("ui/Game/Game"));
        auto& templates = loom::TemplateRegistry::Instance();
        // The registry keeps its entries between tests, so the template is registered only if it
        // is not there yet.
        if (!templates.Has("RoundHudEnemyGenerator"))
            templates.Register("RoundHudEnemyGenerator", [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Missions::EnemyGenerator>();
            });
        // Sets up one device after the other, host first, so that a host is running by the time
        // the client starts. Each device gets its own scene, message hub, grid and map.
        for (size_t i = 0; i < devices.size(); ++i) {
            auto in = devices.Enter(i);
            devices.engine(i).scenes().CreateScene("Main");
            loom::GameObject::DontDestroyOnLoad(
                loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>()->gameObject());
            auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
            maps.push_back(std::make_unique<Maps::Map>(16, 16, 2, grid));
            // The context receives a raw pointer while the vector owns the map. A growing vector
            // moves only the owning pointers, so the map's address stays the same.
            GameContext::SetCurrentMap(maps.back().get());
            // The callback lets StartPeer advance the devices while the peer is starting.
            peers.push_back(Missions::testing::StartPeer(
                devices, i, i == 0 ? GameMode::Host : GameMode::Client, net, [this] { devices.RunFrame(); }));
            devices.RunFrames(5);
        }
        // Further frames after the last peer has started, so that the two can settle before a test
        // begins.
        devices.RunFrames(20);
    }
    void TearDown() override {
        {
            // The bar and its view belong to the client's device and go first, while the network
            // is still up. Both are checked because a test that stops early may not have made
            // them.
            auto in = devices.Enter(1);
            if (bar) bar->Reset();
            if (view) view->Dispose();
        }
        // Counts down without letting the unsigned index pass below zero: with two devices it
        // visits 1, then 0. The client thus leaves before the host shuts down.
        for (size_t i = devices.size(); i-- > 0;) {
            auto in = devices.Enter(i);
            if (peers[i] && peers[i]->IsValid()) peers[i]->Shutdown(true);
        }
        devices.RunFrames(3);
        for (size_t i = 0; i < devices.size(); ++i) {
            auto in = devices.Enter(i);
            // Clears the context on each device while the maps it points to still exist; they are
            // destroyed later, with the fixture.
            GameContext::ResetForTesting();
        }
        loom::Log::SetStderrEnabled(true);
    }
    // Converts at 60 frames a second, so 3 seconds are 180 frames. A fraction of a frame is cut
    // off.
    void RunSeconds(double seconds) { devices.RunFrames(static_cast<int>(seconds * 60.0)); }

    loom::net::InProcessNetwork net;
    loom::testing::Devices devices{2};
    std::vector<loom::Handle<loom::net::NetworkRunner>> peers;
    std::vector<std::unique_ptr<Maps::Map>> maps;
    // One spawner per device. The generators hold plain pointers to them, so they live in the
    // fixture rather than in the test body.
    InstantKills spawners[2];
    std::shared_ptr<Game::UI_EnemyWaveBar> view;
    std::shared_ptr<UI_EnemyWaveBar> bar;
};

// The checks follow a clock started with the generator. At 3 s and 7 s the first wave is running,
// at 12 s the second, and at 24 s both 10 s waves are over.
TEST_F(RoundWaveBar, TheClientsBarCountsTheWavesFillsBetweenThemAndHidesAfterTheLast) {
    auto waves = TwoWaves();
    {
        auto in = devices.Enter(1);
        view = Game::UI_EnemyWaveBar::CreateInstance();
        ASSERT_NE(view, nullptr);
        bar = UI_EnemyWaveBar::Of(view.get());
        // The bar is initialised before a generator exists on either device, so it has to find the
        // wave state when it arrives.
        bar->Init();
    }
    {
        auto in = devices.Enter(0);
        peers[0]->Spawn("RoundHudEnemyGenerator");
    }
    // Gives the spawned generator time to appear on the client as well, where the loop below
    // asserts it.
    devices.RunFrames(10);
    for (size_t i = 0; i < devices.size(); ++i) {
        auto in = devices.Enter(i);
        auto* generator = Missions::EnemyGenerator::Instance();
        ASSERT_NE(generator, nullptr) << "device " << i;
        // Instance gives the entered device's own generator. Spawner and wave table are set on
        // both by hand, whereas only the host starts the waves.
        generator->enemySpawner = &spawners[i];
        generator->Initialize(waves.get());
    }
    {
        auto in = devices.Enter(0);
        Missions::EnemyGenerator::Instance()->Server_StartGenerator();
    }
    RunSeconds(3);
    // Returns copies, so the values can be compared after the client's guard is gone and after
    // later frames have changed the bar.
    auto read = [this] {
        auto in = devices.Enter(1);
        return std::tuple(view->visible(), view->m_NextWaveText->text(), view->value(), view->max());
    };
    auto [shown, text, early, max] = read();
    EXPECT_TRUE(shown);
    EXPECT_EQ(text, "1/2");
    // A maximum above zero shows that the client has received a wave length to fill towards, not
    // just a visible but unset bar.
    EXPECT_GT(max, 0.0);
    EXPECT_GT(early, 0.0);
    RunSeconds(4);
    auto [shown2, text2, later, max2] = read();
    EXPECT_GT(later, early) << "the bar fills towards the next wave";
    EXPECT_LE(later, max2);
    RunSeconds(5);
    EXPECT_EQ(std::get<1>(read()), "2/2");
    // 12 more seconds lead to 24 s, which leaves a margin of 4 s after the second wave's end at 20
    // s.
    RunSeconds(12);
    EXPECT_FALSE(std::get<0>(read())) << "hidden once the normal waves are over";
}

}  // namespace
}  // namespace Quillmoor
