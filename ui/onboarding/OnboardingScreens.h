#pragma once
// Puts the first screen, the login screen and the tutorial reward claim (and
// the login logic) in place of their placeholders; call before the screen
// framework initialises.

namespace Quillmoor {

void RegisterOnboardingScreens();

}  // namespace Quillmoor
