/*
 * Turns the JSON of a behaviour tree into live tasks, in two stages. Loading reads the variables,
 * builds a trial set of tasks to check the document, writes those tasks back as the canonical root
 * and flattens the result into a pre-order list kept with the asset. Building an instance then
 * walks that list with a cursor, creates each task through TaskRegistry and binds its parameters
 * to the caller's variables and the globals. Both stages stop at the first error and report it
 * with the path of the task. The library holds loaded assets by name.
 */
#include "platform/bt/TreeAsset.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/bt/TaskRegistry.h"
#include "platform/engine/Log.h"

namespace loom::bt {

namespace {

// Deeper trees are refused rather than risking the stack on a broken file.
constexpr int kMaxDepth = 64;

// The match is exact and case-sensitive. No value means "not an abort type", which Build refuses,
// and is distinct from a valid "None".
std::optional<AbortType> ParseAbortType(const Json& j) {
    if (!j.is_string()) return std::nullopt;
    const auto& s = j.get_ref<const std::string&>();
    if (s == "None") return AbortType::None;
    if (s == "Self") return AbortType::Self;
    if (s == "LowerPriority") return AbortType::LowerPriority;
    if (s == "Both") return AbortType::Both;
    return std::nullopt;
}

const char* AbortTypeName(AbortType t) {
    switch (t) {
        case AbortType::Self:
            return "Self";
        case AbortType::LowerPriority:
            return "LowerPriority";
        case AbortType::Both:
            return "Both";
        default:
            return "None";
    }
}

// Walks a JSON node and its children recursively and checks everything on the way. It serves both
// loading and BuildTasksFromDocument; the two differ only in what `ctx` can look up.
struct Builder {
    const BindContext& ctx;
    std::string error;

    std::unique_ptr<Task> Build(const Json& node, const std::string& path, int depth) {
        // The root is at depth 0, so a task at depth 64 is still accepted and one at depth 65 is
        // refused.
        if (depth > kMaxDepth)
            return Fail(path, "the tree is nested deeper than " + std::to_string(kMaxDepth));
        if (!node.is_object()) return Fail(path, "a task must be an object");
        for (auto it = node.begin(); it != node.end(); ++it) {
            const auto& key = it.key();
            // Refusing unknown keys turns a misspelling such as "abortTyp" into an error instead
            // of a setting that is silently ignored.
            if (key != "task" && key != "name" && key != "abortType" && key != "properties" &&
                key != "children") {
                return Fail(path, "unknown key '" + key + "'");
            }
        }
        auto typeIt = node.find("task");
        if (typeIt == node.end() || !typeIt->is_string())
            return Fail(path, "a task needs a \"task\" type name");
        const std::string type = typeIt->get<std::string>();
        std::unique_ptr<Task> task = TaskRegistry::Instance().Create(type);
        if (!task) return Fail(path, "unknown task '" + type + "'");
        std::string friendlyName;
        if (auto n = node.find("name"); n != node.end()) {
            if (!n->is_string()) return Fail(path, "\"name\" must be a text");
            friendlyName = n->get<std::string>();
        }
        TreeBuilder::SetIdentity(*task, type, std::move(friendlyName));
        // Errors about this task use `where`, while children extend the bare `path`, so a nested
        // path reads root.children[1].children[0] without type names in between.
        const std::string where = path + " (" + type + ")";

        if (auto p = node.find("properties"); p != node.end()) {
            if (!p->is_object()) return Fail(where, "\"properties\" must be an object");
            // The declared fields hold references into `task`, so applying one writes straight
            // into the task. They must not outlive it.
            TaskFields fields;
            task->DeclareFields(fields);
            // Only the properties present in the node are applied; a parameter left out keeps the
            // value the task was constructed with.
            for (auto it = p->begin(); it != p->end(); ++it) {
                const TaskFields::Field* field = fields.Find(it.key());
                if (!field) return Fail(where, "task '" + type + "' has no property '" + it.key() + "'");
                std::string why;
                if (!field->apply(it.value(), ctx, why)) {
                    return Fail(where, "task '" + type + "', property '" + it.key() + "': " + why);
                }
            }
        }

        ParentTask* parent = task->AsParent();
        auto abortIt = node.find("abortType");
        if (abortIt != node.end()) {
            // The cast, not AsParent, decides here: a parent that is no Composite, such as a
            // decorator, is refused too.
            auto* composite = dynamic_cast<Composite*>(task.get());
            if (!composite) return Fail(where, "only composites take an \"abortType\"");
            auto t = ParseAbortType(*abortIt);
            if (!t) return Fail(where, "unknown abortType (None, Self, LowerPriority or Both)");
            composite->SetAbortType(*t);
        }
        auto childrenIt = node.find("children");
        if (!parent) {
            // A leaf may not carry the key at all; even an empty list is an error.
            if (childrenIt != node.end()) return Fail(where, "task '" + type + "' takes no children");
            return task;
        }
        // No parent gets through without a child. KeptTreeBuilder relies on this when it takes a
        // child count of 0 to mean a leaf.
        if (childrenIt == node.end() || !childrenIt->is_array() || childrenIt->empty()) {
            return Fail(where, "task '" + type + "' needs at least one child");
        }
        if (static_cast<int>(childrenIt->size()) > parent->MaxChildren()) {
            return Fail(where, "task '" + type + "' takes at most " + std::to_string(parent->MaxChildren()) +
                                   " child(ren)");
        }
        TreeBuilder::ReserveChildren(*parent, static_cast<int>(childrenIt->size()));
        for (size_t i = 0; i < childrenIt->size(); ++i) {
            auto child = Build((*childrenIt)[i], path + ".children[" + std::to_string(i) + "]", depth + 1);
            // The failing descendant has already recorded the error with its own, more exact path,
            // so only the null is passed up.
            if (!child) return nullptr;
            TreeBuilder::AddChild(*parent, std::move(child));
        }
        return task;
    }

