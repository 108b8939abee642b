/*
 * Supplies named values to the rest of the game, grouped in nested namespaces so that short names
 * such as EMPTY_ID can occur more than once. Nearly everything is an inline constexpr value, which
 * lets many source files include the header without duplicate definitions. The exception that
 * holds state is the region list behind Regions(), which callers can change and from which
 * GetRegions and GetRegionNames copy. Two families of constants are generated by macros that are
 * undefined again after use, so the macros do not leak into including files.
 */
#pragma once
// The game's shared constants: keys of stored preferences and remote
// configuration, content labels, scene names, chat commands, dialogue message
// names, store product ids and gear limits.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/RegionIp.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Settings::Const {

using Networking::Models::RegionIp;

// The regions in their current order; the region ping sorts the list in place.
std::vector<RegionIp>& Regions();
// Copies the region codes in the list's order at the time of the call. A later sort of Regions()
// does not reach a vector already returned.
std::vector<std::string> GetRegions();
// Matches GetRegions index by index as long as the list is not sorted between the two calls. In
// the initial order, index 2 is "eu" in one and "EUROPE" in the other.
std::vector<std::string> GetRegionNames();

inline constexpr std::string_view AndroidText = "Android";
inline constexpr std::string_view iOSText = "iOS";
// This build runs on desktop Linux and as the dedicated server.
inline constexpr bool IsMobile = false;
// Both platform flags have to stay false while IsMobile is false. Being compile-time constants,
// they let a branch on them be settled when the code is built.
inline constexpr bool IsAndroid = false;
inline constexpr bool IsIOS = false;
inline constexpr bool IsEditor = false;

// Has length 1, so it can serve as a direction without being normalized first.
inline constexpr loom::Vector3 DefaultLookDirection{-1.0f, 0.0f, 0.0f};
inline constexpr bool USE_HOST_CLIENT = true;
// An integer, so dividing another integer by it truncates: 50 / AUDIO_MAX is 0. A fraction such as
// 0.5 needs a floating-point operand.
inline constexpr int32_t AUDIO_MAX = 100;
inline constexpr std::string_view MASTER_VOLUME = "MasterVolume";
inline constexpr std::string_view BGM_VOLUME = "BGMVolume";
inline constexpr std::string_view SFX_VOLUME = "SFXVolume";
inline constexpr int32_t SOCIAL_HUB_CHANNEL_COUNT = 9;
inline constexpr int32_t SOCIAL_HUB_MAX_PLAYERS = 50;
inline constexpr int32_t GAME_MAX_PLAYERS = 4;
inline constexpr int32_t SABLEBEAN_STAGE1_LEVEL = 10;
inline constexpr float ANIMATOR_SET_FALSE_DURATION = 0.05f;
// Marks a guest session that runs without the backend; not a credential.
inline constexpr std::string_view GUEST_PLACEHOLDER_TOKEN = "PlaceholderGrant";

namespace RelativeHeightValues {
// The values from GroundHeight to PlayerHeight rise strictly, and that order is what stacks the
// layers. The 0.01 of CarpetHeight is just enough to lift it off the ground's plane; a new layer
// has to fit between its neighbours.
inline constexpr float GroundHeight = 0.0f;
inline constexpr float CarpetHeight = 0.01f;
inline constexpr float FlatEnvironmentHeight = 0.5f;
inline constexpr float FlatVFXHeight = 1.0f;
inline constexpr float FlatUIHeight = 1.5f;
inline constexpr float PlayerHeight = 2.0f;
// Equal to FlatVFXHeight, so height alone does not put one above the other.
inline constexpr float PlayerTileInfoHeight = 1.0f;
}  // namespace RelativeHeightValues

namespace Layer {
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Enemy = "Enemy";
inline constexpr std::string_view GhostCharacter = "GhostCharacter";
}  // namespace Layer

namespace SceneName {
inline constexpr std::string_view SocialHub = "SocialHub";
inline constexpr std::string_view HomeSpace = "HomeSpace";
inline constexpr std::string_view GameScene = "GameScene";
}  // namespace SceneName

namespace MapAreaId {
// The two ids take the top of the uint8_t range, which leaves 0 to 253 for other areas. There is
// no room above: 255 + 1 stored back in a byte becomes 0.
inline constexpr uint8_t MAIN = 255;
inline constexpr uint8_t SECRET_BASE = 254;
}  // namespace MapAreaId

