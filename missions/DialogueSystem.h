#pragma once
// The device's dialogue and quest system while no other owner installed one:
// the manager ticking with the engine, the player's quest journal registered
// with it, and the mission-control panel as the default dialogue view. It
// outlives scene changes, so quest givers and objectives of any scene may
// hold on to it until they go.
//
// Main thread only.

#include <memory>

#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Component.h"

namespace Quillmoor::Missions {

class DeviceDialogueSystem final : public loom::Component {
public:
    LOOM_COMPONENT(DeviceDialogueSystem)
    // The installed system's owner, made (persistent) when none is installed;
    // none when another owner installed the device's manager.
    static DeviceDialogueSystem* Ensure();

    loom::dialogue::DialogueManager* manager() const { return _manager.get(); }
    loom::dialogue::QuestJournal* journal() const { return _journal.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::unique_ptr<loom::dialogue::DialogueManager> _manager;
    std::unique_ptr<loom::dialogue::QuestJournal> _journal;
};

}  // namespace Quillmoor::Missions
