/*
 * Turns three macro lists into string constants grouped under AnalyticsParameter: EventKey for
 * event names, ID for parameter names, UserProperty for user-property names. Names known in
 * advance are constants; names that depend on a mission, wave, view, ad or pack come from the
 * static builder functions in EventKey, which return a fresh std::string per call. A caller picks
 * or builds a key, then passes it on with parameters named from ID. Nothing here sends an event or
 * keeps changing state. The boot code in GameInit.cpp passes several of these event texts as
 * literals, so the two places have to agree.
 */
#pragma once
// The catalogue of analytics names: event keys, the key builders, the backend
// paths behind the tutorial API-call keys, parameter names and user-property
// names. Every text reaches the analytics services as it stands here, so none
// may change.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/hub/events/EventFieldTypes.h"

// X(Name, "value") lists, so the constants and the list of them are one.
#define QM_ANALYTICS_EVENT_KEYS(X)                                                         \
    X(AppInit, "app_init")                                                                 \
    X(FirstAppInit, "first_app_init")                                                      \
    X(GameInit_MobileInit_OK, "GameInit_MobileInit_OK")                                    \
    X(GameInit_UIServiceInit_OK, "GameInit_UIServiceInit_OK")                              \
    X(GameInit_OnlineServicesInit_OK, "GameInit_OnlineServicesInit_OK")                    \
    X(GameInit_LocalizationInit_OK, "GameInit_LocalizationInit_OK")                        \
    X(GameInit_AddressablesInit_OK, "GameInit_AddressablesInit_OK")                        \
    X(Connect1PSession_EssentialBundle_OK, "Connect1PSession_EssentialBundle_OK")          \
    X(Connect1PSession_CommonBundle_OK, "Connect1PSession_CommonBundle_OK")                \
    X(Connect1PSession_FairyResources_OK, "Connect1PSession_FairyResources_OK")            \
    X(MainGameConnection_Disconnected, "MainGameConnection_Disconnected")                  \
    X(FirstLoadingViewStart, "first_LoadingView_start")                                    \
    X(FirstLoadingViewEnd, "first_LoadingView_end")                                        \
    X(FreshAccountLogin, "fresh_account_login")                                            \
    X(ExistingAccountLogin, "existing_acoount_login")                                      \
    X(EnterMapEventKey, "enter_map_info")                                                  \
    X(FriendlyKilledEventKey, "friendly_killed")                                           \
    X(PlayerKilledEventKey, "player_killed")                                               \
    X(ResourceCollectedEventKey, "resource_collected")                                     \
    X(UserDeadEventKey, "user_dead")                                                       \
    X(MapCompletedKey, "map_completed")                                                    \
    X(MapFinishedEventKey, "map_finished")                                                 \
    X(MapFailedKey, "map_failed")                                                          \
    X(QuestStartKey, "quest_started")                                                      \
    X(QuestCompletedKey, "quest_completed")                                                \
    X(EmoteEventKey, "btn_emote")                                                          \
    X(ItemEventKey, "btn_item")                                                            \
    X(InteractEventKey, "btn_interact")                                                    \
    X(OpenInventoryEventKey, "btn_inventory")                                              \
    X(OpenChatroomEventKey, "btn_chatroom")                                                \
    X(OpenMinimapEventKey, "btn_minimap")                                                  \
    X(PauseEventKey, "btn_pause")                                                          \
    X(ResumeEventKey, "btn_resume")                                                        \
    X(ExitEventKey, "btn_exit")                                                            \
    X(SaveGameEventKey, "btn_save_game")                                                   \
    X(GraphicEventKey, "btn_graphic")                                                      \
    X(AudioEventKey, "btn_audio")                                                          \
    X(GameplaySettingEventKey, "btn_gameplay")                                             \
    X(HowToPlayEventKey, "btn_how_to_play")                                                \
    X(ControlsEventKey, "btn_controls")                                                    \
    X(KeyBindingsEventKey, "btn_key_bindings")                                             \
    X(ReturnToHubEventKey, "btn_return_to_hub")                                            \
    X(NewsEventKey, "btn_news")                                                            \
    X(SettingsEventKey, "btn_settings")                                                    \
    X(MenuWeaponEventKey, "btn_weapon")                                                    \
    X(MenuInventoryEventKey, "btn_inventory")                                              \
    X(MenuShopEventKey, "btn_shop")                                                        \
    X(MenuGachaEventKey, "btn_gacha")                                                      \
    X(GammaPlusEventKey, "btn_gamma_plus")                                                 \
    X(RoomCreatedEventKey, "room_created")                                                 \
    X(RoomStartedEventKey, "room_started")                                                 \
    X(RoomEndedEventKey, "room_ended")                                                     \
    X(ConfirmPlayerNameSuccessKey, "confirm_player_name_success")                          \
    X(MissionStartedWithEquippedWeaponAmountKey, "mission_equip_amount")                   \
    X(AchievementEvenKey, "btn_achieve")                                                   \
    X(MailBoxEvenKey, "btn_mail_box")                                                      \
    X(LeaderBoardEvenKey, "btn_leaderboard")                                               \
    X(EnquiryFormButtonEventKey, "btn_enquiry")                                            \
    X(RedeemCodeButtonEventKey, "btn_redeemCode")                                          \
    X(MissionButtonEventKey, "btn_mission")                                                \
    X(EnergyBalanceButtonEventKey, "btn_energy_balance")                                   \
    X(ReviveWatchAdNoButtonEventKey, "btn_revive_ad_no")                                   \
    X(ReviveWatchAdYesButtonEventKey, "btn_revive_ad_yes")                                 \
    X(RefillEnergyWatchAdButtonEventKey, "btn_refill_energy_ad")                           \
    X(TutorialMoveEventKey, "tutorial_move")                                               \
    X(TutorialClickedJoystickButNotMovingEventKey, "tutorial_clicked_joystick_not_moving") \
    X(TutorialDashEventKey, "tutorial_dash")                                               \
    X(TutorialOpenMinimapEventKey, "tutorial_openMinimap")                                 \
    X(TutorialGoToDestinationEventKey, "tutorial_goToDestination")                         \
    X(TutorialSpawnDummyEventKey, "tutorial_spawnedDummy")                                 \
    X(TutorialFirstShootEventKey, "tutorial_firstShoot")                                   \
    X(TutorialShootDummyEventKey, "tutorial_shootDummy")                                   \
    X(TutorialExtractCropEventKey, "tutorial_extractCrop")                                 \
    X(TutorialConsumeCropEventKey, "tutorial_consumeCrop")                                 \
    X(TutorialOpenBackpackEventKey, "tutorial_openBackpack")                               \
    X(TutorialDragItemEventKey, "tutorial_dragItem")                                       \
    X(TutorialCollectVelkStonesEventKey, "tutorial_collectVelkStones")                     \
    X(TutorialSelectedOutfitEventKey, "tutorial_selectedOutfit")                           \
    X(TutorialPlayerDeadEventKey, "tutorial_playerDead")                                   \
    X(TutorialReachPortalEventKey, "tutorial_reachPortal")                                 \
    X(TutorialUseSkillEventKey, "tutorial_useSkill")                                       \
    X(TutorialShowWeaponOptionsEventKey, "tutorial_showWeaponOption")                      \
    X(TutorialDragWeaponEventKey, "tutorial_dragWeapon")                                   \
    X(TutorialMissionButtonEventKey, "tutorial_mission_btn")                               \
    X(TutorialMissionStartButtonEventKey, "tutorial_mission_start_btn")                    \
    X(IAPNewPlayerPack1EventKey, "btn_iap_first_time_small")                               \
    X(IAPNewPlayerPack2EventKey, "btn_iap_first_time_big")                                 \
    X(IAPSableGammaPack1EventKey, "btn_iap_sable_gamma_pack1")                             \
    X(IAPSableGammaPack2EventKey, "btn_iap_sable_gamma_pack2")                             \
    X(IAPSableGammaPack3EventKey, "btn_iap_sable_gamma_pack3")                             \
    X(IAPSableGammaPack4EventKey, "btn_iap_sable_gamma_pack4")                             \
    X(IAPSableGammaPack5EventKey, "btn_iap_sable_gamma_pack5")                             \
    X(IAPSableGammaPack6EventKey, "btn_iap_sable_gamma_pack6")                             \
    X(IAPSableGammaPack7EventKey, "btn_iap_sable_gamma_pack7")                             \
    X(IAPSableGammaPack8EventKey, "btn_iap_sable_gamma_pack8")                             \
    X(IAPPurchaseSuccess, "iap_purchase_success")                                          \
    X(IAPPurchaseFailed, "iap_purchase_failed")                                            \
    X(InfoButtonEventKey, "btn_gacha_info")                                                \
    X(FirstDrawEventKey, "btn_first_draw")                                                 \
    X(SingleDrawEventKey, "btn_single_draw")                                               \
    X(ConfirmSingleDrawEventKey, "confirm_single_draw")                                    \
    X(Draw10EventKey, "btn_draw_10")                                                       \
    X(ConfirmDraw10EventKey, "confirm_draw_10")                                            \
    X(ContinueSingleDrawEventKey, "continue_btn_single_draw")                              \
    X(ContinueDraw10EventKey, "continue_btn_draw_10")                                      \
    X(RedrawFirstDrawEventKey, "btn_redraw_first_draw")                                    \
    X(ConfirmFirstDrawEventKey, "btn_confirm_first_draw")                                  \
    X(FirstDrawDragFishEventKey, "first_draw_drag_fish")                                   \
    X(FPSBelow10EventKey, "fps_below_10")                                                  \
    X(FPSBelow20EventKey, "fps_below_20")                                                  \
    X(FPSBelow30EventKey, "fps_below_30")                                                  \
    X(FPSBelow40EventKey, "fps_below_40")                                                  \
    X(FPSBelow50EventKey, "fps_below_50")                                                  \
    X(Camp001_StartCampaign, "camp001_Start")                                              \
    X(Camp001_Completed, "camp001_Completed")                                              \
    X(Camp002_StartCampaign, "camp002_Start")                                              \
    X(Camp002_Completed, "camp002_Completed")                                              \
    X(Camp002_DrillSpawned, "camp002_DrillSpawned")                                        \
    X(Camp002_DrillDestroyed, "camp002_DrillDestroyed")                                    \
    X(Camp002_DrillSelfDestruct, "camp002_DrillSelfDestruct")                              \
    X(Camp002_WarningToggledOn, "camp002_WarningToggledOn")                                \
    X(Camp002_SpotlightSpawned, "camp002_SpotlightSpawned")                                \
    X(Camp002_SpotlightAttack, "camp002_SpotlightAttack")                                  \
    X(Camp003_StartCampaign, "camp003_Start")                                              \
    X(Camp003_Completed, "camp003_Completed")                                              \
    X(Camp003_Retry, "camp003_Retry")                                                      \
    X(Camp003_KilledFirstSwarm, "camp003_KilledFirstSwarm")                                \
    X(Camp003_FirstWaveSwarmSpawned, "camp003_FirstWaveSwarmSpawned")                      \
    X(Camp003_TimerStarted, "camp003_TimerStarted")                                        \
    X(Camp003_30SecondsLeft, "camp003_30SecondsLeft")                                      \
    X(Camp003_TopOreNoDamage, "camp003_TopOreNoDamage")                                    \
    X(Camp003_BottomOreNoDamage, "camp003_BottomOreNoDamage")                              \
    X(Camp003_TopOreAtleastHalfHP, "camp003_TopOreAtleastHalfHP")                          \
    X(Camp003_BottomOreAtleastHalfHP, "camp003_BottomOreAtleastHalfHP")                    \
    X(Camp004_StartCampaign, "camp004_Start")                                              \
    X(Camp004_StartFirstWave, "camp004_StartFirstWave")                                    \
    X(Camp004_StartSecondWave, "camp004_StartSecondWave")                                  \
    X(Camp004_FinishedFirstWave, "camp004_FinishedFirstWave")                              \
    X(Camp004_FinishedSecondWave, "camp004_FinishedSecondWave")                            \
    X(Camp004_FinalTrialStarted, "camp004_FinalTrialStarted")                              \
    X(Camp004_FinalTrialFirstRetry, "camp004_FinalTrialFirstRetry")                        \
    X(Camp004_FinalTrialMultipleRetry, "camp004_FinalTrialMultipleRetry")                  \
    X(Camp004_FinalTrialCompleted, "camp004_FinalTrialCompleted")                          \
    X(Camp005_StartCampaign, "camp005_Start")                                              \
    X(Camp005_StartTrainingDummy, "camp005_StartTrainingDummy")                            \
    X(Camp005_TrainingDummiesAllDead, "camp005_TrainingDummiesAllDead")                    \
    X(Camp005_StartSquirmKingAttack, "camp005_StartSquirmKingAttack")                      \
    X(Camp005_SpawnFruit, "camp005_SpawnFruit")                                            \
    X(Camp005_HighlightFruit, "camp005_HighlightFruit")                                    \
    X(Camp005_AllowEatFruit, "camp005_AllowEatFruit")                                      \
    X(Camp005_SpawnPortal, "camp005_SpawnPortal")                                          \
    X(Camp005_RestartBossFight, "camp005_RestartBossFight")                                \
    X(Camp005_SpawnExitPortal, "camp005_SpawnExitPortal")                                  \
    X(ClaimDailyRewardEventKey, "claim_daily_reward")                                      \
    X(GenericPopupLogEventKey, "generic_popup_start_event")
