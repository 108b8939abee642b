// The windowed client on SDL's off-screen driver: a small world and a popup
// drawn and read back pixel by pixel, and synthetic SDL input reaching the UI
// stage and the input actions.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"
#include "platform/render/ArtSprite.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/testing/TempFolder.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapRenderer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWidgets.h"
#include "platform/window/Client.h"
#include "platform/window/ScriptedInput.h"
#include "platform/window/tests/SolidPng.h"

namespace {

using namespace loom;
using window::Client;

// The window's size and the design size are both set from these, so one stage unit is one pixel
// and the coordinates in the tests can be read as pixels from the top left.
constexpr int kWidth = 320, kHeight = 180;

// One pixel read back from the window, as channels from 0 to 255. Alpha is left out, so
// comparisons through this type see only what shows on screen.
struct Rgb {
    int r, g, b;
    // Scales each channel of the colour to 0..255 and rounds it before comparing, so a background
    // channel of 0.1 becomes 26 and passes for readings from 23 to 29. The tolerance applies to
    // each channel on its own, not to their sum. A tolerance of 0 asks for an exact match.
    bool Near(Color c, int tolerance = 3) const {
        auto ch = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
        return std::abs(r - ch(c.r)) <= tolerance && std::abs(g - ch(c.g)) <= tolerance &&
               std::abs(b - ch(c.b)) <= tolerance;
    }
};
// Lets a failed expectation print the colour it found, as in "(26,26,26)".
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

using loom::window::testing::SolidPng;

// Builds a filled rectangle without an outline (line size 0), so its edge pixels have the fill
// colour and no other. The position is relative to whatever parent it is added to.
std::shared_ptr<ui::UIGraph> Box(float x, float y, float w, float h, Color fill, std::string name) {
    auto g = std::make_shared<ui::UIGraph>();
    g->SetName(std::move(name));
    g->SetXY(x, y);
    g->SetSize(w, h);
    g->shape = ui::ShapeType::Rect;
    g->fillColor = fill;
    g->lineSize = 0;
    return g;
}

// The fixture behind all the tests here. SetUp opens a client on SDL's dummy video driver and
// builds a small world. A test then adds its own stage children or game objects, calls Frame() and
// reads colours with Pixel(), or pushes SDL events and runs the engine so that they are handled.
// Each test gets a fresh engine, client and scene, so settings changed on the painter or the world
// need no resetting.
class OffscreenClient : public ::testing::Test {
protected:
    // Static because it is called from the initialiser of the engine member, while the fixture is
    // still being constructed. The options hold the clock by unique_ptr, so they are moved and not
    // copied.
    static EngineOptions Manual() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        return o;
    }

    // The client opens before the input system attaches, and the scene is built last. The
    // assertion on the client is fatal: if opening fails, gtest skips the test body, so the tests
    // may use the client without checking it.
    void SetUp() override {
        window::WindowSettings settings;
        settings.videoDriver = "dummy";
        // Equal window and design sizes give the stage a scale factor of 1. With another ratio,
        // positions on the stage and positions in the pixel buffer would differ.
        settings.width = settings.designWidth = kWidth;
        settings.height = settings.designHeight = kHeight;
        // A window without a display never has the focus, which SDL asks of
        // game-pad input by default.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        std::string error;
        client = Client::Open(engine, &input, settings, &error);
        ASSERT_NE(client, nullptr) << error;
        input.AttachTo(engine);
        BuildScene();
    }
    // Undoes SetUp in reverse: the input lets go of the engine first, then the client closes,
    // while the engine and the input system are both still alive as members.
    void TearDown() override {
        input.Detach();
        client.reset();
    }

