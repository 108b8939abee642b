// The projectile visuals: the slash arc's side and roll, the flip and sector
// boundaries, and the per-frame mirrors.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "combat/projectiles/ProjectileSpawner.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Sprite.h"
#include "ui/projectiles/ProjectileVisuals.h"

namespace Quillmoor::test {
namespace {

using loom::Quaternion;
using loom::Vector3;

// A quaternion and its negative are the same rotation, hence the absolute value; it also makes a
// roll of 360 equal to one of 0. The limit 0.99999 allows a difference of about half a degree.
bool SameRotation(Quaternion q, Vector3 euler) {
    return std::fabs(Quaternion::Dot(q, Quaternion::Euler(euler))) > 0.99999f;
}

// Fixture with an engine on a manual clock and one active scene. Tests build small object trees
// with Make, wire the components' fields by hand and call them directly, or run frames with a
// fixed step where the component works over time.
struct ProjectileVisuals : ::testing::Test {
    ProjectileVisuals() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("Visuals");
        engine.scenes().SetActiveScene(scene);
    }
    ~ProjectileVisuals() override { loom::Log::SetStderrEnabled(true); }
    loom::GameObject* Make(const char* name, loom::GameObject* parent = nullptr) {
        // Without a parent the object becomes a root of the scene, so its local and world rotation
        // are the same.
        return parent ? loom::GameObject::Create(name, parent) : loom::GameObject::Create(name, scene);
    }
    loom::Engine engine;
    loom::Scene* scene = nullptr;
};

TEST_F(ProjectileVisuals, TheSlashIsDrawnOnTheSideItWasSwungTo) {
    auto* root = Make("Slash");
    auto* slash = root->AddComponent<SlashProjectileTransform>();
    slash->_display = Make("Display", root)->transform();
    slash->_slashDisplay = Make("SlashDisplay", root)->transform();
    // The side is left for 90 <= angle < 270, and the revert flag swaps it. The left side rolls
    // the slash by 360 - angle, so 90 gives 270 and a reverted 0 gives 360. The right side uses
    // the angle itself, so 270 stays 270. Left goes with the tilt 225 and offset -0.5, right with
    // 45 and 0.95.
    struct Case {
        float angle;
        bool revert;
        float slashZ;
        Vector3 display;
        float offset;
    };
    const Case cases[] = {
        {180.0f, false, 180.0f, {225, 180, 90}, -0.5f},
        {0.0f, false, 0.0f, {45, 180, 90}, 0.95f},
        {180.0f, true, 180.0f, {45, 180, 90}, 0.95f},
        {0.0f, true, 360.0f, {225, 180, 90}, -0.5f},
        // 270 is right for the slash: 90 <= angle < 270 is left.
        {270.0f, false, 270.0f, {45, 180, 90}, 0.95f},
        {90.0f, false, 270.0f, {225, 180, 90}, -0.5f},
    };
    for (const Case& c : cases) {
        // Set before Apply, which picks the side from it.
        slash->RevertSlashDirection = c.revert;
        slash->Apply(c.angle);
        const std::string at = "angle " + std::to_string(c.angle) + (c.revert ? " reverted" : "");
        EXPECT_TRUE(SameRotation(slash->_slashDisplay->localRotation(), {0, 0, c.slashZ})) << at;
        EXPECT_TRUE(SameRotation(slash->_display->localRotation(), c.display)) << at;
        EXPECT_EQ(slash->_display->localPosition(), Vector3(0, 0, c.offset)) << at;
    }

    // Through the record: fired straight left.
    slash->RevertSlashDirection = false;
    Core::Projectiles::ProjectileNetworkData data;
    // Straight left is an angle of 180, so the activation has to end in the same display rotation
    // as the first case of the table.
    data.FireDirection = Vector3(-1, 0, 0);
    Core::Projectiles::ProjectileContext context(nullptr, 0, nullptr);
    slash->Local_OnActivate(context, data);
    EXPECT_FLOAT_EQ(ProjectileVisualMath::FireAngle({-1, 0, 0}), 180.0f);
    EXPECT_TRUE(SameRotation(slash->_display->localRotation(), {225, 180, 90}));
}

TEST_F(ProjectileVisuals, LeftBoundariesDifferBetweenTheFlipAndTheRollMirror) {
    auto* root = Make("Flip");
    auto* flip = root->AddComponent<FlipProjectileTransform>();
    flip->_display = Make("Display", root)->transform();
    flip->_display->SetLocalScale({2, 3, 4});
    // The two helpers disagree at exactly 270: the flip counts it as right, the roll mirror as
    // left. The roll mirror also takes angles outside one turn, so -90 counts as 270 and 450 as
    // 90.
    struct Case {
        float angle;
        bool flipLeft;  // 90 <= a < 270
        bool rollLeft;  // 90 <= a <= 270
    };
    const Case cases[] = {{89.9f, false, false}, {90.0f, true, true},   {269.9f, true, true},
                          {270.0f, false, true}, {-90.0f, false, true}, {450.0f, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(FlipXWithZRotation::IsToTheLeft(c.angle), c.rollLeft) << c.angle;
        if (c.angle < 0.0f || c.angle >= 360.0f) continue;  // fire angles are in [0, 360)
        EXPECT_EQ(FlipProjectileTransform::IsFacingLeft(c.angle), c.flipLeft) << c.angle;
        // The sign comes from the side and not from the previous state. 90 and 269.9 follow each
        // other, both on the left, and both must give -4; negating the current scale each time
        // would give 4 for the second.
        flip->Apply(c.angle);
        // The default axis flips only z, and only its sign.
        EXPECT_EQ(flip->_display->localScale(), Vector3(2, 3, c.flipLeft ? -4.0f : 4.0f)) << c.angle;
    }
    // With the flip on the value is multiplied, -3 by 2 giving -6. With it off the value comes
    // back as it is, even though the factor is 0.
    EXPECT_EQ(FlipProjectileTransform::TryFlipAxis(true, -3.0f, 2.0f), -6.0f);
    EXPECT_EQ(FlipProjectileTransform::TryFlipAxis(false, -3.0f, 0.0f), -3.0f);

    // The roll mirror each frame, from the object's world roll.
    auto* mirror = root->AddComponent<FlipXWithZRotation>();
    mirror->_displayTransform = Make("Mirrored", root)->transform();
    root->transform()->SetLocalEulerAngles({0, 0, 270});
    // The mirror is updated by the frame and not by the change of angle, so a frame has to run
    // between setting the roll and reading the display.
    engine.RunFrames(1, 0.1);
    EXPECT_TRUE(SameRotation(mirror->_displayTransform->localRotation(), {-90, 180, 0}));
    root->transform()->SetLocalEulerAngles({0, 0, 10});
    engine.RunFrames(1, 0.1);
    // A roll of 10 is on the right, so the mirror must turn back from -90 to 90 and not keep its
    // last side.
    EXPECT_TRUE(SameRotation(mirror->_displayTransform->localRotation(), {90, 180, 0}));
}

TEST_F(ProjectileVisuals, TheFirstSectorHoldingTheAngleWinsAndNoneChangesNothing) {
    auto* root = Make("Directional");
    auto* directional = root->AddComponent<DirectionalSpriteProjectileTransform>();
    auto* renderer = root->AddComponent<loom::render::SpriteRenderer>();
    directional->_spriteRenderer = renderer;
    auto sector = [](float from, float to, bool flip) {
        auto s = std::make_shared<DirectionalSprite>();
        s->FromDirection = from;
        s->ToDirection = to;
        s->isFlip = flip;
        return s;
    };
    // The sectors overlap on purpose and include both ends. 90 lies in all three and 60 in the
    // first and third, yet the first wins; 91 lies in the second and third and gives the second;
    // 180 is still in the second; 200 is in none and gives -1.
    directional->_sprites = {sector(0, 90, false), sector(90, 180, true), sector(45, 135, false)};
    struct Case {
        float angle;
        int chosen;
    };
    for (const Case& c : {Case{90, 0}, Case{60, 0}, Case{91, 1}, Case{180, 1}, Case{200, -1}}) {
        // Reset for each case, because the sector chosen for 180 leaves the flip on and the case
        // of 200 must show that nothing was touched.
        renderer->SetFlipX(false);
        EXPECT_EQ(directional->SetDirectionalSprite(c.angle), c.chosen) << c.angle;
        EXPECT_EQ(renderer->flipX(), c.chosen == 1) << c.angle;
    }

    // An empty list of random sprites leaves the renderer's sprite alone.
    auto* random = root->AddComponent<RandomSprite>();
    random->spriteRenderer = renderer;
    auto shown = loom::render::Sprite::Create(nullptr, {0, 0, 1, 1}, {0.5f, 0.5f});
    renderer->SetSprite(shown);
    random->ChooseRandomSprite();
    // Compares the pointer, so replacing the sprite with an equal one would fail as well.
    EXPECT_EQ(renderer->sprite(), shown);
}

TEST_F(ProjectileVisuals, AHitSwapsTheDisplaysAndTheFadeShrinksTheVisualAway) {
    auto* root = Make("Visual");
    // The object is off while its fields are filled in, so that switching it on puts the wired
    // displays into their starting state: projectile shown, hit effect hidden.
    root->SetActive(false);
    auto* visual = root->AddComponent<ProjectileVisual>();
    auto* display = Make("Display", root);
    auto* hit = Make("Hit", root);
    visual->_projectileDisplay = display;
    visual->_onHitEffectDisplay = hit;
    root->SetActive(true);
    EXPECT_TRUE(display->activeSelf());
    EXPECT_FALSE(hit->activeSelf());
    visual->ShowHitEffect();
    EXPECT_FALSE(display->activeSelf());
    EXPECT_TRUE(hit->activeSelf());
    visual->FadeOut(false);
    // Two steps of 0.1 seconds land inside the fade, where the scale must lie strictly between 1
    // and 0.
    engine.RunFrames(2, 0.1);
    const float midway = root->transform()->localScale().x;
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 1.0f);
    engine.RunFrames(3, 0.1);
    // After 0.5 seconds in total the scale must be exactly zero, not merely close to it.
    EXPECT_EQ(root->transform()->localScale(), Vector3::zero());
    EXPECT_TRUE(root->activeSelf()) << "kept out of the pool when not asked";
}

// The shipped test projectile, read as the content layer reads it.
TEST_F(ProjectileVisuals, TheShippedTestProjectileSlashesLeftAndPicksTheLeftSector) {
    // The component types are registered before the document is, since the template refers to them
    // by name.
    RegisterProjectileVisualComponents();
    loom::render::RegisterComponents();
    std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/Templates/TestSlashProjectile.json");
    std::stringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str());
    // Sets the name under which the template is registered, so that the Instantiate call below
    // finds it.
    doc["name"] = "Templates/TestSlashProjectile.json";
    std::vector<std::string> errors;
    ASSERT_TRUE(loom::TemplateDocument::Register(doc.dump(), "test projectile", &errors))
        << ::testing::PrintToString(errors);
    auto* visual = loom::Instantiate("Templates/TestSlashProjectile.json");
    ASSERT_NE(visual, nullptr);
    Core::Projectiles::ProjectileNetworkData data;
    data.FireDirection = Vector3(-1, 0, 0);
    Core::Projectiles::ProjectileContext context(nullptr, 0, nullptr);
    // The true also takes in components on inactive children. The cast then picks those that react
    // to activation, whatever their concrete type, so the test does not depend on how many the
    // template has.
    for (auto* component : visual->GetComponentsInChildren<loom::Component>(true))
        if (auto* v = dynamic_cast<IProjectileBaseVisualComponent*>(component))
            v->Local_OnActivate(context, data);
    auto* slash = visual->GetComponent<SlashProjectileTransform>();
    ASSERT_NE(slash, nullptr);
    EXPECT_TRUE(SameRotation(slash->_display->localRotation(), {225, 180, 90}));
    EXPECT_EQ(slash->_display->localPosition(), Vector3(0, 0, -0.5f));
    // Searched in the children too, because the template may keep its sprite below the root, while
    // the slash component is expected on the root itself.
    auto* renderer = visual->GetComponentInChildren<loom::render::SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->flipX()) << "the left sector mirrors the sprite";
}

}  // namespace
}  // namespace Quillmoor::test
