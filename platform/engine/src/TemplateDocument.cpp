/*
 * Turns JSON text into builders that the template registry can run repeatedly. The text is parsed
 * into a tree of plain nodes and checked against the registered component types, so those types
 * have to be registered before the document is. Errors are gathered over the whole document, and a
 * single one keeps all its templates out of the registry. A builder shares ownership of its parsed
 * tree; when run, it creates objects and components first and writes the field values in a second
 * pass.
 */
#include "platform/engine/TemplateDocument.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace loom {

namespace {

// One parsed component. In a stored node `type` is not null, because ParseObject drops a component
// whose type is not found. The pointer is borrowed from the ComponentRegistry and used again at
// each instantiation, so the registered type has to outlive the template.
struct ComponentNode {
    const ComponentRegistry::ComponentType* type = nullptr;
    bool enabled = true;
    Json fields;  // an object, or null
};

// One parsed object with its subtree. The initial values stand for keys the JSON leaves out: an
// object with only a name is active, untagged, on layer 0 and at scale 1.
struct ObjectNode {
    std::string name;
    bool active = true;
    std::string tag = "Untagged";
    int layer = 0;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    std::vector<ComponentNode> components;
    std::vector<ObjectNode> children;
};

// Parses and checks one object of a template; errors go to ctx with `where`
// naming the object.
bool ParseObject(const Json& j, const std::string& path, ObjectNode& out, FieldReadContext& ctx,
                 bool isRoot) {
    ctx.where = path;
    if (!j.is_object()) {
        ctx.Error("an object must be a JSON object");
        return false;
    }
    // Parsing goes on after a failure, so one run reports errors from several keys; `ok` only
    // remembers that there was one.
    bool ok = true;
    for (auto& [key, value] : j.items()) {
        // Set again for each key, since the keys before may have left a longer path in ctx, such
        // as "Lamp.position".
        ctx.where = path;
        if (key == "name") {
            if (!detail::ReadString(value, out.name, ctx)) ok = false;
        } else if (key == "active") {
            if (!detail::ReadBool(value, out.active, ctx)) ok = false;
        } else if (key == "tag") {
            if (!detail::ReadString(value, out.tag, ctx)) ok = false;
        } else if (key == "layer") {
            long long layer = 0;
            if (detail::ReadInteger(value, layer, 0, 31, ctx)) {
                out.layer = static_cast<int>(layer);
            } else {
                ok = false;
            }
        } else if (key == "position") {
            ctx.where = path + ".position";
            if (!FieldTraits<Vector3>::Read(value, out.position, ctx)) ok = false;
        } else if (key == "rotation") {
            ctx.where = path + ".rotation";
            // A bare number is a turn about z: 90 means Euler(0, 0, 90). Otherwise the value is
            // read as three angles.
            if (value.is_number()) {
                out.rotation = Quaternion::Euler(0, 0, value.get<float>());
            } else {
                Vector3 euler;
                if (FieldTraits<Vector3>::Read(value, euler, ctx)) {
                    out.rotation = Quaternion::Euler(euler);
                } else {
                    ok = false;
                }
            }
        } else if (key == "scale") {
            ctx.where = path + ".scale";
            // A bare number scales evenly: 2 gives (2, 2, 2).
            if (value.is_number()) {
                float s = value.get<float>();
                out.scale = {s, s, s};
            } else {
                Vector3 scale = Vector3::one();
                if (FieldTraits<Vector3>::Read(value, scale, ctx)) {
                    out.scale = scale;
                } else {
                    ok = false;
                }
            }
        } else if (key == "components") {
            if (!value.is_array()) {
                ctx.Error("\"components\" must be an array");
                ok = false;
                continue;
            }
            for (const Json& c : value) {
                ctx.where = path;
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    ctx.Error("a component needs a \"type\" naming a component type");
                    ok = false;
                    continue;
                }
                std::string typeName = c["type"].get<std::string>();
                ComponentNode node;
                node.type = ComponentRegistry::Instance().Find(typeName);
                if (!node.type || typeName == "Transform") {
                    ctx.Error(typeName == "Transform"
                                  ? "the Transform is there already; use position, rotation and scale"
                                  : "no component type named '" + typeName + "' is registered");
                    ok = false;
                    continue;
                }
                ctx.where = path + ": " + typeName;
                for (auto& [ckey, cvalue] : c.items()) {
                    if (ckey == "type") continue;
                    if (ckey == "enabled") {
                        if (!detail::ReadBool(cvalue, node.enabled, ctx)) ok = false;
                    } else if (ckey == "fields") {
                        static const TypeFields kNone;
                        const TypeFields& fields = node.type->fields ? *node.type->fields : kNone;
                        // No component exists yet, hence the null target: this call is for finding
                        // errors at registration. The builder calls ReadFields again with a real
                        // object.
                        if (!ReadFields(fields, node.type->name.c_str(), nullptr, cvalue, ctx)) ok = false;
                        node.fields = cvalue;
                    } else {
                        ctx.Error("unknown key '" + ckey + "' (a component has type, enabled and fields)");
                        ok = false;
                    }
                }
                out.components.push_back(std::move(node));
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                ctx.Error("\"children\" must be an array");
                ok = false;
                continue;
            }
            for (const Json& c : value) {
                ObjectNode child;
                // The name is looked up ahead of the parse so that errors inside the child carry
                // its path, "Lamp/Bulb" for instance, or "Lamp/?" when it has no usable name.
                std::string childName = c.is_object() && c.contains("name") && c["name"].is_string()
                                            ? c["name"].get<std::string>()
                                            : "?";
                // The call stands left of &&, so a child is parsed even when `ok` is already
                // false; the other way round its errors would go unreported.
                ok = ParseObject(c, path + "/" + childName, child, ctx, false) && ok;
                out.children.push_back(std::move(child));
            }
        } else {
            ctx.Error("unknown key '" + key + "'");
            ok = false;
        }
    }
    // The name can only be checked after the loop, because keys may come in any order. Children
    // have changed ctx.where by then.
    ctx.where = path;
    if (out.name.empty()) {
        ctx.Error(isRoot ? "a template needs a \"name\"" : "an object needs a \"name\"");
        ok = false;
    }
    return ok;
}

