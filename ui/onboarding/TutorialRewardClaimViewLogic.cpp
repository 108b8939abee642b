/*
 * Fills the tutorial reward screen and runs its Continue button. CreateView records the finished
 * map, wires the buttons and fills the reward list, then plays the fade-in, which leads to the
 * reward page and its show transition. A label in that transition calls ShowRewardDetails, which
 * blurs the list, adds the aura and asks for the cat model. The model arrives by callback and
 * Continue finishes in a coroutine, so both can outlive the screen; each holds its own pointer to
 * the view and checks that it is not disposed before touching widgets.
 */
#include "ui/onboarding/TutorialRewardClaimViewLogic.h"

#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/ui/FairyGUIUtility.h"
#include "core/ui/QuillmoorFairyGUIUtility.h"
#include "generated/ui/TutorialRewardClaim.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/engine/Log.h"
#include "ui/onboarding/RewardDefinitions.h"

namespace Quillmoor {

namespace TutorialRewardClaim {

namespace {
// Rarity counts from 1 and controller pages from 0, so rarity 4 selects page 3. Rarities 0 and 1
// both land on page 0, because the clamp keeps the index from going negative.
void SelectRarity(loom::ui::Controller* rarity, int32_t value) {
    if (rarity) rarity->SetSelectedIndex(std::max(0, value - 1));
}
}  // namespace

// The page is chosen before the null check, so an entry without a cat still shows the character
// layout, with whatever icon and rarity it already had.
void ShowCharacter(UI_RewardItem& item, const CatCharacterSO* cat) {
    if (item.m_Type) item.m_Type->SetSelectedPage("Character");
    if (!cat) return;
    if (item.m_CharacterIcon) item.m_CharacterIcon->SetURL(cat->_icon.key());
    SelectRarity(item.m_Rarity, static_cast<int32_t>(cat->Rarity()));
    QuillmoorFairyGUIUtility::ShowAttributes(cat->Attributes(), item.m_Attribute1, item.m_Attribute2);
}

void ShowWeapon(UI_RewardItem& item, const BaseWeaponSO* weapon,
                const std::vector<EAttribute>& baseAttributes) {
    if (item.m_Type) item.m_Type->SetSelectedPage("Weapon");
    if (!weapon) return;
    if (item.m_WeaponIcon) item.m_WeaponIcon->SetURL(weapon->icon);
    SelectRarity(item.m_Rarity, weapon->rarity);
    if (item.m_Origins) {
        // Entries are pooled, so a reused one may still carry the origins of an earlier weapon;
        // they go back to the pool before the new ones are added.
        item.m_Origins->RemoveChildrenToPool();
        for (const auto& origin : weapon->origins) {
            auto* entry = dynamic_cast<UI_Origin*>(item.m_Origins->AddItemFromPool());
            const OriginSO* data = origin.Get();
            if (entry && entry->m_OriginIcon && data) entry->m_OriginIcon->SetURL(data->icon);
        }
    }
    QuillmoorFairyGUIUtility::ShowAttributes(baseAttributes, item.m_Attribute1, item.m_Attribute2);
}

// An empty icon leaves the loader as it is, while the amount is written regardless.
void ShowItem(UI_RewardItem& item, const std::string& icon, int32_t amount) {
    if (item.m_Type) item.m_Type->SetSelectedPage("Item");
    if (!icon.empty() && item.m_ItemIcon) item.m_ItemIcon->SetURL(icon);
    if (item.m_Count) item.m_Count->SetText(std::to_string(amount));
}

void ShowSablePhoton(UI_RewardItem& item, int32_t amount) {
    if (item.m_Type) item.m_Type->SetSelectedPage("SablePhoton");
    if (item.m_Count) item.m_Count->SetText(std::to_string(amount));
    // The entry is left fully transparent, so whoever uses it has to raise the alpha before the
    // player can see it.
    item.SetAlpha(0.0f);
}

void ShowSableGamma(UI_RewardItem& item, int32_t amount) {
    if (item.m_Type) item.m_Type->SetSelectedPage("SableGamma");
    if (item.m_Count) item.m_Count->SetText(std::to_string(amount));
    item.SetAlpha(0.0f);
}

}  // namespace TutorialRewardClaim

using namespace TutorialRewardClaim;

namespace {

// A replacement lookup takes precedence, even when it returns null; the definitions are asked only
// when none is set.
const CatCharacterSO* FindCat(int32_t id) {
    if (TutorialRewardClaimViewLogic::findCat) return TutorialRewardClaimViewLogic::findCat(id);
    return RewardDefinitions::Cat(id);
}

const BaseWeaponSO* FindWeapon(int32_t id) {
    if (TutorialRewardClaimViewLogic::findWeapon) return TutorialRewardClaimViewLogic::findWeapon(id);
    return RewardDefinitions::Weapon(id);
}

// A key absent from the table is shown as its own text, so a label is never blank for want of a
// translation.
std::string Localized(const std::string& table, const std::string& key) {
    return Localization::LocalizationManager::GetLocaleString(table, key).value_or(key);
}

}  // namespace

TutorialRewardClaimViewLogic::TutorialRewardClaimViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id) {}

