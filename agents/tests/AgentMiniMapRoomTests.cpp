// The minimap marker takes its icon from the room player of the agent's
// input authority; an agent whose player has no room player keeps its icon
// and logs the error once.

#include <memory>

#include "AgentTestKit.h"
#include "agents/player/AgentMiniMap.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/CharacterDefinitions.h"
#include "net/NetworkTemplates.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

namespace Quillmoor::Agents::testing {
namespace {

constexpr const char* kRoom = "AgentsTest.MiniMapRoom";

// A host and a client in one room, with a session that seats them. The host's profile selects a
// cat character, so its room player has an icon that differs from the one the markers start with.
struct MiniMapRoom : DevicesFixture {
    std::shared_ptr<loom::render::Sprite> catIcon =
        loom::render::Sprite::Create(loom::render::Texture2D::Create("cat", 8, 8), {0, 0, 8, 8}, {});
    std::shared_ptr<loom::render::Sprite> defaultIcon =
        loom::render::Sprite::Create(loom::render::Texture2D::Create("default", 4, 4), {0, 0, 4, 4}, {});
    CatCharacterSO cat;

    void SetUp() override {
        Networking::RegisterNetworkTemplates();
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry outlives a single test, so the template is registered only if an earlier
        // test has not done so.
        if (!registry.Has(kRoom))
            registry.Register(kRoom, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Networking::Session>();
            });
        // A static hook that answers catIcon for whatever character is asked. It captures this
        // fixture, so TearDown has to clear it before the fixture is gone.
        PlayerProfile::characterIcon = [this](const CatCharacterSO&) { return catIcon; };
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
        auto in = devices->Enter(0);
        // The host's signed-in player plays a cat character.
        UserRuntimeData::Initialize()->playerProfile.SelectCatByCharacterInstanceID("ch-1", &cat);
        // Spawned after the profile has been chosen, so that the host's icon is already known when
        // the session seats its player.
        peers[0].runner->Spawn(kRoom);
    }
    void TearDown() override {
        {
            // The runtime data was set up with the host's engine entered, and it is shut down the
            // same way, while the device still exists.
            auto in = devices->Enter(0);
            UserRuntimeData::Shutdown();
        }
        PlayerProfile::characterIcon = nullptr;
    }
    // Builds a player agent for the owner and puts the marker together by hand. The icon starts as
    // defaultIcon, so a marker that keeps its own can be told from one that took catIcon.
    AgentMiniMap* Marker(loom::net::PlayerRef owner) {
        auto* object = Spawn(0, kPlayer, owner);
        auto* marker = object->gameObject()->AddComponent<AgentMiniMap>();
        marker->agent = object->gameObject()->GetComponent<Agent>();
        marker->miniMapAvatarIcon = loom::GameObject::Create("Icon", object->gameObject())
                                        ->AddComponent<loom::render::SpriteRenderer>();
        marker->miniMapAvatarIcon->SetSprite(defaultIcon);
        return marker;
    }
};

TEST_F(MiniMapRoom, TheMarkerShowsTheRoomPlayersIconOrKeepsItsOwnWithAnError) {
    // The session needs some frames to seat the connected players; the assertions below make sure
    // it has done so before any marker is tried.
    devices->RunFrames(10);
    loom::net::PlayerRef host, client;
    {
        auto in = devices->Enter(1);
        client = peers[1].runner->localPlayer();
    }
    // The session seats every connected player, so the agent without a room
    // player belongs to one who never joined this room.
    const loom::net::PlayerRef stranger = loom::net::PlayerRef::FromIndex(client.raw + 5);
    auto in = devices->Enter(0);
    host = peers[0].runner->localPlayer();
    ASSERT_TRUE(Networking::Session::HasInstance());
    ASSERT_NE(Networking::Session::Instance()->GetRoomPlayer(host), nullptr);
    ASSERT_EQ(Networking::Session::Instance()->GetRoomPlayer(host)->PlayerIcon(), catIcon);

    struct Case {
        loom::net::PlayerRef owner;
        std::shared_ptr<loom::render::Texture> texture;
        size_t errors;
    };
    for (const Case& c : {Case{host, catIcon->texture(), 0}, Case{stranger, defaultIcon->texture(), 1}}) {
        AgentMiniMap* marker = Marker(c.owner);
        // A new capture for each case, so the error count starts at zero: none for the host,
        // exactly one for the stranger.
        loom::ScopedLogCapture log;
        marker->OnAgentSpawned(c.owner == host);
        EXPECT_EQ(log->Count(loom::LogLevel::Error), c.errors);
        if (c.errors) {
            EXPECT_TRUE(log->Contains("Cannot find RoomPlayer in PlayerMiniMap."));
        }
        ASSERT_NE(marker->miniMapAvatarIcon->sprite(), nullptr);
        EXPECT_EQ(marker->miniMapAvatarIcon->sprite()->texture(), c.texture)
            << "owner " << c.owner.ToString();
        marker->OnAgentDespawned();
    }
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
