/*
 * Answers what characters ask about the dialogue system, letting an installed hook go before the
 * built-in answer. Each call looks the hook and the manager up anew, so either may be installed or
 * replaced at run time. With neither a hook nor a manager, the answers are null or false and the
 * actions do nothing.
 */
#include "enemies/npcs/NpcDialogue.h"

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"

namespace Quillmoor::Enemies {

using loom::dialogue::DialogueManager;

DialogueManager* NpcDialogue::Get() {
    // Unlike the other hooks, this one is not final: when it returns null, the device's own
    // manager is used.
    if (findManager)
        if (DialogueManager* m = findManager()) return m;
    return Manager.get();
}

loom::GameObject* NpcDialogue::Player() {
    // An installed hook decides alone; its null is returned without trying the player manager.
    if (findPlayer) return findPlayer();
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
    return local ? local->gameObject() : nullptr;
}

loom::dialogue::QuestJournal* NpcDialogue::PlayerJournal() {
    DialogueManager* m = Get();
    return m ? m->playerJournal() : nullptr;
}

// The built-in answer counts any active conversation, whoever takes part in it; only the hook can
// be narrower.
bool NpcDialogue::IsAnyConversationWithPlayerActive() {
    if (isAnyConversationWithPlayerActive) return isAnyConversationWithPlayerActive();
    DialogueManager* m = Get();
    return m && m->isConversationActive();
}

bool NpcDialogue::IsInConversationWithPlayer(const loom::GameObject* conversant) {
    if (isInConversationWithPlayer) return isInConversationWithPlayer(conversant);
    DialogueManager* m = Get();
    // This null check guards the built-in path only; a hook receives the null conversant as it is.
    if (!m || !conversant) return false;
    for (loom::dialogue::ActiveConversation* c : m->activeConversations())
        if (c->conversant() == conversant) return true;
    return false;
}

void NpcDialogue::CloseConversationWithPlayer(const loom::GameObject* conversant) {
    if (closeConversationWithPlayer) {
        closeConversationWithPlayer(conversant);
        return;
    }
    DialogueManager* m = Get();
    if (!m || !conversant) return;
    for (loom::dialogue::ActiveConversation* c : m->activeConversations())
        if (c->conversant() == conversant) m->StopConversation(c);
}

void NpcDialogue::SendMessage(loom::dialogue::MessageSender sender, const std::string& message,
                              const std::string& parameter) {
    if (DialogueManager* m = Get()) m->messages().Send(std::move(sender), message, parameter);
}

}  // namespace Quillmoor::Enemies
