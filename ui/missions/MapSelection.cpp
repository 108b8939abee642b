/*
 * Fills the map selection popup and turns its buttons into game launches, page switches or trips
 * to the mission list. MapSelectionViewLogic owns the popup: on creation it blocks lobby input and
 * a set of UI toggles, then builds the quick selection view, and on removal it undoes both. The
 * quick view reads the player's progress once, shows each gated button as open or locked, and
 * gives it a matching click handler. Room creation and joining run through the active-view
 * controller, whose page changes start the work of the page shown. Closing goes through the
 * MapSelection toggle, and the popup removes itself when the toggle's response event arrives.
 */
#include "ui/missions/MapSelection.h"

#include <string>
#include <vector>

#include "backend/player/UserRuntimeData.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "core/util/CommonUtilities.h"
#include "generated/ui/Dialog.h"
#include "generated/ui/MapSelection.h"
#include "net/TeamManager.h"
#include "net/context/GameContext.h"
#include "platform/engine/Wait.h"
#include "platform/ui/Controller.h"
#include "ui/dialog/DialogPanel.h"

namespace Quillmoor {

using Maps::Models::GameContext;
using GameParameters = Networking::Models::CreateGameParameters;
using MapId = Common::Models::MapId;

namespace {

// A null button is skipped, so children that a package may lack can be passed in unchecked.
template <class F>
void OnClick(loom::ui::UIObject* button, F handler) {
    if (button) button->onClick.Add(std::function<void()>(std::move(handler)));
}

void SetIndex(loom::ui::Controller* controller, int index) {
    if (controller) controller->SetSelectedIndex(index);
}

// Without player data or a profile this reports planet 1, mission 0, which counts as no progress,
// so a positive unlock stage keeps its buttons locked.
std::pair<int32_t, int32_t> LastCompletedMission() {
    auto* data = UserRuntimeData::Instance.get();
    if (data && data->playerProfile.Profile()) return data->playerProfile.Profile()->LastCompletedMission();
    return {1, 0};
}

// The mission whose completion opens the campaigns, as the lock names it:
// the first shipped mission, in the catalogue's order, that the unlock rule
// opens them after (the rule counts missions of the first planet no catalogue
// may hold); the rule's own mission when no catalogue is loaded.
std::string CampaignUnlockMission() {
    auto* maps = MapDataManager::Instance();
    if (const MapListSO* list = maps ? maps->MapList() : nullptr) {
        for (const auto& ref : list->MissionMapDataList) {
            const MapDataSO* map = ref.Get();
            if (!map || map->MissionID.empty()) continue;
            // A throwaway profile carrying only this mission's id goes through the same conversion
            // and rule as the real player's, so the mission named on the lock cannot disagree with
            // the gate itself. If the unlock stage were 4 and the catalogue held 1-1, 1-3 and 1-5,
            // the result would be 1-5, the first one that really opens the campaigns.
            APIProfile completed;
            completed.missionId = map->MissionID;
            if (MapSelectionUnlocks::From(completed.LastCompletedMission()).campaigns) return map->MissionID;
        }
    }
    // Also reached when a catalogue is loaded but none of its missions satisfies the rule.
    return "1-" + std::to_string(UI_QuickMapSelectionView::UNLOCK_CAMPAIGN_STAGE_ID);
}

// The event's enum value serves as the mission number under the Special planet, so renumbering
// ESpecialEvents changes which map is launched.
MapId SpecialMap(ESpecialEvents event) {
    return MapId(EPlanetID::Special, static_cast<int32_t>(event));
}

// When no createGame service is set, the request is dropped and the click launches nothing.
void CreateGame(const GameParameters& parameters) {
    if (auto& create = SelectionScreenServices::Current().createGame) create(parameters);
}

// Locking on creation and unlocking on removal both walk this one list, so a toggle added here is
// also released again.
const EUIToggle kLockedToggles[] = {EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station,
                                    EUIToggle::BuildMode};

}  // namespace

// Mission numbers are compared on planet 1 only; a last mission on any other planet opens
// everything. If a stage were 5, {1, 4} would stay locked, while {1, 5} and {2, 1} would be open,
// the stage itself being included.
MapSelectionUnlocks MapSelectionUnlocks::From(std::pair<int32_t, int32_t> last) {
    const auto [planet, mission] = last;
    MapSelectionUnlocks u;
    u.quickMatch = !(planet == 1 && mission < UI_QuickMapSelectionView::UNLOCK_QUICKMATCH_STAGE_ID);
    u.campaigns = !(planet == 1 && mission < UI_QuickMapSelectionView::UNLOCK_CAMPAIGN_STAGE_ID);
    u.rooms = u.quickMatch;
    return u;
}

// -- the selection half

UI_QuickMapSelectionView::UI_QuickMapSelectionView(MapSelection::UI_QuickMapSelectionView* view)
    : _view(view) {}

// The room views are created near the end, so an early return leaves them null, and the methods
// that use them check for that. Most handlers capture this, so the object has to live as long as
// the view can still fire clicks.
void UI_QuickMapSelectionView::Initialize(TokenList& tokenList, IMessageHub* messageHub,
                                          std::function<void()> OnBackButtonClicked) {
    using namespace MapSelection;
    _hub = messageHub;
    if (!_view) return;
    auto& v = *_view;
    // Wired before the check for the required buttons, so the player can still leave when the
    // package lacks one of them.
    OnClick(v.m_BackButton, [OnBackButtonClicked] {
        AudioService::PostButtonCloseEvent();
        if (OnBackButtonClicked) OnBackButtonClicked();
    });

    auto* first =
        v.m_buttonList ? v.m_buttonList->GetChild<UI_QuickMapSelectionFirstItem>("FirstItem") : nullptr;
    auto* quickMatch =
        v.m_buttonList ? v.m_buttonList->GetChild<UI_QuickMapSelectionButton>("QuickMatch") : nullptr;
    auto* campaign1 =
        v.m_buttonList ? v.m_buttonList->GetChild<UI_QuickMapSelectionButton>("Campaign1") : nullptr;
    auto* campaign2 =
        v.m_buttonList ? v.m_buttonList->GetChild<UI_QuickMapSelectionButton>("Campaign2") : nullptr;
    // The orb and boss chapters' buttons, the curse room's, the tower
    // defence's and the roguelike round's; a package without one still
    // offers the others.
    struct ChapterButton {
        const char* name;
        ESpecialEvents map;
        const char* quest;
        UI_QuickMapSelectionButton* button = nullptr;
    };
    std::vector<ChapterButton> chapters;
    for (ChapterButton chapter : {ChapterButton{"Campaign3", ESpecialEvents::Campaign003_Orb, "camp003"},
                                  ChapterButton{"Campaign6", ESpecialEvents::Campaign006_Boss, "camp006"},
                                  ChapterButton{"CurseRoom", ESpecialEvents::CurseRoom, "curse001"},
                                  ChapterButton{"TowerDefence", ESpecialEvents::TowerDefence, "TowerDefence"},
                                  ChapterButton{"Roguelike", ESpecialEvents::Roguelike, "rogue001"}}) {
        chapter.button =
            v.m_buttonList ? v.m_buttonList->GetChild<UI_QuickMapSelectionButton>(chapter.name) : nullptr;
        // Only buttons that were found are kept, which is why the later loops use chapter.button
        // without a null check.
        if (chapter.button) chapters.push_back(chapter);
    }
    CommonUtilities::WarnIfNull("UI_QuickMapSelectionView", quickMatch, "QuickMatch");
    CommonUtilities::WarnIfNull("UI_QuickMapSelectionView", campaign1, "Campaign1");
    CommonUtilities::WarnIfNull("UI_QuickMapSelectionView", campaign2, "Campaign2");
    // The package must hold all four buttons; without them there is nothing to set up.
    if (!first || !quickMatch || !campaign1 || !campaign2) return;

    OnClick(first->m_MissionButton, [this] {
        if (_hub) {
            _hub->Publish(MissionButtonEvent{});
            _hub->Publish(ShowMissionSelectionPanelEvent{true, GameContext::JustEnded().HasJustWinMission});
        }
        ViewHelper::AddPopup(EViewLogicID::MissionSelection, {}, true);
        AudioService::PostButtonClickEvent();
    });
    OnClick(first->m_TrainingButton, [] {
        CreateGame(GameParameters(SpecialMap(ESpecialEvents::TrainingRoom), ""));
        AudioService::PostButtonClickEvent();
    });

    std::vector<UI_QuickMapSelectionButton*> buttons{quickMatch, campaign1, campaign2};
    for (const ChapterButton& chapter : chapters) buttons.push_back(chapter.button);
    // Every button starts out unlocked here; the checks below then lock those the player has not
    // earned.
    for (auto* button : buttons) {
        SetIndex(button->m_isTimeRemain, 0);
        SetIndex(button->m_islock, 0);
    }
    SetIndex(quickMatch->m_isWarning, 1);

    // Progress is read once, so a mission completed later changes the locks only when Initialize
    // runs for a new popup.
    const MapSelectionUnlocks unlocks = MapSelectionUnlocks::From(LastCompletedMission());
    // This changes only the look of the button, which stays clickable. The caller must also pick
    // the handler, and for a locked button that is ToMissionPage, which takes the player to where
    // the unlock can be earned.
    auto lock = [](UI_QuickMapSelectionButton* button, const std::string& mission) {
        SetIndex(button->m_islock, 1);
        if (button->m_UnlockText)
            button->m_UnlockText->SetText(Localization::LocalizationData::GetLocaleString(
                "MissionLocalization", "CompleteMissionToUnlock", mission));
    };
    if (!unlocks.quickMatch) {
        lock(quickMatch, "1-" + std::to_string(UNLOCK_QUICKMATCH_STAGE_ID));
        OnClick(quickMatch, [this] { ToMissionPage(); });
    } else {
        OnClick(quickMatch, [this] { LeftButtonOnClick(); });
    }
    if (!unlocks.campaigns) {
        // Looked up once because it may walk the whole catalogue, and both campaigns and all
        // chapters share the same gate.
        const std::string unlockMission = CampaignUnlockMission();
        lock(campaign1, unlockMission);
        lock(campaign2, unlockMission);
        OnClick(campaign1, [this] { ToMissionPage(); });
        OnClick(campaign2, [this] { ToMissionPage(); });
        for (const ChapterButton& chapter : chapters) {
            lock(chapter.button, unlockMission);
            OnClick(chapter.button, [this] { ToMissionPage(); });
        }
    } else {
        OnClick(campaign1, [this] { Campaign1ButtonOnClick(); });
        OnClick(campaign2, [this] { Campaign2ButtonOnClick(); });
        for (const ChapterButton& chapter : chapters)
            OnClick(chapter.button, [map = chapter.map, quest = std::string(chapter.quest)] {
                // The click comes after the local chapters list is gone, so the handler keeps its
                // own copies of the map and quest.
                ChapterButtonOnClick(map, quest);
            });
    }

    // The package has no page bindings of its own: the two buttons switch the room page here.
    for (auto [button, page] :
         {std::pair{v.m_CreateRoomButton, "CreateRoomView"}, std::pair{v.m_JoinRoomButton, "JoinRoomView"}}) {
        if (!button) continue;
        // The rooms check at the end may still hide these buttons, but it never shows them.
        button->SetVisible(USE_CREATE_JOIN_ROOM);
        OnClick(button, [this, page = std::string(page)] {
            AudioService::PostButtonClickEvent();
            // The page names must match those compared in OnActiveViewChanged, since the page
            // change is what starts room creation or resets the join page.
            if (_view->m_ActiveView) _view->m_ActiveView->SetSelectedPage(page);
        });
    }

    // Runs before the listener is attached, so this first switch to "None" is not reported to
    // OnActiveViewChanged while the room views do not exist yet.
    CloseActiveView();
    if (v.m_ActiveView) v.m_ActiveView->onChanged.Add([this] { OnActiveViewChanged(); });

    // The three pages hand over through callbacks: a successful create or join leads to the team
    // room as host or client, while cancelling or leaving returns to "None" through
    // CloseActiveView.
    _createRoomView = std::make_unique<Quillmoor::UI_CreateRoomView>(v.m_CreateRoomView);
    _createRoomView->Initialize(CreateRoomViewProps()
                                    .WithOnCreateRoomSuccess([this] { EnterTeamRoomViewAsHost(); })
                                    .WithOnCancelClicked([this] { CloseActiveView(); }));
    _joinRoomView = std::make_unique<Quillmoor::UI_JoinRoomView>(v.m_JoinRoomView);
    _joinRoomView->Initialize(JoinRoomViewProps()
                                  .WithOnJoinRoomSuccess([this] { EnterTeamRoomViewAsClient(); })
                                  .WithOnCancelFromIdleClicked([this] { CloseActiveView(); }));
    _teamRoomView = std::make_unique<Quillmoor::UI_TeamRoomView>(v.m_TeamRoomView);
    _teamRoomView->Initialize(
        TeamRoomViewProps(tokenList, messageHub).WithOnLeaveRoomSuccess([this] { CloseActiveView(); }));

    if (!unlocks.rooms) {
        if (v.m_CreateRoomButton) v.m_CreateRoomButton->SetVisible(false);
        if (v.m_JoinRoomButton) v.m_JoinRoomButton->SetVisible(false);
    }
}

// The team room view is null when Initialize returned early.
void UI_QuickMapSelectionView::Deinitialize() {
    if (_teamRoomView) _teamRoomView->Deinitialize();
}

void UI_QuickMapSelectionView::ToMissionPage() {
    UIToggleMediator::ToggleOff(EUIToggle::MapSelection);
    if (_hub)
        _hub->Publish(
            ShowMissionSelectionPanelEvent{true, GameContext::JustEnded().HasJustCompletedNewMission});
    ViewHelper::AddPopup(EViewLogicID::MissionSelection, {}, true);
}

// The map selection stays up until the loadout panel reports that it has loaded, and only then is
// toggled off. That callback captures nothing, so it does not depend on this view still existing.
void UI_QuickMapSelectionView::LeftButtonOnClick() {
    Logger::Log("QuickMapSelection: LeftButton Clicked");
    if (!_hub) return;
    OpenEquipWeaponPanelEvent open;
    open.IsOpen = true;
    open.WithMultiplayerGameMode().WithOnLoadedCallback(
        [] { UIToggleMediator::ToggleOff(EUIToggle::MapSelection); });
    _hub->Publish(open);
}

void UI_QuickMapSelectionView::Campaign1ButtonOnClick() {
    Logger::Log("QuickMapSelection: Campaign1ButtonOnClick");
    // Despite its name, the DEPRECATED_ value is the map this button launches, so it cannot be
    // dropped from the enum while the button exists.
    CreateGame(GameParameters(SpecialMap(ESpecialEvents::DEPRECATED_Campaign001), "camp001"));
}

void UI_QuickMapSelectionView::Campaign2ButtonOnClick() {
    Logger::Log("QuickMapSelection: Campaign2ButtonOnClick");
    CreateGame(GameParameters(SpecialMap(ESpecialEvents::Campaign002_Drill), "camp002"));
}

// The chapter handlers call this without capturing this, so it has to stay static.
void UI_QuickMapSelectionView::ChapterButtonOnClick(ESpecialEvents map, const std::string& quest) {
    Logger::Log("QuickMapSelection: ChapterButtonOnClick " + quest);
    CreateGame(GameParameters(SpecialMap(map), quest));
}

// Undoes what the two Enter methods do: the team camera goes off and the page returns to "None".
// It serves the initial state as well as cancelling and leaving.
void UI_QuickMapSelectionView::CloseActiveView() {
    if (Networking::TeamManager::HasInstance())
        Networking::TeamManager::Instance()->EnableCamera(false, true);
    if (_view && _view->m_ActiveView) _view->m_ActiveView->SetSelectedPage("None");
}

void UI_QuickMapSelectionView::EnterTeamRoomViewAsHost() {
    if (Networking::TeamManager::HasInstance()) Networking::TeamManager::Instance()->EnableCamera(true, true);
    // The view is put into its host form before the page switches, so the page appears already set
    // up.
    if (_teamRoomView) _teamRoomView->UpdateViewAsHost();
    if (_view && _view->m_ActiveView) _view->m_ActiveView->SetSelectedPage("TeamRoomView");
}

void UI_QuickMapSelectionView::EnterTeamRoomViewAsClient() {
    if (Networking::TeamManager::HasInstance()) Networking::TeamManager::Instance()->EnableCamera(true, true);
    if (_teamRoomView) _teamRoomView->UpdateViewAsClient();
    if (_view && _view->m_ActiveView) _view->m_ActiveView->SetSelectedPage("TeamRoomView");
}

// The listener is attached only when the view and its controller exist, so neither is checked
// here. Pages other than these two need no work on entry.
void UI_QuickMapSelectionView::OnActiveViewChanged() {
    const std::string page = _view->m_ActiveView->selectedPage();
    if (page == "CreateRoomView" && _createRoomView)
        (void)_createRoomView->CreateRoomAsync();
    else if (page == "JoinRoomView" && _joinRoomView)
        _joinRoomView->ResetView();
}

// -- the popup

MapSelectionViewLogic::MapSelectionViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id),
      _logic(LogicAs<MapSelectionLogic>(in.logic)) {}

