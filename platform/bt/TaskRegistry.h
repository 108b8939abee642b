#pragma once
// Task types by name, so that tree assets can name the tasks they use. The
// standard composites, decorators and actions register themselves; game code
// registers its own with Register<T>("Name") before loading assets.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    void Register(std::string name, Factory factory);
    bool Has(std::string_view name) const;
    // Null for an unknown name.
    std::unique_ptr<Task> Create(std::string_view name) const;

private:
    TaskRegistry();
    std::vector<std::pair<std::string, Factory>> factories_;
};

}  // namespace loom::bt
