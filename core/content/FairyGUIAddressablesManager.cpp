/*
 * Keeps the UI package files in memory so that the UI can fetch them synchronously by name.
 * TryLoadFairyResources first resolves labels to addresses in KeyList, then loads the missing ones
 * into AssetsList, keyed by full address. LoadFunc reads from that list, and UnloadFairyAssets
 * releases what does not belong to a common package. Both lists are shared between calls, so files
 * loaded for one scene are found again by the next.
 */
#include "core/content/FairyGUIAddressablesManager.h"

#include <algorithm>

#include "core/content/AddressablesManager.h"
#include "core/services/Logger.h"
#include "core/settings/PackageConst.h"
#include "core/ui/PackageManager.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::MyAddressables {

using loom::content::ContentSystem;
using loom::content::LoadingPriority;
using loom::content::OperationStatus;

namespace {
constexpr ELogCategory kCategory = ELogCategory::Addressable;

// The segment between the last two "/" of an address; none when the address
// has fewer than two, or either segment is empty.
std::optional<std::string> PackageOf(const std::string& address) {
    size_t last = address.rfind('/');
    // The test for position 0 also protects the next search, where last - 1 would wrap around.
    if (last == std::string::npos || last == 0 || last + 1 == address.size()) return std::nullopt;
    size_t before = address.rfind('/', last - 1);
    if (before == std::string::npos || before + 1 == last) return std::nullopt;
    // For "ui/Shop/a.bytes" the slashes are at 2 and 7, so 4 characters from position 3 are taken:
    // "Shop".
    return address.substr(before + 1, last - before - 1);
}
}  // namespace

std::string FairyGUIAddressablesManager::UIPackageFolder() {
    return std::string(PackageManager::LocalPackageFolder);
}

// Turns exceptions into a logged false, so a caller needs no handler of its own. On success it
// waits one more frame before it returns.
loom::Task<bool> FairyGUIAddressablesManager::TryLoadFairyResources(std::vector<std::string> labels) {
    bool ok = false;
    std::string failure;
    try {
        auto assigning = AssignFairyResourceList(std::move(labels));
        co_await assigning;
        auto loading = LoadFairyAssets();
        ok = co_await loading;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty() || !ok) {
        Logger::LogError(
            "FairyGUIAddressablesManager.TryLoadFairyResources: loading the UI resources failed" +
                (failure.empty() ? std::string() : " (" + failure + ")"),
            kCategory);
        co_return false;
    }
    co_await loom::NextFrame();
    co_return true;
}

loom::Task<void> FairyGUIAddressablesManager::AssignFairyResourceList(std::vector<std::string> labels) {
    try {
        ContentSystem::SetBackgroundLoadingPriority(LoadingPriority::High);
        auto query = AddressablesManager::Content().LoadResourceLocationsAsync(
            labels, loom::content::MergeMode::Union);
        co_await query;
        ContentSystem::SetBackgroundLoadingPriority(LoadingPriority::Normal);
        // Thrown to reach the handler below, which restores the priority and logs the message.
        if (query.Status() != OperationStatus::Succeeded) throw std::runtime_error(query.ErrorMessage());
        // Filled apart and moved into KeyList at the end, so a failed query leaves the earlier
        // list as it was.
        std::map<std::string, std::vector<std::string>> keys;
        for (auto& location : query.Result()) {
            const std::string& address = location.ToString();
            // Drops the first six characters, then cuts at the first underscore unless it leads:
            // "Pkg/v/Shop_atlas" becomes "Shop_atlas" and then "Shop". An address of six
            // characters or fewer goes under the empty key.
            std::string key = address.size() > 6 ? address.substr(6) : std::string();
            if (auto underscore = key.find('_'); underscore != std::string::npos && underscore != 0) {
                key = key.substr(0, underscore);
            }
            auto& list = keys[key];
            // Equal addresses get the same key, so this check within one group keeps an address
            // from being listed twice anywhere.
            if (std::find(list.begin(), list.end(), address) == list.end()) list.push_back(address);
        }
        KeyList = std::move(keys);
        // Released only now, after the addresses have been copied out of its result.
        AddressablesManager::Content().Release(query);
    } catch (const std::exception& e) {
        ContentSystem::SetBackgroundLoadingPriority(LoadingPriority::Normal);
        Logger::LogError(std::string("FairyGUIAddressablesManager.AssignFairyResourceList: ") + e.what(),
                         kCategory);
    }
}

