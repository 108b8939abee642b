// The store a build carries. Kept apart so that a release configuration of
// it can be compiled and checked on its own.

#include "shop/store/IAPManager.h"
#include "shop/store/LocalTestStore.h"

namespace Quillmoor {

std::unique_ptr<loom::store::Store> IAPManager::MakePlatformStore(
    [[maybe_unused]] const std::string& catalogText) {
#if QUILLMOOR_DEVELOPMENT_TOOLS
    return std::make_unique<Store::LocalTestStore>(Store::LocalTestStore::PricesOf(catalogText));
#else
    return nullptr;
#endif
}

}  // namespace Quillmoor
