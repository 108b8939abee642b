/*
 * Carries a mission round between client and backend: the round with its report, then the answers
 * that follow it. A `GameRoundDetails` stamps itself with the client's version when constructed
 * and is placed inside an `APIGameRound`, which also comes back as `updatedGameRound` in the end
 * answer. Rewards reuse the inventory document's item, stat, character and gear records. Each
 * struct's `Visit` lists its fields under their wire keys, and nullable parts have to be checked
 * before use.
 */
#pragma once
// The wire records of a mission round: the round, its per-player report, and
// the answers of the round end and of the advert reward multiplier.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/AchievementGachaMailRecords.h"
#include "backend/records/Json.h"

namespace Quillmoor {

struct APIGameRound {
    // The per-player round report, sent at the start and end of every round.
    struct GameRoundDetails {
        // Defined in the source file, so this header need not include the client's. Declaring a
        // constructor also means the struct is not an aggregate: create one first, then assign its
        // fields by name.
        GameRoundDetails();  // `gameVersion` = the backend client's `GameVersion()`

        bool isWin = false;
        // This map and `killedEnemies` start empty rather than null, so code can count into them
        // at once. The other collections below start null and need a value before anything is
        // added.
        Nullable<std::map<std::string, int32_t>> collectedResources = std::map<std::string, int32_t>{};
        Nullable<std::map<std::string, int32_t>> killedEnemies = std::map<std::string, int32_t>{};
        // Stored on its own: nothing here sums `killedEnemies` into it, so code that fills one has
        // to fill the other too.
        int32_t numKilledEnemies = 0;
        double missionCompletedTime = 0;
        double gameRoundCompletedTime = 0;
        Nullable<std::string> tokenId;
        Nullable<std::string> characterId;
        Nullable<std::vector<std::string>> gearIds;
        Nullable<std::string> mapId;
        Nullable<std::string> gameMode;  // "quick_match" or "mission"
        Nullable<std::string> tokenContractAddress;
        int32_t gameEndedPlayerHealth = 0;
        Nullable<std::string> gameVersion;
        int32_t dashCount = 0;
        double moveDistance = 0;
        int32_t turnOnMiniMapCount = 0;
        double miniMapOnTime = 0;
        // Null, the default, is a different value from an empty list, so a list has to be assigned
        // even when there is nothing to put in it if the report should say "none" rather than
        // leave the field unset.
        Nullable<std::vector<int32_t>> bossMeleeDamageDealthList;
        Nullable<std::vector<int32_t>> bossRangeDamageDealthList;
        int32_t bossRoomEnterCount = 0;
        Nullable<std::vector<double>> bossRoomStayTimeList;
        double timeNeededToKillBoss = 0;
        int32_t questCompletionCount = 0;
        Nullable<std::string> primaryWeapon;
        int32_t strengthDamage = 0;
        int32_t techDamage = 0;
        int32_t occultDamage = 0;
        // The values are small records, not bare integers as in `collectedResources`: an amount of
        // 3 is held as a record whose `quantity` is 3, which adds a level of nesting on the wire.
        Nullable<std::map<std::string, ResourceInventoryItemQuantity>> fruit;
        int32_t failedTimes = 0;
        Nullable<std::vector<int32_t>> failedWaves;
        int32_t watchedAd = 0;
        // The items of the round's collections the player kept once the
        // quest took its share, by item id; set by a server that counted
        // them, so the backend credits what the player holds rather than all
        // that the collected kinds drop. Null in a report that does not know.
        Nullable<std::map<std::string, int32_t>> collectedItems;

        template <class V>
        void Visit(V& v) {
            // The quoted strings are the wire contract and are independent of the member names, so
            // renaming a member must leave its string alone. A new field also needs a line here,
            // or no visitor will see it.
            v("isWin", isWin);
            v("collectedResources", collectedResources);
            v("killedEnemies", killedEnemies);
            v("numKilledEnemies", numKilledEnemies);
            v("missionCompletedTime", missionCompletedTime);
            v("gameRoundCompletedTime", gameRoundCompletedTime);
            v("tokenId", tokenId);
            v("characterId", characterId);
            v("gearIds", gearIds);
            v("mapId", mapId);
            v("gameMode", gameMode);
            v("tokenContractAddress", tokenContractAddress);
            v("gameEndedPlayerHealth", gameEndedPlayerHealth);
            v("gameVersion", gameVersion);
            v("dashCount", dashCount);
            v("moveDistance", moveDistance);
            v("turnOnMiniMapCount", turnOnMiniMapCount);
            v("miniMapOnTime", miniMapOnTime);
            v("bossMeleeDamageDealthList", bossMeleeDamageDealthList);
            v("bossRangeDamageDealthList", bossRangeDamageDealthList);
            v("bossRoomEnterCount", bossRoomEnterCount);
            v("bossRoomStayTimeList", bossRoomStayTimeList);
            v("timeNeededToKillBoss", timeNeededToKillBoss);
            v("questCompletionCount", questCompletionCount);
            v("primaryWeapon", primaryWeapon);
            v("strengthDamage", strengthDamage);
            v("techDamage", techDamage);
            v("occultDamage", occultDamage);
            v("fruit", fruit);
            v("failedTimes", failedTimes);
            v("failedWaves", failedWaves);
            v("watchedAd", watchedAd);
            v("collectedItems", collectedItems);
        }
    };