    std::unique_ptr<Task> Fail(const std::string& path, const std::string& what) {
        // Keeps the first message. An unknown second child of the root gives "unknown task 'Foo'
        // at root.children[1]".
        if (error.empty()) error = what + " at " + path;
        return nullptr;
    }
};

// What loading learnt from the document, kept so that building a tree reads
// no document: each task's type and names, its parameters already sorted
// into bindings and values, in pre-order.
struct KeptProperty {
    // Value is also the fallback for whatever could not be sorted into a binding; such a property
    // goes through the parameter's own apply at build time.
    enum class Kind : uint8_t { Value, Variable, Global, None };
    Kind kind = Kind::Value;
    size_t field = 0;     // position among the task's declared parameters
    size_t variable = 0;  // Variable: position among the asset's variables
    std::string key;
    std::string bound;  // Variable, Global: the name bound to
    Json value;         // applied through the parameter when it is no plain binding
};

// One task of the flattened tree. No links to children are stored: the count together with the
// pre-order position is enough to restore the shape.
struct KeptNode {
    std::shared_ptr<const TaskIdentity> identity;
    std::string path, where;  // for errors, as loading words them
    size_t fieldCount = 0;
    std::vector<KeptProperty> properties;
    std::optional<AbortType> abortType;
    int childCount = 0;
};

// A Selector with two leaves is kept as three nodes with child counts 2, 0 and 0, and the root is
// at index 0.
struct KeptTree {
    std::vector<KeptNode> nodes;
};

// `task` is the task that loading built from `node`.
void KeepTreeNode(KeptTree& out, const Json& node, Task& task, const std::string& path,
                  const VariableSet& declared) {
    // `node` has to be the canonical form that TreeBuilder::Write made from this same task,
    // because the code below matches its property keys and children against the task without
    // checking for a mismatch.
    KeptNode kept;
    kept.identity = std::make_shared<const TaskIdentity>(TaskIdentity{task.typeName(), task.friendlyName()});
    kept.path = path;
    kept.where = path + " (" + task.typeName() + ")";
    TaskFields fields;
    task.DeclareFields(fields);
    kept.fieldCount = fields.all().size();
    if (auto p = node.find("properties"); p != node.end()) {
        for (auto it = p->begin(); it != p->end(); ++it) {
            KeptProperty property;
            property.key = it.key();
            property.value = it.value();
            for (size_t i = 0; i < fields.all().size(); ++i) {
                // Write took its keys from the same DeclareFields, so a match is expected here.
                // The index is then used directly to ask whether the parameter is shared.
                if (fields.all()[i].name == property.key) property.field = i;
            }
            const Json& v = it.value();
            // Lists of shared parameters have no `shared` pointer, so they stay Value and their
            // entries are bound one by one through apply.
            const bool shared = fields.all()[property.field].shared != nullptr;
            if (shared && v.is_object() && v.contains("variable")) {
                if (v["variable"].is_string()) {
                    property.bound = v["variable"].get<std::string>();
                    const auto& all = declared.all();
                    for (size_t i = 0; i < all.size(); ++i) {
                        // With IsHostile declared first, {"variable": "IsHostile"} becomes kind
                        // Variable at position 0. A name that is not among the declared variables
                        // leaves the kind at Value.
                        if (all[i]->name() == property.bound) {
                            property.kind = KeptProperty::Kind::Variable;
                            property.variable = i;
                        }
                    }
                }
            } else if (shared && v.is_object() && v.contains("global")) {
                if (v["global"].is_string()) {
                    property.kind = KeptProperty::Kind::Global;
                    property.bound = v["global"].get<std::string>();
                }
            } else if (shared && v.is_object() && v.contains("none")) {
                property.kind = KeptProperty::Kind::None;
            }
            kept.properties.push_back(std::move(property));
        }
    }
    // Write leaves out an abort type of None, so a missing key stays empty here and the builder
    // then does not touch the task's setting.
    if (auto a = node.find("abortType"); a != node.end()) kept.abortType = ParseAbortType(*a);
    ParentTask* parent = task.AsParent();
    const int children = parent ? parent->childCount() : 0;
    kept.childCount = children;
    // The node must be added before its children are visited: this is what makes the list
    // pre-order, the order in which KeptTreeBuilder consumes it.
    out.nodes.push_back(std::move(kept));
    for (int i = 0; i < children; ++i) {
        KeepTreeNode(out, node["children"][static_cast<size_t>(i)], *parent->child(i),
                     path + ".children[" + std::to_string(i) + "]", declared);
    }
}

// Rebuilds a tree from the kept list. `next` is never reset, so one builder makes one tree, and
// the references it holds must stay valid during Build.
struct KeptTreeBuilder {
    const KeptTree& tree;
    const BindContext& ctx;
    const VariableSet& variables;
    std::string error;
    size_t next = 0;

