/*
 * Supplies gacha tests with definitions to look items up in and with an HTTP backend to draw from.
 * Installing the definitions fills the assets, makes them the current asset resolver and puts them
 * into newly created data managers, so the lookups of the game code end at these objects. The
 * backend's serving function is meant to be called from a test's extra routes and builds its
 * answers from public fields that a test may set beforehand. Both halves use the same item ids,
 * 11036, 11048 and 1003, so a drawn item finds its definition. Definitions must be installed
 * before the first lookup and uninstalled before the object holding them goes away.
 */
#pragma once
// What the gacha station's tests share: a few weapon and cat definitions with
// their fragment, essence and origin assets, the ticket item, and the
// backend's gacha routes (both pools, draws, the first draw and its
// confirmation) answered from data the test may change.

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/data/CharacterDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "platform/http/testing/LoopbackServer.h"

#include "backend/records/Json.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/GameObject.h"
#include "shop/gacha/GachaStationLogic.h"
#include "weapons/data/BaseWeaponSO.h"

namespace Quillmoor::testing {

struct GachaDefinitions : loom::AssetResolver {
    std::map<std::string, void*> assets;
    // Looks at the key alone and ignores the requested type. The stored pointer must therefore
    // really be of the type the reference asks for, as with ItemDataSO under the F_ and E_ keys
    // and OriginSO under the O_ keys.
    void* Resolve(std::type_index, std::string_view key) override {
        auto it = assets.find(std::string(key));
        return it == assets.end() ? nullptr : it->second;
    }

    // The asset map and the manager lists hold plain pointers to these members, so the object must
    // not be copied or moved once it is installed.
    Weapons::BaseWeaponSO katana, hammer;
    CatCharacterSO cat;
    ItemDataSO katanaFragment, hammerFragment, catEssence, ticket;
    OriginSO forest, river;
    AgentDataManager* agents = nullptr;
    DataManager* data = nullptr;

    // A katana (SSR, one origin, strength above tech), a hammer (R, no
    // origins, no attack) and a cat (SR, two origins, occult).
    void Install() {
        // Icon keys are not entered in the asset map, so resolving one gives null. Tests compare
        // the key text and need no real sprite.
        auto icon = [](const char* key) { return loom::AssetRef<loom::render::Sprite>(key); };
        forest.icon = "icons/origin-forest";
        river.icon = "icons/origin-river";
        katanaFragment._displayIcon = icon("icons/fragment-11036");
        hammerFragment._displayIcon = icon("icons/fragment-11048");
        catEssence._displayIcon = icon("icons/essence-1003");
        katana.baseWeaponID = 11036;
        katana.rarity = 4;
        katana.icon = "icons/weapon-11036";
        katana._weaponType = Core::Weapons::EWeaponType::Katana;
        katana._fragment = loom::AssetRef<ItemDataSO>("F_11036");
        katana.origins = {loom::AssetRef<OriginSO>("O_Forest")};
        // Strength stands above tech so that the order of the weapon's attributes can be tested.
        katana._gearStats.StrengthAttack = 10;
        katana._gearStats.TechAttack = 4;
        hammer.baseWeaponID = 11048;
        hammer.rarity = 2;
        hammer.icon = "icons/weapon-11048";
        hammer._weaponType = Core::Weapons::EWeaponType::Hammer;
        hammer._fragment = loom::AssetRef<ItemDataSO>("F_11048");
        cat.id = 1003;
        cat._icon = icon("icons/cat-1003");
        cat._rarity = ERarity::SR;
        cat._attributes = {EAttribute::Occult};
        cat._essence = loom::AssetRef<ItemDataSO>("E_1003");
        cat._origins = {loom::AssetRef<OriginSO>("O_Forest"), loom::AssetRef<OriginSO>("O_River")};
        ticket.itemId = GachaStationLogic::TicketItemID;
        ticket._itemType = Inventory::Models::EItemType::Fishy;
        // These keys must match the ones given to the references above; a key missing here
        // resolves to null.
        assets = {{"F_11036", &katanaFragment},
                  {"F_11048", &hammerFragment},
                  {"E_1003", &catEssence},
                  {"O_Forest", &forest},
                  {"O_River", &river}};
        // Set before the managers are created, so that a reference they resolve while starting
        // already finds these assets.
        loom::AssetResolver::SetCurrent(this);
        agents = loom::GameObject::Create("AgentData")->AddComponent<AgentDataManager>();
        agents->_localBaseWeaponSOList = {&katana, &hammer};
        agents->_localCatCharacterSOList = {&cat};
        data = loom::GameObject::Create("Data")->AddComponent<DataManager>();
        data->_localItems = {&ticket};
    }
    // Clears just the global resolver pointer. The manager objects made by Install are not
    // touched.
    void Uninstall() { loom::AssetResolver::SetCurrent(nullptr); }
};

// The backend's gacha routes. Draw answers are queued; the first-draw items
// are handed out in turn.
struct GachaTestBackend {
    // Ten entries of 0.1 each, so the probabilities add up to 1. Three ids repeat among them,
    // which means the list length counts entries and not distinct items.
    static Json Pool(const char* id, int cost) {
        const char* items[] = {"G_11036", "G_11048", "C_1003",  "G_11036", "G_11048",
                               "C_1003",  "G_11048", "G_11036", "C_1003",  "G_11048"};
        Json list = Json::array();
        for (int i = 0; i < 10; ++i) list.push_back({{"itemID", items[i]}, {"probability", 0.1}});
        return {{"id", id}, {"cost_per_draw", cost}, {"details", {{"items", list}}}};
    }
    // Builds the list that belongs under drawingResults, not a whole draw answer; the test has to
    // wrap it before queuing.
    static Json Drawn(const std::vector<std::string>& ids) {
        Json list = Json::array();
        for (const auto& id : ids) list.push_back({{"itemID", id}});
        return list;
    }

