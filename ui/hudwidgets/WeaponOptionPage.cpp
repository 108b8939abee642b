/*
 * Runs the weapon offer, in which the player drags a weapon card onto one of two slots or keeps
 * the present weapons. A show event fills the pooled cards and both slots; starting a drag on a
 * card hands over to one shared drag image, whose moves mark the slots it overlaps and whose drop
 * reads those marks. A successful drop copies the card's props into the slot, which reports the
 * choice after a short delay. Between drags a repeating hint may show how to drag. Cards and slots
 * keep a copy of their props, which the later drop and click handlers rely on.
 */
#include "ui/hudwidgets/WeaponOptionPage.h"

#include <string>

#include <algorithm>

#include "agents/records/AgentStat.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/ui/FairyGUIUtility.h"
#include "platform/engine/Log.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hud/WidgetBinding.h"
#include "ui/loadout/LoadoutWidgets.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor {

namespace {

// Narrows the shared base type to the weapon type that has the display data. Null for a null
// pointer or another type, so callers test the result.
const Weapons::BaseWeaponSO* Weapon(const BaseWeaponSO* weapon) {
    return dynamic_cast<const Weapons::BaseWeaponSO*>(weapon);
}

// The numeric id as text for the telemetry events; a null weapon gives an empty string.
std::string WeaponID(const BaseWeaponSO* weapon) {
    return weapon ? std::to_string(static_cast<uint16_t>(weapon->baseWeaponID)) : std::string();
}

void SetBool(loom::ui::Controller* c, bool on) {
    if (c) c->SetSelectedPage(on ? "true" : "false");
}

// Stops the tween and also forgets it. StartHints distinguishes a forgotten routine from one that
// was merely killed, so the two are not interchangeable.
template <class T>
void Kill(std::optional<T>& tween) {
    if (tween && tween->IsActive()) tween->Kill();
    tween.reset();
}

// The card, its name and its weapon as both the card and the slot show them.
void ShowWeaponParts(const Weapons::BaseWeaponSO& weapon, loom::ui::UILoader* icon,
                     loom::ui::UITextField* name, loom::ui::Controller* rarity, loom::ui::Controller* type) {
    Loadout::ShowWeaponIcon(icon, weapon);
    if (name) name->SetText(weapon.LocalizedName());
    Loadout::SetPage(rarity, Loadout::RarityName(weapon.rarity));
    Loadout::SetPage(type, Loadout::WeaponTypeName(static_cast<int32_t>(weapon.WeaponType())));
}

}  // namespace

// ---- card of a weapon held ----

std::shared_ptr<UI_ExistingWeaponOption> UI_ExistingWeaponOption::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_ExistingWeaponOption, Game::UI_ExistingWeaponOption>(part);
}

// The level is written before the weapon check, so it appears even when there is no weapon to
// show.
void UI_ExistingWeaponOption::Init(const BaseWeaponSO* baseWeaponSO, int32_t level) {
    _view->m_Level->SetText(std::to_string(level));
    const auto* weapon = Weapon(baseWeaponSO);
    if (!weapon) return;
    ShowWeaponParts(*weapon, _view->m_WeaponIcon, _view->m_Name, _view->m_Rarity, nullptr);
    _view->m_Description->SetText(weapon->LocalizedDescription());
}

// ---- weapon card ----

std::shared_ptr<UI_WeaponOption> UI_WeaponOption::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_WeaponOption, Game::UI_WeaponOption>(part);
}

