/*
 * Draws the parts of the loadout screens: tooltips, weapon slots, cat stats, the character list
 * and the inventory item slot. The widgets wrap generated UI objects by raw pointer and do nothing
 * visible when that pointer is null. Init generally wires the clicks, and Update then turns player
 * data into texts, icons and controller pages. The pages double as state: a slot on "Locked"
 * ignores clicks and one on "Filled" counts as equipped, so those answers are valid only after
 * Update. Slots also need Init before Update, because the lock rules use the index that Init
 * stores.
 */
#include "ui/loadout/LoadoutWidgets.h"

#include <algorithm>
#include <cmath>

#include "agents/records/CharacterData.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/localization/LocalizationData.h"
#include "core/services/Logger.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/EquipWeaponPanel.h"
#include "generated/ui/Inventory.h"
#include "platform/engine/Format.h"
#include "ui/loadout/LoadoutRules.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor::Loadout {

namespace EWP = Quillmoor::EquipWeaponPanel;

namespace {
using loom::ui::nullsafe::SetText;
using loom::ui::nullsafe::Show;
// The widgets hold raw pointers while Tooltip takes a shared one. This joins the object's existing
// ownership, so the object must already be held by a shared pointer.
std::shared_ptr<loom::ui::UIComponent> Shared(loom::ui::UIComponent* ui) {
    return ui ? std::static_pointer_cast<loom::ui::UIComponent>(ui->shared_from_this()) : nullptr;
}
UserRuntimeData* Data() {
    return UserRuntimeData::Instance.get();
}

// Opens the standard tooltip with a key's texts, looked up at each click.
void OpensStandardTooltip(loom::ui::UIObject* label, UI_StandardTooltip* tooltip, std::string key) {
    if (!label) return;
    label->SetTouchable(true);
    // The handler keeps a raw pointer to the tooltip, which must therefore outlive the label's
    // handler.
    label->onClick.Set([tooltip, key] {
        if (!tooltip) return;
        auto [name, description] = AttributeTexts(key);
        tooltip->Show(name, description);
    });
}

const APIInventorySchemaV2::InvCharacterStats& StatsOf(const APIInventorySchemaV2::InvCharacter& character) {
    // Stands in for a character without stats. It is static so that the returned reference stays
    // valid.
    static const APIInventorySchemaV2::InvCharacterStats none{};
    return character.stats ? *character.stats : none;
}
}  // namespace

// ---- helpers

void SetPage(loom::ui::Controller* controller, const std::string& page) {
    if (controller) controller->SetSelectedPage(page);
}

std::string RarityName(int32_t rarity) {
    static const char* const names[] = {"UNKNOWN", "N", "R", "SR", "SSR"};
    // The rarity number is the table index, so 3 gives "SR". The names serve as controller page
    // names and must match the pages of the UI package.
    return rarity >= 0 && rarity <= 4 ? names[rarity] : "UNKNOWN";
}

std::string AttributeName(EAttribute attribute) {
    switch (attribute) {
        case EAttribute::Strength:
            return "Strength";
        case EAttribute::Tech:
            return "Tech";
        case EAttribute::Occult:
            return "Occult";
    }
    // Reached only by a value outside the three attributes.
    return {};
}

std::string WeaponTypeName(int32_t type) {
    static const char* const names[] = {"NONE",   "Hammer",     "Katana",    "Shield", "Shotgun",
                                        "Pistol", "Machinegun", "Spellbook", "Staff",  "Boomerang"};
    // The type number is the table index: 4 gives "Shotgun", and a number outside 0 to 9 gives
    // "NONE".
    return type >= 0 && type < 10 ? names[type] : "NONE";
}

void ShowWeaponIcon(loom::ui::UILoader* loader, const WeaponSO& weapon) {
    if (!loader) return;
    loader->SetURL(weapon.icon);
    WeaponIconLook look = IconLookFor(weapon.WeaponType());
    loader->SetRotation(look.rotation);
    // The number is cast unchanged, so the fill modes in the rules must keep the numeric values of
    // LoaderFill.
    loader->fill = static_cast<loom::ui::LoaderFill>(look.fillMode);
}

void ShowAttributeBadges(const WeaponSO& weapon, EWP::UI_Attribute* first, EWP::UI_Attribute* second) {
    // Both badges are hidden first, so a slot drawn again for a weapon with fewer attributes keeps
    // no badge of the earlier one.
    Show(first, false);
    Show(second, false);
    auto attributes = weapon.GearStat().GetBaseAttributes();
    if (!attributes.empty() && first) {
        SetPage(first->m_Attribute, AttributeName(attributes[0]));
        Show(first, true);
    }
    // The second badge needs exactly two attributes, not at least two.
    if (attributes.size() == 2 && second) {
        SetPage(second->m_Attribute, AttributeName(attributes[1]));
        Show(second, true);
    }
}

