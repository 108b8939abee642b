#pragma once
// Loading and unloading of UI packages: the start packages of boot, where a
// package is read from (the application's own content folder, or the content
// bundles through their load function) and the companion packages that come
// and go with a screen.

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/UIPackage.h"

namespace Quillmoor {

class PackageManager {
public:
    // The folder of the built-in packages under the content root; the same
    // name prefixes their content-bundle addresses.
    static constexpr std::string_view LocalPackageFolder = "ui";

    // Adds the start packages and registers every generated binding class.
    static void UIBinding();
    static void AddUIPackage(const std::string& name);
    static void AddPackage(const std::string& name);
    // Never throws: a failure stops the list and is logged.
    static void RemovePackage(const std::string& name);
    static void LateInitCommonFairyPackages();
    static void AddEssentialLocalPackages() {}

    // How packages that are not built in are read from the content bundles;
    // the content-bundle layer sets it.
    static void SetBundleLoadFunc(loom::ui::UIPackage::LoadFunc load);

    // Classes that extend a generated binding class with their hand-written
    // half: each registration runs right after the generated ones (and at
    // once, for packages bound already), so these classes make their items.
    static void AddComponentClasses(std::function<void()> registration);
};

}  // namespace Quillmoor
