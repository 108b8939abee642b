// The required links of the screens, the onboarding and the round that the
// boot joins to their neighbours: each of these layers asks something of a
// layer built above it, and would silently do without it otherwise.

#include "app/LinkInstalls.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agents/CharacterAgent.h"
#include "agents/player/PlayerSpawner.h"
#include "backend/player/UserRuntimeData.h"
#include "campaigns/zones/EscapeZone.h"
#include "core/boot/GameInit.h"
#include "core/boot/ParticleManager.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/localization/LocalizationManager.h"
#include "core/net/SocialHubPlayers.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/LoadingViewLogic.h"
#include "enemies/attacks/NpcCompanionAttacks.h"
#include "home/companion/SableBean.h"
#include "inventory/InventoryManager.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/definitions/MapProfileSO.h"
#include "missions/DialogueBridges.h"
#include "missions/MissionJudges.h"
#include "net/NetworkChangeMapService.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "onboarding/startup/Onboarding.h"
#include "platform/dialogue/DialogueManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/render/widgets/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIWidgets.h"
#include "social/hub/SocialHubPlayer.h"
#include "ui/loadout/ItemTooltipLink.h"
#include "ui/onboarding/TutorialRewardClaimViewLogic.h"
#include "ui/shop/AchievementViewLogic.h"
#include "ui/social/MailBoxViewLogic.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::App {