    // World: 100 pixels a unit, (0, 0) in the window's centre.
    void BuildScene() {
        auto* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 0, -10});
        camera = cam->AddComponent<render::Camera>();
        // The orthographic size is half the height of the view: 2 × 0.9 units over 180 rows make
        // 100 pixels a unit. A world point (x, y) therefore lands on pixel (160 + 100x, 90 -
        // 100y), which is where the coordinates in the tests come from.
        camera->SetOrthographicSize(0.9f);
        camera->backgroundColor = background;

        auto* gridObject = GameObject::Create("Grid");
        gridObject->AddComponent<tilemap::Grid>();  // isometric 2:1
        auto* mapObject = GameObject::Create("Ground");
        mapObject->transform()->SetParent(gridObject->transform());
        auto* map = mapObject->AddComponent<tilemap::Tilemap>();
        // These textures have a size but no pixels, so the tiles are drawn in a placeholder tint
        // derived from their name. At 100 pixels a unit each tile is 1 unit wide and 0.5 high,
        // which fills one 2:1 cell.
        auto tileSprite = [](const char* name) {
            return render::Sprite::Create(render::Texture2D::Create(name, 100, 50), Rect(0, 0, 100, 50),
                                          {0.5f, 0.5f}, 100.0f, name);
        };
        map->SetTile({0, 0, 0}, tilemap::Tile::Create("grass", tileSprite("grass")));
        map->SetTile({1, 0, 0}, tilemap::Tile::Create("water", tileSprite("water")));

        // A sprite with real pixels: 40 pixels at 100 a unit are 0.4 units, and so 40 pixels on
        // screen as well.
        auto sprite = [](const char* name, Uint8 r, Uint8 g, Uint8 b) {
            auto texture = render::LoadImage(name, SolidPng(40, 40, r, g, b));
            return render::Sprite::Create(texture, Rect(0, 0, 40, 40), {0.5f, 0.5f}, 100.0f);
        };
        auto* redObject = GameObject::Create("Red");
        // Red is centred on pixel (60, 90) and covers columns 40 to 80. Blue, at -0.8, is centred
        // on column 80 and covers 60 to 100. They share columns 60 to 80, and each has a part of
        // its own for the tests to sample.
        redObject->transform()->SetPosition({-1.0f, 0, 0});
        red = redObject->AddComponent<render::SpriteRenderer>();
        red->SetSprite(sprite("red", 255, 0, 0));
        red->SetSortingOrder(1);
        auto* blueObject = GameObject::Create("Blue");
        blueObject->transform()->SetPosition({-0.8f, 0, 0});
        blue = blueObject->AddComponent<render::SpriteRenderer>();
        blue->SetSprite(sprite("blue", 0, 0, 255));
        blue->SetSortingOrder(2);
    }

    // Popup at (170, 40), 140 × 100: a button at (75, 10) and a label at (10, 55).
    void ShowPopup() {
        popup = std::make_shared<ui::UIComponent>();
        popup->SetName("Popup");
        popup->SetXY(170, 40);
        popup->SetSize(140, 100);
        // The background goes in first because later children draw over earlier ones; the button
        // and the label must lie on top of it.
        popup->AddChild(Box(0, 0, 140, 100, popupColor, "bg"));
        button = std::make_shared<ui::UIButton>();
        button->SetName("OK");
        button->SetXY(75, 10);
        button->SetSize(55, 30);
        button->AddChild(Box(0, 0, 55, 30, buttonColor, "bg"));
        // Counts clicks of any mouse button, since it does not look at the event. A test that
        // cares which button it was needs a handler of its own.
        button->onClick.Add([this] { ++clicks; });
        popup->AddChild(button);
        label = std::make_shared<ui::UITextField>();
        label->SetXY(10, 55);
        ui::TextFormat f;
        f.size = 16;
        // Black on the light popup is what lets the text test find the letters by their
        // brightness.
        f.color = Color::black();
        label->SetTextFormat(f);
        label->SetText("Hi there");
        popup->AddChild(label);
        ui::UIRoot::inst()->ShowPopup(popup);
    }

    // Reads from the copy made by the last Frame(), not from the window, so a change to the scene
    // shows only after another Frame(). There are four bytes to a pixel and rows run from the top:
    // (65, 90) starts at byte (90 × 320 + 65) × 4 = 115460. The coordinates are not checked and
    // must lie inside the window.
    Rgb Pixel(int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Advances the engine by one frame, draws, and replaces the pixel copy. A test that compares
    // two frames has to save the first one before calling this again. It returns void because
    // gtest's fatal assertions need that.
    void Frame() {
        engine.RunFrames(1);
        client->Draw();
        pixels = client->window().ReadPixels();
        // Pixel() indexes with the fixture's constants, so a buffer of any other size would be
        // read at the wrong places.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight * 4));
    }
    // Queues a left press and release at a window position and lets a single frame handle both, so
    // a click quicker than a frame has to count as well.
    void Click(int x, int y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            // SDL copies the event into its queue, so the local one may go out of scope before the
            // frame runs.
            SDL_PushEvent(&e);
        }
        engine.RunFrames(1);
    }

    // Declared before the input system and the client, so it is constructed first and destroyed
    // last; both are connected to it.
    Engine engine{Manual()};
    input::InputSystem input;
    std::unique_ptr<Client> client;
    render::Camera* camera = nullptr;
    render::SpriteRenderer* red = nullptr;
    render::SpriteRenderer* blue = nullptr;
    std::shared_ptr<ui::UIComponent> popup;
    std::shared_ptr<ui::UIButton> button;
    std::shared_ptr<ui::UITextField> label;
    int clicks = 0;
    std::vector<uint8_t> pixels;
    // The colours are far enough apart that a pixel near one of them, within the usual tolerance
    // of 3, cannot pass for another.
    const Color background{0.1f, 0.1f, 0.1f, 1.0f};
    const Color popupColor{0.9f, 0.9f, 0.8f, 1.0f};
    const Color buttonColor{0.2f, 0.7f, 0.3f, 1.0f};
};

