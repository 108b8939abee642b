#pragma once
// The quest tracker on the home-space screen: the same tracker as the
// mission screen's, started when the screen opens and stopped when it goes.

namespace Quillmoor {

void InstallHomeQuestTracker();

}  // namespace Quillmoor
