// The full-screen map view: the shared minimap picture's size follows the
// open state, the legend grows with its marks up to its maximum, and the back
// button carries the map's name and closes the map through the player's input.

#include <gtest/gtest.h>

#include "agents/player/InputActionBased.h"
#include "agents/player/PlayerInputAction.h"
#include "core/hub/MessageHubSingleton.h"
#include "generated/ui/Game.h"
#include "generated/ui/UIBindings.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/tilemap/Grid.h"
#include "platform/ui/Controller.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "ui/minimap/FullscreenMiniMap.h"
#include "ui/minimap/MiniMapManager.h"

namespace Quillmoor::test {
namespace {

// The tests run the real packaged view. It is created from the project's content, placed under the
// UI root, and driven through the logic object that belongs to it. The engine is declared before
// the other members, so C++ destroys it after the view, the logic and the texture.
struct FullscreenMiniMapTest : ::testing::Test {
    FullscreenMiniMapTest() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        // The hub component has to exist before the singleton is asked for its hub on the next
        // line.
        loom::GameObject::Create("Hub")->AddComponent<MessageHubSingleton>();
        hub = &MessageHubSingleton::Instance()->GetMessageHub();
        loom::ui::UIPackage::SetContentRoot(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        // The generated classes are bound before the view is created, so that its parts arrive as
        // the types whose m_ members the tests read.
        BindAllUIPackages();
        EXPECT_TRUE(loom::ui::UIPackage::AddPackage("ui/Game/Game"));
        view = Game::UI_FullscreenMiniMap::CreateInstance();
        // The driver finds controls by path, and this name is the first part of "Map/BackButton".
        view->SetName("Map");
        loom::ui::UIRoot::inst()->AddChild(view);
        map = UI_FullscreenMiniMap::Of(view.get());
    }
    ~FullscreenMiniMapTest() override {
        // Subscriptions go first, so no event can reach a view that has been disposed.
        hub->Unsubscribe(tokens);
        // The current map is a local of one test, so its address must not stay in the context for
        // the next.
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        view->Dispose();
        loom::Log::SetStderrEnabled(true);
    }
    loom::Engine engine;
    IMessageHub* hub = nullptr;
    TokenList tokens;
    std::shared_ptr<Game::UI_FullscreenMiniMap> view;
    std::shared_ptr<UI_FullscreenMiniMap> map;
    std::shared_ptr<loom::render::RenderTexture> texture =
        std::make_shared<loom::render::RenderTexture>(256, 256);
};

TEST_F(FullscreenMiniMapTest, TheSharedPictureIsDrawnLargeOnlyWhileTheMapIsOpen) {
    std::vector<bool> opened;
    map->Init(hub, tokens, texture, [&opened](bool open) { opened.push_back(open); });
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(view->m_LegendList->visible());
    ASSERT_NE(view->m_MinimapHolder->texture(), nullptr);
    // The view shows the shared texture itself and not a copy, so resizing that one object is
    // enough.
    EXPECT_EQ(view->m_MinimapHolder->texture()->source, texture);
    EXPECT_EQ(view->m_IsMobile->selectedPage(), "False");

    const std::pair<bool, int> steps[] = {{true, 1024}, {false, 256}, {true, 1024}};
    for (auto [open, size] : steps) {
        // The texture is created before each toggle, so finding it not created afterwards shows
        // that the resize released it.
        texture->Create();
        hub->Publish(MiniMapToggleEvent{open});
        EXPECT_EQ(view->visible(), open);
        EXPECT_EQ(texture->width(), size);
        EXPECT_EQ(texture->height(), size);
        EXPECT_FALSE(texture->isCreated()) << "the old contents are freed";
    }
    // The callback runs once per toggle event, with the new state.
    EXPECT_EQ(opened, (std::vector<bool>{true, false, true}));
}

TEST_F(FullscreenMiniMapTest, TheLegendGrowsWithItsRowsUpToItsMaximum) {
    map->Init(hub, tokens, texture, nullptr);
    auto icon = loom::render::Sprite::Create(loom::render::Texture2D::Create("boss", 4, 4), {0, 0, 4, 4},
                                             {0.5f, 0.5f});
    // Only the first entry is filled in; the other two have neither name nor icon and must still
    // get a row.
    std::vector<MiniMapObjectData> three(3);
    three[0].DisplayName = "Boss";
    three[0].Icon = icon;
    three[0].DisplayColor = loom::Color(1, 0, 0, 1);
    map->OnSendMiniMapObjectDataEvent(three);
    ASSERT_EQ(view->m_LegendList->numChildren(), 3);
    // Three rows make 330, so a row takes up 110.
    EXPECT_FLOAT_EQ(view->m_LegendList->height(), 330);
    auto* row = dynamic_cast<Game::UI_MapLegend*>(view->m_LegendList->GetChildAt(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_title->text(), "Boss");
    ASSERT_NE(row->m_icon->texture(), nullptr);
    EXPECT_EQ(row->m_icon->texture()->source, icon->texture());
    EXPECT_EQ(row->m_icon->color, loom::Color(1, 0, 0, 1));

    // The second batch is added to the first instead of replacing it: 3 and 5 make 8 rows. At 110
    // each they would need 880, but the list stops at 770, the height of seven.
    map->OnSendMiniMapObjectDataEvent(std::vector<MiniMapObjectData>(5));
    EXPECT_EQ(view->m_LegendList->numChildren(), 8);
    EXPECT_FLOAT_EQ(view->m_LegendList->height(), 770) << "eight rows stop at the maximum, not 880";
}

TEST_F(FullscreenMiniMapTest, TheBackButtonCarriesTheMapsNameAndPressesTheMapToggle) {
    auto* grid = loom::GameObject::Create("Grid")->AddComponent<loom::tilemap::Grid>();
    Maps::Map current(4, 4, 1, grid);
    Maps::MapProfileSO profile;
    profile.mapLocalization = Maps::EMapLocalization::Map1_1;
    current.MapProfile = &profile;
    // The map is set before Init because the button's title is read there; no event is published
    // before the title is compared.
    Maps::Models::GameContext::SetCurrentMap(&current);
    auto* input = loom::GameObject::Create("Input")->AddComponent<Agents::PlayerInputAction>();
    map->Init(hub, tokens, texture, nullptr);
    EXPECT_EQ(view->m_BackButton->m_title->text(), profile.LocalizedMapName());

    loom::ui::UIDriver driver(loom::ui::UIRoot::inst());
    // Init leaves the view hidden, so the map has to be opened before its button can be clicked.
    hub->Publish(MiniMapToggleEvent{true});
    ASSERT_TRUE(driver.Click("Map/BackButton")) << driver.Dump();
    // The button does not hide the view directly: it raises the same flag as the player's map
    // input.
    EXPECT_TRUE(input->State().IsMapTogglePressed);
}

}  // namespace
}  // namespace Quillmoor::test
