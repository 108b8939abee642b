/*
 * Runs cameras, particles, camera rigs, widgets and sprite resolvers in a real engine with a small
 * scene. Each test starts with one tagged camera at (10, 5, -10) and a 1600 by 900 screen, and the
 * expected numbers follow from these. Tests that depend on time advance it with RunFrames and
 * explicit steps, so a moment is the sum of the steps before it. Several tests build on the state
 * their earlier checks left behind, so the order of their steps matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/render/widgets/Button.h"
#include "platform/render/widgets/Slider.h"

using namespace loom;
using namespace loom::render;

namespace {

struct RenderFixture : ::testing::Test {
    // The engine is built in the initializer list, so it exists before the body creates objects in
    // it.
    RenderFixture() : engine(Options()) {
        Screen::SetResolution(1600, 900, FullScreenMode::Windowed);
        auto* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->transform()->SetPosition({10, 5, -10});
        camera = go->AddComponent<Camera>();
        // Impulses are generated and cleared through static calls, not through the fixture.
        // Clearing at both ends keeps a shake from reaching the next test.
        CameraImpulse::Clear();
    }
    ~RenderFixture() override {
        CameraImpulse::Clear();
        // The destructor body runs before the members are destroyed, so the engine is still there
        // for this call. It keeps 1600 by 900 from carrying over.
        Screen::SetResolution(1920, 1080, FullScreenMode::FullScreenWindow);
    }
    static EngineOptions Options() {
        EngineOptions o;
        o.clock = std::make_unique<ManualClock>();
        o.fixedDeltaTime = 1.0f / 60.0f;
        return o;
    }
    // Each call makes a new texture and sprite, so comparing pointers is enough to tell two
    // sprites apart.
    static std::shared_ptr<Sprite> MakeSprite(const char* name, float pixels = 100) {
        return Sprite::Create(Texture2D::Create(name, 256, 256), Rect(0, 0, pixels, pixels), {0.5f, 0.5f},
                              100);
    }
    Engine engine;
    Camera* camera = nullptr;
};

TEST_F(RenderFixture, TheMainCameraIsTheFirstEnabledTaggedOneAndStopsBeingItAsItGoes) {
    EXPECT_EQ(Camera::main(), camera);
    auto* untagged = GameObject::Create("Side Camera")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera) << "only a tagged camera is the main one";
    auto* second = GameObject::Create("Second Camera");
    second->SetTag("MainCamera");
    auto* other = second->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera) << "of two, the first in the scene";
    // Disabling the component and deactivating its object must both take a camera out of the
    // choice, so each is tried on a different camera.
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), other);
    other->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr) << "none left enabled";
    camera->SetEnabled(true);
    other->gameObject()->SetActive(true);
    // Checked before and after the frame: the destroyed camera must lose its place at once, not
    // when the frame completes the destruction.
    Object::Destroy(camera->gameObject());
    EXPECT_EQ(Camera::main(), other) << "a camera on its way out is not the main one";
    engine.RunFrame();
    EXPECT_EQ(Camera::main(), other);
    // The tag arrives long after the component was added and must still count. From here on this
    // camera is a tagged one, despite the variable's name.
    untagged->gameObject()->SetTag("MainCamera");
    // Destroys just the component this time; its object stays in the scene with the tag, and must
    // not be taken for a camera.
    Object::Destroy(other);
    EXPECT_EQ(Camera::main(), untagged);
    engine.RunFrame();
    Object::Destroy(untagged->gameObject());
    engine.RunFrame();
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderFixture, CameraConvertsBetweenWorldAndScreen) {
    EXPECT_EQ(Camera::main(), camera);
    EXPECT_FLOAT_EQ(camera->aspect(), 16.0f / 9.0f);
    // The view is 10 high around (10, 5): the lower left corner is screen (0, 0).
    Vector3 corner = camera->WorldToScreenPoint({10.0f - 5.0f * 16.0f / 9.0f, 0.0f, 0.0f});
    EXPECT_NEAR(corner.x, 0.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-3f);
    EXPECT_NEAR(corner.z, 10.0f, 1e-5f) << "depth in front of the camera";
    // The view spans x from about 1.1 to 18.9 and y from 0 to 10, so the last point lies well
    // outside it: the conversion must not clamp to the screen. The depth in z travels along into
    // the way back.
    for (Vector3 p : {Vector3(10, 5, 0), Vector3(3.5f, 7.25f, 0), Vector3(-20, 40, 0)}) {
        Vector3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // A camera into a render texture uses the texture's size.
    auto target = std::make_shared<RenderTexture>(256, 256);
    camera->SetTargetTexture(target);
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
    // The texture is resized without being set on the camera again, so the aspect has to be read
    // from its current size: 1024 / 512 = 2.
    EXPECT_TRUE(target->SetSize(1024, 512));
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
    ScopedLogCapture log;
    // A refused size must leave the old one whole, so the width stays 1024.
    EXPECT_FALSE(target->SetSize(0, 512));
    EXPECT_EQ(target->width(), 1024);

    // A renderer is visible when a camera sees it.
    auto* sr = GameObject::Create("Icon")->AddComponent<SpriteRenderer>();
    sr->SetSprite(MakeSprite("icon"));
    // The render texture is still the target, so the view is 10 high and 20 wide, from x = 0 to
    // 20. An icon at 12 is inside, and one at 100 is far outside.
    sr->transform()->SetPosition({12, 6, 0});
    EXPECT_TRUE(sr->isVisible());
    sr->transform()->SetPosition({100, 6, 0});
    EXPECT_FALSE(sr->isVisible());
}

TEST_F(RenderFixture, ParticleSystemsLiveForTheirDurationWithChildren) {
    auto* root = GameObject::Create("Teleport");
    auto* ps = root->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = 0.5f;
    ps->main.playOnAwake = false;
    auto* child = GameObject::Create("Sparks", root)->AddComponent<ParticleSystem>();
    child->main.loop = false;
    child->main.duration = 2.5f;
    child->main.startLifetime = 0.5f;
    child->main.playOnAwake = false;
    // With children the longest duration counts, not the sum, and the particle lifetime of 0.5
    // isn't added.
    EXPECT_FLOAT_EQ(ps->Duration(), 2.5f);
    EXPECT_FLOAT_EQ(ps->Duration(false), 1.0f);

    ps->Play();
    EXPECT_TRUE(ps->isPlaying() && child->isPlaying());
    engine.RunFrames(100, 1.0 / 60.0);  // 1.67 s: the root's last particles died at 1.5 s
    EXPECT_FALSE(ps->IsAlive(false));
    EXPECT_TRUE(ps->IsAlive(true));
    // 220 frames make 3.67 s. The child emits until 2.5 s and its last particles die by 3.0 s, so
    // the whole tree is finished.
    engine.RunFrames(120, 1.0 / 60.0);
    EXPECT_FALSE(ps->IsAlive(true));
    EXPECT_TRUE(child->isStopped());

    // Stop lets the particles die out; clear removes them at once.
    ps->main.loop = true;
    ps->Play(false);
    // Gives the system time to emit. 0.2 s is shorter than the lifetime of 0.5 s, so particles are
    // still alive when Stop is checked.
    ps->Simulate(0.2f, false);
    ps->Stop(false);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive(false));
    ps->Clear(false);
    EXPECT_FALSE(ps->IsAlive(false));
}

TEST_F(RenderFixture, FollowRigTracksItsTargetAndShakes) {
    auto* cat = GameObject::Create("Cat");
    cat->transform()->SetPosition({3, 4, 0});
    auto* rig = GameObject::Create("Rig")->AddComponent<VirtualCamera>();
    rig->follow = cat->transform();
    rig->lens.orthographicSize = 7.0f;
    engine.RunFrames(1, 1.0 / 60.0);
    // The rig takes x and y from its target, but the camera keeps its own z of -10; at the
    // target's z of 0 it would sit in the plane of the scene.
    EXPECT_EQ(camera->transform()->position(), Vector3(3, 4, -10));
    EXPECT_FLOAT_EQ(camera->orthographicSize(), 7.0f);

    CameraImpulse::Generate({0.45f, 0.45f, 0}, 0.5f);
    engine.RunFrames(1, 1.0 / 60.0);  // a quarter of a 15 Hz wave: a full swing
    Vector3 shaken = camera->transform()->position();
    EXPECT_GT((Vector2(shaken) - Vector2(3, 4)).magnitude(), 0.1f);
    // With the frame before, 41 frames or 0.68 s have passed since the impulse, longer than the
    // 0.5 given to it. The exact comparison means that no offset may remain.
    engine.RunFrames(40, 1.0 / 60.0);
    EXPECT_EQ(camera->transform()->position(), Vector3(3, 4, -10)) << "the shake has faded";

    // Another rig of higher priority takes the main camera.
    auto* boss = GameObject::Create("Boss");
    boss->transform()->SetPosition({-8, 0, 0});
    auto* bossRig = GameObject::Create("BossRig")->AddComponent<VirtualCamera>();
    bossRig->follow = boss->transform();
    // The first rig still follows the cat, so the priority alone decides. One frame is enough, so
    // the camera jumps rather than glides.
    bossRig->priority = 20;
    engine.RunFrames(1, 1.0 / 60.0);
    EXPECT_EQ(camera->transform()->position(), Vector3(-8, 0, -10));
}

TEST_F(RenderFixture, WidgetsAndSpriteResolvers) {
    auto* bar = GameObject::Create("HealthBar");
    auto* fill = GameObject::Create("Fill", bar)->AddComponent<Image>();
    auto* slider = bar->AddComponent<Slider>();
    slider->fillImage = fill;
    slider->SetRange(0, 200);
    int changes = 0;
    // Connected after SetRange, so only the later SetValue calls can be counted.
    slider->onValueChanged.Connect([&](float) { ++changes; });
    slider->SetValue(50);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
    slider->SetValue(500);
    EXPECT_FLOAT_EQ(slider->value(), 200.0f) << "clamped into the range";
    // The call with 500 already stored 200, so this one changes nothing. The two notices are for 0
    // to 50 and 50 to 200.
    slider->SetValue(200);
    EXPECT_EQ(changes, 2) << "no change, no notice";
    fill->SetFillAmount(1.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);

    auto* button = GameObject::Create("Button")->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Connect([&] { ++clicks; });
    EXPECT_TRUE(button->Click());
    button->interactable = false;
    EXPECT_FALSE(button->Click());
    // Restored so that the disabled component is the only reason left for the next refusal.
    button->interactable = true;
    button->SetEnabled(false);
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(clicks, 1);

    auto front = MakeSprite("front"), back = MakeSprite("back");
    auto asset = std::make_shared<SpriteLibraryAsset>();
    asset->AddCategoryLabel(front, "Head", "Front");
    asset->AddCategoryLabel(back, "Head", "Back");
    auto* rigRoot = GameObject::Create("Rig");
    auto* library = rigRoot->AddComponent<SpriteLibrary>();
    auto* head = GameObject::Create("Head", rigRoot);
    auto* renderer = head->AddComponent<SpriteRenderer>();
    auto* resolver = head->AddComponent<SpriteResolver>();
    // The call fails, yet the choice is remembered: when the asset arrives below, the front sprite
    // appears without a second call.
    EXPECT_FALSE(resolver->SetCategoryAndLabel("Head", "Front")) << "no asset yet";
    library->SetSpriteLibraryAsset(asset);
    EXPECT_EQ(renderer->sprite(), front) << "a new asset resolves at once";
    EXPECT_TRUE(resolver->SetCategoryAndLabel("Head", "Back"));
    EXPECT_EQ(renderer->sprite(), back);
    resolver->SetCategoryAndLabel("", "");
    EXPECT_EQ(renderer->sprite(), nullptr) << "an empty label selects no sprite";

    // A renderer's material is its own copy.
    auto shared = std::make_shared<Material>("Dissolve");
    renderer->SetSharedMaterial(shared);
    // Asking for material() gives the renderer a copy and makes it the one in use, so
    // sharedMaterial() then returns the copy with 0.5 while the original still reads 0.
    renderer->material()->SetFloat("_DissolveAmount", 0.5f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_DissolveAmount"), 0.0f);
    EXPECT_FLOAT_EQ(renderer->sharedMaterial()->GetFloat("_DissolveAmount"), 0.5f);
}

}  // namespace
