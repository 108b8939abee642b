#pragma once
// The mission selection screen: the overlay of the home space's mission map.
// The map panel owns which planet and mission are selected; this screen asks
// it over the hub, shows the selected mission's details, drops and the
// player's energy, changes planet behind the cat fade, and turns the selection
// into the parameters of a single-player game for the loadout's play button.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "backend/facade/APIMap.h"
#include "core/ui/ViewLogic.h"
#include "net/context/CreateGameParameters.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

namespace MissionSelection {
class UI_MissionSelectionView;
class UI_TopBarBalance;
}  // namespace MissionSelection

struct ScreenInputs;
struct SelectedMissionEvent;
class UI_CatLoading;
class UI_Dialog;

class MissionSelectionViewLogic : public ViewLogic {
public:
    explicit MissionSelectionViewLogic(const ScreenInputs& in);
    ~MissionSelectionViewLogic() override;

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    // From the mission's map definition and its first general objective, in
    // single-player mode; none when the mission has no map or objective.
    static std::optional<Networking::Models::CreateGameParameters> GenerateCreateGameParameters(
        const std::string& missionID);

    void OnSelectedMissionEvent(const SelectedMissionEvent& e);
    void OnUpdateMapDropUIEvent();
    void BackButtonOnClick();
    void EnergyBalanceBuyButtonOnClick();
    void PlayButtonOnClick();
    loom::Task<void> NextMapButtonOnClickAsync();
    loom::Task<void> PreviousMapButtonOnClickAsync();

    int32_t planetID() const { return _planetID; }
    const std::string& missionID() const { return _missionID; }
    const std::optional<Networking::Models::CreateGameParameters>& createGameParameters() const {
        return _createGameParameters;
    }

private:
    void ShowMapDrop(const std::string& missionID, const APIs::APIMap::MissionDrops& mapDrops);
    void UpdateEnergyBalance();
    void UpdateNextAndPreviousButtons();

    std::shared_ptr<MissionSelection::UI_MissionSelectionView> _view;
    std::optional<Networking::Models::CreateGameParameters> _createGameParameters;
    MissionSelection::UI_TopBarBalance* _energyBalance = nullptr;
    std::unique_ptr<UI_CatLoading> _catLoading;
    std::unique_ptr<UI_Dialog> _dialog;
    int32_t _planetID = 0;
    std::string _missionID;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Quillmoor
