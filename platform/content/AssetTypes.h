#pragma once
// The asset types the content system can build from an asset's text, by the
// type name a catalog entry gives. Data assets are reflected structs
// (platform/engine/Reflection.h) derived from DataAsset; their document is a
// JSON object of field values, checked as untrusted input.
//
//   struct WeaponSO : loom::content::DataAsset {
//       int baseWeaponID = 0;
//       static void Reflect(loom::Fields<WeaponSO>& f) {
//           f.Inherit<loom::content::DataAsset>().Add("baseWeaponID", &WeaponSO::baseWeaponID);
//       }
//   };
//   loom::content::AssetTypes::Instance().RegisterDataAsset<WeaponSO>("WeaponSO");
//
// A type that other types derive from and that AssetRef<Base> reads is made
// known with RegisterCast<Base>().

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/content/Asset.h"
#include "platform/engine/Reflection.h"

namespace loom::content {

// A data asset: a definition authored as JSON. `name` is optional in the
// document; it defaults to the key's last segment.
class DataAsset : public Asset {
public:
    std::string assetName;
    static void Reflect(Fields<DataAsset>& f) { f.Add("name", &DataAsset::assetName); }
};

// Builds an asset from its text; throws ContentException(InvalidBundle) with
// a message naming the problem when the text does not describe one.
using AssetFactory = std::function<std::unique_ptr<Asset>(std::string_view key, std::string_view text)>;

class AssetTypes {
public:
    // Holds TextAsset, SpriteAtlas, TemplateAsset and SceneAsset from the start.
    static AssetTypes& Instance();

    void Register(std::string typeName, AssetFactory factory);
    // `blank` makes an asset of the type with its default values, unread:
    // what a type is (which bases it casts to) without a document.
    void Register(std::string typeName, AssetFactory factory, std::function<std::unique_ptr<Asset>()> blank);
    template <class T>
    void RegisterDataAsset(std::string typeName);
    // Lets Resolve(typeid(T*), key) find any loaded asset that is a T.
    template <class T>
    void RegisterCast() {
        std::lock_guard lock(mutex_);
        casts_[std::type_index(typeid(T*))] = [](Asset* a) -> void* { return dynamic_cast<T*>(a); };
    }

    bool Has(std::string_view typeName) const;
    // Every registered type name, sorted.
    std::vector<std::string> Names() const;
    // An asset of that type with its default values; null for a type
    // registered without a blank (the built-in ones and custom factories).
    std::unique_ptr<Asset> CreateBlank(std::string_view typeName) const;
    std::unique_ptr<Asset> Create(std::string_view typeName, std::string_view key,
                                  std::string_view text) const;
    // `asset` as the type whose typeid(T*) is `type`; null when it is not one,
    // or when that type was never registered.
    void* Cast(Asset* asset, std::type_index type) const;

private:
    AssetTypes();
    mutable std::mutex mutex_;
    std::unordered_map<std::string, AssetFactory> factories_;
    std::unordered_map<std::string, std::function<std::unique_ptr<Asset>()>> blanks_;
    std::unordered_map<std::type_index, std::function<void*(Asset*)>> casts_;
};

namespace detail {
// Parses `text` as JSON and reads it into `fields` of `object`; throws
// ContentException(InvalidBundle) naming the key and every bad field.
void ReadDataAsset(const TypeFields& fields, const char* typeName, void* object, std::string_view key,
                   std::string_view text);
}  // namespace detail

template <class T>
void AssetTypes::RegisterDataAsset(std::string typeName) {
    static_assert(std::is_base_of_v<DataAsset, T>, "a data asset derives from DataAsset");
    RegisterCast<T>();
    Register(
        typeName,
        [typeName](std::string_view key, std::string_view text) -> std::unique_ptr<Asset> {
            auto asset = std::make_unique<T>();
            detail::ReadDataAsset(FieldsOf<T>(), typeName.c_str(), asset.get(), key, text);
            return asset;
        },
        [] { return std::unique_ptr<Asset>(std::make_unique<T>()); });
}

}  // namespace loom::content
