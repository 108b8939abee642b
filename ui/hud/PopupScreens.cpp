/*
 * Runs the boss cutscene popup and the controls popup, and registers the factories for the HUD's
 * screens. The cutscene popup blocks player input, plays a video or a layout transition and
 * removes itself when that ends; OnBeforeRemove then announces the end and gives input back.
 * RegisterHudScreens has to run before the UI service is asked for these screens.
 */
#include "ui/hud/PopupScreens.h"

#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/BossCutscene.h"
#include "generated/ui/Control.h"
#include "platform/engine/PlayerPrefs.h"
#include "ui/hud/GameViewLogic.h"

namespace Quillmoor {
using namespace MessageHubEvents;

const char* ToString(EBossCutsceneAnimation animation) {
    // The result is used both as a page of m_CutScene and as a transition name, so it must match
    // the layout exactly.
    return animation == EBossCutsceneAnimation::UFORuins ? "UFORuins" : "None";
}

BossCutsceneViewLogic::~BossCutsceneViewLogic() = default;

void BossCutsceneViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    // The boss battle opens this popup without view information, and the
    // cutscene needs none: it reads the current boss battle.
    _bossCutsceneView = RootAs<BossCutscene::UI_BossCutsceneView>();
    if (!_bossCutsceneView) return;
    // OnBeforeRemove lifts this block under the same source, so the two must keep the same
    // EBlockLocalInputSource value.
    messageHub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Cutscene, false});
    _alive = std::make_shared<bool>(true);
    // The callbacks below capture `this` and may fire after the popup is gone. They hold only a
    // weak reference, which expires when OnBeforeRemove resets _alive, and then do nothing.
    std::weak_ptr<bool> alive = _alive;
    auto removeSelf = [this, alive] {
        if (alive.lock()) CallRemoveSelf();
    };
    Cutscene cutscene = currentCutscene ? currentCutscene() : Cutscene{};
    auto& view = *_bossCutsceneView;
    if (cutscene.video) {
        view.m_CutScene->SetSelectedPage("VideoClip");
        auto* video = cutscene.video;
        // Playback waits for the video to be prepared, so the texture address is read and the
        // start announced only in this callback. The popup closes when Play reports its end.
        video->Prepare([this, alive, video, removeSelf] {
            if (!alive.lock()) return;
            messageHub->Publish(PlayBossCutsceneEvent{true});
            _bossCutsceneView->m_Video->SetURL(video->TextureUrl());
            video->Play(removeSelf);
        });
        return;
    }
    // The None animation and a name the layout lacks both end as a null transition and close the
    // popup at once.
    const char* name = ToString(cutscene.animation);
    auto* transition =
        cutscene.animation == EBossCutsceneAnimation::None ? nullptr : view.GetTransition(name);
    if (!transition) {
        // Nothing to play: the battle must not wait on a popup that never ends.
        removeSelf();
        return;
    }
    view.m_CutScene->SetSelectedPage(name);
    transition->Play(removeSelf);
    messageHub->Publish(PlayBossCutsceneEvent{true});
}

void BossCutsceneViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    // Reset before the rest, so a late video or transition callback finds the token expired.
    _alive.reset();
    _bossCutsceneView.reset();
    messageHub->Publish(PlayBossCutsceneEvent{false});
    // Sent even if CreatePopup found no view and never blocked input.
    messageHub->Publish(AllowPlayerInputEvent{EBlockLocalInputSource::Cutscene, true});
}

void ControlViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    ViewLogic::CreatePopup(viewInfo);
    auto view = RootAs<Control::UI_ControlView>();
    if (!view) return;
    view->m_CloseButton->onClick.Add([this] {
        // Only the close button records the controls as watched; removal through
        // RemoveControlViewEvent leaves the setting alone.
        loom::PlayerPrefs::SetInt("WatchedControls", 1);
        CallRemoveSelf();
    });
    tokenList.push_back(messageHub->Subscribe<RemoveControlViewEvent>([this] { CallRemoveSelf(); }));
}

void RegisterHudScreens() {
    // The factories make a new object on every call, so two openings of a screen share no logic
    // state.
    UIService::SetLogicFactory("GameLogic", [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
        return std::make_shared<GameLogic>(data, hub);
    });
    UIService::SetViewLogicFactory(
        EViewLogicID::Game, [](const ScreenInputs& in) { return std::make_shared<GameViewLogic>(in); });
    UIService::SetViewLogicFactory(EViewLogicID::BossCutscene, [](const ScreenInputs& in) {
        return std::make_shared<BossCutsceneViewLogic>(in);
    });
    UIService::SetViewLogicFactory(
        EViewLogicID::Control, [](const ScreenInputs& in) { return std::make_shared<ControlViewLogic>(in); });
}

}  // namespace Quillmoor