// Field values still to be written. Both pointers are borrowed, from the object being built and
// from the template's node tree, so an entry is used only within the builder call that made it.
struct Pending {
    Component* component;
    const ComponentNode* node;
    std::string where;
};

// Creates the components and children of one node, depth first, and queues field values in
// `pending` without writing them.
void Build(GameObject& object, const ObjectNode& node, bool isRoot, std::vector<Pending>& pending,
           const std::string& path) {
    object.SetTag(node.tag);
    object.SetLayer(node.layer);
    // The root keeps the position and rotation Instantiate gave it before the builder ran; its
    // scale does come from the document.
    if (!isRoot) {
        object.transform()->SetLocalPosition(node.position);
        object.transform()->SetLocalRotation(node.rotation);
    }
    object.transform()->SetLocalScale(node.scale);
    for (const ComponentNode& c : node.components) {
        Component* made = object.AddComponent(c.type->name);
        if (!made) continue;
        made->SetEnabled(c.enabled);
        // Without a "fields" key the value is still null, and there is nothing for the second pass
        // to do.
        if (!c.fields.is_null()) pending.push_back({made, &c, path + ": " + c.type->name});
    }
    for (const ObjectNode& child : node.children) {
        GameObject* made = GameObject::Create(child.name, &object);
        Build(*made, child, false, pending, path + "/" + child.name);
    }
    // A root switched off here fails the activeInHierarchy test in BuildObjectTree, which then
    // does not run its activation.
    if (!node.active) object.SetActive(false);
}

}  // namespace

// Takes either one template object or an object whose only key is "templates", an array of them.
// `errors` may be null; messages are appended to what it holds.
bool TemplateDocument::Register(std::string_view json, std::string_view source,
                                std::vector<std::string>* errors, TemplateRegistry& registry) {
    auto fail = [&](const std::vector<std::string>& list) {
        for (auto& e : list) {
            Log::Error("TemplateDocument: " + std::string(source) + ": " + e);
            if (errors) errors->push_back(e);
        }
        return false;
    };
    // With exceptions off, malformed text yields a discarded value instead of a throw.
    Json doc = Json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return fail({"not a JSON document"});
    std::vector<const Json*> roots;
    if (doc.is_object() && doc.contains("templates")) {
        if (!doc["templates"].is_array() || doc.size() != 1)
            return fail({"\"templates\" must be the only key, an array"});
        for (const Json& t : doc["templates"]) roots.push_back(&t);
    } else {
        roots.push_back(&doc);
    }
    FieldReadContext ctx;
    // Shared, because the builders run after this function has returned and copies of a builder
    // must still reach the same tree.
    std::vector<std::shared_ptr<ObjectNode>> parsed;
    for (const Json* r : roots) {
        auto node = std::make_shared<ObjectNode>();
        std::string name = r->is_object() && r->contains("name") && (*r)["name"].is_string()
                               ? (*r)["name"].get<std::string>()
                               : "?";
        ParseObject(*r, name, *node, ctx, true);
        parsed.push_back(std::move(node));
    }
    if (!ctx.ok()) return fail(ctx.errors());

    for (auto& node : parsed) {
        // A name already in the registry has its builder replaced, so of two templates with one
        // name in a document the later one stays.
        registry.Register(node->name, [node](GameObject& root) {
            std::vector<Pending> pending;
            Build(root, *node, true, pending, root.name());
            // Fields last, so handle paths find every object of the tree.
            FieldReadContext fields(&root);
            for (auto& p : pending) {
                const auto* type = p.node->type;
                if (!type->fields || !type->object) continue;
                fields.where = p.where;
                // Errors that depend on the built tree, such as a handle path that finds nothing,
                // can only show here. They are logged, and the object is kept.
                ReadFields(*type->fields, type->name.c_str(), type->object(p.component), p.node->fields,
                           fields);
            }
            for (auto& e : fields.errors()) Log::Error("Instantiate: " + e);
        });
    }
    return true;
}

// The path doubles as the source name in log messages. An empty file opens well but fails in
// Register, as empty text is not JSON.
bool TemplateDocument::RegisterFile(const std::string& path, std::vector<std::string>* errors,
                                    TemplateRegistry& registry) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::string e = "cannot read '" + path + "'";
        Log::Error("TemplateDocument: " + e);
        if (errors) errors->push_back(e);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Register(text.str(), path, errors, registry);
}

}  // namespace loom
