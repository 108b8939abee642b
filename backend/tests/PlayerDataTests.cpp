// The player data on its own: file names from account names, the cache gate
// and stamps, the profile's merges, the inventory repair and the trait table.

#include <filesystem>

#include "FacadeTestSupport.h"
#include "backend/player/TraitDictionary.h"
#include "backend/player/UserDataFiles.h"
#include "core/data/CharacterDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "platform/render/Texture.h"

namespace Quillmoor::testing {
namespace {

namespace fs = std::filesystem;
using IT = APIInventorySchemaV2::InventoryType;

// Fixture that fills the profile directly, so these tests need no login. The hub, the stamps, the
// test server and the folder it works in come from FacadeTest.
class PlayerData : public FacadeTest {
protected:
    PlayerProfile& profile() { return UserRuntimeData::Instance->playerProfile; }

    // Passes a ready profile to the handler for a fetched one, then sets the user name and takes
    // the fixture's stamps as the server's. An empty entry in nftNames leaves nft.name unset,
    // which is not the same as an empty name; its contract address is then just "c-".
    void InstallProfile(const std::string& username, EOnboardingState state,
                        std::vector<std::string> nftNames = {}) {
        APIProfile p;
        p.address = "0x1";
        p.username = username;
        p.skipTutorial = TutorialSave{false, state};
        p.nfts.emplace();
        for (auto& name : nftNames) {
            APINFT nft;
            if (!name.empty()) nft.name = name;
            nft.contract_address = "c-" + name;
            p.nfts->push_back(nft);
        }
        Await(profile().OnFetchGameProfileAndOffChainSablePhotonSuccess(p));
        // The name goes in before the stamps, because a stamp counts for one account. The stamp
        // test below changes the name afterwards and expects the cache to be refused.
        GameDataLastUpdate::Username = username;
        GameDataLastUpdate::SetNewAPIGameDataLastUpdate(stamps);
    }

