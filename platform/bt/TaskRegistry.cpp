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
}

void TaskRegistry::Register(std::string name, Factory factory) {
    for (auto& f : factories_) {
        if (f.first == name) {
            f.second = std::move(factory);
            return;
        }
    }
    factories_.emplace_back(std::move(name), std::move(factory));
}

bool TaskRegistry::Has(std::string_view name) const {
    for (auto& f : factories_) {
        if (f.first == name) return true;
    }
    return false;
}

std::unique_ptr<Task> TaskRegistry::Create(std::string_view name) const {
    for (auto& f : factories_) {
        if (f.first == name) return f.second();
    }
    return nullptr;
}

}  // namespace loom::bt
