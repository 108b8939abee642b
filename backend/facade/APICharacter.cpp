#include "backend/facade/APICharacter.h"

#include "backend/facade/SignedInFetch.h"

namespace Quillmoor::APIs {

using detail::SignedInFetch;

namespace {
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

loom::Task<Nullable<APIInventorySchemaV2::InvCharacter>> APICharacter::FetchReincarnation(std::string characterId,
                                                                                           std::string tokenId) {
    return SignedInFetch<APIInventorySchemaV2::InvCharacter>("/character/reincarnation", "POST",
                                                             CharacterBody(characterId, tokenId));
}

loom::Task<Nullable<std::vector<APICharacterData>>> APICharacter::FetchAllCharacterBaseData() {
    return SignedInFetch<std::vector<APICharacterData>>("/character/data", "GET");
}

}  // namespace Quillmoor::APIs
