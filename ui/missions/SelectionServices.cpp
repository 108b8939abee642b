#include "ui/missions/SelectionServices.h"

#include "backend/facade/APIMap.h"
#include "net/GameHandler.h"

namespace Quillmoor {

namespace {

SelectionScreenServices Defaults() {
    SelectionScreenServices s;
    s.createGame = [](const Networking::Models::CreateGameParameters& parameters) {
        (void)Networking::GameHandler::TryCreateGameAsync(parameters);
    };
    s.mapDrops = [](const std::string& gameMode, std::map<std::string, std::vector<std::string>>& drops) {
        return APIs::APIMap::TryGetMapDropByGameMode(gameMode, drops);
    };
    return s;
}

}  // namespace

SelectionScreenServices& SelectionScreenServices::Current() {
    static SelectionScreenServices current = Defaults();
    return current;
}

void SelectionScreenServices::Reset() { Current() = Defaults(); }

}  // namespace Quillmoor
