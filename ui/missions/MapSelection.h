#pragma once
// The map selection popup: where a player in the home space starts every kind
// of play — single-player missions (through the mission selection screen),
// the training room, the quick match, the two campaigns and private team
// rooms. It lives with the `MapSelection` toggle: switching that toggle off
// anywhere closes it. While it is open the player's character takes no input
// and the settings, backpack, station and build-mode toggles are locked.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/ui/ViewLogic.h"
#include "core/util/MapId.h"
#include "platform/engine/Task.h"
#include "ui/missions/RoomViews.h"

namespace Quillmoor {

namespace MapSelection {
class UI_MapSelectionView;
class UI_QuickMapSelectionView;
}  // namespace MapSelection

struct ResponseUIToggleEvent;
struct ScreenInputs;
class UI_Dialog;

class MapSelectionLogic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;
};

// The unlocks by the last completed mission (planet, mission); none counts as (1, 0).
struct MapSelectionUnlocks {
    bool quickMatch = false;
    bool campaigns = false;
    bool rooms = false;
    static MapSelectionUnlocks From(std::pair<int32_t, int32_t> lastCompletedMission);
};

class UI_QuickMapSelectionView {
public:
    static constexpr int32_t UNLOCK_QUICKMATCH_STAGE_ID = 3;
    static constexpr int32_t UNLOCK_CAMPAIGN_STAGE_ID = 10;
    static constexpr bool USE_CREATE_JOIN_ROOM = true;

    explicit UI_QuickMapSelectionView(MapSelection::UI_QuickMapSelectionView* view);
    void Initialize(TokenList& tokenList, IMessageHub* messageHub, std::function<void()> OnBackButtonClicked);
    void Deinitialize();

    void CloseActiveView();
    void EnterTeamRoomViewAsHost();
    void EnterTeamRoomViewAsClient();

    MapSelection::UI_QuickMapSelectionView* view() const { return _view; }
    UI_JoinRoomView* joinRoomView() const { return _joinRoomView.get(); }

private:
    void ToMissionPage();
    void LeftButtonOnClick();
    void Campaign1ButtonOnClick();
    void Campaign2ButtonOnClick();
    static void ChapterButtonOnClick(ESpecialEvents map, const std::string& quest);
    void OnActiveViewChanged();

    MapSelection::UI_QuickMapSelectionView* _view;
    IMessageHub* _hub = nullptr;
    std::unique_ptr<UI_CreateRoomView> _createRoomView;
    std::unique_ptr<UI_JoinRoomView> _joinRoomView;
    std::unique_ptr<UI_TeamRoomView> _teamRoomView;
};

class MapSelectionViewLogic : public ViewLogic {
public:
    explicit MapSelectionViewLogic(const ScreenInputs& in);
    ~MapSelectionViewLogic() override;

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    void BackButtonOnClick();
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);

    // Whether a popup was created after `previousCount` was read; the count is
    // compared every 100 ms for 10 s.
    static loom::Task<bool> WaitUntilCreatedAsync(int32_t previousCount);
    static int32_t CreatePopupCount() { return _createPopupCount; }
    // The open popup's component, kept after removal until the next creation.
    static MapSelection::UI_MapSelectionView* View() { return _viewComponent.get(); }
    // The open popup's selection half; null while closed.
    static UI_QuickMapSelectionView* QuickView() { return _quickViewOpen; }

private:
    std::shared_ptr<MapSelectionLogic> _logic;
    std::unique_ptr<UI_QuickMapSelectionView> _quickView;
    std::unique_ptr<UI_Dialog> _dialog;
    static inline int32_t _createPopupCount = 0;
    // Held, so that a reader after the removal finds the old component rather than freed memory.
    static inline std::shared_ptr<MapSelection::UI_MapSelectionView> _viewComponent;
    static inline UI_QuickMapSelectionView* _quickViewOpen = nullptr;
};

}  // namespace Quillmoor
