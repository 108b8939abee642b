// The first map's hint overlay, driven by the tutorial quest's messages and
// the lesson events, and the how-to-play popup with its quest page.

#include <gtest/gtest.h>

#include "core/hub/events/TutorialEvents.h"
#include "core/tests/ScreenTestFixture.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/GameTutorial.h"
#include "generated/ui/Tutorial.h"
#include "generated/ui/UIBindings.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/minimap/MiniMapManager.h"
#include "ui/onboarding/TutorialHintScreens.h"
#include "ui/tests/RecordingParticles.h"

namespace Quillmoor::test {
namespace {

using Particle = IParticleManager::ParticleID;

// The view logics reach their services through static hooks, so the fixture points those hooks at
// its own members and a test reads or changes the members directly. The tests share no state
// beyond the hooks, since each one gets a fresh fixture.
class TutorialScreens : public ScreenTest {
protected:
    TutorialScreens() {
        loom::Log::SetStderrEnabled(false);
        RegisterTutorialScreens();
        StartScreens();
        GameTutorialViewLogic::messageSystem = [this] { return &messages; };
        TutorialViewLogic::currentQuestId = [this] { return questId; };
        LoadingScreenServices::Current().particleManager = [this] { return &particles; };
    }
    // The hooks hold lambdas that capture this fixture. They are cleared here, before the members
    // go, or a screen opened by a later test would call into a destroyed object.
    ~TutorialScreens() override {
        GameTutorialViewLogic::messageSystem = nullptr;
        TutorialViewLogic::currentQuestId = nullptr;
        LoadingScreenServices::Reset();
        loom::Log::SetStderrEnabled(true);
    }
    // Asks for exactly one entry, so a view that was opened twice fails the check just as a
    // missing one does.
    bool IsOpen(EViewLogicID id) const {
        const auto& open = Open();
        return std::count(open.begin(), open.end(), id) == 1;
    }
    GameTutorial::UI_GameTutorialView* Overlay() {
        return driver.Get<GameTutorial::UI_GameTutorialView>("GameTutorialView");
    }
    // The popup is only requested here; the view is looked up after two frames have run.
    void OpenOverlay() {
        ViewHelper::AddPopup(EViewLogicID::GameTutorial);
        Frames(2);
        ASSERT_TRUE(Overlay());
    }
    std::string State() { return Overlay()->m_State->selectedPage(); }
    void Say(const char* message, const char* parameter) { messages.Send("Quest", message, parameter); }