TEST_F(OffscreenClient, TheWindowIsTheScreen) {
    EXPECT_EQ(Screen::width(), kWidth);
    EXPECT_EQ(Screen::height(), kHeight);
    EXPECT_FLOAT_EQ(ui::UIRoot::inst()->contentScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(Screen::dpi(), 96.0f) << "a display-less driver knows no density: the desktop's";
    // The game asks for another size: the window and the stage follow.
    Screen::SetResolution(640, 360, FullScreenMode::Windowed);
    // The stage keeps its design size of 320 × 180, so twice the pixels double its scale factor.
    EXPECT_EQ(client->window().pixelWidth(), 640);
    EXPECT_FLOAT_EQ(ui::UIRoot::inst()->contentScaleFactor(), 2.0f);
    Screen::SetResolution(kWidth, kHeight, FullScreenMode::Windowed);
    EXPECT_EQ(client->window().pixelWidth(), kWidth);
}

// Samples one point in each region of the scene where a different thing should be on top, then
// swaps the order of the two sprites.
TEST_F(OffscreenClient, SpritesDrawBySortingOrderOverTheTilemap) {
    Frame();
    struct Case {
        int x, y;
        Color expected;
        const char* what;
    };
    // The sprite samples follow from the layout: column 45 has only red, 65 lies in the shared
    // columns 60 to 80, and 95 has only blue. Cell (1, 0) at world (0.5, 0.25) is pixel (160 + 50,
    // 90 - 25) = (210, 65).
    const Case cases[] = {
        {45, 90, Color::red(), "red alone"},
        {65, 90, Color::blue(), "the overlap: blue has the higher order"},
        {95, 90, Color::blue(), "blue alone"},
        {5, 5, background, "the camera's background"},
        // Cell (1, 0) of the isometric grid is centred at (0.5, 0.25).
        {210, 65, window::PlaceholderTint("water"), "the water tile without a picture"},
        {160, 90, window::PlaceholderTint("grass"), "the grass tile without a picture"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Pixel(c.x, c.y).Near(c.expected)) << c.what << ": " << Pixel(c.x, c.y);

    // The order, not the creation, decides: raise red above blue.
    red->SetSortingOrder(3);
    Frame();
    EXPECT_TRUE(Pixel(65, 90).Near(Color::red())) << Pixel(65, 90);
}

TEST_F(OffscreenClient, TranslucentPanelsBlendExactlyAsSdlDoes) {
    // Our own blending of translucent fills must give SDL's pixels: panels of
    // several alphas and odd widths, overlapping each other, the sprites and
    // the tiles, and running off the window's edges.
    struct Panel {
        float x, y, w, h;
        Color fill;
    };
    // Fractional positions and sizes test how edges round to pixels, the negative ones and those
    // past 320 or 180 test clipping, and the alphas run from nearly opaque down to 0.004, which is
    // about 1 of 255.
    const Panel panels[] = {
        {10.5f, 20.25f, 121, 60.5f, {0.2f, 0.25f, 0.3f, 0.6f}},
        {60.7f, 50, 100.3f, 70, {1.0f, 0.5f, 0.0f, 0.1f}},
        {-20.5f, 100, 80, 100, {0.9f, 0.9f, 1.0f, 0.99f}},
        {250, -10, 100, 50, {0.0f, 1.0f, 0.0f, 0.5f}},
        {150, 120, 3, 1, {1.0f, 1.0f, 1.0f, 0.004f}},
    };
    for (const Panel& p : panels) ui::UIRoot::inst()->AddChild(Box(p.x, p.y, p.w, p.h, p.fill, "panel"));
    // The tiles' placeholder diamonds are SDL's in both frames.
    client->painter().softwarePath().convexFills = false;
    Frame();
    // Frame() overwrites the member, so the first result has to be copied before the second run.
    const std::vector<uint8_t> ours = pixels;
    client->painter().softwarePath().ownBlending = false;
    Frame();
    ASSERT_EQ(ours.size(), pixels.size());
    size_t differing = 0;
    // Counts bytes, alpha included, with no tolerance: a single channel that is off by one level
    // fails the test.
    for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != pixels[i];
    EXPECT_EQ(differing, 0u);
    // And the panels did draw: the first one darkens the camera's background.
    EXPECT_FALSE(Pixel(15, 25).Near(background, 0)) << Pixel(15, 25);
}

TEST_F(OffscreenClient, EllipsesFilledRowByRowCoverWhatSdlsTrianglesCover) {
    // Ellipses of several sizes and alphas, overlapping each other, the
    // sprites and the tiles, and cut by the window's edges: our row fill
    // must land where SDL's rasterised fan does, apart from pixels whose
    // centres lie on the outline.
    struct Shape {
        float x, y, w, h;
        Color fill;
    };
    // The 3 × 2 ellipse is nearly all outline, and the last one has alpha 0 and so must leave no
    // trace in either frame.
    const Shape shapes[] = {
        {20.5f, 30.25f, 90, 60, {0.9f, 0.3f, 0.2f, 1.0f}},
        {70, 50.5f, 41.3f, 41.3f, {0.2f, 0.4f, 0.9f, 0.5f}},
        {-30, 120, 80, 90, {1.0f, 1.0f, 0.2f, 1.0f}},
        {280.7f, -20, 70, 50, {0.1f, 0.8f, 0.3f, 0.3f}},
        {150, 140, 3, 2, {1.0f, 1.0f, 1.0f, 1.0f}},
        {200, 60, 60, 30, {0.5f, 0.5f, 0.5f, 0.0f}},
    };
    float perimeter = 0.0f;
    for (const Shape& e : shapes) {
        auto g = Box(e.x, e.y, e.w, e.h, e.fill, "ellipse");
        g->shape = ui::ShapeType::Ellipse;
        ui::UIRoot::inst()->AddChild(g);
        // Estimates the outline's length as π/2, rounded up to 1.6, times the sum of both
        // diameters. For the 90 × 60 ellipse that is 240 pixels. Parts outside the window are
        // counted too.
        perimeter += 1.6f * (e.w + e.h);
    }
    Frame();
    const std::vector<uint8_t> ours = pixels;
    client->painter().softwarePath().convexFills = false;
    Frame();
    ASSERT_EQ(ours.size(), pixels.size());
    int differing = 0, worst = 0;
    // Steps by whole pixels, not bytes, since the limit below is a number of pixels. A pixel
    // counts once however many of its channels differ, and a difference of one level is put down
    // to rounding.
    for (size_t i = 0; i < ours.size(); i += 4) {
        int apart = 0;
        for (size_t c = 0; c < 3; ++c)
            apart = std::max(apart, std::abs(int{ours[i + c]} - int{pixels[i + c]}));
        differing += apart > 1;
        worst = std::max(worst, apart);
    }
    // The two disagree on about a third of the outline's pixels; an edge off
    // by one pixel on one side makes it half.
    EXPECT_LE(differing, static_cast<int>(0.4f * perimeter))
        << "only along the outlines (" << worst << " apart at most)";
    // They did draw: the first ellipse's middle is its own colour.
    const size_t at = (static_cast<size_t>(60) * kWidth + 65) * 4;
    // Read from the saved frame by hand, because Pixel() would give the frame drawn by SDL's
    // triangles. The ellipse spans 20.5 to 110.5 and 30.25 to 90.25, so (65, 60) is its middle.
    const Rgb middle{ours[at], ours[at + 1], ours[at + 2]};
    EXPECT_TRUE(middle.Near({0.9f, 0.3f, 0.2f, 1.0f})) << middle;
}

TEST_F(OffscreenClient, ATurnedObjectTurnsAboutItsOriginWithItsChildren) {
    // A 100 × 20 bar at (150, 60) with a 10 × 10 child at its far end, turned
    // clockwise on screen.
    const Color barColor{0.9f, 0.2f, 0.6f, 1.0f}, tipColor{0.1f, 0.9f, 0.9f, 1.0f};
    auto bar = std::make_shared<ui::UIComponent>();
    bar->SetXY(150, 60);
    bar->SetSize(100, 20);
    // The tip is added after the bar and hides it where they overlap, so a point on the tip is
    // expected to show the tip's colour and not the bar's.
    bar->AddChild(Box(0, 0, 100, 20, barColor, "bar"));
    bar->AddChild(Box(90, 5, 10, 10, tipColor, "tip"));
    ui::UIRoot::inst()->AddChild(bar);
    struct Case {
        float degrees;
        int x, y;
        bool bar, tip;  // expected at (x, y)
    };
    // The points are the middles of the bar, (50, 10), and of the tip, (95, 10), turned about the
    // bar's top left corner at (150, 60). With y pointing down, 90° clockwise takes (x, y) to (-y,
    // x): the bar's middle goes to (-10, 50), which is pixel (140, 110), and the tip's to (140,
    // 155). The rows with neither colour check the place the bar has left or has not reached yet.
    const Case cases[] = {
        {0, 200, 70, true, false},
        {0, 245, 70, false, true},
        {0, 140, 110, false, false},
        {90, 140, 110, true, false},
        {90, 140, 155, false, true},
        {90, 200, 70, false, false},
        {180, 100, 50, true, false},
        {180, 55, 50, false, true},
        // Local (50, 10) and (95, 10) turned by 45°.
        {45, 178, 102, true, false},
        {45, 210, 134, false, true},
        {45, 200, 70, false, false},
    };
    for (const Case& c : cases) {
        // Sets the angle and does not add to it: the three rows with 90 expect the same position.
        bar->SetRotation(c.degrees);
        Frame();
        const Rgb p = Pixel(c.x, c.y);
        EXPECT_EQ(p.Near(barColor), c.bar) << c.degrees << "° at " << c.x << "," << c.y << ": " << p;
        EXPECT_EQ(p.Near(tipColor), c.tip) << c.degrees << "° at " << c.x << "," << c.y << ": " << p;
    }
}

TEST_F(OffscreenClient, ThePopupDrawsOverTheWorldWithItsButtonAndText) {
    ShowPopup();
    Frame();
    EXPECT_TRUE(Pixel(210, 65).Near(popupColor)) << "the popup covers the water tile: " << Pixel(210, 65);
    EXPECT_TRUE(Pixel(272, 65).Near(buttonColor)) << "the button: " << Pixel(272, 65);
    EXPECT_TRUE(Pixel(65, 90).Near(Color::blue())) << "the world beside the popup: " << Pixel(65, 90);

    // The text's dark pixels lie in the box its layout gives, and fill its width.
    const float left = 170 + 10 + ui::UITextField::kGutter, top = 40 + 55 + ui::UITextField::kGutter;
    // Starts with an empty box turned inside out, so the first dark pixel sets all four bounds. If
    // there is none, maxX stays at -1 and the assertion after the loops catches it.
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
    // The scan covers the popup's own rectangle, 170 to 310 by 40 to 140, so dark things in the
    // world beside it are not taken for text.
    for (int y = 40; y < 140; ++y) {
        for (int x = 170; x < 310; ++x) {
            Rgb p = Pixel(x, y);
            // Separates the letters from what is behind them: the popup's colour adds up to about
            // 664 and the button's to about 306, just above the limit. A darker button colour in
            // the fixture would be counted as text here.
            if (p.r + p.g + p.b < 300) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    }
    ASSERT_GE(maxX, 0) << "no text drawn";
    EXPECT_GE(minX, left - 1);
    EXPECT_LE(maxX, left + label->textWidth() + 1);
    // The bounds alone would accept a single letter; this asks the drawn text to be as wide as its
    // layout says, less 4 pixels for the space around the outer letters.
    EXPECT_GE(static_cast<float>(maxX - minX + 1), label->textWidth() - 4);
    EXPECT_GE(minY, top - 1);
    EXPECT_LE(maxY, top + label->textHeight() + 1);
}

TEST_F(OffscreenClient, AMouseClickOnTheButtonRunsItsHandlersOnce) {
    ShowPopup();
    Frame();
    Click(272, 65);
    EXPECT_EQ(clicks, 1);
    // On the popup beside the button: no click, and the popup stays.
    Click(200, 120);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(popup->onStage());
}

TEST_F(OffscreenClient, TouchesWheelAndRightClicksReachTheStageAndTheDevices) {
    ShowPopup();
    Frame();
    int rightClicks = 0;
    float wheel = 0.0f;
    button->onRightClick.Add([&] { ++rightClicks; });
    // The stage passes the wheel's movement as a float in the event's data. any_cast needs exactly
    // that type and throws for another.
    button->onMouseWheel.Add([&](ui::EventContext& c) { wheel += std::any_cast<float>(c.data); });
    auto* touch = input.FindControl("<Touchscreen>/touch0/position");
    auto* touchPress = input.FindControl("<Touchscreen>/touch0/press");
    ASSERT_NE(touch, nullptr);

    // A tap of a finger: fractions of the window, as SDL gives them.
    SDL_Event down{};
    down.type = SDL_FINGERDOWN;
    // An arbitrary id that is not 0: the finger still has to appear as touch0, since the device
    // numbers its touches itself.
    down.tfinger.fingerId = 7;
    down.tfinger.x = 272.0f / kWidth;
    down.tfinger.y = 65.0f / kHeight;
    SDL_PushEvent(&down);
    engine.RunFrames(1);
    EXPECT_TRUE(touchPress->IsPressed());
    EXPECT_NEAR(touch->ReadVector2().x, 272.0f, 0.01f);
    EXPECT_NEAR(touch->ReadVector2().y, kHeight - 65.0f, 0.01f);  // screen pixels count from the bottom
    // A copy of the press, so the finger id and the position match and the release belongs to the
    // same touch.
    SDL_Event up = down;
    up.type = SDL_FINGERUP;
    SDL_PushEvent(&up);
    engine.RunFrames(1);
    EXPECT_FALSE(touchPress->IsPressed());
    // The tap went through the stage as well, where it counts as a click on the button.
    EXPECT_EQ(clicks, 1);

    // The wheel over the button, after the pointer moved there.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 272;
    move.motion.y = 65;
    // Queued ahead of the wheel event, so by the time the wheel is handled in the same frame the
    // pointer is already over the button.
    SDL_PushEvent(&move);
    SDL_Event turn{};
    turn.type = SDL_MOUSEWHEEL;
    turn.wheel.y = 1;
    turn.wheel.preciseY = 1.0f;
    turn.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&turn);
    engine.RunFrames(1);
    EXPECT_FLOAT_EQ(wheel, 1.0f);
    EXPECT_FLOAT_EQ(input.FindControl("<Mouse>/scroll/y")->ReadFloat(), 1.0f);

    // A right click: the stage reports it as a click of button 1 and as a
    // right click.
    int leftClicks = 0;
    // Added only now, so the earlier tap is not counted. The fixture's own handler cannot tell the
    // buttons apart; this one looks at the button number, where 0 is the left.
    button->onClick.Add([&](ui::EventContext& c) { leftClicks += c.inputEvent.button == 0; });
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.x = 272;
        e.button.y = 65;
        SDL_PushEvent(&e);
    }
    engine.RunFrames(1);
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(leftClicks, 0);
}

TEST_F(OffscreenClient, AGamePadIsADeviceWhileItIsPluggedIn) {
    // A virtual controller with SDL's full set of controller axes and buttons and no hats, so the
    // test needs no hardware. SDL returns a device index, or a negative number on failure.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    engine.RunFrames(1);
    ASSERT_NE(input.FindControl("<Gamepad>/buttonSouth"), nullptr) << "no game pad device";

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    // SDL's vertical axis is negative when pushed up, while the input device counts up as
    // positive, hence the expected value of +1.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
    // Makes SDL take over the virtual state, so the new values are there for the frame that
    // follows.
    SDL_JoystickUpdate();
    engine.RunFrames(1);
    EXPECT_TRUE(input.FindControl("<Gamepad>/buttonSouth")->IsPressed());
    EXPECT_NEAR(input.FindControl("<Gamepad>/leftStick")->ReadVector2().y, 1.0f, 0.01f);

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    engine.RunFrames(1);
    // The whole device goes away with the pad, which is why this test looks the control up each
    // time and keeps no pointer to it.
    EXPECT_EQ(input.FindControl("<Gamepad>/buttonSouth"), nullptr);
}

// Binds one button action to the space bar through a JSON asset and checks that a press and
// release perform it once.
TEST_F(OffscreenClient, AKeyPressPerformsTheBoundAction) {
    std::string error;
    auto asset = input::InputActionAsset::FromJson(input, R"({"name": "Keys", "maps": [{"name": "Player",
        "id": "00000000-0000-4000-8000-000000000001",
        "actions": [{"name": "Dash", "type": "Button", "id": "00000000-0000-4000-8000-000000000002"}],
        "bindings": [{"id": "00000000-0000-4000-8000-000000000003", "path": "<Keyboard>/space", "action": "Dash"}]}]})",
                                                   "keys.json", &error);
    ASSERT_NE(asset, nullptr) << error;
    int performed = 0;
    asset->FindAction("Dash", true)->performed.Connect([&](const input::CallbackContext&) { ++performed; });
    asset->Enable();
    // Each event gets a frame of its own, so the key is held for one frame and released in the
    // next. A count of 1 also means that the release performs nothing further.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
        engine.RunFrames(1);
    }
    EXPECT_EQ(performed, 1);
}