    std::unique_ptr<Task> Build() {
        // Each call consumes exactly one node and then recurses for that node's children. For
        // child counts 2, 0, 0 the cursor goes from 0 to 1 for the root, then to 2 and 3 for the
        // leaves.
        const KeptNode& node = tree.nodes[next++];
        const std::string& type = node.identity->typeName;
        std::unique_ptr<Task> task = TaskRegistry::Instance().Create(type);
        if (!task) return Fail(node.path, "unknown task '" + type + "'");
        // The identity is shared with the kept node instead of copied, so instances of an asset do
        // not each hold their own type and name strings.
        TreeBuilder::SetIdentity(*task, node.identity);
        if (!node.properties.empty()) {
            TaskFields fields;
            // The field count is known from loading, so the list can be filled without growing and
            // moving its entries.
            fields.Reserve(node.fieldCount);
            task->DeclareFields(fields);
            const auto& all = fields.all();
            for (const KeptProperty& property : node.properties) {
                // The position found at loading saves a search by name. The name is still
                // compared, so a task that declares its parameters in another order falls back to
                // Find.
                const TaskFields::Field* field =
                    property.field < all.size() && all[property.field].name == property.key
                        ? &all[property.field]
                        : fields.Find(property.key);
                if (!field)
                    return Fail(node.where, "task '" + type + "' has no property '" + property.key + "'");
                std::string why;
                if (!Apply(property, *field, why)) {
                    return Fail(node.where, "task '" + type + "', property '" + property.key + "': " + why);
                }
            }
        }
        // The task was newly created by the registry, so its class is checked again instead of
        // assumed to be the one seen at loading.
        if (node.abortType) {
            auto* composite = dynamic_cast<Composite*>(task.get());
            if (!composite) return Fail(node.where, "only composites take an \"abortType\"");
            composite->SetAbortType(*node.abortType);
        }
        if (node.childCount == 0) return task;
        ParentTask* parent = task->AsParent();
        if (!parent) return Fail(node.where, "task '" + type + "' takes no children");
        TreeBuilder::ReserveChildren(*parent, node.childCount);
        for (int i = 0; i < node.childCount; ++i) {
            // There is no index to pass: after one child's whole subtree is built, `next` already
            // points at its sibling.
            auto child = Build();
            if (!child) return nullptr;
            TreeBuilder::AddChild(*parent, std::move(child));
        }
        return task;
    }