MapSelectionViewLogic::~MapSelectionViewLogic() {
    // Cleared only while it still points at this popup's view, so a pointer set for another view
    // survives.
    if (_quickViewOpen == _quickView.get()) _quickViewOpen = nullptr;
}

void MapSelectionViewLogic::CreatePopup(const ViewInfo* info) {
    ViewLogic::CreatePopup(info);
    auto root = RootAs<MapSelection::UI_MapSelectionView>();
    _viewComponent = root;
    if (messageHub)
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    // Input is blocked under the Lobby source, and OnBeforeRemove must release it under the same
    // source.
    if (messageHub) messageHub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Lobby, false});
    for (EUIToggle toggle : kLockedToggles) UIToggleMediator::SetIsAllowedToToggle(toggle, false);
    // A missing root passes null on, and the quick view then sets up nothing.
    _quickView = std::make_unique<UI_QuickMapSelectionView>(root ? root->m_QuickMapSelectionView : nullptr);
    _quickView->Initialize(tokenList, messageHub, [this] { BackButtonOnClick(); });
    _quickViewOpen = _quickView.get();
    _dialog = std::make_unique<UI_Dialog>(root ? dynamic_cast<Dialog::UI_Dialog*>(root->m_Dialog) : nullptr);
    _dialog->Init(tokenList, messageHub);
    auto& s = SelectionScreenServices::Current();
    if (s.onboardingExists && s.onboardingExists() && s.enterMapSelectionView)
        s.enterMapSelectionView(root.get());
    // Raised last, so a caller in WaitUntilCreatedAsync sees the new count only once the views and
    // the dialog are set up.
    ++_createPopupCount;
}

