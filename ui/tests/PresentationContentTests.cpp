// What the game ships of its presentation: the mission scene's minimap,
// camera and screen effects; a map profile's post-processing script; the
// planet of five markers; the players' emotes and status texts.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "core/hub/MessageHubSingleton.h"
#include "generated/ui/Game.h"
#include "generated/ui/UIBindings.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/paint/TileSetData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidgets.h"
#include "ui/camera/VirtualCamera.h"
#include "ui/effects/PlayerHUDText.h"
#include "ui/effects/PostProcessing.h"
#include "ui/effects/PresentationContent.h"
#include "ui/emotes/EmoteEvents.h"
#include "ui/emotes/EmoteWheel.h"
#include "ui/markers/MissionSelection.h"
#include "ui/minimap/FullscreenMiniMap.h"

namespace Quillmoor::test {
namespace {

// Fixture with a bare engine on a manual clock, one active scene, a message hub and the registered
// presentation components. Nothing of the game's content is placed yet: each test calls the
// placing or registering function it is about and then inspects the objects that came out of it.
struct PresentationContentTest : ::testing::Test {
    PresentationContentTest() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        // The scene is made active before anything is created.
        scene = engine.scenes().CreateScene("Game");
        engine.scenes().SetActiveScene(scene);
        // The hub object comes before any presentation object, as these find each other and the
        // game through messages.
        loom::GameObject::Create("Hub", scene)->AddComponent<MessageHubSingleton>();
        RegisterPresentationComponents();
    }
    ~PresentationContentTest() override { loom::Log::SetStderrEnabled(true); }
    loom::Engine engine;
    loom::Scene* scene = nullptr;
};

TEST_F(PresentationContentTest, TheMissionSceneGetsItsMinimapCameraAndScreenEffects) {
    PlaceMissionPresentationObjects(*scene);
    // With a manual clock no time passes by itself. One frame is run so that work the placed
    // components leave to their first frame is done before their fields are read.
    engine.RunFrame();
    // The lookup goes through the interface that the maps use. The cast fails with null if some
    // other minimap implementation is the current one.
    auto* minimap = dynamic_cast<MiniMapManager*>(Maps::IMiniMapManager::Current());
    ASSERT_NE(minimap, nullptr);
    auto* fog = minimap->_baseTilemap.Get();
    ASSERT_NE(fog, nullptr);
    auto* data = fog->GetComponent<Maps::TileMapData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->tileMapDataType, Maps::TileMapDataType::FogOfWar);
    // An ASSERT and not an EXPECT, since front() is called on this list further down and is
    // undefined on an empty one.
    ASSERT_FALSE(data->tileSetData->tileSets.empty());
    ASSERT_NE(minimap->_miniMapCamera.Get(), nullptr);
    EXPECT_NE(minimap->_miniMapCamera->targetTexture(), nullptr);
    // A set, so that records sharing a type count once and the size checked below is the number of
    // distinct types.
    std::set<Maps::MiniMapDisplayType> types;
    for (const MiniMapObjectData& r : minimap->_miniMapObjectData) {
        types.insert(r.DisplayType);
        // A record is drawn either by its icon or as a coloured cell.
        EXPECT_TRUE(r.Icon || r.IsDisplayInTile) << r.DisplayName;
    }
    // Five distinct types also mean at least five records, so the index 2 used next exists. That
    // index makes the order of the records part of the content: the ground record has to stay
    // third.
    EXPECT_EQ(types.size(), 5u);
    // The ground record's tile is the one the fog tilemap paints with, so the
    // build makes it transparent.
    EXPECT_EQ(data->tileSetData->tileSets.front().tileBase, minimap->_miniMapObjectData[2].Tile);
    EXPECT_EQ(minimap->_minimapZoomSizes, (std::vector<float>{6.0f, 9.0f, 12.0f}));
    EXPECT_EQ(minimap->_zoomMin, 3.0f);
    EXPECT_EQ(minimap->_largeMinimapZoomMin, 5.0f);
    ASSERT_NE(VirtualCamera::Instance(), nullptr);
    EXPECT_NE(VirtualCamera::Instance()->_virtualCamera->liveCamera(), nullptr);
    PostProcessingManager* effects = PostProcessingManager::Instance();
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(effects->faceHugPlayer.Get(), nullptr);
    ASSERT_NE(effects->globalDungeonVolume.Get(), nullptr);

