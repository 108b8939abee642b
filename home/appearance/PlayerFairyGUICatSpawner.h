#pragma once
// Makes the reward cat model of the screens: an ordinary cat model, never
// spawned by the network, with its weapon shown and its look drawn; the
// caller gets it once the look is on its front-left rig (never in the frame
// of the call), still hidden, and places and shows it. The last spawner made
// is the one used.

#include <cstdint>
#include <functional>

#include "core/data/CharacterDefinitions.h"
#include "home/appearance/CatModels.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"

namespace Quillmoor::Agents {
class PlayerAgent;
}

namespace Quillmoor::Home {

class IsoCatDisplay;

class PlayerFairyGUICatSpawner : public loom::Component {
public:
    LOOM_COMPONENT(PlayerFairyGUICatSpawner)
    using OnCatDisplaySet = std::function<void(loom::GameObject*, IsoCatDisplay*)>;

    // The screen cat model's template (scene value).
    std::string _mirel = kScreenCatTemplate;

    static PlayerFairyGUICatSpawner* Instance() { return _instance; }
    // False (logged) without a spawner.
    static bool SpawnRewardMirel(const CatCharacterSO* catCharacterSO, uint16_t weaponID,
                                 OnCatDisplaySet onCatDisplaySet);

    // The steps shared with the player spawner's screen cats: a new model of
    // `templateName` at the origin, facing front-left, its weapon controller
    // started; with a weapon, that weapon shown and its sprites given the
    // body's material a frame later; sorting groups off, hidden, and drawn as
    // `catCharacterSO` (or its own record without one).
    static loom::Routine SpawnScreenCat(std::string templateName, const CatCharacterSO* catCharacterSO,
                                        std::optional<uint16_t> weaponID, OnCatDisplaySet onCatDisplaySet);
    // The same steps on a screen cat model that is already there.
    static loom::Routine DressScreenCat(loom::GameObject* model, const CatCharacterSO* catCharacterSO,
                                        std::optional<uint16_t> weaponID, OnCatDisplaySet onCatDisplaySet);

protected:
    void Awake() override { _instance = this; }
    void OnDestroy() override {
        if (_instance == this) _instance = nullptr;
    }

private:
    static inline loom::DeviceSlot<PlayerFairyGUICatSpawner> _instance;
};

// Gives every player character its cat model, the player spawner this
// layer's screen-cat sequence, and every agent weapon display the cat display
// whose rigs take its hand-held sprites.
void InstallCatDisplayLinks();

// Gives a player's cat model a cat character's look: the character's rarity
// as the display's stage and its looks on the appearance holder. Parts the
// model lacks are skipped.
void ApplyCatLook(Agents::PlayerAgent& player, const CatCharacterSO& cat);

}  // namespace Quillmoor::Home
