/*
 * Reads and changes the look and the primary weapon of a player agent, and connects the
 * quest-complete scripts to the tutorial and the onboarding. The look goes through the
 * PlayerMirelData component found below the agent, the weapon through the agent's weapon
 * controller. Either may be missing; queries then answer false or 0 and changes do nothing.
 */
#include "onboarding/tutorial/TutorialLoadout.h"

#include <memory>
#include <string>

#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerControllers.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Logger.h"
#include "home/appearance/PlayerMirelData.h"
#include "missions/QuestCompleteScripts.h"
#include "onboarding/startup/Onboarding.h"
#include "onboarding/tutorial/TutorialManager.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::TutorialLoadout {

namespace {
// Searched anew on each call, so a model that was replaced in the meantime is never addressed
// through an old pointer.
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
    // Builds a new display record from the hero's data, so later changes to the agent's record
    // don't reach the hero definition.
    if (Home::PlayerMirelData* looks = Looks(agent))
        looks->SetCatDisplay(std::make_shared<PlayerMirelDisplayData>(hero.CatDisplayData()), {});
}

uint16_t PrimaryWeaponId(Agents::PlayerAgent& agent) {
    Agents::IAgentWeaponController* weapons = agent.WeaponController();
    // With 0 as the answer for "no controller", a stand's weapon with a non-zero id counts as
    // different; GivePrimaryWeapon then finds no controller either and returns.
    return weapons ? weapons->Network_PrimaryWeapon().BaseWeaponID() : 0;
}

uint8_t PrimaryWeaponLevel(Agents::PlayerAgent& agent) {
    Agents::IAgentWeaponController* weapons = agent.WeaponController();
    return weapons ? weapons->Network_PrimaryWeapon().Level() : 0;
}

void GivePrimaryWeapon(Agents::PlayerAgent& agent, const BaseWeaponSO& weapon, uint8_t level) {
    Agents::IAgentWeaponController* weapons = agent.WeaponController();
    if (!weapons) return;
    // The order matters: the second call names no weapon and works on the primary weapon that this
    // one has just set.
    weapons->Network_SetNewPrimaryWeaponAndMainSkill(static_cast<uint16_t>(weapon.baseWeaponID), level);
    weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
}

void EquipOnboardingRunPlayer(Agents::PlayerAgent* player) {
    if (!player) return;
    const AgentDataManager* data = AgentDataManager::Instance();
    // A missing data manager and an unknown cat are handled alike: the error is logged, the old
    // look stays, and the weapon is still given below.
    if (const CatCharacterSO* cat = data ? data->GetCharacterSO(OnboardingRunCatId) : nullptr)
        SetLook(*player, *cat);
    else
        Logger::LogError("EquipOnboardingRunPlayer: there is no cat character " +
                         std::to_string(OnboardingRunCatId));
    if (Agents::IAgentWeaponController* weapons = player->WeaponController()) {
        weapons->Network_SetNewPrimaryWeaponAndMainSkill(OnboardingRunWeaponId, 0);
        weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    }
}

void InstallQuestCompleteHooks() {
    using Missions::QuestCompleteHooks;
    // Evaluated when a script asks, not at installation. A download that was never started has an
    // invalid task and counts as not running.
    QuestCompleteHooks::isEssentialDownloadRunning = [] {
        const loom::Task<bool>& download = TutorialManager::SecretDownloadTask.Get();
        return download.IsValid() && !download.IsCompleted();
    };
    // The task runs on by itself once dropped.
    QuestCompleteHooks::completeOnboarding = [] {
        auto completing = Onboarding::TryCompleteOnboardingAsync();
    };
    QuestCompleteHooks::initTutorialCatAndWeapon = [] {
        // The player is looked up when the script calls, because at start-up there may be none; a
        // null result is accepted by EquipOnboardingRunPlayer.
        EquipOnboardingRunPlayer(dynamic_cast<Agents::PlayerAgent*>(Campaigns::ChapterFrame::LocalPlayer()));
    };
}

}  // namespace Quillmoor::TutorialLoadout
