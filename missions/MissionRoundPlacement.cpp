#include "missions/MissionRoundPlacement.h"

#include <optional>
#include <string>
#include <vector>

#include "agents/NetworkGlobal.h"
#include "core/content/AddressablesManager.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "missions/DialogueSystem.h"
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
// the common bundle already holds it): its template, the map catalogue (with
// every map's documents, resource, chest and pickable templates, which the
// catalogue's entries depend on), the main grid the map profiles name, the
// characters the waves and quests name with their trees, the templates the
// maps' steps spawn by name, and the quest databases; makes sure the map
// definitions can be looked up, and once the scene's networked objects run,
// places the round and joins it to their runner. Every peer does the same, so
// the round is the same scene object everywhere and every peer builds the
// same map from the same content.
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
        if (!_characterLocations)
            _characterLocations = content.LoadResourceLocationsAsync(kRoundCharactersLabel);
        if (!_templateLocations)
            _templateLocations = content.LoadResourceLocationsAsync(kRoundTemplatesLabel);
        if (_databases.empty())
            for (std::string_view key : kRoundQuestDatabases)
                _databases.push_back(content.LoadAssetAsync<loom::content::TextAsset>(key));
        if (_characterLocations->IsDone() && !_charactersRequested) {
            _charactersRequested = true;
            for (const auto& location : _characterLocations->Result())
                _characters.push_back(content.LoadUntyped(location.primaryKey));
        }
        if (_templateLocations->IsDone() && !_templatesRequested) {
            _templatesRequested = true;
            for (const auto& location : _templateLocations->Result())
                if (location.resourceType == kTemplateResourceType)
                    _templates.push_back(content.LoadUntyped(location.primaryKey));
        }
        if (!_round->IsDone() || !_maps->IsDone() || !_grid->IsDone() || !_charactersRequested ||
            !_templatesRequested)
            return;
        for (const auto& load : _templates)
            if (!load.IsDone()) return;
        for (const auto& load : _databases)
            if (!load.IsDone()) return;
        for (const auto& load : _characters)
            if (!load.IsDone()) return;
        loom::net::NetworkRunner* runner = SceneRunner();
        if (!runner || !runner->IsRunning()) return;
        _done = true;
        if (!_round->Result()) {
            loom::Log::Error("PlaceMissionRound: no round template: " + _round->ErrorMessage());
            return;
        }
        if (!_maps->Result())
            loom::Log::Error("PlaceMissionRound: no map catalogue: " + _maps->ErrorMessage());
        if (!_grid->Result()) loom::Log::Error("PlaceMissionRound: no main grid: " + _grid->ErrorMessage());
        for (size_t i = 0; i < _databases.size(); ++i)
            if (!_databases[i].Result())
                loom::Log::Error("PlaceMissionRound: no quest database " +
                                 std::string(kRoundQuestDatabases[i]) + ": " + _databases[i].ErrorMessage());
        for (const auto& load : _characters)
            if (!load.AssetResult())
                loom::Log::Error("PlaceMissionRound: a character did not load: " + load.ErrorMessage());
        for (const auto& load : _templates)
            if (!load.AssetResult())
                loom::Log::Error("PlaceMissionRound: a template did not load: " + load.ErrorMessage());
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
    std::optional<loom::content::Operation<std::vector<loom::content::ResourceLocation>>> _characterLocations;
    std::vector<loom::content::Operation<loom::content::TextAsset*>> _databases;
    std::vector<loom::content::AsyncOperation> _characters;
    bool _charactersRequested = false;
    std::optional<loom::content::Operation<std::vector<loom::content::ResourceLocation>>> _templateLocations;
    std::vector<loom::content::AsyncOperation> _templates;
    bool _templatesRequested = false;
    bool _done = false;
};

}  // namespace

void PlaceMissionRound(loom::Scene& scene) {
    // The round's quests live in the device's dialogue system; a peer that
    // never went through the hub (a dedicated server, a client joining a
    // room directly) gets one here.
    DeviceDialogueSystem::Ensure();
    loom::GameObject::Create("MissionRoundPlacement", &scene)->AddComponent<MissionRoundPlacement>();
}

}  // namespace Quillmoor::Missions