// The loads are started in one pass without waiting in between, then awaited together. The result
// true means that the waiting is over, not that each file arrived; a failed one is logged and
// stays out of AssetsList, so a later call tries it again.
loom::Task<bool> FairyGUIAddressablesManager::LoadFairyAssets() {
    ContentSystem::SetBackgroundLoadingPriority(LoadingPriority::High);
    std::vector<loom::Task<void>> waits;
    for (auto& [group, addresses] : KeyList) {
        for (auto& address : addresses) {
            if (AssetsList.count(address)) continue;
            auto op = AddressablesManager::Content().LoadAssetAsync<loom::content::TextAsset>(address);
            // The callback holds the operation weakly, as a strong reference in its own callback
            // could keep it alive. The address is captured as a copy, because KeyList may be
            // replaced before the load completes.
            std::weak_ptr<loom::content::OperationState> weakOp = op.state();
            op.OnCompleted([weakOp, address] {
                loom::content::AsyncOperation op(weakOp.lock());
                if (op.Status() != OperationStatus::Succeeded) {
                    Logger::LogError("FairyGUIAddressablesManager.LoadFairyAssets: " + address +
                                         " failed to load: " + op.ErrorMessage(),
                                     kCategory);
                    return;
                }
                // An address enters AssetsList on completion only, so two overlapping calls can
                // both start loading it. The first to finish is kept and the other operation is
                // released.
                if (AssetsList.count(address)) {
                    Logger::LogWarning("FairyGUIAddressablesManager.LoadFairyAssets: " + address +
                                           " was loaded in the meantime",
                                       kCategory);
                    AddressablesManager::Content().Release(op);
                    return;
                }
                AssetsList[address] = op;
            });
            waits.push_back(op.Wait());
        }
    }
    auto all = loom::WhenAll(std::move(waits));
    co_await all;
    ContentSystem::SetBackgroundLoadingPriority(LoadingPriority::Normal);
    Logger::Log("FairyGUIAddressablesManager.LoadFairyAssets: the UI assets are loaded", kCategory);
    co_return true;
}

std::optional<std::string> FairyGUIAddressablesManager::LoadFunc(const std::string& name,
                                                                 const std::string& extension) {
    // The key must equal the loaded address exactly, folder and extension included. A file that is
    // not loaded and one that is no TextAsset both give nullopt.
    auto it = AssetsList.find(UIPackageFolder() + "/" + name + extension);
    if (it == AssetsList.end()) return std::nullopt;
    auto* text = dynamic_cast<loom::content::TextAsset*>(it->second.AssetResult());
    if (!text) return std::nullopt;
    // Returned as a string of its own, so it stays usable after the file is unloaded.
    return text->text;
}

void FairyGUIAddressablesManager::UnloadFairyAssets() {
    if (AssetsList.empty()) return;
    std::vector<std::string> drops;
    for (auto& [address, handle] : AssetsList) {
        auto package = PackageOf(address);
        // An address without a recognisable package segment is kept, just like one of a common
        // package.
        if (!package || Settings::PackageConst::IsCommonPackage(*package)) continue;
        if (handle.IsValid()) AddressablesManager::Content().Release(handle);
        // Collected first and erased after the loop, since erasing the current entry would break
        // the iteration.
        drops.push_back(address);
    }
    for (auto& a : drops) AssetsList.erase(a);
}

}  // namespace Quillmoor::MyAddressables
