/*
 * Builds the logic objects and view logics of all screens from two tables and keeps them until
 * Shutdown. Initialize first walks LogicOrder to make the logic objects, then Registry to make one
 * view logic per row, looks up the row's logic by class name and hands the result to the view
 * manager. A factory installed for a class name or screen id takes precedence over the built-in
 * class or placeholder. Factories, user runtime data and the inventory manager are read during
 * Initialize, so they have to be set before it.
 */
#include "core/ui/UIService.h"

#include <map>

#include "core/hub/MessageHubSingleton.h"
#include "core/ui/GenericAnnouncementTickerViewLogic.h"
#include "core/ui/GenericPopUpViewLogic.h"
#include "core/ui/GenericToastViewLogic.h"
#include "core/ui/PackageManager.h"
#include "core/ui/ViewHelper.h"
#include "platform/engine/Log.h"

namespace Quillmoor {
namespace {

using E = EViewLogicID;

// The factory stores are function-local statics, ready at first use even when a factory is
// installed during static initialisation. Shutdown does not clear them, so a later Initialize
// finds the same factories.
std::map<E, UIService::ViewLogicFactory>& ViewFactories() {
    static std::map<E, UIService::ViewLogicFactory> f;
    return f;
}
UIService::InventorySystemUIFactory& InventorySystemUIFactoryRef() {
    static UIService::InventorySystemUIFactory f;
    return f;
}
std::map<std::string, UIService::LogicFactory>& LogicFactories() {
    static std::map<std::string, UIService::LogicFactory> f;
    return f;
}

}  // namespace

// A row's logic class is a lookup key: it must be spelled as in LogicOrder, or the screen silently
// gets a null logic. The package name is not in the row; Initialize derives it from the id with
// ToString. The order of the rows is the order in which the view logics are made and added to the
// view manager.
const std::vector<ScreenEntry>& UIService::Registry() {
    static const std::vector<ScreenEntry> registry = {
        {E::Loading, "LoadingView", "LoadingViewLogic", "LoadingLogic", false},
        {E::GenericPopUp, "GenericPopUpView", "GenericPopUpViewLogic", "", true},
        {E::GenericAnnouncementTicker, "GenericAnnouncementTickerView", "GenericAnnouncementTickerViewLogic",
         "", true},
        {E::GenericToast, "GenericToastView", "GenericToastViewLogic", "", true},
        {E::Login, "LoginView", "LoginViewLogic", "LoginLogic", false},
        {E::Init, "InitView", "InitViewLogic", "", false},
        {E::Inventory, "InventoryView", "InventoryViewLogic", "InventoryLogic", true},
        {E::MissionStart, "MissionStartView", "MissionStartViewLogic", "MissionStartLogic", false},
        {E::ResultPanel, "ResultPanelView", "ResultPanelViewLogic", "ResultPanelLogic", false},
        {E::Control, "ControlView", "ControlViewLogic", "", true},
        {E::Backpack, "BackpackView", "BackpackViewLogic", "", true},
        {E::GameSettings, "GameSettingsView", "GameSettingsViewLogic", "", true},
        {E::GameSettingsV2, "GameSettingsV2View", "GameSettingsV2ViewLogic", "GameSettingsV2Logic", true},
        {E::BossCutscene, "BossCutsceneView", "BossCutsceneViewLogic", "", true},
        {E::SableBeans, "SableBeansView", "SableBeansViewLogic", "SableBeansLogic", true},
        {E::TeleportTransition, "TeleportTransitionView", "TeleportTransitionViewLogic", "", true},
        {E::Tutorial, "TutorialView", "TutorialViewLogic", "", true},
        {E::Game, "GameView", "GameViewLogic", "GameLogic", false},
        {E::HomeSpace, "HomeSpaceView", "HomeSpaceViewLogic", "HomeSpaceLogic", false},
        {E::EquipWeaponPanel, "EquipWeaponPanelView", "EquipWeaponPanelViewLogic", "EquipWeaponPanelLogic",
         true},
        {E::News, "NewsView", "NewsUIViewLogic", "NewsUILogic", true},
        {E::GameTutorial, "GameTutorialView", "GameTutorialViewLogic", "", true},
        {E::MapSelection, "MapSelectionView", "MapSelectionViewLogic", "MapSelectionLogic", true},
        {E::GachaStation, "GachaStationView", "GachaStationViewLogic", "GachaStationLogic", true},
        {E::Shop, "ShopView", "ShopViewLogic", "ShopLogic", true},
        {E::TutorialRewardClaim, "TutorialRewardClaimView", "TutorialRewardClaimViewLogic", "", false},
        {E::Achievement, "AchievementView", "AchievementViewLogic", "AchievementLogic", true},
        {E::MailBox, "MailView", "MailBoxViewLogic", "MailBoxLogic", true},
        {E::Leaderboard, "LeaderboardView", "LeaderboardViewLogic", "LeaderboardLogic", true},
        {E::EnquiryForm, "EnquiryFormView", "EnquiryFormViewLogic", "EnquiryFormLogic", true},
        {E::UseItemPopup, "UseItemPopupView", "UseItemPopupViewLogic", "UseItemPopupLogic", true},
        {E::MissionSelection, "MissionSelectionView", "MissionSelectionViewLogic", "", true},
    };
    return registry;
}

// A logic object can be found with GetLogic only once its turn is over. The factory of
// HomeSpaceLogic can therefore get InventoryLogic but would receive null for ShopLogic, so moving
// a name can break a factory that depends on an earlier one. FriendListLogic and
// TutorialRewardClaimLogic appear in no registry row and are reached by name through GetLogic.
const std::vector<std::string>& UIService::LogicOrder() {
    // InventorySystemUI is made between TutorialRewardClaimLogic and
    // AchievementLogic.
    static const std::vector<std::string> order = {"LoadingLogic",      "LoginLogic",
                                                   "ResultPanelLogic",  "GameLogic",
                                                   "MissionStartLogic", "InventoryLogic",
                                                   "HomeSpaceLogic",    "SableBeansLogic",
                                                   "FriendListLogic",   "EquipWeaponPanelLogic",
                                                   "NewsUILogic",       "GameSettingsV2Logic",
                                                   "MapSelectionLogic", "GachaStationLogic",
                                                   "ShopLogic",         "TutorialRewardClaimLogic",
                                                   "AchievementLogic",  "MailBoxLogic",
                                                   "UseItemPopupLogic", "LeaderboardLogic",
                                                   "EnquiryFormLogic"};
    return order;
}

// Replaces an earlier factory for the same id. An empty function brings back the built-in class or
// placeholder, because Initialize tests the function as well as the entry. Screens already made
// are not touched.
void UIService::SetViewLogicFactory(EViewLogicID id, ViewLogicFactory factory) {
    ViewFactories()[id] = std::move(factory);
}

void UIService::SetInventorySystemUIFactory(InventorySystemUIFactory factory) {
    InventorySystemUIFactoryRef() = std::move(factory);
}

void UIService::SetLogicFactory(const std::string& logicClass, LogicFactory factory) {
    LogicFactories()[logicClass] = std::move(factory);
}

std::shared_ptr<SystemLogic> UIService::GetLogic(const std::string& logicClass) {
    // A plain search is enough for this short list, and the vector keeps the order of creation.
    // The first match wins.
    for (auto& [name, logic] : _logics) {
        if (name == logicClass) return logic;
    }
    return nullptr;
}

void UIService::Initialize(MyAddressables::AddressablesManager* addressablesManager,
                           Localization::LocalizationManager* localizationManager) {
    auto* singleton = MessageHubSingleton::Instance();
    // Returns before any state changes, so on a first run the view manager stays null and OnUpdate
    // does nothing.
    if (!singleton) {
        loom::Log::Error("UIService.Initialize: no message hub; the screens cannot open");
        return;
    }
    _messageHub = &singleton->GetMessageHub();
    _addressablesManager = addressablesManager;
    _localizationManager = localizationManager;

    // The packages, the view manager and the hub in ViewHelper are all in place before the first
    // factory runs, so a factory may rely on them.
    PackageManager::UIBinding();
    _viewManager = std::make_unique<ViewManager>(_messageHub);
    ViewHelper::messageHub = _messageHub;

    // Without this a second Initialize would append to the old list, and GetLogic would keep
    // returning the objects of the earlier run.
    _logics.clear();
    for (auto& name : LogicOrder()) {
        // The shared binder is made when the loop reaches this name, so the factories of
        // AchievementLogic and those after it can already use inventorySystemUI(), while earlier
        // ones cannot. The name is the trigger: if it left LogicOrder, no binder would be made.
        if (name == "AchievementLogic") {
            auto& factory = InventorySystemUIFactoryRef();
            _inventorySystemUI = factory ? factory() : std::make_unique<InventorySystemUI>();
        }
        auto it = LogicFactories().find(name);
        // The loading logic is made without the user runtime data.
        UserRuntimeData* data = name == "LoadingLogic" ? nullptr : _userRuntimeData.get();
        std::shared_ptr<SystemLogic> logic =
            it != LogicFactories().end() && it->second
                ? it->second(data, _messageHub, _inventoryManager)
                : std::make_shared<PlaceholderLogic>(name, data, _messageHub);
        // Stored under the name from the table, not one the object reports, so an installed class
        // may be called anything.
        _logics.emplace_back(name, std::move(logic));
    }

    // A second loop, because screens need their logic objects and the first loop has now made them
    // all.
    for (auto& entry : Registry()) {
        ScreenInputs in;
        // An empty class name begins with the terminating zero, so the test fails and the screen
        // gets a null logic without a search.
        in.logic = entry.logicClass[0] ? GetLogic(entry.logicClass) : nullptr;
        in.hub = _messageHub;
        in.packageName = ToString(entry.id);
        in.viewName = entry.viewName;
        in.id = entry.id;
        in.inventoryManager = _inventoryManager;
        in.addressablesManager = _addressablesManager;
        std::shared_ptr<IViewLogic> viewLogic;
        auto it = ViewFactories().find(entry.id);
        // Tested before the three generic screens below, so an installed factory can replace those
        // as well.
        if (it != ViewFactories().end() && it->second) {
            viewLogic = it->second(in);
        } else if (entry.id == E::GenericPopUp) {
            viewLogic =
                std::make_shared<GenericPopUpViewLogic>(in.logic, in.hub, in.packageName, in.viewName, in.id);
        } else if (entry.id == E::GenericToast) {
            viewLogic =
                std::make_shared<GenericToastViewLogic>(in.logic, in.hub, in.packageName, in.viewName, in.id);
        } else if (entry.id == E::GenericAnnouncementTicker) {
            viewLogic = std::make_shared<GenericAnnouncementTickerViewLogic>(in.logic, in.hub, in.packageName,
                                                                             in.viewName, in.id);
        } else {
            // The class name from the row is kept in the placeholder, which tells otherwise
            // identical placeholders apart.
            viewLogic = std::make_shared<PlaceholderViewLogic>(in, entry.viewLogicClass);
        }
        _viewManager->AddViewLogic(entry.id, std::move(viewLogic));
    }
}

void UIService::OnUpdate() {
    // There is no view manager before Initialize or after Shutdown, and a frame may still arrive
    // then.
    if (_viewManager) _viewManager->OnUpdate();
}

void UIService::Shutdown() {
    // The view manager goes first, while the logic objects and the hub its view logics were given
    // are still in place. User runtime data and the inventory manager are kept for the next
    // Initialize, so their owner has to set them anew if those objects are destroyed in between.
    _viewManager.reset();
    _logics.clear();
    _inventorySystemUI.reset();
    // ViewHelper has its own copy of the pointer, which must be cleared separately.
    ViewHelper::messageHub = nullptr;
    _messageHub = nullptr;
}

}  // namespace Quillmoor
