/*
 * Gives the onboarding steps their reach into the hub: spawning a warrior, loading and unloading
 * dialogue, and finding the local player. Callbacks set from outside take precedence for dialogue
 * databases, with the scene's dialogue manager as the fallback, while spawning depends on its
 * callback alone. Lookups that find nothing answer null, so callers have to check.
 */
#include "onboarding/hubonboarding/SocialHubOnboardingStep.h"

#include <map>

#include "agents/AgentPathIndicator.h"
#include "agents/AgentSpawnData.h"
#include "agents/player/PlayerManager.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterInteraction.h"
#include "enemies/npcs/NpcDialogue.h"
#include "missions/QuestSetupSteps.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

namespace {
// Maps a database's content key to the name it carries inside. Only the fallback path of
// `AddDialogueDatabase` fills it.
std::map<std::string, std::string>& LoadedNames() {
    static std::map<std::string, std::string> names;
    return names;
}
}  // namespace

loom::dialogue::DialogueManager* SocialHubOnboardingLinks::Dialogue() {
    return Enemies::NpcDialogue::Get();
}

loom::Transform* SocialHubOnboardingLinks::LocalPlayerTransform() {
    // Asked before `Instance()`, so a scene without a player manager answers null.
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
    return local ? local->transform() : nullptr;
}

loom::GameObject* SocialHubOnboardingLinks::SpawnWarrior(const std::string& characterTemplate,
                                                         const std::string& externalTree, loom::Vector3 at,
                                                         const std::string& caller) {
    auto spawnData = std::make_shared<Agents::AgentSpawnData>();
    // The height is fixed and `at.z` is ignored: (5, 3, 9) spawns at (5, 3, 2).
    spawnData->WithSpawnPosition({at.x, at.y, 2.0f})
        .WithBehaviorTreeParameters(std::make_shared<Agents::CharacterBehaviorSpawnParameters>(
            Agents::CharacterBehaviorSpawnParameters().WithExternalBehaviorTree(externalTree)));
    // An unset spawner and a failed spawn both end in the error below.
    loom::GameObject* warrior = spawnCharacter ? spawnCharacter(characterTemplate, spawnData) : nullptr;
    if (!warrior) {
        loom::Log::Error(caller + ": the warrior '" + characterTemplate + "' did not spawn");
        return nullptr;
    }
    if (auto* bark = warrior->GetComponentInChildren<Enemies::CharacterBark>(true)) bark->PauseAutoBark(true);
    return warrior;
}

bool SocialHubOnboardingLinks::AddDialogueDatabase(const std::string& database) {
    if (database.empty()) return false;
    if (addDialogueDatabase) return addDialogueDatabase(database);
    loom::dialogue::DialogueManager* dialogue = Dialogue();
    // The load has to succeed before `back()` is read, since the last entry is taken to be the one
    // just loaded.
    if (!dialogue || !Missions::QuestSetupStep::LoadDialogueDatabase(*dialogue, database)) return false;
    // Removed later by the name inside it, which need not be its key.
    if (!dialogue->databases().empty()) LoadedNames()[database] = dialogue->databases().back()->name;
    return true;
}

void SocialHubOnboardingLinks::RemoveDialogueDatabase(const std::string& database) {
    if (removeDialogueDatabase) {
        removeDialogueDatabase(database);
        return;
    }
    auto& names = LoadedNames();
    auto it = names.find(database);
    // A key with no recorded name is itself used as the name. This is a copy because the erase
    // below destroys the stored string.
    const std::string name = it == names.end() ? database : it->second;
    if (it != names.end()) names.erase(it);
    if (loom::dialogue::DialogueManager* dialogue = Dialogue()) dialogue->RemoveDatabase(name);
}

// Null when there is no local player as well as when the player has no indicator.
Agents::AgentPathIndicator* SocialHubOnboardingLinks::LocalPathIndicator() {
    loom::Transform* player = LocalPlayerTransform();
    return player ? player->gameObject()->GetComponentInChildren<Agents::AgentPathIndicator>(true) : nullptr;
}

}  // namespace Quillmoor
