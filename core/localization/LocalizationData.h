#pragma once
// The texts of every screen, by string table and entry, in the selected
// locale. A missing text is logged and answered with the empty text; the
// selected locale is read from the stored "languageIndex" on every call.

#include <string>
#include <string_view>

#include "platform/engine/EngineLocal.h"
#include "platform/engine/Format.h"
#include "platform/localization/LocalizationSettings.h"

namespace Quillmoor::Localization {

using loom::localization::Locale;

class LocalizationData {
public:
    static void Init(Locale defaultLocale) { _defaultLocale = std::move(defaultLocale); }
    static const Locale& defaultLocale() { return _defaultLocale; }

    // The available locale of the stored code; the default locale (with a
    // warning) when no locale has it.
    static Locale GetSelectedLocale();

    // `context` names the object the text is for, in the error lines.
    template <class... Args>
    static std::string GetLocaleString(std::string_view tableName, std::string_view tableEntryReference,
                                       const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return GetLocaleStringWith(tableName, tableEntryReference, {}, {});
        } else {
            const loom::FormatArg list[] = {loom::FormatArg(args)...};
            return GetLocaleStringWith(tableName, tableEntryReference, list, {});
        }
    }
    static std::string GetLocaleStringWith(std::string_view tableName, std::string_view tableEntryReference,
                                           std::span<const loom::FormatArg> args, std::string_view context);
    static std::string DEBUG_VERSION_GetLocaleString(std::string_view tableName,
                                                     std::string_view tableEntryReference,
                                                     std::string_view context = {}) {
        return GetLocaleStringWith(tableName, tableEntryReference, {}, context);
    }

private:
    static inline loom::DeviceValue<Locale> _defaultLocale;
};

}  // namespace Quillmoor::Localization
