/*
 * Installs one owner for the device's dialogue manager and takes it down again. Ensure makes the
 * component, Awake builds the manager and the journal and publishes the manager through
 * DialogueSystemUtilities, and OnDestroy undoes this. The owner slot and that published pointer
 * together decide whether a component may install itself.
 */
#include "missions/DialogueSystem.h"

#include "agents/player/PlayerAgent.h"
#include "missions/DialogueBridges.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"

namespace Quillmoor::Missions {

namespace {
loom::DeviceSlot<DeviceDialogueSystem>& Owner() {
    static loom::DeviceSlot<DeviceDialogueSystem> owner;
    return owner;
}
}  // namespace

DeviceDialogueSystem* DeviceDialogueSystem::Ensure() {
    if (DeviceDialogueSystem* owner = Owner()) return owner;
    if (DialogueSystemUtilities::Manager) return nullptr;
    loom::GameObject* object = loom::GameObject::Create("DialogueSystem");
    loom::GameObject::DontDestroyOnLoad(object);
    return object->AddComponent<DeviceDialogueSystem>();
}

void DeviceDialogueSystem::Awake() {
    // A second component stops here and stays empty, so its manager() and journal() return null.
    if (Owner() || DialogueSystemUtilities::Manager) return;
    Owner() = this;
    _manager = std::make_unique<loom::dialogue::DialogueManager>();
    _journal = std::make_unique<loom::dialogue::QuestJournal>(_manager->messages());
    _journal->Register(*_manager);
    if (loom::Engine* engine = loom::Engine::CurrentOrNull()) _manager->AttachTo(*engine);
    // Conversations show on the mission-control panel unless they name a view.
    FairyMissionControlDialogueUI* panel = FairyMissionControlDialogueUI::Instance();
    if (!panel) panel = gameObject()->AddComponent<FairyMissionControlDialogueUI>();
    _manager->SetDefaultDialogueUI(panel);
    DialogueSystemUtilities::Manager = _manager.get();
    // The player's zone messages reach the quests.
    Agents::PlayerAgent::findZoneMessages = [] { return DialogueSystemUtilities::Messages(); };
}

void DeviceDialogueSystem::OnDestroy() {
    // A component that never became the owner has built nothing to take down.
    if (Owner().get() != this) return;
    Owner() = nullptr;
    // Another manager published in the meantime is left in place.
    if (DialogueSystemUtilities::Manager.get() == _manager.get()) DialogueSystemUtilities::Manager = nullptr;
    _manager->StopAllConversations();
    _manager->SetDefaultDialogueUI(nullptr);
    _manager->Detach();
    // The journal was built on the manager's messages, so it goes first.
    _journal.reset();
    _manager.reset();
}

}  // namespace Quillmoor::Missions
