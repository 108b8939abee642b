// The shipped test character: its definition loads from the content folder
// and its template spawns a character whose stats come from it; the mission
// scene places NetworkGlobal with the character spawner.

#include <filesystem>
#include <optional>

#include "AgentTestKit.h"
#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerEffectController.h"
#include "agents/player/PlayerManager.h"
#include "core/data/ItemDefinitions.h"
#include "platform/animation/Animator.h"
#include "platform/content/ContentSystem.h"
#include "platform/net/LagCompensation.h"
#include "platform/render/widgets/Text.h"
#include "platform/testing/TempFolder.h"

namespace Quillmoor::Agents::testing {
namespace {

using loom::net::GameMode;

struct ShippedCharacter : DevicesFixture {};

TEST_F(ShippedCharacter, TheTestCharacterSpawnsWithItsDefinitionsStats) {
    // The data types are registered before the definition is loaded, and the templates before
    // Spawn asks for one by name.
    RegisterCharacterDataTypes();
    RegisterAgentTemplates();
    StartPeers({GameMode::Single});
    // Kept in an optional so that pump can leave the engine's scope and enter it again.
    std::optional<loom::Engine::Scope> in(std::in_place, devices->engine(0));
    // Runs frames until done() holds, with the scope released during each frame and entered again
    // afterwards, so done() and the code after pump run inside engine 0. It gives up after 600
    // frames, so a load that never ends fails the next check and does not hang the test.
    auto pump = [&](auto done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            in.reset();
            devices->RunFrame();
            in.emplace(devices->engine(0));
        }
    };
    loom::TempFolder folder;
    loom::content::ContentSystem content;
    // The cache goes into a temporary folder, so the run neither reads an earlier run's cache nor
    // writes one into the source tree.
    const auto cache = folder / "agents-content-cache";
    content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", {}, cache.string()});
    content.InstallResolver();
    auto init = content.InitializeAsync();
    pump([&] { return init.IsDone(); });
    // pump can also return because its frames ran out, so its end alone does not prove that the
    // content system is ready.
    ASSERT_TRUE(init.IsDone());
    auto data = content.LoadAssetAsync<CharacterData>(std::string(TestCharacterData));
    pump([&] { return data.IsDone(); });
    // Catches both a failed load and one that ran out of frames; the error message is printed with
    // it.
    ASSERT_NE(data.Result(), nullptr) << data.ErrorMessage();
    EXPECT_EQ(data.Result()->CharacterName(), "Test Character");

    auto* object = peers[0].runner->Spawn(std::string(TestCharacterTemplate));
    ASSERT_NE(object, nullptr);
    auto* character = object->GetComponent<CharacterAgent>();
    ASSERT_NE(character->CharacterStat(), nullptr);
    // These numbers come from the shipped definition, so changing the character's stats in the
    // content means changing them here as well.
    EXPECT_EQ(character->CharacterStat()->GetAttackStat(EAttribute::Strength), 12.0f);
    EXPECT_EQ(character->CharacterStat()->GetNegation(), 1.5f);
    EXPECT_TRUE(character->FactionMember()->IsHostileToPlayers());
    EXPECT_NE(object->GetComponent<loom::net::HitboxRoot>(), nullptr);
    CharacterAnimator* animator = nullptr;
    EXPECT_TRUE(character->TryGetCharacterAnimator(animator));
    EXPECT_EQ(character->CreateAttackStatGetter()->GetAttackStat(EAttribute::Tech), 8.0f)
        << "level scale 1 x base + no offset";
}

TEST(MissionScene, PlacesTheNetworkGlobalWithItsCharacterSpawner) {
    loom::Engine engine;
    loom::Scene* scene = engine.scenes().CreateScene("GameScene");
    PlaceMissionSceneObjects(*scene);
    // The instance is reached through a static call, so its scene is compared below to show that
    // it was placed in this scene.
    auto* global = Networking::NetworkGlobal::Instance();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->gameObject()->scene(), scene);
    ASSERT_NE(Networking::NetworkGlobal::CharacterSpawner(), nullptr);
    // Exact counts, so that placing an object twice fails as well as not placing it.
    EXPECT_EQ(Networking::NetworkGlobal::Services().size(), 1u);
    EXPECT_EQ(scene->FindObjectsOfType<PlayerManager>().size(), 1u);
}