// Drives the client through ScriptedInput where the other tests push SDL events themselves, and
// expects the same results from the devices and the stage.
TEST_F(OffscreenClient, AScriptsClickKeysAndPadTakeTheWindowsOwnInputPath) {
    ShowPopup();
    Frame();
    window::ScriptedInput script(client->window());
    auto* left = input.FindControl("<Mouse>/leftButton");
    ASSERT_NE(left, nullptr);
    // The button's centre in stage pixels; the mouse device and the stage
    // both see the move, the press and the release.
    script.PointerTo({272.5f, 65.0f});
    engine.RunFrames(1);
    // The script counts y from the top and the mouse device from the bottom, so 65 becomes 115.
    // The tolerance of 1 leaves room for rounding to whole pixels.
    EXPECT_NEAR(input.FindControl("<Mouse>/position")->ReadVector2().y, kHeight - 65.0f, 1.0f);
    script.MouseButton("left", true);
    engine.RunFrames(1);
    EXPECT_TRUE(left->IsPressed());
    EXPECT_EQ(clicks, 0) << "a click is a press and a release";
    script.MouseButton("left", false);
    engine.RunFrames(1);
    EXPECT_FALSE(left->IsPressed());
    EXPECT_EQ(clicks, 1);
    // Beside the button, on the popup: the stage's hit test decides, as for a mouse.
    script.PointerTo({200.0f, 120.0f});
    script.MouseButton("left", true);
    script.MouseButton("left", false);
    engine.RunFrames(1);
    EXPECT_EQ(clicks, 1);

    EXPECT_TRUE(window::ScriptedInput::HasKey("space"));
    EXPECT_FALSE(window::ScriptedInput::HasKey("f13"));
    ASSERT_TRUE(script.Key("space", true));
    engine.RunFrames(1);
    EXPECT_TRUE(input.FindControl("<Keyboard>/space")->IsPressed());
    script.Key("space", false);
    engine.RunFrames(1);
    EXPECT_FALSE(input.FindControl("<Keyboard>/space")->IsPressed());

    // The pad is a virtual controller plugged in at its first use.
    ASSERT_TRUE(script.Stick(true, {0.0f, 1.0f}));
    ASSERT_TRUE(script.PadButton("buttonSouth", true));
    // The pad is new at this point, so the device has to turn up as well as its state; two frames
    // are run where the steps above take one.
    engine.RunFrames(2);
    ASSERT_NE(input.FindControl("<Gamepad>/buttonSouth"), nullptr) << "no game pad device";
    EXPECT_TRUE(input.FindControl("<Gamepad>/buttonSouth")->IsPressed());
    EXPECT_NEAR(input.FindControl("<Gamepad>/leftStick")->ReadVector2().y, 1.0f, 0.01f);
    // A stick's name is refused as a button: the call reports this by returning false.
    EXPECT_FALSE(script.PadButton("leftStick", true));
}

