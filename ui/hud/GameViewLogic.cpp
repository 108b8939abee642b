/*
 * Builds the in-game HUD screen, keeps it current through message hub events, and takes it apart
 * again on removal. CreateView finds the phone layout, then sets up widgets, hub subscriptions,
 * toggles, friend icons and the quest panel in a fixed order, with the tutorial and onboarding
 * maps leaving some parts out. After that the hub handlers and ping signals drive the display,
 * sharing the _mobile layout, the _playerIcons map and the stored cooldown tweeners.
 * OnBeforeRemove undoes the setup, using the flags and names saved earlier to decide what to
 * reset. Game state arrives through optional HudServices hooks, which are tested before being
 * called.
 */
#include "ui/hud/GameViewLogic.h"

#include <cmath>
#include <cstdio>

#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "combat/buffs/CharacterBuffController.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/FairyGUIUtility.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/Game.h"
#include "net/ChangeMapEvents.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace Quillmoor {

using namespace Game;
using namespace MessageHubEvents;

namespace {

// An unset hook counts as "no", so callers can ask a yes/no question without first checking that
// the service was supplied.
bool Ask(const std::function<bool()>& f) {
    return f && f();
}
// Asks the hook on each call instead of caching the answer, so a handler sees the value that holds
// when its event arrives.
bool IsMobile() {
    return Ask(HudServices::Current().isMobile);
}

}  // namespace

std::string PingText(int32_t ping) {
    return std::to_string(ping) + " ms";
}

// Both limits matter: 100 still gives page 0, 101 to 299 give page 1, and 300 upwards gives page
// 2. ShowPing uses the result as a controller index, so it has to match the page order in the
// layout.
int PingPage(int32_t ping) {
    return ping <= 100 ? 0 : ping < 300 ? 1 : 2;
}

// From one second up, the text is a whole number rounded up, so 1.2 reads "2"; below that it has
// one decimal, so 0.4 reads "0.4". Rounding to thousandths first also keeps 2.0004 at "2", where
// ceil alone would give "3". A negative remainder is shown as "0.0".
std::string CooldownText(float remaining) {
    // The sweep's value times its duration carries float noise: 1 s left may
    // come out as 0.99999, which must still read as a whole second.
    remaining = std::round(remaining * 1000.0f) / 1000.0f;
    char text[32];
    if (remaining >= 1.0f) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(std::ceil(remaining)));
    } else {
        std::snprintf(text, sizeof text, "%.1f", std::max(0.0f, remaining));
    }
    return text;
}

// ---- GameLogic

std::string GameLogic::DisplayName() const {
    if (!userRuntimeData) return {};
    const auto& profile = userRuntimeData->playerProfile.Profile();
    return profile ? profile->display_name.value_or("") : std::string();
}

// Returns null when there is no user data, so callers must be ready for a missing image.
PlayerProfile::Image GameLogic::GetSelectedNFTImage() const {
    return userRuntimeData ? userRuntimeData->playerProfile.CurrentCatImage() : nullptr;
}

// False also covers missing user data, a missing profile and a profile without a tutorial record.
// A caller can't tell "not done" from "not known yet" by this result.
bool GameLogic::CompletedControlTutorial() const {
    if (!userRuntimeData) return false;
    const auto& profile = userRuntimeData->playerProfile.Profile();
    return profile && profile->skipTutorial && profile->skipTutorial->CompletedControlTutorial;
}

// Sets the flag in the local profile before starting the save, so CompletedControlTutorial answers
// true at once, whatever becomes of the request. With no user data or profile it returns early,
// and the callback is then never called.
void GameLogic::CompleteControlTutorial(std::function<void()> onTutorialSaveSuccess) {
    if (!userRuntimeData) return;
    auto& profile = userRuntimeData->playerProfile.Profile();
    if (!profile) return;
    // The record is optional and may be absent; it has to exist before the flag can be written
    // through it.
    if (!profile->skipTutorial) profile->skipTutorial.emplace();
    profile->skipTutorial->CompletedControlTutorial = true;
    // The store runs on its own; the profile already says done.
    (void)APIs::APIManager::TryUpdateTutorialSaveAsync(*profile->skipTutorial,
                                                       std::move(onTutorialSaveSuccess));
}

