// The agent's displayed weapon models: at most four at a time, sorted above
// the character, and the look-direction part's angles.

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/render/SpriteRenderer.h"
#include "weapons/display/AgentWeaponDisplay.h"
#include "weapons/display/WeaponDisplayAsset.h"

namespace Quillmoor::Weapons::Display {
namespace {

// Counts the OnRender calls it receives, so a test can tell that a render pass reached the object
// holding it. It derives from the engine component class so that AddComponent can attach it, and
// from the display interface so that display code can call it.
class RenderCount : public loom::Component, public Core::Weapons::Display::IWeaponDisplayComponent {
public:
    LOOM_COMPONENT(RenderCount)
    void Initialize(const WeaponDisplayContext&) override {}
    void OnRender(const WeaponDisplayContext&) override { ++rendered; }
    int rendered = 0;
};

TEST(AgentWeaponDisplay, ASwitchReplacesTheFourModelsAndAModellessAssetLeavesNoneButTheGunStillRenders) {
    loom::Engine engine;
    // The asset below finds its model by this key, so the template has to be registered before the
    // first override. The Blade child gives the model a sprite whose sorting order can be checked.
    loom::TemplateRegistry::Instance().Register("Test/WeaponModel", [](loom::GameObject& root) {
        root.AddComponent<WeaponDisplay>();
        loom::GameObject::Create("Blade", &root)->AddComponent<loom::render::SpriteRenderer>();
    });
    auto* agent = loom::GameObject::Create("Agent");
    auto* display = agent->AddComponent<AgentWeaponDisplay>();
    // Each slot gets a Rig object of its own, because the children are counted per slot; one
    // shared rig would gather all four models.
    for (auto& parent : display->_activeWeaponDisplayParents)
        parent = loom::Handle<loom::Transform>(loom::GameObject::Create("Rig", agent)->transform());
    // The gun hangs from the agent and not from a rig, so replacing or clearing the four models
    // does not touch it.
    auto* gunObject = loom::GameObject::Create("CollectionGun", agent);
    auto* gun = gunObject->AddComponent<WeaponDisplay>();
    auto* gunPart = gunObject->AddComponent<RenderCount>();
    gun->Initialize(display->Context());
    display->_collectionGunDisplayInstance = loom::Handle<WeaponDisplay>(gun);

    WeaponDisplayAsset modelled;
    modelled.WeaponDisplayPrefab.key = "Test/WeaponModel";
    // The second pass overrides with the same asset again. If the old models stayed, each rig
    // would hold two children and the count of 1 would fail.
    for (int change = 0; change < 2; ++change) {
        display->Local_OverrideWeaponDisplayInstance(&modelled);
        // Pending destruction is carried out before the rigs are counted, so models dropped by the
        // override are no longer among the children.
        engine.FlushDestroyed();
        for (size_t i = 0; i < 4; ++i) {
            loom::Transform* rig = display->ActiveWeaponDisplayParents()[i].Get();
            ASSERT_EQ(rig->childCount(), 1) << "change " << change << ", rig " << i;
            WeaponDisplay* model = display->ActiveWeaponDisplayInstances()[i].Get();
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->transform()->parent(), rig);
            for (auto* sprite : model->GetComponentsInChildren<loom::render::SpriteRenderer>(true))
                EXPECT_EQ(sprite->sortingOrder(), WeaponDisplaySortingOrder);
        }
    }
    WeaponDisplayAsset modelless;
    display->Local_OverrideWeaponDisplayInstance(&modelless);
    engine.FlushDestroyed();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(display->ActiveWeaponDisplayInstances()[i].Get(), nullptr);
        EXPECT_EQ(display->ActiveWeaponDisplayParents()[i]->childCount(), 0);
    }
    // All four slots are empty here, so the pass has to get past null instances and still render
    // the gun exactly once.
    display->Local_RenderAllWeaponDisplayInstances();
    EXPECT_EQ(gunPart->rendered, 1);
}

