#pragma once
// Gacha banners and draws, including the first draw a new player gets and its
// confirmation. Every request needs a signed-in player; failures reach the
// caller unchanged.
//
// Main thread only.

#include <string>
#include <vector>

#include "backend/records/AchievementGachaMailRecords.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs {

class APIGacha {
public:
    static loom::Task<Nullable<std::vector<APIGachaData>>> FetchGachaList();
    static loom::Task<Nullable<APIGachaData>> FetchGachaDetails(std::string id);
    // One draw, or ten at once.
    static loom::Task<Nullable<APIGachaResultData>> FetchGachaDraw(std::string id, bool is10Draw);
    // The drawn entry of the first draw; the draw counts once confirmed.
    static loom::Task<Nullable<APIGachaData::Item>> FetchFirstGachaDraw(std::string id);
    static loom::Task<Nullable<ConfirmFirstGachaResult>> FetchConfirmFirstGachaDraw(std::string id);
};

}  // namespace Quillmoor::APIs