// ---- TweenerWrapper

void GameViewLogic::TweenerWrapper::SetPaused(bool paused) {
    if (!_tween) return;
    if (paused) {
        _tween->Pause();
    } else {
        _tween->Play();
    }
}

// Dropping the pointer after the kill turns any later SetPaused or Kill on this wrapper into a
// no-op.
void GameViewLogic::TweenerWrapper::Kill() {
    if (_tween) _tween->Kill();
    _tween.reset();
}

// ---- the screen

GameViewLogic::GameViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id), _logic(LogicAs<GameLogic>(in.logic)) {}

// Visibility and touch change together, so a part hidden here takes no input either. A null part
// is skipped, which lets callers pass layout members without checking them.
void GameViewLogic::Show(loom::ui::UIObject* part, bool shown) {
    if (!part) return;
    part->SetVisible(shown);
    part->SetTouchable(shown);
}

// The order of the steps matters: the layout pointers and map flags come first because the
// handlers and widgets below read them, and GameViewCreatedEvent goes out last, once the panels
// are in place.
void GameViewLogic::CreateView(const ViewInfo* viewInfo) {
    ViewLogic::CreateView(viewInfo);
    // The framework creates the phone layout whenever the package has one.
    _mobileRoot = RootAs<UI_GameView_Mobile>();
    _mobile = _mobileRoot.get();
    // After this early return _mobile stays null. OnBeforeRemove and OnMiniMapOpen test the same
    // pointer, so they leave alone a screen that was never set up.
    if (!_mobile) {
        Logger::LogError("GameViewLogic.CreateView: the layout has no GameView_Mobile component");
        return;
    }
    _topLeft = _mobile->m_TopLeftComponent;
    _tutorialMap = Ask(HudServices::Current().isTutorialMap);
    // Kept as a member because OnBeforeRemove needs the same answer to reset just those widgets
    // that were set up here.
    _onboardingMap = Ask(HudServices::Current().isOnboardingMap);
    auto& tl = *_topLeft;

    // 2. the controls and what the tutorial hides
    SetUpControls();
    // The tutorial map too: its pause menu is the player's way out.
    tl.m_SettingButton->SetVisible(true);
    // The own ping is shown only with company: a room of one player, or no room hook at all,
    // leaves it hidden.
    tl.m_Ping->SetVisible(HudServices::Current().roomPlayers &&
                          HudServices::Current().roomPlayers().size() > 1);
    if (!_tutorialMap) {
        tl.m_PlayerPanel->m_showEnergyBar->SetSelectedIndex(1);
        HudWidgets::Init("RevivePanel", _mobile->m_RevivePanel, tokenList, messageHub);
    } else {
        _mobile->m_view->SetSelectedIndex(1);
        tl.m_PlayerPanel->SetVisible(false);
        tl.m_PlayerPanel->m_HPBar->SetVisible(false);
        // The casts give the list a single element type; without them the braces would mix pointer
        // types and the loop would not compile.
        for (loom::ui::UIObject* part : {static_cast<loom::ui::UIObject*>(_mobile->m_SwitchGunButton),
                                         static_cast<loom::ui::UIObject*>(_mobile->m_SkillButton1),
                                         static_cast<loom::ui::UIObject*>(_mobile->m_SkillButton2),
                                         static_cast<loom::ui::UIObject*>(_mobile->m_SkillButton3),
                                         static_cast<loom::ui::UIObject*>(_mobile->m_SkillButton4),
                                         static_cast<loom::ui::UIObject*>(_mobile->m_UseItemButton),
                                         static_cast<loom::ui::UIObject*>(_mobile->m_ShootJoystick),
                                         static_cast<loom::ui::UIObject*>(_mobile->m_DashPanel)})
            Show(part, false);
    }

    // 3.
    tl.m_Username->SetText(_logic ? _logic->DisplayName() : std::string());
    // These three handlers only play sounds; they don't open or close anything themselves.
    tl.m_MinimapExpandButton->onClick.Add([] { AudioService::PostEvent("Play_ButtonClick"); });
    tl.m_SettingButton->onClick.Add([] { AudioService::PostEvent("Play_ButtonClick"); });
    tl.m_MinimapCloseButton->onClick.Add([] { AudioService::PostEvent("Play_ButtonClose"); });

    // 4. the hub handlers, in their order
    auto* hub = messageHub;
    // The handlers from here on capture this and use the layout pointers, so their subscriptions
    // must not outlive the screen. Their tokens are collected in tokenList, which the widgets also
    // receive for their own.
    tokenList.push_back(
        hub->Subscribe<DisplayMissionFailedInGameViewEvent>([this](DisplayMissionFailedInGameViewEvent& e) {
            _mobile->m_CycleView->SetVisible(false);
            AudioService::PostEvent("Play_MissionFailed");
            // Copied out of the event because the animation ends after this handler has returned,
            // when the reference e may no longer be valid.
            auto callback = e.OnDisplayMissionFailedFinished;
            // Runs once the animation has finished: the inventory and chat are reset first, and
            // the event's own callback comes last, so it finds them already reset.
            _mobile->m_ShowMissionFailed->Play([this, callback] {
                if (_inventorySystem) _inventorySystem->Reset();
                HudWidgets::Reset("ChatBox", _mobile->m_ChatBox);
                if (callback) callback();
            });
        }));
    tokenList.push_back(hub->Subscribe<UpdateSkillIconEvent>([this](UpdateSkillIconEvent& e) {
        if (!IsMobile()) return;
        auto* button = SkillButton(e.SkillType);
        if (button && HudServices::Current().spriteUrl)
            button->m_UpperIcon->SetURL(HudServices::Current().spriteUrl(e.Icon));
    }));
    tokenList.push_back(hub->Subscribe<StartSkillCooldownUIEvent>([this](StartSkillCooldownUIEvent& e) {
        if (!IsMobile()) return;
        // SkillType is used both to find the button and as an index into the tweener array. The
        // array is touched only when a button was found, so a new skill type needs a button and a
        // slot in both tweener arrays.
        auto* button = SkillButton(e.SkillType);
        if (button)
            StartSkillCooldown_Mobile(e.CooldownDuration, button, e.SkillType,
                                      _skillCooldownTweeners[static_cast<size_t>(e.SkillType)]);
    }));
    tokenList.push_back(hub->Subscribe<UpdateSkillStackUIEvent>([this](UpdateSkillStackUIEvent& e) {
        if (!IsMobile()) return;
        auto* button = SkillButton(e.SkillType);
        if (button)
            UpdateStack(button, e.HasStack, e.StackCount, e.CooldownDuration,
                        _skillStackCooldownTweeners[static_cast<size_t>(e.SkillType)], false);
    }));
    tokenList.push_back(hub->Subscribe<UpdateDashStackUIEvent>([this](UpdateDashStackUIEvent& e) {
        if (!IsMobile()) return;
        UpdateStack(_mobile->m_DashPanel, e.HasStack, e.StackCount, e.CooldownDuration,
                    _dashStackCooldownTweener, true);
    }));
    // Only the start of the local player's own dash restarts the timer. The event with isDashing
    // false is ignored, as are other players' dashes. Unlike the skill and stack handlers above,
    // this one runs on every platform.
    tokenList.push_back(hub->Subscribe<DashEvent>([this](DashEvent& e) {
        if (!e.isDashing || !HudServices::Current().localPlayer ||
            e.playerRef != HudServices::Current().localPlayer())
            return;
        RestartTimer(_mobile->m_DashPanel->m_DashTimer, _mobile->m_DashPanel->m_IsOnCooldown, e.cooldownTime,
                     _dashCooldownTweener);
    }));
    // Decided once, when the screen is created: on a phone the subscription is never made, whereas
    // the skill handlers ask again at each event.
    if (!IsMobile()) {
        tokenList.push_back(hub->Subscribe<ShootLocalEvent>([this](ShootLocalEvent& e) {
            if (!HudServices::Current().localPlayer || e.playerRef != HudServices::Current().localPlayer())
                return;
            // The phone layout has no weapon bar: nothing to fill.
            if (!m_WeaponCooldownTimer) return;
            RestartTimer(m_WeaponCooldownTimer, m_WeaponIsOnCooldown, e.cooldown, _weaponCooldownTweener);
        }));
    }
    // One event both opens and closes the boss bar: hasTriggerBattle false hides it and leaves the
    // old numbers in place, since the next opening overwrites them.
    tokenList.push_back(hub->Subscribe<BossBattleEvent>([this](BossBattleEvent& e) {
        if (!e.hasTriggerBattle) {
            _mobile->m_BossBattle->SetVisible(false);
            return;
        }
        _mobile->m_BossBattle->SetVisible(true);
        _mobile->m_BossHPBar->SetValue(e.currentHp);
        _mobile->m_BossHPBar->SetMax(e.maxHp);
        _mobile->m_BossName->SetText(e.bossName);
    }));
    tokenList.push_back(hub->Subscribe<UpdateBossCurrentHPEvent>([this](UpdateBossCurrentHPEvent& e) {
        auto* bar = _mobile->m_BossHPBar;
        // Losses slide and gains jump: going from 800 to 650 is eased over 0.2 seconds, while
        // going from 650 to 800 is set at once. An equal value also takes the direct path.
        if (bar->value() > e.currentHp) {
            bar->TweenValue(e.currentHp, 0.2f);
        } else {
            bar->SetValue(e.currentHp);
        }
    }));
    tokenList.push_back(hub->Subscribe<UpdateOtherPlayerHPEvent>([this](UpdateOtherPlayerHPEvent& e) {
        // A player without an icon is ignored. That includes the local player, for whom
        // SetUpMultiplayerUI makes no entry.
        auto it = _playerIcons.find(e.PlayerRef);
        if (it == _playerIcons.end()) return;
        it->second.icon->m_HpBar->SetMax(e.MaxHP);
        it->second.icon->m_HpBar->SetValue(e.CurrentHP);
        // Zero health dims the icon to half; any later non-zero value restores it, so a revived
        // player needs no separate event.
        it->second.icon->SetAlpha(e.CurrentHP != 0 ? 1.0f : 0.5f);
    }));
    tokenList.push_back(hub->Subscribe<PlayerLeftEvent>([this](PlayerLeftEvent& e) {
        auto it = _playerIcons.find(e.PlayerRef);
        if (it == _playerIcons.end()) return;
        // The ping signal is cut before the icon goes back to the pool, because a pooled icon may
        // be handed out again for someone else. The entry is erased last, as the iterator is
        // needed until then.
        it->second.Disconnect();
        _topLeft->m_FriendList->RemoveChildToPool(it->second.icon);
        _playerIcons.erase(it);
    }));
    // The toolbar button moves opposite to the cycle view: switching on plays the view's show and
    // the toolbar's hide, and switching off reverses both.
    tokenList.push_back(hub->Subscribe<ToggleCycleViewUIEvent>([this](ToggleCycleViewUIEvent& e) {
        _mobile->m_CycleView->SetVisible(e.IsOn);
        (e.IsOn ? _mobile->m_CycleView->m_Show : _mobile->m_CycleView->m_Hide)->Play();
        (e.IsOn ? _mobile->m_toolbarListButton->m_Hide : _mobile->m_toolbarListButton->m_Show)->Play();
    }));
    // The removal of the old views is published before the loading view is requested, so that the
    // new view is not among those removed. The handler captures nothing, so the second step needs
    // no member of a screen that may be going away.
    tokenList.push_back(hub->Subscribe<MessageHubEvents::BeforeChangeMapLocalEvent>([] {
        ViewHelper::messageHub->Publish(RemoveAllViewsEvent{});
        ViewHelper::ChangeView(EViewLogicID::Loading, ViewInfo{{"SceneName", std::string("GameScene")},
                                                               {"LoadingScene", std::string("GameScene")}});
    }));
    // Follows the same order as the map change, with the scene load in between; IsLogout tells the
    // login view how it was reached.
    tokenList.push_back(hub->Subscribe<LogoutEvent>([] {
        ViewHelper::messageHub->Publish(RemoveAllViewsEvent{});
        if (HudServices::Current().loadScene) HudServices::Current().loadScene("UIOnlyScene");
        ViewHelper::ChangeView(EViewLogicID::Login, ViewInfo{{"IsLogout", true}});
    }));
    tokenList.push_back(hub->Subscribe<TogglePlayersPingView>([this](TogglePlayersPingView& e) {
        // Affects the friends' icons only; the player's own ping keeps the visibility chosen
        // during creation.
        for (auto& [ref, entry] : _playerIcons) entry.icon->m_Ping->SetVisible(e.IsToggleOn);
    }));
    tokenList.push_back(hub->Subscribe<UpdateBuffUIEvent>([this](UpdateBuffUIEvent& e) {
        // Without a localPlayer hook the comparison uses PlayerRef::None(), so buffs of real
        // players fall through to the icon lookup below.
        if (e.PlayerRef ==
            (HudServices::Current().localPlayer ? HudServices::Current().localPlayer() : PlayerRef::None())) {
            // A phone shows the local player's buffs elsewhere.
            if (!Ask(HudServices::Current().isMobile)) HudWidgets::ShowBuffs(_topLeft->m_Buffs, e.PropsList);
            return;
        }
        auto it = _playerIcons.find(e.PlayerRef);
        if (it != _playerIcons.end()) HudWidgets::ShowBuffs(it->second.icon->m_Buffs, e.PropsList);
    }));
    tokenList.push_back(hub->Subscribe<ShowWarningPopupEvent>([this](ShowWarningPopupEvent& e) {
        if (HudServices::Current().showWarning)
            HudServices::Current().showWarning(_mobile->m_WarningPopup, e.Content, e.Duration);
    }));
    tokenList.push_back(hub->Subscribe<LocalPlayerEquppiedAugmentWeaponEvent>(
        [this](LocalPlayerEquppiedAugmentWeaponEvent& e) {
            _mobile->m_SwitchGunButton->SetVisible(e.HasAugmentSkillWeapon);
        }));

    // 5. toggles
    UIToggleMediator::ResetAll();
    UIToggleMediator::Register(EUIToggle::GameSettings);
    for (auto t : {EUIToggle::Backpack, EUIToggle::Station, EUIToggle::BuildMode, EUIToggle::Tutorial})
        UIToggleMediator::Register(t);
    if (!_tutorialMap) {
        UIToggleMediator::Register(EUIToggle::MiniMap);
    } else {
        // The tutorial's map lesson shows the top-left panel with the map
        // button, and from then on the map opens and closes as on any map.
        tokenList.push_back(hub->Subscribe<DisplayGameTopLeftPanelEvent>([](DisplayGameTopLeftPanelEvent& e) {
            // The check lets the event arrive repeatedly while registering the toggle only once.
            // An event with IsEnabled false does nothing here; the map toggle stays registered.
            if (e.IsEnabled && !UIToggleMediator::IsRegistered(EUIToggle::MiniMap))
                UIToggleMediator::Register(EUIToggle::MiniMap);
        }));
    }

    // 6.
    SetUpMultiplayerUI();
    // May be null, so each use in this class is guarded, including the entry in the pause menu's
    // data.
    _inventorySystem = UIService::inventorySystemUI();
    // The slot drag icon is made for this screen and drawn above it.
    if (_inventorySystem) {
        _inventorySystem->SetupInventorySystemUI(_mobile);
        _inventorySystem->RegisterPopupView(_mobile);
    }
    _mobile->m_CycleView->m_CycleViewBanner->SetVisible(false);
    _mobile->m_CycleView->m_CycleViewButton->SetVisible(true);
    _mobile->m_CycleView->m_CycleViewButton->onClick.Add([] {
        if (HudServices::Current().followNextPlayer) HudServices::Current().followNextPlayer();
    });

    // 7. the player panel
    HudWidgets::Init("PlayerPanel", tl.m_PlayerPanel, tokenList, messageHub);
    // Added before the page is set a few lines below, so that a change made there is reported to
    // the minimap camera too. The pages are compared by name, so they must stay "true" and "false"
    // in the layout.
    tl.m_ShowPlayerPanel->onChanged.Add([this] {
        messageHub->Publish(EnableMiniMapCameraEvent{_topLeft->m_ShowPlayerPanel->selectedPage() == "true"});
    });
    // Mission maps start on the "false" page, and so do single quick matches, except when the
    // match is the tutorial map.
    if (Ask(HudServices::Current().isMissionMap) ||
        (Ask(HudServices::Current().isSingleQuickMatch) && !_tutorialMap))
        tl.m_ShowPlayerPanel->SetSelectedPage("false");

    // 8.
    HudWidgets::Init("EnemyWaveBar", _mobile->m_EnemyWaveBar, tokenList, messageHub);
    HudWidgets::Init("FullscreenMiniMap", _mobile->m_FullscreenMiniMap, tokenList, messageHub);
    HudWidgets::Init(
        Ask(HudServices::Current().hasRoguelikeManager) ? "WaveActionPanel+Roguelike" : "WaveActionPanel",
        _mobile->m_BuffOptionPanel, tokenList, messageHub);

    // 9.-10.
    if (HudServices::Current().refreshSkillUI) HudServices::Current().refreshSkillUI();
    HudWidgets::Init("BuffTooltip", nullptr, tokenList, messageHub);

    // 11.
    if (!_onboardingMap) {
        HudWidgets::Init("ChatBox", _mobile->m_ChatBox, tokenList, messageHub);
        HudWidgets::Init("EmoteWheel", _mobile->m_EmoteWheel, tokenList, messageHub);
    }

    // 12.
    HudWidgets::Init("QuestHUD", _mobile->m_QuestHUD, tokenList, messageHub);
    HudWidgets::Init("Dialog", _mobile->m_Dialog, tokenList, messageHub);
    HudWidgets::Init("AlertPopup", _mobile->m_AlertPopup, tokenList, messageHub);
    LoadQuestView();

    // 13. The pause menu, hidden until its toggle opens it; also on the
    // tutorial map, where its quit is the only way out.
    {
        // The InventorySystem key is added only when there is one, so the popup has to treat it as
        // optional.
        ViewInfo info{{"SceneName", EViewLogicID::Game}};
        if (_inventorySystem) info["InventorySystem"] = _inventorySystem;
        ViewHelper::AddPopup(EViewLogicID::GameSettings, std::move(info));
    }

    // 14.
    if (_logic && !_logic->CompletedControlTutorial() && !IsMobile()) {
        _logic->CompleteControlTutorial({});
        ViewHelper::AddPopup(EViewLogicID::Control);
    }

    // 15.-16.
    FairyGUIUtility::SafeArea::RegisterSafeAreaGObject(_topLeft);
    messageHub->Publish(GameViewCreatedEvent{});
}