std::pair<std::string, std::string> AttributeTexts(const std::string& key) {
    using Localization::LocalizationData;
    // One key gives both texts: "HP" is the name and "HP_Description" the description.
    return {LocalizationData::GetLocaleString("GeneralAttributeLocalization", key),
            LocalizationData::GetLocaleString("GeneralAttributeLocalization", key + "_Description")};
}

// Stats are floats: printed widened to double, 2.35 would read "2.3499999046325684".
std::string RealText(float value) {
    return loom::Format("{0}", value);
}
std::string IntText(double value) {
    // The fraction is dropped, not rounded: 12.9 reads "12".
    return std::to_string(static_cast<int64_t>(std::trunc(value)));
}

const GearSkillSO* CatSkill(const CatCharacterSO& cat) {
    Agents::CharacterData* data = cat.CharacterData();
    Agents::CharacterSkillData* skill = nullptr;
    // Null covers a cat without data as well as one without a skill component, so callers must
    // check the result.
    if (!data || !data->TryGetDataComponent(skill) || !skill) return nullptr;
    return skill->CharacterSkillSO.Get();
}

// ---- tooltips

void UI_StandardTooltip::Init(EViewLogicID id) {
    // Until this has run, Show only fills in the texts and nothing appears.
    _tooltip = std::make_unique<Quillmoor::Tooltip>(Shared(ui_), id);
}

void UI_StandardTooltip::Show(const std::string& displayName, const std::string& description) {
    if (!ui_) return;
    SetText(ui_->m_ItemName, displayName);
    SetText(ui_->m_Description, description);
    if (_tooltip) _tooltip->ShowWithDuration();
}

void UI_StandardTooltip::Hide() {
    if (_tooltip) _tooltip->Hide();
}

void UI_PowerTooltip::Init(EViewLogicID id) {
    _tooltip = std::make_unique<Quillmoor::Tooltip>(Shared(ui_), id);
}

// Needs only the two totals, which are written into the panel as text, so the stat is not kept
// after the call.
void UI_PowerTooltip::Show(const CatCharacterStat& stat) {
    if (!ui_) return;
    SetText(ui_->m_AttackText, RealText(stat.GetTotalAttackStat()));
    SetText(ui_->m_DefenceText, RealText(stat.GetTotalDefenceStat()));
    if (_tooltip) _tooltip->ShowWithDuration();
}

void UI_PowerTooltip::Hide() {
    if (_tooltip) _tooltip->Hide();
}

// ---- mission slots

void UI_MissionWeaponSlot::Init(int32_t index, SlotCallback onClick) {
    _onClickCallback = std::move(onClick);
    _index = index;
    _weaponID = 0;
    // The handler captures this slot's address, so the slot must not move once Init has run. The
    // weapon set page therefore fills its slot vector in the constructor and never grows it later.
    if (ui_) ui_->onClick.Set([this] { OnClick(); });
}

void UI_MissionWeaponSlot::OnClick() {
    // The lock is read from the page Update chose last. A slot without a state controller counts
    // as open. An empty slot still reports its click, with weapon id 0.
    if (!ui_ || (ui_->m_State && ui_->m_State->selectedPage() == "Locked")) return;
    if (_onClickCallback) _onClickCallback({_weaponID, _index});
}

void UI_MissionWeaponSlot::SimulateClickEvent() {
    OnClick();
}

// A slot whose weapon id is unknown is on "Empty" and so does not count as filled.
bool UI_MissionWeaponSlot::IsSlotFilled() const {
    return ui_ && ui_->m_State && ui_->m_State->selectedPage() == "Filled";
}

