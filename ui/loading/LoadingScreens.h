#pragma once
// The game's four loading-screen designs, installed into the loading view's
// design factory: the mission screen with a progress row per room player,
// the home-space screen with its tweened percentage, the companion-creature
// screen and the default screen, both showing content downloads. Each one
// releases what it subscribed to when the loading view resets it.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/hub/events/EventFieldTypes.h"
#include "core/ui/LoadingViewLogic.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Task.h"
#include "platform/engine/Wait.h"
#include "platform/tween/Tween.h"

namespace loom::ui {
class Controller;
class UIButton;
class UIComponent;
class UIObject;
class UIProgressBar;
class Transition;
class UITextField;
}  // namespace loom::ui

namespace Quillmoor {

namespace MessageHubEvents {
struct UpdateRoomPlayerLoadingStateEvent;
struct PlayerLeftEvent;
}  // namespace MessageHubEvents
using MessageHubEvents::PlayerLeftEvent;
using MessageHubEvents::UpdateRoomPlayerLoadingStateEvent;

// The shared progress bar: a fill whose inner bar slides in from the left.
class UI_LoadingBar {
public:
    static constexpr float kSlideSeconds = 0.167f;
    explicit UI_LoadingBar(loom::ui::UIComponent* bar);
    ~UI_LoadingBar();

    // Clamped to 0..100; the inner bar slides to the new width.
    void SetPercentageValue(float percentage);
    // Runs `callback` once a running slide ends, at once otherwise.
    void CompleteLoading(std::function<void()> callback);
    void SetTitle(const std::string& text);
    bool visible() const;
    void SetVisible(bool shown);
    loom::ui::UIObject* innerBar() const { return m_bar; }

private:
    loom::ui::UIComponent* m_root = nullptr;
    loom::ui::UIObject* m_FillBar = nullptr;
    loom::ui::UIObject* m_bar = nullptr;
    loom::ui::UITextField* m_title = nullptr;
    loom::tween::Tween _tweener;
};

// What the mission screen shows of the map being loaded.
struct LoadingMapInfo {
    std::string LocalizedMapName;
    std::string loadingScreenBackground;
    std::string fallbackBackground;
};

struct LoadingScreenServices {
    // The map of the session's properties; none when the session or the
    // map's profile is missing.
    std::function<std::optional<LoadingMapInfo>()> mapInfo;

    static LoadingScreenServices& Current();
    static void Reset();
};

// Shared by the default, home-space and companion-creature screens.
class DownloadLoadingScreen : public ILoadingScreenDesign {
public:
    DownloadLoadingScreen(LoadingDesign design, loom::ui::UIComponent* component, LoadingViewLogic& screen,
                          const std::string& customMessage);
    ~DownloadLoadingScreen() override;
    void Reset() override;
    virtual void OnDownloadProgressUpdate(int percentage);
    UI_LoadingBar* loadingBar() const { return _loadingBar.get(); }

protected:
    loom::ui::UIComponent* m_component = nullptr;
    loom::ui::UITextField* m_LoadingProgressText = nullptr;
    std::unique_ptr<UI_LoadingBar> _loadingBar;
    LoadingViewLogic* _loadingViewLogic = nullptr;

private:
    loom::RoutineHandle _tutorialMessageUpdate;
    bool _routineStarted = false;
    loom::Signal<int>* _download = nullptr;
    loom::SignalConnection _downloadConnection = 0;
    bool _reset = false;
};

class UI_HomeSpaceLoadingScreen final : public DownloadLoadingScreen {
public:
    static constexpr float kProgressTweenDuration = 0.5f;
    UI_HomeSpaceLoadingScreen(loom::ui::UIComponent* component, LoadingViewLogic& screen);
    void OnDownloadProgressUpdate(int percentage) override;
    void Reset() override;

private:
    loom::tween::Tween _progressTween;
    int _lastTargetPercentage = 0;
    float _shown = 0.0f;
};

class UI_GameLoadingScreen final : public ILoadingScreenDesign {
public:
    static constexpr float kBarSeconds = 1.0f;
    static constexpr float kFinishDelaySeconds = 1.0f;
    UI_GameLoadingScreen(loom::ui::UIComponent* component, LoadingViewLogic& screen);
    ~UI_GameLoadingScreen() override;
    void Reset() override;

    void SetupMultiplayerLoadingUI();
    void OnUpdateRoomPlayerLoadingStateEvent(const UpdateRoomPlayerLoadingStateEvent& e);
    void OnRoomPlayerLeftEvent(const PlayerLeftEvent& e);

private:
    struct Row {
        loom::ui::UIComponent* root = nullptr;
        loom::ui::Controller* m_LoadingState = nullptr;
        loom::ui::Controller* m_HasPlayer = nullptr;
        loom::ui::UIProgressBar* m_LoadingProgress = nullptr;
    };
    Row RowAt(int index) const;

    loom::ui::UIComponent* m_component = nullptr;
    loom::ui::UIComponent* m_PlayerLoadingList = nullptr;
    LoadingViewLogic* _loadingViewLogic = nullptr;
    std::map<PlayerRef, Row> _playerLoadingComponents;
    std::map<PlayerRef, loom::tween::Sequence> _loadingProgressBarSequences;
    std::map<PlayerRef, loom::tween::Tween> _loadingProgressBarTweeners;
    loom::RoutineHandle _tutorialMessageUpdate;
    bool _routineStarted = false;
    bool _reset = false;
};

// The cat fade overlay: shown and faded in, or faded out and hidden; a new
// fade stops the one running. The overlay outlives the fades it plays.
class UI_CatLoading {
public:
    explicit UI_CatLoading(loom::ui::UIComponent* overlay);
    // Complete once the transition has stopped (checked once a frame).
    loom::Task<void> PlayFadeInTransitionAsync();
    loom::Task<void> PlayFadeOutTransitionAsync();
    void StopExistingFadeTransitions();

private:
    loom::ui::UIComponent* m_root = nullptr;
    loom::ui::Transition* m_FadeOut = nullptr;
    loom::ui::Transition* m_FadeIn = nullptr;
    loom::WaitForFrames _waitOneFrame{1};
    int _fade = 0;
};

// Installs the four designs into the loading view's factory.
void RegisterLoadingScreenDesigns();

}  // namespace Quillmoor
