/*
 * Turns a friend's state into display text and button flags, keeping no state of its own.
 */
#include "ui/social/FriendStatusText.h"

#include <charconv>
#include <cmath>

#include "core/util/TimeHelper.h"

namespace Quillmoor {

std::string FriendStatusText::RegionChannel(const FriendState& state) {
    return state.CurrentRegion + "(" + state.CurrentChannel + ")";
}

std::string FriendStatusText::LastOnline(const std::string& lastLoginGameAt) {
    double stamp = 0;
    const char* begin = lastLoginGameAt.data();
    const char* end = begin + lastLoginGameAt.size();
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    auto [ptr, ec] = std::from_chars(begin, end, stamp);
    // The number must fill the whole trimmed text, so "170x" is refused rather than read as 170.
    // from_chars also accepts "inf" and "nan", which the isfinite test turns away.
    if (begin == end || ec != std::errc() || ptr != end || !std::isfinite(stamp)) return {};
    // Beyond the calendar the clock can show.
    if (stamp < 0 || stamp > 253402300799999.0) return {};
    return TimeHelper::UnixTimeStampToDateTime(stamp).ToString("dd/MM/yyyy HH:mm");
}

FriendStatusText::Buttons FriendStatusText::Availability(bool idleInTeamRoom, EOnlineStatus status) {
    return {idleInTeamRoom && status == EOnlineStatus::Online, !idleInTeamRoom};
}

}  // namespace Quillmoor
