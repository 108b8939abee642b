// The shipped mission-control object: the round's statistics and mission
// manager with its freeze, win and tutorial buffs; the 3 s teleport effect.

#include <gtest/gtest.h>

#include "combat/buffs/Effects.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/DataAssetTypes.h"
#include "core/services/ObjectPool.h"
#include "missions/GameRoundManager.h"
#include "missions/MissionManager.h"
#include "missions/NetGameManager.h"
#include "missions/NetMapBuilder.h"
#include "missions/RoundSteps.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetComponents.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponents.h"

namespace Quillmoor::Missions::testing {
namespace {

// Runs engine frames until the asset is loaded. A failed load is recorded here with its key and
// error message, but EXPECT does not end the test, so callers wrap the returned pointer in
// ASSERT_NE before they go on.
template <class T>
const T* Load(loom::Engine& engine, loom::content::ContentSystem& content, const std::string& key) {
    auto op = content.LoadAssetAsync<T>(key);
    // The cap of 1000 frames turns a load that never completes into a failed expectation instead
    // of a hang.
    for (int i = 0; i < 1000 && !op.IsDone(); ++i) engine.RunFrame();
    EXPECT_NE(op.Result(), nullptr) << key << ": " << op.ErrorMessage();
    return op.Result();
}

TEST(ShippedMissionControl, TheTemplateCarriesItsThreeBuffsAndTheTeleportEffectLastsThreeSeconds) {
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterDataAssetTypes();
    RegisterBuffAssetTypes();
    RegisterMissionTypes();
    loom::net::RegisterComponents();
    loom::render::RegisterComponents();
    // A fatal assertion inside a helper returns only from that helper. The macro makes it end this
    // test too, before anything is loaded from content that did not start.
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "mission-control-cache"));
    // Instantiate is given only the key, so the template is loaded under that same key first.
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/MissionControl.json"), nullptr);
    auto* control = loom::Instantiate("Templates/MissionControl.json");
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetComponent<GameRoundManager>(), nullptr);
    auto* manager = control->GetComponent<MissionManager>();
    ASSERT_NE(manager, nullptr);
    struct Case {
        const BuffData* buff;
        Agents::EBooleanCharacterState state;
    };
    // Each buff is paired with the one character state it has to switch, so two buffs swapped in
    // the template fail here even though both are present.
    for (const Case& c :
         {Case{manager->_immobileBuffData.Get(), Agents::EBooleanCharacterState::Immobile},
          Case{manager->_invincibleBuffData.Get(), Agents::EBooleanCharacterState::Invincible},
          Case{manager->_healthLowerBoundBuffData.Get(), Agents::EBooleanCharacterState::HealthLowerBound}}) {
        ASSERT_NE(c.buff, nullptr);
        // Exactly one effect is required: the check of Effects()[0] below then covers the whole
        // buff, and a second effect cannot slip in unnoticed.
        ASSERT_EQ(c.buff->Effects().size(), 1u);
        // The cast gives null for any other kind of effect, which the next assertion reports
        // before the state is read.
        const auto* effect = dynamic_cast<const ChangeCharacterStateEffectSO*>(c.buff->Effects()[0]);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->_targetBooleanCharacterState, c.state);
    }
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/TeleportEffect.json"), nullptr);
    auto* effect = loom::Instantiate("Templates/TeleportEffect.json");
    ASSERT_NE(effect, nullptr);
    auto* particles = effect->GetComponentInChildren<loom::render::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->Duration(false), 3.0f);
}

// The round object: its arrival effects come from a pool of the 2 s effect,
// and the scene's background picture is its own renderer.
TEST(ShippedMissionRound, TheArrivalEffectsLastTwoSecondsAndTheBackgroundHasItsRenderer) {
    loom::Engine engine;
    loom::content::ContentSystem content;
    RegisterDataAssetTypes();
    RegisterBuffAssetTypes();
    RegisterMissionTypes();
    loom::net::RegisterComponents();
    loom::render::RegisterComponents();
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "mission-round-cache"));
    // The engine and content are built anew for this test, with a cache name of its own, so
    // nothing loaded by the test above is relied on.
    ASSERT_NE(Load<loom::content::TemplateAsset>(engine, content, "Templates/MissionRound.json"), nullptr);
    auto* round = loom::Instantiate("Templates/MissionRound.json");
    ASSERT_NE(round, nullptr);
    auto* manager = round->GetComponent<NetGameManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(round->GetComponent<NetMapBuilder>(), nullptr);
    ASSERT_NE(manager->_backgroundImageSpriteRenderer.Get(), nullptr);
    Common::ObjectPool* pool = manager->_teleportObjectPool.Get();
    ASSERT_NE(pool, nullptr);
    // No frame has run since Instantiate and nothing has been taken yet, so the pool must have its
    // four children as soon as the round object exists.
    EXPECT_EQ(pool->transform()->childCount(), 4);  // one per player of a full room
    // The duration is checked on an object handed out by the pool, which is what a round would
    // show, and not on a separately loaded template.
    loom::GameObject* effect = pool->GetObjectFromPool(nullptr);
    ASSERT_NE(effect, nullptr);
    auto* particles = effect->GetComponentInChildren<loom::render::ParticleSystem>(true);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->Duration(), 2.0f);
}

}  // namespace
}  // namespace Quillmoor::Missions::testing