    // A map profile's script: run once per map, or nothing.
    auto* background =
        loom::GameObject::Create("Background", scene)->AddComponent<loom::render::SpriteRenderer>();
    // The profile is applied to the same background three times: with no script, with an unknown
    // name and with the cave script. The alpha must still be 1 after the first two, so the change
    // at the end can come only from the third.
    Maps::MapProfileSO profile;
    profile.ApplyPostProcessing(background);
    EXPECT_EQ(background->color().a, 1.0f);
    {
        // The block limits the log capture to the run with the unknown name.
        loom::ScopedLogCapture log;
        profile._postProcessingScript = "NoSuchScript";
        profile.ApplyPostProcessing(background);
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "no template 'NoSuchScript'"));
        EXPECT_EQ(background->color().a, 1.0f);
    }
    profile._postProcessingScript = std::string(UFORuinsCavePostProcessingTemplate);
    profile.ApplyPostProcessing(background);
    // Compared with a tolerance because the value is a rounded decimal, whereas the untouched
    // alpha of 1 can be compared exactly.
    EXPECT_FLOAT_EQ(background->color().a, 0.5176471f);
    EXPECT_TRUE(effects->globalDungeonVolume->activeSelf());
}

TEST_F(PresentationContentTest, ThePlanetHasFiveMarkersEachWithAParkingSpot) {
    // The template is known by name only after it is registered, so this has to come before
    // Instantiate.
    RegisterMissionSelectionPlanetTemplate();
    loom::GameObject* object = loom::Instantiate(MissionSelectionPlanetTemplate);
    ASSERT_NE(object, nullptr);
    auto* planet = object->GetComponent<MissionSelectionPlanet>();
    ASSERT_NE(planet, nullptr);
    ASSERT_EQ(planet->missionSelectionComponents.size(), 5u);
    // Equal ids would collapse in the set. With exactly five markers asserted above, a size of
    // five proves that no two markers open the same mission.
    std::set<std::string> ids;
    for (const auto& marker : planet->missionSelectionComponents) {
        ASSERT_NE(marker.Get(), nullptr);
        EXPECT_NE(marker->SpaceshipParkingSpot(), nullptr);
        // Each marker points back to the planet that lists it, so the link has to hold in both
        // directions.
        EXPECT_EQ(marker->missionSelectionPlanet.Get(), planet);
        ids.insert(marker->missionID);
    }
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_NE(planet->Spaceship(), nullptr);
}

TEST_F(PresentationContentTest, PlayersCarryTheSixEmotesAndTheEnergyWarning) {
    // The extension is a process-wide hook. It is saved, replaced for this one build and put back
    // before the first ASSERT, since a failed ASSERT leaves the test early and would otherwise
    // leak it into later tests.
    const auto saved = Agents::PlayerPresentationExtension;
    InstallPlayerPresentation();
    loom::GameObject* root = loom::GameObject::Create("Player", scene);
    loom::BuildObjectTree(*root, Agents::BuildPlayerAgent);
    Agents::PlayerPresentationExtension = saved;

    auto* emotes = root->GetComponent<PlayerEmoteController>();
    ASSERT_NE(emotes, nullptr);
    ASSERT_NE(emotes->_defaultEmote, nullptr);
    EXPECT_EQ(emotes->_defaultEmote->EmoteID(), PlayerEmoteController::kShocked);
    // The default emote is kept apart from the list: five here and the default make six.
    EXPECT_EQ(emotes->_emoteList.size(), 5u);
    EXPECT_FLOAT_EQ(emotes->_holdDuration, 0.4f);
    // Every emote has its clip, named by its id.
    ASSERT_NE(emotes->_emoteAnimator.Get(), nullptr);
    std::set<std::string> clips;
    for (const auto& clip : emotes->_emoteAnimator->runtimeAnimatorController()->animationClips())
        clips.insert(clip.name);
    // The check runs one way: an emote without a clip fails, while an extra clip in the animator
    // does no harm.
    for (const auto& e : ShippedEmotes()) EXPECT_TRUE(clips.count(e->EmoteID())) << e->EmoteID();
    auto* agent = root->GetComponent<Agents::PlayerAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_NE(agent->Humanoid().TryGetHumanoidBehavior(Agents::EHumanoidBehaviorType::Emote), nullptr);
    auto* texts = root->GetComponent<PlayerHUDText>();
    ASSERT_NE(texts, nullptr);
    // Asserted before front() is used, which needs a non-empty list.
    ASSERT_EQ(texts->_statusHudList.size(), 1u);
    EXPECT_NE(dynamic_cast<EnergyStatusHUD*>(texts->_statusHudList.front().get()), nullptr);
    EXPECT_NE(texts->_hudText.Get(), nullptr);
    // The warning's text ships in its table under the status's name.
    std::ifstream table(std::string(QUILLMOOR_SOURCE_DIR) +
                        "/content/Localization/Tables/GeneralAttributeLocalization.json");
    // Stops with a readable message when the file cannot be opened; otherwise the parser would
    // throw on empty input.
    ASSERT_TRUE(table) << "no GeneralAttributeLocalization table";
    const nlohmann::json document = nlohmann::json::parse(table);
    EXPECT_TRUE(document["entries"].contains(ToString(HUDStatusKey::StatusHUD_EnterEnergyDepletedState)));
}

