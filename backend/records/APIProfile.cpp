/*
 * Classifies NFTs, extracts their stats from loosely typed JSON attributes, changes the balances
 * and energy held in the profile, and compares mission progress. Relative balance changes go
 * through one clamping helper, while the plain sets store what they are given. Methods that
 * publish do so after storing, so a listener reading the profile during the publish sees the new
 * amount. Mission ids are parsed leniently when a caller passes them in and strictly when they
 * come from the stored record.
 */
#include "backend/records/APIProfile.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "backend/links/CoreLink.h"

namespace Quillmoor {

bool APINFT::IsMirelNFT() const {
    return name && !name->empty() && name->find("Mirel") != std::string::npos;
}

// An NFT with some other name, such as "Luna", is neither kind, so false here does not mean a cat
// hero.
bool APINFT::IsSableBeanNFT() const {
    if (IsMirelNFT()) return false;
    return !name || name->empty();
}

void APINFT::ProcessAttributes() {
    if (!details || !details->metadata || !details->metadata->attributes) return;
    for (const auto& attribute : *details->metadata->attributes) {
        if (!attribute.trait_type) continue;
        const std::string& trait = *attribute.trait_type;
        // The match is exact, so "tech" is passed over without a log line, like a trait of another
        // name.
        int32_t* target = trait == "Occult"     ? &occult
                          : trait == "Strength" ? &strength
                          : trait == "Tech"     ? &tech
                                                : nullptr;
        if (!target) continue;
        try {
            // The field is assigned only after the read succeeds, so a bad value keeps what was
            // there before. The number 12, the number 12.0 and the text "12" all store 12; 12.5 is
            // logged and skipped.
            int32_t value = 0;
            FromJsonValue(attribute.value, value);
            *target = value;
        } catch (const JsonReadError& e) {
            BackendLink::Log(BackendLink::LogLevel::Warning, "APINFT.ProcessAttributes: " + trait +
                                                                 " of NFT " + id.value_or("") +
                                                                 " is not an integer, skipped: " + e.what());
        }
    }
}

int32_t APIProfile::GetTotalGamma() const {
    return nGammaFree.value_or(0) + nGammaPaid.value_or(0);
}

namespace {
// Sums in 64 bits, because two int32 values could overflow before the clamp. An unset balance
// counts as 0 and becomes set: 5 with -8 gives 0, and 2147483647 with 1 stays 2147483647.
int32_t AddClampedAtZero(const Nullable<int32_t>& current, int32_t change) {
    int64_t sum = static_cast<int64_t>(current.value_or(0)) + change;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}
}  // namespace

void APIProfile::ChangeFreeGamma(int32_t changeAmount) {
    nGammaFree = AddClampedAtZero(nGammaFree, changeAmount);
    BackendLink::PublishUpdateCurrency();
}

void APIProfile::ChangePaidGamma(int32_t changeAmount) {
    nGammaPaid = AddClampedAtZero(nGammaPaid, changeAmount);
    BackendLink::PublishUpdateCurrency();
}

void APIProfile::SetFreeGamma(int32_t amount) {
    nGammaFree = amount;
    BackendLink::PublishUpdateCurrency();
}

void APIProfile::SetPaidGamma(int32_t amount) {
    nGammaPaid = amount;
    BackendLink::PublishUpdateCurrency();
}

void APIProfile::SetPhoton(int32_t amount) {
    nPhoton = amount;
    BackendLink::PublishUpdateCurrency();
}

void APIProfile::ChangePhoton(int32_t changeAmount) {
    nPhoton = AddClampedAtZero(nPhoton, changeAmount);
}

void APIProfile::SetEnergy(int32_t amount) {
    energy = amount;
    BackendLink::PublishUpdateEnergy();
}

// Overwrites the count under the key instead of adding to it, and publishes nothing.
void APIProfile::UpdateEnergyRestoreRecord(const std::string& key, int32_t value) {
    if (!energyRestoreRecord) energyRestoreRecord.emplace();
    (*energyRestoreRecord)[key] = value;
}

namespace {
// "a-b" as two decimal numbers; a part that isn't one reads as 0.
std::pair<int32_t, int32_t> SplitMissionId(const std::string& text) {
    auto parse = [](std::string_view s) {
        int32_t v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return v;
    };
    auto dash = text.find('-');
    if (dash == std::string::npos) return {parse(text), 0};
    auto rest = std::string_view(text).substr(dash + 1);
    // A further dash ends the mission part: "2-5-1" gives (2, 5) here, while ParseStrictMissionId
    // rejects it.
    return {parse(std::string_view(text).substr(0, dash)), parse(rest.substr(0, rest.find('-')))};
}
}  // namespace

namespace {
// The stored id comes from the backend and is not trusted: anything but
// "chapter-mission" with two decimal numbers (chapter from 1) counts as none
// completed, so a garbled record never unlocks or points past the map.
std::optional<std::pair<int32_t, int32_t>> ParseStrictMissionId(std::string_view text) {
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view s) -> std::optional<int32_t> {
        // from_chars accepts a leading minus, so the first character must be a digit; the end
        // check below rejects trailing text such as "5x".
        if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
        int32_t v = 0;
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return v;
    };
    auto chapter = number(text.substr(0, dash));
    auto mission = number(text.substr(dash + 1));
    if (!chapter || !mission || *chapter < 1) return std::nullopt;
    return std::make_pair(*chapter, *mission);
}
}  // namespace

std::pair<int32_t, int32_t> APIProfile::LastCompletedMission() const {
    if (!missionId || missionId->empty()) return {1, 0};
    return ParseStrictMissionId(*missionId).value_or(std::make_pair(1, 0));
}

// Chapters compare first, then missions. With "2-5" stored, "2-6" and "3-1" are new, "2-5" and
// "1-9" are not. Text without numbers becomes (0, 0), which never counts as new because the stored
// chapter is at least 1.
bool APIProfile::HasCompletedNewMission(const std::string& currentMissionId) const {
    auto [a, b] = SplitMissionId(currentMissionId);
    auto [la, lb] = LastCompletedMission();
    return a > la || (a == la && b > lb);
}

APIProfile APIProfile::CreatePlaceholder() {
    APIProfile p;
    p.username = "DummyAccount";
    p.display_name = "Mirel";
    p.energy = 120;
    // Emplaced to be present but empty, which differs from unset. nGammaPaid and missionId stay
    // unset and count as 0 in GetTotalGamma and (1, 0) in LastCompletedMission.
    p.nfts.emplace();
    p.oauthProviders.emplace();
    p.details = APIProfileDetails{};
    p.skipTutorial.emplace();
    p.nGammaFree = 0;
    p.nPhoton = 0;
    return p;
}

APIGameConfigResponse APIGameConfigResponse::CreateDefault() {
    APIGameConfigResponse c;
    c.game_version = "";
    c.energyGeneratePerInterval = 1;
    c.energyGenerateIntervalInMinute = 10;
    // Equals the energy CreatePlaceholder gives, so that account sits exactly at this maximum.
    c.maxEnergy = 120;
    c.energyPerGame = 30;
    return c;
}

}  // namespace Quillmoor
