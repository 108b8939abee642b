// The mission selection screen against a stand-in of the home space's mission
// map panel: the selection read during creation, the details, drops and game
// parameters of a mission, the energy, the planet buttons and the back button.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/DataManager.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/HomeSpaceEvents.h"
#include "core/hub/events/LoadoutEvents.h"
#include "core/services/Logger.h"
#include "core/tests/ScreenTestFixture.h"
#include "generated/ui/MissionSelection.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/definitions/WaveSO.h"
#include "missions/QuestObjective.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Log.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/Controller.h"
#include "ui/missions/MissionSelection.h"
#include "ui/missions/ResultPanel.h"
#include "ui/missions/SelectionServices.h"

using namespace Quillmoor;
using namespace Quillmoor::test;

namespace {

// Drives the real mission selection screen with assets, services and profile data set up here,
// while hub subscriptions play the part of the panel. The constructor puts data and services in
// place before the screens start, because the screen reads them as it is created. After that a
// test talks to the screen through hub events and clicks, and reads results from the view's
// widgets or from vectors that the subscriptions fill. Several of these settings are global and
// point into the fixture, so the destructor clears them before its members go.
struct Objective final : Missions::QuestObjective {
    bool IsQuestCompleted() override { return false; }
};

// The map catalogue: mission "1-2" has a profile, waves and two objectives;
// "1-5" has no objective.
struct Catalogue final : loom::AssetResolver {
    MapListSO list;
    MapDataSO withObjective, withoutObjective;
    Maps::MapProfileSO profile;
    Maps::WaveSO waves;
    Objective first, second;
    // Looks assets up by key alone and ignores the requested type, so keys have to be unique
    // across types. Unlisted keys, the items' icon keys among them, give null; the tests compare
    // icon urls and need no sprites.
    void* Resolve(std::type_index, std::string_view key) override {
        if (key == "list") return &list;
        if (key == "m12") return &withObjective;
        if (key == "m15") return &withoutObjective;
        // The result travels as void*, which loses the type. These assets are referenced through
        // AssetRef<DataAsset>, so the pointer has to be that of the DataAsset base, hence the cast
        // before the conversion.
        if (key == "profile") return static_cast<DataAsset*>(&profile);
        if (key == "waves") return static_cast<DataAsset*>(&waves);
        if (key == "first") return static_cast<DataAsset*>(&first);
        if (key == "second") return static_cast<DataAsset*>(&second);
        return nullptr;
    }
};

class MissionSelectionTest : public ScreenTest {
protected:
    MissionSelectionTest() {
        loom::Log::SetStderrEnabled(getenv("RUN_LOG") != nullptr);
        hubOwner->gameObject()->AddComponent<Logger>();  // game errors reach the engine log
        auto& texts = loom::localization::LocalizationSettings::Instance();
        texts.Configure(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Localization");
        auto ready = texts.InitializationOperation();
        // Waits for the mission texts, with real time for the loading and a frame for the engine
        // on each turn. The sleeps add up to about five seconds at most; after that the setup goes
        // on and the title checks would report the absent texts.
        for (int i = 0; i < 500 && !texts.GetTable("MissionLocalization"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Frames(1);
        }
        catalogue.withObjective.MissionID = "1-2";
        catalogue.withObjective.mapProfile = loom::AssetRef<DataAsset>("profile");
        catalogue.withObjective._defaultWave = loom::AssetRef<DataAsset>("waves");
        // Order counts here: the game parameters take their quest id from the first entry, so
        // "m01g001" is expected and "m01g002" must not appear.
        catalogue.withObjective.GeneralQuestObjectives = {loom::AssetRef<DataAsset>("first"),
                                                          loom::AssetRef<DataAsset>("second")};
        catalogue.withoutObjective.MissionID = "1-5";
        catalogue.withoutObjective.mapProfile = loom::AssetRef<DataAsset>("profile");
        catalogue.profile.MapId = {1, 2};
        catalogue.waves.TotalWaveCountWithoutBoss = 4;
        catalogue.first._questID = "m01g001";
        catalogue.second._questID = "m01g002";
        catalogue.list.MissionMapDataList = {loom::AssetRef<MapDataSO>("m12"),
                                             loom::AssetRef<MapDataSO>("m15")};
        // The resolver is global and holds the address of a fixture member. It is set before the
        // managers below are given references that are looked up by key.
        loom::AssetResolver::SetCurrent(&catalogue);
        auto* maps = loom::GameObject::Create("Maps")->AddComponent<MapDataManager>();
        maps->_mapList = loom::AssetRef<MapListSO>("list");
        for (auto& [id, rarity] : {std::pair{"ORE_1", 2}, std::pair{"ORE_2", 4}}) {
            items[id].itemId = id;
            items[id]._itemRarity = rarity;
            items[id]._displayIcon = loom::AssetRef<loom::render::Sprite>(std::string("icons/") + id);
        }
        auto* data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        // Only these two ids exist as items, so an id such as "GONE" in a drop table has no item
        // data. The stored addresses stay valid because std::map does not move its elements when
        // others are added.
        data->_localItems = {&items["ORE_1"], &items["ORE_2"]};

        SelectionScreenServices::Reset();
        // Reads the fixture's drops at call time, so a test can supply the table after the screen
        // is open. Returning false means there is no table yet, and out is left untouched.
        SelectionScreenServices::Current().mapDrops = [this](const std::string& mode, auto& out) {
            if (mode != "mission" || !drops) return false;
            out = *drops;
            return true;
        };
        UserRuntimeData::Initialize();
        SetProfile("1-9", 7);
        APIGameConfigResponse config;
        config.maxEnergy = 20;
        APIs::GameConfig::APIGameConfig = config;

        RegisterMissionScreens();
        StartScreens();
        // The panel's side: it answers the requests during their delivery.
        tokens.push_back(
            hub->Subscribe<RequestCurrentSelectedPlanetEvent>([this](RequestCurrentSelectedPlanetEvent& e) {
                e.SelectedPlanetID = panelPlanet;
                e.SelectedMissionID = panelMission;
            }));
        // This request carries no answer field, so the reply is a second event published from
        // inside the handler.
        tokens.push_back(hub->Subscribe<RequestSelectedMissionEvent>(
            [this] { hub->Publish(SelectedMissionEvent{panelMission}); }));
        tokens.push_back(hub->Subscribe<SetMissionPlanetEvent>(
            [this](SetMissionPlanetEvent& e) { planets.push_back(e.PlanetID); }));
        tokens.push_back(hub->Subscribe<ShowMissionSelectionPanelEvent>(
            [this](ShowMissionSelectionPanelEvent& e) { shown.push_back(e.IsShow); }));
        tokens.push_back(hub->Subscribe<OpenEquipWeaponPanelEvent>(
            [this](OpenEquipWeaponPanelEvent& e) { equip.push_back(e); }));
    }
    // Runs before the members are destroyed, which matters for the drop callback that captured
    // this and for the resolver that points at catalogue. Resetting the globals also keeps the
    // energy limit and profile from reaching the next test.
    ~MissionSelectionTest() override {
        UserRuntimeData::Shutdown();
        SelectionScreenServices::Reset();
        APIs::GameConfig::APIGameConfig = std::nullopt;
        loom::AssetResolver::SetCurrent(nullptr);
    }

    // Sets both values in one call, so a test that changes just the energy repeats the mission, as
    // with "1-9" and 12. An open screen shows the new energy once UpdateEnergyEvent is published.
    void SetProfile(const std::string& last, int32_t energy) {
        APIProfile profile;
        profile.missionId = last;
        profile.energy = energy;
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // The profile, panelPlanet and panelMission have to be set before this call, since the screen
    // asks for them while it is being created. Two frames let the creation finish; the result is
    // null if the view logic has another type.
    MissionSelectionViewLogic* Open() {
        ViewHelper::AddPopup(EViewLogicID::MissionSelection, {}, true);
        Frames(2);
        return dynamic_cast<MissionSelectionViewLogic*>(
            UIService::viewManager()->GetViewLogic(EViewLogicID::MissionSelection));
    }
    // Looks the view up again on each call, so a test that closes and reopens the screen does not
    // keep a pointer to the earlier view.
    MissionSelection::UI_MissionSelectionView* View() const {
        return driver.Get<MissionSelection::UI_MissionSelectionView>("MissionSelectionView");
    }
    // Gives one string per row in list order, made of the icon url and the index of the rarity
    // page. ORE_2 with rarity 4 becomes "icons/ORE_2@4", so one comparison covers order, icon and
    // rarity.
    std::vector<std::string> DropIcons() const {
        std::vector<std::string> out;
        auto* list = View()->m_MissionDetails->m_MaterialDropList;
        for (int i = 0; i < list->numChildren(); ++i) {
            auto* drop = dynamic_cast<MissionSelection::UI_MaterialDrop*>(list->GetChildAt(i));
            out.push_back(drop->m_ItemIcon->url() + "@" + std::to_string(drop->m_Rarity->selectedIndex()));
        }
        return out;
    }
    // Calls the click listeners directly, without a simulated touch.
    static void Click(loom::ui::UIObject* button) {
        loom::ui::EventContext context;
        button->onClick.Call(context);
    }

    Catalogue catalogue;
    std::map<std::string, ItemDataSO> items;
    // Unset stands for a drop table that has not arrived, which differs from a table without an
    // entry for the mission.
    std::optional<std::map<std::string, std::vector<std::string>>> drops;
    int32_t panelPlanet = 1;
    std::string panelMission = "1-2";
    std::vector<int32_t> planets;
    std::vector<bool> shown;
    std::vector<OpenEquipWeaponPanelEvent> equip;
};

TEST_F(MissionSelectionTest, CreationFillsTheSelectedMissionAndPlayAsksForItsSinglePlayerGame) {
    // The unknown id sits between two known ones, so the check below shows that the rest of the
    // list is still filled and keeps the table's order rather than sorting by id or rarity.
    drops = std::map<std::string, std::vector<std::string>>{{"1-2", {"ORE_2", "GONE", "ORE_1"}}};
    // Has to start before the screen opens, because the error about "GONE" is logged during
    // creation.
    loom::ScopedLogCapture log;
    auto* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->IsPopup());
    EXPECT_EQ(screen->planetID(), 1);
    auto& details = *View()->m_MissionDetails;
    EXPECT_EQ(details.m_MissionTitle->text(), "Mission 1-2");
    EXPECT_EQ(details.m_MapName->text(), catalogue.profile.LocalizedMapName());
    EXPECT_EQ(details.m_TotalWaveText->text(), "4");
    EXPECT_EQ(DropIcons(), (std::vector<std::string>{"icons/ORE_2@4", "icons/ORE_1@2"}));
    EXPECT_TRUE(log->Contains(
        loom::LogLevel::Error,
        "MissionSelectionViewLogic.ShowMapDrop: Cannot find itemData with itemID GONE! Ignoring..."));
    // The 7 comes from the profile and the 20 from maxEnergy in the game configuration.
    EXPECT_EQ(View()->m_EnergyBalance->m_balance->text(), "7/20");

    Click(View()->m_StartButton);
    // Stops the test here if the click sent no event, since the next lines index the vector. Play
    // opens the weapon panel and hands it the parameters.
    ASSERT_EQ(equip.size(), 1u);
    ASSERT_NE(equip[0].CreateGameParameters, nullptr);
    const auto& p = *equip[0].CreateGameParameters;
    EXPECT_EQ(p.GeneralQuestId(), "m01g001") << "the first general objective";
    EXPECT_TRUE(p.MapId().Equals(1, 2));
    EXPECT_EQ(p.GameMode(), loom::net::GameMode::Single);
    EXPECT_EQ(p.MissionId(), "1-2");

    // An unknown mission keeps what was shown, and a mission without an
    // objective has no parameters to start.
    hub->Publish(SelectedMissionEvent{"9-9"});
    EXPECT_TRUE(log->Contains(
        loom::LogLevel::Error,
        "MissionSelectionViewLogic.OnSelectedMissionEvent: mapDataSO == null! [Debug Info] missionID: 9-9"));
    EXPECT_EQ(details.m_MissionTitle->text(), "Mission 1-2");
    ASSERT_TRUE(screen->createGameParameters());
    // "1-5" is in the catalogue, so the title changes, yet its objective list is empty and no
    // parameters can be made. The check just before shows that the unknown mission had left the
    // earlier parameters usable.
    hub->Publish(SelectedMissionEvent{"1-5"});
    EXPECT_EQ(details.m_MissionTitle->text(), "Mission 1-5");
    EXPECT_FALSE(screen->createGameParameters());

    // The energy follows its event; the map panel's travel blocks touches.
    SetProfile("1-9", 12);
    hub->Publish(UpdateEnergyEvent{});
    EXPECT_EQ(View()->m_EnergyBalance->m_balance->text(), "12/20");
    hub->Publish(SetCanInputInMissionSelectionEvent{false});
    EXPECT_TRUE(View()->m_InputBlock->visible());
    hub->Publish(SetCanInputInMissionSelectionEvent{true});
    EXPECT_FALSE(View()->m_InputBlock->visible());

    Click(View()->m_BackButton);
    Frames(2);
    // The view logic can still be fetched after closing; it only reports that its view is no
    // longer created.
    EXPECT_EQ(UIService::viewManager()->GetViewLogic(EViewLogicID::MissionSelection)->IsCreated(), false);
    // The subscription has been active since before the screen opened, so exactly one entry also
    // shows that opening published no such event.
    EXPECT_EQ(shown, std::vector<bool>{false});
}

TEST_F(MissionSelectionTest, ALateDropTableListsTheShownMissionsDropsOnce) {
    Open();
    EXPECT_TRUE(DropIcons().empty());
    drops = std::map<std::string, std::vector<std::string>>{{"1-2", {"ORE_1"}}};
    hub->Publish(UpdateMapDropUIEvent{});
    // The second event must rebuild the list and not append to it, otherwise ORE_1 would appear
    // twice.
    hub->Publish(UpdateMapDropUIEvent{});
    EXPECT_EQ(DropIcons(), std::vector<std::string>{"icons/ORE_1@2"});
    hub->Publish(SelectedMissionEvent{"1-2"});
    EXPECT_EQ(DropIcons(), std::vector<std::string>{"icons/ORE_1@2"});
}

TEST_F(MissionSelectionTest, PlanetButtonsFollowProgressAndChangePlanetBehindTheFade) {
    struct Case {
        std::string last;
        int32_t planet;
        bool next, previous;
    };
    // From planet 1, the next button needs progress of at least "1-10" in these cases. The step
    // from "1-9" to "1-10" also demands a comparison by number, as text order puts "1-10" first.
    // On planet 2 both buttons show even with "1-0".
    for (const Case& c : {Case{"1-9", 1, false, false}, Case{"1-10", 1, true, false},
                          Case{"2-1", 1, true, false}, Case{"1-0", 2, true, true}}) {
        SetProfile(c.last, 1);
        panelPlanet = c.planet;
        Open();
        EXPECT_EQ(View()->m_ShowNextMapButton->selectedPage(), c.next ? "true" : "false")
            << c.last << " " << c.planet;
        EXPECT_EQ(View()->m_ShowPreviousMapButton->selectedPage(), c.previous ? "true" : "false") << c.last;
        // Closes the screen so that the next case creates it again and reads the new profile and
        // planet.
        hub->Publish(RemoveAllViewsEvent{false});
        Frames(2);
    }

    SetProfile("1-10", 1);
    panelPlanet = 1;
    auto* screen = Open();
    Click(View()->m_NextMapButton);
    // The planet event is sent during the fade, so the frames have to pass before it is checked.
    Frames(20);
    EXPECT_EQ(planets, std::vector<int32_t>{2});
    // panelPlanet is still 1 here, so the 2 cannot come from asking the panel again.
    EXPECT_EQ(screen->planetID(), 2) << "the screen follows the event it sent";
    EXPECT_EQ(View()->m_ShowPreviousMapButton->selectedPage(), "true");
    // On planet 2 the button stays clickable but sends no event; it brings up the text about more
    // content instead.
    Click(View()->m_NextMapButton);
    Frames(20);
    EXPECT_EQ(planets, std::vector<int32_t>{2}) << "no planet after the second";
    EXPECT_EQ(View()->m_ShowMoreContentText->selectedPage(), "true");
    Click(View()->m_PreviousMapButton);
    Frames(20);
    EXPECT_EQ(planets, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(View()->m_ShowPreviousMapButton->selectedPage(), "false");
}

}  // namespace