namespace AddressablesLabel {
// Several values differ from their identifiers, such as StartupCheck for "Startup" and
// InGameUpdate for "In-Game-Update". Content is found by the value, so use the constant instead of
// retyping its name.
inline constexpr std::string_view GameStartLocal = "GameStartLocal";
inline constexpr std::string_view StartupCheck = "Startup";
inline constexpr std::string_view BeforeInit = "BeforeInit";
inline constexpr std::string_view InGameUpdate = "In-Game-Update";
inline constexpr std::string_view HomeSceneEssential = "HomeSceneEssential";
inline constexpr std::string_view EssentialUpdate = "Essential-Update";
inline constexpr std::string_view CommonFairy = "CommonFairy";
inline constexpr std::string_view LandingFairy = "LandingFairy";
inline constexpr std::string_view SharedFairy = "SharedFairy";
inline constexpr std::string_view HomeSpaceFairy = "HomeSpaceFairy";
inline constexpr std::string_view CommonBundle = "CommonBundle";
inline constexpr std::string_view EssentialFairy = "EssentialFairy";
// Content addresses of the game-init and interface-only scenes.
inline constexpr std::string_view GameInitScene = "Scenes/GameInit";
inline constexpr std::string_view UIOnlyScene = "Scenes/UIOnly";
}  // namespace AddressablesLabel

namespace PlayerPrefsKey {
// Changing one of these values orphans what players have already stored, because the old entry
// stays under the old key and the new key finds nothing.
inline constexpr std::string_view AccessToken = "AccessToken";
inline constexpr std::string_view Region = "Region";
inline constexpr std::string_view LocalMessage = "LocalMessage";
inline constexpr std::string_view AutoAimSetting = "AutoAimSetting";
inline constexpr std::string_view LocalItemInventory = "LocalItemInventory";
inline constexpr std::string_view LocalInventorySave = "LocalInventorySave";
inline constexpr std::string_view LocalProfileSave = "LocalProfileSave";
inline constexpr std::string_view NFTAccount = "NFTAccount";
inline constexpr std::string_view GuestAccount = "GuestAccount";
inline constexpr std::string_view ReadNewsListID = "ReadNewsListID";
// Gives each mission its own entry: "1-1" becomes "Mission_Play_Count_1-1". The id is turned into
// a std::string first because a string and a string_view do not join with +.
inline std::string MissionPlayCountPlayerPrefs(std::string_view missionId) {
    return "Mission_Play_Count_" + std::string(missionId);
}
namespace Camp003 {
// The camp prefix belongs to the key. Camp003 and Camp004 both have a lastPersonalBestScore, and
// without the prefix the two scores would share one stored entry.
inline constexpr std::string_view lastTotalOresHealth = "camp003_TotalOresHealth";
inline constexpr std::string_view lastPersonalBestScore = "camp003_PersonalBestScore";
}  // namespace Camp003
namespace Camp004 {
inline constexpr std::string_view lastPersonalBestScore = "camp004_PersonalBestScore";
}  // namespace Camp004
}  // namespace PlayerPrefsKey

namespace WorldTime {
// These are IANA time zone names, to be looked up in a zone database. Hong Kong is eight hours
// ahead of UTC, so 20:00 UTC is 04:00 there on the next day.
inline constexpr std::string_view UTC = "Etc/GMT";
inline constexpr std::string_view HKT = "Asia/Hong_Kong";
}  // namespace WorldTime

// Keys of the analytics provider's remote configuration.
namespace RemoteConfigKey {
// The keys must equal those set up at the provider, letter for letter, including the mixed case in
// "endTime". Renaming one here alone cuts it off from its remote value.
inline constexpr std::string_view Server_Maintenance = "config_server_maintenance_status";
inline constexpr std::string_view Server_Maintenance_EndTime = "config_server_maintenance_endTime";
inline constexpr std::string_view Server_API_Stage = "config_server_api_stage";
inline constexpr std::string_view Server_API_Stage_Key = "config_server_api_stage_key";
inline constexpr std::string_view Server_API_Stage_Default_Key = "__DEFAULT__";
// Comparing string_views is case-sensitive, so "staging" does not match this value.
inline constexpr std::string_view Server_API_Stage_Staging_Value = "Staging";
inline constexpr std::string_view Server_API_Stage_Production_Value = "Production";
inline constexpr std::string_view TestDeviceID = "admob_test_device_id";
inline constexpr std::string_view Announcement_Ticker_Message_JSON = "announcement_ticker_message";
}  // namespace RemoteConfigKey

