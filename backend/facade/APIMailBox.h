#pragma once
// The player's mail: the list, reading, deleting and claiming rewards, one by
// one or all at once. Every request needs a signed-in player; failures reach
// the caller unchanged.
//
// Main thread only.

#include <string>
#include <vector>

#include "backend/records/AchievementGachaMailRecords.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs {

class APIMailBox {
public:
    static loom::Task<Nullable<APIMailBoxData>> FetchMails();
    // These three answer the mails the request changed.
    static loom::Task<Nullable<std::vector<MailBoxData>>> ReadMail(std::string mailID);
    static loom::Task<Nullable<std::vector<MailBoxData>>> DeleteSingleMail(std::string mailID);
    static loom::Task<Nullable<std::vector<MailBoxData>>> ClaimSingleMailReward(std::string mailID);
    // The rewards of every claimed mail together, as one mail.
    static loom::Task<Nullable<MailBoxData>> ClaimAllMailReward();
    static loom::Task<Nullable<std::vector<MailBoxData>>> DeleteAllClaimedMail();
};

}  // namespace Quillmoor::APIs
