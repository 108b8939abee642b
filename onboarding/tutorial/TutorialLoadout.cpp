#include "onboarding/tutorial/TutorialLoadout.h"

#include <memory>

#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerControllers.h"
#include "core/data/Definitions.h"
#include "home/appearance/PlayerMirelData.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::TutorialLoadout {

namespace {
Home::PlayerMirelData* Looks(Agents::PlayerAgent& agent) {
    return agent.gameObject()->GetComponentInChildren<Home::PlayerMirelData>();
}
}  // namespace

bool ShowsLook(Agents::PlayerAgent& agent, const CatCharacterSO& hero) {
    Home::PlayerMirelData* looks = Looks(agent);
    const Home::DisplayRecord current = looks ? looks->DisplayData() : nullptr;
    return current && current->IsEqual(hero.CatDisplayData());
}

void SetLook(Agents::PlayerAgent& agent, const CatCharacterSO& hero) {
    if (Home::PlayerMirelData* looks = Looks(agent))
        looks->SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(hero.CatDisplayData()), {});
}

uint16_t PrimaryWeaponId(Agents::PlayerAgent& agent) {
    Agents::IAgentWeaponController* weapons = agent.WeaponController();
    return weapons ? weapons->Network_PrimaryWeapon().BaseWeaponID() : 0;
}

uint8_t PrimaryWeaponLevel(Agents::PlayerAgent& agent) {
    Agents::IAgentWeaponController* weapons = agent.WeaponController();
    return weapons ? weapons->Network_PrimaryWeapon().Level() : 0;
}

void GivePrimaryWeapon(Agents::PlayerAgent& agent, const BaseWeaponSO& weapon, uint8_t level) {
    Agents::IAgentWeaponController* weapons = agent.WeaponController();
    if (!weapons) return;
    weapons->Network_SetNewPrimaryWeaponAndMainSkill(static_cast<uint16_t>(weapon.baseWeaponID), level);
    weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
}

}  // namespace Quillmoor::TutorialLoadout
