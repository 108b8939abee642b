#pragma once
// The player's account as the backend answers it, the NFT record, the
// onboarding save, the companion feeding, the photon balance, the game
// configuration and the data stamps.
//
// The profile holds the client's only copy of the currencies and the energy;
// apart from replacing the whole record they change only through its setters,
// which announce the change on the hub.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backend/records/Json.h"

namespace Quillmoor {

enum class EOnboardingState : int32_t {
    BasicTutorial = 0,
    ClaimTutorialReward = 1,
    FindWarror = 2,
    HammerCampaign = 4,
    UpgradeGear = 5,
    ShotgunCampaign = 6,
    SetDisplayName = 7,
    GetDrawGachaTicket = 8,
    DrawGacha = 9,
    SelectMission = 10,
    Completed = 11,
};

template <>
struct EnumNames<EOnboardingState> {
    using E = EOnboardingState;
    static constexpr std::pair<const char*, E> values[] = {
        {"BasicTutorial", E::BasicTutorial},   {"ClaimTutorialReward", E::ClaimTutorialReward},
        {"FindWarror", E::FindWarror},         {"HammerCampaign", E::HammerCampaign},
        {"UpgradeGear", E::UpgradeGear},       {"ShotgunCampaign", E::ShotgunCampaign},
        {"SetDisplayName", E::SetDisplayName}, {"GetDrawGachaTicket", E::GetDrawGachaTicket},
        {"DrawGacha", E::DrawGacha},           {"SelectMission", E::SelectMission},
        {"Completed", E::Completed},
    };
};

struct TutorialSave {
    bool CompletedControlTutorial = false;
    EOnboardingState OnboardingState = EOnboardingState::BasicTutorial;

    template <class V>
    void Visit(V& v) {
        v("CompletedControlTutorial", CompletedControlTutorial);
        v("OnboardingState", OnboardingState);
    }
};

struct APINFT {
    struct Metadata {
        struct Attribute {
            Nullable<std::string> trait_type;
            Json value;  // any JSON value, as read

            template <class V>
            void Visit(V& v) {
                v("trait_type", trait_type);
                v("value", value);
            }
        };
        Nullable<std::vector<Attribute>> attributes;
        Nullable<std::string> image;
        int32_t tokenId = 0;

        template <class V>
        void Visit(V& v) {
            v("attributes", attributes);
            v("image", image);
            v("tokenId", tokenId);
        }
    };
    struct Details {
        Nullable<APINFT::Metadata> metadata;
        Nullable<int32_t> exp;
        Nullable<int32_t> ateBunCount;

        template <class V>
        void Visit(V& v) {
            v("metadata", metadata);
            v("exp", exp);
            v("ateBunCount", ateBunCount);
        }
    };

    Nullable<std::string> id;  // token id
    Nullable<std::string> owner_address;
    Nullable<std::string> contract_address;
    Nullable<std::string> name;
    Nullable<std::string> bio;
    Nullable<APINFT::Details> details;
    int32_t occult = 0;
    int32_t strength = 0;
    int32_t tech = 0;

    // A cat hero: the name contains "Mirel" (case-sensitive).
    bool IsMirelNFT() const;
    // A companion creature: not a cat hero, and unnamed.
    bool IsSableBeanNFT() const;
    // Fills occult, strength and tech from the metadata's attributes of those
    // names; a later entry of one name wins. A value that isn't an integer (as
    // a number or a text) is skipped with a warning.
    void ProcessAttributes();

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("owner_address", owner_address);
        v("contract_address", contract_address);
        v("name", name);
        v("bio", bio);
        v("details", details);
        v("occult", occult);
        v("strength", strength);
        v("tech", tech);
    }
};

struct APIProfile {
    struct APIProfileCheckInProgress {
        int32_t checkInCount = 0;
        int64_t lastCheckInTS = 0;
        int32_t totalCheckInCount = 0;
        bool CanCheckIn() const { return checkInCount < totalCheckInCount; }

        template <class V>
        void Visit(V& v) {
            v("checkInCount", checkInCount);
            v("lastCheckInTS", lastCheckInTS);
            v("totalCheckInCount", totalCheckInCount);
        }
    };
    struct APIProfileDetails {
        Nullable<std::string> bindCode;
        bool claimedFirstDraw = false;
        bool claimedTutorialRewardV2 = false;
        Nullable<std::map<std::string, bool>> limitedPurchaseDetail;
        Nullable<std::map<std::string, APIProfileCheckInProgress>> checkInProgress;

        template <class V>
        void Visit(V& v) {
            v("bindCode", bindCode);
            v("claimedFirstDraw", claimedFirstDraw);
            v("claimedTutorialRewardV2", claimedTutorialRewardV2);
            v("limitedPurchaseDetail", limitedPurchaseDetail);
            v("checkInProgress", checkInProgress);
        }
    };

    Nullable<std::string> address;
    Nullable<std::string> username;
    Nullable<std::string> display_name;
    Nullable<std::vector<APINFT>> nfts;
    Nullable<std::vector<std::string>> oauthProviders;
    int32_t energy = 0;
    int32_t extra_energy_cap = 0;
    int64_t last_energy_update = 0;  // Unix milliseconds
    Nullable<APIProfileDetails> details;
    Nullable<int64_t> last_login_game_at;
    Nullable<TutorialSave> skipTutorial;
    int32_t AP = 0;
    Nullable<int32_t> nGammaFree;
    Nullable<int32_t> nGammaPaid;
    Nullable<int32_t> nPhoton;
    int64_t nextDayTS = 0;
    Nullable<std::map<std::string, int32_t>> energyRestoreRecord;  // "dd/MM/yyyy" (UTC) to count
    Nullable<std::string> missionId;  // "chapter-mission"; empty before the first

