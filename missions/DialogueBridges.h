#pragma once
// The round's bridges to the dialogue and quest system: who the player is for
// conversations and quests (also on a dedicated server, which has no agent of
// its own), the mission-control conversation panel as hub events, and the
// adapter that lets quest content raise a few of the game's hub events.
//
// Main thread only.

#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/DialogueUI.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Missions {

// The device's hub, or null before it exists.
IMessageHub* RoundHub();

class DialogueSystemUtilities {
public:
    // The device's dialogue system; the scene that owns it installs it here.
    static inline loom::DeviceSlot<loom::dialogue::DialogueManager> Manager;
    // The object that stands for the player on a dedicated server, where no
    // player agent is local; its owner installs it while it lives.
    static inline loom::DeviceSlot<loom::GameObject> ServerPlaceholderPlayer;

    // The server's placeholder when there is one, else the local player
    // agent's object; null when neither exists.
    static loom::GameObject* Player();
    // The journal the quest functions act on: the player's.
    static loom::dialogue::QuestJournal* PlayerQuestJournal();
    // The dialogue UI on the player's object or its children (logged when
    // there is none).
    static loom::dialogue::IDialogueUI* PlayerDialogueUI();
    static loom::dialogue::MessageSystem* Messages();

    static bool IsAnyConversationWithPlayerActive();
    static void StopAllConversations();
    static bool IsInConversationWithPlayer(const loom::GameObject* conversant);
    // The first conversation with the conversant advances on `dialogueUI`;
    // further ones with it are reported, not advanced.
    static void ContinueConversationWithPlayer(const loom::GameObject* conversant,
                                               loom::dialogue::IDialogueUI* dialogueUI);
    static void CloseConversationWithPlayer(const loom::GameObject* conversant);
};

// Mission control speaks through the dialogue panel's mission-control box:
// every line becomes MissionControlDialogLineUpdateEvent and the end of the
// conversation DialogExitEvent. It carries no choices. The first instance
// is kept for the whole run; a later one removes its object.
class FairyMissionControlDialogueUI final : public loom::Component, public loom::dialogue::IDialogueUI {
public:
    LOOM_COMPONENT(FairyMissionControlDialogueUI)
    static FairyMissionControlDialogueUI* Instance() { return _instance; }

    void Open() override;
    void Close() override;
    void ShowSubtitle(const loom::dialogue::Subtitle& subtitle) override;
    void HideSubtitle(const loom::dialogue::Subtitle& subtitle) override;
    void ShowResponses(const loom::dialogue::Subtitle& subtitle,
                       const std::vector<loom::dialogue::Response>& responses, float timeout) override;
    void HideResponses() override;
    void ShowAlert(const std::string& message, float duration) override;
    void HideAlert() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline loom::DeviceSlot<FairyMissionControlDialogueUI> _instance;
};

// Quest content sends "MessageHub" with an event's name as parameter; the
// adapter publishes that hub event. Names are matched exactly.
class MessageSystemAdapter final : public loom::Component, public loom::dialogue::IMessageHandler {
public:
    LOOM_COMPONENT(MessageSystemAdapter)
    struct EventMapping {
        static constexpr const char* CreateExitPortalEvent = "CreateExitPortalEvent";
        static constexpr const char* PauseEnemySpawnEvent = "PauseEnemySpawnEvent";
        static constexpr const char* ActivateExtractionDrone = "ActivateExtractionDrone";
        // False (logged) for a parameter that names no mapped event.
        static bool PublishEvent(const loom::dialogue::MessageArgs& args);
    };
    static constexpr const char* kMessage = "MessageHub";

    void OnMessage(const loom::dialogue::MessageArgs& args) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    loom::dialogue::MessageSystem* _messages = nullptr;
};

}  // namespace Quillmoor::Missions