TEST(FollowLookDirection, TheAngleIsMeasuredFromStraightDownCounterClockwise) {
    const struct {
        loom::Vector3 look;
        float degrees;
    } cases[] = {{{0, -1, 0}, 0.0f}, {{0, 1, 0}, 180.0f}, {{-1, 0, 0}, -90.0f}, {{1, 0, 0}, 90.0f}};
    // Right is a quarter turn counter-clockwise from down, hence +90, and left is -90. Straight up
    // must come out as +180: the comparison is on the raw number, so -180 would fail although it
    // is the same direction.
    for (const auto& c : cases)
        EXPECT_NEAR(FollowLookDirection::AngleFromDown(c.look), c.degrees, 1e-4f)
            << c.look.x << " " << c.look.y;

    loom::Engine engine;
    auto* model = loom::GameObject::Create("Model");
    auto* follow = model->AddComponent<FollowLookDirection>();
    auto* barrel = loom::GameObject::Create("Barrel", model);
    follow->_rotateTarget = loom::Handle<loom::Transform>(barrel->transform());
    WeaponDisplayContext context;
    context.LookDirection_Normalized = {1, 0, 0};
    follow->OnRender(context);
    EXPECT_NEAR(barrel->transform()->eulerAngles().z, 90.0f, 1e-3f);
    // A skill that asks the weapon to look up points it up whatever the look.
    context.IsInSkillDuration = context.IsLookUpInSkillDuration = true;
    // The look still points right, which gave 90 above. Reading 180, the table's angle for up,
    // shows that the two skill flags together override the look.
    follow->OnRender(context);
    EXPECT_NEAR(barrel->transform()->localEulerAngles().z, 180.0f, 1e-3f);
}

TEST(FacingParts, TheShownModelSortingAndFlipFollowTheLookQuadrant) {
    loom::Engine engine;
    auto* model = loom::GameObject::Create("Model");
    auto made = [model](const char* name) {
        return loom::Handle<loom::GameObject>(loom::GameObject::Create(name, model));
    };
    auto* sorting = model->AddComponent<FollowPlayerSortingOrder>();
    sorting->_targetSortingGroup =
        loom::Handle<loom::render::SortingGroup>(model->AddComponent<loom::render::SortingGroup>());
    auto* pair = model->AddComponent<FrontAndBackDisplayToggle>();
    pair->_frontDisplay = made("Front");
    pair->_backDisplay = made("Back");
    // This toggle has no back display, so the two rows that look up also run it with an empty
    // handle.
    auto* frontOnly = model->AddComponent<FrontAndBackDisplayToggle>();
    frontOnly->_frontDisplay = made("Lone");
    frontOnly->_flipY = false;
    auto* four = model->AddComponent<FrontBackLeftRightDisplayToggle>();
    four->_frontLeftDisplay = made("FL");
    four->_frontRightDisplay = made("FR");
    four->_backLeftDisplay = made("BL");
    four->_backRightDisplay = made("BR");
    const struct {
        // Each look has length 1, since 0.36 + 0.64 = 1. A negative y means front and a negative x
        // means left.
        loom::Vector3 look;
        bool front, left;
    } cases[] = {{{-0.6f, -0.8f, 0}, true, true},
                 {{0.6f, -0.8f, 0}, true, false},
                 {{-0.6f, 0.8f, 0}, false, true},
                 {{0.6f, 0.8f, 0}, false, false}};
    // The same parts serve all four rows, so each row must also undo the last one: Front is shown
    // in the second row and has to be hidden again in the third.
    for (const auto& c : cases) {
        WeaponDisplayContext context;
        context.LookDirection_Normalized = c.look;
        for (Core::Weapons::Display::IWeaponDisplayComponent* part :
             std::initializer_list<Core::Weapons::Display::IWeaponDisplayComponent*>{sorting, pair, frontOnly,
                                                                                     four})
            part->OnRender(context);
        SCOPED_TRACE(std::to_string(c.look.x) + " " + std::to_string(c.look.y));
        EXPECT_EQ(sorting->_targetSortingGroup->sortingOrder, c.front ? 1 : 0);
        EXPECT_EQ(pair->_frontDisplay->activeSelf(), c.front);
        EXPECT_EQ(pair->_backDisplay->activeSelf(), !c.front);
        loom::GameObject* shown = c.front ? pair->_frontDisplay.Get() : pair->_backDisplay.Get();
        // The flip is a negative y scale on the shown model. For the look (0.6, -0.8) Front is
        // shown with y = -1; for (-0.6, -0.8) it is back at 1.
        EXPECT_EQ(shown->transform()->localScale().y, c.left ? 1.0f : -1.0f);
        EXPECT_EQ(frontOnly->_frontDisplay->transform()->localScale().y, 1.0f) << "no flip without _flipY";
        // The four conditions exclude each other, so exactly one of the four models is active in
        // each row.
        EXPECT_EQ(four->_frontLeftDisplay->activeSelf(), c.front && c.left);
        EXPECT_EQ(four->_frontRightDisplay->activeSelf(), c.front && !c.left);
        EXPECT_EQ(four->_backLeftDisplay->activeSelf(), !c.front && c.left);
        EXPECT_EQ(four->_backRightDisplay->activeSelf(), !c.front && !c.left);
    }
}

}  // namespace
}  // namespace Quillmoor::Weapons::Display