// Groups the tags into four colours, with the channels scaled from 0-255 to 0-1.
loom::Color UI_WeaponOption::SkillTagColor(int32_t tag, const std::string& weaponName) {
    using T = SkillTag::ESkillTag;
    constexpr loom::Color red{238 / 255.0f, 98 / 255.0f, 69 / 255.0f, 1};
    constexpr loom::Color blue{69 / 255.0f, 168 / 255.0f, 238 / 255.0f, 1};
    constexpr loom::Color yellow{1, 211 / 255.0f, 36 / 255.0f, 1};
    constexpr loom::Color green{91 / 255.0f, 1, 67 / 255.0f, 1};
    switch (static_cast<T>(tag)) {
        case T::Damage:
        case T::Buff:
        case T::Empower:
        case T::Control:
            return red;
        case T::Speed:
        case T::EN_Recovery:
        case T::NONE:
            return blue;
        case T::Defence:
        case T::Support:
            return yellow;
        case T::Heal:
            return green;
    }
    // Reached just for values the switch does not list, since each case returns. The weapon's name
    // goes into the log to help find the wrong data.
    loom::Log::Error("UI_WeaponOption.Init: unknown tag " + std::to_string(tag) +
                     "! Setting fallback skill tag color... [DebugInfo] weapon: " + weaponName);
    return blue;
}

// The tag's number is the index into the table, so the table's order must follow the enum's
// values. Tag 7 gives "EN_Recovery", shown as "EN Recovery"; a number outside the table, such as
// 12, is shown as "12".
std::string UI_WeaponOption::SkillTagText(int32_t tag) {
    static const char* const names[] = {"NONE",    "Damage",  "Speed",       "Buff", "Defence",
                                        "Support", "Empower", "EN_Recovery", "Heal", "Control"};
    std::string text = tag >= 0 && tag < 10 ? names[tag] : std::to_string(tag);
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

void UI_WeaponOption::Init(const UI_WeaponOptionProps& props) {
    // Kept for later: a drop reads the weapon and level from here, and a click reads the skill.
    _props = props;
    const auto* weapon = Weapon(props.WeaponSO);
    if (weapon)
        ShowWeaponParts(*weapon, _view->m_WeaponIcon->m_WeaponIcon, _view->m_Name, _view->m_Rarity,
                        _view->m_WeaponType);
    _view->m_UpgradeText->SetText(std::to_string(props.UpgradeLevel));

    // Recommendation: how many of the weapon's leading attributes the cat shares.
    for (auto* badge : {_view->m_Attribute1, _view->m_Attribute2}) {
        // Cards are reused, so badges and glows left by an earlier weapon are hidden before new
        // ones are chosen.
        badge->SetVisible(false);
        badge->m_glow->SetVisible(false);
    }
    _view->m_Recommend->SetSelectedIndex(0);
    _view->m_RecommendedText->SetVisible(false);
    const auto* data = UserRuntimeData::Instance.get();
    const auto* character = data ? data->playerProfile.CurrentCatCharacter() : nullptr;
    if (weapon && character) {
        // A character without stats is treated as having default ones, so the comparison still
        // runs.
        APIInventorySchemaV2::InvCharacterStats st =
            character->stats.value_or(APIInventorySchemaV2::InvCharacterStats{});
        const auto leading =
            Agents::CatCharacterStat(st.strength, st.tech, st.occult, st.agility, st.vitality, st.resilience)
                .GetAttributes();
        auto shared = [&leading](EAttribute a) {
            return std::find(leading.begin(), leading.end(), a) != leading.end();
        };
        // The first attribute gets a badge, which glows if the cat shares it. The second has no
        // badge here but still counts. If the cat shares only the second, the badge stays dark and
        // the count is 1; if it shares both, the count is 2.
        const auto base = weapon->GearStat().GetBaseAttributes();
        int count = 0;
        if (!base.empty()) {
            Loadout::SetPage(_view->m_Attribute1->m_Attribute, Loadout::AttributeName(base[0]));
            _view->m_Attribute1->SetVisible(true);
            if (shared(base[0])) {
                _view->m_Attribute1->m_glow->SetVisible(true);
                count = 1;
            }
        }
        if (base.size() == 2 && shared(base[1])) ++count;
        // The count, 0 to 2, doubles as the page index. OnDrop later reads any index other than 0
        // as a recommended weapon.
        _view->m_Recommend->SetSelectedIndex(count);
        _view->m_RecommendedText->SetVisible(count > 0);

        // The main skill and its tags.
        const auto* skill = dynamic_cast<const Weapons::GearSkillSO*>(weapon->mainGearSkillSO.Get());
        _view->m_SkillIcon->SetURL(skill ? skill->GearSkillIcon() : std::string());
        // Tag 0 stands for no tag, and also for no skill; its frame and text are hidden below.
        const int32_t tags[] = {skill ? static_cast<int32_t>(skill->GearSkillTag1()) : 0,
                                skill ? static_cast<int32_t>(skill->GearSkillTag2()) : 0};
        loom::ui::UIObject* frames[] = {_view->m_SkillTag1Frame, _view->m_SkillTag2Frame};
        loom::ui::UITextField* texts[] = {_view->m_SkillTag1Text, _view->m_SkillTag2Text};
        for (int i = 0; i < 2; ++i) {
            frames[i]->SetVisible(tags[i] != 0);
            texts[i]->SetVisible(tags[i] != 0);
            texts[i]->SetText(SkillTagText(tags[i]));
            texts[i]->SetColor(SkillTagColor(tags[i], weapon->name()));
        }
    }
    // The preview needs just the weapon, so it is filled even without a current cat character.
    if (weapon) {
        const auto& preview = weapon->PreviewStat();
        UI_PreviewBar::SetValue(_view->m_PreviewDamageBar, preview.Damage);
        UI_PreviewBar::SetValue(_view->m_PreviewSpeedBar, preview.AttackSpeed);
        UI_PreviewBar::SetValue(_view->m_PreviewEfficiencyBar, preview.Efficiency);
    }
}

void UI_PreviewBar::SetValue(Game::UI_PreviewBar* bar, double value) {
    if (!bar) return;
    // All four sub-bars get the full value; it is not divided among them here.
    for (auto* sub : {bar->m_SubBar1, bar->m_SubBar2, bar->m_SubBar3, bar->m_SubBar4}) sub->SetValue(value);
}

void UI_WeaponOption::Reset() {
    Kill(_tween1);
    Kill(_tween2);
}

// ---- slot ----

std::shared_ptr<UI_WeaponSlot> UI_WeaponSlot::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_WeaponSlot, Game::UI_WeaponSlot>(part);
}

