/*
 * Makes the resource, preset, pickable and minimap components known to the engine's registry,
 * gives two enums their names in text, and hooks the collection manager into the setup of the
 * round's global networked object. The single entry point creates no object itself: the manager
 * appears only when the stored function is called with that global object.
 */
#include "maps/resources/ResourceComponents.h"

#include "agents/AgentTemplates.h"

#include "maps/minimap/MiniMapObject.h"

#include "maps/pickables/PickableItem.h"
#include "maps/pickables/TreasureChest.h"
#include "maps/resources/CollectionVisuals.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/MapResourceManager.h"
#include "maps/resources/ResourceActions.h"
#include "maps/resources/ResourcePresets.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace Quillmoor::Maps {

// Has to run before a template naming one of these types is read and before the round's global
// object is set up, since the hook acts only on calls made after it is stored. Storing it is a
// plain assignment, so a function set there earlier is replaced, not chained.
void RegisterMapResourceComponents() {
    // Every peer that builds maps ticks the collection of their resources
    // through this one networked service of the round.
    Agents::NetworkGlobalExtension = [](loom::GameObject& global) {
        // The manager gets a child object of its own under the global one, a new one for each
        // global object passed in. The lambda captures nothing, so it can be called long after
        // this function has returned.
        loom::GameObject::Create("MapResourceManager", &global)->AddComponent<MapResourceManager>();
    };
    auto& registry = loom::ComponentRegistry::Instance();
    registry.Register<MapResource>();
    registry.Register<MapResourceManager>();
    registry.Register<DissolveControl>();
    registry.Register<SimpleProgressBar>();
    registry.Register<FlyToTarget>();
    registry.Register<ResourcesHiddenAction>();
    registry.Register<MapResourcePresetSprinkler>();
    registry.Register<MapResourcePresetVariater>();
    registry.Register<MapResourcePresetJigsaw>();
    registry.Register<ResourceCellHelper>();
    registry.Register<PickableItem>();
    registry.Register<TreasureChest>();
    registry.Register<MiniMapObject>();
    // The strings are separate from the enumerators: renaming an enumerator alone leaves its text
    // form as it was, while changing a string cuts off data written with the old one.
    loom::RegisterEnumNames<MiniMapDisplayType>({{"NONE", MiniMapDisplayType::NONE},
                                                 {"VelkStone", MiniMapDisplayType::VelkStone},
                                                 {"OtherResource", MiniMapDisplayType::OtherResource},
                                                 {"Ground", MiniMapDisplayType::Ground},
                                                 {"Entrance", MiniMapDisplayType::Entrance},
                                                 {"Boss", MiniMapDisplayType::Boss}});
    // The table is not derived from the enum, so a new resource type needs its own row. NONE and
    // COUNT are named like the real kinds.
    loom::RegisterEnumNames<MapResourceType>({{"NONE", MapResourceType::NONE},
                                              {"VelkStone", MapResourceType::VelkStone},
                                              {"Glass", MapResourceType::Glass},
                                              {"SpaceRuinsCrop", MapResourceType::SpaceRuinsCrop},
                                              {"Rock", MapResourceType::Rock},
                                              {"Ores", MapResourceType::Ores},
                                              {"Flower_Bloom", MapResourceType::Flower_Bloom},
                                              {"Flower_Cactus", MapResourceType::Flower_Cactus},
                                              {"Flower_Octopus", MapResourceType::Flower_Octopus},
                                              {"Flower_Unbloom", MapResourceType::Flower_Unbloom},
                                              {"Old_Purple_Wood", MapResourceType::Old_Purple_Wood},
                                              {"Purple_Wood", MapResourceType::Purple_Wood},
                                              {"SpaceWreckage", MapResourceType::SpaceWreckage},
                                              {"AmmoCreator", MapResourceType::AmmoCreator},
                                              {"HealingVortex", MapResourceType::HealingVortex},
                                              {"ATM", MapResourceType::ATM},
                                              {"SableBun", MapResourceType::SableBun},
                                              {"COUNT", MapResourceType::COUNT}});
}

}  // namespace Quillmoor::Maps
