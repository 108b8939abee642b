// The shipped test character: its definition loads from the content folder
// and its template spawns a character whose stats come from it; the mission
// scene places NetworkGlobal with the character spawner.

#include <filesystem>
#include <optional>

#include "AgentTestKit.h"
#include "agents/AgentTemplates.h"
#include "platform/content/ContentSystem.h"
#include "platform/net/LagCompensation.h"

namespace Quillmoor::Agents::testing {
namespace {

using loom::net::GameMode;

struct ShippedCharacter : DevicesFixture {};

TEST_F(ShippedCharacter, TheTestCharacterSpawnsWithItsDefinitionsStats) {
    RegisterCharacterDataTypes();
    RegisterAgentTemplates();
    StartPeers({GameMode::Single});
    std::optional<loom::Engine::Scope> in(std::in_place, devices->engine(0));
    auto pump = [&](auto done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            in.reset();
            devices->RunFrame();
            in.emplace(devices->engine(0));
        }
    };
    loom::content::ContentSystem content;
    const auto cache = std::filesystem::current_path() / "agents-content-cache";
    std::filesystem::remove_all(cache);
    content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", {}, cache.string()});
    content.InstallResolver();
    auto init = content.InitializeAsync();
    pump([&] { return init.IsDone(); });
    ASSERT_TRUE(init.IsDone());
    auto data = content.LoadAssetAsync<CharacterData>(std::string(TestCharacterData));
    pump([&] { return data.IsDone(); });
    ASSERT_NE(data.Result(), nullptr) << data.ErrorMessage();
    EXPECT_EQ(data.Result()->CharacterName(), "Test Character");

    auto* object = peers[0].runner->Spawn(std::string(TestCharacterTemplate));
    ASSERT_NE(object, nullptr);
    auto* character = object->GetComponent<CharacterAgent>();
    ASSERT_NE(character->CharacterStat(), nullptr);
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
    auto* global = Networking::NetworkGlobal::Instance();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->gameObject()->scene(), scene);
    ASSERT_NE(Networking::NetworkGlobal::CharacterSpawner(), nullptr);
    EXPECT_EQ(Networking::NetworkGlobal::Services().size(), 1u);
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
