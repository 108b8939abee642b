#pragma once
// A phone's device against a started development backend, as the local
// stack starts them: a folder of its own under /tmp holding the backend's
// data and the device's, the device pointed at the backend's address and
// certificate authority with the shared key of its data folder, and the
// device taken for a phone.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backend/client/API.h"
#include "backend/client/JWTHelper.h"
#include "core/boot/GameInit.h"
#include "devbackend/tests/DevBackendProgram.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/http/HttpClient.h"
#include "platform/securestore/SecureStore.h"

namespace Quillmoor::App::testing {

struct DevBackendPhone {
    // A file's text without its trailing line ends.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    }

    // Makes the folder (named after `prefix`), starts the backend in it and
    // points the device at it; a fatal failure when the backend does not start.
    void Open(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        backendData = folder + "/backend";
        device = folder + "/device";
        std::filesystem::create_directories(backendData);
        std::filesystem::create_directories(device);
        ASSERT_TRUE(backend.Start(backendData, {"--password-cost", "10"}))
            << ReadFile(backendData + "/devbackend.log");
        caFile = backendData + "/ca.pem";
        loom::Application::SetPersistentDataPath(device);
        loom::securestore::SecureStore::SetDefaultFolder(device);
        loom::PlayerPrefs::Reload();
        loom::http::Client::Shared().SetCaFile(caFile);
        APIs::API::ResetForTests();
        APIs::API::SetBaseURLs(backend.baseUrl(), backend.baseUrl());
        APIs::JWTHelper::SetSharedKey(ReadFile(backendData + "/shared.key"));
        GameInit::links().isMobile = [] { return true; };
    }

    // Puts the device's settings back once the game has shut down; the
    // backend and the folder are the caller's to stop and remove, after it
    // read what it needs of them.
    void Close() {
        GameInit::links().isMobile = nullptr;
        loom::http::Client::Shared().SetCaFile("");
        APIs::API::ResetForTests();
        loom::PlayerPrefs::DeleteAll();
        loom::Application::SetPersistentDataPath("");
    }

    DevBackend::testing::DevBackendProgram backend;
    std::string folder, backendData, device, caFile;
};

}  // namespace Quillmoor::App::testing
