#pragma once
// The content the game ships, started for a test: a fresh cache of its own in
// the test process's device folder, and frames of the engine until the
// catalogue is ready.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/content/ContentSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"

namespace Quillmoor::Testing {

// Use under ASSERT_NO_FATAL_FAILURE: a catalogue that fails to start fails the test.
inline void StartShippedContent(loom::Engine& engine, loom::content::ContentSystem& content,
                                const std::string& cacheName) {
    const auto cache = std::filesystem::path(loom::Application::persistentDataPath()) / cacheName;
    std::filesystem::remove_all(cache);
    content.Configure({std::string(QUILLMOOR_SOURCE_DIR) + "/content", {}, cache.string()});
    content.InstallResolver();
    auto init = content.InitializeAsync();
    for (int i = 0; i < 1000 && !init.IsDone(); ++i) engine.RunFrame();
    ASSERT_EQ(init.Status(), loom::content::OperationStatus::Succeeded) << init.ErrorMessage();
}

}  // namespace Quillmoor::Testing
