#pragma once
// Cat heroes: their base data, level-up, reincarnation, and the hero chosen at
// the end of the tutorial. Every request needs a signed-in player; failures
// reach the caller unchanged.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/records/APICharacterData.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs {

class APICharacter {
public:
    // `catIndex`: the hero picked among the tutorial's offer.
    static loom::Task<void> GetTutorialCat(int32_t catIndex);
    static loom::Task<Nullable<APIInventorySchemaV2::InvCharacter>> FetchLvlUp(std::string characterId,
                                                                               std::string tokenId);
    static loom::Task<Nullable<APIInventorySchemaV2::InvCharacter>> FetchReincarnation(
        std::string characterId, std::string tokenId);
    static loom::Task<Nullable<std::vector<APICharacterData>>> FetchAllCharacterBaseData();
};

// The agent data manager reads the heroes' base data through this module:
// each record's id and its six base attribute values. A failed request
// fails the manager's load, which then keeps what it had.
void InstallCharacterBaseDataSource();

}  // namespace Quillmoor::APIs
