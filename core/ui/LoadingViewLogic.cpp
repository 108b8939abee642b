/*
 * Runs the loading screen and the teleport transition, and registers both with UIService.
 * CreateView subscribes to the hub, then SetUpDesign picks a design from the scene name, adds its
 * packages and creates a behaviour for the component. The built-in designs can run RandomMessage,
 * which goes on while isLoading_ is set. LoadGameCompleteEvent leads to CallRemoveSelf, and
 * OnBeforeRemove undoes the setup, stopping the behaviour before it gives the packages back. The
 * transition reports the end of its fade-in through a callback and waits for an event to fade out.
 */
#include "core/ui/LoadingViewLogic.h"

#include <algorithm>

#include "core/content/AddressablesManager.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/CustomLocale.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/ui/PackageManager.h"
#include "core/ui/UIService.h"
#include "core/util/CoroutineHelper.h"
#include "generated/ui/Loading.h"
#include "generated/ui/TeleportTransition.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wait.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {

namespace {
struct DesignInfo {
    LoadingDesign design;
    std::vector<std::string> packages;
    const char* url;
};

// The enum value is the row index, so the rows must keep the order of LoadingDesign: SableBean is
// 3 and takes the fourth row. A new design needs its row at the matching place.
const DesignInfo& InfoOf(LoadingDesign d) {
    static const DesignInfo infos[] = {
        {LoadingDesign::Game, {"LoadingGame", "LoadingHomeSpace"}, "ui://LoadingGame/GameLoadingScreen"},
        {LoadingDesign::HomeSpace, {"LoadingHomeSpace"}, "ui://LoadingHomeSpace/HomeSpaceLoadingScreen"},
        {LoadingDesign::Default, {"LoadingDefault"}, "ui://LoadingDefault/DefaultLoadingScreen"},
        {LoadingDesign::SableBean, {"LoadingSableBean"}, "ui://LoadingSableBean/SableBeanLoadingScreen"},
    };
    return infos[static_cast<int>(d)];
}

// The built-in designs: the tip (or a fixed message) in "TipText", and the
// progress events in "ProgressText" where the design has one.
class TipDesign final : public ILoadingScreenDesign {
public:
    // A null component leaves both fields null, and then nothing is started or subscribed. The
    // fixed message is used by SableBean alone; when it is empty, SableBean shows rotating tips
    // like the others.
    TipDesign(LoadingDesign design, loom::ui::UIComponent* component, LoadingViewLogic& screen,
              const std::string& message) {
        auto* tip = component ? component->GetChild<loom::ui::UITextField>("TipText") : nullptr;
        auto* progress = component ? component->GetChild<loom::ui::UITextField>("ProgressText") : nullptr;
        if (tip && design == LoadingDesign::SableBean && !message.empty()) {
            tip->SetText(message);
        } else if (tip && CoroutineHelper::Instance()) {
            routine_ = CoroutineHelper::HelpStartCoroutine(
                screen.RandomMessage([tip](const std::string& text) { tip->SetText(text); }));
        }
        // The subscriptions go into the screen's token list, not into this object, so Reset does
        // not end them.
        if (progress && screen.hub()) {
            screen.tokens().push_back(screen.hub()->Subscribe<ProgressBarValueUpdatedEvent>(
                [progress](ProgressBarValueUpdatedEvent& e) {
                    progress->SetText(std::to_string(e.Value) + "%");
                }));
            // HomeSpace writes two kinds of event to the one field, so the latest wins: "42%"
            // stays until the next info text or percentage replaces it.
            if (design == LoadingDesign::HomeSpace) {
                screen.tokens().push_back(screen.hub()->Subscribe<ProgressBarInfoTextUpdatedEvent>(
                    [progress](ProgressBarInfoTextUpdatedEvent& e) { progress->SetText(e.InfoText); }));
            }
        }
    }
    // The routine holds a raw pointer to the tip field, so it has to stop before the component
    // goes away.
    void Reset() override {
        if (CoroutineHelper::Instance()) CoroutineHelper::HelpStopCoroutine(routine_);
    }

private:
    loom::RoutineHandle routine_;
};
}  // namespace