// Mirrors CreatePopup; a block or subscription added there needs its release here.
void MapSelectionViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    if (_quickView) _quickView->Deinitialize();
    // The quick view and the dialog were handed this same list, so the tokens they added to it are
    // released here too. Clearing it afterwards keeps a token from being unsubscribed twice.
    if (messageHub) messageHub->Unsubscribe(tokenList);
    tokenList.clear();
    auto& s = SelectionScreenServices::Current();
    if (s.onboardingExists && s.onboardingExists() && s.exitMapSelectionView) s.exitMapSelectionView();
    for (EUIToggle toggle : kLockedToggles) UIToggleMediator::SetIsAllowedToToggle(toggle, true);
    if (messageHub) messageHub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Lobby, true});
    if (_quickViewOpen == _quickView.get()) _quickViewOpen = nullptr;
}

// Does not remove the popup itself; removal is left to OnResponseUIToggleEvent, so every way of
// closing shares one path.
void MapSelectionViewLogic::BackButtonOnClick() {
    UIToggleMediator::ToggleOff(EUIToggle::MapSelection);
}

void MapSelectionViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    // Responses for other toggles are ignored, as is one that lets this toggle go on; only the
    // switch to off closes the popup.
    if (e.UIToggle != EUIToggle::MapSelection || e.CanToggleOn) return;
    AudioService::PostButtonClickEvent();
    CallRemoveSelf();
}

// The caller must read the popup count before asking for the popup and pass it in. A count taken
// after creation would make this wait for the next popup instead; one that is already outdated
// returns true at once.
loom::Task<bool> MapSelectionViewLogic::WaitUntilCreatedAsync(int32_t previousCount) {
    Logger::Log("MapSelectionViewLogic.WaitUntilCreatedAsync: Waiting...");
    int32_t waitedMs = 0;
    while (true) {
        if (_createPopupCount != previousCount) {
            Logger::Log("MapSelectionViewLogic.WaitUntilCreatedAsync: Created!");
            co_return true;
        }
        co_await loom::WaitForSecondsRealtime(0.1f);
        waitedMs += 100;
        // Time is counted in nominal 100 ms steps rather than measured: the hundredth wait brings
        // waitedMs to 10000, so the timeout comes after about ten seconds, or later if the waits
        // overrun.
        if (waitedMs > 9999) {
            Logger::LogError("MapSelectionViewLogic.WaitUntilCreatedAsync: Timeout!");
            co_return false;
        }
    }
}

}  // namespace Quillmoor