    Json normalPool = Pool(GachaStationLogic::GACHA_NORMAL_POOL_ID, 30);
    Json firstPool = Pool(GachaStationLogic::GACHA_FIRST_DRAW_POOL_ID, 0);
    // Whole response bodies, used from the front, one per draw.
    std::vector<Json> drawAnswers;
    std::vector<std::string> firstDrawItems = {"G_11048"};
    size_t firstDraws = 0;
    // Lets a test keep a draw pending, for example to look at the state while waiting.
    std::chrono::milliseconds drawDelay{0};
    Json confirmAnswer = {{"user", {{"details", {{"claimedFirstDraw", true}}}}},
                          {"gear", {{"G_11048", {{"itemID", "G_11048"}}}}},
                          {"character", Json::object()}};

    bool Serve(const httplib::Request& req, httplib::Response& res) {
        // Requests are served on the server's threads, and the lock keeps the queue and the
        // first-draw counter consistent between them.
        std::lock_guard lock(mutex);
        auto reply = [&](const Json& body) {
            res.set_content(body.dump(), "application/json");
            return true;
        };
        const std::string detail = "/gacha/detail/";
        // A search limited to position 0 is a prefix test; what follows the prefix is the pool id.
        if (req.method == "GET" && req.path.rfind(detail, 0) == 0) {
            const std::string id = req.path.substr(detail.size());
            if (id == GachaStationLogic::GACHA_NORMAL_POOL_ID) return reply(normalPool);
            if (id == GachaStationLogic::GACHA_FIRST_DRAW_POOL_ID) return reply(firstPool);
            res.status = 404;
            return reply({{"statusCode", 404}, {"message", "no such gacha"}});
        }
        if (req.method != "POST") return false;
        if (req.path == "/gacha/draw") {
            // Sleeps with the lock held, so other gacha requests wait for a delayed draw as well.
            std::this_thread::sleep_for(drawDelay);
            // With nothing queued the draw still succeeds, with an empty result list. The front is
            // copied before it is erased.
            Json answer = drawAnswers.empty() ? Json{{"drawingResults", Json::array()}} : drawAnswers.front();
            if (!drawAnswers.empty()) drawAnswers.erase(drawAnswers.begin());
            return reply(answer);
        }
        if (req.path == "/gacha/draw/first") {
            // The index stops at the last item, so further first draws repeat it: with one item,
            // requests 1, 2 and 3 all give G_11048. The list must not be empty, as its size less
            // one would wrap around.
            const auto& id = firstDrawItems[std::min(firstDraws, firstDrawItems.size() - 1)];
            ++firstDraws;
            return reply({{"itemID", id}});
        }
        if (req.path == "/gacha/draw/first/confirm") return reply(confirmAnswer);
        // Tells the caller that the request is not a gacha one and is still unanswered.
        return false;
    }

    std::mutex mutex;
};

}  // namespace Quillmoor::testing