namespace ShopKey {
inline constexpr std::string_view RedirectPurchase = "RedirectPurchase";
inline constexpr std::string_view PurchaseProductID = "PurchaseProductID";
inline constexpr std::string_view LimitedOffer = "LimitedOffer";
}  // namespace ShopKey

namespace AdRewardType {
inline constexpr std::string_view LocalPlayerRevive = "LocalPlayerRevive";
inline constexpr std::string_view AdEnergyRefill = "Ad_Energy_Refill";
inline constexpr std::string_view MapRewardMultiplier = "Map_Reward_Multiplier";
}  // namespace AdRewardType

namespace Currency {
inline constexpr std::string_view PhotonItemID = "SablePhoton";
inline constexpr std::string_view GammaItemID = "SableGamma";
}  // namespace Currency

namespace Gear {
inline constexpr int32_t UNLOCK_WEAPON_SET_STAGE_ID = 1;
inline constexpr int32_t DEFAULT_WEAPON_SET_AMOUNT = 5;
inline constexpr int32_t MAX_NON_SKILL_AUGMENT_AMOUNT = 4;
inline constexpr int32_t MAX_MISSION_WEAPONS = 10;
// Zero is taken as the empty mark for both kinds of id, so a real item or instance must not be
// given 0.
inline constexpr uint16_t EMPTY_ID = 0;
inline constexpr uint16_t EMPTY_INSTANCE_ID = 0;
inline constexpr uint8_t LOWEST_LEVEL_FROM_0 = 0;
inline constexpr uint8_t MAX_LEVEL_FROM_0 = 25;
inline constexpr uint8_t LOWEST_VISUAL_LEVEL_FROM_1 = 1;
inline constexpr uint8_t MAX_VISUAL_LEVEL_FROM_1 = 25;
// The first four minimums rise in steps of 5 and count levels from 0. A level of 17 reaches slots
// 1 and 2 (10 and 15) but not slot 3 (20); slot 4 needs 25, which is MAX_LEVEL_FROM_0 itself.
inline constexpr int32_t MIN_EQUIP_AUGMENT_SLOT_1_LEVEL_FROM_0 = 10;
inline constexpr int32_t MIN_EQUIP_AUGMENT_SLOT_2_LEVEL_FROM_0 = 15;
inline constexpr int32_t MIN_EQUIP_AUGMENT_SLOT_3_LEVEL_FROM_0 = 20;
inline constexpr int32_t MIN_EQUIP_AUGMENT_SLOT_4_LEVEL_FROM_0 = 25;
inline constexpr int32_t MIN_EQUIP_AUGMENT_SLOT_5_LEVELFROM_0 = 30;
}  // namespace Gear

namespace Skill {
// Same type and value as Gear::EMPTY_ID, so the compiler does not notice when one is used for the
// other.
inline constexpr uint16_t EMPTY_ID = 0;
}
namespace Buff {
// A count, so indexes into a full set run from 0 to 31.
inline constexpr int32_t MAX_BUFF_COUNT = 32;
}

namespace GameMode {
inline constexpr std::string_view QuickMatch = "quick_match";
inline constexpr std::string_view Mission = "mission";
namespace MissionMode {
// With MissionPlayCountPlayerPrefs this id yields the key "Mission_Play_Count_1-1".
inline constexpr std::string_view DefaultMissionID = "1-1";
}
}  // namespace GameMode

namespace ViewInfoKey::MobileUI {
inline constexpr std::string_view MovementJoystick = "movementJoystick";
inline constexpr std::string_view ShootButton = "shootButton";
inline constexpr std::string_view SwitchGunButton = "switchGunButton";
inline constexpr std::string_view DashButton = "dashButton";
inline constexpr std::string_view UseItemButton = "useItemButton";
inline constexpr std::string_view BackpackButton = "backpackButton";
inline constexpr std::string_view ReviveButton = "reviveButton";
inline constexpr std::string_view MinimapButton = "minimapButton";
inline constexpr std::string_view SettingButton = "settingButton";
inline constexpr std::string_view EmoteButton = "emoteButton";
}  // namespace ViewInfoKey::MobileUI