// Clears the drag and collision marks of an earlier offer, since OnDrop takes the collision mark
// as proof of a hit.
void UI_WeaponSlot::Init(const UI_WeaponSlotProps& props) {
    _props = props;
    SetBool(_view->m_IsDragging, false);
    SetBool(_view->m_IsCollided, false);
    SetBool(_view->m_IsLocked, _props.IsLocked);
    SetBool(_view->m_IsEmpty, _props.WeaponSO == nullptr);
    ShowWeapon();
}

// Takes over the weapon and its level but keeps the slot's own lock state and callback.
void UI_WeaponSlot::SelectWeapon(const UI_WeaponOptionProps& weaponOptionProps) {
    // OnDragMove does not mark locked slots as hit, so a drop should not get here; the check keeps
    // a locked slot's weapon unchanged if one does.
    if (_props.IsLocked) {
        loom::Log::Error("UI_WeaponSlot.SelectWeapon: locked! this should not happen!");
        return;
    }
    _props.WeaponSO = weaponOptionProps.WeaponSO;
    _props.UpgradeLevel = weaponOptionProps.UpgradeLevel;
    SetBool(_view->m_IsEmpty, false);
    ShowWeapon();
    // The callback and the props are captured by value, so the delayed call does not depend on the
    // slot's props at that time. The half second leaves the new weapon visible in the slot before
    // the choice is reported.
    auto onSelected = _props.OnSelected;
    _delayCallTween = loom::tween::DelayedCall(0.5f, [onSelected, weaponOptionProps] {
        if (onSelected) onSelected(weaponOptionProps);
    });
}

