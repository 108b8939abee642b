/*
 * Connects the mission screens to the UI service by registering factories for their logic and view
 * logic. It also registers the result views that ResultPanelViewLogic looks up by name, and gives
 * the dialog panel a hook into the dialogue system. The factories run later, when a screen or
 * result view is built; nothing is opened here.
 */
#include "generated/ui/ResultPanel.h"
#include "missions/DialogueBridges.h"
#include "ui/dialog/DialogPanel.h"
#include "ui/missions/CampaignHuds.h"
#include "ui/missions/CampaignResults.h"
#include "ui/missions/GeneralMapResult.h"
#include "ui/missions/MapSelection.h"
#include "ui/missions/MissionSelection.h"
#include "ui/missions/ResultPanel.h"

namespace Quillmoor {

void RegisterMissionScreens() {
    // Mission start, result panel and map selection each register a logic as well as a view logic;
    // mission selection registers just its view logic.
    UIService::SetLogicFactory("MissionStartLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<MissionStartLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::MissionStart, [](const ScreenInputs& in) {
        return std::make_shared<MissionStartViewLogic>(in);
    });
    UIService::SetLogicFactory("ResultPanelLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<ResultPanelLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::ResultPanel, [](const ScreenInputs& in) {
        return std::make_shared<ResultPanelViewLogic>(in);
    });
    // The name must stay equal to the fallback in ResultPanelViewLogic::SetupMapResult, which
    // searches the registry with it.
    ResultPanelViewLogic::RegisterMapResult(
        "GeneralMapResultView", [](loom::ui::UIObject* component) -> std::unique_ptr<IMapResult> {
            auto* view = dynamic_cast<ResultPanel::UI_GeneralMapResultView*>(component);
            // A null result tells SetupMapResult that there is no usable view, and it then skips
            // the view's Init.
            if (!view) return nullptr;
            return std::make_unique<UI_GeneralMapResultView>(view);
        });
    RegisterCampaignResultViews();
    RegisterCampaignHuds();
    UI_Dialog::setContinueOnLastLine = [](bool on) {
        // The manager is looked up on each call, so one created after this registration is found,
        // and the setting is dropped while there is none.
        if (auto* dialogue = Missions::DialogueSystemUtilities::Manager.get())
            dialogue->subtitleSettings().continueOnLastLine = on;
    };
    UIService::SetLogicFactory("MapSelectionLogic",
                               [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
                                   return std::make_shared<MapSelectionLogic>(data, hub);
                               });
    UIService::SetViewLogicFactory(EViewLogicID::MapSelection, [](const ScreenInputs& in) {
        return std::make_shared<MapSelectionViewLogic>(in);
    });
    UIService::SetViewLogicFactory(EViewLogicID::MissionSelection, [](const ScreenInputs& in) {
        return std::make_shared<MissionSelectionViewLogic>(in);
    });
}

}  // namespace Quillmoor
