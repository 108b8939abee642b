// Every routed hub event, published once in table order (fieldless ones
// without an object), against the key and parameters the first service
// receives, or nothing.

#include <functional>
#include <optional>

#include "analytics/events/LogEvents.h"
#include "analytics/tests/AnalyticsTestFixture.h"
#include "core/analytics/AnalyticsParameter.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/UIToggleMediator.h"
#include "maps/tiles/ResourceDataSO.h"

namespace Quillmoor::Analytics::test {
namespace {

using Params = std::vector<AnalyticsParam>;
// A key and its parameters; no parameters to compare when they depend on the clock.
struct Sent {
    std::string key;
    // The default is a present but empty list, so a row that gives just a key, such as
    // {{"btn_minimap"}}, demands that no parameters arrive. Only std::nullopt skips the
    // comparison; the two view-end rows use it, as their duration can't be known beforehand.
    std::optional<Params> params = Params{};
};
// One step of a sequence rather than an independent case: the rows share a single manager, and
// some rely on what earlier ones left in it.
struct Row {
    // Also shown in failure messages, so rows that publish the same event type add a suffix, such
    // as "minimap on" and "minimap off".
    std::string name;
    // Has to be callable repeatedly, because the test runs the whole table three times: before the
    // manager exists, while it lives and after it is destroyed.
    std::function<void(IMessageHub&)> publish;
    // Its size is also the number of events expected at the second service, whose contents are not
    // compared here.
    std::vector<Sent> sent;  // empty: nothing reaches the service
};

// E can't be deduced, as no object is passed, so callers name it: Bare<RemovedAllViewEvent>().
// That row can't use KEY because it also needs std::nullopt for its parameters.
template <class E>
std::function<void(IMessageHub&)> Bare() {
    // Captures nothing; the event type is part of the closure's own type, and the hub is supplied
    // at each call.
    return [](IMessageHub& hub) { hub.Publish<E>(); };
}
// Takes the event by value and deduces its type, so a row can pass a temporary and the closure
// keeps its own copy for as long as the row lives. Pointers inside an event are copied as
// pointers: the objects they refer to must outlive the row.
template <class E>
std::function<void(IMessageHub&)> With(E event) {
    return [event](IMessageHub& hub) mutable {
        // Publishes a fresh copy on each call. Subscribers can take the event by non-const
        // reference, so a handler that changed it would otherwise alter what the later passes over
        // the table publish.
        E copy = event;
        hub.Publish(copy);
    };
}

// Returns the finished publisher rather than the event, so rows use it without With. The direction
// matters to the route: MiniMap with `on` true expects "btn_minimap", with false nothing. Shop
// expects nothing even when switched on, which shows that not every toggle has a key.
std::function<void(IMessageHub&)> Toggle(EUIToggle toggle, bool on) {
    // Filled field by field, so the row doesn't depend on the order or number of the event's
    // members.
    ResponseUIToggleEvent e;
    e.UIToggle = toggle;
    e.CanToggleOn = on;
    return With(e);
}
// Gives back the event itself, unlike Toggle, so the row still wraps it in With.
CollectedTreasureChestItemEvent Chest(std::string id) {
    CollectedTreasureChestItemEvent e;
    // `id` is the function's own copy, so its text can be moved into the event.
    e.chestID = std::move(id);
    return e;
}
// Lets the same event be tried both ways: true expects "camp001_Completed", false expects nothing.
// The finish event of the second chapter has no such pair; it is published bare and expects its
// key.
Camp001_MissionFinishedEvent ChapterOneFinished(bool completed) {
    Camp001_MissionFinishedEvent e;
    e.IsCompleted = completed;
    return e;
}

// A row for a fieldless event: #E turns the type's name into the row's name, so the two can't
// drift apart. The single Sent keeps its default parameters, which means the event must arrive
// with none. An event that has fields to fill or parameters to expect needs a full Row.
#define KEY(E, key)        \
    Row {                  \
#E, Bare < E>(), { \
            Sent {         \
                key        \
            }              \
        }                  \
    }
// The same with an empty `sent`: the event is published and neither service may receive anything.
// Both uses concern the reward-claim window. The start event opens it and the end event closes it
// again, so the three backend-call rows that follow run with the window closed. Reordering them
// would change what is expected.
#define NOTHING(E)          \
    Row {                   \
#E, Bare < E>(), {} \
    }

// Builds the table in an order that is part of the test. The frame-rate row expects a count of 1
// because the EnterMapEvent row comes earlier. The HomeSpace view is added, added again and then
// removed, expecting a start, nothing and an end. RemovedAllViewEvent ends the Loading view that
// the row before it opened. `stone` and `fruit` are held by address inside two events, so the
// caller must keep both alive as long as the rows.
std::vector<Row> RouteTable(const Maps::ResourceDataSO& stone, const ItemDataSO& fruit) {
    using Key = AnalyticsParameter::EventKey;
    // Weapon and player count are nonzero because an entry with either at 0 is refused. The final
    // 0 still appears in the expected parameters as main_skill_id, so the first service is sent
    // zero ids rather than spared them. This is the one map entry in the table, and the frame-rate
    // row counts on that.
    EnterMapEvent enter{"round-1", "Forest", "m00g002", 2, 90, "bfoap_ezufq_oy", 12, 13, 0};
    MessageHubEvents::GameCompleteEvent won;
    // The result's key travels in the event and is expected unchanged. The row "off a mission"
    // publishes the same type with this field left at its default and expects nothing.
    won.EventKey = "mission_1_2_success";
    // 32 characters, despite the name. The download route appends "_dl_begin", 9 more, so the key
    // would be 41 characters long and the row expects nothing. Keys of exactly 40 do go out, such
    // as "EscortQuest_EscapeZoneFinishedWithTwoNPC", so the two rows together pin the limit;
    // changing the 32 would move this one off the edge.
    std::string forty(32, 'a');
    // Expected keys are written out as literals, even where the event's own text comes from a
    // helper: Key::FirstTimePlayingMission("1-2") must yield "FirstTimePlaying_1_2", so such a row
    // checks helper and route together. Separators are rewritten along the way, "maps-forest" to
    // "maps_forest" and "com.q.starter" to "com_q_starter". The float inputs, 12.5f and 30.0f, are
    // exact in binary, so they equal the double literals without any tolerance.
    return {
        // General routes.
        Row{"LateInitAnalytics", With(LateInitAnalytics("ann")), {}},
        Row{"FriendlyCharacterKilledServerEvent",
            With(FriendlyCharacterKilledServerEvent{"Guard"}),
            {{"friendly_killed", Params{{"enemy_id", std::string("Guard")}}}}},
        KEY(OpenChatroomEvent, "btn_chatroom"),
        Row{"ResponseUIToggleEvent minimap on", Toggle(EUIToggle::MiniMap, true), {{"btn_minimap"}}},
        Row{"ResponseUIToggleEvent minimap off", Toggle(EUIToggle::MiniMap, false), {}},
        Row{"ResponseUIToggleEvent backpack on", Toggle(EUIToggle::Backpack, true), {{"btn_inventory"}}},
        Row{"ResponseUIToggleEvent backpack off", Toggle(EUIToggle::Backpack, false), {}},
        Row{"ResponseUIToggleEvent shop on", Toggle(EUIToggle::Shop, true), {}},
        // The resource, item and interaction log events reach no service.
        Row{"CollectedTreasureChestItemEvent", With(Chest("Chest_3")), {}},
        Row{"CollectedResourceLocalEvent first", With(CollectedResourceLocalEvent{{}, &stone, true}), {}},
        Row{"UseItemLocalEvent", With(UseItemLocalEvent{true, &fruit, false}), {}},
        KEY(MapFailedEvent, "map_failed"),
        KEY(MapCompletedEvent, "map_completed"),
        Row{"MapFinishedEvent",
            With(MapFinishedEvent{"round-1", 12.5f, 80}),
            {{"map_finished", Params{{"game_round_id", std::string("round-1")},
                                     {"map_duration_id", 12.5},
                                     {"player_health", int64_t{80}}}}}},
        Row{"QuestStartEvent",
            With(QuestStartEvent{"m00g002"}),
            {{"quest_started", Params{{"quest_id", std::string("m00g002")}}}}},
        Row{"QuestCompletedEvent",
            With(QuestCompletedEvent{"m00g002", 30.0f}),
            {{"quest_completed", Params{{"quest_id", std::string("m00g002")}, {"map_duration_id", 30.0}}}}},
        Row{"RoomCreatedEvent",
            With(RoomCreatedEvent{"Forest", "1-2"}),
            {{"room_created",
              Params{{"map_id", std::string("Forest")}, {"mission_id", std::string("1-2")}}}}},
        Row{"EnterMapEvent",
            With(enter),
            {{"enter_map_info", Params{{"game_round_id", std::string("round-1")},
                                       {"map_id", std::string("Forest")},
                                       {"mission_id", std::string("m00g002")},
                                       {"player_count", int64_t{2}},
                                       {"player_health", int64_t{90}},
                                       {"token_mirel_id", std::string("bfoap_ezufq_oy")},
                                       {"weapon_id", int64_t{12}},
                                       {"augment_weapon_id", int64_t{13}},
                                       {"main_skill_id", int64_t{0}}}}}},
        Row{"ShowEmoteEvent",
            With(ShowEmoteEvent{"wave", {}}),
            {{"btn_emote", Params{{"emoji_id", std::string("wave")}}}}},
        Row{"InteractEvent", With(InteractEvent{"Door"}), {}},
        KEY(ConfirmPlayerNameSuccessEvent, "confirm_player_name_success"),
        // Without a main-game runner no death is this device's own.
        Row{"PlayerDyingServerEvent", With(MessageHubEvents::PlayerDyingServerEvent{}), {}},
        KEY(ResumeButtonEvent, "btn_resume"),
        KEY(SaveGameButtonEvent, "btn_save_game"),
        KEY(GraphicButtonEvent, "btn_graphic"),
        KEY(AudioButtonEvent, "btn_audio"),
        KEY(GameplaySettingButtonEvent, "btn_gameplay"),
        KEY(KeyBindingsButtonEvent, "btn_key_bindings"),
        KEY(ControlsButtonEvent, "btn_controls"),
        KEY(ReturnToHubButtonEvent, "btn_return_to_hub"),
        KEY(ExitButtonEvent, "btn_exit"),
        KEY(NotesButtonEvent, "btn_news"),
        KEY(SettingsButtonEvent, "btn_settings"),
        KEY(MenuWeaponButtonEvent, "btn_weapon"),
        KEY(MenuInventoryButtonEvent, "btn_inventory"),
        KEY(MenuShopButtonEvent, "btn_shop"),
        KEY(MenuGachaButtonEvent, "btn_gacha"),
        KEY(GammaPlusButtonEvent, "btn_gamma_plus"),
        KEY(AchievementButtonEvent, "btn_achieve"),
        KEY(MailBoxButtonEvent, "btn_mail_box"),
        KEY(LeaderBoardButtonEvent, "btn_leaderboard"),
        KEY(EnquiryFormButtonEvent, "btn_enquiry"),
        KEY(RedeemCodeButtonEvent, "btn_redeemCode"),
        KEY(MissionButtonEvent, "btn_mission"),
        KEY(EnergyBalanceButtonEvent, "btn_energy_balance"),
        Row{"LoginSuccessEvent",
            With(LoginSuccessEvent{"ann", false}),
            {{"login", Params{{"Username", std::string("ann")}, {"method", std::string("account")}}}}},
        KEY(FreshAccountLoginEvent, "fresh_account_login"),
        KEY(ExistingAccountLoginEvent, "existing_acoount_login"),
        // Host or server only: no session here.
        Row{"RoomStartedEvent", With(RoomStartedEvent{1}), {}},
        Row{"RoomEndedEvent", With(RoomEndedEvent{1}), {}},
        Row{"ClaimDailyRewardEvent",
            With(ClaimDailyRewardEvent{3, true}),
            {{"claim_daily_reward",
              Params{{"claim_reward_day", int64_t{3}}, {"is_claimed_consecutively", std::string("true")}}}}},

        // Backend calls: outside the reward-claim window nothing.
        NOTHING(TutorialRewardClaimCheckAPIStartEvent),
        NOTHING(TutorialRewardClaimCheckAPIEndEvent),
        Row{"APICallStartEvent", With(APICallStartEvent{"/game/start"}), {}},
        Row{"APICallLoadingEvent", With(APICallLoadingEvent{"/game/start"}), {}},
        Row{"APICallEndEvent", With(APICallEndEvent{"/game/start"}), {}},

        // Tutorial.
        KEY(TutorialMoveEvent, "tutorial_move"),
        KEY(TutorialClickedJoystickButNotMovingEvent, "tutorial_clicked_joystick_not_moving"),
        KEY(TutorialDashEvent, "tutorial_dash"),
        KEY(TutorialOpenMinimapEvent, "tutorial_openMinimap"),
        KEY(TutorialGoToDestinationEvent, "tutorial_goToDestination"),
        KEY(TutorialSpawnDummyEvent, "tutorial_spawnedDummy"),
        KEY(TutorialFirstShootEvent, "tutorial_firstShoot"),
        KEY(TutorialShootDummyEvent, "tutorial_shootDummy"),
        KEY(TutorialExtractCropEvent, "tutorial_extractCrop"),
        KEY(TutorialConsumeCropEvent, "tutorial_consumeCrop"),
        KEY(TutorialOpenBackpackEvent, "tutorial_openBackpack"),
        KEY(TutorialDragItemEvent, "tutorial_dragItem"),
        KEY(TutorialCollectVelkStonesEvent, "tutorial_collectVelkStones"),
        KEY(TutorialSelectedOutfitEvent, "tutorial_selectedOutfit"),
        KEY(TutorialPlayerDeadEvent, "tutorial_playerDead"),
        KEY(TutorialReachPortalEvent, "tutorial_reachPortal"),
        KEY(TutorialUseSkillEvent, "tutorial_useSkill"),
        KEY(ShowWeaponOptionsEvent, "tutorial_showWeaponOption"),
        KEY(TutorialDragWeaponEvent, "tutorial_dragWeapon"),
        Row{"TutorialEnterZoneTriggerAnalyticsEvent",
            With(TutorialEnterZoneTriggerAnalyticsEvent("Cave")),
            {{"tutorial_enter_Cave"}}},
        KEY(TutorialMissionButtonEvent, "tutorial_mission_btn"),
        KEY(TutorialMissionStartButtonEvent, "tutorial_mission_start_btn"),

        // Downloads.
        Row{"AddressableBeginDownloadEvent",
            With(AddressableBeginDownloadEvent{"maps-forest"}),
            {{"maps_forest_dl_begin"}}},
        Row{"AddressableHalfwayDownloadedEvent",
            With(AddressableHalfwayDownloadedEvent{"maps-forest"}),
            {{"maps_forest_dl_half"}}},
        Row{"AddressableDownloadCompletedEvent",
            With(AddressableDownloadCompletedEvent{"maps-forest"}),
            {{"maps_forest_dl_completed"}}},
        Row{"AddressableDownloadFailedEvent",
            With(AddressableDownloadFailedEvent{"maps-forest"}),
            {{"maps_forest_dl_failed"}}},
        Row{"AddressableBeginDownloadEvent too long", With(AddressableBeginDownloadEvent{forty}), {}},
        KEY(StillDownloadingEssentialBundleAfterTutorialEvent, "wait_dl_bundle_after_tutorial"),
        KEY(FinishWaitDownloadingEssentialBundleAfterTutorialEvent, "finishedWait_dl_bundle_after_tutorial"),

        // Screens: timed under their view id, a second add keeps the first.
        Row{"AddedViewEvent", With(AddedViewEvent{EViewLogicID::HomeSpace, {}}), {{"HomeSpaceView_start"}}},
        Row{"AddedViewEvent again", With(AddedViewEvent{EViewLogicID::HomeSpace, {}}), {}},
        Row{"RemovedViewEvent",
            With(RemovedViewEvent{EViewLogicID::HomeSpace, {}}),
            {{"HomeSpaceView_end", std::nullopt}}},
        Row{"RemovedViewEvent never added", With(RemovedViewEvent{EViewLogicID::Shop, {}}), {}},
        Row{"AddedViewEvent with a scene",
            With(AddedViewEvent{EViewLogicID::Loading, {{"SceneName", std::string("GameScene")}}}),
            {{"GameScene_LoadingView_start"}}},
        Row{"RemovedAllViewEvent",
            Bare<RemovedAllViewEvent>(),
            {{"GameScene_LoadingView_end", std::nullopt}}},
        Row{"GenericPopupStartLogEvent",
            With(GenericPopupStartLogEvent{"Oops", "Try again"}),
            {{"generic_popup_start_event", Params{{"generic_popup_title", std::string("Oops")},
                                                  {"generic_popup_content", std::string("Try again")}}}}},

        // Play-test quests.
        KEY(FirstTimePlayingEliminationQuestEvent, "FirstTimePlayingDestroyDrillMission"),
        KEY(FirstTimeCompletingEliminationQuestEvent, "FirstTimeCompletingDestroyDrillMission"),
        KEY(FirstTimePlayingCollectionQuestEvent, "FirstTimePlayingVelkStoneMission"),
        KEY(FirstTimeCompletingCollectionQuestEvent, "FirstTimeCompletingVelkStoneMission"),
        KEY(FirstTimePlayingEscortQuestEvent, "FirstTimePlayingEscortMission"),
        KEY(FirstTimeCompletingEscortQuestEvent, "FirstTimeCompletingEscortMission"),
        KEY(AgainPlayingEliminationQuestEvent, "AgainPlayingDestroyDrillMission"),
        KEY(AgainCompletingEliminationQuestEvent, "AgainCompletingDestroyDrillMission"),
        KEY(AgainPlayingCollectionQuestEvent, "AgainPlayingVelkStoneMission"),
        KEY(AgainCompletingCollectionQuestEvent, "AgainCompletingVelkStoneMission"),
        KEY(AgainPlayingEscortQuestEvent, "AgainPlayingEscortMission"),
        KEY(AgainCompletingEscortQuestEvent, "AgainCompletingEscortMission"),
        KEY(EscortQuest_EscapeZoneFinishedWithTwoNPCEvent, "EscortQuest_EscapeZoneFinishedWithTwoNPC"),
        KEY(EscortQuest_EscapeZoneFinishedWithOneNPCEvent, "EscortQuest_EscapeZoneFinishedWithOneNPC"),
        KEY(EscortQuest_InteractWithEscapePodEvent, "EscortQuest_InteractWithEscapePod"),
        KEY(EscortQuest_NPCLeftExitZoneEvent, "EscortQuest_NPCLeftExitZone"),
        KEY(EscortQuest_NPCEnterExitZoneEvent, "EscortQuest_NPCEnterExitZone"),
        KEY(EscortQuest_FirstNPCIsDeadEvent, "EscortQuest_FirstNPCIsDead"),
        KEY(EscortQuest_SecondNPCIsDeadEvent, "EscortQuest_SecondNPCIsDead"),
        KEY(CollectionQuest_CollectedOneVelkStoneEvent, "CollectionQuest_CollectedOneVelkStone"),
        KEY(CollectionQuest_CollectedTwoVelkStoneEvent, "CollectionQuest_CollectedTwoVelkStone"),
        KEY(CollectionQuest_CollectedFiveVelkStoneEvent, "CollectionQuest_CollectedFiveVelkStone"),
        KEY(CollectionQuest_CollectedTenVelkStoneEvent, "CollectionQuest_CollectedTenVelkStone"),
        KEY(CollectionQuest_CollectedTwentyVelkStoneEvent, "CollectionQuest_CollectedTwentyVelkStone"),
        KEY(EliminationQuest_DestroyedDrillerEvent, "EliminationQuest_DestroyedDriller"),

        // Purchases: store product ids hold points, which become "_".
        KEY(IAPNewPlayerDiscount1ClickedEvent, "btn_iap_first_time_small"),
        KEY(IAPNewPlayerDiscount2ClickedEvent, "btn_iap_first_time_big"),
        KEY(IAPSableGammaPack1ClickedEvent, "btn_iap_sable_gamma_pack1"),
        KEY(IAPSableGammaPack2ClickedEvent, "btn_iap_sable_gamma_pack2"),
        KEY(IAPSableGammaPack3ClickedEvent, "btn_iap_sable_gamma_pack3"),
        KEY(IAPSableGammaPack4ClickedEvent, "btn_iap_sable_gamma_pack4"),
        KEY(IAPSableGammaPack5ClickedEvent, "btn_iap_sable_gamma_pack5"),
        KEY(IAPSableGammaPack6ClickedEvent, "btn_iap_sable_gamma_pack6"),
        KEY(IAPSableGammaPack7ClickedEvent, "btn_iap_sable_gamma_pack7"),
        KEY(IAPSableGammaPack8ClickedEvent, "btn_iap_sable_gamma_pack8"),
        Row{"IAPPackClickedEvent", With(IAPPackClickedEvent{"winter_pack"}), {{"btn_iap_winter_pack"}}},
        Row{"IAPPackPurchaseButtonClickedEvent after a win",
            With(IAPPackPurchaseButtonClickedEvent{"com.q.starter", true}),
            {{"btn_iap_popup_after_win_com_q_starter"}}},
        Row{"IAPPackPurchaseButtonClickedEvent after a loss",
            With(IAPPackPurchaseButtonClickedEvent{"starter", false}),
            {{"btn_iap_popup_after_lose_starter"}}},
        KEY(IAPPurchaseSuccess, "iap_purchase_success"),
        Row{"IAPPurchaseFailed",
            With(IAPPurchaseFailed{"UserCancelled"}),
            {{"iap_purchase_failed", Params{{"iap_failed_reason", std::string("UserCancelled")}}}}},

        // Gacha.
        KEY(InfoButtonClickedEvent, "btn_gacha_info"),
        KEY(FirstDrawClickedEvent, "btn_first_draw"),
        KEY(RedrawFirstDrawClickedEvent, "btn_redraw_first_draw"),
        KEY(ConfirmFirstDrawClickedEvent, "btn_confirm_first_draw"),
        KEY(SingleDrawClickedEvent, "btn_single_draw"),
        KEY(ConfirmSingleDrawClickedEvent, "confirm_single_draw"),
        KEY(Draw10ClickedEvent, "btn_draw_10"),
        KEY(ConfirmDraw10ClickedEvent, "confirm_draw_10"),
        KEY(ContinueSingleDrawClickedEvent, "continue_btn_single_draw"),
        KEY(ContinueDraw10ClickedEvent, "continue_btn_draw_10"),
        KEY(FirstDrawDragFishEvent, "first_draw_drag_fish"),

        // Frame rate, with the maps entered so far (one, above).
        Row{"FPSBelowTargetEvent",
            With(FPSBelowTargetEvent{"fps_below_30", "m1", "12", "C_3"}),
            {{"fps_below_30", Params{{"map_id", std::string("m1")},
                                     {"weapon_id", std::string("12")},
                                     {"character_id", std::string("C_3")},
                                     {"consecutive_games_played", int64_t{1}}}}}},

        // Chapters.
        KEY(Camp001_StartCampaign, "camp001_Start"),
        Row{"Camp001_MissionFinishedEvent not completed", With(ChapterOneFinished(false)), {}},
        Row{"Camp001_MissionFinishedEvent completed",
            With(ChapterOneFinished(true)),
            {{"camp001_Completed"}}},
        Row{"Camp001_PassEvery10Second", With(Camp001_PassEvery10Second{20}), {{"camp001_timePassed20"}}},
        KEY(Camp002_StartCampaign, "camp002_Start"),
        KEY(Camp002_MissionFinishedEvent, "camp002_Completed"),
        KEY(Camp002_DrillSpawnedEvent, "camp002_DrillSpawned"),
        KEY(Camp002_DrillDestroyedEvent, "camp002_DrillDestroyed"),
        KEY(Camp002_DrillSelfDestructEvent, "camp002_DrillSelfDestruct"),
        Row{"Camp002_SelfDestructWarningToggledEvent off",
            With(Camp002_SelfDestructWarningToggledEvent{false}),
            {}},
        Row{"Camp002_SelfDestructWarningToggledEvent on",
            With(Camp002_SelfDestructWarningToggledEvent{true}),
            {{"camp002_WarningToggledOn"}}},
        KEY(Camp002_SpotlightSpawnedEvent, "camp002_SpotlightSpawned"),
        KEY(Camp002_SpotlightAttackEvent, "camp002_SpotlightAttack"),
        KEY(Camp003_StartCampaign, "camp003_Start"),
        KEY(Camp003_Completed, "camp003_Completed"),
        KEY(Camp003_KilledFirstSwarm, "camp003_KilledFirstSwarm"),
        KEY(Camp003_FirstWaveSwarmSpawned, "camp003_FirstWaveSwarmSpawned"),
        KEY(Camp003_TimerStarted, "camp003_TimerStarted"),
        KEY(Camp003_30SecondsLeft, "camp003_30SecondsLeft"),
        KEY(Camp003_Retry, "camp003_Retry"),
        KEY(Camp003_TopOreNoDamage, "camp003_TopOreNoDamage"),
        KEY(Camp003_TopOreAtleastHalfHP, "camp003_TopOreAtleastHalfHP"),
        KEY(Camp003_BottomOreNoDamage, "camp003_BottomOreNoDamage"),
        KEY(Camp003_BottomOreAtleastHalfHP, "camp003_BottomOreAtleastHalfHP"),
        Row{"Camp003_SpawnedWave", With(Camp003_SpawnedWave{2}), {{"camp003_SpawnedWave2"}}},
        Row{"Camp003_CompletedWave", With(Camp003_CompletedWave{2}), {{"camp003_CompletedWave2"}}},
        KEY(Camp004_StartCampaign, "camp004_Start"),
        KEY(Camp004_StartFirstWave, "camp004_StartFirstWave"),
        KEY(Camp004_StartSecondWave, "camp004_StartSecondWave"),
        KEY(Camp004_FinishedFirstWave, "camp004_FinishedFirstWave"),
        KEY(Camp004_FinishedSecondWave, "camp004_FinishedSecondWave"),
        KEY(Camp004_FinalTrialStarted, "camp004_FinalTrialStarted"),
        KEY(Camp004_FinalTrialFirstRetry, "camp004_FinalTrialFirstRetry"),
        KEY(Camp004_FinalTrialMultipleRetry, "camp004_FinalTrialMultipleRetry"),
        KEY(Camp004_FinalTrialCompleted, "camp004_FinalTrialCompleted"),
        Row{"Camp004_PassEvery10Second", With(Camp004_PassEvery10Second{30}), {{"camp004_timePassed30"}}},
        KEY(Camp005_StartCampaign, "camp005_Start"),
        KEY(Camp005_StartTrainingDummy, "camp005_StartTrainingDummy"),
        KEY(Camp005_TrainingDummiesAllDead, "camp005_TrainingDummiesAllDead"),
        KEY(Camp005_StartSquirmKingAttack, "camp005_StartSquirmKingAttack"),
        KEY(Camp005_SpawnFruit, "camp005_SpawnFruit"),
        KEY(Camp005_HighlightFruit, "camp005_HighlightFruit"),
        KEY(Camp005_AllowEatFruit, "camp005_AllowEatFruit"),
        KEY(Camp005_SpawnPortal, "camp005_SpawnPortal"),
        KEY(Camp005_RestartBossFight, "camp005_RestartBossFight"),
        KEY(Camp005_SpawnExitPortal, "camp005_SpawnExitPortal"),

        // Missions: stage clicks and the playing keys replace "-", waves and results do not.
        Row{"FirstTimePlayingMissionEvent",
            With(FirstTimePlayingMissionEvent{Key::FirstTimePlayingMission("1-2")}),
            {{"FirstTimePlaying_1_2"}}},
        Row{"AgainPlayingMissionEvent",
            With(AgainPlayingMissionEvent{Key::AgainPlayingMission("1-2")}),
            {{"AgainPlaying_1_2"}}},
        Row{"EnterMissionWithEquippedAmountEvent none", With(EnterMissionWithEquippedAmountEvent{0}), {}},
        Row{"EnterMissionWithEquippedAmountEvent",
            With(EnterMissionWithEquippedAmountEvent{2}),
            {{"mission_equip_amount", Params{{"equipped_weapon_amount", int64_t{2}}}}}},
        Row{"MissionStartWaveEvent", With(MissionStartWaveEvent("1_2", 3)), {{"start_1_2_wave3"}}},
        Row{"GameCompleteEvent", With(won), {{"mission_1_2_success"}}},
        Row{"GameCompleteEvent off a mission", With(MessageHubEvents::GameCompleteEvent{}), {}},
        Row{"MissionViewStageClickedEvent", With(MissionViewStageClickedEvent{"1-2"}), {{"stageclick_1_2"}}},
        Row{"MissionSelectWeaponEvent", With(MissionSelectWeaponEvent{"12"}), {{"selected_weapon_12"}}},
        Row{"MissionSelectRecommendedWeaponEvent yes",
            With(MissionSelectRecommendedWeaponEvent{true}),
            {{"selected_recommended_weapon"}}},
        Row{"MissionSelectRecommendedWeaponEvent no",
            With(MissionSelectRecommendedWeaponEvent{false}),
            {{"selected_not_recommended_weapon"}}},
        Row{"MissionWeaponShowEvent", With(MissionWeaponShowEvent{"12"}), {{"weapon_show_12"}}},
        Row{"MissionActionShowEvent", With(MissionActionShowEvent{"3"}), {{"action_show_3"}}},
        Row{"MissionSelectedActionEvent", With(MissionSelectedActionEvent{"3"}), {{"selected_action_3"}}},

        // Adverts.
        KEY(ReviveWatchAdNoButtonEvent, "btn_revive_ad_no"),
        KEY(ReviveWatchAdYesButtonEvent, "btn_revive_ad_yes"),
        KEY(RefillEnergyWatchAdButtonEvent, "btn_refill_energy_ad"),
        Row{"StartLoadAdEvent",
            With(StartLoadAdEvent(AdRewardType::LocalPlayerRevive)),
            {{"started_load_ad_LocalPlayerRevive"}}},
        Row{"LoadedAdEvent", With(LoadedAdEvent(AdRewardType::None)), {{"loaded_ad_None"}}},
        Row{"LoadAdFailedEvent",
            With(LoadAdFailedEvent(AdRewardType::AdEnergyRefill)),
            {{"load_failed_ad_AdEnergyRefill"}}},
        Row{"ShowingAdEvent",
            With(ShowingAdEvent(AdRewardType::DoubleMapReward)),
            {{"showing_ad_DoubleMapReward"}}},
        Row{"AdRewardedEvent",
            With(AdRewardedEvent(AdRewardType::LocalPlayerRevive)),
            {{"ad_LocalPlayerRevive_rewarded"}}},
    };
}

// Runs the table three times against one hub and one sink. Only the middle pass, with a manager
// alive, may leave records; the outer two show that the routes exist exactly as long as the
// manager does.
TEST_F(AnalyticsTest, EveryRoutedEventLogsTheKeyAndParametersOfItsRowOrNothing) {
    // Declared before `rows`, and so destroyed after them: the rows hold the addresses of `stone`
    // and `fruit` and use them again in the last pass.
    Maps::ResourceDataSO stone;
    // Named, so that the empty result expected of the resource row can't be put down to a blank
    // name.
    stone.ResourceName = "VelkStone";
    ItemDataSO fruit;
    // Given an id for the same reason: the item row expects nothing even for a complete item.
    fruit.itemId = "fruit_1";
    // Built once and kept const, so all three passes publish the same events.
    const auto rows = RouteTable(stone, fruit);

    // Before the manager exists nothing is heard.
    for (const auto& row : rows) row.publish(*hub);
    // Looks at the sink's whole record, not just the events of one service, so any kind of call
    // would fail it.
    EXPECT_TRUE(sink->calls.empty());

    // Created once for the whole table rather than per row, because open views and the count of
    // entered maps have to carry over from one row to the next.
    CreateManager();
    for (const auto& row : rows) {
        // Clears the records but not the manager's state. Each row is thus judged on its own calls
        // while still building on the rows before it.
        sink->calls.clear();
        row.publish(*hub);
        // Read straight after the publish, with no frame run in between: a route that put its
        // event off to a later frame would fail here.
        const auto events = Events("parameter");
        // Guards the indexing below, where `events` and `row.sent` are walked with one index. For
        // a row that expects nothing both sizes are 0 and the loop is skipped. As an ASSERT it
        // ends the test at the first mismatch, which also spares later rows misleading failures
        // caused by state that went wrong here.
        ASSERT_EQ(events.size(), row.sent.size()) << row.name;
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].key, row.sent[i].key) << row.name;
            // False just for std::nullopt. A present but empty list is still compared, and fails
            // if the event brought any parameter.
            if (row.sent[i].params) {
                EXPECT_EQ(events[i].parameters, *row.sent[i].params) << row.name;
            }
        }
        // Compares the count alone, since the JSON form of the typed events has its own test. It
        // still catches an event that reaches one service and not the other.
        EXPECT_EQ(Events("json").size(), row.sent.size()) << row.name << ": both services alike";
    }
    // The LateInitAnalytics row sends no event, so the table can't show that it did anything. The
    // name that it and the login row carry is therefore looked up here.
    EXPECT_EQ(AnalyticsManager::PlayerUserName(), "ann");
    // EnterMapEvent has been published twice by now, once before the manager existed and once
    // after, so a count of 1 also shows that the early one was neither kept nor replayed.
    EXPECT_EQ(manager->consecutiveGames(), 1);
    // An empty result in the table doesn't say why nothing was sent. This message ties the silence
    // of the default GameCompleteEvent to its missing key.
    EXPECT_TRUE(log->Contains("analyticsEvent.EventKey == null!")) << "a result off a mission has no key";
    // Likewise for the row that enters a mission with 0 weapons equipped: the key was known, and
    // the empty field stopped the event. Both messages are searched in the log of the whole test,
    // so their position among the rows is not checked.
    EXPECT_TRUE(log->Contains("mission_equip_amount is not allowed to Log Event when field is empty"));

    // After the manager is gone nothing is heard again.
    loom::Object::Destroy(manager->gameObject());
    // Gives the destruction a frame to take effect, so the last pass doesn't demand that the
    // manager fall silent within the Destroy call itself.
    Frames(1);
    // Removes the records of the last row, and any that the teardown made, before the final pass
    // is judged.
    sink->calls.clear();
    for (const auto& row : rows) row.publish(*hub);
    // Covers the manager's unsubscribing for every event type in the table. A subscription left on
    // the hub would call into an object that is gone, so a route added without its cleanup may
    // show up here as a crash rather than as a failed check.
    EXPECT_TRUE(sink->calls.empty());
}

}  // namespace
}  // namespace Quillmoor::Analytics::test
