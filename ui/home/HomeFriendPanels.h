#pragma once
// The home space's friend panels and the cards of friends' game invitations,
// in the screen's widget slots: the friend list and search panel under the
// id "HomeSpaceView", made at each opening and reset at the screen's removal,
// and a card over the screen, where its marker stands, for every invitation
// a friend sends.
//
// Main thread only.

namespace Quillmoor {

// At boot.
void InstallHomeFriendPanels();

}  // namespace Quillmoor