namespace ChatCommand {
// The prefix holds no separator, so a bare prefix test also accepts a longer word such as "/msgs".
inline constexpr std::string_view PrivateMessagePrefix = "/msg";
// A sticker's id stands between prefix and suffix, which are 11 and 3 characters long.
// "[#$sticker-12$#]" has 16 characters, so the id starts at offset 11 and is 16 - 14 = 2 long.
inline constexpr std::string_view StickerPrefix = "[#$sticker-";
inline constexpr std::string_view StickerSuffix = "$#]";
namespace System {
inline constexpr std::string_view Prefix = "/system";
inline constexpr std::string_view RequestFriendState = "requestFriendState";
inline constexpr std::string_view RespondFriendState = "respondFriendState";
inline constexpr std::string_view RequestAddFriend = "requestAddFriend";
inline constexpr std::string_view AcceptFriendRequest = "acceptFriendRequest";
inline constexpr std::string_view RequestDeleteFriend = "requestDeleteFriend";
inline constexpr std::string_view RespondDeleteFriend = "respondDeleteFriend";
inline constexpr std::string_view GameInvitation = "gameInvitation";
}  // namespace System
namespace Public {
inline constexpr std::string_view JoinQuickMatch = "joinQuickMatch";
}
}  // namespace ChatCommand

namespace ProductID {
// A store product is identified by the whole string, which does not follow from the identifier:
// StarterPackBundle1 is "enlistment1". A changed value no longer names the same product.
inline constexpr std::string_view StarterPackBundle1 = "com.brannock.quillmoor.iap.enlistment1";
inline constexpr std::string_view StarterPackBundle2 = "com.brannock.quillmoor.iap.enlistment2";
inline constexpr std::string_view FirstTimeSmallBonus = "com.brannock.quillmoor.iap.first.time.small";
inline constexpr std::string_view FirstTimeBigBonus = "com.brannock.quillmoor.iap.first.time.big";
// Defines two ids for each number: ## builds the identifier, #n turns the number into text, and
// the compiler joins the adjacent literals. For 3 it makes SableGammaShopItem3, ending in "item3",
// and SableGammaShopItem3Extra50, ending in "item3.extra50". The argument must be a plain number,
// since # and ## do not expand a macro passed to them.
#define QM_GAMMA_ITEM_(n)                                              \
    inline constexpr std::string_view SableGammaShopItem##n =          \
        "com.brannock.quillmoor.iap.sable.gamma.item" #n;              \
    inline constexpr std::string_view SableGammaShopItem##n##Extra50 = \
        "com.brannock.quillmoor.iap.sable.gamma.item" #n ".extra50";
QM_GAMMA_ITEM_(1)
QM_GAMMA_ITEM_(2)
QM_GAMMA_ITEM_(3)
QM_GAMMA_ITEM_(4)
QM_GAMMA_ITEM_(5)
QM_GAMMA_ITEM_(6)
QM_GAMMA_ITEM_(7)
QM_GAMMA_ITEM_(8)
#undef QM_GAMMA_ITEM_
}  // namespace ProductID