TEST_F(OffscreenClient, AGraphHolderAndAnImageShowTheRenderTextureACameraFills) {
    // A second camera, looking at empty space, fills a render texture with
    // its background.
    const Color filled{0.8f, 0.1f, 0.8f, 1.0f};
    auto target = std::make_shared<render::RenderTexture>(64, 64, "Minimap");
    auto* cam = GameObject::Create("Minimap Camera");
    // Far from the fixture's objects around the origin, so the texture holds nothing but this
    // camera's background colour.
    cam->transform()->SetPosition({50, 50, -10});
    auto* second = cam->AddComponent<render::Camera>();
    second->backgroundColor = filled;
    second->SetTargetTexture(target);

    auto holder = std::make_shared<ui::UIGraph>();
    holder->SetXY(240, 120);
    holder->SetSize(40, 40);
    // The same target is shown in two ways, through the render texture of a graph and through the
    // texture of an image. The samples are the middles of the two 40 × 40 boxes, (260, 140) and
    // (30, 140).
    holder->renderTexture = ui::Texture::Of(target);
    ui::UIRoot::inst()->AddChild(holder);
    auto image = std::make_shared<ui::UIImage>();
    image->SetXY(10, 120);
    image->SetSize(40, 40);
    image->texture = ui::Texture::Of(target);
    ui::UIRoot::inst()->AddChild(image);
    Frame();
    EXPECT_TRUE(Pixel(260, 140).Near(filled)) << "the holder: " << Pixel(260, 140);
    EXPECT_TRUE(Pixel(30, 140).Near(filled)) << "the image: " << Pixel(30, 140);
}

