#include "onboarding/tutorial/TutorialMapPlacement.h"

#include <string>

#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "core/content/AddressablesManager.h"
#include "core/services/Logger.h"
#include "net/context/GameContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor {

namespace {

bool IsTutorialMap() {
    return TutorialMapPlacement::isTutorialMap ? TutorialMapPlacement::isTutorialMap()
                                               : Maps::Models::GameContext::IsTutorialMap();
}

// The mission's character spawner carries the runner the game is hosted on.
std::optional<bool> HostsTheGame() {
    if (TutorialMapPlacement::hostsTheGame) return TutorialMapPlacement::hostsTheGame();
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner || !spawner->runner() || !spawner->runner()->IsRunning()) return std::nullopt;
    return spawner->HasStateAuthority();
}

}  // namespace

void TutorialMapPlacement::Update() {
    if (_done) return;
    if (!_document) {
        const std::optional<bool> hosts = HostsTheGame();
        if (!hosts) return;
        if (!*hosts || !IsTutorialMap()) {
            _done = true;
            return;
        }
        _document = MyAddressables::AddressablesManager::Content().LoadAssetAsync<loom::content::TemplateAsset>(
            std::string(ManagerTemplate));
    }
    if (!_document->IsDone()) return;
    _done = true;
    if (!_document->Result()) {
        Logger::LogError(std::string("TutorialMapPlacement: the tutorial manager's document did not load: ") +
                         _document->ErrorMessage());
        return;
    }
    loom::GameObject* manager = loom::Instantiate(ManagerTemplate);
    if (!manager) return;
    _placed = manager;
    Logger::Log("TutorialMapPlacement: the tutorial manager is placed");
}

void PlaceTutorialMapObjects(loom::Scene& scene) {
    loom::GameObject::Create("TutorialMapPlacement", &scene)->AddComponent<TutorialMapPlacement>();
}

}  // namespace Quillmoor