void UI_MissionWeaponSlot::Update(int32_t planet, int32_t stage, int32_t weaponID, bool debugWeaponSlot) {
    // Stored before the early returns, so a later click reports the current id even when the slot
    // is drawn as empty.
    _weaponID = weaponID;
    if (!ui_) return;
    // The lock wins over the content: a locked slot shows "Locked" even with a weapon in it,
    // unless the debug flag skips the test.
    if (!debugWeaponSlot && IsMissionWeaponPanelLocked(planet, stage, _index)) {
        SetPage(ui_->m_State, "Locked");
        return;
    }
    // Id 0 means no weapon. An id without a weapon asset is drawn as empty too.
    const WeaponSO* weapon = weaponID != 0 ? WeaponSO::Find(weaponID) : nullptr;
    if (!weapon) {
        SetPage(ui_->m_State, "Empty");
        return;
    }
    SetPage(ui_->m_State, "Filled");
    SetPage(ui_->m_Rarity, RarityName(weapon->rarity));
    ShowAttributeBadges(*weapon, ui_->m_Attribute1, ui_->m_Attribute2);
    // Shown when the player data holds no gear of this weapon.
    std::string level = "1";
    if (auto* data = Data()) {
        auto it = data->playerProfile.Gears().find("G_" + std::to_string(weaponID));
        // Gears are keyed by instance; the id names the kind.
        for (const auto& [instance, gear] : data->playerProfile.Gears()) {
            // Weapon 12 matches gears whose item id is "G_12". Levels are stored from 0, so a
            // stored 4 reads "5". With several gears of the same kind, the first one met gives the
            // level.
            if (gear.itemID == "G_" + std::to_string(weaponID)) {
                level = std::to_string(gear.gearLevel + 1);
                break;
            }
        }
        (void)it;
    }
    SetText(ui_->m_Level, level);
    ShowWeaponIcon(ui_->m_WeaponImage, *weapon);
}

UI_WeaponSetPage::UI_WeaponSetPage(EWP::UI_WeaponSetPage* ui) : ui_(ui) {
    if (!ui_ || !ui_->m_WeaponSet) return;
    for (auto& child : ui_->m_WeaponSet->children()) {
        // The position among the slots found, not among all children, becomes the slot index, so
        // the order of the slots in the UI package decides which weapon id each one shows.
        // Children of other types are skipped.
        if (slots_.size() >= static_cast<size_t>(MissionWeaponSlotCount)) break;
        if (auto* slot = dynamic_cast<EWP::UI_MissionWeaponSlot*>(child.get())) slots_.emplace_back(slot);
    }
}

void UI_WeaponSetPage::Init(SlotCallback onClick) {
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].Init(static_cast<int32_t>(i), onClick);
    auto* data = Data();
    if (!ui_ || !data || !data->playerProfile.Profile()) return;
    auto [planet, stage] = data->playerProfile.Profile()->LastCompletedMission();
    // This only ever unlocks. When nothing qualifies, the controller keeps the page it already
    // has.
    if (planet >= 2 || (planet == 1 && stage >= 1)) SetPage(ui_->m_IsUnlocked, "true");
}

void UI_WeaponSetPage::Update() {
    auto* data = Data();
    if (!data) return;
    auto& set = data->playerStateData.PlayerState().GetCurrentWeaponSet();
    std::string missionID;
    if (data->playerProfile.Profile() && data->playerProfile.Profile()->missionId)
        missionID = *data->playerProfile.Profile()->missionId;
    // A player without a mission is treated as being on 1-1, which locks slots 5 to 9.
    if (missionID.empty()) missionID = "1-1";
    MissionStep step = ParseMissionStep(missionID);
    for (size_t i = 0; i < slots_.size(); ++i) {
        // A missing or short id list reads as 0, so the remaining slots are drawn as empty or
        // locked.
        int32_t id =
            set.missionWeaponIDs && i < set.missionWeaponIDs->size() ? (*set.missionWeaponIDs)[i] : 0;
        slots_[i].Update(step.planet, step.stage, id, DEBUG_WEAPON_SLOT);
    }
}

int32_t UI_WeaponSetPage::GetEquippedAmount() const {
    // Counts drawn pages, not stored ids, so call it after Update. A locked slot is left out even
    // if the weapon set has an id for it.
    return static_cast<int32_t>(std::count_if(
        slots_.begin(), slots_.end(), [](const UI_MissionWeaponSlot& s) { return s.IsSlotFilled(); }));
}

void UI_WeaponSetPage::SimulateClickSlot() {
    // Takes the same path as a real click, so a locked first slot still does nothing.
    if (!slots_.empty()) slots_.front().SimulateClickEvent();
}

// ---- big slots

void UI_MyCatWeapon_Big::Init(int32_t index, SlotCallback onClick) {
    _onClickCallback = std::move(onClick);
    _index = index;
    _weaponID = 0;
    if (ui_) ui_->onClick.Set([this] { OnClick(); });
}

void UI_MyCatWeapon_Big::OnClick() {
    // Same rule as for the mission slots: the page set by the last Update decides, and an empty
    // slot reports id 0.
    if (!ui_ || (ui_->m_State && ui_->m_State->selectedPage() == "Locked")) return;
    if (_onClickCallback) _onClickCallback({_weaponID, _index});
}