struct ShippedPlayer : DevicesFixture {};

TEST_F(ShippedPlayer, EachScenesPlayerTemplateSpawnsACatThatMovesTakesHitsAndPlaysForThePlayers) {
    RegisterAgentTemplates();
    // Set before the peers start, so the session type is already in place when they and the
    // players come up.
    gameSessionType = EGameSessionType::HomeSpace;
    StartPeers({GameMode::Single});
    auto in = devices->Enter(0);
    // All three templates use the same runner, and each cat is despawned at the end of its pass,
    // so one pass leaves no cat for the next.
    for (std::string_view name : {HomeSpacePlayerTemplate, SocialHubPlayerTemplate, MissionPlayerTemplate}) {
        auto* object = peers[0].runner->Spawn(std::string(name), {}, loom::Quaternion::identity(),
                                              peers[0].runner->localPlayer());
        ASSERT_NE(object, nullptr) << name;
        auto* agent = object->GetComponent<PlayerAgent>();
        EXPECT_NE(object->GetComponent<loom::net::HitboxRoot>(), nullptr) << name;
        EXPECT_NE(agent->Move(), nullptr) << name;
        EXPECT_NE(agent->PlayerKnockback(), nullptr) << name;
        EXPECT_EQ(agent->Humanoid().TryGetHumanoidBehavior(EHumanoidBehaviorType::Move) != nullptr, true)
            << name;
        ASSERT_NE(agent->FactionMember(), nullptr);
        EXPECT_FALSE(agent->FactionMember()->IsHostileToPlayers()) << name;
        EXPECT_EQ(agent->PlayerHealth().CurrentHP(), 500) << "the white cat at full health, " << name;
        EXPECT_NE(agent->GetAgentFSM(), nullptr);
        EXPECT_NE(agent->BeingRevivedController(), nullptr) << name;
        EXPECT_NE(agent->RevivingOthersController(), nullptr) << name;
        EXPECT_NE(object->GetComponent<PlayerEffectController>(), nullptr) << name;
        // Every listed behaviour must be found on all three templates, not only on the mission's.
        for (EHumanoidBehaviorType type :
             {EHumanoidBehaviorType::Dash, EHumanoidBehaviorType::Shoot, EHumanoidBehaviorType::SwitchGun,
              EHumanoidBehaviorType::UseItem, EHumanoidBehaviorType::Revive, EHumanoidBehaviorType::Interact,
              EHumanoidBehaviorType::CollectResource})
            EXPECT_NE(agent->Humanoid().TryGetHumanoidBehavior(type), nullptr) << name;
        // An item's effects on this cat run with its runner and tick.
        ItemDataSO::ItemEffectContext context(agent);
        EXPECT_EQ(context.Runner(), peers[0].runner.Get()) << name;
        // No frame runs between building the context and this line, so the tick cannot have moved
        // and exact equality holds.
        EXPECT_EQ(context.FloatTick(), static_cast<float>(peers[0].runner->tick())) << name;
        peers[0].runner->Despawn(object);
    }
}

