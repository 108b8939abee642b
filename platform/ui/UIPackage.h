#pragma once
// UI packages are data: a JSON document per package that lists its items
// (components with their children, controllers and transitions; images).
// A package is added by its path under the content folder, or through a
// load function that fetches the document (from downloaded content); items
// are created by package and item name or by address: "ui://Package/Item"
// or "ui://" + package id + item id.
//
// A class registered as an item's extension is created for that item
// wherever it appears: made by name, nested in another component, as a list
// item or as a loader's content. Its Bind() picks its named children; a
// document that lacks one makes the creation fail with an error line, never
// a crash.
//
// Packages belong to the current engine; RemovePackage of a package that is
// not there throws std::invalid_argument, as its callers catch failures of a
// removal list.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/UIComponent.h"

namespace loom::ui {

class UIPackage;

enum class PackageItemType { Component, Image, Misc };

class PackageItem {
public:
    std::string packageId;
    std::string packageName;
    std::string id;
    std::string name;
    PackageItemType type = PackageItemType::Component;
    std::string extension;  // "button", "progressBar", "slider" or empty
    float width = 0.0f;
    float height = 0.0f;
    // An image's nine-slice insets ("scale9Grid": [left, top, right, bottom]
    // in item pixels): the corners keep their size when the image is drawn
    // larger or smaller, the edges and the centre stretch. All 0: none.
    float scale9[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool hasScale9() const { return scale9[0] + scale9[1] + scale9[2] + scale9[3] > 0.0f; }
    nlohmann::json description;

    std::string url() const;  // "ui://" + package id + item id
};

class UIPackage {
public:
    // Returns the document text for (name, extension), or nothing.
    using LoadFunc =
        std::function<std::optional<std::string>(const std::string& name, const std::string& extension)>;
    using Factory = std::function<std::shared_ptr<UIComponent>()>;

    // Where AddPackage(path) reads documents; defaults to "content".
    static void SetContentRoot(std::filesystem::path root);

    // Localized texts of the layouts: a child's "titleKey" (a button's title,
    // or the "title" text of another component) and a text's "textKey" name
    // "Table/Key" of the localization tables, looked up in the selected
    // locale as the object is made. A key the tables lack shows as itself, so
    // a missing text is seen, not blank. The default (and null) reads
    // LocalizationSettings.
    using Localizer = std::function<std::optional<std::string>(std::string_view table, std::string_view key)>;
    static void SetLocalizer(Localizer localizer);
    static std::string LocalizedText(std::string_view tableAndKey);
    static const std::filesystem::path& contentRoot();

    // Reads <content root>/<path>.json. A path that leaves the content folder
    // (absolute, or with ".."), a missing file or a bad document logs an
    // error and adds nothing. Adding a package that is there returns it.
    static UIPackage* AddPackage(std::string_view path);
    static UIPackage* AddPackage(std::string_view assetPath, const LoadFunc& load);
    static UIPackage* AddPackageFromText(std::string_view text, std::string_view source);
    static void RemovePackage(std::string_view name);
    static void RemoveAllPackages();
    static UIPackage* GetByName(std::string_view name);
    static UIPackage* GetById(std::string_view id);
    static std::vector<std::string> packageNames();

    static std::shared_ptr<UIObject> CreateObject(std::string_view package, std::string_view item);
    static std::shared_ptr<UIObject> CreateObjectFromURL(std::string_view url);
    static PackageItem* GetItemByURL(std::string_view url);
    static std::string GetItemURL(std::string_view package, std::string_view item);

    // `url` in either form; a name form is resolved when its package is
    // added, so bindings may be registered before their packages.
    static void SetPackageItemExtension(std::string_view url, Factory factory);
    template <class T>
    static void SetPackageItemExtension(std::string_view url) {
        SetPackageItemExtension(url, [] { return std::make_shared<T>(); });
    }

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    const std::string& assetPath() const { return assetPath_; }
    PackageItem* GetItem(std::string_view name);
    PackageItem* GetItemById(std::string_view id);
    bool HasItem(std::string_view name) { return GetItem(name) != nullptr; }
    const std::vector<std::shared_ptr<PackageItem>>& items() const { return items_; }

    std::shared_ptr<UIObject> CreateObject(std::string_view item);
    static std::shared_ptr<UIObject> CreateItem(const std::shared_ptr<PackageItem>& item);

private:
    static std::shared_ptr<UIObject> Build(const std::shared_ptr<PackageItem>& item, std::string& error,
                                           int depth);
    static std::shared_ptr<UIObject> BuildChild(const nlohmann::json& child, const PackageItem& parentItem,
                                                UIComponent& owner, std::string& error, int depth);
    static void BuildComponent(UIComponent& component, const PackageItem& item, std::string& error,
                               int depth);
    static std::shared_ptr<PackageItem> FindItemShared(std::string_view url, const PackageItem* context);

    std::string name_;
    std::string id_;
    std::string assetPath_;
    std::vector<std::shared_ptr<PackageItem>> items_;
};

}  // namespace loom::ui