void UI_MyCatWeapon_Big::Update(EWP::UI_WeaponTypeBadge* badge, int32_t gearCount, int32_t weaponID) {
    _weaponID = weaponID;
    if (!ui_) return;
    // With one gear or none, slot 1 is locked and slot 0 stays usable.
    if (IsBigSlotLocked(gearCount, _index)) {
        SetPage(ui_->m_State, "Locked");
        // The badge belongs to the panel and not to the slot, so each path out of this method has
        // to show or hide it itself.
        Show(badge, false);
        return;
    }
    const WeaponSO* weapon = weaponID != 0 ? WeaponSO::Find(weaponID) : nullptr;
    if (!weapon) {
        SetPage(ui_->m_State, "Empty");
        Show(badge, false);
        return;
    }
    SetPage(ui_->m_State, "Filled");
    SetPage(ui_->m_Rarity, RarityName(weapon->rarity));
    // Hidden first so that a weapon without attributes does not keep the previous weapon's badge.
    // A big slot shows the first attribute alone.
    Show(ui_->m_Attribute, false);
    auto attributes = weapon->GearStat().GetBaseAttributes();
    if (!attributes.empty() && ui_->m_Attribute) {
        SetPage(ui_->m_Attribute->m_Attribute, AttributeName(attributes[0]));
        Show(ui_->m_Attribute, true);
    }
    if (ui_->m_SkillIcon) {
        const GearSkillSO* skill = weapon->MainSkill();
        auto* own = skill ? Weapons::GearSkillSO::From(skill) : nullptr;
        // Without a main skill of the expected type the URL is set to empty, which replaces the
        // icon of the weapon drawn before.
        ui_->m_SkillIcon->SetURL(own ? own->GearSkillIcon() : std::string());
    }
    if (badge) {
        SetPage(badge->m_Type, WeaponTypeName(static_cast<int32_t>(weapon->WeaponType())));
        Show(badge, true);
    }
    ShowWeaponIcon(ui_->m_WeaponImage, *weapon);
}

UI_MultiplayerWeaponPanel::UI_MultiplayerWeaponPanel(EWP::UI_MultiplayerWeaponPanel* ui) : ui_(ui) {
    if (!ui_) return;
    // Either child may be null; the slot class checks its own pointer.
    slot1_.emplace(ui_->m_WeaponSlot1);
    slot2_.emplace(ui_->m_WeaponSlot2);
}

void UI_MultiplayerWeaponPanel::Init(SlotCallback onClick) {
    if (slot1_) slot1_->Init(0, onClick);
    if (slot2_) slot2_->Init(1, onClick);
}

void UI_MultiplayerWeaponPanel::Update() {
    auto* data = Data();
    if (!data || !ui_) return;
    const auto& gears = data->playerProfile.Gears();
    auto& set = data->playerStateData.PlayerState().GetCurrentWeaponSet();
    // Counts all gears the player owns, equipped or not. This is what opens the secondary slot
    // once there are two.
    const int32_t count = static_cast<int32_t>(gears.size());
    if (slot1_) slot1_->Update(ui_->m_WeaponTypeSlot1, count, set.GetCurrentPrimaryWeapon(gears).first);
    if (slot2_) slot2_->Update(ui_->m_WeaponTypeSlot2, count, set.GetCurrentSecondaryWeapon(gears).first);
}

// ---- cat stats

void UI_AttackWheel::Init(UI_PowerTooltip* powerTooltip) {
    _powerTooltip = powerTooltip;
    if (ui_) {
        ui_->onClick.Set([this] {
            // A click before the first Update has no stat to show and does nothing.
            if (_catCharacterStat && _powerTooltip) _powerTooltip->Show(*_catCharacterStat);
        });
    }
}

void UI_AttackWheel::Update(const CatCharacterStat& stat) {
    // The wheel keeps its own copy, because the click that shows it comes long after the caller's
    // stat may be gone. It is stored even when there is no UI object.
    _catCharacterStat.emplace(stat);
    if (!ui_) return;
    // The bar shows the share of attack in the total: attack 30 and defence 20 give a maximum of
    // 50 and a value of 30.
    ui_->SetMax(stat.GetTotalAttackStat() + stat.GetTotalDefenceStat());
    ui_->SetValue(stat.GetTotalAttackStat());
}

UI_MyCatStat::UI_MyCatStat(EWP::UI_MyCatStat* ui) : ui_(ui), wheel_(ui ? ui->m_AttackWheel : nullptr) {}

