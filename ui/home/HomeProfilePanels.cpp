/*
 * Drives the profile card, the edit panel and the first-name step of the home screen. The widget
 * at the end builds the card and edit panel at each opening and links them, so that each can show
 * the other. The name panel is made on request: it proposes a random name, cleans what is typed,
 * and sends it to the backend. On success it saves the onboarding state, publishes an event and
 * runs the caller's callback. Replies can arrive after the panel is gone, so the callbacks test a
 * weak pointer to the panel's _alive flag before they touch it.
 */
#include "ui/home/HomeProfilePanels.h"

#include <cstdlib>

#include "agents/Agent.h"
#include "agents/AgentFSM.h"
#include "agents/AgentStateTypes.h"
#include "agents/player/PlayerManager.h"
#include "backend/client/APIException.h"
#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/AgentDataManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/localization/LocalizationManager.h"
#include "core/util/CommonUtilities.h"
#include "generated/ui/HomeSpace.h"
#include "home/appearance/IsoCatDisplay.h"
#include "platform/engine/Log.h"
#include "ui/home/HomeSpaceScreen.h"
#include "ui/home/HomeSpaceWidgets.h"
#include "ui/particles/ParticleManager.h"

namespace Quillmoor {

namespace {

// Null when there is no player manager, no local player or no state machine yet; callers test the
// result and then skip the UI state change.
Agents::AgentFSM* LocalPlayerFSM() {
    if (!Agents::PlayerManager::HasInstance()) return nullptr;
    Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get();
    return local ? local->GetAgentFSM() : nullptr;
}

// Bytes of the UTF-8 sequence that starts with `lead`; invalid leads count one.
size_t SequenceLength(unsigned char lead) {
    // The lead byte's top bits give the length: 0x41 counts 1, 0xC3 gives 2 because 0xC3 >> 5 is
    // 6, 0xE7 gives 3 and 0xF0 gives 4. A stray continuation byte such as 0x80 matches none of
    // them and counts 1, so callers always move forward.
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

}  // namespace

// ---- profile card and edit panel ------------------------------------------------------

void UI_ProfilePanel::Init() {
    if (!_view) return;
    if (_view->m_isOwnProfile) _view->m_isOwnProfile->SetSelectedIndex(1);
    // Set replaces the handler where Add would stack another, so running Init at each opening
    // leaves one handler per button.
    if (_view->m_BackButton) _view->m_BackButton->onClick.Set([this] { _view->SetVisible(false); });
    if (_view->m_SetttingButton)
        _view->m_SetttingButton->onClick.Set([this] {
            // The card is hidden even when no edit panel is linked.
            _view->SetVisible(false);
            if (m_EditProfilePanel && m_EditProfilePanel->view())
                m_EditProfilePanel->view()->SetVisible(true);
        });
    if (_view->m_ProfileBg)
        MaterialManager::CreateMaterial(MaterialManager::MaterialID::HologramEffect, _view->m_ProfileBg);
}

// Wires the way back to the profile card and fills the list with one icon per character in the
// player's profile. Without the list, the user data or the agent data the back button still works,
// but the list is left as it was.
void UI_EditProfilePanel::Init() {
    if (!_view) return;
    if (_view->m_BackButton)
        _view->m_BackButton->onClick.Set([this] {
            if (m_ProfilePanel && m_ProfilePanel->view()) m_ProfilePanel->view()->SetVisible(true);
            _view->SetVisible(false);
        });
    loom::ui::UIList* list = _view->m_MirelPanel ? _view->m_MirelPanel->m_MirelList : nullptr;
    auto* data = UserRuntimeData::Instance.get();
    auto* agents = AgentDataManager::Instance();
    if (!list || !data || !agents) return;
    // Each opening lists the cats afresh.
    list->RemoveChildrenToPool();
    for (const auto& [instanceId, character] : data->playerProfile.Characters()) {
        const auto id = character.id();
        // The id is text and the lookup takes a number, so "12" is looked up as 12. A character
        // without an id gets no definition.
        const CatCharacterSO* cat = id ? agents->GetCharacterSO(std::atoi(id->c_str())) : nullptr;
        auto* icon = dynamic_cast<HomeSpace::UI_MirelIcon*>(list->AddItemFromPool());
        if (!icon || !icon->m_MirelIcon) continue;
        // An unknown character sets an empty URL, because a pooled icon may still carry the
        // picture from its last use.
        icon->m_MirelIcon->SetURL(cat ? cat->_icon.key() : std::string());
    }
}

// ---- first display name ---------------------------------------------------------------

UI_FirstTimeSetPlayerNamePanel::UI_FirstTimeSetPlayerNamePanel(
    std::shared_ptr<HomeSpace::UI_FirstTimeSetPlayerNamePanel> view)
    : _view(std::move(view)) {}

UI_FirstTimeSetPlayerNamePanel::~UI_FirstTimeSetPlayerNamePanel() = default;

// Compares the locale's name, not a code, so these strings have to match the names of the
// configured locales exactly. MaxChars uses the answer to pick the limit.
bool UI_FirstTimeSetPlayerNamePanel::IsChineseJapaneseKorean() {
    const std::string name = Localization::LocalizationData::GetSelectedLocale().name;
    return name == "Chinese (Simplified)" || name == "Chinese (Traditional)" || name == "Japanese" ||
           name == "Korean";
}

// Counts units without converting the text. A four-byte sequence lies outside the basic plane and
// takes a surrogate pair, so it counts 2; the others count 1. For example "A", a three-byte
// character and an emoji of four bytes give 1 + 1 + 2 = 4.
int UI_FirstTimeSetPlayerNamePanel::Utf16Length(std::string_view text) {
    int units = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

// Copies the text one sequence at a time and leaves out control characters, then cuts the result.
// Filtering comes first so that dropped characters do not use up the limit: with a limit of 4,
// "ab", a line feed and "cd" become "abcd".
std::string UI_FirstTimeSetPlayerNamePanel::PlainName(std::string_view text, int limit) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A sequence cut off at the end of the text is shortened to the bytes that are there, so
        // the read below stays in range.
        size_t length = std::min(SequenceLength(lead), text.size() - i);
        const bool c0 = lead < 0x20 || lead == 0x7F;
        const bool c1 = lead == 0xC2 && length == 2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (!c0 && !c1) plain.append(text.substr(i, length));
        i += length;
    }
    // The cut keeps whole characters: a pair of UTF-16 units is kept or dropped together.
    return CommonUtilities::ClampString(plain, limit);
}

void UI_FirstTimeSetPlayerNamePanel::Init(std::function<void()> onConfirmNameSuccess,
                                          HomeSpaceViewLogic* homeSpaceViewLogic,
                                          loom::ui::UIObject* loading) {
    // Stored before the early return below, as the reply handlers and the cat display use these
    // fields.
    _onConfirmNameSuccess = std::move(onConfirmNameSuccess);
    _loading = loading;
    _homeSpaceViewLogic = homeSpaceViewLogic;
    std::optional<Localization::Models::RandomPlayerName> names;
    if (Localization::LocalizationManager::TryGetRandomPlayerNameLocalContent(names)) {
        _randomPlayerName = std::move(names);
    } else {
        // Not fatal: the random button then does nothing and the player can still type a name.
        loom::Log::Error("UI_FirstTimeSetPlayerNamePanel.Init(): cannot get random player name.");
    }
    // Puts the local player into the full-screen UI state; OnConfirmNameSuccess takes it out
    // again.
    if (Agents::AgentFSM* fsm = LocalPlayerFSM())
        fsm->Local_EnterUIState(Agents::EAgentState::ViewFullScreenUI);
    HomeSpace::UI_ChangeNamePanel* form = _view ? _view->m_ChangeNamePanel : nullptr;
    if (!form) return;
    if (form->m_TextCount) form->m_TextCount->SetText("0/" + std::to_string(MaxChars()));
    if (form->m_RandomNameButton)
        form->m_RandomNameButton->onClick.Set([this] { RandomNameButtonOnClick(); });
    if (form->m_DisplayNameInputBox)
        form->m_DisplayNameInputBox->onChanged.Set([this] { DisplayNameInputBoxOnChanged(); });
    if (form->m_ConfirmNameButton)
        form->m_ConfirmNameButton->onClick.Set([this] { ConfirmNameButtonOnClick(); });
    _isConfirmNameButtonCooldown = false;
    // Fills the box with a first proposal through the same path as a click, which also refreshes
    // the counter set above.
    RandomNameButtonOnClick();
    SetupDisplayMirel();
}

void UI_FirstTimeSetPlayerNamePanel::RandomNameButtonOnClick() {
    HomeSpace::UI_ChangeNamePanel* form = _view ? _view->m_ChangeNamePanel : nullptr;
    if (!_randomPlayerName || !form || !form->m_DisplayNameInputBox) return;
    // Four random digits follow the name. SetText is followed by a direct call to the change
    // handler, so a proposal too long for the locale is cut like typed text.
    form->m_DisplayNameInputBox->SetText(_randomPlayerName->GetRandomName() +
                                         Localization::Models::RandomPlayerName::GetRandomDigit(4));
    DisplayNameInputBoxOnChanged();
}

// Writes the cleaned text back into the box, so the player sees what would be sent. The counter
// uses the same unit as the limit: seven plain letters show "7/20", or "7/10" in the three
// languages with the shorter limit.
void UI_FirstTimeSetPlayerNamePanel::DisplayNameInputBoxOnChanged() {
    HomeSpace::UI_ChangeNamePanel* form = _view ? _view->m_ChangeNamePanel : nullptr;
    if (!form || !form->m_DisplayNameInputBox) return;
    const int limit = MaxChars();
    const std::string text = PlainName(form->m_DisplayNameInputBox->text(), limit);
    form->m_DisplayNameInputBox->SetText(text);
    if (form->m_TextCount)
        form->m_TextCount->SetText(std::to_string(Utf16Length(text)) + "/" + std::to_string(limit));
}

void UI_FirstTimeSetPlayerNamePanel::EnableConfirmNameButton(bool isEnabled) {
    HomeSpace::UI_ChangeNamePanel* form = _view ? _view->m_ChangeNamePanel : nullptr;
    if (!form || !form->m_ConfirmNameButton) return;
    form->m_ConfirmNameButton->SetGrayed(!isEnabled);
    form->m_ConfirmNameButton->SetTouchable(isEnabled);
}

// Sends the name unless a request is already running or nothing is left after cleaning. The flag
// is set before the request starts and cleared when either reply has been handled, so a second
// click in between does nothing.
void UI_FirstTimeSetPlayerNamePanel::ConfirmNameButtonOnClick() {
    HomeSpace::UI_ChangeNamePanel* form = _view ? _view->m_ChangeNamePanel : nullptr;
    if (_isConfirmNameButtonCooldown || !form || !form->m_DisplayNameInputBox) return;
    // Cleaned again here, so the name sent obeys the rules whatever the box holds at this moment.
    const std::string name = PlainName(form->m_DisplayNameInputBox->text(), MaxChars());
    if (name.empty()) return;
    _isConfirmNameButtonCooldown = true;
    if (_loading) _loading->SetVisible(true);
    EnableConfirmNameButton(false);
    APIs::API::DataForUpdateProfile data;
    data.display_name = name;
    // The callbacks hold only a weak pointer. Once the panel is destroyed, its _alive flag goes
    // too, and a late reply is dropped before this is used.
    std::weak_ptr<bool> alive = _alive;
    APIs::APIManager::UpdateProfile(
        std::move(data),
        [this, alive] {
            if (!alive.expired()) OnConfirmNameSuccess();
        },
        [this, alive](const APIs::APIException* apiException, const std::exception* exception) {
            if (!alive.expired()) OnConfirmNameFail(apiException, exception);
        },
        false);
}

// Finishes the step in order: onboarding state first, then the player's UI state, the event and
// the caller's callback. Without a loaded profile the save is skipped and the rest still runs.
loom::Task<void> UI_FirstTimeSetPlayerNamePanel::OnConfirmNameSuccess() {
    // Taken before the first suspension, because the panel may be destroyed while the save is
    // awaited and its members could not be read then.
    std::weak_ptr<bool> alive = _alive;
    if (_loading) _loading->SetVisible(false);
    auto* data = UserRuntimeData::Instance.get();
    if (data && data->playerProfile.Profile()) {
        APIProfile& profile = *data->playerProfile.Profile();
        if (!profile.skipTutorial) profile.skipTutorial.emplace();
        // A missing details record counts as not claimed, so the player goes on to the gacha
        // ticket step; one who has claimed the first draw is marked Completed.
        const bool claimedFirstDraw = profile.details && profile.details->claimedFirstDraw;
        profile.skipTutorial->OnboardingState =
            claimedFirstDraw ? EOnboardingState::Completed : EOnboardingState::GetDrawGachaTicket;
        co_await APIs::APIManager::TryUpdateTutorialSaveAsync(*profile.skipTutorial);
    }
    // From here on members are used again, so a panel that went away during the save must stop
    // here.
    if (alive.expired()) co_return;
    if (Agents::AgentFSM* fsm = LocalPlayerFSM()) fsm->Local_ExitUIState();
    _isConfirmNameButtonCooldown = false;
    EnableConfirmNameButton(true);
    if (IMessageHub* hub = _homeSpaceViewLogic ? _homeSpaceViewLogic->hub() : nullptr)
        hub->Publish(ConfirmPlayerNameSuccessEvent{});
    if (_view) _view->SetVisible(false);
    // Last, after the panel is hidden and its own state restored, since the callback may start the
    // next step of the screen.
    if (_onConfirmNameSuccess) _onConfirmNameSuccess();
}

// Gives the button back for another try. Only status 400 plays the name-exists animation; on other
// failures, including those with no API exception, the loading sign simply disappears.
void UI_FirstTimeSetPlayerNamePanel::OnConfirmNameFail(const APIs::APIException* apiException,
                                                       const std::exception*) {
    if (_loading) _loading->SetVisible(false);
    HomeSpace::UI_ChangeNamePanel* form = _view ? _view->m_ChangeNamePanel : nullptr;
    if (apiException && apiException->info.statusCode == 400 && form && form->m_ShowNameExists)
        form->m_ShowNameExists->Play();
    _isConfirmNameButtonCooldown = false;
    EnableConfirmNameButton(true);
}

// Asks over the hub for a cat to be spawned and passes a callback that receives it. The callback
// checks _alive, as the spawn may finish after the panel has gone.
void UI_FirstTimeSetPlayerNamePanel::SetupDisplayMirel() {
    IMessageHub* hub = _homeSpaceViewLogic ? _homeSpaceViewLogic->hub() : nullptr;
    if (!hub) return;
    std::weak_ptr<bool> alive = _alive;
    hub->Publish(
        SpawnSetPlayerNameMirelEvent{[this, alive](loom::GameObject* cat, Home::IsoCatDisplay* display) {
            if (!alive.expired()) OnCatDisplaySet(cat, display);
        }});
}

void UI_FirstTimeSetPlayerNamePanel::OnCatDisplaySet(loom::GameObject* cat, Home::IsoCatDisplay* display) {
    // The holder shows the spawned object inside the panel's view. Either pointer is handled on
    // its own, so a missing display only costs the animation.
    if (_view && _view->m_CatHolder) _view->m_CatHolder->SetNativeObject(cat);
    if (display) display->Local_SetAllAnimatorTrigger("Chanting2Trigger");
}

// ---- the widget -----------------------------------------------------------------------

namespace {

// Owns the three panels. The card and edit panel need their views from the phone layout and exist
// as a pair or not at all; the name panel creates its own view when asked.
class HomeProfilePanelsWidget final : public IHomeSpaceWidget {
public:
    void Open(HomeSpaceViewLogic&, loom::ui::UIComponent* phoneView) override {
        auto* phone = dynamic_cast<HomeSpace::UI_HomeSpaceView_Mobile*>(phoneView);
        _profile.reset();
        _edit.reset();
        if (!phone || !phone->m_ProfilePanel || !phone->m_EditProfilePanel) return;
        _profile = std::make_unique<UI_ProfilePanel>(phone->m_ProfilePanel);
        _edit = std::make_unique<UI_EditProfilePanel>(phone->m_EditProfilePanel);
        // Linked before either Init. The pointers do not own, which works because both panels are
        // created and dropped together.
        _profile->m_EditProfilePanel = _edit.get();
        _edit->m_ProfilePanel = _profile.get();
        _profile->Init();
        _edit->Init();
        // The player's own card opens from their name in the top bar.
        if (phone->m_TopBar && phone->m_TopBar->m_PlayerName) {
            // The handler takes the two views and not the widget, so it does not depend on the
            // panel objects.
            loom::ui::UIComponent* card = phone->m_ProfilePanel;
            loom::ui::UIComponent* edit = phone->m_EditProfilePanel;
            phone->m_TopBar->m_PlayerName->onClick.Set([card, edit] {
                edit->SetVisible(false);
                card->SetVisible(true);
            });
        }
    }
    void Release(HomeSpaceViewLogic&) override {
        _profile.reset();
        _edit.reset();
        // The name view was added to the phone view by this widget, so it is taken out here. The
        // other two views belong to the layout and stay.
        if (_namePanel && _namePanel->view()) _namePanel->view()->RemoveFromParent();
        _namePanel.reset();
    }
    // Returns false when there is no phone view or the view cannot be created. In that case the
    // callback has not been stored and will not run, so the caller has to carry on by itself.
    bool ShowFirstTimeSetPlayerNamePanel(HomeSpaceViewLogic& screen,
                                         std::function<void()> onConfirmNameSuccess) override {
        HomeSpace::UI_HomeSpaceView_Mobile* phone = screen.phoneView();
        if (!phone) return false;
        auto view = HomeSpace::UI_FirstTimeSetPlayerNamePanel::CreateInstance();
        if (!view) return false;
        // A second request replaces the first panel; its view is removed so that two do not lie on
        // top of each other.
        if (_namePanel && _namePanel->view()) _namePanel->view()->RemoveFromParent();
        view->SetName("FirstTimeSetPlayerNamePanel");
        phone->AddChild(view);
        view->SetSize(phone->width(), phone->height());
        _namePanel = std::make_unique<UI_FirstTimeSetPlayerNamePanel>(view);
        // The panel must already be in the member when Init runs, so that the callbacks it hands
        // out refer to an object that stays alive.
        _namePanel->Init(std::move(onConfirmNameSuccess), &screen, phone->m_Loading);
        return true;
    }

private:
    std::unique_ptr<UI_ProfilePanel> _profile;
    std::unique_ptr<UI_EditProfilePanel> _edit;
    std::unique_ptr<UI_FirstTimeSetPlayerNamePanel> _namePanel;
};

}  // namespace

void InstallHomeProfilePanels() {
    HomeSpaceWidgets::Install(HomeSpaceWidgetSlot::ProfilePanels,
                              std::make_shared<HomeProfilePanelsWidget>());
}

}  // namespace Quillmoor