    static APIInventorySchemaV2::InvGear Gear(const std::string& itemID, int level) {
        APIInventorySchemaV2::InvGear g;
        g.itemID = itemID;
        g.gearLevel = level;
        return g;
    }
};

// A user name becomes a folder name by percent-encoding: letters, digits, '_' and '-' stay, while
// dots and both kinds of slash turn into upper-case hex. So "a/b\c" gives "a%2Fb%5Cc", and ".."
// gives "%2E%2E", an ordinary folder instead of the parent.
TEST_F(PlayerData, AccountNamesNeverLeaveThePersistentFolder) {
    const fs::path root = folder_ + "/data";
    const std::pair<std::string, std::string> cases[] = {
        {"alice", "alice"},      {"../evil", "%2E%2E%2Fevil"}, {"..", "%2E%2E"},         {".", "%2E"},
        {"a/b\\c", "a%2Fb%5Cc"}, {"/etc", "%2Fetc"},           {"Mia_Ka-7", "Mia_Ka-7"},
    };
    for (const auto& [name, folder] : cases) {
        EXPECT_EQ(UserDataFiles::UserFolderName(name), folder) << name;
        ASSERT_TRUE(UserDataFiles::SaveFile("Gears.txt", "{}", name)) << name;
        // Looks at the disk itself. Saving and loading would also agree with each other if both
        // used the same wrong folder.
        EXPECT_TRUE(fs::exists(root / folder / "Gears.txt")) << name;
        EXPECT_EQ(UserDataFiles::LoadFile("Gears.txt", name), std::optional<std::string>("{}")) << name;
    }
    // Unencoded, "../evil" would climb out of "data" and land here, directly under the fixture's
    // folder.
    EXPECT_FALSE(fs::exists(fs::path(folder_) / "evil"));
    // No user name: the root of the folder.
    GameDataLastUpdate::Username = "";
    GameDataLastUpdate::SaveCurrentAPIGameDataLastUpdate();
    EXPECT_TRUE(fs::exists(root / "APITimestamp.txt"));
}

TEST_F(PlayerData, CachesAreTrustedOnlyAfterThisAccountsStampsWereFetched) {
    // Zeros on both sides before any fetch must not pass for current.
    EXPECT_FALSE(GameDataLastUpdate::IsGearUpdated());
    EXPECT_FALSE(GameDataLastUpdate::IsGameConfigUpdated());
    // An empty record still counts as a fetch. From here on the stamps are compared by value, and
    // 0 equals 0.
    GameDataLastUpdate::SetNewAPIGameDataLastUpdate({});
    EXPECT_TRUE(GameDataLastUpdate::IsGearUpdated()) << "a server stamp of 0 equals the missing file's 0";
    GameDataLastUpdate::SetNewAPIGameDataLastUpdate(stamps);
    GameDataLastUpdate::LoadOldAPIGameDataLastUpdate();
    EXPECT_FALSE(GameDataLastUpdate::IsGearUpdated()) << "no stamp file, fresh server stamps";

    // The cache written under one account is stale for the next one.
    InstallProfile("alice", EOnboardingState::DrawGacha);
    profile().UpdateGears(PlayerProfile::GearDictionary{{"g-1", Gear("G_1", 0)}});
    // Shows that the cache is accepted while name, file and stamps belong together. Without this
    // check the refusal at the end could have another cause, such as a file that was not written.
    EXPECT_TRUE(profile().TryLoadCachedGears());
    hub->Publish(LogoutEvent{false});
    EXPECT_FALSE(GameDataLastUpdate::HasFetchedNewStamps());
    InstallProfile("bob", EOnboardingState::DrawGacha);
    // Only the name goes back to alice, whose gear cache was written above with the same stamp
    // values. The profile and the latest stamps came in for bob, so equal numbers alone must not
    // open the cache.
    GameDataLastUpdate::Username = "alice";
    EXPECT_FALSE(profile().TryLoadCachedGears()) << "alice's stamps never validate bob's files";
}

// ShotgunCampaign still belongs to the first tutorial and SetDisplayName no longer does. In both
// states the gear reaches memory; the difference is whether the files and their stamp are written.
TEST_F(PlayerData, APlayerInTheFirstTutorialGetsNoCacheFiles) {
    for (auto [state, written] : {std::pair{EOnboardingState::ShotgunCampaign, false},
                                  std::pair{EOnboardingState::SetDisplayName, true}}) {
        // The stamps are static and the files outlive a pass, so both are cleared to keep one
        // state's result out of the next.
        GameDataLastUpdate::Reset();
        fs::remove_all(folder_ + "/data");
        InstallProfile("carol", state);
        profile().UpdateGears(PlayerProfile::GearDictionary{{"g-1", Gear("G_1", 0)}});
        profile().UpdateResourceInventories({});
        EXPECT_EQ(profile().Gears().size(), 1u);
        EXPECT_EQ(fs::exists(folder_ + "/data/carol/Gears.txt"), written) << static_cast<int>(state);
        EXPECT_EQ(fs::exists(folder_ + "/data/carol/ResourceInventories.txt"), written);
        // The stamp moves only together with its file. If it moved without one, a later comparison
        // would call a cache current that does not exist.
        EXPECT_EQ(GameDataLastUpdate::CurrentAPIGameDataLastUpdate->gear_updated_at,
                  written ? stamps.gear_updated_at : 0);
    }
}

// The dictionary key is the id of one copy, and the upgrade finds its copy by uuid. Both copies
// share the item id G_11036, so a match by item id would raise g-1 from 2 to 3 as well.
TEST_F(PlayerData, AWeaponUpgradeChangesOnlyTheUpgradedCopy) {
    InstallProfile("dan", EOnboardingState::Completed);
    profile().UpdateGears(
        PlayerProfile::GearDictionary{{"g-1", Gear("G_11036", 2)}, {"g-2", Gear("G_11036", 2)}});
    APIs::API::UpdatedGear upgraded;
    upgraded.itemID = "G_11036";
    upgraded.uuid = "g-2";
    upgraded.gearLevel = 3;
    profile().UpdateGears(upgraded);
    EXPECT_EQ(profile().Gears().at("g-1").gearLevel, 2);
    EXPECT_EQ(profile().Gears().at("g-2").gearLevel, 3);
    // The item id still fits both copies, but no key fits the uuid. The level 9 must therefore
    // show up on neither of them.
    upgraded.uuid = "not-owned";
    upgraded.gearLevel = 9;
    profile().UpdateGears(upgraded);
    EXPECT_EQ(profile().Gears().at("g-1").gearLevel, 2);
    EXPECT_EQ(profile().Gears().at("g-2").gearLevel, 3);
}

// Five NFTs go in: the two named "Mirel #..." become cats, the two without a name become
// companions, and "Other" lands in neither list.
TEST_F(PlayerData, TheProfileSplitsItsNFTsAndPicksTheCompanion) {
    InstallProfile("erin", EOnboardingState::Completed, {"Mirel #1", "Other", "", "Mirel #2", ""});
    // "Other" is neither kind; unnamed ones are companions.
    EXPECT_EQ(profile().CatNFTs().size(), 2u);
    // Indexes count within the split list, in the order of the profile: "Mirel #2" is fourth of
    // the five but cat number 1.
    EXPECT_EQ(profile().CatNFTs()[1].name, "Mirel #2");
    ASSERT_EQ(profile().SableBeanNFTs().size(), 2u);
    // With two companions the valid indexes are 0 and 1. One step outside on either side answers
    // null instead of reading past the list.
    EXPECT_EQ(profile().GetSableBeanNFTByIndex(-1), nullptr);
    EXPECT_EQ(profile().GetSableBeanNFTByIndex(2), nullptr);
    auto& data = *UserRuntimeData::Instance;
    // Pairs of the index set and the position expected. Unlike the plain lookup above, the
    // equipped companion falls back to the first one: -1 and 5 both give 0, while 1 stays 1.
    for (auto [index, expected] : {std::pair{-1, 0}, std::pair{1, 1}, std::pair{5, 0}}) {
        data.SetEquippedSableBeanIndex(index);
        // Compares addresses, so the result must point into the profile's own list and not at a
        // copy. It therefore lives no longer than that list.
        EXPECT_EQ(data.EquippedSableBeanNFT(), &profile().SableBeanNFTs()[expected]) << index;
    }
    EXPECT_FALSE(profile().HasSelectedNFT()) << "the cat at index 0 counts as not selected";
    hub->Publish(LogoutEvent{false});
    // The logout empties the list, so there is no first companion left to fall back to.
    EXPECT_EQ(data.EquippedSableBeanNFT(), nullptr);

    // Pairs of the onboarding state before and after validation, with the tutorial reward already
    // claimed. HammerCampaign is moved on to SetDisplayName, so the player does not replay lessons
    // already paid for; DrawGacha is left as it is.
    for (auto [before, after] :
         {std::pair{EOnboardingState::HammerCampaign, EOnboardingState::SetDisplayName},
          std::pair{EOnboardingState::DrawGacha, EOnboardingState::DrawGacha}}) {
        APIProfile p;
        p.details.emplace();
        p.details->claimedTutorialRewardV2 = true;
        p.skipTutorial = TutorialSave{false, before};
        PlayerProfile::ValidateAPIProfile(p);
        EXPECT_EQ(p.skipTutorial->OnboardingState, after);
    }

    profile().AddResourceToResourceInventory("Orb", "O_1", 3);
    // The first call creates the "Orb" category and its entry, the second adds to it: 3 + 2 = 5.
    // An overwrite would leave 2.
    profile().AddResourceToResourceInventory("Orb", "O_1", 2);
    EXPECT_EQ(profile().GetResourceInventories()->at("Orb").at("O_1").quantity, 5);
}

TEST_F(PlayerData, AFedCompanionReplacesOnlyItsOwnRecord) {
    // Builds a companion: the name stays unset, which sorts it among the companions. The
    // experience sits in the details, so they are created here and can be read without a check at
    // the end of the loop.
    auto bean = [](Nullable<std::string> contract, Nullable<std::string> id, int32_t exp) {
        APINFT nft;
        nft.contract_address = std::move(contract);
        nft.id = std::move(id);
        nft.details.emplace();
        nft.details->exp = exp;
        return nft;
    };
    APIProfile p;
    p.address = "0x1";
    p.nfts = std::vector<APINFT>{bean("0xBEAN", "1", 10), bean("0xBEAN", "2", 20)};
    Await(profile().OnFetchGameProfileAndOffChainSablePhotonSuccess(p));
    struct Case {
        APINFT answer;
        bool replaced;
        std::vector<int32_t> exps;
    };
    // The cases share one profile and run in order, with the one real replacement last, so the
    // first three must all leave 10 and 20. A match needs both the contract address and the id; if
    // either is absent or different, nothing changes.
    const std::vector<Case> cases = {
        {bean(std::nullopt, "2", 99), false, {10, 20}},
        {bean("0xBEAN", std::nullopt, 99), false, {10, 20}},
        {bean("0xOTHER", "2", 99), false, {10, 20}},
        {bean("0xBEAN", "2", 25), true, {10, 25}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(profile().UpdateSableBeanNFT(c.answer), c.replaced);
        std::vector<int32_t> exps;
        for (const auto& kept : profile().SableBeanNFTs()) exps.push_back(kept.details->exp.value_or(-1));
        EXPECT_EQ(exps, c.exps) << "companions of one collection share the contract address";
    }
}

TEST_F(PlayerData, CatIconsAreLoadedOncePerChangeOfTheirNumberAndOnlyOverHttps) {
    // Empty arguments leave the fields unset: no name makes it a companion, and no image leaves
    // out the details altogether.
    auto nft = [&](const std::string& name, const std::string& image) {
        APINFT n;
        if (!name.empty()) n.name = name;
        if (!image.empty()) {
            n.details.emplace();
            n.details->metadata.emplace();
            n.details->metadata->image = image;
        }
        return n;
    };
    const std::string pictures = server.baseUrl() + "/pictures/";
    // Returns the task without waiting for it, so that a caller can also check whether it was
    // complete at once.
    auto install = [&](std::vector<APINFT> nfts) {
        APIProfile p;
        p.username = "gil";
        p.nfts = std::move(nfts);
        return profile().OnFetchGameProfileAndOffChainSablePhotonSuccess(p);
    };
    int fetched = 0;
    auto token = hub->Subscribe<MessageHubEvents::GameProfileFetchSuccessEvent>([&] { ++fetched; });

    Await(install({nft("Mirel #1", pictures + "a.png"), nft("Other", pictures + "x.png"), nft("", ""),
                   nft("Mirel #2", pictures + "b.png")}));
    EXPECT_EQ(fetched, 1);
    // The total counts cats only, 2 of the 4 NFTs installed.
    EXPECT_EQ(profile().totalNfts(), 2);
    EXPECT_EQ(RequestsTo("GET", "/pictures/").size(), 2u) << "only the cats' pictures";
    // "?s=256" is added to the picture's address when it is requested, and the stored address
    // keeps it too.
    EXPECT_EQ(RequestsTo("GET", "/pictures/b.png?s=256").size(), 1u);
    auto icon = profile().GetNFTTextureByIndex(1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->texture()->width(), 128);
    EXPECT_EQ(icon->rect().width, 128);
    EXPECT_EQ(icon->rect().height, 64);
    EXPECT_EQ(icon->normalizedPivot().x, 0);
    EXPECT_EQ(icon->normalizedPivot().y, 0);
    EXPECT_EQ(profile().GetNFTTextureUrlByIndex(1), pictures + "b.png?s=256");
    profile().SelectCatByNFTIndex(1);
    // The selection shares the sprite already loaded, so the pointers are equal and no second
    // download is needed.
    EXPECT_EQ(profile().CurrentCatImage(), icon);
    EXPECT_EQ(profile().CurrentCatNFTImageUrl(), pictures + "b.png?s=256");

    // A character selection takes the definition's icon and keeps the address.
    auto characterImage =
        loom::render::Sprite::Create(loom::render::Texture2D::Create("c51", 8, 8), {0, 0, 8, 8}, {});
    PlayerProfile::characterIcon = [&](const CatCharacterSO&) { return characterImage; };
    CatCharacterSO definition;
    profile().SelectCatByCharacterInstanceID("ch-1", &definition);
    // The hook is static and its lambda refers to a local of this test. It has to be cleared
    // before the test returns, or a later selection would call into a dead stack frame.
    PlayerProfile::characterIcon = nullptr;
    EXPECT_EQ(profile().CurrentCatImage(), characterImage);
    EXPECT_EQ(profile().CurrentCatNFTImageUrl(), pictures + "b.png?s=256");

    // The same number of cats again: nothing is downloaded, the news is at once.
    auto again = install({nft("Mirel #1", pictures + "a.png"), nft("Mirel #2", pictures + "b.png")});
    // Checked without waiting: the count is still 2, so there is nothing to load, and the event
    // has already gone out when the call returns.
    EXPECT_TRUE(again.IsCompleted());
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(RequestsTo("GET", "/pictures/").size(), 2u);

    // A missing picture, and addresses that are no HTTPS picture (a local
    // file, plain HTTP, none): the icons are simply missing.
    loom::ScopedLogCapture log;
    // The count goes from 2 to 5, which starts a new round of loading. a.png and gone.png are
    // requested, taking the total from 2 to 4; the other three must not cause a request.
    Await(install({nft("Mirel #1", pictures + "a.png"), nft("Mirel #3", pictures + "gone.png"),
                   nft("Mirel #4", "/etc/hostname"), nft("Mirel #5", "http://127.0.0.1:1/x.png"),
                   nft("Mirel #6", "")}));
    EXPECT_EQ(fetched, 3);
    EXPECT_EQ(RequestsTo("GET", "/pictures/").size(), 4u);
    EXPECT_NE(profile().GetNFTTextureByIndex(0), nullptr);
    // A failed download keeps its address and lacks only the icon. A refused address, checked
    // further down, is not kept at all.
    EXPECT_EQ(profile().GetNFTTextureUrlByIndex(1), pictures + "gone.png?s=256");
    // These lookups come before the log check because the getter itself writes the "does not
    // exist" error expected next.
    for (int index : {1, 2, 3, 4}) EXPECT_EQ(profile().GetNFTTextureByIndex(index), nullptr) << index;
    EXPECT_TRUE(
        log->Contains(loom::LogLevel::Error, "PlayerProfile.GetNFTTextureByIndex: index 1 does not exist!"));
    for (const char* refused :
         {"index 2 is not HTTPS", "index 3 is not HTTPS", "index 4 has no picture address"})
        EXPECT_TRUE(log->Contains(loom::LogLevel::Error, refused)) << refused;
    EXPECT_FALSE(profile().GetNFTTextureUrlByIndex(2).has_value()) << "a refused address is not kept";
    // Selecting a cat without icon or address clears both current values. The earlier selection's
    // picture must not stay behind.
    profile().SelectCatByNFTIndex(2);
    EXPECT_EQ(profile().CurrentCatImage(), nullptr);
    EXPECT_FALSE(profile().CurrentCatNFTImageUrl().has_value());

    hub->Publish(LogoutEvent{false});
    EXPECT_EQ(profile().totalNfts(), 0);
    EXPECT_FALSE(profile().GetNFTTextureUrlByIndex(0).has_value());
    hub->Unsubscribe(token);
}

TEST_F(PlayerData, TheDailyBonusCampaignIsKeptUntilAFailureOrALogout) {
    APIs::API::AccessToken = "token-of-alice";
    Await(profile().FetchDailyBonusData());
    ASSERT_TRUE(profile().GetDailyBonusData().has_value());
    EXPECT_EQ(profile().GetDailyBonusData()->rewards->at(0).quantity, "5");
    hub->Publish(LogoutEvent{false});
    EXPECT_FALSE(profile().GetDailyBonusData().has_value());

    // Fetches again after the logout, so that the failure below has a campaign to remove.
    // Otherwise the last check on the data would pass on the value the logout had already cleared.
    Await(profile().FetchDailyBonusData());
    FailPath("/check-in-reward/", 500, R"({"statusCode":500,"message":"down"})");
    Await(profile().FetchDailyBonusData());
    // A failed fetch drops the former campaign instead of going on showing it.
    EXPECT_FALSE(profile().GetDailyBonusData().has_value());
    EXPECT_TRUE(PopupOpen()) << "the facade shows the failure";
}

TEST_F(PlayerData, AnInventoryUpdateSelectsAKnownCharacterOrTheFirstOne) {
    std::vector<int32_t> requested;
    // Plays the part that looks up character definitions: it notes the numeric id, 51 for "C_51",
    // and answers with no definition. The selection has to work without one.
    auto token = hub->Subscribe<MessageHubEvents::RequestCatCharacterSOEvent>(
        [&](MessageHubEvents::RequestCatCharacterSOEvent& e) {
            requested.push_back(e.ID);
            e.ResponseCatCharacterSO(nullptr);
        });
    InstallProfile("fay", EOnboardingState::Completed);
    auto document = std::make_shared<APIInventorySchemaV2>();
    document->character.emplace();
    (*document->character)["ch-a"].itemID = "C_7";
    (*document->character)["ch-b"].itemID = "C_51";
    document->player_state.emplace();
    document->player_state->currentCharacterInstanceID = "unknown";
    // The set names the parts that the document brings. Characters and player state arrive
    // together, so the saved id "unknown" can be checked against ch-a and ch-b.
    UserRuntimeData::Instance->playerInventoryData.OnFetchedInventoryData(document,
                                                                          {IT::character, IT::player_state});
    // The tutorial outfit C_51 first, then the unknown id falls back to the first character.
    EXPECT_EQ(requested, (std::vector<int32_t>{51, 7}));
    EXPECT_EQ(profile().CurrentCharacterInstanceID(), "ch-a");

    // Logging out and installing the profile again removes the two characters, so the second half
    // starts with none to fall back to.
    hub->Publish(LogoutEvent{false});
    InstallProfile("fay", EOnboardingState::Completed);
    requested.clear();
    loom::ScopedLogCapture log;
    auto empty = std::make_shared<APIInventorySchemaV2>();
    empty->player_state.emplace();
    empty->player_state->currentCharacterInstanceID = "unknown";
    UserRuntimeData::Instance->playerInventoryData.OnFetchedInventoryData(empty, {IT::player_state});
    // With no characters there is neither a lookup nor a selection, only the log entry.
    EXPECT_TRUE(requested.empty());
    EXPECT_TRUE(log->Contains("does not have a cat"));
    hub->Unsubscribe(token);
}

TEST_F(PlayerData, TheValidatorMakesEveryWeaponSetUsable) {
    APIInventorySchemaV2 d;
    // Two gears with usable ids and one whose item id has no underscore, which the validator
    // removes.
    d.gear = PlayerProfile::GearDictionary{
        {"G_11036", Gear("G_11036", 0)}, {"G_2", Gear("G_2", 0)}, {"bad", Gear("nounderscore", 0)}};
    // Two items in the separate toolbar field. The validator moves them to the "Toolbar" inventory
    // and empties the field, so they do not exist twice.
    d.toolbar = std::vector<APIInventorySchemaV2::Item>(2);
    InventoryValidator::ValidateInventories(d);
    // Gears are repaired before the player state, which picks weapons from them. "bad" stands last
    // among the three, and the last gear becomes the primary, so left in place it would be a
    // candidate for every set.
    InventoryValidator::ValidateGears(d);
    InventoryValidator::ValidatePlayerState(d, nullptr);
    EXPECT_EQ(d.gear->count("bad"), 0u);
    EXPECT_EQ(d.inventories->at("Toolbar").size(), 2u);
    EXPECT_TRUE(d.toolbar->empty());
    EXPECT_TRUE(d.inventories->at("Backpack").empty());
    // The document had no player state at all; the validator creates it with five weapon sets.
    ASSERT_EQ(d.player_state->weaponSets->size(), 5u);
    for (const auto& set : *d.player_state->weaponSets) {
        EXPECT_EQ(set.primaryWeaponInstanceID, "G_2") << "the last gear becomes the primary";
        EXPECT_EQ(set.secondaryWeaponInstanceID, "");
        // A mission place holds the number from the item id, 11036 for "G_11036", whereas the
        // primary weapon holds the instance id as text.
        EXPECT_EQ(set.missionWeaponIDs->at(0), 11036) << "the first gear fills the first mission place";
    }
}

// Empty group, name and trait cells take their value from the row above, and both line endings are
// accepted. The id column wins over the code: "Round" gets E-7 although its code is "whatever".
TEST(TraitDictionary, GroupsAndTraitsCarryOverRows) {
    auto d = TraitDictionary::FromText(
        "group,name,id,trait,code\r\n"
        "BG,Background,,Stars,BG01\r\n"
        ",,,,BG02\n"
        "EY,Eyes,E-7,Round,whatever\n"
        ",,,Sleepy,EY9999\n"
        ",,,Wide,EY-2\n"
        ",,,Odd,ZZ01\n");
    EXPECT_EQ(d.groupIDToNameDict.at("BG"), "Background");
    EXPECT_EQ(d.groupNameToIDDict.at("Eyes"), "EY");
    // The second row repeats "Stars" through its empty cells, so its code BG02 replaces BG01.
    EXPECT_EQ(d.idDict.at("Background_Stars"), "BG02");
    EXPECT_EQ(d.idDict.at("Eyes_Round"), "E-7");
    EXPECT_EQ(d.idDict.count("Eyes_Sleepy"), 0u);
    EXPECT_EQ(d.idDict.count("Eyes_Wide"), 0u);
    // Only Stars and Round remain. The count also covers "Odd", whose code ZZ01 does not begin
    // with its group EY.
    EXPECT_EQ(d.idDict.size(), 2u);
    // A table that cannot be found throws, so it cannot be mistaken for an empty dictionary.
    EXPECT_THROW(TraitDictionary("Data/NoSuchTable"), std::runtime_error);
}

}  // namespace
}  // namespace Quillmoor::testing
