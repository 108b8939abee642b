// The player panel on a client of a host-and-client round: the host hits the
// client's cat, and the client's panel follows its health; the host's own
// panel, which shows the host's cat, does not move.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "agents/player/PlayerAgent.h"
#include "agents/tests/AgentTestKit.h"
#include "core/data/Definitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "generated/ui/Game.h"
#include "generated/ui/UIBindings.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/ui/UIPackage.h"
#include "ui/hudwidgets/PlayerPanel.h"

namespace Quillmoor {
namespace {

constexpr const char* kRoundCat = "HudRound.PlayerAgent";

struct RoundPlayerPanel : Agents::testing::DevicesFixture {
    CatCharacterSO cat;

    void SetUp() override {
        Agents::PlayerAgent::findCatCharacter = [this](int32_t id) -> const CatCharacterSO* {
            return id == 0 ? &cat : nullptr;
        };
        Agents::PlayerAgent::localPlayerData = [this]() -> std::optional<Agents::PlayerAgent::LocalPlayerData> {
            Agents::PlayerAgent::LocalPlayerData data;
            data.displayName = "Mira";
            data.username = "mira";
            data.cat = &cat;
            data.vitality = 6;
            return data;
        };
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kRoundCat))
            registry.Register(kRoundCat, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerAgent>();
            });
        // The cat takes its profile's health without a room record.
        gameSessionType = EGameSessionType::HomeSpace;
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
            BindAllUIPackages();
            ASSERT_TRUE(loom::ui::UIPackage::GetByName("Game") || loom::ui::UIPackage::AddPackage("ui/Game/Game"));
            views[peer] = Game::UI_PlayerPanel::CreateInstance();
            ASSERT_NE(views[peer], nullptr);
            panels[peer] = UI_PlayerPanel::Of(views[peer].get());
            panels[peer]->Init(tokens[peer], &MessageHubSingleton::Instance()->GetMessageHub(), nullptr, nullptr);
        }
    }
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            if (!panels[peer]) continue;
            panels[peer]->Reset();
            MessageHubSingleton::Instance()->Unsubscribe(tokens[peer]);
            views[peer]->Dispose();
        }
        Agents::PlayerAgent::findCatCharacter = nullptr;
        Agents::PlayerAgent::localPlayerData = nullptr;
    }
    float Fill(size_t peer) {
        auto in = devices->Enter(peer);
        return views[peer]->m_HPBar->fillAmount;
    }

    std::shared_ptr<Game::UI_PlayerPanel> views[2];
    std::shared_ptr<UI_PlayerPanel> panels[2];
    TokenList tokens[2];
};

TEST_F(RoundPlayerPanel, TheClientsPanelFollowsTheDamageTheHostDealsItsCat) {
    loom::net::PlayerRef client;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    loom::net::NetworkId id = 0;
    {
        auto in = devices->Enter(0);
        id = peers[0].runner->Spawn(kRoundCat, {}, loom::Quaternion::identity(), client)->id();
    }
    devices->RunFrames(90);
    const float hostBefore = Fill(0);
    EXPECT_FLOAT_EQ(Fill(1), 0.5f) << "full health is a full bar";

    int32_t maxHP = 0;
    {
        auto in = devices->Enter(0);
        auto* agent = peers[0].runner->FindObject(id)->GetComponent<Agents::PlayerAgent>();
        maxHP = agent->PlayerHealth().RuntimeMaxHP();
        ASSERT_GT(maxHP, 100);
        EXPECT_TRUE(agent->PlayerHealth().Network_DealDamage(maxHP / 4, 1));
        agent->SaveNetworkState();
    }
    devices->RunFrames(90);  // the hit arrives and the 1 s fill runs out
    EXPECT_NEAR(Fill(1), UI_PlayerPanel::HalfFill(maxHP - maxHP / 4, maxHP), 1e-4);
    EXPECT_FLOAT_EQ(Fill(0), hostBefore) << "the host's panel shows the host's own cat";
}

}  // namespace
}  // namespace Quillmoor
