/*
 * Fills the one registry with the standard tasks while it is constructed, on the first call to
 * Instance, so a tree asset can name "Sequence" or "Wait" before any game code has registered
 * tasks of its own.
 */
#include "platform/bt/TaskRegistry.h"

#include "platform/bt/Actions.h"
#include "platform/bt/Composites.h"
#include "platform/bt/Decorators.h"

namespace loom::bt {

TaskRegistry& TaskRegistry::Instance() {
    static TaskRegistry registry;
    return registry;
}

TaskRegistry::TaskRegistry() {
    Register<Sequence>("Sequence");
    Register<Selector>("Selector");
    Register<Parallel>("Parallel");
    Register<Inverter>("Inverter");
    Register<Repeater>("Repeater");
    Register<UntilSuccess>("UntilSuccess");
    Register<UntilFailure>("UntilFailure");
    Register<Wait>("Wait");
    Register<Idle>("Idle");
    Register<SetBool>("SetBool");
    Register<IsIntAtMost>("IsIntAtMost");
}

}  // namespace loom::bt