// A chat line for the player fills the bubble's label and shows the bubble
// for its time; a later line shows again.
TEST_F(ShippedPlayer, TheChatBubbleShowsAReceivedLineForItsTimeThenHides) {
    RegisterAgentTemplates();
    gameSessionType = EGameSessionType::HomeSpace;
    StartPeers({GameMode::Single});
    loom::GameObject* object = nullptr;
    {
        // The scope closes with this block, because the frames below are run by devices from
        // outside any engine scope.
        auto in = devices->Enter(0);
        auto* spawned = peers[0].runner->Spawn(std::string(MissionPlayerTemplate), {},
                                               loom::Quaternion::identity(), peers[0].runner->localPlayer());
        ASSERT_NE(spawned, nullptr);
        object = spawned->gameObject();
    }
    // Looked up by path, so renaming or moving these objects in the template breaks the test here.
    loom::Transform* bubble = object->transform()->Find("Visuals/ChatBubble");
    ASSERT_NE(bubble, nullptr);
    auto* animator = bubble->gameObject()->GetComponent<loom::animation::Animator>();
    loom::Transform* contentObject = bubble->Find("Content");
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(contentObject, nullptr);
    auto* content = contentObject->gameObject()->GetComponent<loom::render::Text>();
    ASSERT_NE(content, nullptr);
    auto* agent = object->GetComponent<PlayerAgent>();
    // Turns the bubble's time into frames at 60 a second.
    const int frames = static_cast<int>(ChatBubbleSeconds * 60.0f);
    for (const char* line : {"hello", "again"}) {
        {
            auto in = devices->Enter(0);
            // On the second pass this is also the check that the first line's bubble has hidden
            // again.
            EXPECT_EQ(animator->currentStateName(), ChatBubbleHiddenState) << line;
            agent->ReceivedMessage(line);
        }
        // Two frames give the label and the animator time to take up the line before they are
        // read.
        devices->RunFrames(2);
        EXPECT_EQ(content->text, line);
        EXPECT_EQ(animator->currentStateName(), ChatBubbleShownState) << line;
        // The 30 extra frames, half a second at 60 a second, leave room for the bubble to finish
        // hiding before the next pass.
        devices->RunFrames(frames + 30);
    }
}

// The name tags read "YOU" in the own colour over the player's own cat; the
// minimap's tag waits, hidden, until the round shows its UI.
TEST_F(ShippedPlayer, TheOwnCatsNameTagsReadYouAndTheMinimapTagShowsWithTheRoundsUI) {
    RegisterAgentTemplates();
    gameSessionType = EGameSessionType::HomeSpace;
    // Installed before the peers start and the cat spawns, so the local player's names can be read
    // while the tags are being set up.
    PlayerAgent::localPlayerData = [] {
        PlayerAgent::LocalPlayerData data;
        data.displayName = "Mira";
        data.username = "mira";
        return std::optional<PlayerAgent::LocalPlayerData>(data);
    };
    StartPeers({GameMode::Single});
    auto in = devices->Enter(0);
    auto* spawned = peers[0].runner->Spawn(std::string(MissionPlayerTemplate), {},
                                           loom::Quaternion::identity(), peers[0].runner->localPlayer());
    // Cleared straight after the spawn and before the first ASSERT, which could leave the test
    // early and let this static hook reach later tests.
    PlayerAgent::localPlayerData = nullptr;
    ASSERT_NE(spawned, nullptr);
    loom::GameObject* object = spawned->gameObject();
    auto* agent = object->GetComponent<PlayerAgent>();
    loom::Transform* main = object->transform()->Find("Visuals/NameTag");
    loom::Transform* minimap = object->transform()->Find("MinimapNameTag");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(minimap, nullptr);
    for (loom::Transform* tag : {main, minimap}) {
        auto* label = tag->gameObject()->GetComponent<loom::render::Text>();
        ASSERT_NE(label, nullptr);
        // A display name was supplied, so this shows that the own cat's tag reads YOU in place of
        // the name.
        EXPECT_EQ(label->text, "YOU");
        EXPECT_EQ(label->color(), agent->_localPlayerNameTagColor);
    }
    // If the two colours were equal, the colour check above could not tell the own tag from
    // another player's.
    EXPECT_NE(agent->_localPlayerNameTagColor, agent->_otherPlayerNameTagColor);
    EXPECT_FALSE(minimap->gameObject()->activeSelf()) << "hidden outside a running round";
    agent->ToggleGameSceneOnlyUIs(true);
    EXPECT_TRUE(minimap->gameObject()->activeSelf());
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
