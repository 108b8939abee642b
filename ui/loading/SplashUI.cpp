/*
 * Fills the splash screen's holders with the logo effect and two side panels, then plays its show
 * transition; both start-screen entry points go through ShowSplash, and missing pieces are skipped
 * so the rest still appears.
 */
#include "ui/loading/SplashUI.h"

#include "core/boot/ParticleManager.h"
#include "core/services/AudioService.h"
#include "core/ui/FairySpriteAnimationManager.h"
#include "generated/ui/Login.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Transition.h"
#include "ui/loading/LoadingScreens.h"

namespace Quillmoor::SplashUI {

namespace {

// The side panels' animations are authored at a hundredth of the stage's units.
constexpr float kPanelScale = 100.0f;

// A missing holder or animation leaves that side empty. The scale is set before the panel is
// handed to the holder, so one authored unit covers 100 on the stage.
void PlacePanel(const char* name, loom::ui::UIGraph* holder) {
    if (!holder) return;
    loom::GameObject* panel = FairySpriteAnimationManager::GetSpriteAnimationGO(name);
    if (!panel) return;
    panel->transform()->SetLocalScale(loom::Vector3(kPanelScale, kPanelScale, kPanelScale));
    holder->SetNativeObject(panel);
}

}  // namespace

void ShowSplash(Login::UI_SplashUI* splash) {
    if (!splash) return;
    splash->SetVisible(true);
    PlaceScreenParticle(IParticleManager::ParticleID::Logo, splash->m_ParticleHolder, 1);
    PlacePanel("LeftPanel", splash->m_LeftHolder);
    PlacePanel("RightPanel", splash->m_RightHolder);
    if (splash->m_Show) splash->m_Show->Play();
}

void ShowStartScreen(Login::UI_SplashUI* splash) {
    ShowSplash(splash);
}

void ShowStartScreen_Logout(Login::UI_SplashUI* splash) {
    // The sound is posted even when splash is null.
    AudioService::PostEvent("Play_LaunchMission");
    ShowSplash(splash);
}

}  // namespace Quillmoor::SplashUI