// Becomes AnalyticsParameter::ID. The first argument is the C++ name, the second the text that is
// sent, and the two can differ widely: EmoteID sends "emoji_id" and FocusedTime sends
// "distribution_time_minutes". Search for the text, not the C++ name, when matching code against
// recorded data. Every line but the last ends in a backslash, so an entry added at the end needs
// one put on the line before it; otherwise the macro stops early and the new entry is read as
// ordinary code.
#define QM_ANALYTICS_PARAMETER_IDS(X)                       \
    X(DisconnectReason, "disconnect_reason")                \
    X(GameRoundID, "game_round_id")                         \
    X(MapID, "map_id")                                      \
    X(MissionID, "mission_id")                              \
    X(PlayerCountID, "player_count")                        \
    X(PlayerHealthID, "player_health")                      \
    X(TokenMirelID, "token_mirel_id")                       \
    X(WeaponID, "weapon_id")                                \
    X(AugmentWeaponID, "augment_weapon_id")                 \
    X(MainSkillID, "main_skill_id")                         \
    X(KillerID, "killer_id")                                \
    X(EnemyID, "enemy_id")                                  \
    X(QuestID, "quest_id")                                  \
    X(EmoteID, "emoji_id")                                  \
    X(MapDurationID, "map_duration_id")                     \
    X(CharacterID, "character_id")                          \
    X(EquippedAmount, "equipped_weapon_amount")             \
    X(ConsecutiveGamesPlayedID, "consecutive_games_played") \
    X(BuffID, "buff_id")                                    \
    X(FocusedTime, "distribution_time_minutes")             \
    X(GenericPopupTitle, "generic_popup_title")             \
    X(GenericPopupContent, "generic_popup_content")         \
    X(ClaimRewardDay, "claim_reward_day")                   \
    X(IsClaimedConsecutively, "is_claimed_consecutively")