// Without a weapon the old icon and texts stay in place; Init selects the empty page for that
// case.
void UI_WeaponSlot::ShowWeapon() {
    const auto* weapon = Weapon(_props.WeaponSO);
    if (!weapon) return;
    ShowWeaponParts(*weapon, _view->m_WeaponIcon, _view->m_Name, _view->m_Rarity, _view->m_WeaponType);
    _view->m_UpgradeText->SetText(std::to_string(_props.UpgradeLevel));
    _view->m_Attribute1->SetVisible(false);
    auto attributes = weapon->GearStat().GetBaseAttributes();
    if (!attributes.empty()) {
        Loadout::SetPage(_view->m_Attribute1->m_Attribute, Loadout::AttributeName(attributes.front()));
        _view->m_Attribute1->SetVisible(true);
    }
}

// A choice still waiting for its delay is dropped, and its OnSelected is not called.
void UI_WeaponSlot::Reset() {
    Kill(_delayCallTween);
}

// ---- drag image ----

std::shared_ptr<UI_DragWeapon> UI_DragWeapon::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_DragWeapon, Game::UI_DragWeapon>(part);
}

void UI_DragWeapon::UpdateDragWeapon(Game::UI_WeaponOption* sourceWeaponOption) {
    _sourceWeaponOption = sourceWeaponOption;
}

// Fails without a source card, with a disposed one, or with one that has no props yet. The output
// is left untouched on failure.
bool UI_DragWeapon::TryGetSourceWeaponOptionProps(UI_WeaponOptionProps& props) const {
    if (!_sourceWeaponOption || _sourceWeaponOption->isDisposed()) return false;
    auto card = UI_WeaponOption::Of(_sourceWeaponOption);
    if (!card || !card->Props()) return false;
    props = *card->Props();
    return true;
}

// Letting go of the card is the same for a hit and a miss; the slot has already copied the props
// by then.
void UI_DragWeapon::DropOnWeaponSlot() {
    DropOnNothing();
}

void UI_DragWeapon::DropOnNothing() {
    // Undoes the half transparency set when the drag began, unless the card is gone.
    if (_sourceWeaponOption && !_sourceWeaponOption->isDisposed()) _sourceWeaponOption->SetAlpha(1.0f);
    _sourceWeaponOption = nullptr;
}

void UI_DragWeapon::Reset() {
    _sourceWeaponOption = nullptr;
}

// ---- page ----

std::shared_ptr<UI_WeaponOptionPage> UI_WeaponOptionPage::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_WeaponOptionPage, Game::UI_WeaponOptionPage>(part);
}

// Both pointers are stored without ownership and may be null, which the later methods check. The
// handlers capture this, so the page must outlive the subscriptions.
void UI_WeaponOptionPage::Init(Game::UI_WaveActionPanel* waveActionPanel, TokenList& tokenList,
                               IMessageHub* messageHub) {
    _waveActionPanel = waveActionPanel;
    _hub = messageHub;
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<ShowWeaponOptionsEvent>(
            [this](ShowWeaponOptionsEvent& e) { OnShowWeaponOptionsEvent(e); }));
        tokenList.push_back(
            messageHub->Subscribe<HideWeaponOptionsEvent>([this] { OnHideWeaponOptionsEvent(); }));
    }
    _view->m_DragWeapon->SetDraggable(true);
    // The tutorial event goes out at the first drag after Init, not once per offer.
    _firstTimeDrag = false;
    _view->m_SkillPageBackButton->onClick.Add([this] { _view->m_ShowSkillPage->SetSelectedPage("false"); });
}

// Cancels the delayed reports of both slots and stops the hints, so neither fires after a reset.
void UI_WeaponOptionPage::Reset() {
    for (auto* slot : {_view->m_WeaponSlot1, _view->m_WeaponSlot2})
        if (auto s = UI_WeaponSlot::Of(slot)) s->Reset();
    StopHints();
}

