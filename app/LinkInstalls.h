#pragma once
// Part of the boot: the required links of the screens, the onboarding and the
// round (see core/wiring/RequiredLink.h), installed with the boot's links.

namespace Quillmoor::App {

void InstallRequiredLinks();

}  // namespace Quillmoor::App
