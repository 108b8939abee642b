/*
 * Checks the helpers that screens lean on: fitting to the safe area, overlap, attribute badges,
 * line breaking, sound, video and pooled objects. Most tests build small widgets or components by
 * hand, call the helper and compare the resulting sizes, texts or recorded engine calls. Several
 * helpers keep static state, such as the registered objects, the screen values and the server
 * switch. The fixture's destructor puts these back, so a test may change them freely.
 */
#include "ScreenTestFixture.h"
#include "core/services/AudioService.h"
#include "core/services/ObjectPool.h"
#include "core/services/VideoService.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/FairyGUISafeArea.h"
#include "core/ui/FairyGUIUtility.h"
#include "core/ui/FairySpriteAnimationManager.h"
#include "core/ui/GTextFieldExtension.h"
#include "core/ui/QuillmoorFairyGUIUtility.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/ui/UIWidgets.h"

using namespace Quillmoor;
namespace Util = Quillmoor::FairyGUIUtility;
using loom::audio::AudioEngine;

namespace {
// Holds no set-up of its own, only the clean-up of static state that the tests change.
class UtilityTest : public test::ScreenTest {
protected:
    ~UtilityTest() override {
        // The list holds plain pointers to objects owned by the test body, which has ended by now.
        // It is emptied before the safe area changes back, so that nothing is left to fit again.
        Util::SafeArea::ClearSafeAreaGObjects();
        loom::Screen::SetSafeArea(
            {0, 0, static_cast<float>(loom::Screen::width()), static_cast<float>(loom::Screen::height())});
        loom::Screen::SetOrientation(loom::ScreenOrientation::LandscapeLeft);
        Settings::ApplicationSettings::EnableSafeArea = false;
        VideoService::isDedicatedServer = nullptr;
    }
};
std::shared_ptr<loom::ui::UIGraph> Box(float x, float y, float w, float h) {
    auto g = std::make_shared<loom::ui::UIGraph>();
    g->SetXY(x, y);
    g->SetSize(w, h);
    return g;
}
}  // namespace

// Follows one bar through a first fit, an orientation change and a new safe area. Each fit must
// start from the values the bar had when registered, not from the result of the fit before.
TEST_F(UtilityTest, SafeAreaFitsEachObjectOnceFromWhereItWasRegistered) {
    loom::Rect safe{40, 10, 1000, 600};
    loom::Screen::SetSafeArea(safe);
    auto bar = Box(0, 0, 1136, 80);
    Util::SafeArea::RegisterSafeAreaGObject(bar.get());
    EXPECT_EQ(bar->xy(), loom::Vector2(40, 10));
    // The bar moves right by the 40 on the left, and its width gives up the same amount: 1136 - 40
    // = 1096.
    EXPECT_EQ(bar->width(), 1096.0f);
    // Each change of the screen fits again; the object must not drift and
    // shrink by the inset each time.
    Settings::ApplicationSettings::EnableSafeArea = true;
    loom::GameObject::Create("SafeArea")->AddComponent<FairyGUISafeArea>();
    Frames(3);
    loom::Screen::SetOrientation(loom::ScreenOrientation::LandscapeRight);
    Frames(1);
    // Fitting from the already fitted bar would give x 80 and width 1056 here.
    EXPECT_EQ(bar->xy(), loom::Vector2(40, 10));
    EXPECT_EQ(bar->width(), 1096.0f);
    safe = {0, 0, 1136, 640};
    loom::Screen::SetSafeArea(safe);
    Frames(1);
    // With no inset the bar returns to its registered place and full width, which works only
    // because those first values were kept.
    EXPECT_EQ(bar->xy(), loom::Vector2(0, 0));
    EXPECT_EQ(bar->width(), 1136.0f);
    // Disposed while still registered, so the refresh below meets an entry it has to pass over.
    bar->Dispose();
    Util::SafeArea::RefreshSafeAreaGObject(safe);  // a disposed object is skipped
    Util::SafeArea::ClearSafeAreaGObjects();
    EXPECT_EQ(Util::SafeArea::registeredCount(), 0u);
}

TEST_F(UtilityTest, OverlapIsStrictAndFullScreenChildrenFollowTheirView) {
    EXPECT_TRUE(Util::View::AABB_IsOverlapping(Box(0, 0, 10, 10).get(), Box(5, 5, 10, 10).get()));
    // The first box ends at x 10 where the second begins. A shared edge is not an overlap, neither
    // sideways nor, in the next check, downwards.
    EXPECT_FALSE(Util::View::AABB_IsOverlapping(Box(0, 0, 10, 10).get(), Box(10, 0, 10, 10).get()));
    EXPECT_FALSE(Util::View::AABB_IsOverlapping(Box(0, 0, 10, 10).get(), Box(0, 10, 10, 10).get()));

    auto main = std::make_shared<loom::ui::UIComponent>();
    main->SetSize(1136, 640);
    // A filler at index 0, which puts the spawner at index 1 and makes the insert position below
    // tell something.
    main->AddChild(Box(0, 0, 1, 1));
    auto spawner = Box(0, 0, 1, 1);
    main->AddChild(spawner);
    auto panel = Box(0, 0, 5, 5);
    Util::View::CreateFullScreenComponentAsChild(panel, spawner.get(), main.get());
    // The panel takes the spawner's index and pushes it up by one, so it is drawn just beneath the
    // spawner.
    EXPECT_EQ(main->GetChildIndex(panel.get()), 1);
    // The 5 × 5 panel is first stretched to the root's size. After that it follows the size of the
    // main view, as the next resize shows.
    EXPECT_EQ(panel->size(), loom::ui::UIRoot::inst()->size());
    main->SetSize(1000, 600);
    EXPECT_EQ(panel->size(), loom::Vector2(1000, 600));
    Util::Effect::CreateBlurFilter(panel.get(), 0.5f);
    ASSERT_TRUE(panel->filter().has_value());
    EXPECT_FLOAT_EQ(panel->filter()->blurSize, 0.5f);
}