    // `CreateIgnoreBackendGameRound` fills just `details` and `hasSpentEnergy`, so in a locally
    // made round the id, both times and the player address stay null.
    Nullable<std::string> id;
    Nullable<int64_t> start_time;
    Nullable<int64_t> end_time;
    Nullable<std::string> player_address;
    // Null by default, so a default-made round has no report and no game version; the version
    // arrives with the `GameRoundDetails` stored here.
    Nullable<GameRoundDetails> details;
    bool hasSpentEnergy = false;

    // A round made locally (training room, backend switched off).
    static APIGameRound CreateIgnoreBackendGameRound(GameRoundDetails details);

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("start_time", start_time);
        v("end_time", end_time);
        v("player_address", player_address);
        v("details", details);
        v("hasSpentEnergy", hasSpentEnergy);
    }
};

// The gain of each attribute: the shape of a character's stats.
using LvlUpObj = APIInventorySchemaV2::InvCharacterStats;

struct RewardItems {
    // The four lists are independent, and each may be null as well as empty. The type does not
    // merge them, so the same item id may occur in more than one, and a total has to add up the
    // quantities.
    Nullable<std::vector<ResourceInventoryItem>> COMMON;
    Nullable<std::vector<ResourceInventoryItem>> ORIGIN;
    Nullable<std::vector<ResourceInventoryItem>> MOBS;
    Nullable<std::vector<ResourceInventoryItem>> ADDITIONAL;

    template <class V>
    void Visit(V& v) {
        v("COMMON", COMMON);
        v("ORIGIN", ORIGIN);
        v("MOBS", MOBS);
        v("ADDITIONAL", ADDITIONAL);
    }
};

struct APIGameRoundEndResponse {
    // A double, like `offChainSablePhoton`, so copying it into an integer drops any fraction.
    double sablePhotonGain = 0;
    int32_t firstTimeGamma = 0;
    double offChainSablePhoton = 0;
    Nullable<APIGameRound> updatedGameRound;
    Nullable<LvlUpObj> lvlUpObj;  // none: the hero did not level up
    int32_t characterExp = 0;
    Nullable<RewardItems> rewardItems;
    // Either snapshot may be null on its own. `APIInventorySchemaV2::TryGetValorStats` turns a
    // missing one into all-zero stats, which a before-and-after comparison should not mistake for
    // real progress from 0.
    Nullable<APIInventorySchemaV2::ValorStats> prevValorStat;
    Nullable<APIInventorySchemaV2::ValorStats> currentValorStat;

    template <class V>
    void Visit(V& v) {
        v("sablePhotonGain", sablePhotonGain);
        v("firstTimeGamma", firstTimeGamma);
        v("offChainSablePhoton", offChainSablePhoton);
        v("updatedGameRound", updatedGameRound);
        v("lvlUpObj", lvlUpObj);
        v("characterExp", characterExp);
        v("rewardItems", rewardItems);
        v("prevValorStat", prevValorStat);
        v("currentValorStat", currentValorStat);
    }
};

struct APIGameEndAdRewardsMultiplierResponse {
    using Essence = IdQuantity;
    using Fragment = IdQuantity;
    using ResourceItem = ItemQuantity;

    struct Update {
        // Characters and gear come as plain lists here, while the inventory document keeps them in
        // maps by string key. An entry is identified by its own `itemID`, and merging it means
        // finding the matching map entry.
        Nullable<std::vector<APIInventorySchemaV2::InvCharacter>> characters;
        Nullable<std::vector<APIInventorySchemaV2::InvGear>> gears;
        // `Essence` and `Fragment` are aliases of one type, so the compiler will not notice if the
        // two lists are swapped.
        Nullable<std::vector<Essence>> essence;
        Nullable<std::vector<Fragment>> fragment;
        Nullable<std::vector<ResourceItem>> resource_items;
        int32_t nPhoton = 0;

        template <class V>
        void Visit(V& v) {
            v("characters", characters);
            v("gears", gears);
            v("essence", essence);
            v("fragment", fragment);
            v("resource_items", resource_items);
            v("nPhoton", nPhoton);
        }
    };

    Nullable<Update> update;
    // Held outside `update`, as is `added_photon`, so both can carry values even when `update` is
    // null.
    Nullable<std::vector<ResourceItem>> additional_rewards;
    int32_t added_photon = 0;

    template <class V>
    void Visit(V& v) {
        v("update", update);
        v("additional_rewards", additional_rewards);
        v("added_photon", added_photon);
    }
};

}  // namespace Quillmoor
