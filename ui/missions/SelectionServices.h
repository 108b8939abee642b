#pragma once
// What the map selection popup, the mission selection screen and the room
// views ask of the subsystems above them: the social-hub onboarding's hooks
// on the two screens, the team room's friend panels, and the start of a game.
// The layers that own these install them at boot; an entry left empty does
// nothing (tests put in their own).
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "net/context/CreateGameParameters.h"

namespace loom::ui {
class UIComponent;
class UIObject;
}  // namespace loom::ui

namespace Quillmoor {

// The friend panels a team room made; reset when the room view goes away.
class ITeamRoomFriendList {
public:
    virtual ~ITeamRoomFriendList() = default;
    virtual void Reset() = 0;
};

struct SelectionScreenServices {
    // The social-hub onboarding, while one exists: it may hide parts of the
    // two screens during its steps.
    std::function<bool()> onboardingExists;
    std::function<void(loom::ui::UIComponent* mapSelectionView)> enterMapSelectionView;
    std::function<void()> exitMapSelectionView;
    std::function<void(loom::ui::UIComponent* missionSelectionView)> enterMissionSelectionView;
    std::function<void()> exitMissionSelectionView;

    // The friend list and search panel of a team room, made under the
    // instance id "TeamRoomView".
    std::function<std::unique_ptr<ITeamRoomFriendList>(TokenList& tokenList, IMessageHub* hub,
                                                       loom::ui::UIObject* friendList,
                                                       loom::ui::UIObject* searchFriendPanel)>
        makeTeamRoomFriendList;

    // Starts a game with these parameters and does not wait for it. The
    // default asks the game handler.
    std::function<void(const Networking::Models::CreateGameParameters&)> createGame;

    // The backend's drop table of a game mode (item ids by mission id); false
    // while it has not been fetched. The default reads the backend's copy.
    std::function<bool(const std::string& gameMode, std::map<std::string, std::vector<std::string>>& drops)>
        mapDrops;

    static SelectionScreenServices& Current();
    static void Reset();
};

}  // namespace Quillmoor
