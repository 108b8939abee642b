#pragma once
// Chooses the player's language once at start, gives screens their texts by
// table and key, text elements the fonts of that language, the loading
// screens their tutorial tips and the name screens their word lists; a
// language change asks for a restart. One instance for the whole run.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "core/localization/CustomLocale.h"
#include "core/localization/LocaleFont.h"
#include "core/localization/LocalizationEvents.h"
#include "core/wiring/RequiredLink.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Localization {

class LocalizationManager : public loom::Component {
public:
    LOOM_COMPONENT(LocalizationManager)

    static LocalizationManager* Instance() { return _instance; }

    void Init(IMessageHub* hub);
    void EarlyInit();

    static std::vector<std::string> LanguageKeys();
    static std::vector<std::string> LanguageNames();
    static const FontAsset* GetFontAsset(FontType fontType);
    // The key itself for a missing table; none for a missing key.
    static std::optional<std::string> GetLocaleString(const std::string& tableName, const std::string& key);
    static std::optional<std::string> GetCustomLocale(CustomLocaleList customLocaleList, int index);
    static int TutorialTipsCount();
    static bool TryGetRandomPlayerNameLocalContent(std::optional<Models::RandomPlayerName>& randomPlayerName);
    void OnLanguageChanged(const OnLanguageChangedEvent& evt);

    // ---- set in the editor (filled from the built-in resources when empty)
    std::string _defaultLocale = "en";
    // Locale name -> the interface framework's translation document (XML).
    std::map<std::string, std::string> _translationDocuments;
    std::optional<std::string> _generalTutorialTipsCSV, _pcTutorialTipsCSV, _mobileTutorialTipsCSV;
    FontAsset _dosisBold{"DosisBold", ""}, _chakraPetchBold{"ChakraPetchBold", ""},
        _chakraPetchBoldItalic{"ChakraPetchBoldItalic", ""}, _rockidsSofted{"RockidsSofted", ""},
        _rockidsSoftedItalic{"RockidsSoftedItalic", ""}, _notoSanChinese{"NotoSansChinese", ""},
        _mochiyPopOne{"MochiyPopOne", ""}, _mochiyPopOneDecorative{"MochiyPopOneDecorative", ""},
        _bmJua{"BMJua", ""}, _kosugiMaru{"KosugiMaru", ""};
    // Locale name -> JSON of {"ingredients": [...], "seasonings": [...]}.
    std::map<std::string, std::string> _randomPlayerNameLocaleData;

    // Where the interface framework takes its translated strings and fonts;
    // the screen framework installs them.
    static inline std::function<void(const std::string& xml)> setTranslationSource;
    static inline Wiring::RequiredLink<bool(const std::string& name, const std::string& path)> registerFont{
        "LocalizationManager::registerFont", Wiring::Road::Device};
    static inline Wiring::RequiredLink<void(const std::string& name)> setDefaultFont{
        "LocalizationManager::setDefaultFont", Wiring::Road::Device};

    const std::vector<CustomLocale>* tips(CustomLocaleList list) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    LocaleFont FontsFor(const std::string& localeName) const;
    void RegisterFonts();

    static inline loom::DeviceSlot<LocalizationManager> _instance;
    IMessageHub* hub_ = nullptr;
    TokenList _tokenList;
    std::optional<std::map<std::string, LocaleFont>> _fontAssetLocales;
    std::vector<std::string> _languageKeys, _languageNames;
    std::optional<std::vector<CustomLocale>> _generalTutorialTips, _pcTutorialTips, _mobileTutorialTips;
};

// Sets the fonts of the text elements of its object's subtree, once the
// localization is ready (never on the dedicated server).
class LocalizeFont : public loom::Component {
public:
    LOOM_COMPONENT(LocalizeFont)
    FontType _fontType = FontType::HeaderGeneral;
    // Applies a font to every active text element of the subtree; installed
    // by the interface layer.
    static inline Wiring::RequiredLink<void(loom::GameObject&, const FontAsset&)> applyFont{
        "LocalizeFont::applyFont", Wiring::Road::Device};

protected:
    void Awake() override;
};

}  // namespace Quillmoor::Localization