// Moves the red sprite from the world into a box on the stage and back, checking both places each
// time.
TEST_F(OffscreenClient, AHolderDrawsTheSceneObjectItShowsAndTheCamerasLeaveItOut) {
    Frame();
    ASSERT_TRUE(Pixel(45, 90).Near(Color::red())) << "the camera draws the red sprite at its place";
    // A holder of 60 x 60 shows it, 30 pixels to a unit, about its centre.
    auto holder = std::make_shared<ui::UIGraph>();
    holder->SetXY(240, 100);
    holder->SetSize(60, 60);
    holder->SetNativeObject(red->gameObject());
    ui::UIRoot::inst()->AddChild(holder);
    Frame();
    EXPECT_TRUE(Pixel(270, 130).Near(Color::red())) << "in the holder: " << Pixel(270, 130);
    // At 30 pixels a unit the sprite is 12 pixels high and covers rows 124 to 136, so row 122 is
    // just above it. At the world's 100 pixels a unit it would cover rows 110 to 150, and this
    // sample would be red.
    EXPECT_TRUE(Pixel(270, 122).Near(background)) << "0.4 units are 12 pixels: " << Pixel(270, 122);
    EXPECT_TRUE(Pixel(45, 90).Near(background)) << "the world leaves it to the holder: " << Pixel(45, 90);
    // Let go, it is the world's again.
    holder->SetNativeObject(nullptr);
    Frame();
    EXPECT_TRUE(Pixel(45, 90).Near(Color::red()));
    EXPECT_TRUE(Pixel(270, 130).Near(background));
}

TEST_F(OffscreenClient, TheWheelScrollsTheListUnderThePointer) {
    // Four items 30 high in a list 60 high, each its own colour.
    const Color colors[] = {Color::red(), Color::green(), Color::blue(), {0.9f, 0.9f, 0.1f, 1.0f}};
    auto list = std::make_shared<ui::UIList>();
    list->SetXY(20, 100);
    list->SetSize(60, 60);
    for (const Color& c : colors) list->AddChild(Box(0, 0, 60, 30, c, "item"));
    // The items are all created at (0, 0); the layout stacks them 30 pixels apart, which gives 120
    // pixels of content in a list 60 high.
    list->Relayout();
    ui::UIRoot::inst()->AddChild(list);
    // Moves the pointer and turns the wheel in one frame, in that order, since the pointer's
    // position decides which list scrolls. Positive steps turn away from the user.
    auto wheel = [&](int x, int y, float steps) {
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.x = x;
        move.motion.y = y;
        SDL_PushEvent(&move);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<Sint32>(steps);
        e.wheel.preciseY = steps;
        SDL_PushEvent(&e);
        engine.RunFrames(1);
    };
    struct Case {
        int x, y;
        float steps;
        int shownAtTop;
    };
    // The cases build on one another, so their order matters. One step moves by one item. From
    // item 1, five steps down stop at item 2, because the content can move by no more than 120 -
    // 60 = 60 pixels, or two items.
    const Case cases[] = {
        {40, 110, -1, 1},  // towards the player: down one item
        {40, 110, -5, 2},  // no further than the last item at the bottom
        {40, 110, 1, 1},
        {200, 20, 1, 1},  // away from the list: nothing moves
    };
    for (const Case& c : cases) {
        wheel(c.x, c.y, c.steps);
        Frame();
        const Color expected = colors[c.shownAtTop];
        // Row 102 is two pixels below the list's top edge, so it shows whichever item is scrolled
        // to the top.
        EXPECT_TRUE(Pixel(40, 102).Near(expected))
            << c.steps << " at " << c.x << "," << c.y << ": " << Pixel(40, 102);
    }
    // The last case leaves item 1 at the top, so item 3 would start at row 160, right below the
    // list, and would show at row 165 if it were not clipped.
    EXPECT_FALSE(Pixel(40, 165).Near(colors[3])) << "the list clips the item under its bottom edge";
}

