#include "ui/missions/SelectionServices.h"

#include "net/GameHandler.h"

namespace Quillmoor {

namespace {

SelectionScreenServices Defaults() {
    SelectionScreenServices s;
    s.createGame = [](const Networking::Models::CreateGameParameters& parameters) {
        (void)Networking::GameHandler::TryCreateGameAsync(parameters);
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
