#pragma once
// One load operation started by the content-bundle manager, with the
// location it was started for.

#include <string>

#include "platform/content/Operation.h"

namespace Quillmoor::MyAddressables {

class HandleData {
public:
    HandleData(std::string location, loom::content::AsyncOperation handle, std::string debugName = {})
        : _location(std::move(location)),
          _debugName(debugName.empty() ? _location : std::move(debugName)),
          Handle(std::move(handle)) {}

    bool IsEqual(const std::string& location) const { return _location == location; }
    const std::string& GetName() const { return _debugName; }
    const std::string& GetLocationName() const { return _location; }

    std::string _location;
    std::string _debugName;
    loom::content::AsyncOperation Handle;
};

}  // namespace Quillmoor::MyAddressables
