#pragma once
// Templates as data: a JSON document that lists object trees, registered
// under their names in a TemplateRegistry.
//
//   {"templates": [{
//     "name": "Slime", "tag": "Enemy", "layer": 10, "active": true,
//     "scale": [1, 1],
//     "components": [{"type": "Mover", "enabled": true, "fields": {"speed": 2.5, "muzzle": "Body/Muzzle"}}],
//     "children": [{"name": "Body", "position": [0, 0.5], "rotation": 90,
//                   "children": [{"name": "Muzzle", "position": [0.25, 0]}]}]
//   }]}
//
// A document may also be one template object by itself. "position" is the
// local offset from the parent ([x, y] or [x, y, z]) and "rotation" the
// angle about z in degrees (or [x, y, z] Euler angles); the root's placement
// comes from Instantiate. Field values follow Reflection.h; object paths in
// handle fields are relative to the template's root.
//
// A document is untrusted input. The whole document is checked before
// anything is registered: an unknown component type or field, a value of the
// wrong type, an unknown key or a malformed document is refused with errors
// naming the template, object, component and field, and nothing of it is
// registered.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Templates.h"

namespace loom {

class TemplateDocument {
public:
    // True when every template of the document was registered. Errors are
    // logged, and also appended to `errors` when given.
    static bool Register(std::string_view json, std::string_view source = "template document",
                         std::vector<std::string>* errors = nullptr,
                         TemplateRegistry& registry = TemplateRegistry::Instance());
    static bool RegisterFile(const std::string& path, std::vector<std::string>* errors = nullptr,
                             TemplateRegistry& registry = TemplateRegistry::Instance());
};

}  // namespace loom
