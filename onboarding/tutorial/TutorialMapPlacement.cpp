/*
 * Works as a small state machine stepped once a frame: decide whether this peer places anything,
 * start three loads together, wait for them and for the round's NetGameManager, then place. The
 * flag `_done` closes every outcome, refusals and failed loads included, so nothing is tried
 * twice. When the scene has no MissionManager, the mission control goes in ahead of the tutorial
 * manager.
 */
#include "onboarding/tutorial/TutorialMapPlacement.h"

#include <string>

#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "core/content/AddressablesManager.h"
#include "core/services/Logger.h"
#include "missions/MissionManager.h"
#include "missions/NetGameManager.h"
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
    // A replacement answers in place of the whole lookup, so no spawner or runner is needed when
    // one is set.
    if (TutorialMapPlacement::hostsTheGame) return TutorialMapPlacement::hostsTheGame();
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    // Empty means "ask again next frame". Returning false here instead would make Update set
    // `_done` and give up before the runner had started.
    if (!spawner || !spawner->runner() || !spawner->runner()->IsRunning()) return std::nullopt;
    return spawner->HasStateAuthority();
}

}  // namespace

void TutorialMapPlacement::PlaceMissionControl(loom::Scene& scene) {
    if (!_control->Result()) {
        Logger::LogError(std::string("TutorialMapPlacement: the mission control's document did not load: ") +
                         _control->ErrorMessage());
        return;
    }
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    loom::net::NetworkRunner* runner = spawner ? spawner->runner() : nullptr;
    loom::GameObject* control =
        runner ? loom::TemplateRegistry::Instance().Instantiate(MissionControlTemplate, nullptr, {},
                                                                loom::Quaternion::identity(), &scene)
               : nullptr;
    if (!control) {
        Logger::LogError("TutorialMapPlacement: the mission control could not be placed");
        return;
    }
    // The runner cannot be null here, because without one `control` stays null and the method has
    // already returned.
    runner->RegisterSceneObjects(&scene);
    Logger::Log("TutorialMapPlacement: the mission control is placed");
}

void TutorialMapPlacement::Update() {
    if (_done) return;
    // `_document` doubles as the mark that loading has begun. The three operations are set in the
    // same pass, so `_tree` and `_control` hold values whenever it does.
    if (!_document) {
        const std::optional<bool> hosts = HostsTheGame();
        if (!hosts) return;
        if (!*hosts || !IsTutorialMap()) {
            _done = true;
            return;
        }
        auto& content = MyAddressables::AddressablesManager::Content();
        _document = content.LoadAssetAsync<loom::content::TemplateAsset>(std::string(ManagerTemplate));
        _tree = content.LoadAssetAsync<loom::content::Asset>(std::string(TrainingDummyTree));
        _control = content.LoadAssetAsync<loom::content::TemplateAsset>(std::string(MissionControlTemplate));
    }
    if (!_document->IsDone() || !_tree->IsDone() || !_control->IsDone()) return;
    // After the round: a round that carries its own mission manager keeps it alone.
    loom::Scene* scene = gameObject()->scene();
    // Leaves `_done` unset, so the search repeats each frame until the round appears.
    if (!scene || !scene->FindFirstObjectOfType<Missions::NetGameManager>()) return;
    // Set before the results are read, so a failed load is logged once and not every frame.
    _done = true;
    if (!_document->Result()) {
        Logger::LogError(std::string("TutorialMapPlacement: the tutorial manager's document did not load: ") +
                         _document->ErrorMessage());
        return;
    }
    // A missing tree is only logged; the manager is still placed.
    if (!_tree->Result())
        Logger::LogError(std::string("TutorialMapPlacement: the training dummy's tree did not load: ") +
                         _tree->ErrorMessage());
    if (!scene->FindFirstObjectOfType<Missions::MissionManager>()) PlaceMissionControl(*scene);
    loom::GameObject* manager = loom::Instantiate(ManagerTemplate);
    // Done() is then true while Placed() gives null, so callers have to check both.
    if (!manager) return;
    _placed = manager;
    Logger::Log("TutorialMapPlacement: the tutorial manager is placed");
}

void PlaceTutorialMapObjects(loom::Scene& scene) {
    loom::GameObject::Create("TutorialMapPlacement", &scene)->AddComponent<TutorialMapPlacement>();
}

}  // namespace Quillmoor