TEST_F(OffscreenClient, TypedTextGoesIntoTheInputFieldWithTheFocus) {
    auto field = std::make_shared<ui::UIInput>();
    field->SetXY(20, 140);
    field->SetSize(120, 24);
    field->SetMaxLength(5);
    int submits = 0, focusOuts = 0;
    field->onSubmit.Add([&] { ++submits; });
    field->onFocusOut.Add([&] { ++focusOuts; });
    ui::UIRoot::inst()->AddChild(field);
    // Sends characters the way SDL reports typed text, apart from key presses. SDL_strlcpy cuts
    // the text to the event's fixed buffer and always terminates it.
    auto type = [&](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
        SDL_PushEvent(&e);
        engine.RunFrames(1);
    };
    // Sends a key without any text event. With release set to false the key stays down, so that a
    // test can look at its state after the frame.
    auto press = [&](SDL_Scancode key, bool release = true) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            if (type == SDL_KEYUP && !release) break;
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = key;
            SDL_PushEvent(&e);
        }
        engine.RunFrames(1);
    };

    type("x");
    EXPECT_EQ(field->text(), "") << "no focus yet";
    Click(50, 150);
    ASSERT_TRUE(field->focused());
    type("h\xC3\xA9");  // "hé"
    // With "hé" already there this would make six characters, and the limit of 5 drops the "!".
    // The é is two bytes, so the limit has to count characters: the result is 6 bytes long.
    type("llo!");
    EXPECT_EQ(field->text(), "h\xC3\xA9llo") << "cut to the maximum length";
    press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(field->text(), "h\xC3\xA9ll") << "backspace takes back a whole character";
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(submits, 1);
    // Held down on purpose: after a release the control would read as not pressed in any case, and
    // the check would prove nothing.
    press(SDL_SCANCODE_SPACE, false);
    EXPECT_FALSE(input.FindControl("<Keyboard>/space")->IsPressed()) << "typing is no key press for the game";

    // A click away from the field, which spans 20 to 140 by 140 to 164, takes the focus from it
    // and reports that once.
    Click(300, 10);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(focusOuts, 1);
    type("z");
    press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(field->text(), "h\xC3\xA9ll") << "without the focus nothing is typed";
}

TEST_F(OffscreenClient, AScreenshotIsAPngOfTheFrame) {
    loom::TempFolder scratch;
    const std::string path = (scratch / "window_frame.png").string();
    ShowPopup();
    client->RequestScreenshot(path);
    // Running the engine is enough to carry out the request; no separate Draw() is needed here as
    // it is in Frame().
    engine.RunFrames(1);
    // The result is an optional, so the comparison also fails when no result has been set.
    ASSERT_EQ(client->screenshotResult(), std::optional<bool>(true));
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, kWidth);
    EXPECT_EQ(png->h, kHeight);
    SDL_FreeSurface(png);

    client->RequestScreenshot("/nonexistent-folder/frame.png");
    engine.RunFrames(1);
    // A file that cannot be written is reported as false, replacing the true of the first request.
    EXPECT_EQ(client->screenshotResult(), std::optional<bool>(false));
}

}  // namespace

namespace {

// A flat drawing as the art set has them: a transparent margin, a
// translucent rim and an opaque inside, in two colours.
std::string DrawingPng(int w, int h) {
    // Paints the picture pixel by pixel into a 32-bit surface and encodes it as PNG. The left half
    // is orange and the right half blue, so a mirrored drawing can be told from a plain one.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The distance to the nearest border decides the alpha: 0 and 1 are transparent, 2, 3
            // and 4 give 60, 120 and 180, and from 5 inwards the picture is opaque.
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            const Uint8 a = edge < 2 ? 0 : edge < 5 ? static_cast<Uint8>(60 * (edge - 1)) : 255;
            const Uint32 c =
                x < w / 2 ? SDL_MapRGBA(s->format, 230, 120, 40, a) : SDL_MapRGBA(s->format, 40, 90, 200, a);
            // The pitch is the length of a row in bytes and may include padding, so it is divided
            // by 4 to step in pixels; the width is not used for this.
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = c;
        }
    return loom::window::testing::EncodePng(s);
}

TEST_F(OffscreenClient, PicturesBlendedFromTheirSizedCopiesMatchSdlsOwnBlendingAtAnySizeAndFlip) {
    const auto texture = render::LoadImage("drawing", DrawingPng(30, 24));
    const auto drawing = render::Sprite::Create(texture, Rect(0, 0, 30, 24), {0.5f, 0.5f}, 100.0f);
    struct Case {
        float x, y, scale;
        bool flipX;
    };
    // At its own size, shrunk, grown, mirrored, and cut by the window's edge.
    const Case cases[] = {{-1.2f, 0.5f, 1.0f, false}, {-0.7f, 0.5f, 0.62f, false},
                          {-0.1f, 0.4f, 1.7f, false}, {0.6f, 0.5f, 1.0f, true},
                          {1.0f, -0.3f, 1.33f, true}, {1.55f, -0.8f, 1.0f, false}};
    for (const Case& c : cases) {
        auto* o = GameObject::Create("Drawing");
        o->transform()->SetPosition({c.x, c.y, 0});
        o->transform()->SetLocalScale({c.scale, c.scale, 1});
        auto* r = o->AddComponent<render::SpriteRenderer>();
        r->SetSprite(drawing);
        r->SetFlipX(c.flipX);
        // Above the fixture's red (1) and blue (2), so the drawings are not hidden where they
        // overlap.
        r->SetSortingOrder(5);
    }
    Frame();
    const std::vector<uint8_t> ours = pixels;
    // Checked before the copies are switched off. If they had not been used, both frames would
    // take the same path and the comparison would mean nothing.
    EXPECT_GT(client->pictures().copiedPixels(), 0) << "the pictures went through their sized copies";
    client->painter().softwarePath().resizedCopies = false;
    Frame();
    ASSERT_EQ(ours.size(), pixels.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int{ours[i]} - int{pixels[i]}));
    // SDL's own stretched and unstretched blits round apart by up to 2.
    EXPECT_LE(worst, 2) << "at most SDL's rounding apart";
    // The drawing did land: its opaque inside over the fixture's background.
    // The first case's centre is at (40, 40); its left half is orange.
    EXPECT_TRUE(Pixel(36, 40).Near({230 / 255.0f, 120 / 255.0f, 40 / 255.0f})) << Pixel(36, 40);
}