    // Sets one parameter from its kept form. Direct binding needs both a kept binding and a
    // parameter that is a single shared value; anything else goes through the JSON path.
    bool Apply(const KeptProperty& property, const TaskFields::Field& field, std::string& why) const {
        if (!field.shared || property.kind == KeptProperty::Kind::Value)
            return field.apply(property.value, ctx, why);
        if (property.kind == KeptProperty::Kind::None) {
            field.shared->SetNone();
            return true;
        }
        const bool global = property.kind == KeptProperty::Kind::Global;
        std::shared_ptr<VariableBase> variable;
        if (global) {
            // Globals do not belong to the asset, so they are looked up by name at every build. An
            // undeclared one is first noticed here, since loading accepts any global name.
            variable = ctx.globalVariable(property.bound);
        } else {
            // The variables are the asset's own copies, in its order, unless
            // the caller brought others.
            const auto& all = variables.all();
            // Variables from CreateVariables keep the declared order, so the position normally
            // hits at once. Comparing the name guards against a caller's set with another order or
            // size, which is then searched by name.
            variable = property.variable < all.size() && all[property.variable]->name() == property.bound
                           ? all[property.variable]
                           : variables.FindShared(property.bound);
        }
        if (!variable) {
            why = std::string(global ? "unknown global variable '" : "unknown variable '") + property.bound +
                  "'";
            return false;
        }
        // The kind is checked even though loading did so for the asset's own variables: a global,
        // or a variable from the caller's set, may have the right name and another kind.
        return detail::BindShared(*field.shared, variable, property.bound, global, why);
    }

