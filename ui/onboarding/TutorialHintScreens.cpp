/*
 * Shows the lesson hints over a running game and the how-to-play popup. TutorialHintFor maps a
 * dialogue message to a page, a particle holder and a scale; GameTutorialViewLogic listens for
 * such messages and applies the result, while hub events switch its pages directly.
 * TutorialViewLogic picks its page by the current quest and closes on its button or on a refused
 * toggle. Hub subscriptions are kept in tokenList, but the dialogue listener is removed by hand
 * through Unregister.
 */
#include "ui/onboarding/TutorialHintScreens.h"

#include <array>

#include "core/hub/IMessageHub.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/Logger.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "generated/ui/GameTutorial.h"
#include "generated/ui/Tutorial.h"
#include "missions/DialogueBridges.h"
#include "net/context/GameContext.h"
#include "platform/ui/Controller.h"
#include "ui/loading/LoadingScreens.h"
#include "ui/minimap/MiniMapManager.h"

namespace Quillmoor {

namespace {

// The views point at string literals, so the table can be constexpr. An empty holder means that
// only the page changes and no particle is placed, which leaves the scale unused.
struct HintRow {
    std::string_view parameter, page, holder;
    float scale;
};
// The "Tutorial" lessons that show a hint; the last two only clear it.
constexpr std::array<HintRow, 9> kLessonHints{{
    {"Move", "Joystick", "JoystickHintHolder", 3.5f},
    {"Dash", "Dash", "DashHintHolder", 1.8f},
    {"OpenMinimap", "Minimap", "MinimapHintHolder", 4.0f},
    {"Aim", "ShootManually", "ShootHintHolder", 3.5f},
    {"AutoAim", "ShootAuto", "ShootHintHolder", 3.5f},
    {"CollectVelkStones", "ExtractVelkStone", "ExtractVelkStoneHintHolder", 1.8f},
    {"UseItem", "UseItem", "UseItemHintHolder", 1.8f},
    {"EquipOutfit", "None", "", 0.0f},
    {"CollectedVelkStones", "None", "", 0.0f},
}};
// The player's answers that end the lesson's hint.
constexpr std::array<std::string_view, 5> kDoneAnswers{"Move", "Dash", "AutoAim", "UseItem",
                                                       "KilledAllSmallBugs"};

}  // namespace

// An empty page means the message is no concern of the overlay, while "None" is a real page that
// clears it. "Tutorial"/"Dash" gives page "Dash" at "DashHintHolder" with scale 1.8,
// "Common"/"Dash" gives "None", and an unlisted parameter gives an empty hint.
TutorialHint TutorialHintFor(std::string_view message, std::string_view parameter) {
    if (message == "Common") {
        for (std::string_view done : kDoneAnswers)
            if (done == parameter) return {"None", "", 0.0f};
        return {};
    }
    if (message != "Tutorial") return {};
    for (const HintRow& row : kLessonHints)
        if (row.parameter == parameter) return {std::string(row.page), std::string(row.holder), row.scale};
    return {};
}

// ---- the hint overlay ----

GameTutorialViewLogic::GameTutorialViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id) {}

// Covers destruction without a preceding OnBeforeRemove, because the dialogue system holds a raw
// pointer to this object.
GameTutorialViewLogic::~GameTutorialViewLogic() {
    Unregister();
}

void GameTutorialViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    view_ = RootAs<GameTutorial::UI_GameTutorialView>();
    if (messageHub) {
        // Opening the minimap asks the player to close it again; closing it clears the page.
        tokenList.push_back(messageHub->Subscribe<MiniMapToggleEvent>(
            [this](const MiniMapToggleEvent& e) { ShowPage(e.IsMiniMapOpened ? "CloseMiniMap" : "None"); }));
        // Uses a controller of its own, so this hint can show beside whatever page m_State has.
        tokenList.push_back(messageHub->Subscribe<ShowTutorialDashSmallBugHint>(
            [this](const ShowTutorialDashSmallBugHint& e) {
                if (view_ && view_->m_DashSmallBug)
                    view_->m_DashSmallBug->SetSelectedPage(e.IsShow ? "show" : "hide");
            }));
        tokenList.push_back(messageHub->Subscribe<ShowSkillHintEvent>([this] { ShowPage("Skill"); }));
        tokenList.push_back(messageHub->Subscribe<ShowShootMovementDecreaseEvent>([this] {
            if (view_ && view_->m_MovementSpeedDecreaseHint)
                view_->m_MovementSpeedDecreaseHint->SetVisible(true);
        }));
    }
    // If the popup is created again, the old registration goes before messages_ is overwritten.
    Unregister();
    messages_ = CurrentMessages();
    if (messages_) {
        messages_->AddListener(this, "Tutorial");
        messages_->AddListener(this, "Common");
    }
}

void GameTutorialViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    Unregister();
}

loom::dialogue::MessageSystem* GameTutorialViewLogic::CurrentMessages() {
    // A link that is set is used alone, even when it returns null.
    return messageSystem ? messageSystem() : Missions::DialogueSystemUtilities::Messages();
}

void GameTutorialViewLogic::Unregister() {
    // The round's dialogue system may have gone first; it then holds no
    // listeners any more.
    if (messages_ && CurrentMessages() == messages_) messages_->RemoveListener(this);
    // Turns a second call into a no-op, as happens when OnBeforeRemove is followed by the
    // destructor.
    messages_ = nullptr;
}

void GameTutorialViewLogic::OnMessage(const loom::dialogue::MessageArgs& messageArgs) {
    const TutorialHint hint = TutorialHintFor(messageArgs.message, messageArgs.parameter);
    // Messages without a hint leave the current page standing instead of clearing it.
    if (hint.page.empty()) return;
    ShowPage(hint.page);
    // The clearing pages stop here, as they name no holder for a particle.
    if (hint.holder.empty() || !view_) return;
    PlaceScreenParticle(IParticleManager::ParticleID::Hint, view_->GetChild<loom::ui::UIGraph>(hint.holder),
                        hint.scale);
}

// Does nothing before CreatePopup has set the view, or when the view lacks the state controller.
void GameTutorialViewLogic::ShowPage(const std::string& page) {
    if (view_ && view_->m_State) view_->m_State->SetSelectedPage(page);
}

// ---- the how-to-play popup ----

TutorialViewLogic::TutorialViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id) {}

void TutorialViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    TutorialView = RootAs<Tutorial::UI_TutorialView>();
    using Localization::FontType;
    // Only a check: the first missing font logs one error and ends the loop, and the popup opens
    // regardless.
    for (FontType type : {FontType::HeaderGeneral, FontType::ParagraphGeneral}) {
        const Localization::FontAsset* font = Localization::LocalizationManager::GetFontAsset(type);
        if (!font || font->sourceFontFile.empty()) {
            Logger::LogError("Font Style Fetch Error.");
            break;
        }
    }
    if (TutorialView && TutorialView->m_ConitnueButton)
        TutorialView->m_ConitnueButton->onClick.Set([this] { CallRemoveSelf(); });
    if (messageHub)
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
    // The link wins when set, then the session's quest id. With neither, the empty string is still
    // passed on as the page name.
    std::string questId;
    if (currentQuestId) {
        questId = currentQuestId();
    } else if (const auto& props = Maps::Models::GameContext::SessionProps(); props && props->QuestId) {
        questId = *props->QuestId;
    }
    if (TutorialView && TutorialView->m_QuestTutorial && TutorialView->m_QuestTutorial->m_page)
        TutorialView->m_QuestTutorial->m_page->SetSelectedPage(questId);
    Logger::Log("TutorialViewLogic.CreatePopup");
}

void TutorialViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    // Responses for other toggles are ignored, and so is one that allows the tutorial to be on.
    if (e.UIToggle == EUIToggle::Tutorial && !e.CanToggleOn) CallRemoveSelf();
}

void TutorialViewLogic::CloseButtonOnClick() {
    // Goes through the mediator and does not remove the popup itself, unlike the continue button.
    UIToggleMediator::ToggleOff(EUIToggle::Tutorial);
}

// RegisterOnboardingScreens calls this; each factory builds a new view logic per request.
void RegisterTutorialScreens() {
    UIService::SetViewLogicFactory(EViewLogicID::GameTutorial, [](const ScreenInputs& in) {
        return std::make_shared<GameTutorialViewLogic>(in);
    });
    UIService::SetViewLogicFactory(EViewLogicID::Tutorial, [](const ScreenInputs& in) {
        return std::make_shared<TutorialViewLogic>(in);
    });
}

}  // namespace Quillmoor