TEST_F(UtilityTest, AttributeBadgesShowOneOrTwoAttributes) {
    // The page names have to match what ToString gives for an attribute, since the page is
    // compared with that text below.
    auto badge = [] {
        auto c = std::make_shared<loom::ui::UIComponent>();
        c->AddController("Attribute", {"Strength", "Tech", "Occult"});
        return c;
    };
    auto b1 = badge(), b2 = badge();
    struct Case {
        std::vector<EAttribute> attributes;
        bool first, second;
    } cases[] = {
        {{}, false, false},
        {{EAttribute::Tech}, true, false},
        {{EAttribute::Tech, EAttribute::Occult}, true, true},
        {{EAttribute::Occult, EAttribute::Tech, EAttribute::Strength}, true, false},
    };
    // The same two badges serve all cases in turn, so each call must also hide what the call
    // before it showed. Three attributes show only the first badge, unlike two.
    for (auto& c : cases) {
        QuillmoorFairyGUIUtility::ShowAttributes(c.attributes, b1.get(), b2.get());
        EXPECT_EQ(b1->visible(), c.first);
        EXPECT_EQ(b2->visible(), c.second);
        // The empty list has no first element, so the page is looked at only when a badge is
        // expected.
        if (c.first) {
            EXPECT_EQ(b1->GetController("Attribute")->selectedPage(),
                      QuillmoorFairyGUIUtility::ToString(c.attributes[0]));
        }
        if (c.second) {
            // Only one case shows the second badge, and its second attribute is Occult.
            EXPECT_EQ(b2->GetController("Attribute")->selectedPage(), "Occult");
        }
    }
}

TEST_F(UtilityTest, LineBreakingMovesPunctuationAndWordsOffTheWrongLineEnds) {
    loom::ui::UITextField probe;
    probe.SetText("国");
    float cjk = probe.lines()[0].width;  // every East Asian character has this width here
    // Makes a field with room for the given number of characters. The extra half unit keeps
    // rounding from pushing the last one over, and automatic height leaves the width fixed so that
    // the text wraps.
    auto field = [&](float chars) {
        auto t = std::make_shared<loom::ui::UITextField>();
        t->SetAutoSize(loom::ui::AutoSizeType::Height);
        t->SetWidth(cjk * chars + 0.5f);
        return t;
    };
    // Four characters a line: the full stop would begin line two.
    auto t = field(4);
    t->SetText("漢字漢字。漢字");
    ASSERT_EQ(t->lines()[1].charIndex, 4);
    // Line one held four characters and the stop was fifth. The break is put before the fourth
    // character, so line one keeps three and the stop no longer begins a line.
    EXPECT_EQ(GTextFieldExtension::FormatContent(t.get()), "漢字漢\n字。漢字")
        << "the kanji goes down with the stop";

    // An opening bracket at the end of a line after the first moves down.
    t = field(3);
    t->SetText("漢字漢字字「漢字");
    // The field wraps as three, three and two characters, with the bracket last on line two. A
    // break is written before the bracket only; the wrap after the third character is not turned
    // into one.
    EXPECT_EQ(GTextFieldExtension::FormatContent(t.get()), "漢字漢字字\n「漢字") << "soft wraps stay soft";
    // On the first line it stays.
    t = field(3);
    t->SetText("漢字「漢字");
    // The bracket is the third and last character of line one here, the case that is left alone.
    EXPECT_EQ(GTextFieldExtension::FormatContent(t.get()), "漢字「漢字");
    // Nothing to mend: unchanged.
    t = field(10);
    t->SetText("漢字漢字");
    EXPECT_EQ(GTextFieldExtension::FormatContent(t.get()), "漢字漢字");
}

