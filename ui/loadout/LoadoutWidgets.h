/*
 * Pairs raw pointers to generated widgets with the small state their clicks need. A wrapper is
 * built around its widget; where it has an Init, that takes the callbacks and tooltips, and the
 * Update methods take the data to show. Weapon slot clicks leave through SlotCallback as a weapon
 * id and a slot index, and a cat choice leaves as a CatSelectionInfo with the previous and the new
 * cat. LocalCatHooks is the way from the panel to the local player agent. The tooltip wrappers own
 * their Tooltip, while the wrappers that use them hold or receive plain pointers.
 */
#pragma once
// The widgets of the equip-weapon panel: the shared tooltips, the weapon
// slots, the cat stat sheet and attack wheel, the character selection sides
// and list, the rarity icons and the inventory's small item slot. Each wraps
// the package's generated binding of the same name and holds only what its
// clicks need. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/records/AgentStat.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/Tooltip.h"
#include "core/wiring/RequiredLink.h"

namespace loom::ui {
// Forward declarations are enough here because the header only uses pointers and references to
// these types. A source file that touches their members has to include the generated or data
// header itself.
class Controller;
class UILoader;
class UIObject;
}  // namespace loom::ui

namespace Quillmoor {
class CatCharacterSO;
class ItemDataSO;
class GearSkillSO;
namespace Weapons {
class BaseWeaponSO;
}
namespace Backpack {
class UI_StandardTooltip;
class UI_PowerTooltip;
}  // namespace Backpack
namespace EquipWeaponPanel {
// These bindings share their class names with the wrappers below. Inside Quillmoor::Loadout the
// bare name means the wrapper, so the binding has to be written with its package namespace.
class UI_WeaponSetPage;
class UI_MissionWeaponSlot;
class UI_MultiplayerWeaponPanel;
class UI_MyCatWeapon_Big;
class UI_WeaponTypeBadge;
class UI_Attribute;
class UI_AttackWheel;
class UI_MyCatStat;
class UI_MyCatSkillPanel;
class UI_SelectCharacterLeftSide;
class UI_SelectCharacterRightSide;
class UI_SelectCharacterScrollView;
class UI_SelectCharacterItem;
class UI_CatLevel;
}  // namespace EquipWeaponPanel
namespace Inventory {
class UI_InventoryItemSlot;
}
}  // namespace Quillmoor

