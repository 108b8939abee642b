/*
 * Finds the selected locale and fetches texts in it for the screens. Each text lookup asks
 * GetSelectedLocale again, so a newly stored language code affects the next text at once. Failures
 * end in an empty string rather than an exception.
 */
#include "core/localization/LocalizationData.h"

#include "core/settings/LocaleConst.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"

namespace Quillmoor::Localization {

using loom::localization::LocalizationSettings;

// Until Init has set a default, the settings' own default serves as fallback. Its code is also the
// answer when nothing is stored, so a first start needs no special case.
Locale LocalizationData::GetSelectedLocale() {
    auto& settings = LocalizationSettings::Instance();
    Locale fallback = _defaultLocale->empty() ? settings.defaultLocale() : _defaultLocale.Get();
    std::string code =
        loom::PlayerPrefs::GetString(std::string(Settings::LocaleConst::LocaleIndexKey), fallback.code);
    if (const Locale* l = settings.GetLocale(code)) return *l;
    loom::Log::Warning("Localization Warning: No such Language found (" + code + ")");
    return fallback;
}

std::string LocalizationData::GetLocaleStringWith(std::string_view tableName,
                                                  std::string_view tableEntryReference,
                                                  std::span<const loom::FormatArg> args,
                                                  std::string_view context) {
    try {
        if (tableName.empty() || tableEntryReference.empty()) {
            std::string what = tableName.empty() ? "tableName" : "TableEntryReference";
            std::string of = context.empty() ? std::string() : " of " + std::string(context);
            loom::Log::Error(
                "Localization Warning: " + what + of +
                " is empty! Please check the setting again! Returing empty string as fallback...");
            return {};
        }
        auto& settings = LocalizationSettings::Instance();
        // Checked before the lookup so that a wrong table name gets its own error line.
        if (!settings.GetTable(tableName)) {
            loom::Log::Error("Localization Warning: StringTable (" + std::string(tableName) +
                             ") is not exist. Please check the text table name again!");
            return {};
        }
        auto text =
            settings.GetLocalizedString(tableName, tableEntryReference, GetSelectedLocale(),
                                        loom::localization::FallbackBehavior::UseProjectSettings, args);
        // An entry that is not found becomes the empty string here, so callers cannot tell it from
        // an empty translation.
        return text.value_or(std::string());
    } catch (const std::exception& e) {
        loom::Log::Exception(e);
        return {};
    }
}

}  // namespace Quillmoor::Localization