namespace {

loom::Scene* ActiveScene() {
    auto* engine = loom::Engine::CurrentOrNull();
    return engine ? engine->scenes().GetActiveScene() : nullptr;
}

// The profile of the map the current session plays; null off a map.
const Maps::MapProfileSO* CurrentMapProfile() {
    const auto& props = Maps::Models::GameContext::SessionProps();
    const auto id = props ? props->GetMapId() : std::nullopt;
    auto* maps = MapDataManager::Instance();
    const MapDataSO* map = id && maps ? maps->GetMapDataSO(*id) : nullptr;
    return map ? Maps::ProfileOf(*map) : nullptr;
}

std::vector<EAttribute> WeaponBaseAttributes(const BaseWeaponSO& weapon) {
    const Weapons::BaseWeaponSO* full = Weapons::BaseWeaponSO::From(&weapon);
    return full ? full->GearStat().GetBaseAttributes() : std::vector<EAttribute>{};
}

// An enemy kind by its template's name, as the round's wave entries name it:
// one inactive copy per template and scene, so a kind's overrides meet every
// entry that names the same template.
Agents::CharacterAgent* EnemyPrototype(const std::string& templateName) {
    static loom::DeviceValue<std::map<std::string, loom::Handle<loom::GameObject>>> prototypes;
    static loom::DeviceValue<loom::Handle<loom::GameObject>> holder;
    loom::Scene* scene = ActiveScene();
    if (!scene || templateName.empty() || !loom::TemplateRegistry::Instance().Has(templateName))
        return nullptr;
    auto& cache = prototypes.Get();
    loom::Handle<loom::GameObject>& slot = cache[templateName];
    if (!slot || slot->scene() != scene) {
        loom::Handle<loom::GameObject>& parent = holder.Get();
        if (!parent || parent->scene() != scene) {
            // Made in the round's scene and gone with it; under an inactive
            // holder nothing of a copy wakes up.
            loom::GameObject* made = loom::GameObject::Create("EnemyPrototypes");
            made->SetActive(false);
            parent = made;
        }
        slot = loom::Instantiate(templateName, parent.Get());
    }
    return slot ? slot->GetComponent<Agents::CharacterAgent>() : nullptr;
}

// The mailbox's reward tooltip: the loadout screens' item panel.
class MailItemTooltip final : public MailBoxViewLogic::ItemTooltip {
public:
    explicit MailItemTooltip(std::unique_ptr<Loadout::ItemTooltipPanel> panel) : _panel(std::move(panel)) {}
    void Show(const ItemDataSO& item) override { _panel->Show(item); }
    void Hide() override { _panel->Hide(); }

private:
    std::unique_ptr<Loadout::ItemTooltipPanel> _panel;
};

void InstallScreenLinks() {
    // The reward claim of the first map: item icons, the weapon's attributes,
    // the aura behind the cat and the cat model in its holder.
    TutorialRewardClaimViewLogic::itemIcon = [](const std::string& itemId) {
        auto* data = DataManager::Instance();
        const ItemDataSO* item = data ? data->FindItemByID(itemId, ItemReferenceType::ANY) : nullptr;
        return item ? item->_displayIcon.key() : std::string();
    };
    TutorialRewardClaimViewLogic::weaponBaseAttributes = WeaponBaseAttributes;
    AchievementViewLogic::weaponBaseAttributes = WeaponBaseAttributes;
    TutorialRewardClaimViewLogic::createParticle = [](int32_t particleID, loom::ui::UIObject* holder) {
        IParticleManager* particles = GameInit::InstalledParticleManager();
        auto* graph = dynamic_cast<loom::ui::UIGraph*>(holder);
        if (!particles || !graph || particleID < 0 ||
            particleID >= static_cast<int32_t>(IParticleManager::ParticleID::COUNT))
            return;
        particles->CreateParticle(static_cast<IParticleManager::ParticleID>(particleID), graph, 1.0f);
    };
    TutorialRewardClaimViewLogic::placeInHolder = [](loom::GameObject* object, loom::ui::UIObject* holder) {
        if (auto* graph = dynamic_cast<loom::ui::UIGraph*>(holder)) graph->SetNativeObject(object);
    };
    MailBoxViewLogic::makeItemTooltip =
        [](EViewLogicID viewId,
           loom::ui::UIComponent* parent) -> std::shared_ptr<MailBoxViewLogic::ItemTooltip> {
        auto panel = Loadout::ItemTooltipPanel::Create(viewId, parent);
        if (!panel) return nullptr;
        return std::make_shared<MailItemTooltip>(std::move(panel));
    };
    GenericPopUpHelper::itemDisplayName = [](const ItemDataSO* item) {
        if (!item) return std::string();
        std::string name = item->DisplayName();
        return name.empty() ? item->itemName : name;
    };
    // The loading screen's picture of the player's cat: a chosen hero's icon,
    // else the cat NFT's picture.
    LoadingLogic::selectedNFTImage = [] {
        UserRuntimeData* data = UserRuntimeData::Instance;
        if (!data) return std::string();
        const PlayerProfile& profile = data->playerProfile;
        if (profile.HasSelectedCharacter())
            if (const CatCharacterSO* cat = profile.CurrentCatCharacterSO()) return cat->_icon.key();
        return profile.CurrentCatNFTImageUrl().value_or("");
    };
    LoadingViewLogic::currentMapBgmName = [] {
        const Maps::MapProfileSO* profile = CurrentMapProfile();
        return profile ? profile->mapBGMName : std::string();
    };
    // The screens' fonts are the text layout's; a font file is read from the
    // streaming assets unless its path is absolute.
    Localization::LocalizationManager::registerFont = [](const std::string& name, const std::string& path) {
        const std::string file = !path.empty() && path.front() == '/'
                                     ? path
                                     : loom::Application::streamingAssetsPath() + "/" + path;
        return loom::ui::FontManager::RegisterFont(name, file);
    };
    Localization::LocalizationManager::setDefaultFont = [](const std::string& name) {
        loom::ui::FontManager::SetDefaultFont(name);
    };
    Localization::LocalizeFont::applyFont = [](loom::GameObject& root, const Localization::FontAsset& font) {
        const std::string name = font.SourceFontName();
        for (loom::render::Text* text : root.GetComponentsInChildren<loom::render::Text>(false))
            text->font = name;
    };
}

void InstallOnboardingRoundLinks() {
    // The onboarding's rewards reach the inventory manager of the home space.
    Onboarding::updateResourceInventories = [](const ResourceInventories& resources) {
        if (Inventory::InventoryManager* inventory = Inventory::InventoryManager::Instance())
            inventory->UpdateResourceInventories(resources);
    };
    // The tutorial's next map in the running single-player room.
    Onboarding::requestChangeMap = [](int32_t planetId, int32_t biomeId) {
        auto* service = Networking::NetworkChangeMapService::Instance();
        if (!service || !service->HasStateAuthority()) return false;
        if (Networking::Session::HasInstance()) Networking::Session::Instance()->ChangeMapResetRoomState();
        Networking::NetworkChangeMapService::Server_RequestChangeMap(
            Common::Models::MapId(planetId, biomeId));
        return true;
    };
    Networking::NetworkChangeMapService::stopAllConversations = [] {
        if (auto* dialogue = Missions::DialogueSystemUtilities::Manager.get())
            dialogue->StopAllConversations();
    };
    Agents::PlayerSpawner::currentMapName = [] {
        const Maps::MapProfileSO* profile = CurrentMapProfile();
        return profile ? profile->mapName : std::string();
    };
    Missions::TowerDefenceManager::resolveEnemyTemplate = EnemyPrototype;
    // The timid companion runs to the round's escape zone.
    Enemies::TimidoCharacterAttack::findEscapeZone = []() -> loom::GameObject* {
        loom::Scene* scene = ActiveScene();
        auto* zone = scene ? scene->FindFirstObjectOfType<Campaigns::EscapeZone>() : nullptr;
        return zone ? zone->gameObject() : nullptr;
    };
    // A companion in the hub dresses as its owner's hub avatar shows it.
    Home::SableBean::socialHubPlayer =
        [](loom::net::PlayerRef player) -> std::optional<Home::SocialHubPlayerLook> {
        auto* avatar = SocialHubPlayers::FindAs<SocialHubPlayer>(player);
        if (!avatar || !avatar->IsSpawned()) return std::nullopt;
        return Home::SocialHubPlayerLook{avatar->SableBeanLevel(), avatar->PlayerSableBeanDisplayData()};
    };
}

}  // namespace

void InstallRequiredLinks() {
    InstallScreenLinks();
    InstallOnboardingRoundLinks();
}

}  // namespace Quillmoor::App
