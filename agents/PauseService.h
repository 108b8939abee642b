#pragma once
// Pauses and resumes a single-player mission: the main-game runner's
// simulation, the engine's time scale and LocalGamePausedEvent. It keeps no
// state; callers pair pause and resume.

namespace Quillmoor::Networking {

class PauseService {
public:
    // Only while a mission is being played; otherwise nothing happens.
    static void TrySingleplayerPauseGame(bool isPause);
    static void SingleplayerGameScenePause(bool isPause);
    static void FreezeLocalTimeScale(bool isFreeze);
    static void PublishLocalPauseEvent(bool isPause);
};

}  // namespace Quillmoor::Networking