void UI_WeaponOptionPage::StopHints() {
    Kill(_showTutorialCoroutine);
}

// An immediate start runs the hint cycle at once. A waiting start with no routine held shows no
// hint yet, but leaves one held for the next call.
void UI_WeaponOptionPage::StartHints(bool immediate) {
    // The waiting form only repeats while the page keeps a routine: one
    // started with none held (the first offer, or after a hide or reset)
    // ends at once; one started after a drop on nothing repeats.
    const bool held = _showTutorialCoroutine.has_value();
    Kill(_showTutorialCoroutine);
    // The stored sequence is empty. Its value is that it is held: after a first waiting offer and
    // then a missed drop, the next StartHints(false) finds it and begins the repeating cycle.
    if (!immediate && !held) {
        // The routine's reference is kept only after its first step.
        _showTutorialCoroutine = loom::tween::MakeSequence();
        return;
    }
    RunHintCycle(immediate);
}

// One cycle is an optional wait, the hint shown, then the hint hidden. On completion it starts the
// next cycle with the wait included, so shownFirst skips the wait just once. Unscaled time keeps
// the hints running while game time is slowed or stopped.
void UI_WeaponOptionPage::RunHintCycle(bool shownFirst) {
    loom::ui::Controller* hint = _view->m_ShowDragTutorial;
    auto cycle = loom::tween::MakeSequence();
    if (!shownFirst) cycle.AppendInterval(SHOW_TUTORIAL_INTERVAL);
    cycle.AppendCallback([hint] { hint->SetSelectedIndex(1); })
        .AppendInterval(SHOW_TUTORIAL_DURATION)
        .AppendCallback([hint] { hint->SetSelectedIndex(0); });
    // A killed routine (drag start, hide, reset) never completes.
    cycle.SetUpdate(loom::tween::UpdateType::Unscaled).OnComplete([this] { RunHintCycle(false); });
    // Each cycle replaces the stored handle, so a kill reaches the cycle that is running now.
    _showTutorialCoroutine = cycle;
}

// Looks the controller up by name, so the name must match one on the slot view; SetBool ignores a
// missing one.
void UI_WeaponOptionPage::SetBothSlots(const char* controller, bool on) {
    for (auto* slot : {_view->m_WeaponSlot1, _view->m_WeaponSlot2})
        SetBool(slot->GetController(controller), on);
}

// Prepares the page for a new offer, replacing cards, handlers and slot contents before the show
// transition plays.
void UI_WeaponOptionPage::OnShowWeaponOptionsEvent(const ShowWeaponOptionsEvent& e) {
    StartHints(e.ShowTutorialWithoutWaiting);
    if (_waveActionPanel) _waveActionPanel->m_Page->SetSelectedPage("Weapon");
    _isDragging = false;
    loom::ui::UIList* list = _view->m_WeaponOptions;
    list->RemoveChildrenToPool();
    for (const auto& props : e.WeaponOptionPropsList) {
        auto* item = list->AddItemFromPool();
        auto card = UI_WeaponOption::Of(item);
        if (!card) continue;
        card->Init(props);
        Game::UI_WeaponOption* view = card->view();
        // A pooled card may still be half transparent from an earlier drag.
        view->SetAlpha(1.0f);
        // Handlers from the card's earlier use are removed, otherwise one click or drag would be
        // handled several times.
        view->onClick.Clear();
        view->onClick.Add([this, view](loom::ui::EventContext& c) { OnCardClick(view, c); });
        view->SetDraggable(true);
        view->onDragStart.Clear();
        view->onDragStart.Add([this, view](loom::ui::EventContext& c) { OnCardDragStart(view, c); });
        if (_hub) _hub->Publish(MissionWeaponShowEvent{WeaponID(props.WeaponSO)});
    }
    auto* drag = _view->m_DragWeapon;
    // The drag image is shared by the offers, so its handlers are replaced in the same way.
    drag->onDragEnd.Clear();
    drag->onDragEnd.Add([this] { OnDrop(); });
    drag->onDragMove.Clear();
    drag->onDragMove.Add([this] { OnDragMove(); });
    UI_WeaponSlot::Of(_view->m_WeaponSlot1)->Init(e.PrimaryWeaponSlotProps);
    UI_WeaponSlot::Of(_view->m_WeaponSlot2)->Init(e.SecondaryWeaponSlotProps);
    _view->m_SkipWeaponOption->SetVisible(e.ShowKeepExistingWeaponButton);
    _view->m_SkipWeaponOption->onClick.Clear();
    // Copied because the button is pressed after the event has been handled.
    auto keep = e.KeepExistingWeaponsCallback;
    _view->m_SkipWeaponOption->onClick.Add([keep] { ExistingWeaponOptionButtonOnClick(keep); });
    if (_waveActionPanel) _waveActionPanel->m_ShowWeaponOptions->Play();
}