// Names of the messages exchanged with the dialogue and quest system.
namespace MessageSystem {
// Makes the identifier its own text: QM_NAME_(Talk) defines Talk as "Talk". Renaming a constant
// therefore also changes the message sent or matched. The semicolon is part of the macro, so the
// uses go without one.
#define QM_NAME_(name) inline constexpr std::string_view name = #name;
QM_NAME_(MessageHub)
QM_NAME_(EnemyTriggerEnter)
QM_NAME_(Dead)
QM_NAME_(Collect)
QM_NAME_(CollectInRange)
QM_NAME_(Reach)
QM_NAME_(Hit)
QM_NAME_(HitInRange)
QM_NAME_(Follow)
QM_NAME_(Unfollow)
QM_NAME_(EnterZone)
QM_NAME_(ExitZone)
QM_NAME_(Talk)
QM_NAME_(Interact)
QM_NAME_(Activate)
QM_NAME_(Located)
QM_NAME_(Common)
QM_NAME_(Tutorial)
QM_NAME_(Onboarding)
QM_NAME_(Campaign005)

namespace CommonParameters {
// MissonCompleted, further down, is written out by hand because its identifier and its text
// "MissionCompleted" differ, which the macro cannot express.
QM_NAME_(CreateExtractionPortal)
QM_NAME_(ReachExtractionPortal)
QM_NAME_(Move)
QM_NAME_(Dash)
QM_NAME_(Shoot)
QM_NAME_(Attack)
QM_NAME_(Extract)
QM_NAME_(UseItem)
QM_NAME_(MissionStarted)
QM_NAME_(TriggerExtract)
QM_NAME_(WinGame)
QM_NAME_(Emote)
QM_NAME_(FreezePlayer)
QM_NAME_(UnfreezePlayer)
inline constexpr std::string_view MissonCompleted = "MissionCompleted";
inline constexpr std::string_view MissionFailed = "MissionFailed";
}  // namespace CommonParameters

namespace TutorialParameters {
// CollectVelkStones and CollectedVelkStones are separate messages that differ by two letters; both
// compile in either place, so check which one is meant.
QM_NAME_(OpenMinimap)
QM_NAME_(GoToDestination)
QM_NAME_(TutorialDestination)
QM_NAME_(AutoAim)
QM_NAME_(Aim)
QM_NAME_(DragItem)
QM_NAME_(CollectVelkStones)
QM_NAME_(CollectedVelkStones)
QM_NAME_(EquipOutfit)
QM_NAME_(ShowSelectOutfitPanel)
QM_NAME_(TryNewWeapon)
QM_NAME_(KilledAllSmallBugs)
QM_NAME_(CreateExitPortalAtPositionEvent)
}  // namespace TutorialParameters

namespace Onboarding000Parameters {
QM_NAME_(ReadyToInteractBone)
QM_NAME_(PickedUpBone)
QM_NAME_(SelectOnboardingGame)
QM_NAME_(TutorialPage)
QM_NAME_(SelectBigBone)
QM_NAME_(SelectedBigBone)
QM_NAME_(ConfirmedBigBone)
namespace TutorialPageValues {
QM_NAME_(SelectPrimaryWeapon)
}
}  // namespace Onboarding000Parameters

namespace Campaign001Parameters {
QM_NAME_(StartPrepareTime)
QM_NAME_(StartSwarmExtermination)
QM_NAME_(SwarmExterminationFinished)
}  // namespace Campaign001Parameters

namespace Campaign003Parameters {
// The text carries no campaign name. Failed is just "Failed" and does not equal
// CommonParameters::MissionFailed, which is "MissionFailed".
QM_NAME_(Opening)
QM_NAME_(Highlight1)
QM_NAME_(Kill)
QM_NAME_(ShowTwoOrbs)
QM_NAME_(FirstSwarmWaveStarted)
QM_NAME_(ThirtySecondPassed)
QM_NAME_(OrbMissionCompleted)
QM_NAME_(Failed)
}  // namespace Campaign003Parameters

namespace Campaign004Parameters {
// The two FinalTrialMissionStart texts at the end of this group are written out because their
// values start with "Camp004_" and do not repeat the identifier.
QM_NAME_(NewGame)
QM_NAME_(Retry)
QM_NAME_(CompletedFadeOut)
QM_NAME_(SpawnFirstWave)
QM_NAME_(SpawnSecondWave)
QM_NAME_(FinalTrialMissionStart)
QM_NAME_(ShowResultPage)
QM_NAME_(Survive)
inline constexpr std::string_view FinalTrialMissionStartTitle = "Camp004_FinalTrialTitle";
inline constexpr std::string_view FinalTrialMissionStartDescription = "Camp004_FinalTrialDescription";
}  // namespace Campaign004Parameters

namespace Campaign005Parameters {
// SpawnPortal and SpawnExitPortal are different messages, and neither equals
// CreateExtractionPortal of CommonParameters.
QM_NAME_(ActivateTrainingDummies)
QM_NAME_(TrainingDummiesAllDead)
QM_NAME_(SquirmKingAttack)
QM_NAME_(SpawnFruit)
QM_NAME_(HighlightFruit)
QM_NAME_(CollectedFruit)
QM_NAME_(AllowEatFruit)
QM_NAME_(AteFruit)
QM_NAME_(SpawnPortal)
QM_NAME_(RestartBossFight)
QM_NAME_(DefeatedSquirmKing)
QM_NAME_(SpawnExitPortal)
QM_NAME_(SteppedOnExitPortal)
}  // namespace Campaign005Parameters
#undef QM_NAME_
}  // namespace MessageSystem

}  // namespace Quillmoor::Settings::Const