void UI_MyCatStat::Init(UI_StandardTooltip* standard, UI_PowerTooltip* power) {
    if (!ui_) return;
    // Pairs each label with its localization key. The same key with "_Description" added must
    // exist for the description text.
    const std::pair<loom::ui::UIObject*, const char*> labels[] = {{ui_->m_HealthLabel, "HP"},
                                                                  {ui_->m_EnergyLabel, "Energy"},
                                                                  {ui_->m_SpeedLabel, "MovementSpeed"},
                                                                  {ui_->m_NegationLabel, "Negation"},
                                                                  {ui_->m_PowerTrigger, "Power"},
                                                                  {ui_->m_StrengthLabel, "Strength"},
                                                                  {ui_->m_TechLabel, "Tech"},
                                                                  {ui_->m_OccultLabel, "Occult"},
                                                                  {ui_->m_StrengthAttackText, "StrengthATK"},
                                                                  {ui_->m_StrengthDefenceText, "StrengthDEF"},
                                                                  {ui_->m_OccultAttackText, "OccultATK"},
                                                                  {ui_->m_OccultDefenceText, "OccultDEF"},
                                                                  {ui_->m_TechAttackText, "TechATK"},
                                                                  {ui_->m_TechDefenceText, "TechDEF"}};
    for (auto& [label, key] : labels) OpensStandardTooltip(label, standard, key);
    // The wheel opens the power tooltip with the attack and defence totals, while the power
    // trigger above opens the standard one with a text.
    wheel_.Init(power);
}

void UI_MyCatStat::Update(const CatCharacterStat& stat) {
    if (!ui_) return;
    const float attack = stat.GetTotalAttackStat(), defence = stat.GetTotalDefenceStat();
    SetText(ui_->m_HealthText, std::to_string(stat.MaxHP()));
    SetText(ui_->m_EnergyText, std::to_string(stat.GetStamina()));
    SetText(ui_->m_SpeedText, RealText(stat.MovementSpeed()));
    SetText(ui_->m_NegationText, RealText(stat.GetNegation()));
    // Attack 30 against defence 20 selects page 0; 20 against 20 selects page 1.
    if (ui_->m_Tendency) ui_->m_Tendency->SetSelectedIndex(TendencyIndex(attack, defence));
    SetText(ui_->m_PowerText, RealText(attack + defence));
    wheel_.Update(stat);
    SetText(ui_->m_AttackText, RealText(attack));
    SetText(ui_->m_DefenceText, RealText(defence));
    // Single attributes are cut to whole numbers, while the totals above keep their fraction. An
    // attack of 10.6 reads "10" here.
    SetText(ui_->m_StrengthAttackText, IntText(stat.GetAttackStat(EAttribute::Strength)));
    SetText(ui_->m_StrengthDefenceText, IntText(stat.GetDefenceStat(EAttribute::Strength)));
    SetText(ui_->m_OccultAttackText, IntText(stat.GetAttackStat(EAttribute::Occult)));
    SetText(ui_->m_OccultDefenceText, IntText(stat.GetDefenceStat(EAttribute::Occult)));
    SetText(ui_->m_TechAttackText, IntText(stat.GetAttackStat(EAttribute::Tech)));
    SetText(ui_->m_TechDefenceText, IntText(stat.GetDefenceStat(EAttribute::Tech)));
}

void UI_MyCatSkillPanel::Update(const GearSkillSO& skill) {
    if (!ui_ || !ui_->m_Skill) return;
    auto* own = Weapons::GearSkillSO::From(&skill);
    auto* s = ui_->m_Skill;
    // A skill that is not of the project's own type has just its base name to show; its
    // description and icon are set to empty.
    SetText(s->m_Name, own ? own->GearSkillName() : skill.skillName);
    SetText(s->m_Description, own ? own->GearSkillDescription() : std::string());
    if (s->m_Icon) s->m_Icon->SetURL(own ? own->GearSkillIcon() : std::string());
}

UI_SelectCharacterLeftSide::UI_SelectCharacterLeftSide(EWP::UI_SelectCharacterLeftSide* ui)
    : ui_(ui), wheel_(ui ? ui->m_AttackWheel : nullptr) {}

void UI_SelectCharacterLeftSide::Init(UI_StandardTooltip* standard, UI_PowerTooltip* power,
                                      std::function<void()> onSkillClicked) {
    if (!ui_) return;
    OpensStandardTooltip(ui_->m_PowerTrigger, standard, "Power");
    if (ui_->m_SkillDescriptionTrigger) {
        // The callback is moved into the handler, which tests it on each click, so passing none is
        // allowed.
        ui_->m_SkillDescriptionTrigger->onClick.Set([cb = std::move(onSkillClicked)] {
            if (cb) cb();
        });
    }
    wheel_.Init(power);
}

