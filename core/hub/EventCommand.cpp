#include "core/hub/EventCommand.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

void CollectedExpShardEventCommand::Execute(NetworkRunner*) {
    MessageHubSingleton* hub = MessageHubSingleton::Instance();
    if (!hub) {
        loom::Log::Error("CollectedExpShardEventCommand.Execute: no message hub; the experience is not granted");
        return;
    }
    hub->Publish(ServerGainExpEvent{_exp});
}

void CreatePopupEventCommand::ExecuteCommands(NetworkRunner* runner) {
    for (const auto& command : _eventCommands) {
        if (command) command->Execute(runner);
    }
}

}  // namespace Quillmoor
