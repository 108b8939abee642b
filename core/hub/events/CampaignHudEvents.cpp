/*
 * Formats a count of seconds as minutes and seconds.
 */
#include "core/hub/events/CampaignHudEvents.h"

#include <cstdio>

namespace Quillmoor {

std::string MinutesSecondsText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // The largest int64_t count gives 18 minute digits; with the colon, two second digits and the
    // terminator that is 22 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace Quillmoor