// Gives each other player in the room a pooled icon with name, ping, picture and health, and
// connects ping signals so OnPingUpdated keeps the numbers current. The local player only gets the
// top-left ping. Without a roomPlayers hook the list is empty, and just the cycle view is hidden.
void GameViewLogic::SetUpMultiplayerUI() {
    const PlayerRef local =
        HudServices::Current().localPlayer ? HudServices::Current().localPlayer() : PlayerRef::None();
    std::vector<HudRoomPlayer> players = HudServices::Current().roomPlayers
                                             ? HudServices::Current().roomPlayers()
                                             : std::vector<HudRoomPlayer>{};
    for (const auto& player : players) {
        if (player.ref == local) {
            // The own ping follows every measurement, as the friends' do.
            ShowPing(_topLeft->m_Ping, player.ping);
            // Connects at most once. The signal is stored beside the connection because Disconnect
            // needs both, and ReleaseMultiplayerUI clears the entry so a later setup can connect
            // again.
            if (player.pingChanged && !_localPing.pingChanged) {
                _localPing.pingChanged = player.pingChanged;
                _localPing.connection = player.pingChanged->Connect(
                    [this](PlayerRef ref, int32_t ping) { OnPingUpdated(ref, ping); });
            }
            continue;
        }
        // The cast yields null if the list's item is not a friend icon; that player is then
        // skipped and the rest still get theirs.
        auto* icon = dynamic_cast<UI_FriendIcon*>(_topLeft->m_FriendList->AddItemFromPool());
        if (!icon) continue;
        icon->m_Username->SetText(player.displayName);
        ShowPing(icon->m_Ping, player.ping);
        if (!player.iconUrl.empty()) icon->m_PlayerIcon->SetURL(player.iconUrl);
        // Keeps the first entry for a player, since overwriting it would lose the connection
        // needed to disconnect later.
        if (!_playerIcons.count(player.ref)) {
            FriendEntry entry{icon, player.pingChanged, 0};
            if (player.pingChanged)
                entry.connection = player.pingChanged->Connect(
                    [this](PlayerRef ref, int32_t ping) { OnPingUpdated(ref, ping); });
            _playerIcons[player.ref] = entry;
        }
        HudWidgets::Init("FriendIconBuffs", icon->m_Buffs, tokenList, messageHub);
        auto health = HudServices::Current().agentHealth ? HudServices::Current().agentHealth(player.ref)
                                                         : std::nullopt;
        // The pair holds maximum health first and current health second. A player without a health
        // value still keeps the icon, with name and ping; only the bar is left unset, and an error
        // is logged.
        if (health) {
            icon->m_HpBar->SetMax(health->first);
            icon->m_HpBar->SetValue(health->second);
        } else {
            Logger::LogError("GameViewLogic.SetUpMultiplayerUI: " + player.ref.ToString() +
                             " does not exist!");
        }
    }
    _mobile->m_CycleView->SetVisible(false);
}