    std::unique_ptr<Task> Fail(const std::string& path, const std::string& what) {
        if (error.empty()) error = what + " at " + path;
        return nullptr;
    }
};

}  // namespace

// Deriving from KeptTree lets the header declare only a private nested struct while the details
// stay in this file's unnamed namespace.
struct TreeAsset::Prototype : KeptTree {};

void TreeBuilder::SetIdentity(Task& task, std::string typeName, std::string friendlyName) {
    task.identity_ =
        std::make_shared<const TaskIdentity>(TaskIdentity{std::move(typeName), std::move(friendlyName)});
}

// Takes an identity that may be shared by many tasks; it is const, so none of them can change it
// for the others.
void TreeBuilder::SetIdentity(Task& task, std::shared_ptr<const TaskIdentity> identity) {
    task.identity_ = std::move(identity);
}

void TreeBuilder::ReserveChildren(ParentTask& parent, int count) {
    parent.children_.reserve(static_cast<size_t>(count));
}

// The string lives until the program ends, so the returned reference may be held.
const std::string& Task::NoName() {
    static const std::string none;
    return none;
}

void TreeBuilder::AddChild(ParentTask& parent, std::unique_ptr<Task> child) {
    child->parent_ = &parent;
    // The index is read before the push, so it equals the position the child is about to take: 0
    // for the first, 1 for the second. The child's parent pointer does not own; the parent owns
    // the child.
    child->indexInParent_ = parent.childCount();
    parent.children_.push_back(std::move(child));
}

// Writes the task and everything below it in the form Build reads. Parameters the source document
// left out appear with their current values, so the result spells out the defaults.
Json TreeBuilder::Write(Task& task) {
    Json node;
    node["task"] = task.typeName();
    if (!task.friendlyName().empty()) node["name"] = task.friendlyName();
    TaskFields fields;
    task.DeclareFields(fields);
    if (!fields.all().empty()) {
        Json props = Json::object();
        for (auto& f : fields.all()) props[std::string(f.name)] = f.write();
        node["properties"] = std::move(props);
    }
    // Only parents get a "children" key, since Build refuses it on a leaf.
    if (ParentTask* parent = task.AsParent()) {
        if (parent->abortType() != AbortType::None) node["abortType"] = AbortTypeName(parent->abortType());
        Json children = Json::array();
        for (int i = 0; i < parent->childCount(); ++i) children.push_back(Write(*parent->child(i)));
        node["children"] = std::move(children);
    }
    return node;
}

// The order matters: the name comes first because errors quote it, and the variables come before
// the root because its tasks are bound to them.
TreeAssetLoad TreeAsset::FromJson(const Json& document, std::string_view fallbackName) {
    auto asset = std::shared_ptr<TreeAsset>(new TreeAsset());
    // `asset` is captured by reference, so a message quotes the fallback name until the document's
    // own name has been read.
    auto fail = [&](const std::string& what) {
        return TreeAssetLoad{nullptr, "tree '" + asset->name_ + "': " + what};
    };
    asset->name_ = std::string(fallbackName);
    if (!document.is_object()) return fail("the document must be a JSON object");
    if (auto n = document.find("name"); n != document.end()) {
        // A name that is present but empty is an error; the fallback only stands in for a missing
        // key.
        if (!n->is_string() || n->get_ref<const std::string&>().empty())
            return fail("\"name\" must be a text");
        asset->name_ = n->get<std::string>();
    }
    if (asset->name_.empty()) return fail("the tree has no name");

    if (auto vars = document.find("variables"); vars != document.end()) {
        if (!vars->is_array()) return fail("\"variables\" must be a list");
        for (size_t i = 0; i < vars->size(); ++i) {
            const Json& v = (*vars)[i];
            const std::string at = "variables[" + std::to_string(i) + "]";
            if (!v.is_object() || !v.contains("name") || !v["name"].is_string() || !v.contains("type") ||
                !v["type"].is_string()) {
                return fail(at + " needs a \"name\" and a \"type\"");
            }
            const std::string name = v["name"].get<std::string>();
            const std::string type = v["type"].get<std::string>();
            auto variable = VariableKinds::Instance().Create(type, name);
            if (!variable) return fail("variable '" + name + "' has the unknown type '" + type + "'");
            // Without a "value" the variable keeps what it was created with.
            if (auto value = v.find("value"); value != v.end()) {
                std::string why;
                if (!variable->ValueFromJson(*value, why)) return fail("variable '" + name + "': " + why);
            }
            if (!asset->variables_.Add(std::move(variable)))
                return fail("variable '" + name + "' is declared twice");
        }
    }

    auto root = document.find("root");
    if (root == document.end()) return fail("the tree has no \"root\" task");
    // Only tree variables can be looked up here. Leaving globalVariable unset lets an asset load
    // before the globals are declared.
    BindContext ctx;
    ctx.treeVariable = [&](std::string_view n) { return asset->variables_.FindShared(n); };
    Builder builder{ctx, {}};
    // These tasks are a trial build: they prove the document, serve as the source for the
    // canonical root and the kept list, and are destroyed on return.
    auto tasks = builder.Build(*root, "root", 0);
    if (!tasks) return fail(builder.error);
    // This has to precede KeepTreeNode, which reads the written root and expects each declared
    // parameter in it.
    asset->root_ = TreeBuilder::Write(*tasks);
    auto prototype = std::make_shared<Prototype>();
    KeepTreeNode(*prototype, asset->root_, *tasks, "root", asset->variables_);
    asset->prototype_ = std::move(prototype);
    return TreeAssetLoad{asset, {}};
}

TreeAssetLoad TreeAsset::FromString(std::string_view text, std::string_view fallbackName) {
    // With exceptions off, a syntax error yields a discarded value, which is tested next. The
    // message can only use the fallback name, as the document's own cannot be read.
    Json document = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        return TreeAssetLoad{nullptr, "tree '" + std::string(fallbackName) + "': the file is not valid JSON"};
    }
    return FromJson(document, fallbackName);
}

