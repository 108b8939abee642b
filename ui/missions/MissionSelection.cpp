/*
 * Runs the screen that shows the selected mission and passes its game parameters on to the weapon
 * panel. CreatePopup reads the current planet and mission, subscribes, wires the buttons and then
 * asks for the selected mission. The answer arrives in OnSelectedMissionEvent, which fills the
 * details and stores the parameters that PlayButtonOnClick later publishes. The map buttons change
 * the planet by publishing SetMissionPlanetEvent, which this screen also receives. Handlers
 * capture the screen itself, so the destructor ends the subscriptions and clears a flag that the
 * running transitions check.
 */
#include "ui/missions/MissionSelection.h"

#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/UIService.h"
#include "generated/ui/Dialog.h"
#include "generated/ui/MissionSelection.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/WaveSO.h"
#include "missions/QuestObjective.h"
#include "platform/engine/Format.h"
#include "platform/ui/Controller.h"
#include "ui/dialog/DialogPanel.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/missions/SelectionServices.h"

namespace Quillmoor {

using GameParameters = Networking::Models::CreateGameParameters;

namespace {

// A button absent from the view is skipped, so the wiring below needs no test of its own for each
// one.
template <class F>
void OnClick(loom::ui::UIObject* button, F handler) {
    if (button) button->onClick.Add(std::function<void()>(std::move(handler)));
}

void Select(loom::ui::Controller* controller, std::string_view page) {
    if (controller) controller->SetSelectedPage(page);
}

// Null when there is no map manager; both callers test the result before using it.
MapDataSO* MapOf(const std::string& missionID) {
    auto* maps = MapDataManager::Instance();
    return maps ? maps->GetMapDataSO(missionID) : nullptr;
}

// False when no reader is set or the read fails; `drops` is meant to be used only after true.
bool MissionDrops(APIs::APIMap::MissionDrops& drops) {
    auto& read = SelectionScreenServices::Current().mapDrops;
    return read && read("mission", drops);
}

}  // namespace

MissionSelectionViewLogic::MissionSelectionViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id) {}

// Clearing the flag comes first. The map buttons' coroutines hold their own copy of its pointer,
// so they can still read it once this object is gone.
MissionSelectionViewLogic::~MissionSelectionViewLogic() {
    *_alive = false;
    // A screen still open when the screens are shut down (the game ending
    // in the hub with the selection open) leaves no handler behind: the hub
    // scene's mission panel still publishes to it while it is destroyed.
    if (messageHub) messageHub->Unsubscribe(tokenList);
}

// Derives the parameters of a single-player game from the map's profile and its first general
// quest objective. Returns none if the map, its profile or that objective is absent.
std::optional<GameParameters> MissionSelectionViewLogic::GenerateCreateGameParameters(
    const std::string& missionID) {
    MapDataSO* map = MapOf(missionID);
    Maps::MapProfileSO* profile = map ? Maps::ProfileOf(*map) : nullptr;
    // The empty list has to be ruled out here, because front() on it below would be undefined.
    if (!map || !profile || map->GeneralQuestObjectives.empty()) return std::nullopt;
    // The list can hold objectives of another type; if the first one is not a QuestObjective the
    // mission gets no parameters.
    auto* objective = dynamic_cast<Missions::QuestObjective*>(map->GeneralQuestObjectives.front().Get());
    if (!objective) return std::nullopt;
    GameParameters parameters(profile->MapId.ToMapId().Clone(), objective->QuestID());
    parameters.WithMissionModeAndMissionID(missionID).WithGameMode(loom::net::GameMode::Single);
    return parameters;
}