void UI_SelectCharacterLeftSide::Update(const CatCharacterSO& cat, const GearSkillSO* skill,
                                        const CatCharacterStat& stat, UI_MyCatSkillPanel* skillPanel) {
    if (!ui_) return;
    SetText(ui_->m_CharacterName, cat.LocalizedCharacterName());
    // The skill panel is filled from the cat's own data, while the name and icon further down come
    // from the skill argument. When either is null, that part of the screen stays as it was.
    if (const GearSkillSO* own = CatSkill(cat); own && skillPanel) skillPanel->Update(*own);
    const float attack = stat.GetTotalAttackStat(), defence = stat.GetTotalDefenceStat();
    if (ui_->m_Tendency) ui_->m_Tendency->SetSelectedIndex(TendencyIndex(attack, defence));
    SetText(ui_->m_PowerText, RealText(attack + defence));
    const std::pair<EWP::UI_SelectCharacterLeftSideStat*, std::string> stats[] = {
        {ui_->m_HealthStat, std::to_string(stat.MaxHP())},
        {ui_->m_EnergyStat, std::to_string(stat.GetStamina())},
        {ui_->m_SpeedStat, RealText(stat.MovementSpeed())},
        {ui_->m_NegationStat, RealText(stat.GetNegation())}};
    for (auto& [label, text] : stats) {
        if (!label) continue;
        // Clears any comparison mark. UpdateComparison must therefore run after Update, or its
        // marks are lost.
        SetPage(label->m_Page, "default");
        SetText(label->m_title, text);
    }
    if (skill) {
        auto* own = Weapons::GearSkillSO::From(skill);
        SetText(ui_->m_SkillName, own ? own->GearSkillName() : skill->skillName);
        if (ui_->m_SkillIcon) ui_->m_SkillIcon->SetURL(own ? own->GearSkillIcon() : std::string());
    }
    wheel_.Update(stat);
}

void UI_SelectCharacterLeftSide::UpdateComparison(const CatCharacterStat& previous,
                                                  const CatCharacterStat& selected) {
    if (!ui_) return;
    // Each pair is the earlier value, then the selected one: health 100 against 120 marks the
    // label "up". Only the marks change here; the numbers shown come from Update.
    const std::pair<EWP::UI_SelectCharacterLeftSideStat*, std::pair<double, double>> stats[] = {
        {ui_->m_HealthStat, {previous.MaxHP(), selected.MaxHP()}},
        {ui_->m_EnergyStat, {previous.GetStamina(), selected.GetStamina()}},
        {ui_->m_SpeedStat, {previous.MovementSpeed(), selected.MovementSpeed()}},
        {ui_->m_NegationStat, {previous.GetNegation(), selected.GetNegation()}}};
    for (auto& [label, values] : stats)
        if (label) SetPage(label->m_Page, ComparisonPage(values.first, values.second));
}

namespace {
using AttributeLabel = EWP::UI_SelectCharacterRightSideAttribute;
// The single table of the six labels, each with its attribute and whether it shows attack (true)
// or defence (false). Update and UpdateComparison both walk it, so a mark cannot end up on the
// wrong number. It reads through the pointer at once, so callers check for null first.
std::array<std::pair<AttributeLabel*, std::pair<EAttribute, bool>>, 6> RightLabels(
    EWP::UI_SelectCharacterRightSide* ui) {
    return {{{ui->m_StrengthAttack, {EAttribute::Strength, true}},
             {ui->m_StrengthDefence, {EAttribute::Strength, false}},
             {ui->m_OccultAttack, {EAttribute::Occult, true}},
             {ui->m_OccultDefence, {EAttribute::Occult, false}},
             {ui->m_TechAttack, {EAttribute::Tech, true}},
             {ui->m_TechDefence, {EAttribute::Tech, false}}}};
}
float StatOf(const CatCharacterStat& stat, std::pair<EAttribute, bool> which) {
    return which.second ? stat.GetAttackStat(which.first) : stat.GetDefenceStat(which.first);
}
}  // namespace

