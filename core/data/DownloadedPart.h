#pragma once
// Helpers of the data managers: the loaded definitions of a list of asset
// references, and the downloadable part of a manager (a component on a
// content-bundle object template, instantiated under the manager).

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/content/AddressablesManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"

namespace Quillmoor {

template <class T>
std::vector<T*> ResolveAll(const std::vector<loom::AssetRef<T>>& refs) {
    std::vector<T*> out;
    for (auto& r : refs) {
        if (T* t = r.Get()) out.push_back(t);
    }
    return out;
}

// Loads the template under `key` for the rest of the run (a scene change does
// not release it), builds it under `parent` and answers its component C;
// throws, naming `owner`, when the load fails or the template has no C.
// `held` keeps the load; `alive` turns false when the owner goes.
template <class C>
loom::Task<C*> LoadDownloadedPart(std::string owner, std::string key, loom::GameObject* parent,
                                  loom::content::AsyncOperation* held, std::shared_ptr<bool> alive) {
    loom::AssetRef<loom::content::TemplateAsset> ref(key);
    auto load = MyAddressables::AddressablesManager::LoadAssetAsync(&ref, false);
    auto waiting = load.Wait();
    co_await waiting;
    if (!*alive) co_return nullptr;
    auto* asset = load.Result();
    if (!asset) {
        throw std::runtime_error(owner + ".LoadAddressablesDataManager: '" + key +
                                 "' failed to load: " + load.ErrorMessage());
    }
    *held = load;
    loom::GameObject* instance = loom::Instantiate(asset->templateName, parent);
    C* part = instance ? instance->GetComponent<C>() : nullptr;
    if (!part) {
        throw std::runtime_error(owner + ".LoadAddressablesDataManager: the template '" +
                                 asset->templateName + "' carries no " + C::StaticTypeName());
    }
    co_return part;
}

}  // namespace Quillmoor
