// The general routes of the analytics manager, subscribed by InitAnalytics in
// this order before the groups: login, rooms and maps, quests, collection,
// items, emotes and interaction, deaths, the buttons of the home and in-game
// settings screens, the daily reward, and the toggles of the minimap and the
// backpack.

#include "analytics/routing/Router.h"
#include "core/analytics/AnalyticsParameter.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/ui/UIToggleMediator.h"
#include "maps/tiles/ResourceDataSO.h"
#include "net/context/GameContext.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Analytics {

namespace Routing {
// Carries game events from the message hub to the analytics log. CurrentHub looks the hub up on
// each call and yields null when the hub singleton does not exist, so a caller must test the
// result before it builds a Router. InitAnalytics starts the providers first, then adds the
// general routes, and last calls the group methods, which fetch the hub again and put their own
// Router over the same _tokenList. Some handlers also keep state on the manager, namely the player
// name and the count of consecutive games, so they capture this and must not run after the manager
// is gone.
IMessageHub* CurrentHub() {
    auto* singleton = MessageHubSingleton::Instance();
    return singleton ? &singleton->GetMessageHub() : nullptr;
}
}  // namespace Routing

namespace {
using Key = AnalyticsParameter::EventKey;
}  // namespace

void AnalyticsManager::InitAnalytics() {
    _analyticsList = GetComponentsInChildren<IAnalyticsProvider>();
    // Runs before the hub is looked up, so the providers get their early start even when there is
    // no hub and no route can be added.
    for (auto* provider : _analyticsList) provider->EarlyInitAnalytics();

    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};

    // The provider pointers in _analyticsList are used again at each login, long after
    // InitAnalytics has returned, so the providers must live as long as this route. The name is
    // stored first, so it is already in place when the providers run their late start.
    r.On<LateInitAnalytics>([this](LateInitAnalytics& e) {
        _playerUsername = e.Username;
        // Every provider, initialised or not: a later login may be what it waited for.
        for (auto* provider : _analyticsList) provider->LateInitAnalytics();
    });
    r.Log<FriendlyCharacterKilledServerEvent>(
        [](FriendlyCharacterKilledServerEvent& e) { return FriendlyKilledLogEvent(e.FriendlyName); });
    r.Key<OpenChatroomEvent>(Key::OpenChatroomEventKey);
    // Goes through a method of the manager because the outcome depends on which toggle it was: two
    // of them are logged and the rest are dropped.
    r.On<ResponseUIToggleEvent>(
        [this](ResponseUIToggleEvent& e) { AutoUIToggleLogEvents(e.UIToggle, e.CanToggleOn); });
    r.Log<CollectedTreasureChestItemEvent>(
        [](CollectedTreasureChestItemEvent& e) { return ResourceCollectedLogEvent(e.chestID); });
    r.On<CollectedResourceLocalEvent>([this](CollectedResourceLocalEvent& e) {
        // A resource picked up by someone who is not its first collector is not logged, and
        // neither is an event without resource data, whose name could not be read.
        if (!e.IsFirstCollector || !e.ResourceData) return;
        TryLogEvent(ResourceCollectedLogEvent(e.ResourceData->ResourceName), false);
    });
    r.On<UseItemLocalEvent>([this](UseItemLocalEvent& e) {
        // The item id is read through a pointer that may be null; such a use is dropped without a
        // log line.
        if (e.ItemDataSO) TryLogEvent(ItemLogEvent(e.ItemDataSO->itemId), false);
    });
    r.Key<MapFailedEvent>(Key::MapFailedKey);
    r.Key<MapCompletedEvent>(Key::MapCompletedKey);
    // Independent of the failed and completed routes above, which log a bare key. This one carries
    // the round id, the duration and the player's health.
    r.Log<MapFinishedEvent>([](MapFinishedEvent& e) {
        return MapFinishedLogEvent(e.GameRoundID, e.MapDuration, e.PlayerHealth);
    });
    r.Log<QuestStartEvent>([](QuestStartEvent& e) { return QuestStartLogEvent(e.QuestID); });
    r.Log<QuestCompletedEvent>(
        [](QuestCompletedEvent& e) { return QuestCompletedLogEvent(e.QuestID, e.QuestDuration); });
    r.Log<RoomCreatedEvent>([](RoomCreatedEvent& e) { return RoomCreatedLogEvent(e.MapID, e.MissionID); });
    r.On<EnterMapEvent>([this](EnterMapEvent& e) {
        TryLogEvent(EnterMapLogEvent(e), false);
        // Counted after the report: the map entered now is not yet one of the games before it.
        ++_consecutiveGames;
    });
    r.Log<ShowEmoteEvent>([](ShowEmoteEvent& e) { return EmoteLogEvent(e.StickerName); });
    r.Log<InteractEvent>([](InteractEvent& e) { return InteractLogEvent(e.InteractID); });
    r.Key<ConfirmPlayerNameSuccessEvent>(Key::ConfirmPlayerNameSuccessKey);
    r.On<MessageHubEvents::PlayerDyingServerEvent>([this](MessageHubEvents::PlayerDyingServerEvent& e) {
        // Only the state authority publishes deaths, for every player: a host
        // reports its own player's death only.
        loom::net::NetworkRunner* runner = nullptr;
        // The order of the two tests matters: the runner is looked at only once the lookup has
        // succeeded. Without a runner there is no local player to compare with, so the death is
        // dropped.
        if (!Maps::Models::GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, runner) ||
            !runner)
            return;
        // With players 1 and 2 in a session and player 1 local, the death of player 2 ends here
        // and only that of player 1 is logged.
        if (runner->localPlayer() == e.Player) TryLogEvent(SimpleLogEvent(Key::PlayerKilledEventKey), false);
    });
    r.Key<ResumeButtonEvent>(Key::ResumeEventKey);
    r.Key<SaveGameButtonEvent>(Key::SaveGameEventKey);
    r.Key<GraphicButtonEvent>(Key::GraphicEventKey);
    r.Key<AudioButtonEvent>(Key::AudioEventKey);
    r.Key<GameplaySettingButtonEvent>(Key::GameplaySettingEventKey);
    r.Key<KeyBindingsButtonEvent>(Key::KeyBindingsEventKey);
    r.Key<ControlsButtonEvent>(Key::ControlsEventKey);
    r.Key<ReturnToHubButtonEvent>(Key::ReturnToHubEventKey);
    r.Key<ExitButtonEvent>(Key::ExitEventKey);
    // The event type says Notes but the key constant says News, so a search for one name does not
    // find the other.
    r.Key<NotesButtonEvent>(Key::NewsEventKey);
    r.Key<SettingsButtonEvent>(Key::SettingsEventKey);
    r.Key<MenuWeaponButtonEvent>(Key::MenuWeaponEventKey);
    r.Key<MenuInventoryButtonEvent>(Key::MenuInventoryEventKey);
    r.Key<MenuShopButtonEvent>(Key::MenuShopEventKey);
    r.Key<MenuGachaButtonEvent>(Key::MenuGachaEventKey);
    r.Key<GammaPlusButtonEvent>(Key::GammaPlusEventKey);
    r.Key<AchievementButtonEvent>(Key::AchievementEvenKey);
    r.Key<MailBoxButtonEvent>(Key::MailBoxEvenKey);
    r.Key<LeaderBoardButtonEvent>(Key::LeaderBoardEvenKey);
    r.Key<EnquiryFormButtonEvent>(Key::EnquiryFormButtonEventKey);
    r.Key<RedeemCodeButtonEvent>(Key::RedeemCodeButtonEventKey);
    r.Key<MissionButtonEvent>(Key::MissionButtonEventKey);
    r.Key<EnergyBalanceButtonEvent>(Key::EnergyBalanceButtonEventKey);
    r.Log<LoginSuccessEvent>([](LoginSuccessEvent& e) { return LoginLogEvent(e.Account, e.PlayAsGuest); });
    r.Key<FreshAccountLoginEvent>(Key::FreshAccountLogin);
    r.Key<ExistingAccountLoginEvent>(Key::ExistingAccountLogin);
    // The two room routes pass true as the last argument, where the other Log routes pass nothing;
    // keep it when changing the builders.
    r.Log<RoomStartedEvent>([](RoomStartedEvent& e) { return RoomStartedLogEvent(e.PlayerCount); }, true);
    r.Log<RoomEndedEvent>([](RoomEndedEvent& e) { return RoomEndedLogEvent(e.PlayerCount); }, true);
    r.Log<ClaimDailyRewardEvent>([](ClaimDailyRewardEvent& e) {
        return ClaimDailyRewardLogEvent(e.ClaimRewardDay, e.IsClaimedConsecutively);
    });

    // Each group method returns quietly when it finds no hub, so nothing here learns whether its
    // routes were added. A new group has to be called here to take effect.
    SubscribeAPICallEvents();
    SubscribeTutorialEvents();
    SubscribeAddressablesEvents();
    SubscribeViewEvents();
    SubscribePlayTestEvents();
    SubscribeIAPEvents();
    SubscribeGachaEvents();
    SubscribeFPSEvents();
    SubscribeCamp001Events();
    SubscribeCamp002Events();
    SubscribeCamp003Events();
    SubscribeCamp004Events();
    SubscribeCamp005Events();
    SubscribeMissionEvents();
    SubscribeWatchAdEvents();
}

// Logs openings only: an event whose canToggleOn is false ends at the first line. A toggle other
// than the minimap or the backpack matches neither branch and leaves no trace, so logging another
// one needs its own branch and key.
void AnalyticsManager::AutoUIToggleLogEvents(EUIToggle uiToggle, bool canToggleOn) {
    if (!canToggleOn) return;
    if (uiToggle == EUIToggle::MiniMap) {
        TryLogEvent(SimpleLogEvent(Key::OpenMinimapEventKey), false);
    } else if (uiToggle == EUIToggle::Backpack) {
        TryLogEvent(SimpleLogEvent(Key::OpenInventoryEventKey), false);
    }
}

}  // namespace Quillmoor::Analytics
