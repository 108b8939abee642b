/*
 * Sends the hero requests through the signed-in helpers and supplies base data to the agent data
 * manager. Level-up and reincarnation share one body shape and differ only in route.
 * InstallCharacterBaseDataSource sets a hook that fetches the records, reduces each one with
 * BaseDataOf and returns the list, so it has to run before a load that relies on it.
 */
#include "backend/facade/APICharacter.h"

#include "backend/facade/SignedInFetch.h"
#include "core/data/AgentDataManager.h"

namespace Quillmoor::APIs {

using detail::SignedInFetch;

namespace {
// These routes take camelCase keys, so both requests build their body here to keep the spelling
// the same.
std::string CharacterBody(const std::string& characterId, const std::string& tokenId) {
    return ToJson(Json{{"characterId", characterId}, {"tokenId", tokenId}});
}
}  // namespace

loom::Task<void> APICharacter::GetTutorialCat(int32_t catIndex) {
    return detail::SignedInSend("/game/claim-tutorial-cat", "POST", ToJson(Json{{"selection", catIndex}}));
}

loom::Task<Nullable<APIInventorySchemaV2::InvCharacter>> APICharacter::FetchLvlUp(std::string characterId,
                                                                                  std::string tokenId) {
    return SignedInFetch<APIInventorySchemaV2::InvCharacter>("/character/lvlup", "POST",
                                                             CharacterBody(characterId, tokenId));
}

loom::Task<Nullable<APIInventorySchemaV2::InvCharacter>> APICharacter::FetchReincarnation(
    std::string characterId, std::string tokenId) {
    return SignedInFetch<APIInventorySchemaV2::InvCharacter>("/character/reincarnation", "POST",
                                                             CharacterBody(characterId, tokenId));
}

loom::Task<Nullable<std::vector<APICharacterData>>> APICharacter::FetchAllCharacterBaseData() {
    return SignedInFetch<std::vector<APICharacterData>>("/character/data", "GET");
}

namespace {
// A record without an id is kept with an empty one, and a record without attributes gets no
// attribute values.
CharacterBaseData BaseDataOf(const APICharacterData& record) {
    CharacterBaseData data;
    data.id = record.id.value_or("");
    if (!record.attributes) return data;
    const auto& a = *record.attributes;
    // A missing attribute or value adds no entry, so a reader can tell "not given" from a real 0.
    auto keep = [&](const char* name, const auto& attribute) {
        if (attribute && attribute->value) data.attributes[name] = *attribute->value;
    };
    keep("Strength", a.Strength);
    keep("Tech", a.Tech);
    keep("Occult", a.Occult);
    keep("Agility", a.Agility);
    keep("Vitality", a.Vitality);
    keep("Resilience", a.Resilience);
    return data;
}
}  // namespace

// Assigning the hook replaces whatever source was set before.
void InstallCharacterBaseDataSource() {
    AgentDataManager::fetchAllCharacterBaseData =
        []() -> loom::Task<std::optional<std::vector<CharacterBaseData>>> {
        // A failure propagates: the manager keeps what it had, and the task
        // logs it.
        auto call = APICharacter::FetchAllCharacterBaseData();
        Nullable<std::vector<APICharacterData>> records = co_await call;
        // No answer stays distinct from an empty list, which is returned as a list of size 0.
        if (!records) co_return std::nullopt;
        std::vector<CharacterBaseData> list;
        list.reserve(records->size());
        for (const auto& record : *records) list.push_back(BaseDataOf(record));
        co_return list;
    };
}

}  // namespace Quillmoor::APIs
