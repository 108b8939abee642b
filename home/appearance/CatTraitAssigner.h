#pragma once
// Draws an appearance record onto one facing rig: for every slot it derives
// a part code from the record, looks it up in the direction's catalogue and
// sets the slot's resolver label, sorting order and local position. A
// right-facing rig may borrow the mirrored part of its left-facing sibling.
// Codes and catalogues come from peers and content: unknown codes clear or
// leave their slot, never fail.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/DisplayMirelSpriteData.h"
#include "core/data/PlayerMirelDisplayData.h"
#include "home/appearance/CatPartReference.h"
#include "platform/render/SpriteLibrary.h"

namespace Quillmoor::Home {

// One direction's catalogue with that direction's sprite library.
struct DisplayCatContext {
    DisplayCatContext(const DisplayMirelSpriteData* data,
                      std::shared_ptr<loom::render::SpriteLibraryAsset> library)
        : displayMirelSpriteData(data), spriteLibraryAsset(std::move(library)) {}
    const DisplayMirelSpriteData* displayMirelSpriteData;
    std::shared_ptr<loom::render::SpriteLibraryAsset> spriteLibraryAsset;
};

// How a slot's code is derived from its group's base code.
struct CatSlotRule {
    ECatPart slot;
    const char* group;      // the record field; null for a fixed code
    const char* suffix;     // inserted between category and number
    const char* side;       // appended: "", "_L" or "_R"
    const char* fixedCode;  // the death slots' own code
};

class CatTraitAssigner {
public:
    // The slots in assignment order.
    static const std::array<CatSlotRule, 40>& SlotTable();
    // The code a slot gets from the record; "" when the slot is to be
    // cleared, the bare side suffix when the group is absent but the slot
    // is to stay as it was.
    static std::string SlotCode(const CatSlotRule& rule, const PlayerMirelDisplayData& data);
    // "_R" becomes "_L", else "_L" becomes "_R"; other codes unchanged.
    static std::string SwapSide(std::string_view code);

    void AssignCatParts(const DisplayCatContext* context, const DisplayCatContext* fallback,
                        CatPartReference& reference, loom::Transform* direction,
                        const PlayerMirelDisplayData& data);
    void RemoveCatParts(CatPartReference& reference);
    static void RemoveCatPart(loom::GameObject* part);

    // The first category of that name only: its first entry whose id is the
    // code or starts with the code and "_". Sets the ear and eye flags.
    const CatAssetData* GetSpriteData(const DisplayMirelSpriteData* data, std::string_view catergoryName,
                                      std::string_view spriteId);

    bool hideEar() const { return _hideEar; }
    bool hideEye() const { return _hideEye; }

private:
    void AssignCatPart(loom::GameObject* part, const DisplayCatContext& context,
                       const DisplayCatContext* fallback, loom::Transform* direction,
                       const std::string& code);
    void AssignBackupCatPart(loom::GameObject* part, const DisplayCatContext& context,
                             const DisplayCatContext& fallback, const std::string& category,
                             const std::string& code);

    bool _hideEar = false;
    bool _hideEye = false;
};

}  // namespace Quillmoor::Home
