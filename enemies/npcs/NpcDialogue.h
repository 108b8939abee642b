#pragma once
// What non-player characters, barks and companion cats ask of the dialogue
// and quest system: the device's manager, the player as quester, whether a
// conversation with the player runs, and the quest messages they send. The
// round's dialogue bridges live in a later layer; they install the hooks
// here at boot, and without them the answers come from the manager alone.

#include <functional>
#include <string>

#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Enemies {

struct NpcDialogue {
    // The device's dialogue system when no hook answers.
    static inline loom::DeviceSlot<loom::dialogue::DialogueManager> Manager;
    static inline std::function<loom::dialogue::DialogueManager*()> findManager;
    static inline std::function<loom::GameObject*()> findPlayer;
    static inline std::function<bool()> isAnyConversationWithPlayerActive;
    static inline std::function<bool(const loom::GameObject*)> isInConversationWithPlayer;
    static inline std::function<void(const loom::GameObject*)> closeConversationWithPlayer;

    static loom::dialogue::DialogueManager* Get();
    // The player for conversations (the local agent's object); null when
    // there is none.
    static loom::GameObject* Player();
    static loom::dialogue::QuestJournal* PlayerJournal();
    static bool IsAnyConversationWithPlayerActive();
    static bool IsInConversationWithPlayer(const loom::GameObject* conversant);
    static void CloseConversationWithPlayer(const loom::GameObject* conversant);
    // Sends a quest message; nothing without a dialogue system.
    static void SendMessage(loom::dialogue::MessageSender sender, const std::string& message,
                            const std::string& parameter);
};

}  // namespace Quillmoor::Enemies
