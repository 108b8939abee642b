#pragma once
// Redeeming a code: what the paste button makes of the clipboard, what is
// sent, and what a granted code adds to the local player data. The backend
// checks the codes; the program holds none.
//
// Main thread only.

#include <string>

#include "backend/records/RewardRecords.h"
#include "platform/engine/Task.h"

namespace Quillmoor::RedeemCode {

// The clipboard text without its spaces (other blank characters stay).
std::string PastedText(const std::string& clipboard);
// The code as sent: every carriage return plus line feed pair removed; a
// lone line feed stays.
std::string CodeToSend(const std::string& input);

// Sends the code; with an answer adds its currencies and resources to the
// profile and refetches characters and gear when it granted any. None for an
// invalid, expired or used code and for any failure (logged by the request);
// nothing is sent while nobody is signed in.
loom::Task<Nullable<RedeemCodeData>> Redeem(std::string input);

}  // namespace Quillmoor::RedeemCode
