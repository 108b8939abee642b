#pragma once
// Built-in resources: text files shipped inside the game, under
// "<streaming assets>/Resources/", found by their path without extension
// ("Data/TraitConfig" reads "Resources/Data/TraitConfig.json", ".txt",
// ".csv", ".xml" or ".bytes", the first that exists). Loaded once and kept
// for the run.

#include <string>
#include <string_view>

#include "platform/content/Asset.h"
#include "platform/content/Operation.h"

namespace loom::content {

class Resources {
public:
    // Null for a path that names no file, or (logged) one that leaves the folder.
    static TextAsset* Load(std::string_view path);
    static Operation<TextAsset*> LoadAsync(std::string_view path);
    // Forgets the loaded files (tests; a change of the streaming folder).
    static void UnloadAll();
};

}  // namespace loom::content
