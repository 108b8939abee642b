#pragma once
// The chests the player owns, one chest's contents, and claiming a chest's
// rewards. Every request needs a signed-in player; failures reach the caller
// unchanged. Global namespace, like its record.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/records/APIChestData.h"
#include "platform/engine/Task.h"

class APIChest {
public:
    static loom::Task<Quillmoor::Nullable<std::vector<APIChestData>>> FetchChestBoxes();
    static loom::Task<Quillmoor::Nullable<APIChestData>> FetchChestByID(std::string chest_id);
    // Opens `openedAmount` chests of `chestID`; `selectedItemID` is the reward
    // the player chose, where the chest lets them choose.
    static loom::Task<Quillmoor::Nullable<std::vector<APIChestData::APIChestReward>>> ClaimChestReward(
        std::string chestID, int32_t openedAmount, Quillmoor::Nullable<std::string> selectedItemID);
};