// systemLogic is copied to the base, not moved, because _logic is still initialized from it.
LoadingViewLogic::LoadingViewLogic(std::shared_ptr<SystemLogic> systemLogic, IMessageHub* hub,
                                   std::string packageName, std::string viewName,
                                   MyAddressables::AddressablesManager* addressablesManager, EViewLogicID id)
    : ViewLogic(systemLogic, hub, std::move(packageName), std::move(viewName), id),
      _logic(LogicAs<LoadingLogic>(systemLogic)),
      _addressablesManager(addressablesManager) {}

// Covers a screen destroyed without OnBeforeRemove; after that call the behaviour is already null.
LoadingViewLogic::~LoadingViewLogic() {
    if (designBehaviour_) designBehaviour_->Reset();
}

void LoadingViewLogic::CreateView(const ViewInfo* info) {
    ViewLogic::CreateView(info);
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<LoadGameCompleteEvent>([this] { OnLoadGameComplete(); }));
        tokenList.push_back(messageHub->Subscribe<MessageHubEvents::DisconnectedInGameSceneEvent>(
            [this] { messageHub->Publish(ConnectSocialHubEvent{{EGameSessionType::MainGame}}); }));
        tokenList.push_back(
            messageHub->Subscribe<ToggleToastMessageEvent>([this](ToggleToastMessageEvent& e) {
                auto root = RootAs<Loading::UI_LoadingView>();
                if (!root) return;
                if (root->m_ToastPopup && root->m_ToastPopup->m_ToastMessage)
                    root->m_ToastPopup->m_ToastMessage->SetText(e.Message);
                auto* t = e.IsActive ? root->m_ShowToast : root->m_HideToast;
                if (t) t->Play();
            }));
        messageHub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Default, false});
    }
    // Without view information no design is set up, but the subscriptions above are in place, so
    // the screen can still close when loading completes.
    if (!info) return;
    // Set before the design starts its tip routine, which runs while it is.
    isLoading_ = true;
    if (auto scene = Info<std::string>("LoadingScene")) {
        SetUpDesign(*scene, Info<std::string>("LoadingMessage").value_or(std::string()));
    }
}

// "GameScene", for example, selects Game, which adds LoadingGame and LoadingHomeSpace and shows
// GameLoadingScreen. An unknown name is logged as an error and falls back to Default, while
// "Default" itself gets that design without an error.
void LoadingViewLogic::SetUpDesign(const std::string& scene, const std::string& message) {
    LoadingDesign design = LoadingDesign::Default;
    if (scene == "GameScene") {
        design = LoadingDesign::Game;
    } else if (scene == "SocialHub" || scene == "HomeSpace") {
        design = LoadingDesign::HomeSpace;
    } else if (scene == "SableBean") {
        design = LoadingDesign::SableBean;
    } else if (scene != "Default") {
        loom::Log::Error("LoadingViewLogic.CreateView: Did not handle loading scene name " + scene +
                         "! Using Default as fallback...");
    }
    const DesignInfo& info = InfoOf(design);
    // The packages come first, because the loader's URL names a component inside one of them.
    for (auto& p : info.packages) PackageManager::AddPackage(p);
    auto root = RootAs<Loading::UI_LoadingView>();
    loom::ui::UIComponent* component = nullptr;
    if (root && root->m_LoadingLoader) {
        root->m_LoadingLoader->SetURL(info.url);
        component = root->m_LoadingLoader->component();
    }
    // A design whose package or component is missing shows nothing, but the
    // screen still blocks input and closes as usual.
    if (!component)
        loom::Log::Error(std::string("LoadingViewLogic.CreateView: no loading design at ") + info.url);
    // Recorded even when no component was found, so that OnBeforeRemove still releases the
    // packages added above.
    design_ = design;
    designBehaviour_ = designFactory ? designFactory(design, component, *this, message)
                                     : std::make_unique<TipDesign>(design, component, *this, message);
}

void LoadingViewLogic::OnLoadGameComplete() {
    // A map music name of "Map1" would give the state "GameLoop_Map1"; with no name link installed
    // the state is just "GameLoop_".
    if (isMainGame && isMainGame()) {
        AudioService::SetState("ChooseBGM",
                               "GameLoop_" + (currentMapBgmName ? currentMapBgmName() : std::string()));
    }
    if (tutorialRewardClaimAPICheckStart && tutorialRewardClaimAPICheckStart() && messageHub) {
        messageHub->Publish<TutorialRewardClaimCheckAPIEndEvent>();
    }
    CallRemoveSelf();
}

void LoadingViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    // design_ doubles as the mark that packages are held: once it is cleared, a second call does
    // not remove them again.
    if (design_) {
        if (designBehaviour_) designBehaviour_->Reset();
        designBehaviour_.reset();
        for (auto& p : InfoOf(*design_).packages) PackageManager::RemovePackage(p);
        design_.reset();
    }
    isLoading_ = false;
}

// Draws without replacement: with three tips the list starts as 0, 1, 2, and drawing position 1
// shows tip 1 and leaves 0, 2. An empty list is built again, so one tip can come last in a round
// and first in the next. The routine uses this screen after every wait and must be stopped before
// the screen is destroyed.
loom::Routine LoadingViewLogic::RandomMessage(std::function<void(const std::string&)> onSetMessage) {
    auto build = [] {
        std::vector<int> list;
        int n = Localization::LocalizationManager::TutorialTipsCount();
        for (int i = 0; i < n; ++i) list.push_back(i);
        return list;
    };
    std::vector<int> indices = build();
    if (indices.empty()) {
        loom::Log::Info("Index List of Tutorial Tips Count less than 0!");
        loom::Log::Info("LoadingViewLogic.RandomMessage: No tutorial tips");
        onSetMessage("");
        co_return;
    }
    loom::WaitForSeconds wait(_messageDuration);
    while (isLoading_) {
        if (indices.empty()) indices = build();
        // The tip count is read afresh on each rebuild, and the routine ends if it has become
        // zero.
        if (indices.empty()) co_return;
        int position = loom::Random::Range(0, static_cast<int>(indices.size()));
        int tip = indices[position];
        indices.erase(indices.begin() + position);
        auto text = Localization::LocalizationManager::GetCustomLocale(
            Localization::CustomLocaleList::MobileTutorialTips, tip);
        if (!text) {
            loom::Log::Info(
                "LoadingViewLogic.RandomMessage: TutorialMessage is not set, check previous localization "
                "warning.");
        }
        // A tip with no text blanks the field and still takes its full turn.
        onSetMessage(text.value_or(std::string()));
        co_await wait;
    }
}

void TeleportTransitionViewLogic::CreatePopup(const ViewInfo* info) {
    ViewLogic::CreatePopup(info);
    auto root = RootAs<TeleportTransition::UI_TeleportTransitionView>();
    if (messageHub) {
        // Subscribed before the fade-in starts, because done() may run at once and its callback
        // may already lead to the completion event.
        tokenList.push_back(messageHub->Subscribe<CompleteTeleportTransitionEvent>([this] {
            auto r = RootAs<TeleportTransition::UI_TeleportTransitionView>();
            if (r && r->m_FadeOut) {
                r->m_FadeOut->Play([this] { CallRemoveSelf(); });
            } else {
                CallRemoveSelf();
            }
        }));
    }
    auto onFadeInComplete = Info<std::function<void()>>("OnFadeInComplete");
    auto done = [onFadeInComplete] {
        if (onFadeInComplete && *onFadeInComplete) (*onFadeInComplete)();
    };
    if (root && root->m_FadeIn) {
        root->m_FadeIn->Play(done);
    } else {
        // With no fade-in to wait for, the caller's callback still runs, so what depends on it is
        // not held up.
        done();
    }
}

// Only factories are stored here; a screen is built from its ScreenInputs when its factory is
// called. The transition uses the inherited constructor and so takes no addressablesManager.
void RegisterLoadingScreens() {
    UIService::SetLogicFactory("LoadingLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<LoadingLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::Loading, [](const ScreenInputs& in) {
        return std::make_shared<LoadingViewLogic>(in.logic, in.hub, in.packageName, in.viewName,
                                                  in.addressablesManager, in.id);
    });
    UIService::SetViewLogicFactory(EViewLogicID::TeleportTransition, [](const ScreenInputs& in) {
        return std::make_shared<TeleportTransitionViewLogic>(in.logic, in.hub, in.packageName, in.viewName,
                                                             in.id);
    });
}

}  // namespace Quillmoor