void TutorialRewardClaimViewLogic::CreateView(const ViewInfo* viewInfo) {
    ViewLogic::CreateView(viewInfo);
    _view = RootAs<UI_TutorialRewardClaimView>();
    // This comes before the check for a view, so the progress is recorded even if the layout has
    // no root of the expected type.
    if (auto* onboarding = Onboarding::Instance()) onboarding->CompleteFirstTutorialMap();
    AudioService::SetState("ChooseBGM", "MissionComplete");
    if (!_view) return;
    // The click sound is added rather than set, so the weapon button can take its second handler
    // further down and keep both.
    for (auto* button : {_view->m_GetCharacterButton, _view->m_GetWeaponButton}) {
        if (button) button->onClick.Add([] { AudioService::PostButtonClickEvent(); });
    }
    const CatCharacterSO* cat = FindCat(RewardCatID);
    const BaseWeaponSO* weapon = FindWeapon(RewardWeaponID);
    // The hook has to be in place before the transition plays, or the label would pass with
    // nothing attached to it.
    if (_view->m_ShowReward)
        _view->m_ShowReward->SetHook("BlurBackground",
                                     [this, cat, weapon] { ShowRewardDetails(cat, weapon); });
    if (_view->m_ContinueButton) {
        _view->m_ContinueButton->SetTouchable(true);
        _view->m_ContinueButton->onClick.Set([this] { (void)ContinueButtonOnClickAsync(); });
    }
    if (_view->m_Continue) _view->m_Continue->SetVisible(true);
    // The handlers hang on the view's own widgets: they hold it weakly, or
    // the view would keep itself alive.
    std::weak_ptr<UI_TutorialRewardClaimView> weak = _view;
    if (_view->m_GetWeaponButton) {
        _view->m_GetWeaponButton->onClick.Add([weak] {
            auto view = weak.lock();
            // Takes off the blur that ShowRewardDetails put on the main page, so the list can be
            // read again.
            if (view && view->m_MainPage) view->m_MainPage->SetFilter(std::nullopt);
        });
    }
    SetupRewardDisplay(cat, weapon);
    // The reward page comes with its show transition, whose "BlurBackground"
    // label brings the details (the layout links no transition to a page).
    auto showCharacterReward = [weak] {
        auto view = weak.lock();
        if (!view) return;
        if (view->m_Page) view->m_Page->SetSelectedPage("ShowCharacterReward");
        if (view->m_ShowReward) view->m_ShowReward->Play();
    };
    if (_view->m_FadeIn) {
        // With a fade-in, the reward page waits for its end; without one, it is shown at once, so
        // the details appear either way.
        _view->m_FadeIn->Play(showCharacterReward);
    } else {
        showCharacterReward();
    }
}

