#pragma once
// The start screen shown under the login page: the logo effect, the two side
// panels' sprite animations and the show transition.
//
// Main thread only.

namespace Quillmoor::Login {
class UI_SplashUI;
}

namespace Quillmoor {

namespace SplashUI {
// Shows `splash`, fills its holders and plays its show transition; nothing for null.
void ShowSplash(Login::UI_SplashUI* splash);
void ShowStartScreen(Login::UI_SplashUI* splash);
// The start screen after a logout, which first plays the launch sound.
void ShowStartScreen_Logout(Login::UI_SplashUI* splash);
}  // namespace SplashUI

}  // namespace Quillmoor