// Becomes AnalyticsParameter::UserProperty. It is kept apart from the parameter list because a
// user property describes the player across events, while a parameter belongs to one event. The
// lists expand into different structs, so a C++ name may appear in two of them without a clash,
// but not twice in one list.
#define QM_ANALYTICS_USER_PROPERTIES(X)                        \
    X(LastSelectedPrimaryWeapon, "last_primary_weapon_id")     \
    X(LastSelectedSecondaryWeapon, "last_secondary_weapon_id") \
    X(LastPlayedMission, "last_played_mission")
namespace Quillmoor {

// Serves as a named scope: all it holds is nested types, and their members are static, so no
// object of it is needed. A key is reached as AnalyticsParameter::EventKey::AppInit and a
// parameter name as AnalyticsParameter::ID::MapID, which keeps the two kinds apart at the place of
// use.
struct AnalyticsParameter {
    // C++ names must be unique in this struct, but texts need not be: OpenInventoryEventKey and
    // MenuInventoryEventKey both hold "btn_inventory". The two buttons therefore count as one
    // event, and a text cannot always be turned back into a single constant.
    struct EventKey {
// X(AppInit, "app_init") becomes a static inline const std::string called AppInit holding
// "app_init". The semicolon is part of the macro, which is why the list entries have none between
// them. With inline, the header can be included in many source files while the program keeps one
// object per constant, and no separate definition is needed. The same helper serves ID and
// UserProperty further down.
#define QM_ANALYTICS_CONSTANT_(name, value) static inline const std::string name = value;
        // These are std::string objects filled in during static initialization, not compile-time
        // constants. They cannot stand in a case label or another constant expression, and a
        // global object elsewhere that reads one while it is being constructed depends on the
        // order of initialization. GameInit.cpp writes "app_init", "first_app_init",
        // "first_LoadingView_start" and its GameInit_..._OK texts as literals, so renaming an
        // entry here does not alter what the boot code logs.
        QM_ANALYTICS_EVENT_KEYS(QM_ANALYTICS_CONSTANT_)