void UI_SelectCharacterRightSide::Update(const CatCharacterStat& stat, int32_t level, int32_t currentExp,
                                         int32_t maxExp) {
    if (!ui_) return;
    SetText(ui_->m_LevelText, std::to_string(level));
    SetText(ui_->m_ExpText, loom::Format("{0}/{1}", currentExp, maxExp));
    if (ui_->m_ExpBar) {
        ui_->m_ExpBar->SetMax(maxExp);
        ui_->m_ExpBar->SetValue(currentExp);
    }
    for (auto& [label, which] : RightLabels(ui_)) {
        if (!label) continue;
        // Resets the mark, so here too the comparison has to follow Update.
        SetPage(label->m_Page, "default");
        SetText(label->m_title, IntText(StatOf(stat, which)));
    }
}

void UI_SelectCharacterRightSide::UpdateComparison(const CatCharacterStat& previous,
                                                   const CatCharacterStat& selected) {
    if (!ui_) return;
    // The full values are compared although the labels show them cut: 10.2 against 10.8 reads "10"
    // both times and is still marked "up".
    for (auto& [label, which] : RightLabels(ui_))
        if (label) SetPage(label->m_Page, ComparisonPage(StatOf(previous, which), StatOf(selected, which)));
}

// ---- character list

void UI_SelectCharacterScrollView::Init(std::function<void(const CatSelectionInfo&)> onSelectedCatChanged) {
    // Stored before the list is filled. Filling selects the current cat in the list but does not
    // call this callback; only a click does.
    _onSelectedCatChanged = std::move(onSelectedCatChanged);
    if (ui_ && ui_->m_CharacterList)
        ui_->m_CharacterList->onClickItem.Set([this] { OnCharacterListItemClicked(); });
    Update();
}

void UI_SelectCharacterScrollView::Update() {
    // The items keep raw pointers to list entries, so they are dropped before those entries go
    // back to the pool.
    items_.clear();
    // Both are positions in the item vector and mean nothing once it is cleared; -1 stands for
    // none.
    _usingSelectCharacterItem = -1;
    _lastSelectedSelectCharacterItem = -1;
    if (!ui_ || !ui_->m_CharacterList) return;
    auto* list = ui_->m_CharacterList;
    list->RemoveChildrenToPool();
    auto* data = Data();
    auto* agents = AgentDataManager::Instance();
    if (!data || !agents) return;
    const auto& current = data->playerProfile.CurrentCharacterInstanceID();
    const CatLevelData* levels = agents->CatLevel();
    for (const auto& [instanceID, character] : data->playerProfile.Characters()) {
        auto id = character.id();
        // A character without an id, or whose id matches no known cat, gets no entry, so list
        // positions can differ from positions in the profile.
        const CatCharacterSO* cat = id ? agents->GetCharacterSO(std::atoi(id->c_str())) : nullptr;
        if (!cat) continue;
        auto* ui = dynamic_cast<EWP::UI_SelectCharacterItem*>(list->AddItemFromPool());
        if (!ui) continue;
        const auto& s = StatsOf(character);
        // The stat is kept with the entry so that a click can compare cats without computing it
        // again.
        Item item{ui, instanceID, cat,
                  CatCharacterStat(s.strength, s.tech, s.occult, s.agility, s.vitality, s.resilience)};
        SetText(ui->m_PowerText, RealText(item.CharacterStat->GetTotalAttackStat() +
                                          item.CharacterStat->GetTotalDefenceStat()));
        // Without a level table both numbers are 1, which draws the entry as being at top level.
        const int32_t level = levels ? levels->GetCatLevel(character.exp) : 1;
        const int32_t top = levels ? levels->GetCatMaxLevel() : 1;
        if (ui->m_CatImage) ui->m_CatImage->SetURL(cat->_icon.key());
        SetText(ui->m_LevelText, std::to_string(level));
        // Below the top the prefix and the number show; at the top the max mark replaces both.
        // With a top of 10, level 7 shows its number and level 10 shows the mark.
        Show(ui->m_LevelPrefix, level < top);
        Show(ui->m_LevelText, level < top);
        Show(ui->m_LevelMax, level >= top);
        ui->SetTitle(cat->LocalizedCharacterName());
        SetPage(ui->m_Rarity, RarityName(static_cast<int32_t>(cat->Rarity())));
        // Taken before the push below, so it is the position this entry will have in the item
        // vector. Clicks rely on the list and the vector having the same order.
        const int index = static_cast<int>(items_.size());
        // If the profile names no current character, or that one was skipped, no entry is marked
        // and the index stays -1.
        if (current && *current == instanceID) {
            list->SetSelectedIndex(index);
            SetPage(ui->m_State, "Using");
            _usingSelectCharacterItem = index;
        } else {
            SetPage(ui->m_State, "None");
        }
        items_.push_back(std::move(item));
    }
}