namespace Quillmoor::Loadout {

using Agents::CatCharacterStat;
using WeaponSO = Weapons::BaseWeaponSO;

// ---- shared helpers of the panel's pictures
void SetPage(loom::ui::Controller* controller, const std::string& page);
// Takes the asset's own rarity number. The custom filter of the weapon view subtracts 1 from that
// number to get a flag index, so it counts from 1 there.
std::string RarityName(int32_t rarity);
std::string AttributeName(EAttribute attribute);
// The number is the weapon type enum cast to int32_t, as the weapon preview passes it.
std::string WeaponTypeName(int32_t type);
// The weapon's picture by the icon rule.
void ShowWeaponIcon(loom::ui::UILoader* loader, const WeaponSO& weapon);
// Hides both badges, then shows the first base attribute and the second only
// when there are exactly two.
void ShowAttributeBadges(const WeaponSO& weapon, EquipWeaponPanel::UI_Attribute* first,
                         EquipWeaponPanel::UI_Attribute* second);
// "GeneralAttributeLocalization" texts: the name and the "_Description".
std::pair<std::string, std::string> AttributeTexts(const std::string& key);
// A number as the sheet writes it.
std::string RealText(float value);
// A double holds every int32_t exactly, so whole numbers arrive here without rounding; a float
// would start to lose them above 16777216.
std::string IntText(double value);
const GearSkillSO* CatSkill(const CatCharacterSO& cat);

// ---- tooltips
class UI_StandardTooltip {
public:
    explicit UI_StandardTooltip(Backpack::UI_StandardTooltip* ui) : ui_(ui) {}
    void Init(EViewLogicID viewLogicID);
    void Show(const std::string& displayName, const std::string& description);
    void Hide();
    // The wrapper keeps ownership. The pointer is null while no Tooltip has been created and dies
    // with the wrapper.
    Quillmoor::Tooltip* tooltip() const { return _tooltip.get(); }

private:
    Backpack::UI_StandardTooltip* ui_;
    std::unique_ptr<Quillmoor::Tooltip> _tooltip;
};

class UI_PowerTooltip {
public:
    explicit UI_PowerTooltip(Backpack::UI_PowerTooltip* ui) : ui_(ui) {}
    void Init(EViewLogicID viewLogicID);
    void Show(const CatCharacterStat& stat);
    void Hide();
    Quillmoor::Tooltip* tooltip() const { return _tooltip.get(); }

private:
    Backpack::UI_PowerTooltip* ui_;
    std::unique_ptr<Quillmoor::Tooltip> _tooltip;
};

// ---- weapon slots
struct SelectEquipWeaponSlotContext {
    // 0 stands for an empty slot: unequipping in mission mode writes 0 into the mission weapon
    // list.
    int32_t WeaponID = 0;
    // Position of the slot in its set. Outside mission mode 0 is the primary weapon and 1 the
    // secondary; in mission mode it indexes the mission weapon list.
    int32_t Index = 0;
};
using SlotCallback = std::function<void(SelectEquipWeaponSlotContext)>;

class UI_MissionWeaponSlot {
public:
    explicit UI_MissionWeaponSlot(EquipWeaponPanel::UI_MissionWeaponSlot* ui) : ui_(ui) {}
    void Init(int32_t index, SlotCallback onClick);
    void Update(int32_t latestMissionPlanetID, int32_t latestMissionStageID, int32_t weaponID,
                bool debugWeaponSlot);
    bool IsSlotFilled() const;
    void SimulateClickEvent();
    EquipWeaponPanel::UI_MissionWeaponSlot* ui() const { return ui_; }

private:
    void OnClick();
    EquipWeaponPanel::UI_MissionWeaponSlot* ui_;
    SlotCallback _onClickCallback;
    int32_t _weaponID = 0;
    int32_t _index = 0;
};

class UI_WeaponSetPage {
public:
    static constexpr bool DEBUG_WEAPON_SLOT = false;
    explicit UI_WeaponSetPage(EquipWeaponPanel::UI_WeaponSetPage* ui);
    void Init(SlotCallback onClick);
    void Update();
    int32_t GetEquippedAmount() const;
    void SimulateClickSlot();
    EquipWeaponPanel::UI_WeaponSetPage* ui() const { return ui_; }

private:
    EquipWeaponPanel::UI_WeaponSetPage* ui_;
    // The slots are held by value, so growing the vector moves them. A pointer or a captured
    // "this" taken from a slot is only good once the vector has its final size.
    std::vector<UI_MissionWeaponSlot> slots_;
};

class UI_MyCatWeapon_Big {
public:
    explicit UI_MyCatWeapon_Big(EquipWeaponPanel::UI_MyCatWeapon_Big* ui) : ui_(ui) {}
    void Init(int32_t index, SlotCallback onClick);
    // The type badge is passed in on every call and is not kept as a member, so the caller decides
    // which badge goes with this weapon.
    void Update(EquipWeaponPanel::UI_WeaponTypeBadge* weaponTypeUI, int32_t gearCount, int32_t weaponID);

private:
    void OnClick();
    EquipWeaponPanel::UI_MyCatWeapon_Big* ui_;
    SlotCallback _onClickCallback;
    int32_t _weaponID = 0;
    int32_t _index = 0;
};

class UI_MultiplayerWeaponPanel {
public:
    explicit UI_MultiplayerWeaponPanel(EquipWeaponPanel::UI_MultiplayerWeaponPanel* ui);
    void Init(SlotCallback onClick);
    void Update();

private:
    EquipWeaponPanel::UI_MultiplayerWeaponPanel* ui_;
    // Optional because UI_MyCatWeapon_Big has no default constructor; a slot is empty until it is
    // given its widget.
    std::optional<UI_MyCatWeapon_Big> slot1_, slot2_;
};

// ---- cat stats
class UI_AttackWheel {
public:
    explicit UI_AttackWheel(EquipWeaponPanel::UI_AttackWheel* ui) : ui_(ui) {}
    void Init(UI_PowerTooltip* powerTooltip);
    void Update(const CatCharacterStat& stat);

private:
    EquipWeaponPanel::UI_AttackWheel* ui_;
    // Empty until a stat has been stored, so a reader has to check it first.
    std::optional<CatCharacterStat> _catCharacterStat;
    // Not owned. The tooltip wrapper has to outlive the wheel that points at it.
    UI_PowerTooltip* _powerTooltip = nullptr;
};

class UI_MyCatStat {
public:
    explicit UI_MyCatStat(EquipWeaponPanel::UI_MyCatStat* ui);
    void Init(UI_StandardTooltip* standardTooltip, UI_PowerTooltip* powerTooltip);
    void Update(const CatCharacterStat& stat);

private:
    EquipWeaponPanel::UI_MyCatStat* ui_;
    // The wheel has no default constructor, so this class's constructor must build it in its
    // initializer list from a wheel widget.
    UI_AttackWheel wheel_;
};

class UI_MyCatSkillPanel {
public:
    explicit UI_MyCatSkillPanel(EquipWeaponPanel::UI_MyCatSkillPanel* ui) : ui_(ui) {}
    void Update(const GearSkillSO& skill);

private:
    EquipWeaponPanel::UI_MyCatSkillPanel* ui_;
};

class UI_SelectCharacterLeftSide {
public:
    explicit UI_SelectCharacterLeftSide(EquipWeaponPanel::UI_SelectCharacterLeftSide* ui);
    void Init(UI_StandardTooltip* standardTooltip, UI_PowerTooltip* powerTooltip,
              std::function<void()> onSkillClicked);
    // The skill is a pointer while cat and stat are references: a null skill can be passed, a
    // missing cat or stat cannot.
    void Update(const CatCharacterSO& cat, const GearSkillSO* skill, const CatCharacterStat& stat,
                UI_MyCatSkillPanel* skillPanel);
    void UpdateComparison(const CatCharacterStat& previous, const CatCharacterStat& selected);

private:
    EquipWeaponPanel::UI_SelectCharacterLeftSide* ui_;
    UI_AttackWheel wheel_;
};

class UI_SelectCharacterRightSide {
public:
    explicit UI_SelectCharacterRightSide(EquipWeaponPanel::UI_SelectCharacterRightSide* ui) : ui_(ui) {}
    void Init(UI_StandardTooltip*) {}
    void Update(const CatCharacterStat& stat, int32_t level, int32_t currentExp, int32_t maxExp);
    void UpdateComparison(const CatCharacterStat& previous, const CatCharacterStat& selected);
    EquipWeaponPanel::UI_SelectCharacterRightSide* ui() const { return ui_; }

private:
    EquipWeaponPanel::UI_SelectCharacterRightSide* ui_;
};

struct CatSelectionInfo {
    // The type is spelled with its full path because a member below is also called CatCharacterSO.
    // Using the short name for the type first would change its meaning within the struct, which
    // C++ does not allow; the same goes for CatCharacterStat.
    const ::Quillmoor::CatCharacterSO* LastCatCharacterSO = nullptr;
    std::optional<Agents::CatCharacterStat> LastCatCharacterStat;
    const ::Quillmoor::CatCharacterSO* CatCharacterSO = nullptr;
    std::optional<Agents::CatCharacterStat> CatCharacterStat;
};

// What a player's cat change asks of the local player agent (its stat and
// skill, its display's stage and looks, its weapon visuals); installed by the
// player character layer, nothing without it.
struct LocalCatHooks {
    // Static inline gives the whole program one link, however many files include this header.
    // Callers test a link before calling it, as the weapon view does with reinitialiseWeapons.
    static inline Wiring::RequiredLink<void(const CatCharacterSO&)> reinitialiseCat{
        "LocalCatHooks::reinitialiseCat", Wiring::Road::Device};
    static inline Wiring::RequiredLink<void()> reinitialiseWeapons{"LocalCatHooks::reinitialiseWeapons",
                                                                   Wiring::Road::Device};
};

class UI_SelectCharacterScrollView {
public:
    struct Item {
        EquipWeaponPanel::UI_SelectCharacterItem* ui = nullptr;
        std::string CharacterInstanceID;
        const CatCharacterSO* CharacterSO = nullptr;
        std::optional<CatCharacterStat> CharacterStat;
    };
    explicit UI_SelectCharacterScrollView(EquipWeaponPanel::UI_SelectCharacterScrollView* ui) : ui_(ui) {}
    void Init(std::function<void(const CatSelectionInfo&)> onSelectedCatChanged);
    void Update();
    // Refers to the live list, so pointers and iterators into it become invalid once items_ is
    // rebuilt.
    const std::vector<Item>& items() const { return items_; }

private:
    void OnCharacterListItemClicked();
    EquipWeaponPanel::UI_SelectCharacterScrollView* ui_;
    std::function<void(const CatSelectionInfo&)> _onSelectedCatChanged;
    std::vector<Item> items_;
    // Both start at -1, which is no valid position in items_ and must be ruled out before
    // indexing.
    int _usingSelectCharacterItem = -1;
    int _lastSelectedSelectCharacterItem = -1;
};

// A level bar of the package: level, "current/needed" and the bar.
class UI_CatLevel {
public:
    explicit UI_CatLevel(EquipWeaponPanel::UI_CatLevel* ui) : ui_(ui) {}
    void Update(int32_t level, int32_t currentExp, int32_t maxExp);

private:
    EquipWeaponPanel::UI_CatLevel* ui_;
};

// A rarity icon (big, large or small): its click shows "Rarity".
void InitRarityIcon(loom::ui::UIObject* icon, UI_StandardTooltip* standardTooltip);

// The inventory package's small item slot.
class UI_InventoryItemSlot {
public:
    explicit UI_InventoryItemSlot(Inventory::UI_InventoryItemSlot* ui) : ui_(ui) {}
    // The level-up window calls this first and UpdateUIFromData second, then writes its own amount
    // text over the slot's count.
    void SetData(const ItemDataSO* item, std::string instanceID, int32_t count);
    void UpdateData(int32_t count);
    void UpdateUIFromData();

private:
    Inventory::UI_InventoryItemSlot* ui_;
    // Not owned; null until an item has been set.
    const ItemDataSO* itemSO = nullptr;
    std::string instanceID;
    int32_t count = 0;
};

}  // namespace Quillmoor::Loadout