// Signals are disconnected even where the icon is already disposed; only icons that still exist go
// back to the pool. The map is cleared after the loop, so later health, ping or buff events find
// no entry.
void GameViewLogic::ReleaseMultiplayerUI() {
    for (auto& [ref, entry] : _playerIcons) {
        entry.Disconnect();
        if (_topLeft && !entry.icon->isDisposed()) _topLeft->m_FriendList->RemoveChildToPool(entry.icon);
    }
    _playerIcons.clear();
    _localPing.Disconnect();
    _localPing = FriendEntry{};
}

// Shared by the local and the friends' connections, so the player reference decides which label
// changes. A reference with no icon is ignored.
void GameViewLogic::OnPingUpdated(PlayerRef player, int32_t ping) {
    if (HudServices::Current().localPlayer && player == HudServices::Current().localPlayer()) {
        ShowPing(_topLeft->m_Ping, ping);
        return;
    }
    auto it = _playerIcons.find(player);
    if (it != _playerIcons.end()) ShowPing(it->second.icon->m_Ping, ping);
}

void GameViewLogic::ShowPing(UI_Ping* ping, int32_t value) {
    if (!ping) return;
    ping->m_Ping->SetText(PingText(value));
    ping->m_PingState->SetSelectedIndex(PingPage(value));
}