    loom::dialogue::MessageSystem messages;
    testing::RecordingParticles particles;
    // The popup test overwrites this before each opening, and the hook returns the value current
    // at the time of the call.
    std::string questId = "m00g000";
};

// Every case starts from the page "Skill". A row that expects "Skill" therefore proves that the
// message left the page alone, while "None" proves that it was taken down.
TEST_F(TutorialScreens, EachLessonShowsItsPageWithItsMarkerAndThePlayersAnswersClearIt) {
    OpenOverlay();
    auto* view = Overlay();
    struct Case {
        const char* message;
        const char* parameter;
        const char* page;                     // after the message, from page "Skill"
        loom::ui::UIGraph* holder = nullptr;  // the marker's holder, none when no marker
        float scale = 0.0f;
    };
    // Take the "Dash" row: the page goes from "Skill" to "Dash", and one Hint marker lands in
    // m_DashHintHolder at scale 1.8. "Aim" and "AutoAim" share a holder and a scale, so only the
    // page tells them apart.
    const Case cases[] = {
        {"Tutorial", "Move", "Joystick", view->m_JoystickHintHolder, 3.5f},
        {"Tutorial", "Dash", "Dash", view->m_DashHintHolder, 1.8f},
        {"Tutorial", "OpenMinimap", "Minimap", view->m_MinimapHintHolder, 4.0f},
        {"Tutorial", "Aim", "ShootManually", view->m_ShootHintHolder, 3.5f},
        {"Tutorial", "AutoAim", "ShootAuto", view->m_ShootHintHolder, 3.5f},
        {"Tutorial", "CollectVelkStones", "ExtractVelkStone", view->m_ExtractVelkStoneHintHolder, 1.8f},
        {"Tutorial", "UseItem", "UseItem", view->m_UseItemHintHolder, 1.8f},
        {"Tutorial", "EquipOutfit", "None"},
        {"Tutorial", "CollectedVelkStones", "None"},
        {"Tutorial", "GoToDestination", "Skill"},
        {"Tutorial", "Extract", "Skill"},
        {"Common", "Move", "None"},
        {"Common", "Dash", "None"},
        {"Common", "AutoAim", "None"},
        {"Common", "UseItem", "None"},
        {"Common", "KilledAllSmallBugs", "None"},
        {"Common", "OpenMinimap", "Skill"},  // the minimap page ends with the minimap's closing
        {"Common", "EquipOutfit", "Skill"},
        {"EnterZone", "Move", "Skill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + c.parameter);
        // Undoes the page of the case before. It is asserted because the rows expecting "Skill"
        // mean nothing from another start.
        hub->Publish<ShowSkillHintEvent>();
        ASSERT_EQ(State(), "Skill");
        // Emptied before the message goes out, so that the count below covers this case's marker
        // alone.
        particles.placed.clear();
        Say(c.message, c.parameter);
        EXPECT_EQ(State(), c.page);
        // A row without a holder must place no marker, whether its page was cleared or left
        // standing.
        if (!c.holder) {
            EXPECT_TRUE(particles.placed.empty());
            continue;
        }
        ASSERT_EQ(particles.placed.size(), 1u);
        EXPECT_EQ(particles.placed[0].id, Particle::Hint);
        EXPECT_EQ(particles.placed[0].holder, c.holder);
        EXPECT_EQ(particles.placed[0].scale, c.scale);
    }
}

TEST_F(TutorialScreens, TheLessonEventsSwitchTheirPagesAndTheOverlayStopsListeningWhenRemoved) {
    OpenOverlay();
    auto* view = Overlay();
    // The minimap lesson has to be up first. The map's opening then turns the page to
    // "CloseMiniMap", and its closing clears it.
    Say("Tutorial", "OpenMinimap");
    hub->Publish(MiniMapToggleEvent{true});
    EXPECT_EQ(State(), "CloseMiniMap");
    hub->Publish(MiniMapToggleEvent{false});
    EXPECT_EQ(State(), "None");

    Say("Tutorial", "Dash");
    // The small bug part has its own pages, apart from the overlay's state, and starts hidden when
    // the dash lesson comes up.
    EXPECT_EQ(view->m_DashSmallBug->selectedPage(), "hide");
    hub->Publish(ShowTutorialDashSmallBugHint{true});
    EXPECT_EQ(view->m_DashSmallBug->selectedPage(), "show");
    hub->Publish(ShowTutorialDashSmallBugHint{false});
    EXPECT_EQ(view->m_DashSmallBug->selectedPage(), "hide");
    EXPECT_EQ(State(), "Dash") << "the grab hint leaves the lesson's page";

    EXPECT_FALSE(view->m_MovementSpeedDecreaseHint->visible());
    hub->Publish<ShowShootMovementDecreaseEvent>();
    EXPECT_TRUE(view->m_MovementSpeedDecreaseHint->visible());

    // The message system belongs to this fixture. The count falling from 2 to 0 shows that the
    // overlay gave back both of its listeners.
    EXPECT_EQ(messages.ListenerCount(), 2u);
    hub->Publish(RemoveViewEvent{EViewLogicID::GameTutorial, {}});
    Frames(2);
    EXPECT_FALSE(IsOpen(EViewLogicID::GameTutorial));
    EXPECT_EQ(messages.ListenerCount(), 0u);
    Say("Tutorial", "Move");  // nothing listens any more
    // The hub side of the same check: there is nothing left to expect on, so the test passes if
    // the event does no harm after the view is gone.
    hub->Publish<ShowSkillHintEvent>();
}

TEST_F(TutorialScreens, TheHowToPlayPopupShowsTheQuestsPageAndClosesByButtonOrByItsToggle) {
    UIToggleMediator::Initialize(hub);
    UIToggleMediator::Register(EUIToggle::Tutorial);
    // Two quests, so that a page which ignored the current quest id would fail on one of them.
    for (const char* quest : {"m00g000", "camp003"}) {
        questId = quest;
        ViewHelper::AddPopup(EViewLogicID::Tutorial);
        Frames(2);
        auto* view = driver.Get<Tutorial::UI_TutorialView>("TutorialView");
        ASSERT_TRUE(view) << quest;
        EXPECT_EQ(view->m_QuestTutorial->m_page->selectedPage(), quest);
        ASSERT_TRUE(driver.Click("TutorialView/ConitnueButton"));
        Frames(2);
        EXPECT_FALSE(IsOpen(EViewLogicID::Tutorial)) << quest;
    }

    // Opened once more, still with the last quest of the loop, to try the way out that needs no
    // button.
    ViewHelper::AddPopup(EViewLogicID::Tutorial);
    Frames(2);
    UIToggleMediator::ToggleOn(EUIToggle::Tutorial);
    Frames(2);
    EXPECT_TRUE(IsOpen(EViewLogicID::Tutorial)) << "switching the toggle on keeps it";
    // Built by hand for a toggle other than the registered one, to show that the popup compares
    // the toggle before it closes.
    ResponseUIToggleEvent other;
    other.UIToggle = EUIToggle::Backpack;
    hub->Publish(other);
    Frames(2);
    EXPECT_TRUE(IsOpen(EViewLogicID::Tutorial)) << "another toggle's answer is not ours";
    UIToggleMediator::ToggleOff(EUIToggle::Tutorial);
    Frames(2);
    EXPECT_FALSE(IsOpen(EViewLogicID::Tutorial));
}

}  // namespace
}  // namespace Quillmoor::test
