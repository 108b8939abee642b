#pragma once
// The shipped enemy and the trial scenes' objects: the tree assets of
// characters as content, the plain walking enemy every enemy is built like,
// and the damage target and walking-agent spawner of the trial scenes.

#include <memory>

#include "platform/bt/TreeAsset.h"
#include "platform/content/Asset.h"

namespace Quillmoor::Enemies {

// A behaviour tree as a content asset; loading one also files it in the
// tree library under its name, where characters' templates find it.
class BehaviorTreeAsset final : public loom::content::Asset {
public:
    std::shared_ptr<const loom::bt::TreeAsset> Tree;
};

inline constexpr const char* RootlingTemplate = "Rootling";
inline constexpr const char* RootlingData = "Data/Characters/Rootling.json";
inline constexpr const char* RootlingTree = "Rootling";
inline constexpr const char* DamageTargetTemplate = "Sandbox.DamageTarget";
inline constexpr const char* PathTrialWalkerTemplate = "Sandbox.Walker";
inline constexpr const char* PathTrialTemplate = "Sandbox.PathTrial";

// The asset type "BehaviorTreeAsset" and the agent-list variable kind.
void RegisterEnemyContentTypes();
// The enemy and trial templates above; safe to call more than once.
void RegisterEnemyTemplates();

}  // namespace Quillmoor::Enemies
