/*
 * Builds the screens shown while the game loads and keeps their progress displays moving.
 * RegisterLoadingScreenDesigns installs a factory that picks a design class, whose constructor
 * looks up widgets, subscribes to progress events and starts the tip messages. After that, events
 * drive the screen: download percentages slide a shared bar, and player reports run tweens on that
 * player's row. Reset stops the tips, tweens and download connection a design holds, because their
 * callbacks keep raw pointers to the screen or its widgets. LoadingScreenServices supplies the map
 * and particle lookups through replaceable functions, and UI_CatLoading plays overlay fades
 * independently of the designs.
 */
#include "ui/loading/LoadingScreens.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "backend/player/UserRuntimeData.h"
#include "core/boot/GameInit.h"
#include "core/content/AddressablesManager.h"
#include "core/data/DataManager.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/Logger.h"
#include "core/util/CoroutineHelper.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/ui/Controller.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/hud/HudServices.h"

namespace Quillmoor {

namespace tween = loom::tween;
using Maps::Models::GameContext;

namespace {

// Both entries look their source up when called, not here, so a session or particle manager that
// appears later is still found.
LoadingScreenServices Defaults() {
    LoadingScreenServices s;
    s.mapInfo = []() -> std::optional<LoadingMapInfo> {
        const auto& props = GameContext::SessionProps();
        auto id = props ? props->GetMapId() : std::nullopt;
        // An id implies that props is set, so the reads of props further down need no check of
        // their own.
        if (!id) {
            Logger::LogWarning("LoadingViewLogic: the session has no map properties");
            return std::nullopt;
        }
        auto* maps = MapDataManager::Instance();
        // A mission's map is listed by its mission id, as the round finds it;
        // the planets' list holds only the open maps.
        MapDataSO* map = nullptr;
        // A mission map without a MissionId falls through to the plain map id below.
        if (maps && GameContext::IsMissionMap() && props->MissionId)
            map = maps->GetMapDataSO(*props->MissionId);
        else if (maps)
            map = maps->GetMapDataSO(*id);
        // A missing map manager, an unlisted map and a map without a profile all arrive here as
        // null and share one warning.
        auto* profile = map ? Maps::ProfileOf(*map) : nullptr;
        if (!profile) {
            Logger::LogWarning("LoadingViewLogic: the session's map has no profile");
            return std::nullopt;
        }
        return LoadingMapInfo{profile->LocalizedMapName(), profile->loadingScreenBackground,
                              profile->fallbackBackground};
    };
    s.particleManager = [] { return GameInit::InstalledParticleManager(); };
    return s;
}

// The tip routine of the loading view, shown on the message button.
loom::RoutineHandle StartTips(LoadingViewLogic& screen, loom::ui::UIComponent* component, bool& started) {
    auto* message = component ? component->GetChild<loom::ui::UIButton>("TutorialMessage") : nullptr;
    // Leaving started false tells the caller's Reset that the empty handle returned here has no
    // routine behind it.
    if (!message || !CoroutineHelper::Instance()) return {};
    started = true;
    // The routine holds a raw pointer to the message button and a reference to the screen, so the
    // design has to stop it in Reset.
    return CoroutineHelper::HelpStartCoroutine(screen.RandomMessage([message](const std::string& text) {
        message->SetTitle(text);
        if (auto* t = message->GetTransition("t0")) t->Play();
    }));
}

// A missing text field or an unavailable loading font leaves the field as it was designed.
void ApplyLoadingFont(loom::ui::UITextField* text) {
    if (!text) return;
    if (const auto* font = Localization::LocalizationManager::GetFontAsset(Localization::FontType::Loading))
        text->SetFont(font->name);
}

}  // namespace

LoadingScreenServices& LoadingScreenServices::Current() {
    // Built on the first call and kept for the life of the program, so references handed out stay
    // valid; Reset assigns new functions into this same object.
    static LoadingScreenServices services = Defaults();
    return services;
}

void LoadingScreenServices::Reset() {
    Current() = Defaults();
}

void PlaceScreenParticle(IParticleManager::ParticleID id, loom::ui::UIGraph* holder, float scale) {
    auto& find = LoadingScreenServices::Current().particleManager;
    IParticleManager* manager = find ? find() : nullptr;
    // Without a manager the screen simply shows no effect.
    if (manager && holder) manager->CreateParticle(id, holder, scale);
}

// ---- the bar ----

UI_LoadingBar::UI_LoadingBar(loom::ui::UIComponent* bar) : m_root(bar) {
    // With a null bar the members stay null, and the methods check for that, so callers may use
    // the object without testing it.
    if (!bar) return;
    auto* fill = bar->GetChild<loom::ui::UIComponent>("FillBar");
    m_FillBar = fill;
    m_bar = fill ? fill->GetChild("bar") : nullptr;
    m_title = bar->GetChild<loom::ui::UITextField>("title");
}

UI_LoadingBar::~UI_LoadingBar() {
    // The slide's getter and setter hold a raw pointer to the inner bar, so it must not run on
    // after this object.
    _tweener.Kill();
}

// Starts a slide from wherever the inner bar is now, so a report arriving mid-slide causes no
// jump. Nothing happens if the fill or its inner bar was not found.
void UI_LoadingBar::SetPercentageValue(float percentage) {
    if (!m_bar || !m_FillBar) return;
    const float p = std::clamp(percentage, 0.0f, 100.0f);
    // The inner bar is as wide as the fill and starts fully left of it.
    const float width = m_FillBar->width();
    // With a fill 200 wide, 0 percent gives -200 (fully left), 25 percent gives 50 - 200 = -150,
    // and 100 percent gives 0, where the bar covers the fill.
    const float target = p / 100.0f * width - width;
    // The old slide goes first, otherwise two tweens would write x at the same time.
    _tweener.Kill();
    auto* bar = m_bar;
    _tweener = tween::To([bar] { return bar->x(); }, [bar](float x) { bar->SetX(x); }, target, kSlideSeconds)
                   .SetUpdate(tween::UpdateType::Unscaled)
                   .SetEase(tween::Ease::Linear);
}

void UI_LoadingBar::CompleteLoading(std::function<void()> callback) {
    if (_tweener.IsActive() && !_tweener.IsComplete()) {
        _tweener.OnComplete([callback = std::move(callback)] {
            if (callback) callback();
        });
        // Returning here keeps the callback from also running below; it has been moved into the
        // tween by now.
        return;
    }
    if (callback) callback();
}

void UI_LoadingBar::SetTitle(const std::string& text) {
    if (m_title) m_title->SetText(text);
}

bool UI_LoadingBar::visible() const {
    return m_root && m_root->visible();
}

void UI_LoadingBar::SetVisible(bool shown) {
    if (m_root) m_root->SetVisible(shown);
}

// ---- default, companion-creature and home-space screens ----

DownloadLoadingScreen::DownloadLoadingScreen(LoadingDesign design, loom::ui::UIComponent* component,
                                             LoadingViewLogic& screen, const std::string& customMessage)
    : m_component(component), _loadingViewLogic(&screen) {
    // Without a component there is no bar, tip routine or subscription; the null _loadingBar then
    // makes progress updates return early.
    if (!component) return;
    auto* message = component->GetChild<loom::ui::UIButton>("TutorialMessage");
    m_LoadingProgressText = component->GetChild<loom::ui::UITextField>("LoadingProgressText");
    ApplyLoadingFont(message ? message->GetChild<loom::ui::UITextField>("title") : nullptr);
    ApplyLoadingFont(m_LoadingProgressText);
    // A custom message replaces the tips and stays put. It counts for SableBean alone; the other
    // designs ignore it and start the tip routine.
    if (design == LoadingDesign::SableBean && !customMessage.empty()) {
        if (message) message->SetTitle(customMessage);
    } else {
        _tutorialMessageUpdate = StartTips(screen, component, _routineStarted);
    }
    _loadingBar =
        std::make_unique<UI_LoadingBar>(component->GetChild<loom::ui::UIComponent>("LoadingProgress"));
    // The bar stays hidden until a report below 100 arrives, so a load that downloads nothing
    // shows no bar.
    _loadingBar->SetVisible(false);
    _loadingBar->SetPercentageValue(0);
    if (auto* content = screen.AddressablesManager()) {
        // The signal is remembered so that Reset can disconnect from it; the handler captures this
        // and must not outlive the screen.
        _download = &content->OnDownloadPercentageProgressUpdate;
        // The call is virtual, so on the home-space screen a report reaches the override with the
        // tweened number.
        _downloadConnection = _download->Connect([this](int p) { OnDownloadProgressUpdate(p); });
    }
    // These two designs also take progress from the hub, through the same handler as downloads.
    // The token goes to the loading view's list, which is why Reset here deals with the signal
    // connection alone.
    if ((design == LoadingDesign::SableBean || design == LoadingDesign::HomeSpace) && screen.hub()) {
        screen.tokens().push_back(screen.hub()->Subscribe<ProgressBarValueUpdatedEvent>(
            [this](ProgressBarValueUpdatedEvent& e) { OnDownloadProgressUpdate(e.Value); }));
    }
}

DownloadLoadingScreen::~DownloadLoadingScreen() {
    // By this point a derived part is already gone, so the call names this class's own version.
    // After an earlier Reset it does nothing.
    DownloadLoadingScreen::Reset();
}

void DownloadLoadingScreen::OnDownloadProgressUpdate(int percentage) {
    if (!_loadingBar) return;
    // A finished download on a hidden bar stays hidden: nothing was shown
    // downloading.
    if (percentage <= 99 && !_loadingBar->visible()) _loadingBar->SetVisible(true);
    // A final 100 on a bar already visible still slides it to full and leaves it showing.
    _loadingBar->SetPercentageValue(static_cast<float>(percentage));
}

void DownloadLoadingScreen::Reset() {
    if (_reset) return;
    _reset = true;
    // The stop is skipped when no routine was started or the helper instance no longer exists.
    if (_routineStarted && CoroutineHelper::Instance())
        CoroutineHelper::HelpStopCoroutine(_tutorialMessageUpdate);
    _routineStarted = false;
    if (_download) _download->Disconnect(_downloadConnection);
    _download = nullptr;
}

UI_HomeSpaceLoadingScreen::UI_HomeSpaceLoadingScreen(loom::ui::UIComponent* component,
                                                     LoadingViewLogic& screen)
    : DownloadLoadingScreen(LoadingDesign::HomeSpace, component, screen, {}) {
    // The base constructor returning early on null does not stop this body, so the check is
    // repeated.
    if (!component) return;
    auto* light = component->GetChild<loom::ui::UIComponent>("Loading");
    // A missing Loading child gives a null holder, which PlaceScreenParticle ignores.
    PlaceScreenParticle(IParticleManager::ParticleID::HomeSpaceLoadingLightAura,
                        light ? light->GetChild<loom::ui::UIGraph>("background_light_holder") : nullptr, 1);
    if (!screen.hub()) return;
    screen.tokens().push_back(
        screen.hub()->Subscribe<ProgressBarInfoTextUpdatedEvent>([this](ProgressBarInfoTextUpdatedEvent& e) {
            if (m_LoadingProgressText) m_LoadingProgressText->SetText(e.InfoText);
        }));
}

// Counts the shown number up to the report over half a second and moves the bar with it. From 40
// to 70, the linear tween stands at 55 after 0.25 seconds.
void UI_HomeSpaceLoadingScreen::OnDownloadProgressUpdate(int percentage) {
    if (!_loadingBar) return;
    if (percentage <= 99) _loadingBar->SetVisible(true);
    // The number runs on from where the last report ended.
    if (_progressTween.IsActive() && !_progressTween.IsComplete()) _progressTween.Complete();
    // This follows the completion above because the old tween's setter writes _shown too. If 70
    // arrives while the number is still climbing to 40, the old tween is finished at 40 and the
    // new one runs from 40 to 70.
    _shown = static_cast<float>(_lastTargetPercentage);
    auto* bar = _loadingBar.get();
    _progressTween = tween::To([this] { return _shown; },
                               [this, bar](float v) {
                                   _shown = v;
                                   // Rounding down keeps the label from running ahead: 69.9 still
                                   // reads 69%, and 70% appears when the tween gets there.
                                   const int whole = static_cast<int>(std::floor(v));
                                   bar->SetTitle(loom::Format("{0}%", whole));
                                   // This restarts the bar's own short slide at each step, so the
                                   // fill trails slightly behind the number.
                                   bar->SetPercentageValue(static_cast<float>(whole));
                               },
                               static_cast<float>(percentage), kProgressTweenDuration)
                         .SetUpdate(tween::UpdateType::Unscaled)
                         .SetEase(tween::Ease::Linear)
                         .OnComplete([this, percentage] { _lastTargetPercentage = percentage; });
}

void UI_HomeSpaceLoadingScreen::Reset() {
    // The tween writes through this and the bar pointer, so it ends before the base part is reset.
    _progressTween.Kill();
    DownloadLoadingScreen::Reset();
}

// ---- mission screen ----

UI_GameLoadingScreen::UI_GameLoadingScreen(loom::ui::UIComponent* component, LoadingViewLogic& screen)
    : m_component(component), _loadingViewLogic(&screen) {
    if (!component) return;
    m_PlayerLoadingList = component->GetChild<loom::ui::UIComponent>("PlayerLoadingList");
    if (screen.hub()) {
        screen.tokens().push_back(screen.hub()->Subscribe<UpdateRoomPlayerLoadingStateEvent>(
            [this](UpdateRoomPlayerLoadingStateEvent& e) { OnUpdateRoomPlayerLoadingStateEvent(e); }));
        screen.tokens().push_back(screen.hub()->Subscribe<PlayerLeftEvent>(
            [this](PlayerLeftEvent& e) { OnRoomPlayerLeftEvent(e); }));
    }
    // Runs last because it fills the player map that the handlers above search; an event for a
    // player not in the map is ignored.
    SetupMultiplayerLoadingUI();
}

UI_GameLoadingScreen::~UI_GameLoadingScreen() {
    UI_GameLoadingScreen::Reset();
}

// Returns a row with a null root when the list is missing, the index is past its end or the child
// is not a component. Callers test root first, then each widget, since a row may lack some of
// them.
UI_GameLoadingScreen::Row UI_GameLoadingScreen::RowAt(int index) const {
    Row row;
    if (!m_PlayerLoadingList || index >= m_PlayerLoadingList->numChildren()) return row;
    row.root = dynamic_cast<loom::ui::UIComponent*>(m_PlayerLoadingList->GetChildAt(index));
    if (!row.root) return row;
    row.m_LoadingState = row.root->GetController("LoadingState");
    row.m_HasPlayer = row.root->GetController("HasPlayer");
    row.m_LoadingProgress = row.root->GetChild<loom::ui::UIProgressBar>("LoadingProgress");
    return row;
}

void UI_GameLoadingScreen::SetupMultiplayerLoadingUI() {
    if (!m_PlayerLoadingList) return;
    auto show = [this](int index, PlayerRef ref, const std::string& name, const std::string& icon) {
        Row row = RowAt(index);
        if (!row.root) return;
        if (auto* text = row.root->GetChild<loom::ui::UITextField>("name")) text->SetText(name);
        if (auto* loader = row.root->GetChild<loom::ui::UILoader>("icon"); loader && !icon.empty())
            loader->SetURL(icon);
        // The handlers below use page 0 for loading, 1 for finished and 2 for a player who left.
        // HasPlayer is 1 for a filled row and goes back to 0 in Reset.
        if (row.m_LoadingState) row.m_LoadingState->SetSelectedIndex(0);
        if (row.m_HasPlayer) row.m_HasPlayer->SetSelectedIndex(1);
        if (row.m_LoadingProgress) row.m_LoadingProgress->SetValue(0);
        // Only rows recorded here receive progress and leave events, so a player without a row is
        // skipped later.
        _playerLoadingComponents[ref] = row;
    };
    auto& hud = HudServices::Current();
    const auto players = hud.roomPlayers ? hud.roomPlayers() : std::vector<HudRoomPlayer>{};
    // A lone player's name and icon come from the local profile and the selected image instead of
    // the room's list. A missing profile or display name shows as an empty name.
    if (players.size() == 1) {
        auto* user = UserRuntimeData::Instance.get();
        const auto& profile = user ? user->playerProfile.Profile() : Nullable<APIProfile>{};
        const std::string name = profile && profile->display_name ? *profile->display_name : std::string();
        const std::string icon =
            LoadingLogic::selectedNFTImage ? LoadingLogic::selectedNFTImage() : std::string();
        show(0, hud.localPlayer ? hud.localPlayer() : players.front().ref, name, icon);
    } else {
        // At most four players get a row.
        for (size_t i = 0; i < players.size() && i < 4; ++i)
            show(static_cast<int>(i), players[i].ref, players[i].displayName, players[i].iconUrl);
    }
    // Rows beyond the room go, the last first: exactly max(n, 1) remain.
    const int keep = std::max<int>(1, static_cast<int>(players.size()));
    // With four rows and two players, rows 3 and 2 are removed and 0 and 1 stay. Going backwards
    // keeps the remaining indexes valid. An empty room keeps row 0, though nothing fills it.
    for (int i = m_PlayerLoadingList->numChildren() - 1; i >= keep; --i)
        m_PlayerLoadingList->RemoveChildAt(i, true);

    const auto map =
        LoadingScreenServices::Current().mapInfo ? LoadingScreenServices::Current().mapInfo() : std::nullopt;
    // Without map information the name and background keep what the component came with.
    if (map) {
        if (auto* name = m_component->GetChild<loom::ui::UITextField>("MapName"))
            name->SetText(map->LocalizedMapName);
        if (auto* background = m_component->GetChild<loom::ui::UILoader>("LoadingBackground")) {
            background->SetURL(map->loadingScreenBackground.empty() ? map->fallbackBackground
                                                                    : map->loadingScreenBackground);
            // The fancy background covers every map's own picture.
            background->SetVisible(false);
        }
    }
    if (auto* fancy = m_component->GetChild("FancyLoadingBackground")) fancy->SetVisible(true);
    _tutorialMessageUpdate = StartTips(*_loadingViewLogic, m_component, _routineStarted);
}

// Fills the player's bar over one second, waits another second, then marks the row finished if the
// report was 100. So a report of 60 followed by 100 shows finished two seconds after the second
// one.
void UI_GameLoadingScreen::OnUpdateRoomPlayerLoadingStateEvent(const UpdateRoomPlayerLoadingStateEvent& e) {
    auto it = _playerLoadingComponents.find(e.PlayerRef);
    if (it == _playerLoadingComponents.end() || !it->second.m_LoadingProgress) return;
    const PlayerRef player = e.PlayerRef;
    // A newer report restarts the bar and drops the pending finished state.
    if (auto s = _loadingProgressBarSequences.find(player); s != _loadingProgressBarSequences.end()) {
        s->second.Kill();
        // Both maps are written together at the end of this method, so a sequence found for a
        // player means there is a tween entry too.
        _loadingProgressBarTweeners[player].Kill();
    }
    // The row is copied because the callback below runs later, when Reset may have cleared the
    // map.
    Row row = it->second;
    const int percentage = e.LoadingPercentage;
    auto bar = row.m_LoadingProgress->TweenValue(percentage, kBarSeconds);
    _loadingProgressBarTweeners[player] = bar;
    auto sequence = tween::MakeSequence();
    sequence.Append(bar);
    sequence.AppendInterval(kFinishDelaySeconds);
    sequence.AppendCallback([row, percentage] {
        if (percentage == 100 && row.m_LoadingState) row.m_LoadingState->SetSelectedIndex(1);
    });
    // Unscaled time keeps the bar and the delay running while the game's time scale is zero.
    sequence.SetUpdate(tween::UpdateType::Unscaled);
    _loadingProgressBarSequences[player] = sequence;
}

void UI_GameLoadingScreen::OnRoomPlayerLeftEvent(const PlayerLeftEvent& e) {
    // Players leaving another kind of session do not change these rows.
    if (e.GameSessionType != EGameSessionType::MainGame) return;
    auto it = _playerLoadingComponents.find(e.PlayerRef);
    if (it != _playerLoadingComponents.end() && it->second.m_LoadingState)
        it->second.m_LoadingState->SetSelectedIndex(2);
}

void UI_GameLoadingScreen::Reset() {
    if (_reset) return;
    _reset = true;
    // The rows are marked empty before the map is cleared, since the map is how they are reached.
    for (auto& [ref, row] : _playerLoadingComponents)
        if (row.m_HasPlayer) row.m_HasPlayer->SetSelectedIndex(0);
    _playerLoadingComponents.clear();
    // The tweens are killed before their maps are cleared, because these handles are what this
    // class reaches them by.
    for (auto& [ref, s] : _loadingProgressBarSequences) s.Kill();
    for (auto& [ref, t] : _loadingProgressBarTweeners) t.Kill();
    _loadingProgressBarSequences.clear();
    _loadingProgressBarTweeners.clear();
    if (_routineStarted && CoroutineHelper::Instance())
        CoroutineHelper::HelpStopCoroutine(_tutorialMessageUpdate);
    _routineStarted = false;
}

// ---- cat fade overlay ----

UI_CatLoading::UI_CatLoading(loom::ui::UIComponent* overlay) : m_root(overlay) {
    // A null overlay leaves both transitions null, and each fade then finishes without playing
    // anything.
    if (!overlay) return;
    m_FadeOut = overlay->GetTransition("FadeOut");
    m_FadeIn = overlay->GetTransition("FadeIn");
}

void UI_CatLoading::StopExistingFadeTransitions() {
    for (auto* t : {m_FadeIn, m_FadeOut})
        if (t && t->playing()) t->Stop();
}

loom::Task<void> UI_CatLoading::PlayFadeInTransitionAsync() {
    StopExistingFadeTransitions();
    // A new number tells a fade-out still waiting that it has been replaced. If that one saved 3
    // and this makes it 4, it wakes, sees the mismatch and leaves the overlay visible.
    ++_fade;
    if (!m_root || !m_FadeIn) co_return;
    // The overlay has to be visible before the transition plays, as an earlier fade-out may have
    // hidden it.
    m_root->SetVisible(true);
    m_FadeIn->Play();
    while (m_FadeIn->playing()) co_await _waitOneFrame;
}

loom::Task<void> UI_CatLoading::PlayFadeOutTransitionAsync() {
    StopExistingFadeTransitions();
    // The number is kept in the coroutine so it can be compared after the waits, during which
    // another fade may have started. This object must stay alive until then, because its members
    // are read after each wait.
    const int fade = ++_fade;
    if (!m_root || !m_FadeOut) co_return;
    m_FadeOut->Play();
    while (m_FadeOut->playing()) co_await _waitOneFrame;
    // A fade-out stopped by a newer fade leaves the overlay to that one.
    if (fade == _fade) m_root->SetVisible(false);
}

void RegisterLoadingScreenDesigns() {
    LoadingViewLogic::designFactory =
        [](LoadingDesign design, loom::ui::UIComponent* component, LoadingViewLogic& screen,
           const std::string& message) -> std::unique_ptr<ILoadingScreenDesign> {
        // Default and SableBean share a class, so the design is passed on to tell them apart. The
        // custom message goes to that class alone.
        switch (design) {
            case LoadingDesign::Game:
                return std::make_unique<UI_GameLoadingScreen>(component, screen);
            case LoadingDesign::HomeSpace:
                return std::make_unique<UI_HomeSpaceLoadingScreen>(component, screen);
            case LoadingDesign::SableBean:
            case LoadingDesign::Default:
                return std::make_unique<DownloadLoadingScreen>(design, component, screen, message);
        }
        // Reached only for a value outside the four designs; the caller then gets no screen.
        return nullptr;
    };
}

}  // namespace Quillmoor
