/*
 * Checks how the backend records turn into JSON text and back, and the small rules that some of
 * them add on top. Most tests build a record or read one from literal text with FromJson, then
 * compare members, the key list from Keys, or the exact output of ToJson, so key order and
 * explicit nulls count as part of the format. Others call record methods directly, such as weapon
 * lookups, currency changes and mission comparison. Failed reads are expected to throw
 * JsonReadError, while weapon lookups log and return a fallback. The game version is state shared
 * through the API class, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "backend/client/API.h"
#include "backend/facade/APICustomerService.h"
#include "backend/facade/APIShop.h"
#include "backend/records/APICharacterData.h"
#include "backend/records/APIChestData.h"
#include "backend/records/APIGameRound.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/APIProfile.h"
#include "backend/records/AchievementGachaMailRecords.h"
#include "backend/records/EnergyRestoreRecords.h"
#include "backend/records/RewardRecords.h"
#include "platform/engine/Log.h"

using namespace Quillmoor;
using Inv = APIInventorySchemaV2;

namespace {
// Returns the top-level keys in the order the document yields them. The expected lists further
// down are not alphabetical, so those comparisons hold only while Json keeps keys in the order
// they were written.
std::vector<std::string> Keys(const std::string& json) {
    std::vector<std::string> keys;
    Json doc = Json::parse(json);
    for (auto& [k, v] : doc.items()) keys.push_back(k);
    return keys;
}
}  // namespace

// An empty string and an unset value must stay distinct: questSave is set to "" and is written as
// "", while untouched parts are written as null instead of being dropped. The index of -1 comes
// from the default of a freshly emplaced misc.
TEST(InventoryDocument, AMiscOnlySaveWritesEveryPartWithTheOthersNull) {
    Inv doc;
    doc.misc.emplace();
    doc.misc->questSave = "";
    EXPECT_EQ(
        ToJson(doc),
        R"({"backpack":null,"inventory":null,"toolbar":null,"inventories":null,"building_inventories":null,)"
        R"("building":null,"misc":{"questSave":"","equippedSableBeanIndex":-1},"advance_data":null,)"
        R"("character":null,"gear":null,"on_chain_inventory":null,"resource_inventories":null,"essence":null,)"
        R"("fragment":null,"player_state":null,"inventories_updated_at":null,"misc_updated_at":null,)"
        R"("player_state_updated_at":null})");
}

// Two keys are computed on writing: "id" is the part of itemID after the underscore, so G_12 gives
// "12", and gearLevelFrom0 repeats gearLevel.
TEST(InventoryDocument, GearAndCharacterEntriesCarryTheirDerivedKeys) {
    Inv::InvGear gear;
    gear.itemID = "G_12";
    gear.gearLevel = 3;
    EXPECT_EQ(ToJson(gear), R"({"itemID":"G_12","id":"12","gearLevel":3,"gearLevelFrom0":3})");
    // Both level keys hold 3 in the written text, so the round trip gives 3 whichever of them is
    // applied last.
    EXPECT_EQ(FromJson<Inv::InvGear>(ToJson(gear)).gearLevel, 3);

    // Both level keys fill one member: the later in the text wins; "id" is ignored.
    struct Case {
        const char* text;
        int32_t level;
    };
    for (const Case& c :
         {Case{R"({"gearLevel":1,"gearLevelFrom0":5})", 5}, Case{R"({"gearLevelFrom0":5,"gearLevel":1})", 1},
          Case{R"({"id":"99","gearLevelFrom0":2})", 2}}) {
        auto read = FromJson<Inv::InvGear>(c.text);
        EXPECT_EQ(read.gearLevel, c.level) << c.text;
        // The third case carries "id":"99" and no itemID; the derived key must not be turned back
        // into an itemID.
        EXPECT_FALSE(read.itemID);
    }

    Inv::InvCharacter cat;
    cat.itemID = "C_51";
    EXPECT_EQ(cat.id(), "51");
    // Characters get the derived "id" right after itemID, as gear does, but no second level key.
    EXPECT_EQ(Keys(ToJson(cat)), (std::vector<std::string>{"itemID", "id", "reincarnationCount", "lvl", "exp",
                                                           "stats", "valorStats"}));
    // Without an underscore and number there is nothing to derive, so id() is empty instead of
    // returning "G" or an empty text.
    Inv::InvGear noNumber;
    noNumber.itemID = "G";
    EXPECT_FALSE(noNumber.id());
}

TEST(InventoryDocument, ReadsDefaultsAndEveryKindOfPart) {
    // Covers two tolerances at once: the unknown key "extra" is skipped, and the index missing
    // from misc keeps its default of -1 instead of becoming 0.
    auto withQuest = FromJson<Inv>(R"({"misc":{"questSave":"Q"},"extra":{"x":1}})");
    ASSERT_TRUE(withQuest.misc);
    EXPECT_EQ(withQuest.misc->equippedSableBeanIndex, -1);
    EXPECT_EQ(withQuest.misc->questSave, "Q");
    // An explicit null leaves the part unset; it does not create a misc filled with defaults.
    EXPECT_FALSE(FromJson<Inv>(R"({"misc":null})").misc);

    // Stamps up to year 9999 in seconds are seconds, larger ones milliseconds.
    EXPECT_EQ(Inv::StampToUnixMilliseconds(253402300799), 253402300799000);
    // This value is above 253402300799, so it comes back unchanged, whereas the stamp just before
    // sits exactly on the limit and is still multiplied by 1000.
    EXPECT_EQ(Inv::StampToUnixMilliseconds(1700000000123), 1700000000123);

    // One document with each container shape in use: a dictionary of lists, a list with free-form
    // states, a dictionary of objects, a dictionary of dictionaries, a nested object and a bare
    // number.
    auto full = FromJson<Inv>(R"({
        "inventories": {"Toolbar": [{"itemID": "I_1", "count": 2, "slotIndex": 4, "itemType": 2}]},
        "building": [{"prefabId": "p", "x": 1, "y": -2, "z": 3, "states": {"on": true, "n": [1], "none": null}}],
        "gear": {"G_3": {"itemID": "G_3", "gearLevel": 2}, "G_4": null},
        "resource_inventories": {"Orb": {"O_1": {"itemID": "O_1", "quantity": 7}}},
        "player_state": {"currentWeaponSetIndex": 1, "weaponSets": [{"missionWeaponIDs": [3, 0]}]},
        "inventories_updated_at": 1700000000})");
    const auto& slot = full.inventories->at("Toolbar").at(0);
    EXPECT_EQ(slot.count, 2);
    EXPECT_EQ(slot.slotIndex, 4);
    // The text holds the number 2, which reads as the enumerator.
    EXPECT_EQ(slot.itemType, Inv::Item::ItemType::buildingOutput);
    EXPECT_EQ(full.building->at(0).states->at("n"), Json::array({1}));
    EXPECT_TRUE(full.building->at(0).states->at("none").is_null());  // any value, null too
    EXPECT_EQ(full.gear->count("G_4"), 0u);                          // a null entry is left out
    EXPECT_EQ(full.resource_inventories->at("Orb").at("O_1").quantity, 7);
    // The read keeps the stamp in the unit it was sent in; turning it into milliseconds is a
    // separate step through StampToUnixMilliseconds.
    EXPECT_EQ(full.inventories_updated_at, 1700000000);
    // What it reads it writes back the same way.
    EXPECT_EQ(ToJson(FromJson<Inv>(ToJson(full))), ToJson(full));
}

// The error text gives a path from the root "$": a dot before a member, a quoted key in brackets
// for a dictionary entry and a plain index for a list. The cases include a fraction where a whole
// number is needed, and 4294967296, which is 2 to the power 32 and so does not fit a 32-bit
// member.
TEST(InventoryDocument, ATypeMismatchFailsTheWholeReadNamingThePlace) {
    struct Case {
        const char* text;
        const char* where;
    };
    for (const Case& c :
         {Case{R"({"misc":{"equippedSableBeanIndex":"x"}})", "$.misc.equippedSableBeanIndex"},
          Case{R"({"gear":{"G_1":{"gearLevel":1.5}}})", "$.gear[\"G_1\"].gearLevel"},
          Case{R"({"inventory":{}})", "$.inventory"},
          Case{R"({"misc":{"equippedSableBeanIndex":4294967296}})", "$.misc.equippedSableBeanIndex"},
          Case{R"({"toolbar":[{"itemID":{}}]})", "$.toolbar[0].itemID"}}) {
        try {
            FromJson<Inv>(c.text);
            // Reached only when the read returns normally; without it, a mismatch that was
            // silently accepted would let the test pass.
            ADD_FAILURE() << c.text;
        } catch (const JsonReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
    // Text that is not JSON at all raises the same exception type as a mismatch, so one catch
    // covers both.
    EXPECT_THROW(FromJson<Inv>("{broken"), JsonReadError);
}

TEST(InventoryDocument, FetchPathWordsFollowTheCallersOrder) {
    using T = Inv::InventoryType;
    // building expands into two words, with building_inventories placed directly after it, and the
    // other words keep their places around the pair.
    EXPECT_EQ(Inv::PathWords({T::character, T::gear, T::building}),
              "character,gear,building,building_inventories");
    EXPECT_EQ(Inv::PathWords({T::inventory, T::building, T::misc}),
              "inventory,building,building_inventories,misc");
    EXPECT_EQ(Inv::PathWords({}), "");
    EXPECT_EQ(Inv::PathWord(T::resource_inventories), "resource_inventories");
}

// Most dictionary parts start as empty objects, while list parts such as backpack and building
// stay null. misc and player_state exist with their defaults, and resource_inventories already
// holds an empty dictionary under each of its three keys.
TEST(InventoryDocument, OfflineDocumentHasEmptyPartsAndThreeResourceTypes) {
    EXPECT_EQ(
        ToJson(Inv::CreateOfflineDocument()),
        R"({"backpack":null,"inventory":null,"toolbar":null,"inventories":{},"building_inventories":{},)"
        R"("building":null,"misc":{"questSave":null,"equippedSableBeanIndex":-1},"advance_data":null,)"
        R"("character":{},"gear":{},"on_chain_inventory":{},)"
        R"("resource_inventories":{"CommonReward":{},"Fruit":{},"Orb":{}},"essence":null,"fragment":null,)"
        R"("player_state":{"currentCatNFTIndex":0,"currentCharacterInstanceID":null,"weaponSets":null,)"
        R"("currentWeaponSetIndex":0},"inventories_updated_at":null,"misc_updated_at":null,)"
        R"("player_state_updated_at":null})");
}

TEST(WeaponSets, CurrentSetFallsBackAndLookupsLogInsteadOfFailing) {
    // Captures log output for the whole test, since the fallbacks below report problems through
    // the log and not through exceptions. Clear is called before a check that counts messages, so
    // that earlier ones do not add to it.
    loom::ScopedLogCapture log;
    Inv::PlayerState state;
    state.weaponSets = std::vector<Inv::PlayerState::WeaponSet>(3);
    (*state.weaponSets)[0].weaponSetName = "first";
    // Three sets make 0 to 2 the valid range. Index 7 yields the first set and an error, yet the
    // stored index remains 7, so the getter does not correct the state.
    state.currentWeaponSetIndex = 7;
    EXPECT_EQ(state.GetCurrentWeaponSet().weaponSetName, "first");
    EXPECT_EQ(state.currentWeaponSetIndex, 7);
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error, "Invalid currentWeaponSetIndex (7)! Should be within 0 and 2!"));

    Inv::PlayerState empty;
    // With no sets at all, the getter stores a new one in the state and returns a reference to it.
    // A call that looks like a plain read therefore changes the record.
    auto& created = empty.GetCurrentWeaponSet();
    ASSERT_TRUE(empty.weaponSets && empty.weaponSets->size() == 1);
    EXPECT_EQ(created.primaryWeaponInstanceID, "");
    EXPECT_EQ(created.missionWeaponIDs, std::vector<int32_t>(10, 0));
    EXPECT_FALSE(created.weaponSetName);
    EXPECT_TRUE(log->Contains("weaponSets null or count == 0!"));
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(empty.ToString().rfind("PlayerState >>> {\"currentCatNFTIndex\":0", 0), 0u);

    Inv::GearDictionary gears;
    // The dictionary key and the itemID may differ. Primary and secondary weapons are found by
    // instance key, so "inst-1" leads to itemID G_5 and the result (5, 2). Mission weapons are
    // stored as numbers, so 8 is looked up as "G_8" and gives (8, 4).
    gears["G_8"].itemID = "G_8";
    gears["G_8"].gearLevel = 4;
    gears["inst-1"].itemID = "G_5";
    gears["inst-1"].gearLevel = 2;
    auto set = Inv::PlayerState::WeaponSet::Create();
    log->Clear();
    // A mission id of 0 marks an empty slot: it gives (0, 0) and must not log anything, unlike an
    // id that cannot be found.
    EXPECT_EQ(set.GetFirstMissionWeapon(gears), Inv::WeaponRef(0, 0));
    EXPECT_EQ(log->Records().size(), 0u);
    EXPECT_EQ(set.GetCurrentMissionWeapons(gears), std::vector<Inv::WeaponRef>(10, {0, 0}));

    set.primaryWeaponInstanceID = "inst-1";
    set.secondaryWeaponInstanceID = "missing";
    (*set.missionWeaponIDs)[0] = 8;
    (*set.missionWeaponIDs)[1] = 9;
    EXPECT_EQ(set.GetCurrentPrimaryWeapon(gears), Inv::WeaponRef(5, 2));
    EXPECT_EQ(set.GetFirstMissionWeapon(gears), Inv::WeaponRef(8, 4));
    log->Clear();
    // An instance id with no entry in gears falls back to the same (0, 0) as an empty slot; only
    // the logged error tells the two apart.
    EXPECT_EQ(set.GetCurrentSecondaryWeapon(gears), Inv::WeaponRef(0, 0));
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains("gears does not contain key of weaponInstanceID missing!"));
    // Slot 1 holds 9 and there is no "G_9", so that slot alone becomes (0, 0) and the list keeps
    // its positions.
    EXPECT_EQ(set.GetCurrentMissionWeapons(gears)[1], Inv::WeaponRef(0, 0));

    Inv::PlayerState::WeaponSet unset;
    // Validate returns false for this set but also changes it, filling the missing mission list
    // with ten zeros.
    EXPECT_FALSE(unset.Validate(3));
    EXPECT_EQ(unset.missionWeaponIDs, std::vector<int32_t>(10, 0));
    log->Clear();
    // The instance id is still null after Validate, and the lookup then logs twice: a warning
    // naming the member and an error from the lookup itself.
    EXPECT_EQ(unset.GetCurrentPrimaryWeapon(gears), Inv::WeaponRef(0, 0));
    EXPECT_TRUE(log->Contains(loom::LogLevel::Warning, "primaryWeaponInstanceID is null or empty!"));
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "weaponInstanceID is null!"));
    EXPECT_EQ(Inv::PlayerState::WeaponSet::CreateDefaultAugmentNonSkillWeaponInstanceIDs(),
              std::vector<std::string>(4, ""));
    // Compared through their JSON text, so each written member has to match the defaults.
    EXPECT_EQ(ToJson(Inv::TryGetValorStats(std::nullopt)), ToJson(Inv::ValorStats{}));
}

TEST(ProfileRecords, CurrenciesMissionsAndNftKinds) {
    APIProfile p;
    p.nGammaPaid = 5;
    // Free gamma is still unset here and counts as zero in the total: 0 + 5.
    EXPECT_EQ(p.GetTotalGamma(), 5);
    p.ChangeFreeGamma(-3);
    // Starting from unset, a change of -3 is held at zero, as is photon below, where 4 - 10 would
    // give -6.
    EXPECT_EQ(p.nGammaFree, 0);
    p.nPhoton = 4;
    p.ChangePhoton(-10);
    EXPECT_EQ(p.nPhoton, 0);
    p.SetPaidGamma(-2);
    // Setting, unlike changing, stores the number as given, even a negative one.
    EXPECT_EQ(p.nGammaPaid, -2);
    p.UpdateEnergyRestoreRecord("01/02/2026", 2);
    // A second call for the same date replaces the entry, giving 3 and not the sum 5. The first
    // call also has to create the dictionary, which starts unset.
    p.UpdateEnergyRestoreRecord("01/02/2026", 3);
    EXPECT_EQ(p.energyRestoreRecord->at("01/02/2026"), 3);

    struct Mission {
        const char* last;
        const char* current;
        bool isNew;
    };
    // The first number decides and the second only breaks ties: 3-1 comes after 2-3, while 1-9
    // does not although 9 is larger than 3. An empty last id counts as 1-0, which makes 1-1 new
    // but 1-0 not.
    for (const Mission& m :
         {Mission{"2-3", "2-4", true}, Mission{"2-3", "3-1", true}, Mission{"2-3", "2-3", false},
          Mission{"2-3", "1-9", false}, Mission{"", "1-1", true}, Mission{"", "1-0", false}}) {
        APIProfile q;
        q.missionId = m.last;
        EXPECT_EQ(q.HasCompletedNewMission(m.current), m.isNew) << m.last << " " << m.current;
    }
    APIProfile none;
    EXPECT_EQ(none.LastCompletedMission(), std::make_pair(1, 0));
    // A garbled stored id counts as none completed.
    for (const char* id : {"7-2", "x-2", "3", "0-4", "-1-2", "2-", "2-3a", "+2-3", "99999999999-1"}) {
        APIProfile q;
        q.missionId = id;
        // Only "7-2" is valid. The rest cover letters, a missing part, a first number of zero,
        // signs, trailing text and a number too large for an int. Wrapping id in string_view
        // compares the characters instead of the pointers.
        const bool wellFormed = std::string_view(id) == "7-2";
        EXPECT_EQ(q.LastCompletedMission(), wellFormed ? std::make_pair(7, 2) : std::make_pair(1, 0)) << id;
    }

    struct Kind {
        Nullable<std::string> name;
        bool mirel, bean;
    };
    // The match is case-sensitive, so "mirel" is neither kind. A missing or empty name counts as a
    // bean, while any other name, such as "Knight", is not one.
    for (const Kind& k : {Kind{"Mirel #12", true, false}, Kind{std::nullopt, false, true},
                          Kind{"", false, true}, Kind{"Knight", false, false}, Kind{"mirel", false, false}}) {
        APINFT nft;
        nft.name = k.name;
        EXPECT_EQ(nft.IsMirelNFT(), k.mirel) << k.name.value_or("(none)");
        EXPECT_EQ(nft.IsSableBeanNFT(), k.bean) << k.name.value_or("(none)");
    }

    // Trait values may arrive as text or as numbers, so "7" gives 7. Of the two Strength entries
    // the later one wins, giving 6, and a value that is not a number gives 0 without failing.
    auto nft = FromJson<APINFT>(R"({"details":{"metadata":{"attributes":[
        {"trait_type":"Tech","value":"7"},{"trait_type":"Luck","value":3},
        {"trait_type":"Strength","value":2},{"trait_type":"Strength","value":6},{"trait_type":"Occult","value":"x"}]}}})");
    nft.ProcessAttributes();
    EXPECT_EQ(nft.tech, 7);
    EXPECT_EQ(nft.strength, 6);
    EXPECT_EQ(nft.occult, 0);
    APINFT bare;
    bare.ProcessAttributes();  // no details: nothing to do
    EXPECT_EQ(bare.tech, 0);
}

TEST(ProfileRecords, WriteOptionalsAsNullAndEnumerationsAsNumbers) {
    TutorialSave save{true, EOnboardingState::Completed};
    EXPECT_EQ(ToJson(save), R"({"CompletedControlTutorial":true,"OnboardingState":11})");
    // Enumerations are written as numbers, yet a name is accepted when reading. The absent
    // CompletedControlTutorial does not make the read fail.
    EXPECT_EQ(FromJson<TutorialSave>(R"({"OnboardingState":"DrawGacha"})").OnboardingState,
              EOnboardingState::DrawGacha);
    // The request carries the save as a text holding JSON, not as a nested object, hence the
    // escaped quotes inside skipTutorial.
    EXPECT_EQ(ToJson(APIs::API::TutorialSaveRequest(save)),
              R"({"skipTutorial":"{\"CompletedControlTutorial\":true,\"OnboardingState\":11}"})");

    auto placeholder = APIProfile::CreatePlaceholder();
    EXPECT_EQ(
        Keys(ToJson(placeholder)),
        (std::vector<std::string>{"address", "username", "display_name", "nfts", "oauthProviders", "energy",
                                  "extra_energy_cap", "last_energy_update", "details", "last_login_game_at",
                                  "skipTutorial", "AP", "nGammaFree", "nGammaPaid", "nPhoton", "nextDayTS",
                                  "energyRestoreRecord", "missionId"}));
    // A placeholder has free gamma of 0 but paid gamma unset, so one is written as a number and
    // the other as null.
    Json written = Json::parse(ToJson(placeholder));
    EXPECT_EQ(written["nGammaFree"], 0);
    EXPECT_TRUE(written["nGammaPaid"].is_null());
    EXPECT_TRUE(written["last_login_game_at"].is_null());

    auto read =
        FromJson<APIProfile>(R"({"details":{"checkInProgress":{"c":{"checkInCount":2,"totalCheckInCount":7}},
        "limitedPurchaseDetail":{"p1":true}},"nGammaFree":null,"last_energy_update":1700000000000})");
    EXPECT_TRUE(read.details->checkInProgress->at("c").CanCheckIn());
    EXPECT_TRUE(read.details->limitedPurchaseDetail->at("p1"));
    EXPECT_FALSE(read.nGammaFree);
    // This stamp is larger than a 32-bit integer can hold, so the member needs a wider type.
    EXPECT_EQ(read.last_energy_update, 1700000000000);

    auto config = FromJson<APIGameConfigResponse>(
        R"({"maxEnergy":150,"energyRestoreDetails":{"1":{"time":1,"nGamma":20,"restore":60}}})");
    EXPECT_EQ(config.maxEnergy, 150);
    EXPECT_EQ(config.energyRestoreDetails->at("1").nGamma, 20);
}

TEST(OtherRecords, ReadTheKeysAsTheBackendSpellsThem) {
    // The mixed-case keys, including Tech_Growth, must match exactly. Attribute values stay text
    // even where they look numeric, and Origin alone here holds a list of texts.
    auto character = FromJson<APICharacterData>(R"({"id":"C_7","rarity":3,"attributes":{
        "Origin":{"key":"origin","type":"list","value":["forest","sea"]},
        "Strength":{"key":"str","type":"int","value":"12"},"Tech_Growth":{"value":"1.5"}}})");
    EXPECT_EQ(character.id, APICharacterData::KeyFor(7));
    EXPECT_EQ(character.attributes->Origin->value, (std::vector<std::string>{"forest", "sea"}));
    EXPECT_EQ(character.attributes->Strength->value, "12");
    EXPECT_EQ(character.attributes->Tech_Growth->value, "1.5");
    EXPECT_FALSE(character.attributes->Vitality);

    auto achievement = FromJson<APIAchievementData>(
        R"({"rewards":{"items":[{"itemID":"a","quntity":4},{"itemID":"b","quantity":9}]}})");
    // The key read is "quntity". The second reward spells it "quantity", which is ignored as
    // unknown and leaves 0, so renaming the member would change what is read.
    EXPECT_EQ(achievement.rewards->items->at(0).quntity, 4);
    EXPECT_EQ(achievement.rewards->items->at(1).quntity, 0);

    struct Paid {
        const char* text;
        APIGachaData::PaidByType type;
    };
    // The payer is accepted as a number, as a name or as a number in text.
    for (const Paid& p :
         {Paid{R"({"paid_by":2})", APIGachaData::PaidByType::SABLE_GAMMA_PAID},
          Paid{R"({"paid_by":"SABLE_GAMMA_FREE"})", APIGachaData::PaidByType::SABLE_GAMMA_FREE},
          Paid{R"({"paid_by":"0"})", APIGachaData::PaidByType::SABLE_PHOTON}}) {
        EXPECT_EQ(FromJson<APIGachaData>(p.text).paid_by, p.type) << p.text;
    }
    // An unknown name is an error and does not fall back to some default payer.
    EXPECT_THROW(FromJson<APIGachaData>(R"({"paid_by":"GOLD"})"), JsonReadError);
    auto banner =
        FromJson<APIGachaData>(R"({"cost_per_draw":-1,"details":{"items":[{"itemID":"G_1","isUp":true},
        {"itemID":"C_2","probability":0.015}]}})");
    EXPECT_EQ(banner.cost_per_draw, -1);
    // A missing probability stays unset, so it can be told apart from a chance of zero.
    EXPECT_FALSE(banner.details->items->at(0).probability);
    EXPECT_DOUBLE_EQ(*banner.details->items->at(1).probability, 0.015);

    auto mail = FromJson<APIMailBoxData>(
        R"({"unreadCount":2,"data":[{"id":"m1","is_read":true,"rewards":{"items":[{"itemID":"x","quantity":1}]}}]})");
    EXPECT_EQ(mail.data->at(0).rewards->at("items").at(0).quantity, 1);
    EXPECT_TRUE(mail.data->at(0).is_read);

    auto restore = FromJson<APIRestoreEnergyWithItemResponse>(R"({"newEnergy":80})");
    // Absent and empty differ: the missing inventories are unset here, while the empty object in
    // the next response gives a dictionary that exists with no entries.
    EXPECT_FALSE(restore.resourceInventories);
    EXPECT_EQ(restore.newEnergy, 80);
    auto gamma =
        FromJson<APIRestoreEnergyWithSableGammaResponse>(R"({"usedFreeGamma":20,"energyRestoreRecord":{}})");
    EXPECT_TRUE(gamma.energyRestoreRecord->empty());

    auto bonus = FromJson<DailyBonusData>(
        R"({"id":"d","end_ts":null,"start_ts":1,"claimed_today":true,"rewards":[{"type":"item","quantity":3,"item_id":"I"}]})");
    EXPECT_FALSE(bonus.end_ts);
    EXPECT_EQ(bonus.rewards->at(0).quantity, "3");  // an amount sent as a number reads as its text
    auto redeem = FromJson<RedeemCodeData>(R"({"code":"C","expired_at":5,"details":{"ignored":1},
        "rewards":{"characters":["C_1"],"items":[{"itemID":"i","quantity":2}]}})");
    EXPECT_EQ(redeem.expired_at, 5);
    EXPECT_TRUE(redeem.details);
    EXPECT_EQ(ToJson(APIRedeemCode{"GIFT", std::nullopt}), R"({"code":"GIFT","address":null})");
    // No date is passed, and it is written as 0, not null, because this member is not optional.
    NewsData news({{"en", "T"}}, {{"en", "C"}});
    EXPECT_EQ(ToJson(news), R"({"title":{"en":"T"},"content":{"en":"C"},"date":0})");

    APIs::APICustomerService::APIEnquiryForm form;
    form.platform = "Android";
    form.time = 1700000000;
    EXPECT_EQ(
        ToJson(form),
        R"({"title":null,"content":null,"transaction_id":null,"platform":"Android","player_id":null,"time":1700000000,"version":null})");
}

TEST(RoundRecords, DetailsWriteEveryKeyInOrderWithUnsetOnesNull) {
    // The version has to be set before details is constructed, since the constructor copies it.
    // Clearing it straight after proves that the record keeps its own copy, and stops the value
    // from leaking into other tests.
    APIs::API::SetGameVersion("2.0.1");
    APIGameRound::GameRoundDetails details;
    APIs::API::SetGameVersion(std::nullopt);
    EXPECT_EQ(details.gameVersion, "2.0.1");
    EXPECT_EQ(Keys(ToJson(details)), (std::vector<std::string>{"isWin",
                                                               "collectedResources",
                                                               "killedEnemies",
                                                               "numKilledEnemies",
                                                               "missionCompletedTime",
                                                               "gameRoundCompletedTime",
                                                               "tokenId",
                                                               "characterId",
                                                               "gearIds",
                                                               "mapId",
                                                               "gameMode",
                                                               "tokenContractAddress",
                                                               "gameEndedPlayerHealth",
                                                               "gameVersion",
                                                               "dashCount",
                                                               "moveDistance",
                                                               "turnOnMiniMapCount",
                                                               "miniMapOnTime",
                                                               "bossMeleeDamageDealthList",
                                                               "bossRangeDamageDealthList",
                                                               "bossRoomEnterCount",
                                                               "bossRoomStayTimeList",
                                                               "timeNeededToKillBoss",
                                                               "questCompletionCount",
                                                               "primaryWeapon",
                                                               "strengthDamage",
                                                               "techDamage",
                                                               "occultDamage",
                                                               "fruit",
                                                               "failedTimes",
                                                               "failedWaves",
                                                               "watchedAd",
                                                               "collectedItems"}));
    Json written = Json::parse(ToJson(details));
    // An unset collection is not always null: collectedResources starts as an empty object, while
    // collectedItems stays null.
    EXPECT_EQ(written["collectedResources"], Json::object());
    EXPECT_TRUE(written["fruit"].is_null());
    EXPECT_TRUE(written["tokenId"].is_null());
    EXPECT_TRUE(written["collectedItems"].is_null()) << "a report that did not count items says so";

    // The local round is marked as having spent its energy, but its id, start time and player
    // address stay unset.
    auto round = APIGameRound::CreateIgnoreBackendGameRound(details);
    EXPECT_TRUE(round.hasSpentEnergy);
    EXPECT_FALSE(round.id || round.start_time || round.player_address);

    // null is accepted at both levels: for the whole lvlUpObj and for a single list inside
    // rewardItems.
    auto end = FromJson<APIGameRoundEndResponse>(R"({"sablePhotonGain":12.5,"lvlUpObj":null,
        "rewardItems":{"COMMON":[{"itemID":"c","quantity":1}],"MOBS":null},"currentValorStat":{"valor":3}})");
    EXPECT_DOUBLE_EQ(end.sablePhotonGain, 12.5);
    EXPECT_FALSE(end.lvlUpObj);
    EXPECT_EQ(end.rewardItems->COMMON->at(0).itemID, "c");
    EXPECT_FALSE(end.rewardItems->MOBS);
    EXPECT_EQ(end.currentValorStat->valor, 3);
}

TEST(ShopAndChestRecords, DateTimesReadFromTheirTextsAndEveryMemberIsWritten) {
    // Both stamps name the same second, as 11:04:05 at +08:00 is 03:04:05 in UTC. Only created_at
    // has milliseconds, so the two are compared in seconds. The offset is kept in minutes: 8 * 60
    // = 480.
    auto chest = FromJson<APIChestData>(R"({"id":"c1","extra":{"a":1},
        "rewards":[{"itemID":"I","type":"item","quantity":2,"weight":5}],"details":{"isRandom":true,"totalWeight":10},
        "created_at":"2026-01-02T03:04:05.678Z","updated_at":"2026-01-02T11:04:05+08:00"})");
    EXPECT_EQ(chest.created_at.ToUnixMilliseconds(), 1767323045678);
    EXPECT_EQ(chest.updated_at.ToUnixSeconds(), chest.created_at.ToUnixSeconds());
    EXPECT_EQ(chest.updated_at.offsetMinutes(), 480);
    EXPECT_TRUE(chest.details->isRandom);
    EXPECT_EQ(chest.rewards->at(0).weight, 5);
    // A date-time is not optional: other text, a bare number and an explicit null all fail and
    // name the key. Leaving the key out is different, as the first record in this test's date-free
    // siblings shows.
    for (const char* bad :
         {R"({"created_at":"yesterday"})", R"({"created_at":1767323045})", R"({"created_at":null})"}) {
        try {
            FromJson<APIChestData>(bad);
            ADD_FAILURE() << bad;
        } catch (const JsonReadError& e) {
            EXPECT_NE(std::string(e.what()).find("$.created_at"), std::string::npos) << e.what();
        }
    }
    // Unset date-times are written as the start of 1970 with seven fractional digits, never as
    // null.
    EXPECT_EQ(
        ToJson(APIChestData{}),
        R"({"id":null,"rewards":null,"details":null,"created_at":"1970-01-01T00:00:00.0000000Z","updated_at":"1970-01-01T00:00:00.0000000Z"})");

    // A date-time keeps its offset through a write and a read.
    APIs::APIShop::APIPlayerShop shop;
    // The offset of -300 minutes is five hours behind UTC. It is checked separately after the
    // round trip, so the test does not depend on whether == takes the offset into account.
    shop.last_update =
        *loom::DateTime::FromParts(2026, 12, 26, 9, 30, 0, 250, loom::DateTimeKind::Local, -300);
    auto again = FromJson<APIs::APIShop::APIPlayerShop>(ToJson(shop));
    EXPECT_EQ(again.last_update, shop.last_update);
    EXPECT_EQ(again.last_update.offsetMinutes(), -300);
    // In a balance the two gamma amounts are optional and start as null, while photon and whisker
    // are plain numbers starting at 0.
    EXPECT_EQ(ToJson(APIs::APIShop::APIShopPurchaseItemResponse::Balance{}),
              R"({"nGammaFree":null,"nGammaPaid":null,"nPhoton":0,"whisker":0})");
}
