#pragma once
// The cat heroes and their rarity.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "core/data/PlayerMirelDisplayData.h"

namespace loom::render {
class Sprite;
}

namespace Quillmoor {

namespace Agents {
// Defined with the agents' stat blocks; a cat refers to it by content key.
class CharacterData;
class Agent;
}  // namespace Agents

enum class ERarity : int32_t { UNKNOWN = 0, N = 1, R = 2, SR = 3, SSR = 4 };
// Strength, Tech, Occult (core/hub/events/EventFieldTypes.h); declared here
// alone so that the map tools need no networking headers.
enum class EAttribute : int32_t;

class ItemDataSO;
class OriginSO;

// A cat hero. `id` and `characterName` are what the look-ups read; the rest
// describes the hero for the screens, the player agent and the backend.
class CatCharacterSO : public DataAsset {
public:
    int32_t id = 0;
    std::string characterName;
    AssetRef<loom::render::Sprite> _icon;
    AssetRef<loom::render::Sprite> _illustration;
    AssetRef<ItemDataSO> _essence;
    ERarity _rarity = ERarity::UNKNOWN;
    std::vector<EAttribute> _attributes;
    AssetRef<Agents::CharacterData> _characterData;
    std::vector<AssetRef<OriginSO>> _origins;
    PlayerMirelDisplayData _catDisplayData;

    // The id as the networked records carry it (16 bits).
    uint16_t ID() const { return static_cast<uint16_t>(id); }
    loom::render::Sprite* Icon() const { return _icon.Get(); }
    loom::render::Sprite* Illustration() const { return _illustration.Get(); }
    ItemDataSO* Essence() const { return _essence.Get(); }
    ERarity Rarity() const { return _rarity; }
    const std::vector<EAttribute>& Attributes() const { return _attributes; }
    Agents::CharacterData* CharacterData() const { return _characterData.Get(); }
    std::vector<OriginSO*> Origins() const;
    // The entry "C_<id>_Name" of the table "CharacterLocalization".
    std::string LocalizedCharacterName() const;
    // A copy: callers may change it freely.
    PlayerMirelDisplayData CatDisplayData() const { return _catDisplayData.Clone(); }
    void SetPlayerMirelDisplayData(PlayerMirelDisplayData data) { _catDisplayData = std::move(data); }

    static void Reflect(Fields<CatCharacterSO>& f) {
        f.Inherit<DataAsset>()
            .Add("id", &CatCharacterSO::id)
            .Add("characterName", &CatCharacterSO::characterName)
            .Add("_icon", &CatCharacterSO::_icon)
            .Add("_illustration", &CatCharacterSO::_illustration)
            .Add("_essence", &CatCharacterSO::_essence)
            .Add("_rarity", &CatCharacterSO::_rarity)
            .Add("_attributes", &CatCharacterSO::_attributes)
            .Add("_characterData", &CatCharacterSO::_characterData)
            .Add("_origins", &CatCharacterSO::_origins)
            .Add("_catDisplayData", &CatCharacterSO::_catDisplayData);
    }
};

}  // namespace Quillmoor
