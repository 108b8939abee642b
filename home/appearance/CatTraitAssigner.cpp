/*
 * Dresses one facing rig of a cat from its trait codes. A table gives each slot a rule; the rule
 * turns a field of the display data into a code, and the code is looked up in the rig's catalogue
 * for a sprite label, a layer and a position. When the rig's catalogue has no entry, the fallback
 * context supplies the opposite side's part, flipped. The lookup also notes whether the hat hides
 * the ears or the face part hides the eyes, and those slots are cleared after the table has run.
 * Because of these notes, the order of the table and of the lookups matters.
 */
#include "home/appearance/CatTraitAssigner.h"

#include "agents/records/PlayerUtilities.h"
#include "agents/records/TraitCode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Home {

using loom::render::SpriteRenderer;
using loom::render::SpriteResolver;

namespace {

// The limit is inclusive: 1050 takes its layer from the fallback catalogue, while 1049 keeps its
// own.
constexpr int kMirroredSortingNumber = 1050;

// Relies on the death parts being the last in the enum; a part added after them would count as
// one.
bool IsDeath(ECatPart p) {
    return p >= ECatPart::DeathMouthBlood;
}

// `code` with its matched category and number replaced by the category and
// `variant`; unchanged when nothing matched.
std::string WithVariant(const std::string& code, const std::optional<TraitCode>& match,
                        const std::string& category, const char* variant) {
    // With "HA7" matched in "HA7_L" and variant "0", the result is "HA0_L": the text around the
    // match, such as the side, is kept.
    if (!match) return code;
    return code.substr(0, match->position) + category + variant +
           code.substr(match->position + match->length());
}

// False for a null sprite as well as for one without width.
bool HasWidth(const std::shared_ptr<loom::render::Sprite>& sprite) {
    return sprite && sprite->rect().width > 0.0f;
}

void SetLocal(loom::GameObject* part, loom::Vector2 p) {
    part->transform()->SetLocalPosition({p.x, p.y, 0.0f});
}

}  // namespace

// The row order is a rule: E_FA must come before E, because finding an "E-FA" part is what tells
// the loop to skip the eyes. MELEE is the one part of the 41 without a row, so neither dressing
// nor clearing by this table touches the weapon slot.
const std::array<CatSlotRule, 40>& CatTraitAssigner::SlotTable() {
    using P = ECatPart;
    static const std::array<CatSlotRule, 40> table = {{
        {P::HH, "HH", "", "", nullptr},
        {P::HH_NE, "HH", "-NE", "", nullptr},
        {P::HAT, "HA", "", "", nullptr},
        {P::HA_FA, "HA", "-FA", "", nullptr},
        {P::HAL, "HA", "-L", "", nullptr},
        {P::HAM, "HA", "-M", "", nullptr},
        {P::NE, "NE", "", "", nullptr},
        {P::NEL, "NE", "-L", "", nullptr},
        {P::CLF, "CLF", "", "", nullptr},
        {P::CLFT, "CLF", "-T", "", nullptr},
        {P::CLFS_L, "CLF", "-S", "_L", nullptr},
        {P::CLFS_R, "CLF", "-S", "_R", nullptr},
        {P::CLFL_L, "CLF", "-L", "_L", nullptr},
        {P::CLFL_R, "CLF", "-L", "_R", nullptr},
        {P::CLFFS_L, "CLF", "-FS", "_L", nullptr},
        {P::CLFFS_R, "CLF", "-FS", "_R", nullptr},
        {P::FA, "FA", "", "", nullptr},
        {P::E_FA, "E", "-FA", "", nullptr},
        {P::M, "M", "", "", nullptr},
        {P::W_L, "W", "", "_L", nullptr},
        {P::W_R, "W", "", "_R", nullptr},
        {P::B, "B", "", "", nullptr},
        {P::BHEAD, "B", "-HEAD", "", nullptr},
        {P::BE_L, "B", "-E", "_L", nullptr},
        {P::BE_R, "B", "-E", "_R", nullptr},
        {P::BH_L, "B", "-H", "_L", nullptr},
        {P::BH_R, "B", "-H", "_R", nullptr},
        {P::BFH_L, "B", "-FH", "_L", nullptr},
        {P::BFH_R, "B", "-FH", "_R", nullptr},
        {P::BL_L, "B", "-L", "_L", nullptr},
        {P::BL_R, "B", "-L", "_R", nullptr},
        {P::T, "T", "", "", nullptr},
        {P::TA, "T", "A", "", nullptr},
        {P::IBT, "IB", "-T", "", nullptr},
        {P::IBL, "IB", "-L", "", nullptr},
        {P::E, "E", "", "", nullptr},
        {P::DeathMouthBlood, nullptr, "", "", "DeathMouthBlood0"},
        {P::DeathEyes, nullptr, "", "", "DeathEyes0"},
        {P::DeathHurt, nullptr, "", "", "DeathHurt0"},
        {P::DeathDarkFace, nullptr, "", "", "DeathDarkFace0"},
    }};
    return table;
}

