#pragma once
// How each companion trait code is drawn on one rig: per category, entries
// with the anchor position, sorting order, kind of drawing and, for effects,
// the effect's template; and the H and T codes drawn paired with the body.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/AssetTypes.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Home {

enum class ETraitAnimationType : int32_t {
    Default = 0,
    SpriteAnimation = 1,
    BoneAnimation = 2,
    ParticleSystem = 3
};

struct SableBeanTraitSpriteData {
    std::string SpriteId;  // the code, optionally "_" and a suffix (bones: code "_" bone number)
    loom::Vector2 Position;
    ETraitAnimationType AnimationType = ETraitAnimationType::Default;
    int32_t LayerId = 0;
    loom::TemplateRef ParticleSystem;

    static void Reflect(loom::Fields<SableBeanTraitSpriteData>& f) {
        f.Add("SpriteId", &SableBeanTraitSpriteData::SpriteId)
            .Add("Position", &SableBeanTraitSpriteData::Position)
            .Add("AnimationType", &SableBeanTraitSpriteData::AnimationType)
            .Add("LayerId", &SableBeanTraitSpriteData::LayerId)
            .Add("ParticleSystem", &SableBeanTraitSpriteData::ParticleSystem);
    }
};

struct SableBeanSpriteCatergory {
    std::string Name;
    std::vector<SableBeanTraitSpriteData> SableBeanTraitsSpriteData;

    static void Reflect(loom::Fields<SableBeanSpriteCatergory>& f) {
        f.Add("Name", &SableBeanSpriteCatergory::Name)
            .Add("SableBeanTraitsSpriteData", &SableBeanSpriteCatergory::SableBeanTraitsSpriteData);
    }
};

class SableBeanSpriteData : public loom::content::DataAsset {
public:
    std::vector<SableBeanSpriteCatergory> catergories;
    std::vector<std::string> traitIdsWithBodyPairList;

    bool ContainsCatergory(std::string_view name) const;
    void AddToCatergory(const std::string& catergoryName, const std::string& spriteId, loom::Vector2 position,
                        ETraitAnimationType animationType, int32_t layerId);
    bool PairsWithBody(std::string_view code) const;

    static void Reflect(loom::Fields<SableBeanSpriteData>& f) {
        f.Inherit<loom::content::DataAsset>()
            .Add("catergories", &SableBeanSpriteData::catergories)
            .Add("traitIdsWithBodyPairList", &SableBeanSpriteData::traitIdsWithBodyPairList);
    }
};

}  // namespace Quillmoor::Home
