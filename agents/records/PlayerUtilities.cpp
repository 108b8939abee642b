/*
 * Turns the attribute list of an NFT's metadata into display records of trait codes. The public
 * converters take a dictionary or use a table loaded on first use, and Convert does the work for
 * both record types, with the Field overloads mapping a group id to the member to fill.
 */
#include "agents/records/PlayerUtilities.h"

#include <stdexcept>

#include "platform/engine/Log.h"

namespace Quillmoor {

namespace {

// Each caller owns one static slot, so a table is read once and the returned reference stays
// usable afterwards. A failed load is logged and fills the slot with a fallback table, so later
// calls neither retry the file nor log again.
const TraitDictionary& Load(const char* path, std::unique_ptr<TraitDictionary>& slot) {
    if (!slot) {
        try {
            slot = std::make_unique<TraitDictionary>(path);
        } catch (const std::exception& e) {
            loom::Log::Error(std::string("PlayerUtilities: ") + e.what());
            slot = std::make_unique<TraitDictionary>(TraitDictionary::FromText(""));
        }
    }
    return *slot;
}

// The text of an attribute's value as the trait table's keys write it.
std::string ValueText(const Json& value) {
    // dump() would put quotes around a string, and the key would then not match. Numbers do go
    // through dump(), so with trait type "X" the value 3 is looked up as "X_3"; true becomes
    // "X_True".
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    return value.dump();
}

bool IsStat(const std::string& traitType) {
    return traitType == "Occult" || traitType == "Strength" || traitType == "Tech";
}

// Later attributes of one group overwrite earlier ones; stats, unknown keys
// and groups that name no field of the record are skipped.
template <class Record>
Record Convert(const APINFT::Details& details, const TraitDictionary& dictionary) {
    Record record;
    if (!details.metadata || !details.metadata->attributes) return record;
    for (const auto& attribute : *details.metadata->attributes) {
        const std::string traitType = attribute.trait_type.value_or("");
        if (IsStat(traitType)) continue;
        // Two lookups are needed: type and value together give the code to store, and the type
        // alone gives the group id that selects the field. If either misses, the record keeps what
        // it had.
        auto id = dictionary.idDict.find(traitType + "_" + ValueText(attribute.value));
        if (id == dictionary.idDict.end()) continue;
        auto group = dictionary.groupNameToIDDict.find(traitType);
        if (group == dictionary.groupNameToIDDict.end()) continue;
        if (std::string* field = PlayerUtilities::Field(record, group->second)) *field = id->second;
    }
    return record;
}

}  // namespace

const TraitDictionary& PlayerUtilities::traitDictionary() {
    static std::unique_ptr<TraitDictionary> table;
    return Load("Data/TraitConfig", table);
}

const TraitDictionary& PlayerUtilities::sableBeanTraitDictionary() {
    static std::unique_ptr<TraitDictionary> table;
    return Load("Data/SableBeanTraitConfig", table);
}

PlayerMirelDisplayData PlayerUtilities::AttributesToPlayerMirelDisplayData(const APINFT::Details& details) {
    return AttributesToPlayerMirelDisplayData(details, traitDictionary());
}

PlayerSableBeanDisplayData PlayerUtilities::AttributesToPlayerSableBeanDisplayData(
    const APINFT::Details& details) {
    return AttributesToPlayerSableBeanDisplayData(details, sableBeanTraitDictionary());
}

PlayerMirelDisplayData PlayerUtilities::AttributesToPlayerMirelDisplayData(
    const APINFT::Details& details, const TraitDictionary& dictionary) {
    return Convert<PlayerMirelDisplayData>(details, dictionary);
}

PlayerSableBeanDisplayData PlayerUtilities::AttributesToPlayerSableBeanDisplayData(
    const APINFT::Details& details, const TraitDictionary& dictionary) {
    return Convert<PlayerSableBeanDisplayData>(details, dictionary);
}

std::string* PlayerUtilities::Field(PlayerMirelDisplayData& d, std::string_view id) {
    // Casting const away is sound because d itself came in as non-const; the list of ids then
    // exists once for both overloads.
    return const_cast<std::string*>(Field(static_cast<const PlayerMirelDisplayData&>(d), id));
}

const std::string* PlayerUtilities::Field(const PlayerMirelDisplayData& d, std::string_view id) {
    if (id == "B") return &d.B;
    if (id == "HH") return &d.HH;
    if (id == "HA") return &d.HA;
    if (id == "IB") return &d.IB;
    if (id == "NE") return &d.NE;
    if (id == "CLF") return &d.CLF;
    if (id == "FA") return &d.FA;
    if (id == "E") return &d.E;
    if (id == "M") return &d.M;
    if (id == "W") return &d.W;
    if (id == "T") return &d.T;
    if (id == "BG") return &d.BG;
    return nullptr;
}

std::string* PlayerUtilities::Field(PlayerSableBeanDisplayData& d, std::string_view id) {
    if (id == "B") return &d.B;
    if (id == "IB") return &d.IB;
    if (id == "T") return &d.T;
    if (id == "F") return &d.F;
    if (id == "H") return &d.H;
    // Ids such as "W" or "BG" have a field only in the other record; null makes Convert drop the
    // attribute.
    return nullptr;
}

}  // namespace Quillmoor