std::string CatTraitAssigner::SlotCode(const CatSlotRule& rule, const PlayerMirelDisplayData& data) {
    if (!rule.group) return rule.fixedCode;
    const std::string* base = PlayerUtilities::Field(data, rule.group);
    const std::string side = rule.side;
    if (!base || base->empty()) {
        // Wings are cleared like unpaired slots; other paired slots get a
        // code no catalogue holds, which leaves them as they were.
        if (side.empty() || rule.slot == ECatPart::W_L || rule.slot == ECatPart::W_R) return "";
        return side;
    }
    auto match = TraitCode::Find(*base);
    // Without a match there is no number to put the suffix in front of, so it goes at the end.
    if (!match) return *base + rule.suffix + side;
    // The suffix goes between category and number. For the left ear, "B12" with suffix "-E" and
    // side "_L" becomes "B-E12_L".
    size_t at = match->position + match->category.size();
    return base->substr(0, at) + rule.suffix + base->substr(at) + side;
}

// Swaps the first side mark found, trying "_R" before "_L": "W3_R" gives "W3_L". A code without a
// side comes back unchanged, so unpaired parts look up the same code in the fallback.
std::string CatTraitAssigner::SwapSide(std::string_view code) {
    std::string s(code);
    if (auto r = s.find("_R"); r != std::string::npos) return s.replace(r, 2, "_L");
    if (auto l = s.find("_L"); l != std::string::npos) return s.replace(l, 2, "_R");
    return s;
}

// Finds the first entry that fits, and changes the hide flags on the way, so it is more than a
// plain query. Lookups in the fallback catalogue count as well. The result points into the
// catalogue and lasts only as long as its entries stay put.
const CatAssetData* CatTraitAssigner::GetSpriteData(const DisplayMirelSpriteData* data,
                                                    std::string_view catergoryName,
                                                    std::string_view spriteId) {
    if (!data) return nullptr;
    const CatAssetCatergory* category = nullptr;
    for (const auto& c : data->catergories) {
        if (c.name == catergoryName) {
            category = &c;
            break;
        }
    }
    if (!category) return nullptr;
    for (const auto& entry : category->catAssetData) {
        std::string_view id = entry.spriteId;
        size_t cut = id.find('_');
        // An entry fits by its whole id or by the part before its first underscore: "HA5" finds
        // "HA5_NoEar". A code with a side needs the whole id, since "W3" is not "W3_L".
        if (id != spriteId && id.substr(0, cut) != spriteId) continue;
        if (catergoryName == "HA") {
            // A hat id without an underscore shows the ears again. Otherwise the second piece
            // decides, so "HA5_NoEar_X" hides them, and any other piece leaves the flag as it was.
            if (cut == std::string_view::npos) {
                _hideEar = false;
            } else {
                std::string_view rest = id.substr(cut + 1);
                if (rest.substr(0, rest.find('_')) == "NoEar") _hideEar = true;
            }
        }
        if (catergoryName == "E-FA") _hideEye = true;
        return &entry;
    }
    return nullptr;
}

void CatTraitAssigner::AssignCatParts(const DisplayCatContext* context, const DisplayCatContext* fallback,
                                      CatPartReference& reference, loom::Transform* direction,
                                      const PlayerMirelDisplayData& data) {
    if (!context) return;
    // The flags are members and would otherwise carry over from the rig dressed before.
    _hideEar = false;
    _hideEye = false;
    for (const CatSlotRule& rule : SlotTable()) {
        loom::GameObject* part = reference.Part(rule.slot);
        if (!part) continue;
        if (rule.slot == ECatPart::E && _hideEye) continue;
        AssignCatPart(part, *context, fallback, direction, SlotCode(rule, data));
    }
    // This runs after the table, which may just have filled the slot.
    if (loom::GameObject* hh = reference.Part(ECatPart::HH)) {
        loom::Scene* active = loom::Engine::Current().scenes().GetActiveScene();
        // The mission scene never shows the held-head part.
        if (active && active->name() == "GameScene") RemoveCatPart(hh);
    }
    // The ear slots are filled from the body's code in the loop, so they can be cleared only now.
    if (_hideEar) {
        RemoveCatPart(reference.Part(ECatPart::BE_L));
        RemoveCatPart(reference.Part(ECatPart::BE_R));
    }
    // The loop skipped the eyes and left them as they were; this drops the ones from an earlier
    // look.
    if (_hideEye) RemoveCatPart(reference.Part(ECatPart::E));
}

// Leaves the death parts alone, and the weapon slot too, as it has no row.
void CatTraitAssigner::RemoveCatParts(CatPartReference& reference) {
    for (const CatSlotRule& rule : SlotTable())
        if (!IsDeath(rule.slot)) RemoveCatPart(reference.Part(rule.slot));
}

void CatTraitAssigner::RemoveCatPart(loom::GameObject* part) {
    if (!part) return;
    if (auto* resolver = part->GetComponent<SpriteResolver>()) {
        // The fallback path may have switched the resolver off, so it is switched on again before
        // its label is emptied.
        resolver->SetEnabled(true);
        resolver->SetCategoryAndLabel("", "");
    }
    if (auto* renderer = part->GetComponent<SpriteRenderer>()) renderer->SetSprite(nullptr);
}

