// The player panel on a client of a host-and-client round: the host hits the
// client's cat, and the client's panel follows its health while the host's
// panel does not move; an ally whose minimap avatar no camera of the client
// sees gets its edge icon on the boundary circle, towards the ally.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "agents/AgentManager.h"
#include "agents/player/AgentMiniMap.h"
#include "agents/player/PlayerAgent.h"
#include "agents/tests/AgentTestKit.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "generated/ui/Game.h"
#include "generated/ui/UIBindings.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UIPackage.h"
#include "ui/hud/HudServices.h"
#include "ui/hudwidgets/PlayerPanel.h"

namespace Quillmoor {
namespace {

// The registry outlives a single test, so the name has to be distinct from those other fixtures
// register.
constexpr const char* kRoundCat = "HudRound.PlayerAgent";

// Peer 0 is the host and peer 1 the client, and views, panels and tokens are indexed the same way.
// Code that touches a peer's objects or singletons first takes a guard from Enter, which makes
// that device the current one until the guard's scope ends.
struct RoundPlayerPanel : Agents::testing::DevicesFixture {
    CatCharacterSO cat;

    void SetUp() override {
        // Only id 0 resolves to the fixture's cat; other ids give null.
        Agents::PlayerAgent::findCatCharacter = [this](int32_t id) -> const CatCharacterSO* {
            return id == 0 ? &cat : nullptr;
        };
        Agents::PlayerAgent::localPlayerData =
            [this]() -> std::optional<Agents::PlayerAgent::LocalPlayerData> {
            Agents::PlayerAgent::LocalPlayerData data;
            data.displayName = "Mira";
            data.username = "mira";
            data.cat = &cat;
            data.vitality = 6;
            return data;
        };
        auto& registry = loom::TemplateRegistry::Instance();
        // SetUp runs for each test, but the template stays registered. The builder captures
        // nothing from the fixture, so the one registered by the first test also works for later
        // ones.
        if (!registry.Has(kRoundCat))
            registry.Register(kRoundCat, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* agent = root.AddComponent<Agents::PlayerAgent>();
                // The avatar only the minimap camera shows.
                auto* marker =
                    loom::GameObject::Create("MiniMap", &root)->AddComponent<Agents::AgentMiniMap>();
                // The marker sits on a child object, so its link to the agent and its icon are
                // wired by hand here.
                marker->agent = agent;
                marker->miniMapAvatarIcon =
                    marker->gameObject()->AddComponent<loom::render::SpriteRenderer>();
            });
        // The cat takes its profile's health without a room record.
        gameSessionType = EGameSessionType::HomeSpace;
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        // The bindings and the package are set up once inside each device. GetByName comes first
        // so that a package already loaded is not added again.
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
            BindAllUIPackages();
            ASSERT_TRUE(loom::ui::UIPackage::GetByName("Game") ||
                        loom::ui::UIPackage::AddPackage("ui/Game/Game"));
        }
        // The client's own player reference is read on the client's device. It later serves as the
        // owner of the spawned cat and as the local player.
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    void OpenPanel(size_t peer) {
        auto in = devices->Enter(peer);
        views[peer] = Game::UI_PlayerPanel::CreateInstance();
        ASSERT_NE(views[peer], nullptr);
        panels[peer] = UI_PlayerPanel::Of(views[peer].get());
        panels[peer]->Init(tokens[peer], &MessageHubSingleton::Instance()->GetMessageHub(), nullptr, nullptr);
    }
    // Spawning happens on the host alone, and the owner decides whose cat it is. The network id is
    // returned because each peer has its own copy of the object, which it looks up by this id.
    loom::net::NetworkId SpawnCat(loom::net::PlayerRef owner, loom::Vector3 at) {
        auto in = devices->Enter(0);
        return peers[0].runner->Spawn(kRoundCat, at, loom::Quaternion::identity(), owner)->id();
    }
    // For each open panel the order is reset, unsubscribe, dispose, so that no subscription can
    // reach a view that is already disposed. The panels are checked because a test may open only
    // the client's.
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            if (!panels[peer]) continue;
            panels[peer]->Reset();
            MessageHubSingleton::Instance()->Unsubscribe(tokens[peer]);
            views[peer]->Dispose();
        }
        // These static hooks hold lambdas that capture the fixture, so they are cleared before it
        // is destroyed.
        Agents::PlayerAgent::findCatCharacter = nullptr;
        Agents::PlayerAgent::localPlayerData = nullptr;
        HudServices::Reset();
        PlayerPanelServices::Reset();
    }
    float Fill(size_t peer) {
        auto in = devices->Enter(peer);
        return views[peer]->m_HPBar->fillAmount;
    }

    loom::net::PlayerRef client;
    std::shared_ptr<Game::UI_PlayerPanel> views[2];
    std::shared_ptr<UI_PlayerPanel> panels[2];
    TokenList tokens[2];
};

