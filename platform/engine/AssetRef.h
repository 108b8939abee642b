#pragma once
// Typed references to shared assets (data assets, sprites, UI items, …) by
// their content key. A reference holds only the key; Get() asks the content
// layer's resolver each time, so two references to one key give the same
// object, and the asset is never copied: the content layer owns it and keeps
// it alive while it is loaded.

#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace loom {

// Implemented by the content layer; installed with AssetResolver::SetCurrent.
class AssetResolver {
public:
    virtual ~AssetResolver() = default;
    // The loaded asset of `type` under `key`, or null when there is none.
    // `type` is typeid(T*) of the asset type T (T may be incomplete here).
    virtual void* Resolve(std::type_index type, std::string_view key) = 0;

    static AssetResolver* Current();
    // Non-owning; null removes it. Main thread, at start-up or in tests.
    static void SetCurrent(AssetResolver* resolver);
};

namespace detail {
// Logs the missing asset once per key and type.
void ReportMissingAsset(std::type_index type, std::string_view key);
}  // namespace detail

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(std::string key) : key_(std::move(key)) {}

    const std::string& key() const { return key_; }
    bool empty() const { return key_.empty(); }
    // Null for an empty reference, without a resolver, or when the content
    // layer has no such asset (logged).
    T* Get() const {
        if (key_.empty()) return nullptr;
        AssetResolver* resolver = AssetResolver::Current();
        void* asset = resolver ? resolver->Resolve(std::type_index(typeid(T*)), key_) : nullptr;
        if (!asset) detail::ReportMissingAsset(std::type_index(typeid(T*)), key_);
        return static_cast<T*>(asset);
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const AssetRef& o) const { return key_ == o.key_; }

private:
    std::string key_;
};

}  // namespace loom
