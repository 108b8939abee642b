#pragma once
// A reference to a localized text (table and entry) inside a data asset,
// resolved in the selected locale at every read:
//   "displayName": {"table": "WeaponLocalization", "entry": "1001_Name"}

#include <string>

#include "platform/engine/Format.h"
#include "platform/engine/Reflection.h"
#include "platform/localization/LocalizationSettings.h"

namespace loom::localization {

struct LocalizedString {
    std::string table;
    std::string entry;

    bool IsEmpty() const { return table.empty() || entry.empty(); }
    // The text in the selected locale (with the project's fallback), or the
    // empty text when there is none.
    template <class... Args>
    std::string GetLocalizedString(const Args&... args) const {
        if (IsEmpty()) return {};
        auto& s = LocalizationSettings::Instance();
        std::optional<std::string> text;
        if constexpr (sizeof...(Args) == 0) {
            text = s.GetLocalizedString(table, entry, s.selectedLocale());
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            text = s.GetLocalizedString(table, entry, s.selectedLocale(),
                                        FallbackBehavior::UseProjectSettings, list);
        }
        return text.value_or(std::string());
    }

    static void Reflect(Fields<LocalizedString>& f) {
        f.Add("table", &LocalizedString::table).Add("entry", &LocalizedString::entry);
    }
    bool operator==(const LocalizedString&) const = default;
};

}  // namespace loom::localization