void CatTraitAssigner::AssignCatPart(loom::GameObject* part, const DisplayCatContext& context,
                                     const DisplayCatContext* fallback, loom::Transform* direction,
                                     const std::string& code) {
    // This return comes before the part changes parents, so there is nothing to restore.
    if (code.empty()) {
        RemoveCatPart(part);
        return;
    }
    auto match = TraitCode::Find(code);
    const std::string category = match ? match->category : code;

    loom::Transform* parent = part->transform()->parent();
    // The part hangs under `direction` while it is placed, which makes the catalogue's position
    // relative to that transform. The old parent is kept above and set again at the end.
    if (direction) part->transform()->SetParent(direction, true);
    auto* renderer = part->GetComponent<SpriteRenderer>();
    auto* resolver = part->GetComponent<SpriteResolver>();
    // Undoes the flip that the fallback path may have left from an earlier look.
    if (renderer) renderer->SetFlipX(false);

    if (const CatAssetData* entry = GetSpriteData(context.displayMirelSpriteData, category, code)) {
        std::string label = entry->spriteId;
        int32_t order = entry->layerId;
        loom::Vector2 position = entry->position;
        auto sprite =
            context.spriteLibraryAsset ? context.spriteLibraryAsset->GetSprite(category, label) : nullptr;
        // Applies to a sprite that exists but has no width; a missing sprite keeps the entry's own
        // label.
        if (sprite && !HasWidth(sprite)) {
            // An empty placeholder: the category's plain variant stands in.
            std::string plain = WithVariant(code, match, category, "0");
            const CatAssetData* other = GetSpriteData(context.displayMirelSpriteData, category, plain);
            if (!other) {
                plain = WithVariant(code, match, category, "1");
                other = GetSpriteData(context.displayMirelSpriteData, category, plain);
            }
            if (other) {
                label = plain;
                position = other->position;
            }
        }
        // For high numbers the layer comes from the other side's entry in the fallback: "W1050_L"
        // here takes the layer of "W1050_R" there. Without such an entry the own layer stands.
        if (fallback && match && match->Value() >= kMirroredSortingNumber) {
            if (const CatAssetData* mirrored =
                    GetSpriteData(fallback->displayMirelSpriteData, category, SwapSide(code)))
                order = mirrored->layerId;
        }
        if (resolver) {
            resolver->SetEnabled(true);
            resolver->SetCategoryAndLabel(category, label);
        }
        if (renderer) renderer->SetSortingOrder(order);
        // A weapon keeps the place it already has.
        if (category != "MELEE") SetLocal(part, position);
    } else if (fallback) {
        AssignBackupCatPart(part, context, *fallback, category, code);
    }
    if (direction) part->transform()->SetParent(parent, true);
}

// Borrows the opposite side's part from the fallback rig for a code that this rig's catalogue
// lacks. If the fallback has no such part either, the slot's sprite, place and layer stay as they
// were.
void CatTraitAssigner::AssignBackupCatPart(loom::GameObject* part, const DisplayCatContext& context,
                                           const DisplayCatContext& fallback, const std::string& category,
                                           const std::string& code) {
    const CatAssetData* mirrored = GetSpriteData(fallback.displayMirelSpriteData, category, SwapSide(code));
    if (!mirrored) return;
    auto* renderer = part->GetComponent<SpriteRenderer>();
    auto* resolver = part->GetComponent<SpriteResolver>();
    auto sprite = fallback.spriteLibraryAsset
                      ? fallback.spriteLibraryAsset->GetSprite(category, mirrored->spriteId)
                      : nullptr;
    if (HasWidth(sprite)) {
        // The sibling's sprite is not in this rig's library: its resolver
        // rests, or switching the rig back on would resolve the slot empty.
        if (resolver) resolver->SetEnabled(false);
        if (renderer) {
            renderer->SetSprite(sprite);
            renderer->SetFlipX(true);
        }
        // The flipped sprite needs a mirrored place: an entry at x 0.2 goes to -0.2, with y
        // unchanged.
        SetLocal(part, {-mirrored->position.x, mirrored->position.y});
    } else {
        // The sibling has no visible sprite, so the plain variant "0" or "1" of this rig stands
        // in, at its own unmirrored position. If neither has an entry, the label for "1" is still
        // set and the part stays where it is.
        auto match = TraitCode::Find(code);
        std::string plain = WithVariant(code, match, category, "0");
        const CatAssetData* own = GetSpriteData(context.displayMirelSpriteData, category, plain);
        if (!own) {
            plain = WithVariant(code, match, category, "1");
            own = GetSpriteData(context.displayMirelSpriteData, category, plain);
        }
        if (own) SetLocal(part, own->position);
        if (resolver) {
            resolver->SetEnabled(true);
            resolver->SetCategoryAndLabel(category, plain);
        }
    }
    // Both branches take the layer from the sibling's entry, even when the picture is this rig's
    // own.
    if (renderer) renderer->SetSortingOrder(mirrored->layerId);
}

}  // namespace Quillmoor::Home