// Both panels open before the cat exists, so the client's panel has to pick up its health when the
// cat arrives. Only the client's player has a cat here.
TEST_F(RoundPlayerPanel, TheClientsPanelFollowsTheDamageTheHostDealsItsCat) {
    OpenPanel(0);
    OpenPanel(1);
    const loom::net::NetworkId id = SpawnCat(client, {});
    devices->RunFrames(90);
    // The host's fill is recorded rather than assumed, since the test only needs it to stay
    // unchanged.
    const float hostBefore = Fill(0);
    EXPECT_FLOAT_EQ(Fill(1), 0.5f) << "full health is a full bar";

    int32_t maxHP = 0;
    {
        // The damage is dealt on the host's copy of the cat. The block closes the host's guard
        // before the frames run.
        auto in = devices->Enter(0);
        auto* agent = peers[0].runner->FindObject(id)->GetComponent<Agents::PlayerAgent>();
        maxHP = agent->PlayerHealth().RuntimeMaxHP();
        ASSERT_GT(maxHP, 100);
        EXPECT_TRUE(agent->PlayerHealth().Network_DealDamage(maxHP / 4, 1));
        // The hit is made outside the frame loop, so the agent's state is saved explicitly before
        // the next frames carry it to the client.
        agent->SaveNetworkState();
    }
    devices->RunFrames(90);  // the hit arrives and the 1 s fill runs out
    // The expected health is built from the same integer division as the damage. For a maximum of
    // 101 the hit would be 25 and the rest 76, not 75.75.
    EXPECT_NEAR(Fill(1), UI_PlayerPanel::HalfFill(maxHP - maxHP / 4, maxHP), 1e-4);
    EXPECT_FLOAT_EQ(Fill(0), hostBefore) << "the host's panel shows the host's own cat";
}

TEST_F(RoundPlayerPanel, AnAllyOutOfTheClientsViewGetsItsEdgeIconOnTheBoundaryCircle) {
    loom::net::PlayerRef host;
    {
        auto in = devices->Enter(0);
        host = peers[0].runner->localPlayer();
    }
    const loom::net::NetworkId mine = SpawnCat(client, {0, 0, 0});
    SpawnCat(host, {0, 30, 0});  // straight up, far beyond the camera's view
    devices->RunFrames(30);
    loom::Handle<Agents::Agent> local;
    {
        auto in = devices->Enter(1);
        // The camera gives the client a view to test avatars against. It sits in the client's
        // scene, and the ally, 30 units up, is outside what it shows.
        loom::GameObject::Create("MiniMapCamera", peers[1].scene)->AddComponent<loom::render::Camera>();
        local = peers[1].runner->FindObject(mine)->GetComponent<Agents::PlayerAgent>();
        // Both cats must have reached the client before its panel opens, because the icons are
        // expected as soon as it has.
        ASSERT_EQ(Agents::AgentManager::PlayerSideCats().size(), 2u);
    }
    HudServices::Current().localPlayer = [this] { return client; };
    // The handle is resolved on each call, so a cat that has gone gives no position instead of a
    // dangling pointer. Only x and y count for the minimap.
    PlayerPanelServices::Current().localPosition = [local]() -> std::optional<loom::Vector2> {
        auto* agent = local.Get();
        if (!agent) return std::nullopt;
        auto p = agent->transform()->position();
        return loom::Vector2{p.x, p.y};
    };
    OpenPanel(1);
    // Taken after OpenPanel, which enters the device by itself, and held for the remaining reads
    // of the client's view.
    auto in = devices->Enter(1);
    auto& icons = panels[1]->farawayPlayerIcons();
    ASSERT_EQ(icons.size(), 1u) << "the host's cat only, not the client's own";
    // Called directly, so the check does not depend on when the panel's own updates run.
    panels[1]->OnUpdatePlayerMinimapEdgeIcons();
    auto* boundary = views[1]->m_FarAwayAllyMinimapBoundary;
    auto* icon = icons[0]->view();
    EXPECT_TRUE(icon->visible());
    EXPECT_FLOAT_EQ(icon->x(), boundary->x());
    // From (0, 0) to (0, 30) the unit direction is (0, 1). The icon therefore lies exactly one
    // radius above the centre, however far away the ally is.
    EXPECT_FLOAT_EQ(icon->y(), boundary->y() - boundary->width() * 0.5f);  // the screen's y grows downward
}

}  // namespace
}  // namespace Quillmoor
