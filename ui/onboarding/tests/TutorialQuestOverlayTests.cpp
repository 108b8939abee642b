// The first map's hint overlay as the shipped tutorial quest drives it: each
// lesson the quest stages puts its page (and marker) up, and each answer of
// the player's takes it down, read through the UI as a player would see it.

#include <gtest/gtest.h>

#include "core/hub/events/TutorialEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "generated/ui/GameTutorial.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/dialogue/tests/RecordingDialogueUI.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/minimap/MiniMapManager.h"
#include "ui/onboarding/TutorialHintScreens.h"
#include "ui/tests/RecordingParticles.h"

namespace Quillmoor::test {
namespace {

class TutorialQuestOverlay : public ScreenTest {
protected:
    TutorialQuestOverlay() {
        loom::Log::SetStderrEnabled(false);
        RegisterTutorialScreens();
        StartScreens();
        GameTutorialViewLogic::messageSystem = [this] { return &dialogue.messages(); };
        LoadingScreenServices::Current().particleManager = [this] { return &particles; };
        journal.Register(dialogue);
    }
    ~TutorialQuestOverlay() override {
        dialogue.StopAllConversations();
        GameTutorialViewLogic::messageSystem = nullptr;
        LoadingScreenServices::Reset();
        loom::Log::SetStderrEnabled(true);
    }
    // The player's answer, then the quest's next line up.
    void Answer(const char* message, const char* parameter, std::vector<loom::dialogue::Value> values = {}) {
        dialogue.messages().Send("Player", message, parameter, std::move(values));
        dialogue.Tick(3.0f);
        Frames(1);
    }
    std::string Page() { return driver.Page("GameTutorialView", "State"); }

    testing::RecordingParticles particles;
    loom::dialogue::testing::RecordingDialogueUI ui;  // outlives the conversations shown on it
    loom::dialogue::DialogueManager dialogue;
    loom::dialogue::QuestJournal journal{dialogue.messages()};
};

TEST_F(TutorialQuestOverlay, EachLessonOfTheShippedQuestShowsItsPageUntilThePlayerAnswers) {
    ASSERT_TRUE(dialogue.LoadDatabase(std::string(QUILLMOOR_SOURCE_DIR) +
                                      "/content/Data/Dialogue/TutorialQuests.json"));
    ViewHelper::AddPopup(EViewLogicID::GameTutorial);
    Frames(2);
    ASSERT_TRUE(driver.IsShown("GameTutorialView")) << driver.Dump();
    auto* view = driver.Get<GameTutorial::UI_GameTutorialView>("GameTutorialView");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(dialogue.StartConversation("m00g000/Lessons", nullptr, nullptr, &ui), nullptr);
    dialogue.Tick(3.0f);
    Frames(1);

    struct Step {
        const char* message;
        const char* parameter;
        const char* before;                   // the page while the lesson waits
        loom::ui::UIGraph* holder = nullptr;  // where its marker went, if it has one
    };
    const Step steps[] = {
        {"Common", "Move", "Joystick", view->m_JoystickHintHolder},
        {"Common", "Dash", "Dash", view->m_DashHintHolder},
        {"Common", "OpenMinimap", "CloseMiniMap"},  // the map opened: close it again
        {"EnterZone", "TutorialDestination", "None"},
        {"Common", "AutoAim", "ShootAuto", view->m_ShootHintHolder},
        {"Common", "EquipOutfit", "None"},
        {"Common", "KilledAllSmallBugs", "None"},
        {"Common", "TriggerExtract", "None"},
        {"Common", "Extract", "None"},
        {"Common", "UseItem", "UseItem", view->m_UseItemHintHolder},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.parameter);
        if (std::string(s.parameter) == "OpenMinimap") {
            ASSERT_EQ(Page(), "Minimap");
            hub->Publish(MiniMapToggleEvent{true});
        }
        EXPECT_EQ(Page(), s.before);
        if (s.holder) {
            ASSERT_FALSE(particles.placed.empty());
            EXPECT_EQ(particles.placed.back().holder, s.holder);
        }
        if (std::string(s.parameter) == "OpenMinimap") hub->Publish(MiniMapToggleEvent{false});
        Answer(s.message, s.parameter);
        if (std::string(s.parameter) == "KilledAllSmallBugs") {
            EXPECT_EQ(Page(), "None");
        }
    }
    EXPECT_EQ(Page(), "ExtractVelkStone") << "the stone lesson's page";
    EXPECT_EQ(particles.placed.back().holder, view->m_ExtractVelkStoneHintHolder);
    for (int64_t stones = 1; stones <= 3; ++stones)
        Answer("Set Quest Counter", "CollectionCurrent", {stones});
    Answer("Common", "Unrelated");  // the two closing lines pass by
    EXPECT_EQ(Page(), "None") << "all stones collected";
    Answer("Common", "ReachExtractionPortal");
    Answer("Common", "Unrelated");
    ASSERT_NE(journal.FindQuest("m00g000"), nullptr);
    EXPECT_EQ(journal.FindQuest("m00g000")->state(), loom::dialogue::QuestState::Success);
}

}  // namespace
}  // namespace Quillmoor::test
