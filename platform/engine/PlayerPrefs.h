#pragma once
// The game's stored preferences, kept in the persistent data folder
// (Application::persistentDataPath()). See PreferenceStore for the file and
// its crash safety. Set calls are kept in memory until Save(); the executable
// also saves when it shuts down.
//
// A separate device (an engine made with `separateDevice`) keeps preferences
// of its own in memory, so devices of one test process never share them (the
// guest account, the region, the language); Reload leaves them as they are.

#include <string>
#include <string_view>

#include "platform/engine/PreferenceStore.h"

namespace loom {

class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    // A missing key reads as `defaultValue` (the empty text by default).
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();

    // Forgets the values in memory (unsaved changes too); the next call reads
    // the file of the current persistent data folder again. Tests use it to
    // simulate a restart; it follows a change of the data folder.
    static void Reload();
    static PreferenceStore& store();
};

}  // namespace loom
