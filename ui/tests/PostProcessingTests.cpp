// Screen effects: the buff hook plays and stops the face-hug feedbacks, the
// cave script dims the background and shows the vignette, and calls without
// a manager only warn.

#include <gtest/gtest.h>

#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "ui/effects/PostProcessing.h"

namespace Quillmoor::test {
namespace {

struct PostProcessingTest : ::testing::Test {
    PostProcessingTest() : engine(loom::ManualClockOptions()) {
        loom::Log::SetStderrEnabled(false);
        scene = engine.scenes().CreateScene("Game");
        engine.scenes().SetActiveScene(scene);
    }
    ~PostProcessingTest() override {
        CharacterBuffVisualController::Local_SetPostProcessing = nullptr;
        loom::Log::SetStderrEnabled(true);
    }
    loom::Engine engine;
    loom::Scene* scene = nullptr;
};

TEST_F(PostProcessingTest, TheManagerSwitchesFeedbacksAndTheVignetteBothWays) {
    loom::ScopedLogCapture log;
    EXPECT_EQ(PostProcessingManager::Instance(), nullptr);
    PostProcessingManager::Local_ActivatePostProcessing(
        EPostProcessingType::FaceHug);  // nothing to switch yet
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "no manager to activate FaceHug"));

    auto* volume = loom::GameObject::Create("GlobalDungeonVolume", scene);
    volume->SetActive(false);
    auto* feedbacks = loom::GameObject::Create("FaceHug", scene)->AddComponent<ScreenFeedbackPlayer>();
    auto* manager = loom::GameObject::Create("PostProcessing", scene)->AddComponent<PostProcessingManager>();
    manager->globalDungeonVolume = volume;
    manager->faceHugPlayer = feedbacks;
    EXPECT_EQ(PostProcessingManager::Instance(), manager);

    // A buff's visuals on the local player switch it through the hook.
    ASSERT_TRUE(CharacterBuffVisualController::Local_SetPostProcessing);
    CharacterBuffVisualController::Local_SetPostProcessing(EPostProcessingType::FaceHug, true);
    EXPECT_TRUE(feedbacks->isPlaying());
    CharacterBuffVisualController::Local_SetPostProcessing(EPostProcessingType::FaceHug, false);
    EXPECT_FALSE(feedbacks->isPlaying());

    // The cave: a dimmed background and the vignette's volume on, off again after.
    auto* background =
        loom::GameObject::Create("Background", scene)->AddComponent<loom::render::SpriteRenderer>();
    auto* cave = loom::GameObject::Create("Cave", scene)->AddComponent<UFORuinsCavePostProcessing>();
    cave->Init(background);
    cave->ApplyPostProcessing();
    EXPECT_FLOAT_EQ(background->color().a, 0.5176471f);
    EXPECT_EQ(background->color().r, 1.0f);
    EXPECT_TRUE(volume->activeSelf());
    PostProcessingManager::Local_DeactivatePostProcessing(EPostProcessingType::DungeonVignette);
    EXPECT_FALSE(volume->activeSelf());
    EXPECT_TRUE(log->Contains("PostProcessingManager.ActivatePostProcessing: DungeonVignette"));
    EXPECT_TRUE(log->Contains("UFORuinsCavePostProcessing: Applying..."));
}

}  // namespace
}  // namespace Quillmoor::test
