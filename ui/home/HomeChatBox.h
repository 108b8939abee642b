#pragma once
// The home space's chat box, in the screen's chat slot: the social chat
// widget, started when the screen is built and reset when it is removed, and
// the chat's join links, which join their room through the open home-space
// screen's quick match.
//
// Main thread only.

namespace Quillmoor {

// At boot.
void InstallHomeChatBox();

}  // namespace Quillmoor
