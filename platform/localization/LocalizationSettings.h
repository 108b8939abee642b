#pragma once
// The localization tables: the ordered available locales, the selected and
// the default locale, the mapping of system languages to locale codes, and
// the string tables, all read from the Localization folder of the content:
//
//   Localization/locales.json
//     {"locales": [{"code": "en", "name": "English"}, …],
//      "default": "en",
//      "systemLanguages": {"Japanese": "ja", "ChineseTraditional": "zh-TW", …}}
//   Localization/Tables/<name>.json   one string table each (StringTable.h)
//
// Initialisation reads them once, on a worker thread, and can be awaited;
// the files are untrusted: a malformed table is logged and left out.
// Texts are looked up per call; with the fallback on (the project's
// setting), a text missing in the asked locale comes from the default locale.
// Main thread, apart from the initialisation's file reads.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Format.h"
#include "platform/engine/Task.h"
#include "platform/localization/Locale.h"
#include "platform/localization/StringTable.h"

namespace loom::localization {

enum class FallbackBehavior { UseProjectSettings, DontUseFallback, UseFallback };

class LocalizationSettings {
public:
    static LocalizationSettings& Instance();

    // The Localization folder; "<streaming assets>/Localization" by default.
    // Forgets what was read.
    void Configure(std::string folder);
    // Starts the initialisation when it has not started; completes when the
    // tables are read (at once afterwards).
    Task<void> InitializationOperation();
    bool isInitialized() const { return initialized_; }

    const std::vector<Locale>& availableLocales() const { return locales_; }
    // Null for a code no available locale has.
    const Locale* GetLocale(std::string_view code) const;
    Locale defaultLocale() const;
    // The locale the current device selected (each device its own).
    Locale selectedLocale() const { return selected_->empty() ? defaultLocale() : selected_.Get(); }
    void SetSelectedLocale(const Locale& locale) { selected_ = locale; }
    // The code the project gives a system language; the default locale's
    // code when it gives none.
    std::string CodeForSystemLanguage(SystemLanguage language) const;

    bool useFallback() const { return useFallback_; }
    void SetUseFallback(bool on) { useFallback_ = on; }

    // Null for a table that is not there.
    const StringTable* GetTable(std::string_view tableName) const;
    // The text of `key` in `locale`, formatted with `args` when there are
    // any; none when the table, the entry or (after any fallback) the text
    // is missing.
    std::optional<std::string> GetLocalizedString(
        std::string_view tableName, std::string_view key, const Locale& locale,
        FallbackBehavior fallback = FallbackBehavior::UseProjectSettings,
        std::span<const FormatArg> args = {}) const;

    // What the initialisation reads from the folder.
    struct Loaded;

private:
    void Apply(Loaded loaded);

    std::string folder_;
    std::vector<Locale> locales_;
    std::string defaultCode_;
    std::map<std::string, std::string, std::less<>> systemLanguages_;
    std::map<std::string, StringTable, std::less<>> tables_;
    DeviceValue<Locale> selected_;
    bool useFallback_ = true;
    bool initialized_ = false;
    std::optional<Task<void>> initializing_;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace loom::localization
