#include "onboarding/hubonboarding/SocialHubOnboardingStep.h"

#include "agents/AgentPathIndicator.h"
#include "agents/player/PlayerManager.h"
#include "enemies/npcs/NpcDialogue.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor {

loom::dialogue::DialogueManager* SocialHubOnboardingLinks::Dialogue() { return Enemies::NpcDialogue::Get(); }

loom::Transform* SocialHubOnboardingLinks::LocalPlayerTransform() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
    return local ? local->transform() : nullptr;
}

Agents::AgentPathIndicator* SocialHubOnboardingLinks::LocalPathIndicator() {
    loom::Transform* player = LocalPlayerTransform();
    return player ? player->gameObject()->GetComponentInChildren<Agents::AgentPathIndicator>(true) : nullptr;
}

}  // namespace Quillmoor
