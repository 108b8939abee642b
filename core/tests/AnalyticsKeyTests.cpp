// The event-key rules, the catalogue and the key builders, and the keys the
// telemetry events compute.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/analytics/AnalyticsCoreTools.h"
#include "core/analytics/AnalyticsParameter.h"
#include "core/hub/MessageHub.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "platform/engine/Log.h"

namespace Quillmoor::test {
namespace {

using Core::Analytics::AnalyticsCoreTools;
using Key = AnalyticsParameter::EventKey;

// The table pins the limits from both sides: 3 and 40 characters pass, 2 and 41 do not. Length is
// counted in characters, as the four-byte key of two accented letters is too short instead of
// having invalid characters. Reserved prefixes are case-sensitive, so "Error_shown" passes, and
// they include the underscore, so "gauge" passes while "ga_x" does not.
TEST(AnalyticsKeys, TheFirstFailingRuleDecidesAndNamesItself) {
    auto log = std::make_shared<loom::CaptureLogSink>();
    loom::Log::AddSink(log);
    struct Case {
        std::string key;
        const char* error;  // null: accepted
    };
    for (const Case& c :
         {Case{"", "eventKey is null!"}, Case{"ab", "eventKey.Length is too short!"}, Case{"abc", nullptr},
          Case{std::string(40, 'a'), nullptr}, Case{std::string(41, 'a'), "eventKey.Length is too long!"},
          Case{"bad-key", "contains invalid characters!"}, Case{"\xC3\xA9\xC3\xA9", "too short"},
          Case{"9lives", "cannot starts with a digit!"}, Case{"_lead", nullptr},
          Case{"error_shown", "reserved prefixes"}, Case{"ad_click_here", "reserved prefixes"},
          Case{"session_start_x", "reserved prefixes"}, Case{"firebase_x", "reserved prefixes"},
          Case{"ga_x", "reserved prefixes"}, Case{"Error_shown", nullptr}, Case{"gauge", nullptr}}) {
        // Emptied for each key, so that a message found below belongs to this key and not to an
        // earlier one.
        log->Clear();
        // The second argument turns error logging on. The verdict must be the same either way, and
        // with false nothing may be logged even for a refused key.
        EXPECT_EQ(AnalyticsCoreTools::IsEventKeyValid(c.key, false), c.error == nullptr) << c.key;
        EXPECT_EQ(log->Count(loom::LogLevel::Error), 0u) << c.key;
        EXPECT_EQ(AnalyticsCoreTools::IsEventKeyValid(c.key, true), c.error == nullptr) << c.key;
        if (c.error) {
            EXPECT_TRUE(log->Contains(loom::LogLevel::Error, c.error)) << c.key;
        }
    }
    // The sink was added to the shared log, so it is taken out again before later tests write to
    // it.
    loom::Log::RemoveSink(log);
    EXPECT_EQ(AnalyticsCoreTools::prefixThatCannotBeUsed().size(), 35u);
}

TEST(AnalyticsKeys, EveryCatalogueConstantPassesTheCheck) {
    const auto& all = Key::AllConstants();
    // The exact count makes adding or removing a catalogue constant a deliberate change that has
    // to be repeated here.
    EXPECT_EQ(all.size(), 157u);
    for (const auto& [name, value] : all)
        EXPECT_TRUE(AnalyticsCoreTools::IsEventKeyValid(value, false)) << name;
    EXPECT_EQ(Key::APIURLDictionary().size(), 15u);
}

TEST(AnalyticsKeys, BuildersReplaceHyphensOnlyWhereTheyShould) {
    struct Case {
        std::string key, expected;
    };
    // Most builders only turn hyphens into underscores, but the pack button key replaces every
    // unsuitable byte: the space and the two bytes of the accented letter after "Pack_2" become
    // three underscores. The tutorial builders find the endpoint inside a longer path or a full
    // URL, so "/game/end/extra" still gives step 007. An unknown or empty path gives an empty key.
    for (const Case& c : {
             Case{Key::GetMissionStageClick("m-1"), "stageclick_m_1"},
             Case{Key::FirstTimePlayingMission("m-1"), "FirstTimePlaying_m_1"},
             Case{Key::AgainPlayingMission("m-1"), "AgainPlaying_m_1"},
             Case{Key::GetMissionFailedEventKey("m-1"), "mission_m_1_failed"},
             Case{Key::GetMissionSuccessEventKey("1-1"), "mission_1_1_success"},
             Case{Key::GetMissionWaveStartEventKey("m-1", 3), "start_m_1_wave3"},
             Case{Key::AddressableBeginDownloadEventKey("maps-forest"), "maps_forest_dl_begin"},
             Case{Key::AdRewardedEventKey(AdRewardType::LocalPlayerRevive), "ad_LocalPlayerRevive_rewarded"},
             Case{Key::Camp001_UsedSkill(ESkillType::AugmentSkill), "camp001_Used_AugmentSkill"},
             Case{Key::IAPPackPurchaseButtonEventKey("p", false), "btn_iap_popup_after_lose_p"},
             Case{Key::IAPPackPurchaseButtonEventKey("com.quill.starter-1", true),
                  "btn_iap_popup_after_win_com_quill_starter_1"},
             Case{Key::IAPPackButtonEventKey("Pack_2 \xc3\xa9"), "btn_iap_Pack_2___"},
             Case{Key::GetTutorialRewardClaimAPICallStartEventKey("/game/start"), "tutorial_006_api_start"},
             Case{Key::GetTutorialRewardClaimAPICallStartEventKey("https://api.example/v1/game/start"),
                  "tutorial_006_api_start"},
             Case{Key::GetTutorialRewardClaimAPICallLoadingEventKey("/game/inventory/1,2", 2),
                  "tutorial_010_api_loading_2"},
             Case{Key::GetTutorialRewardClaimAPICallEndEventKey("/check-in-reward/abc"),
                  "tutorial_011_api_end"},
             Case{Key::GetTutorialRewardClaimAPICallEndEventKey("/game/end/extra"), "tutorial_007_api_end"},
             Case{Key::GetTutorialRewardClaimAPICallEndEventKey("/shop/list"), ""},
             Case{Key::GetTutorialRewardClaimAPICallEndEventKey(""), ""},
         }) {
        EXPECT_EQ(c.key, c.expected);
    }
    // A mission id's hyphen ("1-1") would make the check refuse the key.
    for (const std::string& key :
         {Key::GetMissionFailedEventKey("1-1"), Key::GetMissionSuccessEventKey("1-1"),
          Key::GetMissionWaveStartEventKey("1-1", 2)})
        EXPECT_TRUE(AnalyticsCoreTools::IsEventKeyValid(key, false)) << key;
    // The builder does not shorten its result: 32 letters plus the 9 of "_dl_begin" make 41, one
    // over the limit. A label of 31 letters would just fit.
    EXPECT_FALSE(AnalyticsCoreTools::IsEventKeyValid(
        Key::AddressableBeginDownloadEventKey(std::string(32, 'a')), false));
}

TEST(AnalyticsKeys, TelemetryEventsBuildTheirKeysAndFieldlessOnesNeedNoObject) {
    EXPECT_EQ(MissionStartWaveEvent("m_1", 3).EventKey, "start_m_1_wave3");
    // An empty zone name is accepted and leaves the key ending in its underscore.
    EXPECT_EQ(TutorialEnterZoneTriggerAnalyticsEvent("").EventKey, "tutorial_enter_");
    // The enumerator's name becomes part of the key, so renaming an AdRewardType value would
    // change what is reported.
    EXPECT_EQ(StartLoadAdEvent(AdRewardType::None).EventKey, "started_load_ad_None");
    EXPECT_EQ(LoadAdFailedEvent(AdRewardType::AdEnergyRefill).EventKey, "load_failed_ad_AdEnergyRefill");
    EXPECT_EQ((IAPPackPurchaseButtonClickedEvent{"pack", true}).IAPPackName, "pack");
    EXPECT_EQ(Camp003_SpawnedWave{3}.NumberOfWave, 3);
    MessageHub hub;
    int seen = 0;
    // The callback takes no event and Publish is given none, which is the form for events without
    // fields. The count of 1 shows that publishing by type alone still reaches the subscriber.
    auto token = hub.Subscribe<MapCompletedEvent>([&] { ++seen; });
    hub.Publish<MapCompletedEvent>();
    EXPECT_EQ(seen, 1);
    hub.Unsubscribe(token);
}

}  // namespace
}  // namespace Quillmoor::test