        static inline const std::string StillDownloadingEssentialBundleKey = "wait_dl_bundle_after_tutorial";
        // This constant and the one before it are written out by hand, outside
        // QM_ANALYTICS_EVENT_KEYS. Expanding that macro somewhere else does not yield them, so a
        // list meant to hold every constant has to name both separately.
        static inline const std::string FinishWaitDownloadingEssentialBundleAfterTutorial =
            "finishedWait_dl_bundle_after_tutorial";

        // Every constant above, in catalogue order, with its name.
        static const std::vector<std::pair<std::string_view, std::string_view>>& AllConstants();

        // Backend path to three-digit code, in look-up order.
        static const std::vector<std::pair<std::string, std::string>>& APIURLDictionary();

        // Mission and wave are both arguments because the set of missions is open, so a fixed
        // entry per wave would not do. As with the other builders, the result is returned by value
        // and belongs to the caller. The id comes in as a string_view, so a literal, a std::string
        // or part of one can be passed without a copy at the call, and its characters must stay
        // alive until the call returns.
        static std::string GetMissionWaveStartEventKey(std::string_view missionId, int32_t wave);
        // Takes the mission alone, so the key cannot tell in which wave the mission was lost. A
        // caller that needs the wave has to send it by another route, such as an event parameter.
        static std::string GetMissionFailedEventKey(std::string_view missionId);
        // Counterpart of GetMissionFailedEventKey with the same single argument. Pass the same
        // spelling of the mission id to both, and to the wave key, or one mission's results are
        // spread over unrelated names.
        static std::string GetMissionSuccessEventKey(std::string_view missionId);
        // The first of five builders that follow an ad from the start of loading to the reward.
        // All five take the AdRewardType, so the steps can be compared for one kind of reward;
        // pass the same value at every step of one ad.
        static std::string StartedLoadAdEventKey(AdRewardType adRewardType);
        // The good outcome of a load that StartedLoadAdEventKey announced; LoadAdFailedEventKey is
        // the other one. Loading and showing have separate keys because an ad can be loaded and
        // still not be shown.
        static std::string LoadedAdEventKey(AdRewardType adRewardType);
        // Receives the reward type and nothing about the cause, so an error code or message has to
        // be sent beside the key if it is wanted.
        static std::string LoadAdFailedEventKey(AdRewardType adRewardType);
        // Marks the display, not the reward: a player may see an ad without finishing it, which is
        // why AdRewardedEventKey is separate.
        static std::string ShowingAdEventKey(AdRewardType adRewardType);
        // The last step of the ad sequence. Comparing its count with that of ShowingAdEventKey for
        // the same reward type gives the share of displays that led to a reward.
        static std::string AdRewardedEventKey(AdRewardType adRewardType);
        // A replacement of unusual characters is documented for the pack-name builder only. For a
        // zone name, as for the mission, weapon, action and view ids, do not rely on one: pass
        // text that already has the form wanted in an event name.
        static std::string GetTutorialEnterZoneEventKey(std::string_view zoneName);
        // The argument is a mission id, not a stage number, so clicks on different stages can be
        // told apart only as far as their ids differ.
        static std::string GetMissionStageClick(std::string_view missionID);
        // Identifies the weapon that was picked. GetWeaponShowEventKey takes the same id for a
        // weapon that was merely displayed, so the two can be compared per weapon.
        static std::string GetSelectedWeaponEventKey(std::string_view weaponID);
        // Gets a bool and no weapon id, so it can tell whether the recommendation was followed but
        // not which weapon was chosen. That answer needs GetSelectedWeaponEventKey as a second
        // event.
        static std::string GetSelectedRecommendedWeaponEventKey(bool isRecommended);
        // The display side of the pair with GetSelectedWeaponEventKey. Without it a weapon that is
        // seldom picked could not be told from one that is seldom offered.
        static std::string GetWeaponShowEventKey(std::string_view weaponID);
        // Follows the weapon pair: this one is for an action on display, GetSelectedActionEventKey
        // for the one chosen, and both need the same action id to be comparable.
        static std::string GetActionShowEventKey(std::string_view actionId);
        // Takes the chosen action's id alone; the alternatives that were offered beside it have to
        // be read from the GetActionShowEventKey events.
        static std::string GetSelectedActionEventKey(std::string_view actionId);
        // The empty text when no table path occurs in `url`.
        static std::string GetTutorialRewardClaimAPICallStartEventKey(std::string_view url);
        // The one step of the three API-call keys that also takes an attempt number, because a
        // call may be tried several times between its start and its end. The url should be the one
        // given to the start and end builders, since it is searched for the paths in
        // APIURLDictionary. That table is a vector and not a map so that its order is kept: when
        // one path is contained in another, the order decides which is found first.
        static std::string GetTutorialRewardClaimAPICallLoadingEventKey(std::string_view url,
                                                                        int32_t attempt);
        // Takes no attempt number and no result, so the key marks the end of the call as a whole.
        // Give it the url used for the start key, or the two will not pair up.
        static std::string GetTutorialRewardClaimAPICallEndEventKey(std::string_view url);
        // Every character of the name other than letters, digits and '_'
        // becomes '_' (store product ids hold points).
        static std::string IAPPackButtonEventKey(std::string_view iapPackName);
        // The extra flag separates an offer made after a win from the same pack bought elsewhere.
        // This builder is for the purchase button, while IAPPackButtonEventKey is for the pack's
        // own button, so one purchase can involve both.
        static std::string IAPPackPurchaseButtonEventKey(std::string_view iapPackName, bool isAfterWin);
        // The camp builders stand beside fixed keys with the same prefix, such as
        // Camp001_StartCampaign. A moment with a single meaning is a constant in the list; one
        // that varies with a skill, a time or a wave is a function here.
        static std::string Camp001_UsedSkill(ESkillType skill);
        // The time is an argument of the key itself, not an event parameter, so a caller should
        // report chosen marks rather than every tick, or the number of distinct event names grows
        // with the length of play. The type is a plain int32_t and carries no unit.
        static std::string Camp001_TimePassed(int32_t timePassed);
        // Separate from Camp001_TimePassed because the campaign is not an argument: calling the
        // wrong one files the time under the other campaign, and the compiler cannot notice, as
        // both take an int32_t.
        static std::string Camp004_TimePassed(int32_t timePassed);
        // Paired with Camp003_CompletedWave. Both must count from the same first number, or the
        // start of one wave is matched with the end of its neighbour.
        static std::string Camp003_SpawnedWave(int32_t wave);
        // Concerns a single wave. The end of the whole campaign is the constant Camp003_Completed,
        // which takes no number.
        static std::string Camp003_CompletedWave(int32_t wave);
        // Four builders trace the download of one Addressables label: begin, halfway, then
        // completed or failed. The label is an argument of each, so several downloads can run at
        // once without their steps being mixed up.
        static std::string AddressableBeginDownloadEventKey(std::string_view labelName);
        // A midway mark shows how far a download came when neither an end nor a failure was
        // logged, for instance because the player closed the game.
        static std::string AddressableHalfwayDownloadedEventKey(std::string_view labelName);
        // The successful end for one label. Completion of one label says nothing about the others,
        // so each needs its own event.
        static std::string AddressableDownloadCompletedEventKey(std::string_view labelName);
        // Takes the label and no reason; the cause of the failure has to be reported separately.
        static std::string AddressableDownloadFailedEventKey(std::string_view labelName);
        // Views are reported by id at start, pause and end. All three calls for one view need the
        // same id, since that id is the sole link between them.
        static std::string ViewStartEventKey(std::string_view viewId);
        // Exists beside the end key so that a view that was interrupted is not counted as closed.
        static std::string ViewPauseEventKey(std::string_view viewId);
        // Closes what ViewStartEventKey opened. The time spent in a view is not an argument, so it
        // has to come from the distance between the events or from a parameter.
        static std::string ViewEndEventKey(std::string_view viewId);
        // The builder is given the id and no play count, so the caller has to know whether this is
        // the first time and choose between this one and AgainPlayingMission.
        static std::string FirstTimePlayingMission(std::string_view missionId);
        // For each later start of a mission already played. Calling both builders for one start
        // would count it twice.
        static std::string AgainPlayingMission(std::string_view missionId);
    };
    // Parameter names sent along with an event. They are constants without builders: what varies
    // from event to event is the value, and that does not belong in the name.
    struct ID {
        // Uses the helper macro defined inside EventKey. Macros ignore C++ scopes, so it is still
        // in force here, and this struct has to stay below that definition and above the #undef.
        QM_ANALYTICS_PARAMETER_IDS(QM_ANALYTICS_CONSTANT_)
    };
    // Names of values attached to the player rather than to one event, so a later value for the
    // same name takes the place of the earlier one.
    struct UserProperty {
        // The last use of the helper macro, which is undefined right after it so that the name
        // does not leak into files including this header. The three list macros stay defined on
        // purpose: other code can expand them with an X of its own, for example to build a table
        // of names that cannot drift from the constants.
        QM_ANALYTICS_USER_PROPERTIES(QM_ANALYTICS_CONSTANT_)
#undef QM_ANALYTICS_CONSTANT_
    };
};

// A free function in the namespace rather than a member of AnalyticsParameter, so code with no
// interest in keys can use it too. The two overloads are told apart by the enum type; a plain int
// does not convert to either without a cast.
const char* ToString(AdRewardType type);
// Overload for the skill type that Camp001_UsedSkill takes. A new enumerator needs its text in the
// matching definition as well.
const char* ToString(ESkillType type);

}  // namespace Quillmoor
