#pragma once
// A tree asset: a named behaviour tree stored as JSON, with its declared
// variables. Loading checks everything a tree needs to be built (every task
// type and parameter known, every bound variable declared with the right
// kind), so a loaded asset always builds; what fails to load is refused with
// an error that names the offending task, parameter or variable.
//
//   {
//     "name": "Guard",
//     "variables": [ { "name": "IsHostile", "type": "Bool", "value": false },
//                    { "name": "Target", "type": "Transform" } ],
//     "root": { "task": "Selector", "abortType": "LowerPriority",
//               "children": [ { "task": "IsFlagSet",
//                               "properties": { "flag": { "variable": "IsHostile" } } },
//                             { "task": "Wait", "properties": { "duration": 2.5 } } ] }
//   }
//
// A shared parameter is a literal, {"variable": "Name"}, {"global": "Name"}
// or {"none": true}; vectors are [x, y] and [x, y, z].

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bt/SharedVariable.h"
#include "platform/bt/Task.h"

namespace loom::bt {

class TreeAsset;

struct TreeAssetLoad {
    std::shared_ptr<const TreeAsset> asset;
    std::string error;  // empty on success
    explicit operator bool() const { return asset != nullptr; }
};

class TreeAsset {
public:
    // `fallbackName` names an asset whose document has no "name".
    static TreeAssetLoad FromJson(const Json& document, std::string_view fallbackName = {});
    static TreeAssetLoad FromString(std::string_view text, std::string_view fallbackName = {});
    // The file's stem is the fallback name.
    static TreeAssetLoad FromFile(const std::filesystem::path& path);

    const std::string& name() const { return name_; }
    // The canonical document: every parameter of every task written out.
    Json ToJson() const;
    // A fresh set of the declared variables with their declared values.
    VariableSet CreateVariables() const;
    // Builds a new instance of the tasks bound to `variables`; null with an
    // error (a global that is not declared) otherwise. The tasks come from
    // the description kept when the asset was loaded: the document is not
    // read again.
    std::unique_ptr<Task> BuildTasks(const VariableSet& variables, std::string& error) const;
    // The same tasks built by walking the document again, checking it as
    // loading does: the slower way, kept to measure and check the kept one
    // against.
    std::unique_ptr<Task> BuildTasksFromDocument(const VariableSet& variables, std::string& error) const;

private:
    struct Prototype;
    std::string name_;
    VariableSet variables_;
    Json root_;
    std::shared_ptr<const Prototype> prototype_;
};

// The tree assets of the game by name. Looking up a name never builds a file
// path from it: a name that comes from a session or a packet can only select
// an asset that was loaded.
class TreeAssetLibrary {
public:
    static TreeAssetLibrary& Instance();

    // Loads every *.json below `directory`; bad files are logged and skipped.
    // Returns the number of assets loaded.
    int LoadDirectory(const std::filesystem::path& directory);
    // Replaces an asset of the same name.
    void Add(std::shared_ptr<const TreeAsset> asset);
    std::shared_ptr<const TreeAsset> Find(std::string_view name) const;
    void Clear() { assets_.clear(); }
    size_t size() const { return assets_.size(); }

private:
    std::map<std::string, std::shared_ptr<const TreeAsset>, std::less<>> assets_;
};

}  // namespace loom::bt
