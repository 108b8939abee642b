#pragma once
// What the home's economy screens need of the boot, placed with the initial
// scene's objects so that it exists before the first home or hub scene: the
// run's item data manager (every item look-up: shop, gacha, mail, rewards,
// mission drops, the fuel popup; the pack list and the achievement titles),
// the inventory manager (the backpack, toolbar, resource stocks and the
// companion's food slots) with the backpack's crafting recipes, and the players of the gacha station's draw
// clips.

namespace Quillmoor {
class GameInit;
}

namespace Quillmoor::App {

// The content key of the item template: the item data manager's downloadable
// part with the item lists by kind, the store packs and the achievements.
inline constexpr const char* kItemTemplateKey = "Templates/AddressablesDataManager.json";
// The content key of the table of on-chain ids: the companion's foods.
inline constexpr const char* kOnChainItemTableKey = "Data/Items/OnChainItems.json";
// The content keys of the recipes the backpack offers, in the order of its
// crafting slots.
inline constexpr const char* kRecipeKeys[] = {"Data/Items/Recipe_Rope.json"};

// Places both managers on persistent objects of their own and points the
// players' effect controller at the item definitions (the effects of a
// usage, the using effect); on a device also hands `boot` the three video
// players its start-up gives the video services (the main one and the rare
// and the normal draw clip's). A dedicated server gets only the item data
// manager, which loads the item template once the content is up: it holds
// no player's items but applies their fruit.
void PlaceHomeEconomy(GameInit& boot);

}  // namespace Quillmoor::App