void MissionSelectionViewLogic::CreatePopup(const ViewInfo* info) {
    // Created as a view: it does not count as a popup, so removing only the
    // popups stops at this screen.
    ViewLogic::CreateView(info);
    _view = RootAs<MissionSelection::UI_MissionSelectionView>();
    _energyBalance = _view ? _view->m_EnergyBalance : nullptr;
    if (_view && _view->m_CatLoading) _catLoading = std::make_unique<UI_CatLoading>(_view->m_CatLoading);

    // Used as a question: a subscriber writes the answer into `current` while Publish runs, so the
    // fields can be read on the next lines. If nobody answers they keep their defaults.
    RequestCurrentSelectedPlanetEvent current;
    if (messageHub) messageHub->Publish(current);
    _planetID = current.SelectedPlanetID;
    _missionID = current.SelectedMissionID;

    // Subscribing has to come before the RequestSelectedMissionEvent further down, or its answer
    // would find no handler.
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<SelectedMissionEvent>(
            [this](SelectedMissionEvent& e) { OnSelectedMissionEvent(e); }));
        tokenList.push_back(messageHub->Subscribe<SetCanInputInMissionSelectionEvent>(
            [this](SetCanInputInMissionSelectionEvent& e) {
                if (_view && _view->m_InputBlock) _view->m_InputBlock->SetVisible(!e.CanInput);
            }));
        tokenList.push_back(messageHub->Subscribe<UpdateEnergyEvent>([this] { UpdateEnergyBalance(); }));
        tokenList.push_back(
            messageHub->Subscribe<UpdateMapDropUIEvent>([this] { OnUpdateMapDropUIEvent(); }));
        // The one place where the planet changes after creation. The map buttons only publish the
        // event, so a change made elsewhere updates the arrows in the same way.
        tokenList.push_back(messageHub->Subscribe<SetMissionPlanetEvent>([this](SetMissionPlanetEvent& e) {
            _planetID = e.PlanetID;
            UpdateNextAndPreviousButtons();
        }));
    }
    if (_view) {
        OnClick(_view->m_BackButton, [this] { BackButtonOnClick(); });
        if (_energyBalance) OnClick(_energyBalance->m_BuyButton, [this] { EnergyBalanceBuyButtonOnClick(); });
        OnClick(_view->m_StartButton, [this] { PlayButtonOnClick(); });
        UpdateEnergyBalance();
        // The returned task is dropped on purpose; the coroutine guards itself through `_alive`
        // instead of being awaited.
        OnClick(_view->m_NextMapButton, [this] { (void)NextMapButtonOnClickAsync(); });
        OnClick(_view->m_PreviousMapButton, [this] { (void)PreviousMapButtonOnClickAsync(); });
        UpdateNextAndPreviousButtons();
    }
    // The panel answers during the delivery, so the details are filled before creation ends.
    if (messageHub) messageHub->Publish(RequestSelectedMissionEvent{});
    _dialog =
        std::make_unique<UI_Dialog>(_view ? dynamic_cast<Dialog::UI_Dialog*>(_view->m_Dialog) : nullptr);
    _dialog->Init(tokenList, messageHub);
    // The onboarding hook comes last, when the view it receives is already wired and has had its
    // details requested. Each entry may be empty, so each is tested before its call.
    auto& s = SelectionScreenServices::Current();
    if (s.onboardingExists && s.onboardingExists() && s.enterMissionSelectionView)
        s.enterMissionSelectionView(_view.get());
}

void MissionSelectionViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    // Onboarding is looked up afresh, so the exit hook is called only if it still exists at
    // removal.
    auto& s = SelectionScreenServices::Current();
    if (s.onboardingExists && s.onboardingExists() && s.exitMissionSelectionView)
        s.exitMissionSelectionView();
}

