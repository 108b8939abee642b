/*
 * Gives the content tests two small asset types, a frame loop that waits for operations, and a way
 * to read a failure's kind. TestCat refers to TestWeapon, which lets tests follow a dependency
 * between assets.
 */
#pragma once

#include <filesystem>
#include <string>

#include "platform/content/AssetTypes.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TempFolder.h"

namespace loom::content::testing {

struct TestWeapon : DataAsset {
    int damage = 0;
    static void Reflect(Fields<TestWeapon>& f) { f.Inherit<DataAsset>().Add("damage", &TestWeapon::damage); }
};

struct TestCat : DataAsset {
    int id = 0;
    AssetRef<TestWeapon> weapon;
    static void Reflect(Fields<TestCat>& f) {
        f.Inherit<DataAsset>().Add("id", &TestCat::id).Add("weapon", &TestCat::weapon);
    }
};

inline void RegisterTestTypes() {
    // These names must match the "type" values in the tests' catalogs.
    AssetTypes::Instance().RegisterDataAsset<TestWeapon>("TestWeapon");
    AssetTypes::Instance().RegisterDataAsset<TestCat>("TestCat");
}

// Runs frames until the operation is done; bounded so a lost completion
// fails the test instead of hanging it.
inline bool Pump(Engine& engine, const AsyncOperation& op, int maxFrames = 20000) {
    for (int i = 0; i < maxFrames && !op.IsDone(); ++i) {
        engine.RunFrame();
        // With 500 microseconds of sleep a frame, 20000 frames allow at least 10 seconds.
        if (!op.IsDone()) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return op.IsDone();
}

inline ContentErrorKind KindOf(const AsyncOperation& op) {
    try {
        if (op.OperationException()) std::rethrow_exception(op.OperationException());
    } catch (const ContentException& e) {
        return e.kind();
    } catch (...) {
    }
    // Storage also stands for no exception or one of another type, so a test expecting it should
    // check Status() too.
    return ContentErrorKind::Storage;
}

}  // namespace loom::content::testing
