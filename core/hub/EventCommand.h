#pragma once
// Event commands: configured actions that interaction triggers, scene-change
// zones and automatic pick-ups execute, each list in list order.

#include <memory>
#include <string>
#include <vector>

#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

class EventCommand {
public:
    virtual ~EventCommand() = default;
    // `runner` is the session runner of the executing object; may be null.
    virtual void Execute(NetworkRunner* runner) { (void)runner; }
};

// Publishes ServerGainExpEvent with its amount.
class CollectedExpShardEventCommand : public EventCommand {
public:
    int32_t _exp = 0;
    void Execute(NetworkRunner* runner) override;
};

// Carries the commands of a popup; its own Execute does nothing.
class CreatePopupEventCommand : public EventCommand {
public:
    std::vector<std::shared_ptr<EventCommand>> _eventCommands;
    std::string _popupContent;
    // Executes each command of the list in order with the same runner.
    void ExecuteCommands(NetworkRunner* runner);
};

// The home space is not open yet: tells the player so with a toast.
class HomeSpaceEntranceEventCommand : public EventCommand {
public:
    static constexpr bool IsHomeSpaceUnderConstruction = true;
    void Execute(NetworkRunner* runner) override;
};

// Leaves for the social hub: the local room player stops being ready, every
// screen closes, the loading screen opens for the hub's scene and the
// connection to the hub is asked for.
class SocialHubEntranceEventCommand : public EventCommand {
public:
    void Execute(NetworkRunner* runner) override;
};

}  // namespace Quillmoor