void UI_SelectCharacterScrollView::OnCharacterListItemClicked() {
    auto* list = ui_ ? ui_->m_CharacterList : nullptr;
    const int clicked = list ? list->selectedIndex() : -1;
    // Without a valid selection the profile and the marks are left untouched.
    if (clicked < 0 || clicked >= static_cast<int>(items_.size())) {
        Logger::LogError("SelectCharacterScrollView.OnSelectedCharacterChanged: No character selected!");
        return;
    }
    Item& item = items_[static_cast<size_t>(clicked)];
    Logger::Log("SelectCharacterScrollView.OnSelectedCharacterChanged: name: " + item.ui->title() +
                ". instanceID: " + item.CharacterInstanceID);
    if (auto* data = Data())
        data->playerProfile.SelectCatByCharacterInstanceID(item.CharacterInstanceID, item.CharacterSO);
    // The hook is optional. It runs after the profile has taken the new cat and before the
    // screen's callback.
    if (LocalCatHooks::reinitialiseCat && item.CharacterSO) LocalCatHooks::reinitialiseCat(*item.CharacterSO);
    // With cat 0 in use, clicking 2 and then 3 sets entry 2 to "None", 0 to "Using" and 3 to
    // "Selected". The cat in use is exempt from the reset because it must keep its own mark.
    const int previous = _lastSelectedSelectCharacterItem;
    if (previous >= 0 && previous != _usingSelectCharacterItem && previous != clicked)
        SetPage(items_[static_cast<size_t>(previous)].ui->m_State, "None");
    // The index in use is not moved by a click, although the profile already has the new cat. It
    // keeps naming the cat that was current when the list was last filled, until the next Update.
    if (clicked == _usingSelectCharacterItem) {
        SetPage(item.ui->m_State, "Using");
    } else {
        if (_usingSelectCharacterItem >= 0)
            SetPage(items_[static_cast<size_t>(_usingSelectCharacterItem)].ui->m_State, "Using");
        SetPage(item.ui->m_State, "Selected");
    }
    if (_onSelectedCatChanged) {
        CatSelectionInfo info;
        // The comparison partner is the cat in use, not the one clicked before, so browsing
        // several cats compares each with the same one. If none is in use, both fields stay at
        // their defaults.
        if (_usingSelectCharacterItem >= 0) {
            const Item& using_ = items_[static_cast<size_t>(_usingSelectCharacterItem)];
            info.LastCatCharacterSO = using_.CharacterSO;
            info.LastCatCharacterStat = using_.CharacterStat;
        }
        info.CatCharacterSO = item.CharacterSO;
        info.CatCharacterStat = item.CharacterStat;
        _onSelectedCatChanged(info);
    }
    _lastSelectedSelectCharacterItem = clicked;
}

void UI_CatLevel::Update(int32_t level, int32_t currentExp, int32_t maxExp) {
    if (!ui_) return;
    SetText(ui_->m_LevelText, std::to_string(level));
    SetText(ui_->m_LevelNumber, loom::Format("{0}/{1}", currentExp, maxExp));
    // The bar and the text share the same two numbers: 40 of 200 reads "40/200" and fills a fifth
    // of the bar.
    ui_->SetMax(maxExp);
    ui_->SetValue(currentExp);
}

// ---- rarity icons and the item slot

void InitRarityIcon(loom::ui::UIObject* icon, UI_StandardTooltip* standardTooltip) {
    if (!icon) return;
    // Looked up once here, unlike the stat labels, which look up their texts at each click. After
    // a language change this has to run again to show the new texts.
    auto texts = AttributeTexts("Rarity");
    icon->onClick.Set([standardTooltip, texts] {
        if (standardTooltip) standardTooltip->Show(texts.first, texts.second);
    });
}

// Stores the data only; the slot looks the same until UpdateUIFromData runs.
void UI_InventoryItemSlot::SetData(const ItemDataSO* item, std::string id, int32_t c) {
    itemSO = item;
    instanceID = std::move(id);
    count = c;
}

// Changes the stored count and the label together and leaves the icon alone, for when just the
// amount of the same item changes.
void UI_InventoryItemSlot::UpdateData(int32_t c) {
    count = c;
    if (ui_) SetText(ui_->m_count, std::to_string(c));
}

void UI_InventoryItemSlot::UpdateUIFromData() {
    if (!ui_) return;
    // A slot without an item gets an empty URL, so it does not keep the icon of the item it held
    // before.
    if (ui_->m_icon) ui_->m_icon->SetURL(itemSO ? itemSO->_displayIcon.key() : std::string());
    SetText(ui_->m_count, std::to_string(count));
}

}  // namespace Quillmoor::Loadout
