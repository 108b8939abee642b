#pragma once
// The first screen of every run: a loading bar that fills over fifteen
// seconds unless the content is in sooner, the content initialisation, the
// wait for the analytics provider, and the choice of how the player logs in
// (the guest's local mode, the automatic login with the stored token, or the
// login screen) before `LoginUtilities` routes by onboarding state.
//
// Main thread only.

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "backend/records/APIProfile.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "ui/onboarding/LoadingBar.h"

namespace loom::tracing {
class Span;
}

namespace Quillmoor {

namespace Init {
class UI_InitView;
}

struct ToggleToastMessageEvent;

class InitViewLogic : public ViewLogic {
public:
    static constexpr float FakeProgressDuration = 15.0f;
    static constexpr int AnalyticsWaitLimit = 20;

    explicit InitViewLogic(const ScreenInputs& in);

    void CreateView(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    loom::Routine FakeDownloadProgress();
    loom::Task<void> FirstLoginInitAsync();
    loom::Task<void> Init() { return FirstLoginInitAsync(); }
    loom::Task<bool> WaitForFirebaseInitialized();
    void OnAddressableLoadedEvent();
    loom::Task<Nullable<APIProfile>> LoginLastAc(std::function<void(std::exception_ptr)> onLoginLastAcFailed);
    loom::Routine ATTrackingPopup();
    void ToggleToastMessage(const ToggleToastMessageEvent& e);
    void OnDownloadProgressUpdate(float percentage) { _loadingBar.SetValue(static_cast<int>(percentage)); }
    void GoToNextScene();

    // The bar's value after `elapsed` seconds of the fake progress.
    static int FakeProgressValue(float elapsed);

    const InitLoadingBar& loadingBar() const { return _loadingBar; }
    bool completionStarted() const { return _completionStarted; }

    // ---- what this screen asks of others; tests and the executable replace them
    static inline std::function<bool()> analyticsProviderReady;   // the remote-configuration provider
    static inline std::function<loom::Task<bool>()> initContent;  // the content-bundle start
    static inline std::function<bool()> tryShowMaintenancePopup;
    static inline std::function<void(const std::string&)> forceLogEvent;
    static inline std::function<void()> quitApplication;
    static inline std::function<bool()> isIOS;
    static inline std::function<bool()> isEditor;

private:
    loom::Task<void> CompletionRoutine();
    void OnLoginLastAcFailed(std::exception_ptr e);
    void Finish(const std::shared_ptr<loom::tracing::Span>& step);

    std::shared_ptr<Init::UI_InitView> _view;
    InitLoadingBar _loadingBar;
    MyAddressables::AddressablesManager* _addressablesManager = nullptr;
    loom::RoutineHandle _fakeProgress;
    std::shared_ptr<loom::tracing::Span> _transaction;
    bool _completionStarted = false;
    bool _loadEventHandled = false;
};

}  // namespace Quillmoor
