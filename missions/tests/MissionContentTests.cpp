// The shipped mission-control object: the round's statistics and mission
// manager with its freeze, win and tutorial buffs; the 3 s teleport effect.

#include <gtest/gtest.h>

#include "combat/buffs/Effects.h"
#include "combat/tests/ShippedContent.h"
#include "core/data/Definitions.h"
#include "missions/GameRoundManager.h"
#include "missions/MissionManager.h"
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

template <class T>
const T* Load(loom::Engine& engine, loom::content::ContentSystem& content, const std::string& key) {
    auto op = content.LoadAssetAsync<T>(key);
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
    ASSERT_NO_FATAL_FAILURE(Testing::StartShippedContent(engine, content, "mission-control-cache"));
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
    for (const Case& c : {Case{manager->_immobileBuffData.Get(), Agents::EBooleanCharacterState::Immobile},
                          Case{manager->_invincibleBuffData.Get(), Agents::EBooleanCharacterState::Invincible},
                          Case{manager->_healthLowerBoundBuffData.Get(), Agents::EBooleanCharacterState::HealthLowerBound}}) {
        ASSERT_NE(c.buff, nullptr);
        ASSERT_EQ(c.buff->Effects().size(), 1u);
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

}  // namespace
}  // namespace Quillmoor::Missions::testing