// Covers two views that are driven purely by hub events. The mission objects are placed first
// because the full map takes its picture from the minimap camera.
TEST_F(PresentationContentTest, TheWheelAnswersWithTheEntryUnderTheFingerAndTheFullMapFollowsTheToggle) {
    PlaceMissionPresentationObjects(*scene);
    engine.RunFrame();
    loom::ui::UIRoot* stage = loom::ui::UIRoot::inst();
    IMessageHub* hub = &MessageHubSingleton::Instance()->GetMessageHub();
    auto wheel = std::make_shared<loom::ui::UIComponent>();
    wheel->SetXY(500, 250);
    wheel->SetSize(200, 200);
    for (int i = 0; i < UI_EmoteWheel::kEntries; ++i) {
        auto entry = std::make_shared<loom::ui::UILoader>();
        entry->SetName("emote" + std::to_string(i));
        // The entries are 25 wide at steps of 30, so entry 3 covers 90 to 115 inside the wheel and
        // a gap of 5 separates neighbours.
        entry->SetXY(static_cast<float>(i) * 30.0f, 0.0f);
        entry->SetSize(25, 25);
        wheel->AddChild(entry);
    }
    stage->AddChild(wheel);
    loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
    // The generated classes are bound before the view is created, so that CreateInstance can
    // return the typed view with its named children.
    BindAllUIPackages();
    ASSERT_TRUE(loom::ui::UIPackage::AddPackage("ui/Game/Game"));
    auto view = Game::UI_FullscreenMiniMap::CreateInstance();
    ASSERT_NE(view, nullptr);
    auto* map = view->m_MinimapHolder;
    stage->AddChild(view);
    TokenList tokens;
    UI_EmoteWheel::Init(wheel.get(), tokens, hub);
    UI_FullscreenMiniMap::Init(view.get(), tokens, hub);
    // Init hides both views, so neither shows until its event arrives.
    EXPECT_FALSE(wheel->visible());
    EXPECT_FALSE(view->visible());
    // The view shows the minimap camera's picture.
    auto* minimap = dynamic_cast<MiniMapManager*>(Maps::IMiniMapManager::Current());
    ASSERT_NE(minimap, nullptr);
    ASSERT_NE(map->texture(), nullptr);
    EXPECT_EQ(map->texture()->source, minimap->_miniMapCamera->targetTexture());

    hub->Publish(ShowEmoteWheelEvent{});
    EXPECT_TRUE(wheel->visible());
    // Stage positions and the entry expected there. The wheel starts at 500, 250, so x 600 is 100
    // inside it and falls into entry 3, x 505 falls into entry 0, and 100, 100 is outside the
    // wheel and gives -1.
    struct Case {
        loom::Vector2 finger;
        int32_t entry;
    } cases[] = {{{500 + 3 * 30 + 10, 260}, 3}, {{505, 255}, 0}, {{100, 100}, -1}};
    for (const Case& c : cases) {
        stage->TouchBegin(c.finger);
        // The wheel is hidden while the finger is still down, and the choice is asked for
        // afterwards. It is shown once before the loop, so the later cases ask a wheel that was
        // already hidden.
        hub->Publish(HideEmoteWheelEvent{});
        EXPECT_FALSE(wheel->visible());
        // Neither an entry nor the -1 for none, so a request that nobody answers is told apart
        // from an empty choice. The answer must arrive within Publish, as it is read on return.
        int32_t chosen = -2;
        hub->Publish(EmoteEvents::RequestCurrentEmoteFromEmoteWheelEvent{[&](int32_t i) { chosen = i; }});
        EXPECT_EQ(chosen, c.entry) << c.finger.x;
        // Ends this touch so that the next case begins with a fresh one.
        stage->TouchEnd(c.finger);
    }

    hub->Publish(MiniMapToggleEvent{true});
    EXPECT_TRUE(view->visible());
    hub->Publish(MiniMapToggleEvent{false});
    EXPECT_FALSE(view->visible());
    // The handlers were set up with raw pointers to the views, so they leave the hub before the
    // views are disposed of.
    hub->Unsubscribe(tokens);
    wheel->Dispose();
    view->Dispose();
}

}  // namespace
}  // namespace Quillmoor::test
