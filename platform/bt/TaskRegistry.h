#pragma once
// Task types by name, so that tree assets can name the tasks they use. The
// standard composites, decorators and actions register themselves; game code
// registers its own with Register<T>("Name") before loading assets.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bt/NamedFactories.h"
#include "platform/bt/Task.h"

namespace loom::bt {

class TaskRegistry {
public:
    using Factory = std::function<std::unique_ptr<Task>()>;
    static TaskRegistry& Instance();

    template <class T>
    void Register(std::string name) {
        Register(std::move(name), [] { return std::make_unique<T>(); });
    }
    void Register(std::string name, Factory factory) {
        factories_.Register(std::move(name), std::move(factory));
    }
    bool Has(std::string_view name) const { return factories_.Has(name); }
    // Null for an unknown name.
    std::unique_ptr<Task> Create(std::string_view name) const { return factories_.Create(name); }

private:
    TaskRegistry();
    NamedFactories<std::unique_ptr<Task>> factories_;
};

}  // namespace loom::bt