// Appends the cat, the weapon and then the bundle's items, in that order. The list is not emptied
// first, so this is meant to run once for a view; two items in the bundle make four entries.
void TutorialRewardClaimViewLogic::SetupRewardDisplay(const CatCharacterSO* cat, const BaseWeaponSO* weapon) {
    if (!_view || !_view->m_MainPage || !_view->m_MainPage->m_Rewards) return;
    auto* list = _view->m_MainPage->m_Rewards;
    auto next = [list]() { return dynamic_cast<UI_RewardItem*>(list->AddItemFromPool()); };
    if (auto* entry = next()) ShowCharacter(*entry, cat);
    if (auto* entry = next()) {
        std::vector<EAttribute> attributes;
        // Without a weapon or a source for its attributes the vector stays empty, and the entry is
        // still filled.
        if (weapon && weaponBaseAttributes) attributes = weaponBaseAttributes(*weapon);
        ShowWeapon(*entry, weapon, attributes);
    }
    if (auto* details = _view->m_WeaponRewardDetails) {
        if (weapon && details->m_WeaponIcon) details->m_WeaponIcon->SetURL(weapon->icon);
        if (details->m_ItemName && weapon)
            details->m_ItemName->SetText(
                Localized("WeaponLocalization", std::to_string(weapon->baseWeaponID) + "_Name"));
        if (details->m_Rarity && weapon) details->m_Rarity->SetSelectedIndex(std::max(0, weapon->rarity - 1));
    }
    if (auto* details = _view->m_CharacterRewardDetails) {
        // The key is built from the id: a cat with id 51 is looked up as "C_51_Name", whereas
        // weapon keys have no prefix.
        if (details->m_ItemName && cat)
            details->m_ItemName->SetText(
                Localized("CharacterLocalization", "C_" + std::to_string(cat->id) + "_Name"));
        if (details->m_Rarity && cat)
            details->m_Rarity->SetSelectedIndex(std::max(0, static_cast<int32_t>(cat->Rarity()) - 1));
    }
    OnboardingRewardItems items;
    Onboarding::ClaimMachineGunCampaignReward(items);
    for (const auto& [id, quantity] : items) {
        if (auto* entry = next()) ShowItem(*entry, itemIcon ? itemIcon(id) : std::string(), quantity);
    }
}

void TutorialRewardClaimViewLogic::ShowRewardDetails(const CatCharacterSO* cat, const BaseWeaponSO* weapon) {
    if (!_view) return;
    FairyGUIUtility::Effect::CreateBlurFilter(_view->m_MainPage, 0.5f);
    if (createParticle) createParticle(RewardAuraEffect, _view->m_holder);
    if (!spawnRewardMirel) return;
    auto view = _view;
    // The trigger is copied now, so the later callback needs neither the weapon nor this object.
    std::string trigger = weapon ? weapon->selectCharacterAnimation : std::string();
    spawnRewardMirel(cat, RewardWeaponID,
                     [view, trigger](loom::GameObject* object, IRewardCatDisplay* display) {
                         // The model may come after Continue removed the
                         // screen: its widgets are gone then.
                         if (view->isDisposed()) return;
                         // Placing comes before the display check, so an object without a cat
                         // display is still put in the holder.
                         if (placeInHolder && view->m_CharacterRewardDetails)
                             placeInHolder(object, view->m_CharacterRewardDetails->m_CharacterHolder);
                         if (!display) return;
                         display->HideCatDisplay(false);
                         display->SetAimDirection(-1.0f, -0.05f);
                         display->SetAllAnimatorTrigger("FadeIn");
                         if (!trigger.empty()) display->SetAllAnimatorTrigger(trigger);
                     });
}

// Hides the button for the whole wait, so a second tap cannot start another completion. The local
// copy of the view and the saved text are what the code after the wait uses; no member is touched
// there.
loom::Task<void> TutorialRewardClaimViewLogic::ContinueButtonOnClickAsync() {
    if (messageHub) messageHub->Publish<TutorialRewardClaimCheckAPIStartEvent>();
    auto view = _view;
    if (!view) co_return;
    std::string text = view->m_ContinueText ? view->m_ContinueText->text() : std::string();
    if (view->m_ContinueButton) view->m_ContinueButton->SetVisible(false);
    if (view->m_ContinueText)
        view->m_ContinueText->SetText(Localized("TranslationTable", "EnteringLoginMessage"));
    auto complete = Onboarding::TryCompleteOnboardingAsync();
    bool ok = co_await complete;
    // On success the screen has been removed (its widgets disposed) before
    // the loading screen opened; touch them only while it stands.
    if (view->isDisposed()) co_return;
    if (ok) {
        // The screen still stands after a success, so the handler is dropped and the button stays
        // hidden.
        if (view->m_ContinueButton) view->m_ContinueButton->onClick.Clear();
        co_return;
    }
    // After a failure the button and its former text return, and the player can try again.
    if (view->m_ContinueButton) view->m_ContinueButton->SetVisible(true);
    if (view->m_ContinueText) view->m_ContinueText->SetText(text);
}

}  // namespace Quillmoor