TEST_F(UtilityTest, MuteAndUnmuteStoreThePreferenceAndRestoreTheVolume) {
    // Removes any stored volume so that unmuting has to use its default; the other channel gets a
    // stored 35 to compare with.
    loom::PlayerPrefs::DeleteKey("BGMVolume");
    loom::PlayerPrefs::SetFloat("SFXVolume", 35.0f);
    AudioService::MuteAudio("BGMVolume");
    EXPECT_EQ(loom::PlayerPrefs::GetInt("Mute_BGMVolume"), 1);
    EXPECT_EQ(AudioEngine::GetRTPCValue("BGMVolume"), 0.0f);
    AudioService::UnmuteAudio("BGMVolume");
    // The fallback of -1 tells a stored 0 from a missing key: unmuting writes the preference and
    // does not delete it.
    EXPECT_EQ(loom::PlayerPrefs::GetInt("Mute_BGMVolume", -1), 0);
    EXPECT_EQ(AudioEngine::GetRTPCValue("BGMVolume"), 100.0f) << "100 when no volume was stored";
    AudioService::MuteAudio("SFXVolume");
    AudioService::UnmuteAudio("SFXVolume");
    EXPECT_EQ(AudioEngine::GetRTPCValue("SFXVolume"), 35.0f);

    auto* cat = loom::GameObject::Create("Cat");
    // Muting has already made calls to the engine; clearing them leaves just the events posted
    // below.
    AudioEngine::ClearCalls();
    // An event without a name is dropped, so the list below has two entries for three calls.
    AudioService::PostEvent("", cat);
    AudioService::PostEvent("Play_Dash", cat);
    AudioService::PostButtonClickEvent();
    EXPECT_EQ(AudioEngine::PostedEvents(), (std::vector<std::string>{"Play_Dash", "Play_03000_UI_Click01"}));
    // The button click names no object of its own and is posted from the stage.
    EXPECT_EQ(AudioEngine::Calls().back().emitterName, "Stage");
}

TEST_F(UtilityTest, VideoServicePreparesPlaysAndForgetsTheClipOnStop) {
    auto* driverObject = loom::GameObject::Create("Video");
    auto* play = driverObject->AddComponent<VideoLoadAndPlay>();
    play->_audioSource = driverObject->AddComponent<loom::audio::AudioSource>();
    auto service = VideoService::InitializeStatic(play);
    auto clip = std::make_shared<loom::video::VideoClip>(loom::video::VideoClip{"intro", 1.0f});
    // Preparing takes some frames, so the clip is not ready straight after the call.
    auto prepared = service->PrepareVideoCoroutine(clip);
    EXPECT_FALSE(service->IsVideoPrepared(clip));
    Frames(3);
    EXPECT_TRUE(service->IsVideoPrepared(clip));
    EXPECT_NE(service->GetVideoPlayerTexture(), nullptr);
    int ends = 0;
    service->PlayVideo([&] { ++ends; }, false);
    // 1.2 s for a clip of one second: long enough to pass the end, and the callback must have run
    // exactly once.
    Frames(12);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(play->_audioSource->enabled()) << "the sound goes off at the end of the clip";
    service->StopVideo();
    // Stopping drops the prepared clip, so it has to be prepared again before it counts as ready.
    EXPECT_FALSE(service->IsVideoPrepared(clip));

    // Set before the second service is made. The predicate is static, and the fixture clears it
    // after the test.
    VideoService::isDedicatedServer = [] { return true; };
    auto server = VideoService::InitializeStatic(play);
    auto done = server->PrepareVideoCoroutine(clip);
    // The work is done on return, with no frames run, and the clip stays unprepared.
    EXPECT_TRUE(done.IsCompleted()) << "a server prepares nothing";
    EXPECT_FALSE(server->IsVideoPrepared(clip));
    EXPECT_EQ(server->GetVideoPlayerTexture(), nullptr);
}

TEST_F(UtilityTest, ObjectPoolHandsOutItsStockThenNewCopies) {
    // The pool finds its template by name, so the name has to be registered before the pool is
    // filled.
    loom::TemplateRegistry::Instance().Register("Spark", [](loom::GameObject&) {});
    auto* poolObject = loom::GameObject::Create("Pool");
    auto* pool = poolObject->AddComponent<Common::ObjectPool>();
    pool->InitAmount = 2;
    pool->pooledPrefab = "Spark";
    // Going past the stock is marked as not allowed. Even so, the third request below gets an
    // object; the difference is an error in the log.
    pool->_allowToExceedInitAmount = false;
    pool->InitPool();
    pool->InitPool();
    EXPECT_EQ(poolObject->childCount(), 2) << "a second fill does nothing";
    auto* holder = loom::GameObject::Create("Holder");
    loom::ScopedLogCapture log;
    auto* a = pool->GetObjectFromPool(holder->transform());
    auto* b = pool->GetObjectFromPool(holder->transform());
    EXPECT_FALSE(a->activeSelf()) << "the caller activates it";
    // Handing out moves an object under the given parent, so the two leave the pool's children and
    // join the holder's.
    EXPECT_EQ(holder->childCount(), 2);
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 0u);
    auto* c = pool->GetObjectFromPool(holder->transform());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u);
    // The extra copy goes back like the stock does. With c and b returned and a still out, the
    // pool again has two children.
    c->GetComponent<Common::PooledObject>()->ReturnToPool();
    b->GetComponent<Common::PooledObject>()->ReturnToPool();
    EXPECT_EQ(poolObject->childCount(), 2);
    EXPECT_FALSE(c->activeSelf());

    EXPECT_EQ(FairySpriteAnimationManager::GetSpriteAnimationGO("Spark"), nullptr) << "no manager yet";
}
