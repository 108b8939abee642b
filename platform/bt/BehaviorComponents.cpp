/*
 * Makes behaviour trees and their manager loadable by name from templates. RegisterComponents
 * enters both types in the ComponentRegistry, the Reflect methods tie field names to private
 * members, and the FieldTraits specialization turns the asset name found in a field into a shared
 * pointer from the TreeAssetLibrary.
 */
#include "platform/bt/BehaviorComponents.h"

#include "platform/bt/BehaviorManager.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/engine/ComponentRegistry.h"

// A tree asset in a document is the name of an asset of the library, which
// is loaded before documents are read; clones share the (immutable) asset.
template <>
struct loom::FieldTraits<std::shared_ptr<const loom::bt::TreeAsset>>
    : ValueCopy<std::shared_ptr<const loom::bt::TreeAsset>> {
    static const char* Name() { return "tree asset"; }
    static bool Read(const Json& j, std::shared_ptr<const loom::bt::TreeAsset>& out, FieldReadContext& ctx) {
        std::string name;
        if (!detail::ReadOptionalText(j, name, ctx)) return false;
        // An empty name is valid and clears the field, leaving the component without that tree.
        if (name.empty()) {
            out.reset();
            return true;
        }
        auto asset = loom::bt::TreeAssetLibrary::Instance().Find(name);
        if (!asset) {
            ctx.Error("there is no tree asset named '" + name + "'");
            return false;
        }
        out = std::move(asset);
        return true;
    }
};

namespace loom::bt {

// Writing own_ or external_ this way skips SetBehavior, so no variables are created here;
// BehaviorTree::Awake compares the active asset with variablesOf_ and builds them.
void BehaviorTree::Reflect(Fields<BehaviorTree>& f) {
    f.Add("behavior", &BehaviorTree::own_)
        .Add("externalBehavior", &BehaviorTree::external_)
        .Add("startWhenEnabled", &BehaviorTree::startWhenEnabled_)
        .Add("asynchronousLoad", &BehaviorTree::asynchronousLoad_)
        .Add("pauseWhenDisabled", &BehaviorTree::pauseWhenDisabled_)
        .Add("restartWhenComplete", &BehaviorTree::restartWhenComplete_)
        .Add("resetValuesOnRestart", &BehaviorTree::resetValuesOnRestart_);
}

void BehaviorManager::Reflect(Fields<BehaviorManager>& f) {
    f.Add("updateMode", &BehaviorManager::mode_);
}

void RegisterComponents() {
    // Lets updateMode be given as text, such as Manual for UpdateMode::Manual.
    RegisterEnumNames<UpdateMode>({{"EveryFrame", UpdateMode::EveryFrame}, {"Manual", UpdateMode::Manual}});
    auto& r = ComponentRegistry::Instance();
    r.Register<BehaviorTree>();
    r.Register<BehaviorManager>();
}

}  // namespace loom::bt
