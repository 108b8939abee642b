#include "missions/MissionRoundPlacement.h"

#include <optional>
#include <string>

#include "agents/NetworkGlobal.h"
#include "core/content/AddressablesManager.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Missions {

namespace {

// Loads what the round takes from the common content (a device that loaded
// the common bundle already holds it): its template, the map catalogue and
// the main grid the map profiles name; makes sure the map definitions can be
// looked up, and once the scene's networked objects run,
// places the round and joins it to their runner. Every peer does the same,
// so the round is the same scene object everywhere.
class MissionRoundPlacement final : public loom::Component {
public:
    LOOM_COMPONENT(MissionRoundPlacement)

protected:
    void Update() override {
        if (_done) return;
        auto& content = MyAddressables::AddressablesManager::Content();
        if (!_round) _round = content.LoadAssetAsync<loom::content::TemplateAsset>(kMissionRoundTemplate);
        if (!_maps) _maps = content.LoadAssetAsync<MapListSO>(kMapListAsset);
        if (!_grid) _grid = content.LoadAssetAsync<loom::content::TemplateAsset>(kMainGridTemplate);
        if (!_round->IsDone() || !_maps->IsDone() || !_grid->IsDone()) return;
        loom::net::NetworkRunner* runner = SceneRunner();
        if (!runner || !runner->IsRunning()) return;
        _done = true;
        if (!_round->Result()) {
            loom::Log::Error("PlaceMissionRound: no round template: " + _round->ErrorMessage());
            return;
        }
        if (!_maps->Result()) loom::Log::Error("PlaceMissionRound: no map catalogue: " + _maps->ErrorMessage());
        if (!_grid->Result()) loom::Log::Error("PlaceMissionRound: no main grid: " + _grid->ErrorMessage());
        if (!MapDataManager::Instance()) {
            auto* maps = loom::GameObject::Create("MapDataManager", scene())->AddComponent<MapDataManager>();
            maps->_mapList = AssetRef<MapListSO>(std::string(kMapListAsset));
        }
        loom::GameObject* round = loom::TemplateRegistry::Instance().Instantiate(
            kMissionRoundTemplate, nullptr, {}, loom::Quaternion::identity(), scene());
        if (!round) {
            loom::Log::Error("PlaceMissionRound: the round template made no object");
            return;
        }
        runner->RegisterSceneObjects(scene());
        loom::Log::Info("PlaceMissionRound: the round is placed");
    }

private:
    loom::net::NetworkRunner* SceneRunner() const {
        auto* global = scene() ? scene()->FindFirstObjectOfType<Networking::NetworkGlobal>() : nullptr;
        return global ? global->runner() : nullptr;
    }

    std::optional<loom::content::Operation<loom::content::TemplateAsset*>> _round;
    std::optional<loom::content::Operation<MapListSO*>> _maps;
    std::optional<loom::content::Operation<loom::content::TemplateAsset*>> _grid;
    bool _done = false;
};

}  // namespace

void PlaceMissionRound(loom::Scene& scene) {
    loom::GameObject::Create("MissionRoundPlacement", &scene)->AddComponent<MissionRoundPlacement>();
}

}  // namespace Quillmoor::Missions