void UI_WeaponOptionPage::OnCardDragStart(Game::UI_WeaponOption* card, loom::ui::EventContext& context) {
    if (!_firstTimeDrag) {
        if (_hub) _hub->Publish(TutorialDragWeaponEvent{});
        _firstTimeDrag = true;
    }
    // Stops the card's own drag, so that it stays in the list while the drag image follows the
    // finger.
    context.PreventDefault();
    // OnDrop uses this index to find the card again for its telemetry.
    _onDragWeaponIndex = _view->m_WeaponOptions->GetChildIndex(card);
    card->SetAlpha(0.5f);
    auto* drag = _view->m_DragWeapon;
    drag->m_WeaponIcon->SetURL(card->m_WeaponIcon->m_WeaponIcon->url());
    const loom::Vector2 p = _view->GlobalToLocal(context.inputEvent.position);
    // Centres the image on the finger: at x 400 an image 100 wide is placed at 350.
    drag->SetXY(p.x - drag->width() / 2, p.y - drag->height() / 2);
    drag->SetVisible(true);
    drag->StartDrag(context.inputEvent.touchId);
    UI_DragWeapon::Of(drag)->UpdateDragWeapon(card);
    SetBothSlots("IsInteracting", true);
    SetBothSlots("IsDragging", true);
    // Killed but not forgotten, unlike in StopHints. After a drop on nothing, StartHints therefore
    // still finds a routine held and starts the repeating hints.
    if (_showTutorialCoroutine && _showTutorialCoroutine->IsActive()) _showTutorialCoroutine->Kill();
    _view->m_ShowDragTutorial->SetSelectedIndex(0);
}

// Setting _isDragging here, and not at the start of the drag, means the flag stands for real
// movement; OnCardClick ignores clicks while it is set.
void UI_WeaponOptionPage::OnDragMove() {
    _isDragging = true;
    auto* drag = _view->m_DragWeapon;
    for (auto* slot : {_view->m_WeaponSlot1, _view->m_WeaponSlot2}) {
        // Recomputed for both slots at each move, so leaving a slot clears its mark. A hidden
        // image or a locked slot does not count as a hit.
        const bool hit = drag->visible() && !UI_WeaponSlot::Of(slot)->IsLocked() &&
                         FairyGUIUtility::View::AABB_IsOverlapping(drag, slot);
        SetBool(slot->m_IsCollided, hit);
    }
}