// Picks the quest panel by the room's quest id. An id containing "camp" is looked up in the
// Campaign package with each "camp" removed and "Campaign" put in front: "camp03" becomes
// "Campaign03". Any other id is used unchanged as an item name in the Game package.
void GameViewLogic::LoadQuestView() {
    const std::string questId =
        HudServices::Current().questId ? HudServices::Current().questId() : std::string();
    std::string url;
    std::string package = "Game";
    std::string item = questId;
    if (questId.find("camp") != std::string::npos) {
        package = "Campaign";
        item = questId;
        // The search restarts from the beginning after each removal, so a "camp" formed by joining
        // the remaining pieces is removed as well.
        for (size_t at; (at = item.find("camp")) != std::string::npos;) item.erase(at, 4);
        item = "Campaign" + item;
    }
    // The quest id is a room property anyone in the room can set: it may only
    // name an item of its package.
    auto* pkg = loom::ui::UIPackage::GetByName(package);
    // An empty id means no quest and passes silently; a missing package or item logs a warning.
    // Either way nothing is loaded, and the info button below is still set up.
    if (questId.empty() || !pkg || !pkg->GetItem(item)) {
        if (!questId.empty())
            Logger::LogWarning("GameViewLogic.LoadQuestView: no panel named '" + item + "' in the package " +
                               package);
    } else {
        _mobile->m_QuestView->SetURL("ui://" + package + "/" + item);
        // A panel that implements IQuestView is initialised directly; otherwise _questWidget
        // records the widget name. At most one of the two is set, and OnBeforeRemove relies on
        // that to pick the matching cleanup.
        _questView = dynamic_cast<IQuestView*>(_mobile->m_QuestView->component());
        if (_questView) {
            _questView->Init(tokenList, messageHub);
        } else {
            // A panel whose hand-written half is kept beside its layout.
            _questWidget = "QuestView:" + item;
            HudWidgets::Init(_questWidget, _mobile->m_QuestView->component(), tokenList, messageHub);
        }
    }
    auto* info = _topLeft->m_InfoButton;
    if (questId == "m00g000") {
        info->SetVisible(false);
    } else {
        info->SetVisible(true);
        info->onClick.Set([] { ViewHelper::AddPopup(EViewLogicID::Tutorial); });
    }
}