void MissionSelectionViewLogic::OnSelectedMissionEvent(const SelectedMissionEvent& e) {
    _missionID = e.MissionID;
    Logger::Log("MissionSelectionViewLogic.OnSelectedMissionEvent: MissionID: " + e.MissionID);
    MapDataSO* map = MapOf(e.MissionID);
    if (!map) {
        Logger::LogError(
            "MissionSelectionViewLogic.OnSelectedMissionEvent: mapDataSO == null! [Debug Info] missionID: " +
            e.MissionID);
        return;
    }
    if (!_view || !_view->m_MissionDetails) return;
    auto& details = *_view->m_MissionDetails;
    if (details.m_MissionTitle)
        details.m_MissionTitle->SetText(Localization::LocalizationData::GetLocaleString(
            "MissionLocalization", "Mission_Title", e.MissionID));
    Maps::MapProfileSO* profile = Maps::ProfileOf(*map);
    if (details.m_MapName) details.m_MapName->SetText(profile ? profile->LocalizedMapName() : std::string());
    const Maps::WaveSO* waves = Maps::GetEnemyWaveSO(*map);
    if (details.m_TotalWaveText)
        details.m_TotalWaveText->SetText(loom::Format("{0}", waves ? waves->TotalWaveCountWithoutBoss : 0));
    // ShowMapDrop only appends, so the old rows go first. Clearing before the read also means a
    // failed read shows no drops instead of those of the previous mission.
    if (details.m_MaterialDropList) details.m_MaterialDropList->RemoveChildrenToPool();
    APIs::APIMap::MissionDrops drops;
    if (MissionDrops(drops)) ShowMapDrop(e.MissionID, drops);
    // Replaces the stored parameters even with none, so the play button cannot send those of the
    // mission selected before.
    _createGameParameters = GenerateCreateGameParameters(e.MissionID);
}

// Appends one row per item and expects the caller to have cleared the list. A mission without an
// entry in the drops adds nothing.
void MissionSelectionViewLogic::ShowMapDrop(const std::string& missionID,
                                            const APIs::APIMap::MissionDrops& mapDrops) {
    auto it = mapDrops.find(missionID);
    if (it == mapDrops.end() || !_view || !_view->m_MissionDetails ||
        !_view->m_MissionDetails->m_MaterialDropList)
        return;
    auto* list = _view->m_MissionDetails->m_MaterialDropList;
    auto* data = DataManager::Instance();
    for (const std::string& itemID : it->second) {
        const ItemDataSO* item = data ? data->FindItemByID(itemID, ItemReferenceType::ANY) : nullptr;
        // An unknown item costs only its own row; the loop goes on with the rest.
        if (!item) {
            Logger::LogError("MissionSelectionViewLogic.ShowMapDrop: Cannot find itemData with itemID " +
                             itemID + "! Ignoring...");
            continue;
        }
        auto* drop = dynamic_cast<MissionSelection::UI_MaterialDrop*>(list->AddItemFromPool());
        if (!drop) continue;
        // The rarity value is used directly as the page index, so the controller's pages must be
        // in the order of the rarity values.
        if (drop->m_Rarity) drop->m_Rarity->SetSelectedIndex(item->ItemRarity());
        if (drop->m_ItemIcon) drop->m_ItemIcon->SetURL(item->_displayIcon.key());
    }
}

void MissionSelectionViewLogic::OnUpdateMapDropUIEvent() {
    APIs::APIMap::MissionDrops drops;
    // Here the read comes before the clearing, unlike in OnSelectedMissionEvent: if it fails, the
    // rows on display stay.
    if (_missionID.empty() || !MissionDrops(drops)) return;
    if (_view && _view->m_MissionDetails && _view->m_MissionDetails->m_MaterialDropList)
        _view->m_MissionDetails->m_MaterialDropList->RemoveChildrenToPool();
    ShowMapDrop(_missionID, drops);
}

void MissionSelectionViewLogic::UpdateEnergyBalance() {
    auto* data = UserRuntimeData::Instance.get();
    if (!data || !data->playerProfile.Profile() || !_energyBalance || !_energyBalance->m_balance) return;
    const auto& config = APIs::GameConfig::APIGameConfig.Get();
    // Without a game config the maximum shows as 0, so an energy of 12 reads "12/0".
    _energyBalance->m_balance->SetText(
        loom::Format("{0}/{1}", data->playerProfile.Profile()->energy, config ? config->maxEnergy : 0));
}