void UI_WeaponOptionPage::OnDrop() {
    auto* drag = _view->m_DragWeapon;
    drag->SetVisible(false);
    _isDragging = false;
    auto dragWeapon = UI_DragWeapon::Of(drag);
    auto collided = [](Game::UI_WeaponSlot* s) { return s->m_IsCollided->selectedPage() == "true"; };
    UI_WeaponOptionProps props;
    // Relies on the marks from the last move and does not test the overlap again. The source card
    // must also still provide its props, otherwise the drop counts as a miss.
    if ((collided(_view->m_WeaponSlot1) || collided(_view->m_WeaponSlot2)) &&
        dragWeapon->TryGetSourceWeaponOptionProps(props)) {
        // If the image overlaps both slots, the first one wins.
        auto* target = collided(_view->m_WeaponSlot1) ? _view->m_WeaponSlot1 : _view->m_WeaponSlot2;
        UI_WeaponSlot::Of(target)->SelectWeapon(props);
        auto* list = _view->m_WeaponOptions;
        // The list is checked again because the index was taken when the drag began. A card that
        // cannot be found skips the telemetry, while the selection above still stands.
        if (_onDragWeaponIndex >= 0 && _onDragWeaponIndex < list->numChildren()) {
            if (auto* card = dynamic_cast<Game::UI_WeaponOption*>(list->GetChildAt(_onDragWeaponIndex));
                card && _hub) {
                auto bound = UI_WeaponOption::Of(card);
                _hub->Publish(
                    MissionSelectWeaponEvent{WeaponID(bound->Props() ? bound->Props()->WeaponSO : nullptr)});
                _hub->Publish(MissionSelectRecommendedWeaponEvent{card->m_Recommend->selectedIndex() != 0});
            }
        }
        _onDragWeaponIndex = 0;
        dragWeapon->DropOnWeaponSlot();
    } else {
        dragWeapon->DropOnNothing();
        // Offers the drag hint again after a miss. A hit does not restart it.
        StartHints(false);
    }
    // Runs after hits and misses alike, so both slots leave the drag state that OnCardDragStart
    // set.
    SetBothSlots("IsDragging", false);
    SetBothSlots("IsInteracting", false);
}

// A click counts just when it lands on the card's skill area, and then opens the skill page for
// that weapon.
void UI_WeaponOptionPage::OnCardClick(Game::UI_WeaponOption* card, loom::ui::EventContext& context) {
    if (_isDragging) return;
    const loom::Vector2 p = card->m_SkillOverlay->GlobalToLocal(context.inputEvent.position);
    // The left and top edges belong to the area, the right and bottom ones do not: with a width of
    // 80, x = 0 counts and x = 80 does not.
    if (p.x < 0 || p.y < 0 || p.x >= card->m_SkillOverlay->width() || p.y >= card->m_SkillOverlay->height())
        return;
    auto bound = UI_WeaponOption::Of(card);
    const auto* weapon = bound && bound->Props() ? Weapon(bound->Props()->WeaponSO) : nullptr;
    const auto* skill =
        weapon ? dynamic_cast<const Weapons::GearSkillSO*>(weapon->mainGearSkillSO.Get()) : nullptr;
    _view->m_ShowSkillPage->SetSelectedPage("true");
    auto* shown = _view->m_MyCatSkillPanel->m_MyCatSkill;
    if (!skill) return;
    shown->m_SkillName->SetText(skill->GearSkillName());
    shown->m_SkillDescription->SetText(skill->GearSkillDescription());
    shown->m_SkillIcon->SetURL(skill->GearSkillIcon());
}

// Also forgets the hint routine, so the next waiting offer starts with none held. The cards stay
// in the list until the next offer and just have their tweens stopped.
void UI_WeaponOptionPage::OnHideWeaponOptionsEvent() {
    if (_waveActionPanel) _waveActionPanel->m_HideWeaponOptions->Play();
    StopHints();
    auto* list = _view->m_WeaponOptions;
    for (int i = 0; i < list->numChildren(); ++i)
        if (auto card = UI_WeaponOption::Of(list->GetChildAt(i))) card->Reset();
}

void UI_WeaponOptionPage::ExistingWeaponOptionButtonOnClick(
    const std::function<void()>& keepExistingWeaponsCallback) {
    // The callback is optional; without one the button does nothing.
    if (keepExistingWeaponsCallback) keepExistingWeaponsCallback();
}

}  // namespace Quillmoor
