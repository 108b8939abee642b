#pragma once
// Non-player characters' profiles and the conversations they use by map.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "platform/localization/LocalizedString.h"

namespace Quillmoor {

// Which conversations a non-player character uses on one map.
struct ConversationByMap {
    struct MapIdFields {
        int32_t PlanetID = 0;
        int32_t BiomeID = 0;
        static void Reflect(Fields<MapIdFields>& f) {
            f.Add("PlanetID", &MapIdFields::PlanetID).Add("BiomeID", &MapIdFields::BiomeID);
        }
    };
    MapIdFields MapId;
    std::string NoQuestConversationPath;
    std::string GreetBarkConversationPath;
    static void Reflect(Fields<ConversationByMap>& f) {
        f.Add("MapId", &ConversationByMap::MapId)
            .Add("NoQuestConversationPath", &ConversationByMap::NoQuestConversationPath)
            .Add("GreetBarkConversationPath", &ConversationByMap::GreetBarkConversationPath);
    }
};

// A non-player character's profile.
class NPCProfile : public DataAsset {
public:
    std::string NpcId;
    std::string NPCName = "Default NPC Name";
    std::string NPCIcon;  // the speaker icon's sprite key
    loom::localization::LocalizedString _npcLocalizedName;
    std::vector<ConversationByMap> ConversationsByMap;
    std::string DefaultNoQuestsConversationPath;
    std::string DefaultHurtBarkConversationPath = "DefaultBark/Hurt";
    std::string DefaultGreetBarkConversationPath = "DefaultBark/Greet";
    // Runtime ids handed out while the asset stays loaded; never stored.
    uint32_t runtimeId = 0;

    // The localized name, or NPCName when the table has none.
    std::string LocalizedName() const {
        std::string text = _npcLocalizedName.GetLocalizedString();
        return text.empty() ? NPCName : text;
    }
    // NpcId for the first character of this profile, then NpcId_2, NpcId_3...
    std::string GetRuntimeNpcId() {
        const uint32_t n = runtimeId++;
        return n == 0 ? NpcId : NpcId + "_" + std::to_string(n + 1);
    }
    static void Reflect(Fields<NPCProfile>& f) {
        f.Inherit<DataAsset>()
            .Add("NpcId", &NPCProfile::NpcId)
            .Add("NPCName", &NPCProfile::NPCName)
            .Add("NPCIcon", &NPCProfile::NPCIcon)
            .Add("_npcLocalizedName", &NPCProfile::_npcLocalizedName)
            .Add("ConversationsByMap", &NPCProfile::ConversationsByMap)
            .Add("DefaultNoQuestsConversationPath", &NPCProfile::DefaultNoQuestsConversationPath)
            .Add("DefaultHurtBarkConversationPath", &NPCProfile::DefaultHurtBarkConversationPath)
            .Add("DefaultGreetBarkConversationPath", &NPCProfile::DefaultGreetBarkConversationPath);
    }
};

}  // namespace Quillmoor
