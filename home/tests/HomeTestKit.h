#pragma once
// Cat models for the appearance tests: four small sprite catalogues and
// libraries (a hat that hides the ears, a face part that hides the eyes, a
// left-only collar part, a mirrored-sorting wing, a zero-width placeholder,
// the death parts), the shipped cat tree facing up-left, and the device
// services the display reads.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/data/DisplayMirelSpriteData.h"
#include "core/data/PlayerMirelDisplayData.h"
#include "home/appearance/CatModels.h"
#include "home/appearance/CatPartReference.h"
#include "home/appearance/IsoCatDisplay.h"
#include "home/appearance/PlayerMirelData.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

namespace Quillmoor::Home::testing {

struct CatContent {
    std::array<std::shared_ptr<DisplayMirelSpriteData>, 4> catalogues;
    std::array<std::shared_ptr<loom::render::SpriteLibraryAsset>, 4> libraries;

    std::vector<DisplayMirelSpriteData*> Catalogues() const {
        return {catalogues[0].get(), catalogues[1].get(), catalogues[2].get(), catalogues[3].get()};
    }
    std::vector<std::shared_ptr<loom::render::SpriteLibraryAsset>> Libraries() const {
        return {libraries.begin(), libraries.end()};
    }
};

// Rig i places an entry k of a category at (i + k / 10, k); its sorting
// order is 100 × i + k, so every rig's values differ.
inline CatContent MakeCatContent() {
    CatContent c;
    auto texture = loom::render::Texture2D::Create("cat", 64, 64);
    for (int rig = 0; rig < 4; ++rig) {
        auto data = std::make_shared<DisplayMirelSpriteData>();
        auto library = std::make_shared<loom::render::SpriteLibraryAsset>();
        const bool left = rig == 0 || rig == 1;
        int k = 0;
        auto add = [&](const std::string& category, const std::string& id, float width = 8.0f) {
            ++k;
            data->AddToCatergory(category, id, {static_cast<float>(rig) + k / 10.0f, static_cast<float>(k)},
                                 100 * rig + k);
            library->AddCategoryLabel(loom::render::Sprite::Create(texture, {0, 0, width, 8}, {0.5f, 0.5f}),
                                      category, id);
        };
        add("B", "B0");
        add("B-HEAD", "B-HEAD0");
        add("B-E", "B-E0_L");
        add("B-E", "B-E0_R");
        add("E", "E0");
        add("E", "E3");
        add("E-FA", "E-FA3");
        add("M", "M0");
        add("T", "T0");
        add("TA", "TA0");
        add("HA", "HA7_NoEar");
        add("HA", "HA5");
        add("HH", "HH2");
        add("W", "W1050_L");
        add("W", "W1050_R");
        add("FA", "FA9", 0.0f);
        add("FA", "FA0");
        if (left) add("CLF-S", "CLF-S4_L");
        for (const char* death : {"DeathMouthBlood0", "DeathEyes0", "DeathHurt0", "DeathDarkFace0"})
            add(std::string(death).substr(0, std::string(death).size() - 1), death);
        c.catalogues[static_cast<size_t>(rig)] = data;
        c.libraries[static_cast<size_t>(rig)] = library;
    }
    return c;
}

// The shipped cat model, facing up-left from the start: rig 0, the index
// every display starts at.
inline IsoCatDisplay* BuildCat(loom::GameObject& root, bool visualOnly) {
    IsoCatDisplay* display = BuildCatModel(root, visualOnly);
    display->_isOverrideDirection = true;
    display->_overrideDirection = {-1.0f, 1.0f};
    return display;
}

inline PlayerMirelDisplayData Record(std::initializer_list<std::pair<const char*, const char*>> codes) {
    PlayerMirelDisplayData d;
    for (const auto& [group, code] : codes) {
        std::string g = group;
        std::string* f = g == "B"     ? &d.B
                         : g == "HH"  ? &d.HH
                         : g == "HA"  ? &d.HA
                         : g == "IB"  ? &d.IB
                         : g == "NE"  ? &d.NE
                         : g == "CLF" ? &d.CLF
                         : g == "FA"  ? &d.FA
                         : g == "E"   ? &d.E
                         : g == "M"   ? &d.M
                         : g == "W"   ? &d.W
                         : g == "T"   ? &d.T
                                      : &d.BG;
        *f = code;
    }
    return d;
}

// What a slot shows, for comparisons between peers.
struct SlotLook {
    std::string category, label;
    int order = 0;
    loom::Vector3 position;
    bool flip = false;
    bool hasSprite = false;
    bool active = false;
    bool operator==(const SlotLook&) const = default;
};

inline SlotLook LookOf(const CatPartReference& rig, ECatPart part) {
    SlotLook look;
    loom::GameObject* slot = rig.Part(part);
    auto* resolver = slot->GetComponent<loom::render::SpriteResolver>();
    auto* renderer = slot->GetComponent<loom::render::SpriteRenderer>();
    look.category = resolver->GetCategory();
    look.label = resolver->GetLabel();
    look.order = renderer->sortingOrder();
    look.position = slot->transform()->localPosition();
    look.flip = renderer->flipX();
    look.hasSprite = renderer->sprite() != nullptr;
    look.active = slot->activeSelf();
    return look;
}

inline std::string Describe(const SlotLook& l) {
    return l.category + "/" + l.label + " order " + std::to_string(l.order) + " at (" +
           std::to_string(l.position.x) + ", " + std::to_string(l.position.y) + ")" +
           (l.flip ? " flipped" : "") + (l.hasSprite ? "" : " no sprite") + (l.active ? "" : " off");
}

}  // namespace Quillmoor::Home::testing
