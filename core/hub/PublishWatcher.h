#pragma once
// One watcher told the type of every event any hub publishes, before its
// delivery: a scripted run waits for events by their class name. Null (the
// default) watches nothing; the check costs a publish one atomic load.

#include "core/hub/EventType.h"

namespace Quillmoor {

using PublishWatcher = void (*)(const EventType& type);
void SetPublishWatcher(PublishWatcher watcher);

}  // namespace Quillmoor