    int32_t GetTotalGamma() const;
    // Adds, raising the result to 0 when below; announces the change.
    void ChangeFreeGamma(int32_t changeAmount);
    void ChangePaidGamma(int32_t changeAmount);
    // Sets without clamping; announces the change.
    void SetFreeGamma(int32_t amount);
    void SetPaidGamma(int32_t amount);
    void SetPhoton(int32_t amount);
    // Adds, raising the result to 0 when below; announces nothing.
    void ChangePhoton(int32_t changeAmount);
    void SetEnergy(int32_t amount);
    void SetAP(int32_t ap) { AP = ap; }
    void UpdateEnergyRestoreRecord(const std::string& key, int32_t value);

    // (chapter, mission) of the last completed mission; (1, 0) before the first.
    std::pair<int32_t, int32_t> LastCompletedMission() const;
    // Whether `currentMissionId` ("chapter-mission") comes after the last
    // mission completed on this profile.
    bool HasCompletedNewMission(const std::string& currentMissionId) const;

    // The answer of the profile read while the backend is switched off.
    static APIProfile CreatePlaceholder();

    template <class V>
    void Visit(V& v) {
        v("address", address);
        v("username", username);
        v("display_name", display_name);
        v("nfts", nfts);
        v("oauthProviders", oauthProviders);
        v("energy", energy);
        v("extra_energy_cap", extra_energy_cap);
        v("last_energy_update", last_energy_update);
        v("details", details);
        v("last_login_game_at", last_login_game_at);
        v("skipTutorial", skipTutorial);
        v("AP", AP);
        v("nGammaFree", nGammaFree);
        v("nGammaPaid", nGammaPaid);
        v("nPhoton", nPhoton);
        v("nextDayTS", nextDayTS);
        v("energyRestoreRecord", energyRestoreRecord);
        v("missionId", missionId);
    }
};

struct FeedSableBeanInput {
    Nullable<std::string> beanTokenId;
    int32_t bunCount = 0;

    FeedSableBeanInput() = default;
    FeedSableBeanInput(std::string tokenId, int32_t buns) : beanTokenId(std::move(tokenId)), bunCount(buns) {}

    template <class V>
    void Visit(V& v) {
        v("beanTokenId", beanTokenId);
        v("bunCount", bunCount);
    }
};

struct FeedSableBeanResponse {
    Nullable<APINFT> newBean;
    Nullable<std::string> paymentType;

    template <class V>
    void Visit(V& v) {
        v("newBean", newBean);
        v("paymentType", paymentType);
    }
};

struct APISimpleOffChainSablePhotonResponse {
    double offChainSablePhoton = 0;

    template <class V>
    void Visit(V& v) {
        v("offChainSablePhoton", offChainSablePhoton);
    }
};

struct APIRestoreEnergy {
    int32_t time = 0;  // the restore's number within the day
    int32_t nGamma = 0;
    int32_t restore = 0;

    template <class V>
    void Visit(V& v) {
        v("time", time);
        v("nGamma", nGamma);
        v("restore", restore);
    }
};

struct APIGameConfigResponse {
    Nullable<std::string> game_version;
    int32_t energyGeneratePerInterval = 0;
    int32_t energyGenerateIntervalInMinute = 0;
    int32_t maxEnergy = 0;
    int32_t energyPerGame = 0;
    Nullable<std::map<std::string, APIRestoreEnergy>> energyRestoreDetails;  // keyed "1", "2", ...

    // The answer of the configuration read while the backend is switched off.
    static APIGameConfigResponse CreateDefault();

    template <class V>
    void Visit(V& v) {
        v("game_version", game_version);
        v("energyGeneratePerInterval", energyGeneratePerInterval);
        v("energyGenerateIntervalInMinute", energyGenerateIntervalInMinute);
        v("maxEnergy", maxEnergy);
        v("energyPerGame", energyPerGame);
        v("energyRestoreDetails", energyRestoreDetails);
    }
};

struct APIGameDataLastUpdateResponse {
    int64_t configs_updated_at = 0;
    int64_t map_details_updated_at = 0;
    int64_t friends_updated_at = 0;
    int64_t pending_friends_updated_at = 0;
    int64_t character_updated_at = 0;
    int64_t gear_updated_at = 0;
    int64_t essence_updated_at = 0;
    int64_t fragment_updated_at = 0;
    int64_t resource_inventories_updated_at = 0;

    template <class V>
    void Visit(V& v) {
        v("configs_updated_at", configs_updated_at);
        v("map_details_updated_at", map_details_updated_at);
        v("friends_updated_at", friends_updated_at);
        v("pending_friends_updated_at", pending_friends_updated_at);
        v("character_updated_at", character_updated_at);
        v("gear_updated_at", gear_updated_at);
        v("essence_updated_at", essence_updated_at);
        v("fragment_updated_at", fragment_updated_at);
        v("resource_inventories_updated_at", resource_inventories_updated_at);
    }
};

}  // namespace Quillmoor