TEST_F(OffscreenClient, ASpriteWithoutPixelsIsDrawnFromTheArtSetByItsNameOrStaysAPlaceholder) {
    std::vector<std::string> asked;
    // Answers with the bytes of a PNG or with nothing, and notes every name it is asked for, so
    // the test can count the requests.
    client->pictures().namedPictures = [&](const std::string& name) -> std::optional<std::string> {
        asked.push_back(name);
        if (name == "GreenKind") return SolidPng(8, 8, 0, 200, 0);
        return std::nullopt;
    };
    // At 100 pixels a unit, y = 0.6 is row 30 and the three x values are columns 190, 270 and 40,
    // where the samples are taken.
    auto place = [](const char* object, const char* drawing, float x) {
        auto* o = GameObject::Create(object);
        o->transform()->SetPosition({x, 0.6f, 0});
        o->AddComponent<render::SpriteRenderer>()->SetSprite(render::ArtSprite(drawing));
    };
    // Two of one kind share the picture; a kind without a drawing is a placeholder.
    place("First", "GreenKind", 0.3f);
    place("Second", "GreenKind", 1.1f);
    place("Unknown", "NoDrawing", -1.2f);
    Frame();
    // The second frame is there for the counts: neither a picture already found nor a name without
    // one may be asked for again.
    Frame();
    // The world is 100 pixels a unit around the window's centre (160, 90).
    EXPECT_TRUE(Pixel(190, 30).Near({0, 200 / 255.0f, 0})) << Pixel(190, 30);
    EXPECT_TRUE(Pixel(270, 30).Near({0, 200 / 255.0f, 0})) << Pixel(270, 30);
    EXPECT_FALSE(Pixel(40, 30).Near(background)) << "the placeholder is drawn";
    // The fixture's tiles are such names too; each name is read once.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "GreenKind"), 1);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "NoDrawing"), 1);
    const auto& missing = client->pictures().missingNames();
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "NoDrawing"), 1);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), "GreenKind"), 0);
}

}  // namespace

namespace {

// Compares the frame drawn from the kept floor picture with the same frame drawn tile by tile,
// byte for byte, while the camera moves and the map changes.
TEST_F(OffscreenClient, TheFloorKeptInItsPictureLooksAsDrawnTileByTileAndFollowsItsChanges) {
    // A floor of drawings under the fixture's tiles and sprites.
    auto* gridObject = GameObject::Create("Floor grid");
    gridObject->AddComponent<tilemap::Grid>();
    auto* mapObject = GameObject::Create("Floor", gridObject);
    auto* floor = mapObject->AddComponent<tilemap::Tilemap>();
    // Puts the floor under the fixture's sprites, which have the orders 1 and 2.
    mapObject->AddComponent<tilemap::TilemapRenderer>()->sortingOrder = -10;
    // The sprite's pixels per unit equal its width, so every tile is 1 unit wide and 0.5 high
    // whatever its picture's size. The 60-pixel one therefore has to be enlarged to 100 on screen.
    auto tile = [](const char* name, int w) {
        const auto texture = render::LoadImage(name, DrawingPng(w, w / 2));
        return tilemap::Tile::Create(
            name, render::Sprite::Create(texture, Rect(0, 0, static_cast<float>(w), w / 2.0f), {0.5f, 0.5f},
                                         static_cast<float>(w)));
    };
    const auto plain = tile("plain", 100), other = tile("other", 60);
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j) floor->SetTile({i, j, 0}, plain);
    // The frame from the kept picture, and the same frame drawn tile by tile.
    auto kept = [&] {
        client->world().floorCache = true;
        Frame();
        const std::vector<uint8_t> fromPicture = pixels;
        client->world().floorCache = false;
        Frame();
        client->world().floorCache = true;
        return fromPicture;
    };
    // Counts the bytes that differ. Frames of different sizes give the sum of their sizes, which
    // is never 0, so they cannot pass as equal.
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size()) return a.size() + b.size();
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    // Still, moved by whole pixels within the picture's margin, past it on
    // each side (its content moved along, the strips that came in drawn),
    // farther than the picture, and after a change of the map.
    const struct {
        float x, y;
        const char* what;
    } moves[] = {
        {0.0f, 0.0f, "still"},
        {0.37f, 0.2f, "moved within the margin"},
        {2.2f, 0.2f, "past the margin to the right"},
        {0.4f, 0.2f, "to the left"},
        {0.4f, 2.1f, "upward"},
        {0.4f, 0.3f, "downward"},
        {3.0f, -2.5f, "down and to the right"},
        {-4.5f, 2.0f, "farther than the picture"},
    };
    // The order matters, since each step starts where the last one left the camera: from 0.37 to
    // 2.2 is 183 pixels to the right, and the last step moves 750 to the left and 450 up, more
    // than the window's size both ways.
    for (const auto& move : moves) {
        camera->transform()->SetPosition({move.x, move.y, -10});
        // Both arguments are taken by reference, so the pixels are read only after kept() has run,
        // whichever argument is evaluated first.
        EXPECT_EQ(differing(kept(), pixels), 0u) << move.what;
    }
    camera->transform()->SetPosition({3.0f, -2.5f, -10});
    EXPECT_EQ(differing(kept(), pixels), 0u) << "back";
    const std::vector<uint8_t> before = pixels;
    // Changes the cell under the camera's centre, so the new tile is in view. The saved frame was
    // drawn tile by tile, as is the one it is compared with below, so a difference between them
    // comes from the map.
    floor->SetTile(floor->WorldToCell({3.0f, -2.5f, 0}), other);
    EXPECT_EQ(differing(kept(), pixels), 0u) << "changed";
    EXPECT_GT(differing(before, pixels), 0u) << "the changed tile shows";
    EXPECT_GT(client->world().lastDrawnCount(), 0);
}

}  // namespace