void MissionSelectionViewLogic::UpdateNextAndPreviousButtons() {
    if (!_view) return;
    // Stands for a player who has completed nothing, and is also used while the profile is not
    // loaded.
    std::pair<int32_t, int32_t> last{1, 0};
    if (auto* data = UserRuntimeData::Instance.get(); data && data->playerProfile.Profile())
        last = data->playerProfile.Profile()->LastCompletedMission();
    const auto [planet, mission] = last;
    // Planet 1 offers the next map once its mission 10 is done: (1, 9) gives false, (1, 10) and
    // (2, 1) give true. Planet 2 shows the button regardless, since pressing it there brings up
    // the "more content" text.
    const bool next = (_planetID == 1 && (planet > 1 || (planet == 1 && mission > 9))) || _planetID == 2;
    Select(_view->m_ShowNextMapButton, next ? "true" : "false");
    Select(_view->m_ShowPreviousMapButton, _planetID == 2 ? "true" : "false");
}

// messageHub is read after CallRemoveSelf, so this object has to outlive that call.
void MissionSelectionViewLogic::BackButtonOnClick() {
    CallRemoveSelf();
    if (messageHub) messageHub->Publish(ShowMissionSelectionPanelEvent{false, false});
}

// Opens the popup for using the item and leaves the balance alone; the text is refreshed when
// UpdateEnergyEvent arrives.
void MissionSelectionViewLogic::EnergyBalanceBuyButtonOnClick() {
    auto* data = DataManager::Instance();
    GenericPopUpHelper::ShowUseItemPopup(data ? data->FindItemByID("FUEL_001", ItemReferenceType::ANY)
                                              : nullptr);
}

// Does not start the game: it opens the weapon panel and gives it the parameters.
void MissionSelectionViewLogic::PlayButtonOnClick() {
    AudioService::PostButtonClickEvent();
    if (!messageHub) return;
    OpenEquipWeaponPanelEvent open;
    open.IsOpen = true;
    // The panel gets its own copy, so selecting another mission later does not alter it. Without
    // parameters the pointer is left unset.
    if (_createGameParameters)
        open.CreateGameParameters = std::make_shared<GameParameters>(*_createGameParameters);
    messageHub->Publish(open);
}

loom::Task<void> MissionSelectionViewLogic::NextMapButtonOnClickAsync() {
    // Planet 2 is the furthest this screen goes, so from there the button only reveals a text.
    if (_planetID != 1) {
        if (_view) Select(_view->m_ShowMoreContentText, "true");
        co_return;
    }
    // Copied before the first co_await, because the screen may be destroyed during the fade and
    // `_alive` could then no longer be read through it.
    auto alive = _alive;
    if (_catLoading) co_await _catLoading->PlayFadeInTransitionAsync();
    // Has to come before any member is touched again after the wait.
    if (!*alive) co_return;
    // Published between the two fades, so the map and the arrows change while the transition
    // covers them. After the last wait no member is used, so no second check is needed.
    if (messageHub) messageHub->Publish(SetMissionPlanetEvent{2});
    if (_catLoading) co_await _catLoading->PlayFadeOutTransitionAsync();
}

// Needs no planet test: UpdateNextAndPreviousButtons shows this button on planet 2 only. Without
// `_catLoading` the planet changes with no transition.
loom::Task<void> MissionSelectionViewLogic::PreviousMapButtonOnClickAsync() {
    auto alive = _alive;
    if (_catLoading) co_await _catLoading->PlayFadeInTransitionAsync();
    if (!*alive) co_return;
    if (messageHub) messageHub->Publish(SetMissionPlanetEvent{1});
    if (_catLoading) co_await _catLoading->PlayFadeOutTransitionAsync();
}

}  // namespace Quillmoor
