#pragma once
// The files of user-interface packages that come in content bundles: loaded
// by label into memory, read by the interface framework through LoadFunc,
// and released at scene changes except for the common packages.
//
// An address of a package file is "<UI folder>/<package>/<file with
// extension>"; the framework asks for "<package>/<package>" plus the rest
// of the file's name and an extension. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/Operation.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"

namespace Quillmoor::MyAddressables {

class FairyGUIAddressablesManager {
public:
    // True when every package file under the labels was loaded or is loaded.
    static loom::Task<bool> TryLoadFairyResources(std::vector<std::string> labels);
    // The framework's load function: the text of a loaded package file, or
    // none. The content layer keeps owning it.
    static std::optional<std::string> LoadFunc(const std::string& name, const std::string& extension);
    static void UnloadFairyAssets();

    static loom::Task<void> AssignFairyResourceList(std::vector<std::string> labels);
    static loom::Task<bool> LoadFairyAssets();

    static inline loom::DeviceValue<std::map<std::string, std::vector<std::string>>> KeyList;
    static inline loom::DeviceValue<std::map<std::string, loom::content::AsyncOperation>> AssetsList;
    // The folder name in front of every package file address.
    static std::string UIPackageFolder();
};

}  // namespace Quillmoor::MyAddressables