TreeAssetLoad TreeAsset::FromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return TreeAssetLoad{nullptr, "tree file '" + path.string() + "' cannot be read"};
    std::stringstream buffer;
    buffer << in.rdbuf();
    // For ai/Guard.json the fallback name is "Guard".
    return FromString(buffer.str(), path.stem().string());
}

Json TreeAsset::ToJson() const {
    Json doc;
    doc["name"] = name_;
    Json vars = Json::array();
    for (auto& v : variables_.all()) {
        vars.push_back({{"name", v->name()}, {"type", v->kindName()}, {"value", v->ValueToJson()}});
    }
    doc["variables"] = std::move(vars);
    doc["root"] = root_;
    return doc;
}

// Each variable is cloned, so trees built on different sets do not write into each other's values.
// The declared order is kept, which the positions in the kept list depend on.
VariableSet TreeAsset::CreateVariables() const {
    VariableSet out;
    for (auto& v : variables_.all()) out.Add(v->Clone());
    return out;
}

std::unique_ptr<Task> TreeAsset::BuildTasks(const VariableSet& variables, std::string& error) const {
    if (!prototype_) return BuildTasksFromDocument(variables, error);
    BindContext ctx;
    // Variables with a kept binding are taken from `variables` directly; this lookup serves
    // properties applied from JSON, such as lists of shared parameters.
    ctx.treeVariable = [&](std::string_view n) { return variables.FindShared(n); };
    ctx.globalVariable = [](std::string_view n) { return GlobalVariables::Instance().FindShared(n); };
    KeptTreeBuilder builder{*prototype_, ctx, variables, {}};
    TaskArenaScope arena;
    auto tasks = builder.Build();
    // `error` is written only on failure, so a caller should test the returned pointer, not an
    // `error` string it reuses.
    if (!tasks) error = "tree '" + name_ + "': " + builder.error;
    return tasks;
}

std::unique_ptr<Task> TreeAsset::BuildTasksFromDocument(const VariableSet& variables,
                                                        std::string& error) const {
    BindContext ctx;
    ctx.treeVariable = [&](std::string_view n) { return variables.FindShared(n); };
    ctx.globalVariable = [](std::string_view n) { return GlobalVariables::Instance().FindShared(n); };
    Builder builder{ctx, {}};
    TaskArenaScope arena;
    // Starts from the canonical root, not the text first loaded, so its paths and parameters match
    // those of the kept list.
    auto tasks = builder.Build(root_, "root", 0);
    if (!tasks) error = "tree '" + name_ + "': " + builder.error;
    return tasks;
}

TreeAssetLibrary& TreeAssetLibrary::Instance() {
    static TreeAssetLibrary library;
    return library;
}

int TreeAssetLibrary::LoadDirectory(const std::filesystem::path& directory) {
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        Log::Error("TreeAssetLibrary.LoadDirectory: '" + directory.string() + "' is not a folder");
        return 0;
    }
    int loaded = 0;
    // The error code is tested before each step, so a failure while walking ends the loop without
    // an exception and the assets loaded so far remain.
    for (auto it = std::filesystem::recursive_directory_iterator(directory, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The extension is compared exactly, so "Guard.JSON" is passed over.
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        auto load = TreeAsset::FromFile(it->path());
        if (!load) {
            Log::Error("TreeAssetLibrary.LoadDirectory: " + load.error);
            continue;
        }
        Add(load.asset);
        // Counts files, not names: two files that both name their tree "Guard" count as 2, while
        // the library keeps the one visited last.
        ++loaded;
    }
    return loaded;
}

void TreeAssetLibrary::Add(std::shared_ptr<const TreeAsset> asset) {
    if (!asset) return;
    // The name is copied out first because the next line moves `asset`, after which it could no
    // longer be asked for its name.
    std::string name = asset->name();
    assets_[std::move(name)] = std::move(asset);
}

std::shared_ptr<const TreeAsset> TreeAssetLibrary::Find(std::string_view name) const {
    // The map's std::less<> comparator accepts a string_view directly, so no temporary string is
    // made.
    auto it = assets_.find(name);
    // The caller shares ownership, so a found asset stays usable after it is replaced or the
    // library is cleared.
    return it == assets_.end() ? nullptr : it->second;
}

}  // namespace loom::bt
