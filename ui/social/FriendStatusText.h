#pragma once
// What a friend entry shows of a friend's state: the hub region and
// channel, the last time on line, and which of its buttons can be pressed.

#include <string>

#include "social/friends/FriendData.h"

namespace Quillmoor {

struct FriendStatusText {
    // Region + "(" + channel + ")": "()" for a friend who has not answered.
    static std::string RegionChannel(const FriendState& state);
    // `last_login_game_at` (seconds up to 253402300799, milliseconds above)
    // in local time as "dd/MM/yyyy HH:mm"; empty when it is no number.
    static std::string LastOnline(const std::string& lastLoginGameAt);

    struct Buttons {
        bool invitation = false;
        bool privateMessage = false;
        bool operator==(const Buttons&) const = default;
    };
    // An invitation only while idle in a team room and the friend is Online;
    // a private message only while not idle.
    static Buttons Availability(bool idleInTeamRoom, EOnlineStatus status);
};

}  // namespace Quillmoor