void GameViewLogic::OnMiniMapOpen(bool open) {
    if (_mobile) _mobile->m_MainPanel->SetVisible(!open);
}

// Yes calls completeOnboarding; No sets _skipTutorialCount back to zero, so the counting starts
// afresh.
void GameViewLogic::SkipTutorialConfirmation() {
    auto data = std::make_shared<GenericPopupData>();
    auto text = [](const char* key) {
        // Without a localize hook the key itself is shown, so the popup never comes up with blank
        // text for that reason.
        return HudServices::Current().localize ? HudServices::Current().localize("PopupText", key)
                                               : std::string(key);
    };
    data->SetupPopupWithYesNo(
        text("SkipTutorialTitle"), text("SkipTutorialContent"),
        [] {
            if (HudServices::Current().completeOnboarding) HudServices::Current().completeOnboarding();
        },
        [this] { _skipTutorialCount = 0; });
    GenericPopUpHelper::ShowPopup(data);
}

// Base class cleanup runs first, then the parts built in CreateView. The layout pointers are still
// needed for the resets, which is why members are cleared only after their last use.
void GameViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    if (!_mobile) return;
    if (_inventorySystem) _inventorySystem->Reset();
    // On the onboarding map the chat box and the emote wheel were never set up.
    if (!_onboardingMap) {
        HudWidgets::Reset("ChatBox", _mobile->m_ChatBox);
        HudWidgets::Reset("EmoteWheel", _mobile->m_EmoteWheel);
    }
    if (_questView) _questView->OnRemove();
    // Needs both the stored name and the loaded component, so it has to run before the name is
    // cleared.
    if (!_questWidget.empty()) HudWidgets::Reset(_questWidget, _mobile->m_QuestView->component());
    _questWidget.clear();
    HudWidgets::Reset("WarningPopup", _mobile->m_WarningPopup);
    // Cooldown animations run over time and would go on updating controls of a removed screen. A
    // slot stays empty until its first cooldown, hence the check.
    for (auto& slot : _skillCooldownTweeners)
        if (slot) slot->Kill();
    for (auto& slot : _skillStackCooldownTweeners)
        if (slot) slot->Kill();
    // Listing addresses lets the loop work on the member slots themselves instead of copies.
    for (auto* slot : {&_dashStackCooldownTweener, &_dashCooldownTweener, &_weaponCooldownTweener})
        if (*slot) (*slot)->Kill();
    HudWidgets::Reset("PlayerPanel", _topLeft->m_PlayerPanel);
    HudWidgets::Reset("EnemyWaveBar", _mobile->m_EnemyWaveBar);
    HudWidgets::Reset("FullscreenMiniMap", _mobile->m_FullscreenMiniMap);
    HudWidgets::Reset("QuestHUD", _mobile->m_QuestHUD);
    HudWidgets::Reset("AlertPopup", _mobile->m_AlertPopup);
    HudWidgets::Reset("WaveActionPanel", _mobile->m_BuffOptionPanel);
    ReleaseMultiplayerUI();
    _questView = nullptr;
    _shootIndicator = {};
    // Get returns null for a stick that no longer exists, so only those still present are
    // destroyed before the list is emptied.
    for (auto& stick : _hostedSticks)
        if (auto* object = stick.Get()) loom::Object::Destroy(object);
    _hostedSticks.clear();
}

}  // namespace Quillmoor
